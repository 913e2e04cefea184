// Grenades: the 1500 of the throw rule in 3D, the line to the player, the
// throw at the end of the readying animation, the 3 s cooldown, and the
// throw that the grenade cannot reach.
#include "infantry_fixtures.h"

#include <cmath>
#include <ostream>
#include <string>

using namespace infantry_fixtures;

namespace {

class SoldierGrenadesTest : public InfantryTest {
protected:
    // A standing soldier at the origin and the player d to the north.
    Soldier* Face(float d) {
        VehicleEntry* player = AddPlayer(0.0f, -d);
        MoveVehicle(*player, 0.0f, -d);
        return AddSoldier(0.0f, 0.0f);
    }
    // Frames until the soldier is in the state (at most max): the count.
    static int FramesUntil(const Soldier& s, int32_t state, int max = 400) {
        for (int i = 1; i <= max; ++i) {
            UpdateSoldiers();
            if (s.state == state) return i;
        }
        return -1;
    }
};

// The player at a distance, in a world of its own: the soldier readies a
// grenade on the first frame when the player is 1500 or nearer, and never
// while the player stands farther.
struct GrenadeRangeCase {
    float distance;
    bool readies;
};

void PrintTo(const GrenadeRangeCase& c, std::ostream* out) {
    *out << c.distance << (c.readies ? " readies" : " does not ready");
}

class SoldierGrenadeRange : public SoldierGrenadesTest, public testing::WithParamInterface<GrenadeRangeCase> {};

TEST_P(SoldierGrenadeRange, ReadiesOnlyWithin1500) {
    Soldier* s = Face(GetParam().distance);
    UpdateSoldiers();
    if (GetParam().readies) {
        EXPECT_EQ(s->state, 2);
        UpdateSoldiers();
        EXPECT_EQ(s->animation, kAnimReadyGrenade);
        return;
    }
    EXPECT_EQ(s->state, 0);
    for (int frame = 0; frame < 200; ++frame) {
        UpdateSoldiers();
        ASSERT_NE(s->state, 2) << "frame " << frame;
    }
    EXPECT_TRUE(Shots(7).empty());
}

const GrenadeRangeCase kGrenadeRangeCases[] = {{1400.0f, true}, {1499.0f, true}, {1500.0f, true},
                                               {1501.0f, false}, {1600.0f, false}};

INSTANTIATE_TEST_SUITE_P(Distances, SoldierGrenadeRange, testing::ValuesIn(kGrenadeRangeCases),
                         [](const testing::TestParamInfo<GrenadeRangeCase>& info) {
                             return "At" + std::to_string(static_cast<int>(info.param.distance));
                         });

TEST_F(SoldierGrenadesTest, ThrowsAtTheEndOfReadyingThenWaitsTheCooldown) {
    Soldier* s = Face(1400.0f);
    ASSERT_EQ(FramesUntil(*s, 2), 1);
    EXPECT_EQ(s->returnState, 0);
    EXPECT_TRUE(Shots(7).empty());
    ASSERT_GT(FramesUntil(*s, 3), 0);
    EXPECT_EQ(s->frame, 107);  // the readying's last frame
    const auto grenades = Shots(7);
    ASSERT_EQ(grenades.size(), 1u);
    EXPECT_EQ(grenades[0]->shooter, nullptr);
    EXPECT_EQ(grenades[0]->origin.y, kFlatHeight + 115.0f);
    EXPECT_EQ(grenades[0]->origin.z, 0.0f);
    ASSERT_GT(FramesUntil(*s, 0), 0);
    EXPECT_EQ(s->grenadeCooldown, 1);
    // No other grenade for 3 s after the throwing animation.
    const int wait = FramesUntil(*s, 2);
    EXPECT_GE(wait, 150);
    EXPECT_LE(wait, 152);
    EXPECT_EQ(Shots(7).size(), 1u);
}

TEST_F(SoldierGrenadesTest, AWalkerGoesBackToWalking) {
    Soldier* s = Face(1400.0f);
    GivePath(*s, {{3000.0f, 0.0f}}, 1);
    RestartSoldierPaths();
    ASSERT_GT(FramesUntil(*s, 2), 0);
    EXPECT_EQ(s->returnState, 1);
    ASSERT_GT(FramesUntil(*s, 1), 0);
}

TEST_F(SoldierGrenadesTest, NoThrowBehindAHouse) {
    Soldier* s = Face(1400.0f);
    AddBuilding(shots_fixtures::kPlainBuilding, 0.0f, -700.0f);
    SoldierFrames(50);
    EXPECT_EQ(s->state, 0);
    EXPECT_TRUE(Shots(7).empty());
}

TEST_F(SoldierGrenadesTest, OutOfReachHeGoesThroughTheMotionsOnly) {
    Soldier* s = Face(1490.0f);
    ASSERT_EQ(FramesUntil(*s, 2), 1);
    ASSERT_GT(FramesUntil(*s, 3), 0);
    ASSERT_GT(FramesUntil(*s, 0), 0);
    EXPECT_TRUE(Shots(7).empty());
    EXPECT_EQ(s->grenadeCooldown, 1);
}

TEST_F(SoldierGrenadesTest, ElevationOfTheThrow) {
    struct Row {
        float d;
        float expected;
    };
    const Row rows[] = {{500.0f, 0.14305f}, {1000.0f, 0.35754f}, {1200.0f, 0.46229f},
                        {1400.0f, 0.61197f}, {1482.0f, 1000.0f},  {0.0f, 1000.0f}};
    Soldier s({0.0f, 0.0f, 0.0f}, 1, {}, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.d);
        Vehicle& target = MakeVehicle(shots_fixtures::kTankType, r.d, 0.0f);
        target.y = 0.0f;  // h = 115 - 100 = 15
        EXPECT_NEAR(s.GrenadeElevation(target), r.expected, 0.00002f);
    }
}

TEST_F(SoldierGrenadesTest, NoPlayerNoGrenade) {
    Soldier* s = AddSoldier(0.0f, 0.0f);
    EXPECT_FALSE(s->HasLineToPlayer());
    EXPECT_EQ(s->DistanceToPlayer(), 1000000.0f);
    s->ThrowGrenade();
    EXPECT_TRUE(Shots(7).empty());
}

}  // namespace
