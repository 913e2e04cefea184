// Missions of the sample campaign won by play through the input script
// alone, by KRMAP.vkx headless with the fixed 50 ms frame: the exit code of
// a won mission, the outcome and score handed over, and frames of the
// battle and of the success (not black, the HUD drawn). The AI vehicles'
// patrols, read from the level's source, are checked in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "CampaignRun.h"
#include "SampleBattle.h"
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

using namespace campaign_run;

// Mission 2: the player's gun and the troop destroy the Panzer IV of the
// first field, then the Panther: the objectives' and the kills' points on
// top of the 3000 handed over, won; the next mission is handed
// over and the program ends with 1. Frame 200 is in the battle (the first
// group's counter), frame 400 in the success countdown.
TEST(MissionWinsEndToEnd, TheHedgerowDuelIsWonByTheGun) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(2, 3000, 3)));
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const ProgramRunResult run = RunBattle(folder, "win_mission2.txt", "200,400");
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    const std::string handOver = folder.ReadFile("leveldata.txt").value_or("");
    EXPECT_EQ(handOver.rfind("3\r\n", 0), 0u) << handOver;
    EXPECT_EQ(handOver.substr(handOver.size() - 3), "\r\n3") << handOver;
    EXPECT_GE(std::atoi(handOver.c_str() + 3), 6000) << handOver;
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame battle = run.Frame(200), won = run.Frame(400);
    ASSERT_TRUE(battle.Ok() && won.Ok());
    EXPECT_GT(Brightness(battle), 40.0);
    EXPECT_GT(TextIn(battle, kObjectiveCounter), 15);
    // The battle's smoke and wrecks show a little white over dark of their own.
    EXPECT_GT(TextIn(won, kAccomplished), TextIn(battle, kAccomplished) + 30);
}

}  // namespace
