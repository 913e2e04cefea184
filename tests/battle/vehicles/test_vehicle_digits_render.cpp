// The hull numbers of the sample vehicles read as written. The written
// "vehicles/digits.tga" holds each digit in its own cell as a reader knows
// it. The game folder's Sherman, with its own textures, drawn headless as
// the battle draws a vehicle (its number written into the shared model's
// digit materials), seen square-on from its left and from its right, and
// read back: the three glyphs stand in the order hundreds, tens, units from
// the viewer's left, each upright with the columns of its glyph in the glyph
// table's order. A failing case writes its frames beside the test's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ImageWriters.h"
#include "VehicleSet.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Image.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "motion_fixtures.h"
#include "platform/window.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"

namespace {

using motion_fixtures::kTankType;

constexpr uint32_t kWidth = 480, kHeight = 360;

class VehicleDigitsRender : public motion_fixtures::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        MainWindow = test_support::HeadlessTestWindow(kWidth, kHeight);
        ASSERT_NE(MainWindow, nullptr);
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 1));
        TheBattleSettings.shadowVisibility = 0;
        TheLevel.vehiclesDetail = 4000.0f;
        oldFolder_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(KORVALE_GAME_FOLDER), 0);
        // As the level loader loads a vehicle type: the model, then the
        // textures its materials name.
        model_ = std::make_unique<Model>(vehicle_set::DetailedModelPath(kTankType).c_str());
        ASSERT_NE(model_->root, nullptr);
        model_->LoadMaterialTextures("vehicles/", 0);
        InstallModels(kTankType, model_.get(), model_.get());
    }

    void TearDown() override {
        if (HasFailure()) WriteFrames();
        vehicles_.clear();
        ResetTypeModels();
        model_.reset();
        FreeTextureCache();
        ShutdownDisplayDevice();
        if (oldFolder_) {
            EXPECT_EQ(chdir(oldFolder_), 0);
            free(oldFolder_);
        }
        MotionTest::TearDown();
    }

    // The vehicle seen from the eye, looking at the target, fully lit.
    test_support::FramePixels Draw(Vehicle& v, const Vector3& eye, const Vector3& target, const std::string& name) {
        EXPECT_EQ(SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f), 1);
        SetPerspective(0.5f, 16.0f, 20000.0f);
        Vector3 e = eye, t = target, up{0, 1, 0};
        EXPECT_EQ(SetLookAtView(&e, &t, &up), 1);
        SetAmbientLight(0xFFFFFFFFu);
        EnableLight(0, 0);
        SetRenderSwitch(RenderSwitchLighting, 1);
        SetCullMode(CullClockwise);
        SetDepthMode(DepthModeZBuffer);
        SetClearColor(255, 0, 255, 255);
        EXPECT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
        EXPECT_EQ(BeginScene(), 1);
        v.Draw();
        EXPECT_EQ(EndScene(), 1);
        EXPECT_EQ(PresentFrame(), 1);
        const test_support::FramePixels frame = test_support::ReadBackBuffer(kWidth, kHeight);
        frames_.emplace_back(name, frame);
        return frame;
    }

    void WriteFrames() const {
        image_writers::TgaOptions options;
        options.top_down = true;
        for (const auto& [name, frame] : frames_) {
            const std::string path = std::string(KORVALE_TEST_OUTPUT_DIR) + "/VehicleDigitsRender." + name + ".tga";
            EXPECT_TRUE(test_support::WriteFrameTga(frame, path, options)) << path;
            std::printf("frame written to %s\n", path.c_str());
        }
    }

    std::unique_ptr<Model> model_;
    std::vector<std::pair<std::string, test_support::FramePixels>> frames_;
    char* oldFolder_ = nullptr;
};

// A glyph read back: 5 x 7 cells, one row a byte from the top, bit 4 the
// left column, as the glyph table has them.
using Glyph = std::array<uint8_t, 7>;

struct Box {
    uint32_t left, top, right, bottom;  // right and bottom one past
};

// The glyph in the box, read at the centre of each of its 5 x 7 cells.
template <class InkAt>
Glyph ReadGlyph(const Box& box, InkAt ink) {
    Glyph glyph{};
    for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t column = 0; column < 5; ++column) {
            const float x = box.left + (column + 0.5f) * float(box.right - box.left) / 5.0f;
            const float y = box.top + (row + 0.5f) * float(box.bottom - box.top) / 7.0f;
            if (ink(uint32_t(x), uint32_t(y))) glyph[row] |= uint8_t(0x10 >> column);
        }
    return glyph;
}

