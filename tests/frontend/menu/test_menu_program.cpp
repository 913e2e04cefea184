// KR.VKX end to end, headless on the fixed 41 ms clock, driven by the input
// scripts of tests/frontend/scripts/: the exit codes the launcher reads and
// the frames a player sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MenuArtColours.h"
#include "support/ProgramRun.h"

namespace {

using namespace test_support;

// Held as a std::string so that RunMenus can append a slash and the script's name with plain +.
const std::string kScripts = KORVALE_MENU_SCRIPTS;

::testing::AssertionResult Near(uint32_t actual, uint32_t argb, int tolerance = 16) {
    // Each row pairs one colour channel of both values, red, green, then blue. The top byte is
    // never compared, so an expected colour may carry any alpha.
    const int channels[3][2] = {{int(actual >> 16) & 0xFF, int(argb >> 16) & 0xFF},
                                {int(actual >> 8) & 0xFF, int(argb >> 8) & 0xFF},
                                {int(actual) & 0xFF, int(argb) & 0xFF}};
    for (const auto& c : channels) {
        // The tolerance holds for each channel by itself and includes its limit: with 16, 0x80
        // against 0x90 passes and 0x80 against 0x91 fails.
        if (std::abs(c[0] - c[1]) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << (argb & 0xFFFFFF);
        }
    }
    return ::testing::AssertionSuccess();
}

// A run and its folder, kept until the test has looked at its frames.
struct MenuRun {
    // Held by pointer so that a MenuRun can be returned and moved while the folder object itself
    // stays where it is.
    std::unique_ptr<LinkedGameFolder> folder;
    ProgramRunResult run;
};

MenuRun RunMenus(const std::vector<std::string>& arguments, const std::string& script, const std::string& frames,
                 const std::string& settings = "") {
    MenuRun m;
    m.folder = std::make_unique<LinkedGameFolder>(std::set<std::string>{"conf.ini", "leveldata.txt"});
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // must return a MenuRun. A failure is recorded and the run still goes ahead.
    EXPECT_TRUE(m.folder->Ok());
    if (!settings.empty()) {
        // Written before the program starts, so that the run finds these settings from the outset.
        // An empty string leaves conf.ini alone.
        EXPECT_TRUE(m.folder->WriteFile("conf.ini", settings));
    }
    ProgramRunOptions options;
    options.program = "KR.VKX";
    options.arguments = arguments;
    // This step turns script times into frame numbers: 3.7 s / 0.041 s is about 90.2, so input at
    // 3.7 s is taken in frame 91. Changing it shifts the frame numbers in the tests below.
    options.frame_ms = 41;
    if (!script.empty()) options.input_script = kScripts + "/" + script;
    // A list of frame numbers and ranges, such as "72,100,175-200". A test can look only at frames
    // it has named here.
    options.capture_frames = frames;
    options.timeout_ms = 240000;
    m.run = RunProgram(*m.folder, options);
    return m;
}

// The run ended by itself, within its time, cleanly.
void ExpectCleanEnd(const MenuRun& m, int exit_code) {
    // A failed ASSERT leaves only this helper; the calling test carries on, which is why the tests
    // check Ok() on each frame before reading its pixels.
    ASSERT_TRUE(m.run.started);
    EXPECT_TRUE(m.run.ended) << "still running when the time ran out";
    EXPECT_EQ(m.run.exit_code, exit_code) << m.run.error_output;
    EXPECT_FALSE(m.run.sanitizer_report) << m.run.error_output;
    EXPECT_FALSE(m.folder->Exists("leveldata.txt")) << "the stand-in writer writes no hand-over";
}

uint32_t LastFrameNumber(const ProgramRunResult& run) {
    uint32_t last = 0;
    // Captured frames may have gaps, so the search doesn't stop at the first missing number but
    // keeps the highest one found below 1000. The result is the last captured frame, or 0 if there
    // is none, so the caller must capture a range that brackets the expected end.
    for (uint32_t n = 1; n < 1000; ++n) {
        if (run.Frame(n).Ok()) last = n;
    }
    return last;
}

std::string Bytes(const std::string& path) {
    // Binary mode keeps the bytes as stored, with no line-end translation, for the exact
    // comparison of two captures.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MenuProgram : public ::testing::Test {
protected:
    static MenuRun Run(const std::vector<std::string>& arguments, const std::string& script,
                       const std::string& frames, const std::string& settings = "") {
        return RunMenus(arguments, script, frames, settings);
    }
};

TEST_F(MenuProgram, QuitConfirmedEndsWithZeroAfterTheClosingSequence) {
    // The range 175-200 surrounds the expected end near frame 185, so a run that stops early or
    // late shows in its last captured frame.
    const MenuRun m = Run({}, "quit.txt", "72,100,150,175-200");
    ExpectCleanEnd(m, 0);
    // The File panel has faded in over the shut doors.
    const CapturedFrame menu = m.run.Frame(72);
    ASSERT_TRUE(menu.Ok());
    EXPECT_TRUE(Near(menu.AtFraction(0.45f, 0.3f), menu_art::kDropDownPanel));
    EXPECT_TRUE(Near(menu.AtFraction(0.25f, 0.5f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(menu.AtFraction(0.75f, 0.5f), menu_art::kRightDoor));
    // The doors opening on the closing picture, then the picture alone.
    const CapturedFrame opening = m.run.Frame(100);
    ASSERT_TRUE(opening.Ok());
    EXPECT_TRUE(Near(opening.AtFraction(0.45f, 0.45f), menu_art::kClosingPicture[0]));
    EXPECT_TRUE(Near(opening.AtFraction(0.005f, 0.5f), menu_art::kFrameLeft));
    const CapturedFrame farewell = m.run.Frame(150);
    ASSERT_TRUE(farewell.Ok());
    // The picture has one colour per quarter, indexed upper left, upper right, lower left, lower
    // right; a sample from each proves that the whole picture is uncovered.
    EXPECT_TRUE(Near(farewell.AtFraction(0.1f, 0.1f), menu_art::kClosingPicture[0]));
    EXPECT_TRUE(Near(farewell.AtFraction(0.9f, 0.1f), menu_art::kClosingPicture[1]));
    EXPECT_TRUE(Near(farewell.AtFraction(0.1f, 0.9f), menu_art::kClosingPicture[2]));
    EXPECT_TRUE(Near(farewell.AtFraction(0.9f, 0.9f), menu_art::kClosingPicture[3]));
    // The confirm at 3.7 s is taken in frame 91; 13 + 7 + 74 frames follow.
    const uint32_t last = LastFrameNumber(m.run);
    // 91 + 13 + 7 + 74 is 185, and the bounds 183 and 187 allow two frames either way. A run still
    // drawing at frame 200 would give 200 and fail the upper bound.
    EXPECT_GE(last, 91u + 92u);
    EXPECT_LE(last, 91u + 96u);
}

TEST_F(MenuProgram, TheQuitRunGivesTheSameFramesEveryTime) {
    const std::string frames = "30,72,100,150,180";
    const MenuRun first = Run({}, "quit.txt", frames);
    const MenuRun second = Run({}, "quit.txt", frames);
    ExpectCleanEnd(first, 0);
    ExpectCleanEnd(second, 0);
    // Both counts must hold before the loop, which indexes the second run's list by the size of
    // the first.
    ASSERT_EQ(first.run.frames.size(), 5u);
    ASSERT_EQ(second.run.frames.size(), 5u);
    for (size_t k = 0; k < first.run.frames.size(); ++k) {
        // Whole files are compared with no colour tolerance, so a difference of a single byte
        // fails.
        EXPECT_EQ(Bytes(first.run.frames[k]), Bytes(second.run.frames[k])) << first.run.frames[k];
    }
}

TEST_F(MenuProgram, TheIntroSkippedByAClickLeadsToTheArrivalAndContinueEndsWithOne) {
    const MenuRun m = Run({"intro"}, "intro_continue.txt", "8,12-30,50");
    ExpectCleanEnd(m, 1);
    // Frame 8 falls at about 0.33 s, before the click, so the backdrop is still bare at its four
    // corners.
    const CapturedFrame intro = m.run.Frame(8);
    ASSERT_TRUE(intro.Ok());
    EXPECT_TRUE(Near(intro.AtFraction(0.05f, 0.1f), menu_art::kIntroBackdrop[0]));
    EXPECT_TRUE(Near(intro.AtFraction(0.95f, 0.1f), menu_art::kIntroBackdrop[1]));
    EXPECT_TRUE(Near(intro.AtFraction(0.05f, 0.9f), menu_art::kIntroBackdrop[2]));
    EXPECT_TRUE(Near(intro.AtFraction(0.95f, 0.9f), menu_art::kIntroBackdrop[3]));
    // The click ends at 0.6 s; the frame slides in over the backdrop soon
    // after, and by frame 50 the doors have closed.
    uint32_t slid_in = 0;
    // Stops at the first frame whose left edge shows the frame's colour. If none does, slid_in
    // stays 0 and the lower bound below fails.
    for (uint32_t n = 12; n <= 30 && !slid_in; ++n) {
        const CapturedFrame frame = m.run.Frame(n);
        ASSERT_TRUE(frame.Ok()) << n;
        if (Near(frame.AtFraction(0.005f, 0.5f), menu_art::kFrameLeft)) slid_in = n;
    }
    // 0.6 s / 0.041 s is about 14.6, so frame 15 is the first that can follow the click. The
    // search starts at 12 so that a frame sliding in too early is caught as well.
    EXPECT_GE(slid_in, 15u);
    EXPECT_LE(slid_in, 22u);
    const CapturedFrame arrived = m.run.Frame(50);
    ASSERT_TRUE(arrived.Ok());
    EXPECT_TRUE(Near(arrived.AtFraction(0.25f, 0.5f), menu_art::kLeftDoor));
}

TEST_F(MenuProgram, PlayWithoutAHandOverEndsWithOne) {
    // The temporary MenuRun lives until the end of this statement, so its folder still exists
    // while ExpectCleanEnd looks into it.
    ExpectCleanEnd(Run({}, "play.txt", ""), 1);
}

TEST_F(MenuProgram, ATourOfTheMenusEndsWithZero) {
    const MenuRun m = Run({}, "tour.txt", "86,130,205");
    ExpectCleanEnd(m, 0);
    // Escape brought the exit menu.
    const CapturedFrame exit = m.run.Frame(86);
    ASSERT_TRUE(exit.Ok());
    EXPECT_TRUE(Near(exit.AtFraction(0.3f, 0.33f), menu_art::kDropDownPanel));
    EXPECT_TRUE(Near(exit.AtFraction(0.2f, 0.5f), menu_art::kLeftDoor));
    // The audio page with the doors apart.
    const CapturedFrame audio = m.run.Frame(130);
    ASSERT_TRUE(audio.Ok());
    // These two points lie in the halves that the left and right doors cover when shut, so sand at
    // both means that the doors have parted.
    EXPECT_TRUE(Near(audio.AtFraction(0.75f, 0.65f), menu_art::kSandBackground));
    EXPECT_TRUE(Near(audio.AtFraction(0.25f, 0.75f), menu_art::kSandBackground));
    // The credits' white text rising over the sand.
    const CapturedFrame credits = m.run.Frame(205);
    ASSERT_TRUE(credits.Ok());
    int white = 0;
    for (uint32_t y = 360; y < 404; ++y) {
        // Near converts to bool and adds 1 for each white pixel. The tolerance of 40 accepts
        // channels from 215 up, which takes in text that is not quite full white.
        for (uint32_t x = 200; x < 440; ++x) white += Near(credits.At(x, y), 0xFFFFFFFF, 40);
    }
    // The band holds 44 rows of 240 pixels, 10560 in all; more than 40 white ones are enough, so
    // the check doesn't depend on which letters are passing.
    EXPECT_GT(white, 40);
    EXPECT_TRUE(Near(credits.AtFraction(0.75f, 0.5f), menu_art::kSandBackground));
}

TEST_F(MenuProgram, ADisplayThatCannotStartEndsWithMinusOne) {
    const MenuRun m = Run({}, "", "", "[KQ]\r\nBitDepth=24\r\n");
    ExpectCleanEnd(m, -1);
    // The same ending seen as a raw status: -1 cut to its low eight bits is 255.
    EXPECT_EQ(m.run.status, 255);
    EXPECT_TRUE(m.run.frames.empty());
}

}  // namespace
