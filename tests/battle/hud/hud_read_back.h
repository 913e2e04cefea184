// Reading the HUD's compass corner back from a frame: where the pixels of
// one colour gather about a centre, as a turn clockwise from straight up.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/mission/hud/HudLayout.h"

namespace hud_read_back {

// The pixels of the colour (each channel within the tolerance) in the ring
// between the radii about the centre (pixels): how many, and the turn of
// their mean point in degrees, 0 up, 90 right, in [0, 360).
struct ColourSpot {
    uint32_t count = 0;
    double degrees = 0.0;
};

inline ColourSpot FindColour(const std::vector<uint32_t>& rgb, uint32_t width, uint32_t height, uint32_t colour,
                             double cx, double cy, double innerRadius, double outerRadius, int tolerance = 24) {
    ColourSpot spot;
    double sx = 0.0, sy = 0.0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            if (r < innerRadius || r > outerRadius) continue;
            const uint32_t c = rgb[size_t(y) * width + x];
            bool near = true;
            for (int shift = 0; shift <= 16; shift += 8) {
                near &= std::abs(int((c >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= tolerance;
            }
            if (!near) continue;
            ++spot.count;
            sx += dx;
            sy += dy;
        }
    }
    if (spot.count == 0) return spot;
    // y grows downwards: up is -y, and a clockwise turn goes toward +x.
    double degrees = std::atan2(sx, -sy) * 180.0 / 3.14159265358979323846;
    if (degrees < 0.0) degrees += 360.0;
    spot.degrees = degrees;
    return spot;
}

// How far apart two turns are, in degrees (0 to 180).
inline double TurnGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The centres of the compass ring and of the silhouette on a frame.
inline double RingCentreX(uint32_t width) { return hud_layout::kCompassRing.x * width; }
inline double RingCentreY(uint32_t height) { return hud_layout::kCompassRing.y * height; }
inline double SilhouetteCentreX(uint32_t width) { return hud_layout::kSilhouette.x * width; }
inline double SilhouetteCentreY(uint32_t height) { return hud_layout::kSilhouette.y * height; }

}  // namespace hud_read_back
