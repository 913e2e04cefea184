// Mission 3, "The crossroads": its infantry in-process (the soldiers walk
// their paths, the German half-track takes its section aboard and sets it
// down, grenades are thrown at the player's tank) while the drive of the
// winning script wins it; then the real program won by that script.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CampaignRun.h"
#include "SampleBattle.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/infantry/Soldier.h"

namespace {

using namespace campaign_run;
using CrossroadsInProcess = InProcessCampaign;

constexpr uint32_t kCrossroads = 3;
// The placed soldiers, and the half-track's section.
constexpr uint32_t kPlacedSoldiers = 5;
constexpr uint32_t kSection = 6;
constexpr int32_t kReadyingGrenade = 2;
constexpr int32_t kThrown = 3;

// In-process, as the script drives: Up held from the first frame.
TEST_F(CrossroadsInProcess, ItsInfantryWalksRidesAndThrowsGrenadesWhileTheDriveWinsIt) {
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(kCrossroads, &error)) << error;
    ASSERT_EQ(TheLevelSoldiers.count, kPlacedSoldiers);
    std::vector<Vector3> placedAt;
    for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) placedAt.push_back(s->position);

    sample_battle::DriveKeys keys;
    keys.forward = true;
    int setDownFrame = -1, wonFrame = -1;
    bool grenade = false;
    uint32_t mostWalked = 0;
    for (int frame = 1; frame <= 400 && wonFrame < 0; ++frame) {
        sample_battle::RunSimulationFrame(50, keys);
        if (setDownFrame < 0 && TheLevelSoldiers.count == kPlacedSoldiers + kSection) setDownFrame = frame;
        uint32_t walked = 0;
        size_t i = 0;
        for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) {
            grenade = grenade || s->state == kReadyingGrenade || s->state == kThrown;
            // The placed soldiers stay at the list's tail, in their order.
            if (TheLevelSoldiers.count - i <= kPlacedSoldiers) {
                const Vector3& from = placedAt[kPlacedSoldiers - (TheLevelSoldiers.count - i)];
                if (std::hypot(s->position.x - from.x, s->position.z - from.z) > 200.0f) ++walked;
            }
            ++i;
        }
        mostWalked = std::max(mostWalked, walked);
        if (TheMissionState.outcome == OutcomeAccomplished) wonFrame = frame;
    }
    // Three of them walk their paths (the sentries stand); the section is
    // set down before the tank is through; someone threw a grenade.
    EXPECT_EQ(mostWalked, 3u);
    EXPECT_GT(setDownFrame, 0);
    EXPECT_LT(setDownFrame, wonFrame);
    EXPECT_TRUE(grenade);
    // Won by driving alone, well inside 30 s.
    EXPECT_GT(wonFrame, 0);
    EXPECT_LT(wonFrame, 20 * 20);
    EXPECT_EQ(TheMissionState.score, 4000u);
}

// The program won by the script: the mission's 4000 points on top of the
// score handed over, the next mission handed over, the exit code of a won
// mission. Frame 240 is in the village (the counter at 2 of 3), frame 320
// in the success countdown that the typed blank ends at frame 340.
TEST(CrossroadsEndToEnd, TheCrossroadsAreWonByDrivingThroughTheVillage) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(3, 1000, 3)));
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const ProgramRunResult run = RunBattle(folder, "win_mission3.txt", "240,320");
    ASSERT_TRUE(run.started && run.ended);
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), HandOver(4, 5000, 3));
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame village = run.Frame(240), won = run.Frame(320);
    ASSERT_TRUE(village.Ok() && won.Ok());
    EXPECT_EQ(village.width, 640u);
    EXPECT_GT(Brightness(village), 40.0);
    // The HUD's objective counter, and "MISSION ACCOMPLISHED" only once won.
    EXPECT_GT(TextIn(village, kObjectiveCounter), 15);
    EXPECT_LT(TextIn(village, kAccomplished), 5);
    EXPECT_GT(TextIn(won, kAccomplished), 40);
}

}  // namespace
