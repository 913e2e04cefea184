#include "HudImages.h"

#include <algorithm>
#include <cmath>

#include "battle/mission/hud/HudLayout.h"

namespace hud_images {

using menu_art::MenuCanvas;
using namespace hud_layout;

namespace {

constexpr int32_t kSize = static_cast<int32_t>(kImageSize);
// The transparent texels kept inside each region's edge.
constexpr int32_t kMargin = 2;

constexpr uint32_t kPlate = 0xFF3A4436u;
constexpr uint32_t kPlateEdge = 0xFF8C9A7Eu;
constexpr uint32_t kHull = 0xFF55604Au;
constexpr uint32_t kTrack = 0xFF2A2E26u;
constexpr uint32_t kAircraft = 0xFF6878A0u;

// Pixel bounds of a region, kept clear of its edge: x0 <= x < x1.
struct Box {
    int32_t x0, y0, x1, y1;
    int32_t Width() const { return x1 - x0; }
    int32_t Height() const { return y1 - y0; }
    float CentreX() const { return 0.5f * static_cast<float>(x0 + x1); }
    float CentreY() const { return 0.5f * static_cast<float>(y0 + y1); }
};

Box Inside(const Region& r) {
    const auto lo = [](float f) { return static_cast<int32_t>(std::floor(f * kSize)) + kMargin; };
    const auto hi = [](float f) { return static_cast<int32_t>(std::ceil(f * kSize)) - kMargin; };
    return Box{lo(r.uL), lo(r.vT), hi(r.uR), hi(r.vB)};
}

// A part of a box in fractions of it.
Box Part(const Box& b, float l, float t, float r, float d) {
    const auto x = [&](float f) { return b.x0 + static_cast<int32_t>(std::lround(f * b.Width())); };
    const auto y = [&](float f) { return b.y0 + static_cast<int32_t>(std::lround(f * b.Height())); };
    return Box{x(l), y(t), x(r), y(d)};
}

void FillBox(MenuCanvas& c, const Box& b, uint32_t argb) {
    for (int32_t y = b.y0; y < b.y1; ++y) {
        for (int32_t x = b.x0; x < b.x1; ++x) c.Put(x, y, argb);
    }
}

void OutlineBox(MenuCanvas& c, const Box& b, uint32_t argb, int32_t thickness) {
    for (int32_t y = b.y0; y < b.y1; ++y) {
        for (int32_t x = b.x0; x < b.x1; ++x) {
            if (x < b.x0 + thickness || x >= b.x1 - thickness || y < b.y0 + thickness || y >= b.y1 - thickness) {
                c.Put(x, y, argb);
            }
        }
    }
}

// Every pixel of the box whose centre passes the test.
template <class Inside>
void FillWhere(MenuCanvas& c, const Box& b, uint32_t argb, Inside inside) {
    for (int32_t y = b.y0; y < b.y1; ++y) {
        for (int32_t x = b.x0; x < b.x1; ++x) {
            if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) c.Put(x, y, argb);
        }
    }
}

void FillDisc(MenuCanvas& c, const Box& b, float cx, float cy, float radius, uint32_t argb) {
    FillWhere(c, b, argb, [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; });
}

// A triangle pointing up (or down) filling the box's part.
void FillArrow(MenuCanvas& c, const Box& b, uint32_t argb, bool up) {
    const float w = static_cast<float>(b.Width()), h = static_cast<float>(b.Height());
    FillWhere(c, b, argb, [=](float x, float y) {
        const float t = (y - static_cast<float>(b.y0)) / h;
        const float along = up ? t : 1.0f - t;
        return std::fabs(x - b.CentreX()) <= 0.5f * w * along;
    });
}

// Seven segments: a top, b top right, c bottom right, d bottom, e bottom
// left, f top left, g middle.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// The panel places its digits closer than a cell's width (the clock's
// 0.0109 apart for cells 0.025 wide, the large ones 0.0203 for 0.0375), so
// a figure takes the middle of its cell only.
void PaintDigit(MenuCanvas& c, const Box& cell, uint32_t digit, uint32_t argb, float width) {
    const float side = 0.5f * (1.0f - width);
    const Box f = Part(cell, side, 0.12f, 1.0f - side, 0.88f);
    const int32_t t = std::max(2, f.Width() / 6);
    const int32_t mid = (f.y0 + f.y1) / 2;
    const Box segments[7] = {
        {f.x0, f.y0, f.x1, f.y0 + t},        {f.x1 - t, f.y0, f.x1, mid},     {f.x1 - t, mid, f.x1, f.y1},
        {f.x0, f.y1 - t, f.x1, f.y1},        {f.x0, mid, f.x0 + t, f.y1},     {f.x0, f.y0, f.x0 + t, mid},
        {f.x0, mid - t / 2, f.x1, mid - t / 2 + t},
    };
    for (int s = 0; s < 7; ++s) {
        if (kSegments[digit] & (1u << s)) FillBox(c, segments[s], argb);
    }
}

// --- Hud01 ---

// A hull seen from above, its front up: the body between two tracks.
void PaintHull(MenuCanvas& c, const Region& region) {
    const Box b = Inside(region);
    FillBox(c, Part(b, 0.18f, 0.12f, 0.34f, 0.88f), kTrack);
    FillBox(c, Part(b, 0.66f, 0.12f, 0.82f, 0.88f), kTrack);
    FillBox(c, Part(b, 0.3f, 0.15f, 0.7f, 0.85f), kHull);
}

// A turret on the silhouette's pivot (its centre), the barrel up.
void PaintTurret(MenuCanvas& c, const Region& region) {
    const Box b = Inside(region);
    FillDisc(c, b, b.CentreX(), b.CentreY(), 0.16f * static_cast<float>(b.Width()), kTurret);
    FillBox(c, Part(b, 0.46f, 0.08f, 0.54f, 0.5f), kTurret);
}

void PaintStrip(MenuCanvas& c, const Region& region, uint32_t argb) {
    const Box b = Inside(region);
    FillBox(c, Part(b, 0.0f, 0.2f, 0.85f, 0.8f), argb);
    // The shell's nose at the right end.
    const Box nose = Part(b, 0.85f, 0.2f, 1.0f, 0.8f);
    FillWhere(c, nose, argb, [=](float x, float y) {
        const float t = (x - static_cast<float>(nose.x0)) / static_cast<float>(nose.Width());
        return std::fabs(y - nose.CentreY()) <= 0.5f * static_cast<float>(nose.Height()) * (1.0f - t);
    });
}

void PaintShellIcon(MenuCanvas& c, const Region& region, uint32_t argb) {
    const Box b = Inside(region);
    FillBox(c, Part(b, 0.3f, 0.35f, 0.7f, 0.92f), argb);
    FillArrow(c, Part(b, 0.3f, 0.08f, 0.7f, 0.35f), argb, true);
}

void PaintAircraft(MenuCanvas& c, const Region& region) {
    const Box b = Inside(region);
    FillBox(c, Part(b, 0.44f, 0.1f, 0.56f, 0.9f), kAircraft);  // fuselage
    FillBox(c, Part(b, 0.08f, 0.35f, 0.92f, 0.5f), kAircraft);  // wings
    FillBox(c, Part(b, 0.3f, 0.78f, 0.7f, 0.88f), kAircraft);   // tail
}

// --- Hud02 ---

void PaintCompassRing(MenuCanvas& c) {
    const Box b = Inside(kCompassRingRegion);
    const float cx = b.CentreX(), cy = b.CentreY();
    const float outer = 0.48f * static_cast<float>(std::min(b.Width(), b.Height()));
    const float inner = outer * 0.86f;
    FillWhere(c, b, kPlateEdge, [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        return d <= outer && d >= inner;
    });
    // Ticks every 45 degrees, a longer red one at north (up).
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.78539816f;
        const float sx = std::sin(a), sy = -std::cos(a);
        const float from = inner * (i == 0 ? 0.62f : 0.78f);
        FillWhere(c, b, i == 0 ? kNorth : kFigure, [=](float x, float y) {
            const float along = (x - cx) * sx + (y - cy) * sy;
            const float across = std::fabs((x - cx) * sy - (y - cy) * sx);
            return along >= from && along <= inner && across <= (i == 0 ? 6.0f : 3.0f);
        });
    }
}

