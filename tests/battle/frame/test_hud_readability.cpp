// The battle's texts read over our own pictures and over the sky of every
// mission: the real KRMAP.vkx plays each run four times, with the real
// font, a blank one and two ink masks (support/TextReadability.h), and the
// texts read at a contrast of at least 3 : 1: in the first seconds of each
// mission the loading screen's title and briefing, the HUD's objective
// count, mission, score and objective line, "GAME PAUSED" and the in-game
// menu's rows; in a won mission the queued success messages and "MISSION
// ACCOMPLISHED"; in a mission lost by its time limit the queued failure
// message, "MISSION FAILED" and the call to try again. The loading screen's
// texts lie on its closed doors, inside the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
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
constexpr uint32_t kLoadingFrame = 9, kHudFrame = 90, kPausedFrame = 100, kMenuFrame = 130;
constexpr const char* kFont = "miscelanea/fuente con sombra.TGA";
constexpr const char* kMenuPicture = "Fichas/TEXMENU/menu5 exit game.tga";

using Frames = std::map<uint32_t, CapturedFrame>;

PixelRect Fractions(float x, float y, float w, float h) { return RectOfFractions(x, y, w, h, kWidth, kHeight); }

// The closed doors inside the frame's borders at rest.
PixelRect DoorsInsideTheFrame() {
    const float left = 0.2f * menu_art::kFrameLeftOpaqueRight;
    const float right = 0.8f + 0.2f * menu_art::kFrameRightOpaqueLeft;
    const float top = std::max(0.0875f, 0.2666f * menu_art::kFrameTopOpaqueBottom);
    const float bottom = std::min(0.9125f, 0.7333f + 0.2666f * menu_art::kFrameBottomOpaqueTop);
    PixelRect doors = Fractions(left, top, right - left, bottom - top);
    doors.right += 4;
    return doors;
}
PixelRect Screen() { return {0, 0, int(kWidth), int(kHeight)}; }

// The briefing's box ends at the doors' right edge: a right-aligned line's
// letters end there, and the rim of its last letter, three texels at two
// thirds of the cell's size with its filtered edge, reaches past it.
constexpr int kBriefingRimReach = 4;

struct TextCase {
    const char* name;
    uint32_t frame;
    PixelRect search;
    PixelRect frame_rect;
    int rim_reach = 0;
};

// Where the battle puts its texts: the screen font's at 640 x 480 places
// (the end and pause texts at y 211), the game font's boxes in fractions
// of the screen; a queued message in its record's box, in the sample
// missions (0.2, 0.35, 0.6, 0.2), one line.
TextCase EndText(const char* name, uint32_t frame) {
    return {name, frame, Fractions(0.3f, 0.43f, 0.48f, 0.055f), Screen()};
}
TextCase QueuedMessage(const char* name, uint32_t frame) {
    return {name, frame, Fractions(0.2f, 0.35f, 0.6f, 0.07f), Screen()};
}

// One scripted run of a mission and the texts read in its frames.
struct ReadingRun {
    std::string name;
    int mission;
    const char* script;
    uint32_t frame_ms;
    std::vector<TextCase> texts;
};

// A case prints as its name, not as the bytes of its record.
void PrintTo(const ReadingRun& run, std::ostream* out) { *out << run.name; }

std::vector<TextCase> FirstSeconds() {
    return {
        {"loading: MISSION #n and the title", kLoadingFrame, Fractions(0.1f, 0.2f, 0.8f, 0.05f), DoorsInsideTheFrame(),
         kBriefingRimReach},
        {"loading: the briefing", kLoadingFrame, Fractions(0.1f, 0.25f, 0.8f, 0.55f), DoorsInsideTheFrame(),
         kBriefingRimReach},
        {"HUD: Objective n/m", kHudFrame, Fractions(157.0f / 640, 17.0f / 480, 0.2f, 0.045f), Screen()},
        {"HUD: MISSION", kHudFrame, Fractions(0.42f, 0.043f, 0.2f, 0.035f), Screen()},
        {"HUD: SCORE", kHudFrame, Fractions(0.826f, 0.043f, 0.174f, 0.035f), Screen()},
        {"HUD: the objective", kHudFrame, Fractions(0.25f, 0.09f, 0.5f, 0.035f), Screen()},
        EndText("GAME PAUSED", kPausedFrame),
        {"menu: CONTINUE", kMenuFrame, Fractions(0.2747f, 0.3584f, 0.4422f, 0.05416f), Screen()},
        {"menu: RESTART MISSION", kMenuFrame, Fractions(0.2747f, 0.4126f, 0.4422f, 0.05416f), Screen()},
        {"menu: QUIT MISSION", kMenuFrame, Fractions(0.2747f, 0.4667f, 0.4422f, 0.05416f), Screen()},
    };
}

