// Missions of the sample campaign won by play through the input script
// alone, by KRMAP.vkx headless with the fixed 50 ms frame: the exit code of
// a won mission, the outcome and score handed over, and frames of the
// battle and of the success (not black, the HUD drawn). The AI vehicles'
// patrols, read from the level's source, are checked in-process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "CampaignRun.h"
#include "SampleBattle.h"
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

using namespace campaign_run;
using MissionPatrols = InProcessCampaign;

// A mission won by its script: the objectives' and the kills' points on
// top of the score handed over; the next mission is handed over (after the
// last, the one past the end: the campaign is done) and the program ends
// with 1. The first frame is in the battle (a group's counter), the second
// in the success countdown.
struct ScriptedWin {
    const char* name;
    int mission, score;
    const char* script;
    int battleFrame, wonFrame, minimumScore;
};

// Mission 2: the player's gun, from the start line out of the Germans'
// sight, destroys the Panzer IV of the first field, then the Panther.
// Mission 5, the campaign's last: two HVAP rounds aimed by the pointer
// destroy the 88s either side of the road, then the tank drives down the
// road past the mines into the ford's approach with the barge afloat.
const ScriptedWin kScriptedWins[] = {
    {"TheHedgerowDuelByTheGun", 2, 3000, "win_mission2.txt", 200, 700, 6000},
    {"TheFordByTheGunAndTheRoad", 5, 9000, "win_mission5.txt", 300, 420, 12000},
};

void PrintTo(const ScriptedWin& win, std::ostream* out) { *out << win.name; }

class MissionWinsEndToEnd : public testing::TestWithParam<ScriptedWin> {};

TEST_P(MissionWinsEndToEnd, IsWonByItsScript) {
    const ScriptedWin& win = GetParam();
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(win.mission, win.score, 3)));
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const std::string frames = std::to_string(win.battleFrame) + "," + std::to_string(win.wonFrame);
    const ProgramRunResult run = RunBattle(folder, win.script, frames);
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    const std::string handOver = folder.ReadFile("leveldata.txt").value_or("");
    EXPECT_EQ(handOver.rfind(std::to_string(win.mission + 1) + "\r\n", 0), 0u) << handOver;
    EXPECT_EQ(handOver.substr(handOver.size() - 3), "\r\n3") << handOver;
    EXPECT_GE(std::atoi(handOver.c_str() + 3), win.minimumScore) << handOver;
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame battle = run.Frame(uint32_t(win.battleFrame)), won = run.Frame(uint32_t(win.wonFrame));
    ASSERT_TRUE(battle.Ok() && won.Ok());
    EXPECT_GT(Brightness(battle), 40.0);
    EXPECT_GT(TextIn(battle, kObjectiveCounter), 15);
    // The battle's smoke and wrecks show a little white over dark of their own.
    EXPECT_GT(TextIn(won, kAccomplished), TextIn(battle, kAccomplished) + 30);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionWinsEndToEnd, testing::ValuesIn(kScriptedWins),
                         [](const testing::TestParamInfo<ScriptedWin>& info) { return std::string(info.param.name); });

// Mission 2's AI keys reach the game, in-process without drawing: the
// Panzer IV and the Panther ahead of the troop hold their ground
// ("DefiendeZona"; with no enemy in sight it decides again each frame and
// comes back to it, standing where it is); a Panzer IV of the far field
// drives its route to its end and back ("Patrulla", mode 1) and is on its
// way to the first waypoint, west of its start, within ten seconds (it may
// meanwhile have turned to a sighting).
TEST_F(MissionPatrols, TheHedgerowDuelsPatrolsDriveTheirRoutes) {
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(2, &error)) << error;
    auto vehicle = [](PlacementId id) -> Vehicle* {
        VehicleEntry* entry = TheObjectWorld->FindVehicleEntry(id);
        return entry ? entry->vehicle : nullptr;
    };
    Vehicle* holder = vehicle(10);
    Vehicle* patrol = vehicle(12);
    ASSERT_TRUE(holder && patrol && vehicle(14));
    EXPECT_EQ(holder->initialState, AIStateDefiendeZona);
    EXPECT_EQ(vehicle(14)->initialState, AIStateDefiendeZona);
    EXPECT_EQ(patrol->initialState, AIStatePatrulla);
    EXPECT_EQ(patrol->patrolMode, 1);
    ASSERT_TRUE(patrol->patrolRoute && patrol->patrolRoute->next && patrol->patrolRoute->next->next);
    EXPECT_EQ(patrol->patrolRoute->next->x, 7600.0f);
    EXPECT_EQ(patrol->patrolRoute->next->next->x, 10600.0f);
    const float startX = patrol->x;
    const float holderX = holder->x, holderZ = holder->z;
    sample_battle::RunSimulationFrame(50);
    EXPECT_EQ(patrol->ai.state, AIStatePatrulla);
    for (int frame = 1; frame < 200; ++frame) sample_battle::RunSimulationFrame(50);
    EXPECT_LT(patrol->x, startX - 200.0f);
    EXPECT_TRUE(holder->ai.state == AIStateDefiendeZona || holder->ai.state == AIStateDecide) << holder->ai.state;
    EXPECT_LT(std::hypot(holder->x - holderX, holder->z - holderZ), 1.0f);
}

}  // namespace