// An arc band across the gauge's region: the circle through the region's
// middle about a centre on the side of the ring.
void PaintGaugeBand(MenuCanvas& c, const Region& region, uint32_t argb, bool centreOnLeft) {
    const Box b = Inside(region);
    const float radius = 250.0f, half = 0.2f * static_cast<float>(b.Width());
    const float cx = b.CentreX() + (centreOnLeft ? -radius : radius), cy = b.CentreY();
    FillWhere(c, b, argb, [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) <= half; });
}

void PaintPlate(MenuCanvas& c, const Region& region) {
    const Box b = Inside(region);
    FillBox(c, b, kPlate);
    OutlineBox(c, b, kPlateEdge, 3);
}

}  // namespace

MenuCanvas PaintHud01() {
    MenuCanvas c(kImageSize, kImageSize, 32, 0);
    for (const Silhouette& s : kSilhouettes) {
        PaintHull(c, s.hull);
        if (HasTurret(s)) PaintTurret(c, s.turret);
    }
    for (uint32_t k = 0; k < kShellKindCount; ++k) {
        PaintStrip(c, kShellKinds[k].strip, kStripColours[k]);
        PaintShellIcon(c, kShellKinds[k].iconRegion, kStripColours[k]);
    }
    PaintAircraft(c, kAirStrikeRegion);
    PaintShellIcon(c, kHvapRegion, kStripColours[3]);
    for (uint32_t d = 0; d < 10; ++d) PaintDigit(c, Inside(LargeDigit(d)), d, kFigure, 0.46f);
    return c;
}

