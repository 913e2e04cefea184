// Level soldiers on their paths: back and forth or in loops, standing
// without one, stopping for a vehicle in the way, and run over only by a
// vehicle that comes onto them.
#include "infantry_fixtures.h"

#include <cmath>

#include "battle/simulation/ai/Route.h"

using namespace infantry_fixtures;

namespace {

class SoldierWalkTest : public InfantryTest {
protected:
    // The first n distinct targets one after the other (within 3000 frames).
    static std::vector<float> TargetsWalked(Soldier& s, size_t n) {
        std::vector<float> targets;
        for (int i = 0; i < 3000 && targets.size() < n; ++i) {
            UpdateSoldiers();
            if (s.state == 1 && (targets.empty() || targets.back() != s.target.z)) targets.push_back(s.target.z);
        }
        return targets;
    }
    // How far the entry's ground rect reaches along z from its centre.
    static float HalfLengthZ(const VehicleEntry& e) {
        const OrientedRect& r = e.groundRect;
        return std::fabs(r.u.y) * r.half_u + std::fabs(r.v.y) * r.half_v;
    }
};

TEST_F(SoldierWalkTest, PathsBackAndForthOrInLoops) {
    // Three waypoints 300 apart northward; 2 units a frame.
    const std::vector<Vector2> points{{0.0f, -300.0f}, {0.0f, -600.0f}, {0.0f, -900.0f}};
    Soldier* forth = AddSoldier(0.0f, 0.0f);
    GivePath(*forth, points, 0);
    RestartSoldierPaths();
    EXPECT_EQ(forth->state, 11);
    // The restart's reversal and the first waypoint's undo each other: the
    // file's order.
    EXPECT_EQ(TargetsWalked(*forth, 6), (std::vector<float>{-300.0f, -600.0f, -900.0f, -600.0f, -300.0f, -600.0f}));
    ResetInfantry();
    TheInfantry.playSample = RecordSample;
    Soldier* loop = AddSoldier(0.0f, 0.0f);
    GivePath(*loop, points, 1);
    RestartSoldierPaths();
    EXPECT_EQ(TargetsWalked(*loop, 4), (std::vector<float>{-300.0f, -600.0f, -900.0f, -300.0f}));
    EXPECT_EQ(loop->speed, 100.0f);
    EXPECT_EQ(loop->animation == kAnimWalkAway || loop->animation == kAnimWalkToward, true);
    EXPECT_EQ(loop->position.y, kFlatHeight);
}

TEST_F(SoldierWalkTest, WithoutAPathHeStands) {
    Soldier* s = AddSoldier(0.0f, 0.0f);
    RestartSoldierPaths();
    // The restart's state sets him walking for one frame.
    SoldierFrames(2);
    const Vector3 at = s->position;
    SoldierFrames(10);
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_EQ(s->position.x, at.x);
    EXPECT_EQ(s->position.z, at.z);
    EXPECT_GT(at.z, -3.0f);
}

TEST_F(SoldierWalkTest, AVehicleInTheWayStopsHimUntilClearFor700) {
    Soldier* s = AddSoldier(0.0f, 0.0f);
    GivePath(*s, {{0.0f, -3000.0f}}, 0);
    RestartSoldierPaths();
    VehicleEntry* tank = AddTank(0.0f, -3000.0f);
    const float half = HalfLengthZ(*tank);
    // Its near edge 450 ahead: inside the look-ahead of 500.
    MoveVehicle(*tank, 0.0f, -450.0f - half);
    SoldierFrames(3);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->blockedRange, 1);
    EXPECT_EQ(s->animation, kAnimStandToward);
    const float stoppedAt = s->position.z;
    SoldierFrames(5);
    EXPECT_EQ(s->position.z, stoppedAt);
    // 650 ahead: beyond 500 but within the 700 of a stopped soldier.
    MoveVehicle(*tank, 0.0f, -650.0f - half);
    SoldierFrames(5);
    EXPECT_EQ(s->position.z, stoppedAt);
    // 850 ahead: clear, he walks on and looks 500 ahead again.
    MoveVehicle(*tank, 0.0f, -850.0f - half);
    SoldierFrames(5);
    EXPECT_LT(s->position.z, stoppedAt);
    EXPECT_EQ(s->blockedRange, 0);
}

TEST_F(SoldierWalkTest, ATankDrivingOntoHimRunsHimOver) {
    Soldier* s = AddSoldier(0.0f, 0.0f);
    VehicleEntry* tank = AddTank(0.0f, 2000.0f);
    SoldierFrames(5);
    EXPECT_EQ(s->hit, SoldierUnhurt);
    MoveVehicle(*tank, 0.0f, 50.0f);
    UpdateSoldiers();
    EXPECT_EQ(s->hit, SoldierHitByBullet);
    EXPECT_EQ(s->state, 7);
    ASSERT_EQ(PlayedSamples().size(), 1u);
    EXPECT_TRUE(PlayedSamples()[0].sample == 9 || PlayedSamples()[0].sample == 10);
    int frames = 0;
    while (s->state != 10 && frames < 200) UpdateSoldiers(), ++frames;
    EXPECT_EQ(s->state, 10);
    EXPECT_EQ(s->animation, kAnimDead);
    EXPECT_EQ(s->position.y, kFlatHeight);
    SoldierFrames(5);
    EXPECT_EQ(TheLevelSoldiers.count, 1u);  // the dead lie where they fell
    EXPECT_EQ(PlayedSamples().size(), 1u);  // one scream
}

TEST_F(SoldierWalkTest, StandingInsideAParkedTankIsNoRunOver) {
    // Set down inside the footprint (a transport's deploy does that).
    VehicleEntry* tank = AddTank(0.0f, 0.0f);
    Soldier* s = AddSoldier(0.0f, 0.0f);
    SoldierFrames(5);
    EXPECT_EQ(s->hit, SoldierUnhurt);
    // The tank drives off: still alive.
    for (float z = 0.0f; z > -1500.0f; z -= 50.0f) {
        MoveVehicle(*tank, 0.0f, z);
        UpdateSoldiers();
    }
    EXPECT_EQ(s->hit, SoldierUnhurt);
    EXPECT_TRUE(PlayedSamples().empty());
    // And back onto him.
    MoveVehicle(*tank, 0.0f, 0.0f);
    UpdateSoldiers();
    EXPECT_EQ(s->state, 7);
}

TEST_F(SoldierWalkTest, NothingMovesWhilePausedOrSwitchedOff) {
    Soldier* s = AddSoldier(0.0f, 0.0f);
    GivePath(*s, {{0.0f, -3000.0f}}, 0);
    RestartSoldierPaths();
    SoldierFrames(2);
    const Vector3 before = s->position;
    TheMissionState.paused = 1;
    SoldierFrames(5);
    TheMissionState.paused = 0;
    SimulationSwitch = 0;
    SoldierFrames(5);
    SimulationSwitch = 1;
    EXPECT_EQ(s->position.z, before.z);
    SoldierFrames(1);
    EXPECT_LT(s->position.z, before.z);
}

}  // namespace
