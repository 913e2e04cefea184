// KRMAP.vkx played to its end on a level with nothing on it but the player's
// tank ("vacio", the fixture levels of this folder as the run's data/): won in its first frame,
// the countdown, Space and the menu's quit during it, then the campaign's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "BattleRun.h"
#include "FixtureLevels.h"
#include "support/FramePixels.h"
#include "support/ProgramRun.h"

namespace {

using battle_run::FrameBytes;
using battle_run::kScripts;
using battle_run::RunBattle;
using test_support::CapturedFrame;
using test_support::LinkedGameFolder;
using test_support::ProgramRunResult;

// The won run's folder is kept here, so that it can be run again by hand.
const std::string kKeptFolder = std::string(KORVALE_E2E_RUNS) + "/vacio_game";

// The run folder's data/ is the fixture level list.
bool UseFixtureLevels(const LinkedGameFolder& folder) {
    return folder.Ok() && fixture_levels::MakeFixtureData(folder.Path("data"));
}

// The dark pixels in a rectangle: the texts' shadows, which the sky and fog
// above the tank never show.
int DarkPixels(const CapturedFrame& frame, int x0, int y0, int x1, int y1) {
    return test_support::CountPixels(frame, x0, y0, x1, y1, [](uint32_t c) { return test_support::AllBelow(c, 0x70); });
}

// Three black frames, the loading screen up to frame 10, the click, the
// doors opening; frame 100 is well inside the countdown, and the countdown's
// last presented frame is 214.
constexpr uint32_t kInsideTheCountdown = 100;
const std::string kWonFrames = "100,214";

TEST(BattleProgramFrame, WonByTheCountdownThenTheCampaignIsCompleteAndTheSameInputGivesTheSameRun) {
    LinkedGameFolder folder(LinkedGameFolder::KeptAt{kKeptFolder}, {"data"});
    ASSERT_TRUE(UseFixtureLevels(folder));
    ASSERT_FALSE(folder.Exists("leveldata.txt"));

    const ProgramRunResult won = RunBattle(folder, "click_only.txt", kWonFrames);
    EXPECT_EQ(won.exit_code, 1) << won.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "2\r\n0\r\n3");
    ASSERT_EQ(won.frames.size(), 2u) << "the countdown ended early or late";
    const CapturedFrame frame = won.Frame(kInsideTheCountdown);
    ASSERT_TRUE(frame.Ok());
    // "MISSION ACCOMPLISHED" at (240, 211), nothing beside or under it;
    // "Objective 0/0" at (157, 17), "MISSION: 1" and the score line at the top.
    EXPECT_GT(DarkPixels(frame, 240, 211, 430, 231), 80);
    EXPECT_LT(DarkPixels(frame, 20, 211, 230, 231), 10);
    EXPECT_LT(DarkPixels(frame, 480, 211, 630, 231), 10);  // the bold, rimmed letters end near 470
    EXPECT_LT(DarkPixels(frame, 240, 240, 430, 260), 10);
    EXPECT_GT(DarkPixels(frame, 157, 17, 260, 36), 60);
    EXPECT_LT(DarkPixels(frame, 157, 45, 260, 64), 10);
    EXPECT_GT(DarkPixels(frame, 269, 20, 340, 40), 10);
    EXPECT_GT(DarkPixels(frame, 530, 20, 640, 40), 30);
    const std::string frames[2] = {FrameBytes(folder, won, 0), FrameBytes(folder, won, 1)};

    // The next mission is past the one-level list: the campaign is complete.
    const ProgramRunResult complete = RunBattle(folder, "", "");
    EXPECT_EQ(complete.exit_code, 0) << complete.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "2\r\n0\r\n2");

    // The first run once more, from the same start: the same frames and bytes.
    ASSERT_TRUE(folder.Remove("leveldata.txt"));
    const ProgramRunResult again = RunBattle(folder, "click_only.txt", kWonFrames);
    EXPECT_EQ(again.exit_code, 1) << again.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "2\r\n0\r\n3");
    ASSERT_EQ(again.frames.size(), 2u);
    EXPECT_FALSE(frames[0].empty());
    EXPECT_EQ(FrameBytes(folder, again, 0), frames[0]);
    EXPECT_EQ(FrameBytes(folder, again, 1), frames[1]);
}

TEST(BattleProgramFrame, SpaceEndsTheCountdownAtOnce) {
    LinkedGameFolder folder({"data"});
    ASSERT_TRUE(UseFixtureLevels(folder));
    const ProgramRunResult run = RunBattle(folder, "space_after_click.txt", "50,100");
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "2\r\n0\r\n3");
    // Frame 50 is inside the countdown; the run ends before frame 100.
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_TRUE(run.Frame(50).Ok());
    EXPECT_FALSE(run.Frame(100).Ok());
}

TEST(BattleProgramFrame, QuitDuringTheCountdownKeepsTheOutcomeButNotTheNextMission) {
    LinkedGameFolder folder({"data"});
    ASSERT_TRUE(UseFixtureLevels(folder));
    const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "1\r\n0\r\n3");
}

}  // namespace
