// The battle's texts read over our own pictures and over the sky of every
// mission: the real KRMAP.vkx plays the first seconds of each mission three
// times, with the real font, a blank one and an ink mask
// (support/TextReadability.h), and the loading screen's title and briefing,
// the HUD's objective count, mission, score and objective line, and the
// in-game menu's rows read at a contrast of at least 3 : 1; the loading
// screen's texts lie on its closed doors, inside the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "MenuArt.h"
#include "MenuArtColours.h"
#include "support/ProgramRun.h"
#include "support/TextReadability.h"

namespace {

using namespace test_support;

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr double kLeastContrast = 3.0;
constexpr int kLeastGlyphPixels = 8;
constexpr uint32_t kLoadingFrame = 9, kHudFrame = 90, kMenuFrame = 125;
constexpr const char* kFont = "miscelanea/fuente con sombra.TGA";
constexpr const char* kMenuPicture = "Fichas/TEXMENU/menu5 exit game.tga";

using Frames = std::map<uint32_t, CapturedFrame>;

bool RunMission(int mission, const LetterVariant* letters, Frames* frames, std::string* error) {
    LinkedGameFolder folder({"leveldata.txt"});
    if (!folder.Ok() || !folder.MakeRealFolder("miscelanea") || !folder.MakeRealFolder("Fichas") ||
        !folder.MakeRealFolder("Fichas/TEXMENU")) {
        *error = "can't make the folder";
        return false;
    }
    if (letters && (!WriteLetterVariant(folder, kFont, *letters, 22) ||
                    !WriteLetterVariant(folder, kMenuPicture, *letters, 0, menu_art::kMenuLabel & 0xFFFFFF))) {
        *error = "can't write the letters' variants";
        return false;
    }
    if (!folder.WriteFile("leveldata.txt", std::to_string(mission) + "\r\n0\r\n0")) return false;
    ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = 50;
    options.input_script = std::string(KORVALE_FRAME_SCRIPTS) + "/hud_reading.txt";
    options.capture_frames = std::to_string(kLoadingFrame) + "," + std::to_string(kHudFrame) + "," +
                             std::to_string(kMenuFrame);
    const ProgramRunResult run = RunProgram(folder, options);
    if (!run.ended || run.sanitizer_report) {
        *error = "mission " + std::to_string(mission) + " did not end well: " + run.error_output;
        return false;
    }
    for (uint32_t number : {kLoadingFrame, kHudFrame, kMenuFrame}) {
        CapturedFrame frame = run.Frame(number);
        if (!frame.Ok() || frame.width != kWidth) {
            *error = "no frame " + std::to_string(number);
            return false;
        }
        (*frames)[number] = std::move(frame);
    }
    return true;
}

PixelRect Fractions(float x, float y, float w, float h) { return RectOfFractions(x, y, w, h, kWidth, kHeight); }

// The closed doors inside the frame's borders at rest. The briefing's box
// ends at the doors' right edge, and the rim of a line's last letter may
// reach two pixels past it.
PixelRect DoorsInsideTheFrame() {
    const float left = 0.2f * menu_art::kFrameLeftOpaqueRight;
    const float right = 0.8f + 0.2f * menu_art::kFrameRightOpaqueLeft;
    const float top = std::max(0.0875f, 0.2666f * menu_art::kFrameTopOpaqueBottom);
    const float bottom = std::min(0.9125f, 0.7333f + 0.2666f * menu_art::kFrameBottomOpaqueTop);
    PixelRect doors = Fractions(left, top, right - left, bottom - top);
    doors.right += 2;
    return doors;
}
PixelRect Screen() { return {0, 0, int(kWidth), int(kHeight)}; }

struct TextCase {
    const char* name;
    uint32_t frame;
    PixelRect search;
    PixelRect frame_rect;
};

std::vector<TextCase> Texts() {
    return {
        {"loading: MISSION #n and the title", kLoadingFrame, Fractions(0.1f, 0.2f, 0.8f, 0.05f), DoorsInsideTheFrame()},
        {"loading: the briefing", kLoadingFrame, Fractions(0.1f, 0.25f, 0.8f, 0.55f), DoorsInsideTheFrame()},
        {"HUD: Objective n/m", kHudFrame, Fractions(157.0f / 640, 17.0f / 480, 0.2f, 0.045f), Screen()},
        {"HUD: MISSION", kHudFrame, Fractions(0.42f, 0.043f, 0.2f, 0.035f), Screen()},
        {"HUD: SCORE", kHudFrame, Fractions(0.826f, 0.043f, 0.174f, 0.035f), Screen()},
        {"HUD: the objective", kHudFrame, Fractions(0.25f, 0.09f, 0.5f, 0.035f), Screen()},
        {"menu: CONTINUE", kMenuFrame, Fractions(0.2747f, 0.3584f, 0.4422f, 0.05416f), Screen()},
        {"menu: RESTART MISSION", kMenuFrame, Fractions(0.2747f, 0.4126f, 0.4422f, 0.05416f), Screen()},
        {"menu: QUIT MISSION", kMenuFrame, Fractions(0.2747f, 0.4667f, 0.4422f, 0.05416f), Screen()},
    };
}

class BattleTextReadability : public ::testing::TestWithParam<int> {};

TEST_P(BattleTextReadability, EveryTextReadsOverItsGround) {
    const int mission = GetParam();
    Frames real, blank, mask;
    std::string error;
    const LetterVariant blank_letters = LetterVariant::Blank, mask_letters = LetterVariant::InkMask;
    ASSERT_TRUE(RunMission(mission, nullptr, &real, &error)) << error;
    ASSERT_TRUE(RunMission(mission, &blank_letters, &blank, &error)) << error;
    ASSERT_TRUE(RunMission(mission, &mask_letters, &mask, &error)) << error;
    double lowest = 21.0;
    for (const TextCase& text : Texts()) {
        SCOPED_TRACE(text.name);
        const TextReading reading =
            ReadText(real.at(text.frame), blank.at(text.frame), mask.at(text.frame), text.search, text.frame_rect);
        EXPECT_GE(reading.glyph_pixels, kLeastGlyphPixels);
        EXPECT_GE(reading.contrast, kLeastContrast);
        EXPECT_EQ(reading.drawn_outside, 0) << "of " << reading.drawn_pixels << " drawn pixels";
        if (reading.glyph_pixels > 0) lowest = std::min(lowest, reading.contrast);
        std::printf("  mission %d %-36s %5d glyph pixels, contrast %5.2f, %d of %d drawn outside\n", mission,
                    text.name, reading.glyph_pixels, reading.contrast, reading.drawn_outside, reading.drawn_pixels);
    }
    std::printf("lowest contrast mission %d %5.2f\n", mission, lowest);
}

INSTANTIATE_TEST_SUITE_P(SampleMissions, BattleTextReadability, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Mission" + std::to_string(info.param);
                         });

}  // namespace