std::vector<ReadingRun> Runs() {
    std::vector<ReadingRun> runs;
    for (int mission = 1; mission <= 5; ++mission) {
        runs.push_back({"Mission" + std::to_string(mission), mission, "hud_reading.txt", 50, FirstSeconds()});
    }
    // Mission 1 won at 50 ms a frame: the checkpoint's message at frame 130,
    // the end's at 200 under "MISSION ACCOMPLISHED".
    runs.push_back({"Mission1Won", 1, "hud_reading_won.txt", 50,
                    {QueuedMessage("the first group's success", 130), QueuedMessage("the last group's success", 200),
                     EndText("MISSION ACCOMPLISHED", 200)}});
    // Mission 4 lost by its 30 s limit at 100 ms a frame: at frame 335 the
    // failure has shown for two seconds.
    runs.push_back({"Mission4LostByTime", 4, "hud_reading_lost.txt", 100,
                    {QueuedMessage("the group's failure", 335), EndText("MISSION FAILED", 335),
                     {"Press Space to try again", 335, Fractions(0.2f, 0.52f, 0.6f, 0.05f), Screen()}}});
    return runs;
}

bool RunMission(const ReadingRun& plan, const LetterVariant* letters, Frames* frames, std::string* error) {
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
    if (!folder.WriteFile("leveldata.txt", std::to_string(plan.mission) + "\r\n0\r\n0")) return false;
    std::set<uint32_t> numbers;
    for (const TextCase& text : plan.texts) numbers.insert(text.frame);
    ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = plan.frame_ms;
    options.input_script = std::string(KORVALE_FRAME_SCRIPTS) + "/" + plan.script;
    if (CaptureReadingFrames(folder, options, {numbers.begin(), numbers.end()}, kWidth, kHeight, frames, error)) {
        return true;
    }
    *error = plan.name + ": " + *error;
    return false;
}

class BattleTextReadability : public ::testing::TestWithParam<ReadingRun> {};

TEST_P(BattleTextReadability, EveryTextReadsOverItsGround) {
    const ReadingRun& plan = GetParam();
    Frames real;
    std::map<LetterVariant, Frames> variants;
    std::string error;
    ASSERT_TRUE(RunMission(plan, nullptr, &real, &error)) << error;
    for (LetterVariant variant : kLetterVariants) {
        ASSERT_TRUE(RunMission(plan, &variant, &variants[variant], &error)) << VariantName(variant) << ": " << error;
    }
    double lowest = 21.0;
    for (const TextCase& text : plan.texts) {
        SCOPED_TRACE(text.name);
        const TextCaptures<CapturedFrame> captures{real.at(text.frame), variants[LetterVariant::Blank].at(text.frame),
                                                   variants[LetterVariant::WhiteInk].at(text.frame),
                                                   variants[LetterVariant::BlackInk].at(text.frame)};
        const TextReading reading = ReadText(captures, text.search, text.frame_rect, text.rim_reach);
        EXPECT_GE(reading.glyph_pixels, kLeastGlyphPixels);
        EXPECT_EQ(reading.glyphs_outside, 0);
        EXPECT_GE(reading.contrast, kLeastContrast);
        EXPECT_EQ(reading.drawn_outside, 0) << "of " << reading.drawn_pixels << " drawn pixels";
        if (reading.glyph_pixels > 0) lowest = std::min(lowest, reading.contrast);
        std::printf("  %-18s %-36s %5d glyph pixels, contrast %5.2f, %d of %d drawn outside\n", plan.name.c_str(),
                    text.name, reading.glyph_pixels, reading.contrast, reading.drawn_outside, reading.drawn_pixels);
    }
    std::printf("lowest contrast %-18s %5.2f\n", plan.name.c_str(), lowest);
}

INSTANTIATE_TEST_SUITE_P(SampleMissions, BattleTextReadability, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<ReadingRun>& info) { return info.param.name; });

}  // namespace