// The boxes of the ink in columns x0 to x1 of a picture, from its left:
// each a run of columns with ink between columns without. A glyph whose ink
// reaches all five of its columns and all seven rows has its cell as box.
template <class InkAt>
std::vector<Box> InkBoxes(uint32_t x0, uint32_t x1, uint32_t height, InkAt ink) {
    std::vector<Box> boxes;
    auto columnInked = [&](uint32_t x) {
        for (uint32_t y = 0; y < height; ++y)
            if (ink(x, y)) return true;
        return false;
    };
    for (uint32_t x = x0; x < x1;) {
        if (!columnInked(x)) {
            ++x;
            continue;
        }
        Box box{x, height, x, 0};
        while (x < x1 && columnInked(x)) ++x;
        box.right = x;
        for (uint32_t cx = box.left; cx < box.right; ++cx)
            for (uint32_t y = 0; y < height; ++y)
                if (ink(cx, y)) {
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        boxes.push_back(box);
    }
    return boxes;
}

std::string Picture(const Glyph& glyph) {
    std::string text;
    for (uint8_t row : glyph) {
        for (uint32_t column = 0; column < 5; ++column) text += (row & (0x10 >> column)) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// The digits as a reader knows them, drawn by hand: the "1" has its flag on
// the left, the "7" and the "4" their strokes on the right, the slash of the
// "0" runs up to the right.
const char* const kReadDigits[10] = {
    ".###.\n#...#\n#..##\n#.#.#\n##..#\n#...#\n.###.\n", "..#..\n.##..\n..#..\n..#..\n..#..\n..#..\n.###.\n",
    ".###.\n#...#\n....#\n...#.\n..#..\n.#...\n#####\n", "#####\n...#.\n..#..\n...#.\n....#\n#...#\n.###.\n",
    "...#.\n..##.\n.#.#.\n#..#.\n#####\n...#.\n...#.\n", "#####\n#....\n####.\n....#\n....#\n#...#\n.###.\n",
    "..##.\n.#...\n#....\n####.\n#...#\n#...#\n.###.\n", "#####\n....#\n...#.\n..#..\n.#...\n.#...\n.#...\n",
    ".###.\n#...#\n#...#\n.###.\n#...#\n#...#\n.###.\n", ".###.\n#...#\n#...#\n.####\n....#\n...#.\n.##..\n",
};

// The written "vehicles/digits.tga", read by the engine's own reader: digit
// d lies in u [0.098 d, 0.098 d + 0.098), light ink on the dark plate, and
// reads as a reader knows it (each glyph read in the box of the "0", which
// fills its five columns, moved to the glyph's own cell).
TEST(VehicleDigitsTexture, EachDigitReadsInItsOwnCell) {
    std::unique_ptr<Image> image(Image::FromFile((std::string(KORVALE_GAME_FOLDER) + "/vehicles/digits.tga").c_str()));
    ASSERT_NE(image, nullptr);
    uint32_t width = 0, height = 0;
    image->GetSize(&width, &height);
    ASSERT_EQ(image->GetBitsPerPixel(), 24);
    const uint8_t* pixels = image->GetPixels();
    auto ink = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = pixels + (size_t(y) * width + x) * 3;
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    auto cellLeft = [&](uint32_t d) { return uint32_t(std::ceil(0.098 * d * width)); };
    const std::vector<Box> zero = InkBoxes(cellLeft(0), cellLeft(1), height, ink);
    ASSERT_EQ(zero.size(), 1u);
    for (uint32_t d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        const uint32_t x0 = cellLeft(d), x1 = uint32_t(0.098 * (d + 1) * width);
        // The cell's edges are plate, so that the ink stays inside it when
        // a quad magnifies and filters it.
        for (uint32_t y = 0; y < height; ++y) {
            EXPECT_FALSE(ink(x0, y));
            EXPECT_FALSE(ink(x1 - 1, y));
        }
        ASSERT_EQ(InkBoxes(x0, x1, height, ink).size(), 1u);
        const Box box{zero[0].left - cellLeft(0) + x0, zero[0].top, zero[0].right - cellLeft(0) + x0, zero[0].bottom};
        EXPECT_EQ(Picture(ReadGlyph(box, ink)), kReadDigits[d]);
    }
}

// Hull numbers whose three glyphs each reach all five columns and all seven
// rows, so that each glyph's ink box is its cell.
struct NumberCase {
    uint32_t digits[3];
};
constexpr NumberCase kNumbers[] = {{{2, 7, 4}}, {{5, 3, 7}}};

TEST_F(VehicleDigitsRender, TheHullNumberReadsFromTheLeftAndFromTheRight) {
    const vehicle_set::VehicleSetRow& row = vehicle_set::kVehicleSetRows[kTankType];
    // Square-on to the turret's side at the digits' height.
    const float y = row.height * 0.76f, z = -row.length * 0.05f;
    for (const NumberCase& number : kNumbers) {
        for (int side : {1, -1}) {
            const std::string name = std::string(side > 0 ? "left" : "right") + "_" +
                                     std::to_string(number.digits[0] * 100 + number.digits[1] * 10 + number.digits[2]);
            SCOPED_TRACE(name);
            Vehicle& v = MakeVehicle();
            for (int i = 0; i < 3; ++i) v.hullNumber[i] = number.digits[i];
            const test_support::FramePixels frame = Draw(v, {side * 400.0f, y, z}, {0.0f, y, z}, name);
            ASSERT_TRUE(frame.Ok());
            auto ink = [&](uint32_t px, uint32_t py) {
                const uint32_t p = frame.At(px, py);
                return test_support::Red(p) > 170 && test_support::Green(p) > 170 && test_support::Blue(p) > 150;
            };
            const std::vector<Box> boxes = InkBoxes(0, kWidth, kHeight, ink);
            ASSERT_EQ(boxes.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(Picture(ReadGlyph(boxes[i], ink)), Picture(vehicle_set::kDigitGlyphs[number.digits[i]]))
                    << "glyph " << i << " from the viewer's left";
            }
        }
    }
}

}  // namespace
