// The sample campaign played end to end by KRMAP.vkx: the real program
// headless in a folder of links to the game folder, with the fixed 50 ms
// frame, an input script of this folder and the hand-over file written as
// the front end writes it; what the front end and the launcher see (exit
// code, hand-over file) and what the player sees (captured frames). Each
// run checks several things; the runs are few and short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "CampaignRun.h"
#include "SampleBattle.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/ActiveEffects.h"

namespace {

using namespace campaign_run;
using CampaignInProcess = InProcessCampaign;

// Mission 1: Up held along the road takes the checkpoint, the fuel and the
// meeting point: 3000 points, won; the next mission is handed over and the
// program ends with 1. Frame 120 is in the second group, frame 200 in the
// success countdown (the typed blank ends it at frame 220). Run twice from
// the same start: the same bytes.
TEST(CampaignEndToEnd, TheFirstMissionIsWonByDrivingTheSameWayEveryTime) {
    std::string frames[2][2], handOver[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LinkedGameFolder folder;
        ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(1, 0, 0)));
        ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
        const ProgramRunResult run = RunBattle(folder, "win_mission1.txt", "120,200");
        EXPECT_EQ(run.exit_code, 1) << run.error_output;
        handOver[round] = folder.ReadFile("leveldata.txt").value_or("");
        EXPECT_EQ(handOver[round], HandOver(2, 3000, 3));
        ASSERT_EQ(run.frames.size(), 2u);
        const CapturedFrame playing = run.Frame(120), won = run.Frame(200);
        ASSERT_TRUE(playing.Ok() && won.Ok());
        EXPECT_EQ(playing.width, 640u);
        EXPECT_GT(Brightness(playing), 40.0);
        EXPECT_GT(TextIn(playing, kObjectiveCounter), 15);
        EXPECT_LT(TextIn(playing, kAccomplished), 5);
        EXPECT_GT(TextIn(won, kAccomplished), 40);
        EXPECT_LT(TextIn(won, kBesideTheMiddle), 5);
        for (int k = 0; k < 2; ++k) frames[round][k] = FrameBytes(folder, run, size_t(k));
    }
    EXPECT_EQ(handOver[0], handOver[1]);
    EXPECT_FALSE(frames[0][0].empty());
    EXPECT_EQ(frames[0][0], frames[1][0]);
    EXPECT_EQ(frames[0][1], frames[1][1]);
}

// Mission 4: the western road driven through both bridge sites inside the
// 30 s limit, with the half-track alive: 2000 points on top of the score
// handed over, won.
TEST(CampaignEndToEnd, TheNightRunIsWonByDrivingInsideItsTimeLimit) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(4, 700, 3)));
    const ProgramRunResult run = RunBattle(folder, "win_mission4.txt", "");
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), HandOver(5, 2700, 3));
}

// Mission 4 left standing: the time limit runs out in the first group, the
// mission fails (frame 640) and waits for Space; the typed blank starts it
// again (frame 700: the first group's counter again, the score of the
// start); the menu's quit then leaves it with the failure handed over and
// the score of the start.
TEST(CampaignEndToEnd, TheNightRunIsLostByTimeThenTriedAgainThenLeftByTheMenu) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(4, 700, 3)));
    const ProgramRunResult run = RunBattle(folder, "lose_mission4_retry_quit.txt", "300,640,700");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), HandOver(4, 700, 1));
    ASSERT_EQ(run.frames.size(), 3u);
    const CapturedFrame before = run.Frame(300), failed = run.Frame(640), again = run.Frame(700);
    ASSERT_TRUE(before.Ok() && failed.Ok() && again.Ok());
    EXPECT_GT(Brightness(before), 20.0);
    // The night's battlefield behind the failure's text (the half-track, the
    // rain) has as much white and dark of its own: the hand-over file tells
    // the failure; the frames show the counter again after the new start.
    EXPECT_GT(Brightness(failed), 10.0);
    EXPECT_GT(TextIn(before, kObjectiveCounter), 15);
    EXPECT_GT(TextIn(again, kObjectiveCounter), 15);
}

