// Shots and blasts on soldiers as the infantry plays them out: a bullet's
// victim dies and stays, the hit box's edges, and a blown-up soldier's
// slide, which runs on game time.
#include "infantry_fixtures.h"

#include <cmath>

using namespace infantry_fixtures;

namespace {

using SoldierHitsTest = InfantryTest;

TEST_F(SoldierHitsTest, ABulletKillsHimAndHeStaysInTheList) {
    Soldier* s = AddSoldier(0.0f, 0.0f);
    UpdateSoldiers();
    EXPECT_TRUE(s->TestShotHit({-500.0f, kFlatHeight + 60.0f, 0.0f}, {500.0f, kFlatHeight + 60.0f, 0.0f}, 4));
    UpdateSoldiers();
    EXPECT_EQ(s->state, 7);
    EXPECT_EQ(PlayedSamples().size(), 1u);
    for (int i = 0; i < 200 && s->state != 10; ++i) UpdateSoldiers();
    EXPECT_EQ(s->state, 10);
    EXPECT_EQ(TheLevelSoldiers.count, 1u);
}

TEST_F(SoldierHitsTest, TheBoxEdges) {
    // Width and height 146: the box runs 0.15 * 146 = 21.9 to either side and
    // from the feet to 0.8 * 146 = 116.8 up.
    struct Row {
        const char* what;
        Vector3 start, end;
        bool hits;
    };
    const float w = 0.15f * 146.0f, h = 0.8f * 146.0f, y = kFlatHeight;
    const Row rows[] = {
        {"across, just inside", {w - 0.5f, y + 50.0f, -500.0f}, {w - 0.5f, y + 50.0f, 500.0f}, true},
        {"across, just outside", {w + 0.5f, y + 50.0f, -500.0f}, {w + 0.5f, y + 50.0f, 500.0f}, false},
        {"over the head, just inside", {-500.0f, y + h - 0.5f, 0.0f}, {500.0f, y + h - 0.5f, 0.0f}, true},
        {"over the head, just outside", {-500.0f, y + h + 0.5f, 0.0f}, {500.0f, y + h + 0.5f, 0.0f}, false},
        {"stopping short", {-500.0f, y + 50.0f, 0.0f}, {-w - 1.0f, y + 50.0f, 0.0f}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Soldier s({0.0f, kFlatHeight, 0.0f}, 1, {}, nullptr);
        s.width = s.height = 146.0f;
        EXPECT_EQ(s.TestShotHit(r.start, r.end, 2), false);  // a shell flies on
        EXPECT_EQ(s.hit == SoldierHitByShot, r.hits);
    }
}

// A soldier 100 east of a blast, thrown, until he lies dead: where.
class SoldierSlideTest : public InfantryTest {
protected:
    Vector3 ThrownAndDead(uint32_t frameMs) {
        ResetInfantry();
        TheInfantry.playSample = RecordSample;
        TheDisplay.frame_time = frameMs;
        Soldier* s = AddSoldier(100.0f, 0.0f);
        s->target = {1100.0f, 0.0f, 0.0f};
        UpdateSoldiers();
        s->BlastShock(0.0f, kFlatHeight, 0.0f, 200.0f * 200.0f);
        EXPECT_EQ(s->hit, SoldierBlownUp);
        for (int i = 0; i < 2000 && s->state != 10; ++i) UpdateSoldiers();
        EXPECT_EQ(s->state, 10);
        return s->position;
    }
};

TEST_F(SoldierSlideTest, TheSlideRunsOnGameTime) {
    const Vector3 at10 = ThrownAndDead(10);
    const Vector3 at20 = ThrownAndDead(20);
    const Vector3 at40 = ThrownAndDead(40);
    // 5 units per 1/30 s: a step of 40 ms is 6 units.
    EXPECT_GT(at20.x, 150.0f);
    EXPECT_NEAR(at10.x, at20.x, 6.5f);
    EXPECT_NEAR(at40.x, at20.x, 6.5f);
    EXPECT_EQ(at20.z, 0.0f);
    // He lies 5 above the ground where the blast caught him.
    EXPECT_EQ(at20.y, kFlatHeight + 5.0f);
    EXPECT_EQ(at40.y, kFlatHeight + 5.0f);
}

TEST_F(SoldierSlideTest, NoSlideWhilePaused) {
    Soldier* s = AddSoldier(100.0f, 0.0f);
    UpdateSoldiers();
    s->BlastShock(0.0f, kFlatHeight, 0.0f, 200.0f * 200.0f);
    const float x = s->position.x;
    TheMissionState.paused = 1;
    SoldierFrames(20);
    EXPECT_EQ(s->position.x, x);
    EXPECT_EQ(s->state, 0);
    TheMissionState.paused = 0;
    UpdateSoldiers();
    EXPECT_GT(s->position.x, x);
    EXPECT_EQ(s->state, 7);
}

}  // namespace
