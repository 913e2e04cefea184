// The sample campaign played end to end by KRMAP.vkx: the real program
// headless in a folder of links to the game folder, with the fixed 50 ms
// frame, an input script of this folder and the hand-over file written as
// the front end writes it; what the front end and the launcher see (exit
// code, hand-over file) and what the player sees (captured frames). Each
// run checks several things; the runs are few and short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "SampleBattle.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "support/ProgramRun.h"

namespace {

using test_support::CapturedFrame;
using test_support::LinkedGameFolder;
using test_support::ProgramRunOptions;
using test_support::ProgramRunResult;

const std::string kScripts = KORVALE_E2E_SCRIPTS;

// The hand-over file as the front end writes it before a battle.
std::string HandOver(int mission, int score, int outcome) {
    return std::to_string(mission) + "\r\n" + std::to_string(score) + "\r\n" + std::to_string(outcome);
}

ProgramRunResult RunBattle(const LinkedGameFolder& folder, const std::string& script, const std::string& frames) {
    ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = 50;
    options.input_script = kScripts + "/" + script;
    options.capture_frames = frames;
    options.timeout_ms = 400000;  // a minute of game time under the sanitizers on a busy machine
    ProgramRunResult run = RunProgram(folder, options);
    EXPECT_TRUE(run.started && run.ended) << run.error_output;
    EXPECT_FALSE(run.sanitizer_report) << run.error_output;
    return run;
}

bool Dark(uint32_t c) { return (c >> 16) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50; }
bool White(uint32_t c) { return (c >> 16) > 0xE8 && ((c >> 8) & 0xFF) > 0xE8 && (c & 0xFF) > 0xE8; }

// The texts are white with a dark shadow below and to the right: white
// pixels with a dark one close below them, in a rectangle (pixels of a
// 640 x 480 frame). Neither the fog's white nor the night's dark alone
// gives any.
int TextPixels(const CapturedFrame& frame, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    int count = 0;
    for (uint32_t y = y0; y < y1 && y + 2 < frame.height; ++y) {
        for (uint32_t x = x0; x < x1 && x + 2 < frame.width; ++x) {
            if (!White(frame.At(x, y))) continue;
            if (Dark(frame.At(x + 1, y + 1)) || Dark(frame.At(x + 2, y + 2)) || Dark(frame.At(x, y + 2))) ++count;
        }
    }
    return count;
}

// The mean of every channel of every pixel: 0 for a black frame.
double Brightness(const CapturedFrame& frame) {
    double sum = 0.0;
    for (uint8_t v : frame.rgb) sum += v;
    return frame.rgb.empty() ? 0.0 : sum / double(frame.rgb.size());
}

std::string FrameBytes(const LinkedGameFolder& folder, const ProgramRunResult& run, size_t index) {
    if (index >= run.frames.size()) return "";
    return folder.ReadFile(run.frames[index].substr(folder.Game().size() + 1)).value_or("");
}

// Where the frame's texts stand (pixels at 640 x 480).
struct TextBox {
    uint32_t x0, y0, x1, y1;
};
constexpr TextBox kObjectiveCounter{157, 17, 260, 36};
constexpr TextBox kAccomplished{240, 211, 430, 231};
constexpr TextBox kFailed{265, 211, 400, 231};
constexpr TextBox kBesideTheMiddle{20, 211, 200, 231};

int TextIn(const CapturedFrame& frame, const TextBox& box) { return TextPixels(frame, box.x0, box.y0, box.x1, box.y1); }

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
// again (frame 700: no failure, the first group's counter, the score of the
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
    EXPECT_LT(TextIn(before, kFailed), 5);
    EXPECT_GT(TextIn(failed, kFailed), 30);
    EXPECT_LT(TextIn(again, kFailed), 5);
    EXPECT_GT(TextIn(again, kObjectiveCounter), 15);
}

// A minute of mission 2 with no input: the program keeps running without a
// sanitizer report until the menu's quit, and leaves the mission abandoned
// (or failed, when the Germans have destroyed the player's tank meanwhile).
TEST(CampaignEndToEnd, AMinuteOfTheTankBattleWithNoInputRunsCleanly) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(2, 3000, 3)));
    const ProgramRunResult run = RunBattle(folder, "idle_minute_quit.txt", "1200");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    const std::string handOver = folder.ReadFile("leveldata.txt").value_or("");
    EXPECT_TRUE(handOver == HandOver(2, 3000, 0) || handOver == HandOver(2, 3000, 1)) << handOver;
    EXPECT_EQ(run.error_output.find("runtime error"), std::string::npos) << run.error_output;
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_GT(Brightness(run.Frame(1200)), 20.0);
}

// The same minute in-process for every mission, without drawing: the
// effect list, the message queue, the soldiers and the vehicles (aircraft
// come and go) stay bounded.
TEST(CampaignEndToEnd, AMinuteOfEveryMissionKeepsItsListsBounded) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.Ok());
    char* start = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.Game().c_str()), 0);
    sample_battle::LoadDefinitions();
    sample_battle::LoadTypeModels();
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
    sample_battle::FreeModels();
    EXPECT_EQ(chdir(start), 0);
    free(start);
}

}  // namespace
