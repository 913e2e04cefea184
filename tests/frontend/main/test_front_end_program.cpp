// KR.VKX run end to end in a fresh folder of links to the game folder,
// headless, with the fixed frame clock, an input script and frame capture.
#include <gtest/gtest.h>

#include <string>

#include "MenuArtColours.h"
#include "frontend/options/SettingsLines.h"
#include "support/ProgramRun.h"

namespace {

using namespace test_support;

constexpr const char* kCloseScript = KORVALE_FRONT_END_SCRIPTS "/close_after_three_seconds.txt";

// Signed channels let the differences in Near go below zero; with uint32_t, 16 - 32 would wrap to
// a huge number.
struct Rgb8 {
    int r, g, b;
};
// Ignores the top byte, so colours with and without alpha split alike: 0xFFFF8000 gives 255, 128,
// 0.
Rgb8 Split(uint32_t rgb) { return {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF}; }

::testing::AssertionResult Near(uint32_t actual, uint32_t argb, int tolerance = 16) {
    // Each channel is compared on its own. With a tolerance of 16 an expected 0x80 accepts 0x70 to
    // 0x90, and a single channel 17 away fails the whole colour.
    const Rgb8 a = Split(actual), e = Split(argb & 0xFFFFFF);
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << std::hex << actual << " is not near " << (argb & 0xFFFFFF);
}

// Values up to 8 still count as black. A frame without pixels would pass, so the tests ask for
// frame.Ok() first.
bool AllBlack(const CapturedFrame& frame) {
    for (size_t k = 0; k < frame.rgb.size(); ++k) {
        if (frame.rgb[k] > 8) return false;
    }
    return true;
}

// The frame after the arrival: three black frames, then the frame slides in
// and the doors close.
constexpr uint32_t kMenuShown = 30;

// The default list captures four frames, a number the first test relies on. At 41 ms a frame,
// frame 30 falls at about 1.2 seconds.
ProgramRunResult RunFrontEnd(const LinkedGameFolder& folder, const std::string& frames = "1-3,30") {
    ProgramRunOptions options;
    options.program = "KR.VKX";
    options.frame_ms = 41;
    options.input_script = kCloseScript;
    options.capture_frames = frames;
    return RunProgram(folder, options);
}

TEST(FrontEndProgram, WithoutSettingsTheMenuArrivesAndRunsUntilItsWindowCloses) {
    LinkedGameFolder folder({"conf.ini"});
    ASSERT_TRUE(folder.Ok());
    const ProgramRunResult run = RunFrontEnd(folder);
    ASSERT_TRUE(run.started && run.ended) << run.error_output;
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_FALSE(run.sanitizer_report) << run.error_output;
    EXPECT_EQ(run.error_output.find("DirectX Error"), std::string::npos) << run.error_output;
    ASSERT_EQ(run.frames.size(), 4u);
    for (uint32_t n = 1; n <= 3; ++n) {
        const CapturedFrame frame = run.Frame(n);
        ASSERT_TRUE(frame.Ok()) << n;
        EXPECT_EQ(frame.width, 640u);
        EXPECT_EQ(frame.height, 480u);
        EXPECT_TRUE(AllBlack(frame)) << "frame " << n;
    }
    const CapturedFrame shut = run.Frame(kMenuShown);
    ASSERT_TRUE(shut.Ok());
    EXPECT_FALSE(AllBlack(shut));
    // Fractions 0.25 and 0.75 at half height are the middles of the two doors; 0.01 and 0.99 lie
    // about six pixels inside the edges of a 640-pixel frame, on the border art.
    EXPECT_TRUE(Near(shut.AtFraction(0.25f, 0.5f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(shut.AtFraction(0.75f, 0.5f), menu_art::kRightDoor));
    EXPECT_TRUE(Near(shut.AtFraction(0.01f, 0.5f), menu_art::kFrameLeft));
    EXPECT_TRUE(Near(shut.AtFraction(0.99f, 0.5f), menu_art::kFrameRight));
    EXPECT_TRUE(Near(shut.AtFraction(0.25f, 0.01f), menu_art::kFrameTopLeft));
    EXPECT_TRUE(Near(shut.AtFraction(0.75f, 0.99f), menu_art::kFrameBottomRight));
    // The menus' own pointer where the mouse went.
    int pointer = 0;
    for (uint32_t y = 240; y < 290; ++y) {
        // Each match adds 1 through the result's conversion to bool. The window is 50 by 50 pixels
        // from the centre of the screen, and more than 50 of its 2500 pixels must have the
        // pointer's colour.
        for (uint32_t x = 320; x < 370; ++x) pointer += Near(shut.At(x, y), menu_art::kPointer, 24);
    }
    EXPECT_GT(pointer, 50);
    // The close ends the session as the exit does: its settings are written,
    // nothing is handed over.
    EXPECT_EQ(folder.ReadFile("conf.ini").value_or("<missing>"), "[KQ]\r\n" + settings_lines::KeyLines());
    EXPECT_FALSE(folder.Exists("leveldata.txt"));
}

TEST(FrontEndProgram, ARefusedModeEndsWithMinusOneAndLeavesTheSettings) {
    LinkedGameFolder folder({"conf.ini"});
    ASSERT_TRUE(folder.Ok());
    // The width is an ordinary one; it is the depth of 24 bits that is refused. The volume line
    // gives the file something more to lose, should the failed start rewrite it.
    const std::string settings = "[KQ]\r\nXRes=640\r\nBitDepth=24\r\nMusicVolume=7\r\n";
    ASSERT_TRUE(folder.WriteFile("conf.ini", settings));
    const ProgramRunResult run = RunFrontEnd(folder);
    ASSERT_TRUE(run.started && run.ended) << run.error_output;
    // A process hands on only the low eight bits of its result, so -1 arrives as 255; exit_code is
    // the same value read as signed.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.exit_code, -1);
    EXPECT_FALSE(run.sanitizer_report) << run.error_output;
    // The two spaces after "set" are part of the message and must stay for the search to match.
    EXPECT_NE(run.error_output.find("DirectX Error: Error, can't set  graphics mode\n"), std::string::npos)
        << run.error_output;
    EXPECT_EQ(folder.ReadFile("conf.ini"), settings);
    EXPECT_TRUE(run.frames.empty());
}

TEST(FrontEndProgram, TheSettingsWidthSetsTheDisplay) {
    struct WidthCase {
        const char* settings;
        uint32_t width, height;
    };
    // The height is width / 4 * 3 in whole numbers, with the division first: 1023 / 4 is 255, and
    // 255 * 3 is 765. Multiplying first would give 767.
    const WidthCase cases[] = {{"[KQ]\r\nXRes=800\r\n", 800, 600}, {"[KQ]\r\nXRes=1023\r\nBitDepth=32\r\n", 1023, 765}};
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.settings);
        LinkedGameFolder folder({"conf.ini"});
        ASSERT_TRUE(folder.Ok());
        ASSERT_TRUE(folder.WriteFile("conf.ini", c.settings));
        const ProgramRunResult run = RunFrontEnd(folder, std::to_string(kMenuShown));
        ASSERT_TRUE(run.started && run.ended) << run.error_output;
        EXPECT_EQ(run.exit_code, 0) << run.error_output;
        const CapturedFrame frame = run.Frame(kMenuShown);
        ASSERT_TRUE(frame.Ok());
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        // A position given as a fraction falls on the same door at each of these sizes.
        EXPECT_TRUE(Near(frame.AtFraction(0.25f, 0.5f), menu_art::kLeftDoor));
    }
}

}  // namespace
