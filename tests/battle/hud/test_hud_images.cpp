// The HUD's generated images: their size and alpha, art in every region of
// the layout, digits that differ from one another, and gauge bands whose
// alpha is the band alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "HudImages.h"
#include "battle/mission/hud/HudLayout.h"

namespace {

using menu_art::MenuCanvas;
using namespace hud_layout;

// Paints the two HUD images and checks their texels against the regions of the HUD's layout, then
// checks the headers of the image files in the game folder. A region is given in fractions of the
// image; Covered turns it into a rectangle of texels, and the helpers walk that rectangle, reading
// alpha from the top byte of a texel. The two region lists say which art each image must hold, so
// a single region added to the layout is checked only once it is listed there too.
constexpr int32_t kSize = static_cast<int32_t>(kImageSize);

// x0 and y0 lie inside the rectangle, x1 and y1 just outside it.
struct Pixels {
    int32_t x0, y0, x1, y1;
};

// Rounds outwards, so a texel that the region touches only in part belongs to it. On a side of
// 512, edges at 0.1 and 0.2 fall at 51.2 and 102.4, which gives x0 = 51 and x1 = 103.
Pixels Covered(const Region& r) {
    return Pixels{static_cast<int32_t>(std::floor(r.uL * kSize)), static_cast<int32_t>(std::floor(r.vT * kSize)),
                  static_cast<int32_t>(std::ceil(r.uR * kSize)), static_cast<int32_t>(std::ceil(r.vB * kSize))};
}

uint32_t OpaqueTexels(const MenuCanvas& c, const Region& r) {
    const Pixels p = Covered(r);
    uint32_t opaque = 0;
    // The limits at kSize keep the walk inside the image if rounding up passes its far edge.
    for (int32_t y = p.y0; y < p.y1 && y < kSize; ++y) {
        for (int32_t x = p.x0; x < p.x1 && x < kSize; ++x) opaque += (c.At(x, y) >> 24) == 0xFF ? 1 : 0;
    }
    return opaque;
}

// The texels of a cell, as a string, to tell cells apart.
std::string CellPicture(const MenuCanvas& c, const Region& r) {
    const Pixels p = Covered(r);
    std::string s;
    for (int32_t y = p.y0; y < p.y1; ++y) {
        // Colour is not recorded, so cells that differ in colour alone would count as the same.
        for (int32_t x = p.x0; x < p.x1; ++x) s += (c.At(x, y) >> 24) ? '#' : '.';
    }
    return s;
}

// The regions' edges keep one transparent texel all round.
bool EdgeIsClear(const MenuCanvas& c, const Region& r) {
    const Pixels p = Covered(r);
    for (int32_t x = p.x0; x < p.x1 && x < kSize; ++x) {
        // Checks the first and the last row together; the last is y1 - 1, as y1 lies outside.
        if ((c.At(x, p.y0) >> 24) || (p.y1 - 1 < kSize && (c.At(x, p.y1 - 1) >> 24))) return false;
    }
    for (int32_t y = p.y0; y < p.y1 && y < kSize; ++y) {
        if ((c.At(p.x0, y) >> 24) || (p.x1 - 1 < kSize && (c.At(p.x1 - 1, y) >> 24))) return false;
    }
    return true;
}

std::vector<Region> Hud01Regions() {
    std::vector<Region> regions;
    for (const Silhouette& s : kSilhouettes) {
        regions.push_back(s.hull);
        // A silhouette without a turret has no turret art to look for.
        if (HasTurret(s)) regions.push_back(s.turret);
    }
    for (const ShellKindLayout& k : kShellKinds) {
        regions.push_back(k.strip);
        regions.push_back(k.iconRegion);
    }
    regions.push_back(kAirStrikeRegion);
    regions.push_back(kHvapRegion);
    for (uint32_t d = 0; d < 10; ++d) regions.push_back(LargeDigit(d));
    return regions;
}

std::vector<Region> Hud02Regions() {
    std::vector<Region> regions = {kCompassRingRegion, kCompassFrameRegion, kGaugeARegion,  kGaugeBRegion,
                                   kGaugeCapARegion,   kGaugeCapBRegion,    kPointerRegion, kMarkerRegion,
                                   kClockBackRegion,   kClockColonRegion,   kBackPlateRegion, kFrontFrameRegion};
    for (uint32_t d = 0; d < 10; ++d) regions.push_back(SmallDigit(d));
    return regions;
}

TEST(HudImages, EveryRegionHoldsArtClearOfItsEdge) {
    const MenuCanvas hud01 = hud_images::PaintHud01(), hud02 = hud_images::PaintHud02();
    for (const MenuCanvas* c : {&hud01, &hud02}) {
        EXPECT_EQ(c->Width(), kImageSize);
        EXPECT_EQ(c->Height(), kImageSize);
        EXPECT_EQ(c->Bits(), 32u);
    }
    int i = 0;
    for (const Region& r : Hud01Regions()) {
        EXPECT_GT(OpaqueTexels(hud01, r), 4u) << "Hud01 region " << i;
        EXPECT_TRUE(EdgeIsClear(hud01, r)) << "Hud01 region " << i++;
    }
    i = 0;
    for (const Region& r : Hud02Regions()) {
        EXPECT_GT(OpaqueTexels(hud02, r), 4u) << "Hud02 region " << i;
        EXPECT_TRUE(EdgeIsClear(hud02, r)) << "Hud02 region " << i++;
    }
}

TEST(HudImages, TheTenDigitsOfEachRowDiffer) {
    const MenuCanvas hud01 = hud_images::PaintHud01(), hud02 = hud_images::PaintHud02();
    std::set<std::string> large, small;
    for (uint32_t d = 0; d < 10; ++d) {
        large.insert(CellPicture(hud01, LargeDigit(d)));
        small.insert(CellPicture(hud02, SmallDigit(d)));
    }
    // A set keeps equal strings once, so two identical digits would leave nine.
    EXPECT_EQ(large.size(), 10u);
    EXPECT_EQ(small.size(), 10u);
}

TEST(HudImages, TheGaugeBandsAreOpaqueBandsOnClearGround) {
    const MenuCanvas hud02 = hud_images::PaintHud02();
    for (const Region& r : {kGaugeARegion, kGaugeBRegion}) {
        const Pixels p = Covered(r);
        uint32_t opaque = 0, clear = 0, partial = 0;
        for (int32_t y = p.y0; y < p.y1; ++y) {
            for (int32_t x = p.x0; x < p.x1; ++x) {
                const uint32_t a = hud02.At(x, y) >> 24;
                // The comparisons add 0 or 1, and a texel raises just one of the three counts.
                opaque += a == 0xFF;
                clear += a == 0;
                partial += a != 0 && a != 0xFF;
            }
        }
        EXPECT_EQ(partial, 0u);
        // A band, not the whole cell: both parts are large.
        EXPECT_GT(opaque, 1000u);
        EXPECT_GT(clear, 3000u);
    }
}

// The builder has written both into the game folder: 512 x 512, 32 bits.
TEST(HudImages, TheGameFolderHoldsBothImages) {
    for (const char* name : {hud_images::kHud01Path, hud_images::kHud02Path}) {
        const std::string path = std::string(KORVALE_GAME_FOLDER) + "/" + name;
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        unsigned char header[18] = {};
        const size_t read = std::fread(header, 1, sizeof header, file);
        // Closed before the check of the length, since a failing ASSERT leaves the test at once.
        std::fclose(file);
        ASSERT_EQ(read, sizeof header);
        // Width and height take two bytes each, the low byte first, as in a TGA header: the bytes
        // 0 and 2 give 0 + 2 * 256 = 512.
        EXPECT_EQ(header[12] | header[13] << 8, 512) << name;
        EXPECT_EQ(header[14] | header[15] << 8, 512) << name;
        EXPECT_EQ(header[16], 32) << name;
        EXPECT_EQ(header[17] & 0x0F, 8) << name;  // eight alpha bits
    }
}

}  // namespace