// Mission 4 left standing until its time runs out, then the developer's win
// key: the failure stays the mission's only ending, so the menu's quit
// hands over the same mission with the failure and the score of the start,
// and the program does not end as for a won mission.
TEST(CampaignEndToEnd, TheNightRunLostByTimeStaysLostAfterTheDevelopersWinKey) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(4, 700, 3)));
    const ProgramRunResult run = RunBattle(folder, "lose_mission4_win_key_quit.txt", "", 100);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), HandOver(4, 700, 1));
}

// Mission 5 driven straight down the road to the ford: the tank runs over
// the mine by the ferryman's house and is destroyed; the mission fails
// (frame 500: the failure's text, which the frame of the drive does not
// show) and the menu's quit leaves it failed.
TEST(CampaignEndToEnd, TheFordIsLostWhenThePlayersTankIsDestroyed) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(5, 2700, 3)));
    const ProgramRunResult run = RunBattle(folder, "lose_mission5_destroyed_quit.txt", "150,500");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    const std::string handOver = folder.ReadFile("leveldata.txt").value_or("");
    EXPECT_EQ(handOver.rfind("5\r\n", 0), 0u) << handOver;
    EXPECT_TRUE(handOver.size() > 3 && handOver.back() == '1') << handOver;
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame driving = run.Frame(150), failed = run.Frame(500);
    ASSERT_TRUE(driving.Ok() && failed.Ok());
    EXPECT_GT(Brightness(driving), 40.0);
    EXPECT_GT(TextIn(driving, kObjectiveCounter), 15);
    EXPECT_GT(TextIn(failed, kFailed), TextIn(driving, kFailed) + 20);
}

// A minute of mission 2 with no input, at 100 ms frames (the longest frame
// the battle takes; 600 frames): the program keeps running without a
// sanitizer report until the menu's quit, and leaves the mission abandoned
// (or failed, when the Germans have destroyed the player's tank meanwhile).
TEST(CampaignEndToEnd, AMinuteOfTheTankBattleWithNoInputRunsCleanly) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(2, 3000, 3)));
    const ProgramRunResult run = RunBattle(folder, "idle_minute_quit.txt", "600", 100);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    // The troop fights on meanwhile: its kills may add to the score.
    const std::string handOver = folder.ReadFile("leveldata.txt").value_or("");
    EXPECT_EQ(handOver.rfind("2\r\n", 0), 0u) << handOver;
    EXPECT_TRUE(handOver.size() > 3 && (handOver.back() == '0' || handOver.back() == '1')) << handOver;
    EXPECT_GE(std::atoi(handOver.c_str() + 3), 3000) << handOver;
    EXPECT_EQ(run.error_output.find("runtime error"), std::string::npos) << run.error_output;
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_GT(Brightness(run.Frame(600)), 20.0);
}

// The same minute in-process for every mission, without drawing: the
// effect list, the message queue, the soldiers and the vehicles (aircraft
// come and go) stay bounded.
TEST_F(CampaignInProcess, AMinuteOfEveryMissionKeepsItsListsBounded) {
    const std::vector<std::string> names = sample_battle::LevelNames();
    for (uint32_t mission = 1; mission <= names.size(); ++mission) {
        SCOPED_TRACE(names[mission - 1]);
        std::string error;
        ASSERT_TRUE(sample_battle::StartMission(mission, &error)) << error;
        const sample_battle::MissionCounts first = sample_battle::Counts();
        sample_battle::MissionCounts most = first;
        for (int frame = 0; frame < 1200; ++frame) {
            sample_battle::RunSimulationFrame(50);
            const sample_battle::MissionCounts c = sample_battle::Counts();
            most.vehicles = std::max(most.vehicles, c.vehicles);
            most.soldiers = std::max(most.soldiers, c.soldiers);
            most.effects = std::max(most.effects, c.effects);
            most.messages = std::max(most.messages, c.messages);
        }
        EXPECT_LE(most.vehicles, first.vehicles + 20u);
        EXPECT_LE(most.soldiers, first.soldiers + 40u);
        EXPECT_LT(most.effects, kActiveEffectSlots);
        EXPECT_LE(most.messages, 8u);
        sample_battle::EndMission();
    }
}

}  // namespace
