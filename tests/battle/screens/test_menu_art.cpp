// The shared menu sheets as the battle program reads them: every picture is
// written, has power-of-two sides, and holds its key colours in the cells
// the battle's screens draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "MenuArt.h"
#include "MenuArtColours.h"
#include "engine/images/Image.h"
#include "platform/scratch_folder.h"

namespace {

using namespace menu_art;

struct Picture {
    std::unique_ptr<Image> image;
    uint32_t width = 0, height = 0;

    // ARGB of the texel under (u, v); alpha 255 for 24-bit pictures.
    uint32_t At(float u, float v) const {
        const uint32_t x = std::min(width - 1, uint32_t(u * width));
        const uint32_t y = std::min(height - 1, uint32_t(v * height));
        const uint8_t* p = image->GetPixels() + (size_t(y) * width + x) * image->BytesPerPixel();
        if (image->GetBitsPerPixel() == 24) return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    uint8_t Alpha(float u, float v) const { return uint8_t(At(u, v) >> 24); }
};

class MenuArtSheets : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        std::string error;
        ASSERT_TRUE(WriteMenuArt(".", &error)) << error;
    }
    static Picture Load(const std::string& path) {
        Picture picture;
        picture.image.reset(Image::FromFile(path.c_str()));
        if (picture.image) picture.image->GetSize(&picture.width, &picture.height);
        return picture;
    }
};

TEST_F(MenuArtSheets, EveryFileHasPowerOfTwoSides) {
    for (const MenuArtFile& file : MenuArtFiles()) {
        Picture picture = Load(file.path);
        ASSERT_TRUE(picture.image && picture.image->GetPixels()) << file.path;
        EXPECT_EQ(NextPowerOfTwo(picture.width), picture.width) << file.path;
        EXPECT_EQ(NextPowerOfTwo(picture.height), picture.height) << file.path;
    }
    EXPECT_TRUE(Exists("miscelanea/Punteros/puntero 3.tga"));
    EXPECT_TRUE(Exists("miscelanea/Punteros/punteroB 7.tga"));
}

TEST_F(MenuArtSheets, ButtonSheetHoldsTheBattleCells) {
    Picture sheet = Load("Fichas/TEXMENU/botones.tga");
    ASSERT_EQ(sheet.image->GetBitsPerPixel(), 32);
    // Left of the label, inside the rim.
    auto left_of_label = [](const Cell& c) { return c.left + (c.right - c.left) * 0.06f; };
    auto middle = [](const Cell& c) { return (c.top + c.bottom) * 0.5f; };
    EXPECT_EQ(sheet.At(left_of_label(kPlayCell), middle(kPlayCell)), kPlayButton);
    EXPECT_EQ(sheet.At(left_of_label(kPlayPressedCell), middle(kPlayPressedCell)), kPlayButtonPressed);
    EXPECT_EQ(sheet.At(0.5f, middle(kHighlightBarCell)), kHighlightBar);
    EXPECT_EQ(sheet.Alpha(0.5f, middle(kHighlightBarCell)), 0x88);
    // The bar's track inside the progress frame, and the frame around it.
    const Cell& f = kProgressFrameCell;
    const float track_v = f.top + (f.bottom - f.top) * (kProgressTrackInFrame.top + kProgressTrackInFrame.bottom) * 0.5f;
    EXPECT_EQ(sheet.At(0.5f, track_v), kProgressTrack);
    EXPECT_EQ(sheet.At(0.5f, f.bottom - 0.02f), kProgressFrame);
    // The label is painted into the button.
    bool label = false;
    for (float u = kPlayCell.left; u < kPlayCell.right; u += 0.002f) {
        label = label || sheet.At(u, middle(kPlayCell)) == kButtonLabel;
    }
    EXPECT_TRUE(label);
}

TEST_F(MenuArtSheets, PointerTipIsTheCellsTopLeft) {
    Picture sheet = Load("Fichas/TEXMENU/cuadrados.tga");
    const Cell& c = kPointerCell;
    const float w = c.right - c.left, h = c.bottom - c.top;
    EXPECT_EQ(sheet.At(c.left + w * 0.08f, c.top + h * 0.25f), kPointer);
    EXPECT_EQ(sheet.Alpha(c.left + w * 0.9f, c.top + h * 0.1f), 0);  // right of the head
    EXPECT_EQ(sheet.Alpha(c.left + w * 0.05f, c.top + h * 0.95f), 0);  // below it
}

// The screen rectangles of the frame and the doors (x, y, width, height), as
// the overlay draws them with frame phase f and door phase d.
struct Placed {
    const char* file;
    float x, y, width, height;
};
std::vector<Placed> FrameAndDoors(float f, float d) {
    return {{"puertaizq.tga", d - 0.4f, 0.0875f, 0.4f, 0.825f}, {"puertader.tga", 1 - d, 0.0875f, 0.4f, 0.825f},
            {"bordesup1.tga", 0, f - 0.2f, 0.5f, 0.2666f},     {"bordesup2.tga", 0.5f, f - 0.2f, 0.5f, 0.2666f},
            {"bordeizq.tga", f - 0.2f, 0, 0.2f, 1.0f},          {"bordeder.tga", 1 - f, 0, 0.2f, 1.0f},
            {"bordeinf1.tga", 0, 0.9333f - f, 0.5f, 0.2666f},  {"bordeinf2.tga", 0.5f, 0.9333f - f, 0.5f, 0.2666f}};
}

