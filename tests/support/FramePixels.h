// Counting and finding pixels in a frame, read back from the display or
// captured by a program run: the render tests' and the end-to-end runs' one
// set of frame checks. Pixels are 0xRRGGBB. The counts take any frame with
// `width`, `height` and `At(x, y)` (a FramePixels or a CapturedFrame), over a
// rectangle clipped to the frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace test_support {

inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }
// The sum of the three channels.
inline int Brightness(uint32_t c) { return Red(c) + Green(c) + Blue(c); }

// Each channel within the tolerance of the other colour's.
inline bool ChannelsNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}
// The same as a test's assertion, saying both colours when it fails.
inline ::testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance) {
    if (ChannelsNear(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "%06X is not near %06X", actual & 0xFFFFFFu, expected & 0xFFFFFFu);
    return ::testing::AssertionFailure() << text;
}

// Every channel at least, above or below the level.
inline bool AllAtLeast(uint32_t c, int level) { return Red(c) >= level && Green(c) >= level && Blue(c) >= level; }
inline bool AllAbove(uint32_t c, int level) { return Red(c) > level && Green(c) > level && Blue(c) > level; }
inline bool AllBelow(uint32_t c, int level) { return Red(c) < level && Green(c) < level && Blue(c) < level; }

// A frame read back from a display: width x height pixels, top row first.
struct FramePixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> rgb;

    bool Ok() const { return width > 0 && height > 0 && rgb.size() == size_t(width) * height; }
    uint32_t At(uint32_t x, uint32_t y) const { return rgb[size_t(y) * width + x]; }
    // Outside the frame, its nearest edge pixel.
    uint32_t Clamped(int x, int y) const {
        return At(uint32_t(std::clamp(x, 0, int(width) - 1)), uint32_t(std::clamp(y, 0, int(height) - 1)));
    }
    // At fractions of the frame's size; 1 is its last row or column.
    uint32_t AtFraction(float fx, float fy) const {
        const uint32_t x = std::min(width - 1, uint32_t(std::max(0.0f, fx) * float(width)));
        const uint32_t y = std::min(height - 1, uint32_t(std::max(0.0f, fy) * float(height)));
        return At(x, y);
    }
};

// The places (x, y) in [x0, x1) x [y0, y1), clipped to the frame, that pass
// the test, which is given the place.
template <class Frame, class Test>
int CountPlaces(const Frame& frame, int x0, int y0, int x1, int y1, Test test) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, int(frame.width));
    y1 = std::min(y1, int(frame.height));
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) count += test(uint32_t(x), uint32_t(y)) ? 1 : 0;
    }
    return count;
}
// The pixels there whose colour passes the test.
template <class Frame, class Test>
int CountPixels(const Frame& frame, int x0, int y0, int x1, int y1, Test test) {
    return CountPlaces(frame, x0, y0, x1, y1, [&](uint32_t x, uint32_t y) { return test(frame.At(x, y)); });
}
// The same over the whole frame.
template <class Frame, class Test>
int CountPixels(const Frame& frame, Test test) {
    return CountPixels(frame, 0, 0, int(frame.width), int(frame.height), test);
}

// The places there where two frames of the same size differ by more than the
// tolerance in some channel (any difference at 0).
template <class Frame>
int CountDiffering(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1, int tolerance = 0) {
    return CountPlaces(a, x0, y0, x1, y1,
                       [&](uint32_t x, uint32_t y) { return !ChannelsNear(a.At(x, y), b.At(x, y), tolerance); });
}
// The same over the whole frame.
template <class Frame>
int CountDiffering(const Frame& a, const Frame& b, int tolerance = 0) {
    return CountDiffering(a, b, 0, 0, int(a.width), int(a.height), tolerance);
}

// Where the pixels that pass a test gather: how many, and the mean of their
// centres (x + 0.5, y + 0.5).
struct PixelSpot {
    int count = 0;
    double x = 0.0, y = 0.0;
};
template <class Frame, class Test>
PixelSpot FindPixels(const Frame& frame, int x0, int y0, int x1, int y1, Test test) {
    PixelSpot spot;
    double sx = 0.0, sy = 0.0;
    CountPlaces(frame, x0, y0, x1, y1, [&](uint32_t x, uint32_t y) {
        if (!test(frame.At(x, y))) return false;
        ++spot.count;
        sx += x + 0.5;
        sy += y + 0.5;
        return true;
    });
    if (spot.count > 0) {
        spot.x = sx / spot.count;
        spot.y = sy / spot.count;
    }
    return spot;
}

// The pixels of the colour (each channel within the tolerance) in the ring
// between the radii about a centre (pixels): how many, and the turn of their
// mean point in degrees, 0 up, 90 right, in [0, 360).
struct ColourSpot {
    uint32_t count = 0;
    double degrees = 0.0;
};
template <class Frame>
ColourSpot FindColour(const Frame& frame, uint32_t colour, double cx, double cy, double innerRadius,
                      double outerRadius, int tolerance = 24) {
    ColourSpot spot;
    double sx = 0.0, sy = 0.0;
    for (uint32_t y = 0; y < frame.height; ++y) {
        for (uint32_t x = 0; x < frame.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            if (r < innerRadius || r > outerRadius) continue;
            if (!ChannelsNear(frame.At(x, y), colour, tolerance)) continue;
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

}  // namespace test_support
