// Bazooka men: sent out by a map object at most once per 10 s, running out
// to their point, firing one shell at the player's vehicle, running back in;
// a dead one stops his building sending more, and one whose building the
// editor deletes forgets it.
#include "infantry_fixtures.h"

#include <cmath>

#include "battle/simulation/objects/MapObject.h"

using namespace infantry_fixtures;

namespace {

class BazookaMenTest : public InfantryTest {
protected:
    void SetUp() override {
        InfantryTest::SetUp();
        building_ = AddBuilding(shots_fixtures::kPlainBuilding, 100.0f, 300.0f);
        // Out from (100, 0) to (100, -400); the player 2000 north.
        VehicleEntry* player = AddPlayer(0.0f, -2000.0f);
        MoveVehicle(*player, 0.0f, -2000.0f);
    }
    Soldier* Spawn() {
        building_->SpawnBazookaMan(Vector2{100.0f, 0.0f}, Vector2{100.0f, -400.0f});
        return TheBazookaMen.head;
    }
    static int FramesUntilAnimation(const Soldier& s, int32_t animation, int max = 1000) {
        for (int i = 1; i <= max; ++i) {
            UpdateBazookaMen();
            if (TheBazookaMen.head != &s) return -1;
            if (s.animation == animation) return i;
        }
        return -1;
    }
    MapObject* building_ = nullptr;
};

TEST_F(BazookaMenTest, OneSpawnPerTenSeconds) {
    ASSERT_NE(Spawn(), nullptr);
    Spawn();
    EXPECT_EQ(TheBazookaMen.count, 1u);
    EXPECT_EQ(TheBazookaMen.head->owner, building_);
}

TEST_F(BazookaMenTest, RunsOutFiresOnceAndRunsBack) {
    Soldier* man = Spawn();
    ASSERT_NE(man, nullptr);
    UpdateBazookaMen();
    EXPECT_NEAR(man->position.z, -3.0f, 0.001f);  // 150 a second
    EXPECT_EQ(man->position.y, kFlatHeight);
    ASSERT_GT(FramesUntilAnimation(*man, kAnimBazookaAim), 0);
    EXPECT_LT(man->position.z, -400.0f);
    EXPECT_EQ(man->speed, 0.0f);
    // Aims, fires once at the end of the aim.
    for (int i = 0; i < 200 && !man->reverse; ++i) UpdateBazookaMen();
    ASSERT_EQ(man->reverse, 1);
    const auto shells = Shots(0);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0]->shooter, nullptr);
    EXPECT_EQ(shells[0]->origin.y, kFlatHeight + 115.0f);
    ASSERT_EQ(PlayedSamples().size(), 1u);
    EXPECT_EQ(PlayedSamples()[0].sample, 11);
    // Toward a point within 125 of the player, 100 up.
    const ParticleEmitter* carrier = nullptr;
    for (uint32_t i = 0; i < TheActiveEffects.count; ++i)
        if (TheActiveEffects.slots[i]->shot == shells[0]) carrier = static_cast<ParticleEmitter*>(TheActiveEffects.slots[i]);
    ASSERT_NE(carrier, nullptr);
    const Vector3 o = shells[0]->origin, d = carrier->direction;
    const float t = (-2000.0f - o.z) / d.z;
    EXPECT_LE(std::fabs(o.x + d.x * t), 125.0f + 30.0f);  // the player's x is 0
    EXPECT_NEAR(o.y + d.y * t, kFlatHeight + 100.0f, 10.0f);
    // Lowers the weapon, turns and runs back in, and is gone.
    ASSERT_GT(FramesUntilAnimation(*man, kAnimBazookaRun), 0);
    EXPECT_EQ(man->walkMode, 3);
    EXPECT_EQ(man->speed, 150.0f);
    int frames = 0;
    while (TheBazookaMen.count && frames < 1000) UpdateBazookaMen(), ++frames;
    EXPECT_EQ(TheBazookaMen.count, 0u);
    EXPECT_EQ(Shots(0).size(), 1u);
}

TEST_F(BazookaMenTest, KilledOnHisRunHeStopsTheBuilding) {
    Soldier* man = Spawn();
    UpdateBazookaMen();
    EXPECT_TRUE(man->TestShotHit({-500.0f, man->position.y + 60.0f, man->position.z},
                                 {500.0f, man->position.y + 60.0f, man->position.z}, 4));
    UpdateBazookaMen();
    EXPECT_EQ(man->hit, SoldierBazookaDying);
    EXPECT_EQ(man->animation, kAnimBazookaDie);
    EXPECT_EQ(PlayedSamples().size(), 1u);
    ASSERT_GT(FramesUntilAnimation(*man, kAnimBazookaDead), 0);
    EXPECT_EQ(building_->spawnTime, -1);
    building_->SpawnBazookaMan(Vector2{100.0f, 0.0f}, Vector2{100.0f, -400.0f});
    EXPECT_EQ(TheBazookaMen.count, 1u);
    EXPECT_TRUE(Shots(0).empty());
}

TEST_F(BazookaMenTest, HisBuildingDeletedHeForgetsIt) {
    Soldier* man = Spawn();
    // As the mission editor deletes a map object.
    ASSERT_EQ(world_->mapObjects.Remove(building_), building_);
    building_->Release();
    delete building_;
    building_ = nullptr;
    EXPECT_EQ(man->owner, nullptr);
    man->hit = SoldierHitByBullet;
    for (int i = 0; i < 200 && man->animation != kAnimBazookaDead; ++i) UpdateBazookaMen();
    EXPECT_EQ(man->animation, kAnimBazookaDead);  // and no write to the freed object
}

TEST_F(BazookaMenTest, NoPlayerNoShot) {
    Soldier* man = Spawn();
    PlayerVehicleEntry = nullptr;
    for (int i = 0; i < 600 && TheBazookaMen.count; ++i) UpdateBazookaMen();
    (void)man;
    EXPECT_TRUE(Shots(0).empty());
    EXPECT_TRUE(PlayedSamples().empty());
}

}  // namespace