TEST_F(MenuArtSheets, ClosedDoorsAndFrameCoverTheScreenAndSlidOutFrameLeavesNothing) {
    std::map<std::string, Picture> pictures;
    for (const Placed& piece : FrameAndDoors(0.2f, 0.5f)) {
        pictures[piece.file] = Load(std::string("Fichas/TEXMENU/") + piece.file);
    }
    // Opaque piece under a screen point, with the doors at phase d and the frame at f.
    auto covered = [&](float sx, float sy, float f, float d, bool doors) {
        for (const Placed& piece : FrameAndDoors(f, d)) {
            if (!doors && std::string(piece.file).rfind("puerta", 0) == 0) continue;
            const float u = (sx - piece.x) / piece.width, v = (sy - piece.y) / piece.height;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            if (pictures[piece.file].Alpha(u, v) == 255) return true;
        }
        return false;
    };
    for (int j = 0; j < 96; ++j) {
        for (int i = 0; i < 128; ++i) {
            const float sx = (i + 0.5f) / 128, sy = (j + 0.5f) / 96;
            ASSERT_TRUE(covered(sx, sy, 0.2f, 0.5f, true)) << sx << ", " << sy;
            ASSERT_FALSE(covered(sx, sy, 0.0f, 0.0f, false)) << sx << ", " << sy;
        }
    }
    EXPECT_EQ(pictures["puertaizq.tga"].At(0.5f, 0.5f), kLeftDoor);
    EXPECT_EQ(pictures["puertader.tga"].At(0.5f, 0.5f), kRightDoor);
    EXPECT_EQ(pictures["bordesup1.tga"].At(0.5f, 0.1f), kFrameTopLeft);
    EXPECT_EQ(pictures["bordeinf2.tga"].At(0.5f, 0.9f), kFrameBottomRight);
}

TEST_F(MenuArtSheets, ExitMenuRowsAreLabelledOverATranslucentVeil) {
    Picture menu = Load("Fichas/TEXMENU/menu5 exit game.tga");
    EXPECT_EQ(menu.At(0.5f, 0.005f), kPieceRim);
    EXPECT_EQ(menu.At(0.1f, 0.03f), kMenuPanel);
    EXPECT_EQ(menu.At(0.5f, 0.95f), kMenuPanel);
    for (int row = 0; row < 3; ++row) {
        const Cell cell = ExitMenuRow(row);
        const float v = (cell.top + cell.bottom) * 0.5f;
        // Neither clear nor opaque: the highlight bar under the row shows
        // through its veil.
        EXPECT_EQ(menu.At(0.03f, v), kMenuRowVeil) << row;
        EXPECT_GT(menu.Alpha(0.03f, v), 0) << row;
        EXPECT_LT(menu.Alpha(0.03f, v), 255) << row;
        int ink = 0;
        for (float u = 0; u < 1; u += 1.0f / 256) ink += menu.At(u, v) == kMenuLabel;
        EXPECT_GT(ink, 4) << row;
    }
    // Every texel of a label's letters has its dark rim round it: no texel
    // of the translucent veil touches it, and it reads over any ground.
    auto alpha = [&](int32_t x, int32_t y) { return menu.Alpha((x + 0.5f) / menu.width, (y + 0.5f) / menu.height); };
    int letters = 0;
    for (int row = 0; row < 3; ++row) {
        const Cell cell = ExitMenuRow(row);
        for (auto y = int32_t(cell.top * menu.height); y < int32_t(cell.bottom * menu.height); ++y) {
            for (int32_t x = 1; x + 1 < int32_t(menu.width); ++x) {
                if (menu.At((x + 0.5f) / menu.width, (y + 0.5f) / menu.height) != kMenuLabel) continue;
                ++letters;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) ASSERT_EQ(alpha(x + dx, y + dy), 255) << x << ", " << y;
                }
            }
        }
    }
    EXPECT_GT(letters, 300);
}

TEST_F(MenuArtSheets, MedalsFillTheirRectangles) {
    Picture sheet = Load("Fichas/TEXMENU/Medalletes.tga");
    for (int medal = 0; medal < 5; ++medal) {
        const Cell& c = kMedalCells[medal];
        EXPECT_EQ(sheet.At((c.left + c.right) * 0.5f, c.top + (c.bottom - c.top) * 0.65f), kMedals[medal]) << medal;
    }
    EXPECT_EQ(sheet.Alpha(0.95f, 0.95f), 0);  // right of the lieutenant's medal, outside every medal
}

TEST_F(MenuArtSheets, CrosshairsDifferAndAreTransparentAround) {
    std::vector<uint32_t> signatures;
    for (int n = 1; n <= 7; ++n) {
        for (const char* base : {"puntero ", "punteroB "}) {
            Picture cross = Load(std::string("miscelanea/Punteros/") + base + std::to_string(n) + ".tga");
            EXPECT_EQ(cross.At(0.5f, 0.5f), std::string(base) == "puntero " ? kCrosshairGun : kCrosshairAim);
            EXPECT_EQ(cross.Alpha(0.02f, 0.02f), 0);
            uint32_t opaque = 0;
            for (uint32_t y = 0; y < cross.height; ++y)
                for (uint32_t x = 0; x < cross.width; ++x) opaque += cross.Alpha((x + 0.5f) / 64, (y + 0.5f) / 64) != 0;
            if (std::string(base) == "puntero ") signatures.push_back(opaque);
        }
    }
    std::sort(signatures.begin(), signatures.end());
    EXPECT_EQ(std::unique(signatures.begin(), signatures.end()), signatures.end());
}

}  // namespace