MenuCanvas PaintHud02() {
    MenuCanvas c(kImageSize, kImageSize, 32, 0);
    PaintCompassRing(c);
    OutlineBox(c, Inside(kCompassFrameRegion), kPlateEdge, 6);
    PaintGaugeBand(c, kGaugeARegion, kGaugeA, true);
    PaintGaugeBand(c, kGaugeBRegion, kGaugeB, false);
    PaintPlate(c, kGaugeCapARegion);
    PaintPlate(c, kGaugeCapBRegion);
    FillArrow(c, Inside(kPointerRegion), kFigure, true);
    FillArrow(c, Inside(kMarkerRegion), kMarker, false);
    PaintPlate(c, kClockBackRegion);
    const Box colon = Inside(kClockColonRegion);
    FillBox(c, Part(colon, 0.4f, 0.25f, 0.6f, 0.4f), kFigure);
    FillBox(c, Part(colon, 0.4f, 0.6f, 0.6f, 0.75f), kFigure);
    for (uint32_t d = 0; d < 10; ++d) PaintDigit(c, Inside(SmallDigit(d)), d, kFigure, 0.38f);
    PaintPlate(c, kBackPlateRegion);
    OutlineBox(c, Inside(kFrontFrameRegion), kPlateEdge, 4);
    return c;
}

bool WriteHudImages(const std::string& game_folder, std::string* error) {
    std::string root = game_folder;
    if (!root.empty() && root.back() != '/') root += '/';
    if (!PaintHud01().WriteTga(root + kHud01Path)) {
        if (error) *error = "can't write " + root + kHud01Path;
        return false;
    }
    if (!PaintHud02().WriteTga(root + kHud02Path)) {
        if (error) *error = "can't write " + root + kHud02Path;
        return false;
    }
    return true;
}

}  // namespace hud_images
