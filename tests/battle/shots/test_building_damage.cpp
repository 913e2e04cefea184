// A building's damage: plain hits, phosphorus spread over a burn time,
// destruction once with its explosion and score, catching fire below half
// health, and what destroyed, indestructible and paused buildings take.
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

class BuildingDamageTest : public ShotsTest {
protected:
    void SetUp() override {
        ShotsTest::SetUp();
        building_ = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
        ASSERT_NE(building_, nullptr);
        CameraAt(building_->position);
        RemoveAllActiveEffects();  // nothing but what the damage spawns
    }
    void Hit(MapObject& object, float amount, float share = 0.0f) {
        object.TakeDamage(amount, {0.0f, 100.0f, -100.0f}, {0.0f, 0.0f, 1.0f}, 1.0f, share, 0);
    }
    static uint32_t Count(const std::vector<std::string>& names, const std::string& prefix) {
        uint32_t n = 0;
        for (const std::string& name : names)
            if (name.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    MapObject* building_ = nullptr;
};

TEST_F(BuildingDamageTest, PlainHitLowersHealth) {
    Hit(*building_, 300.0f);
    EXPECT_EQ(building_->health, kBuildingLife - 300.0f);
    EXPECT_FALSE(building_->IsDestroyed());
    EXPECT_TRUE(SpawnedSystems().empty());
}

TEST_F(BuildingDamageTest, PhosphorusSpreadsOverTheBurnTime) {
    Hit(*building_, 400.0f, 0.5f);
    EXPECT_EQ(building_->health, kBuildingLife);
    EXPECT_EQ(building_->burnTime, 2000u);
    EXPECT_FLOAT_EQ(building_->burnRate, 0.2f);
    // 20 ms of burning take 4.
    building_->Update();
    EXPECT_FLOAT_EQ(building_->health, kBuildingLife - 4.0f);
    EXPECT_EQ(building_->burnTime, 1980u);
    // Already burning longer: the longer time stays and the sum is spread.
    building_->burnTime = 3000;
    building_->burnRate = 0.1f;
    Hit(*building_, 400.0f, 0.5f);
    EXPECT_EQ(building_->burnTime, 3000u);
    EXPECT_FLOAT_EQ(building_->burnRate, (3000.0f * 0.1f + 400.0f) / 3000.0f);
}

TEST_F(BuildingDamageTest, UnsoundSharesApplyAtOnce) {
    // Not positive, not finite, or so large that the burn is no time at all.
    float health = kBuildingLife;
    for (float share : {-0.5f, std::nanf(""), INFINITY, 2000.0f}) {
        SCOPED_TRACE(share);
        Hit(*building_, 10.0f, share);
        health -= 10.0f;
        EXPECT_EQ(building_->health, health);
        EXPECT_EQ(building_->burnTime, 0u);
        EXPECT_TRUE(std::isfinite(building_->burnRate));
    }
    // 1000 itself burns for 1 ms.
    Hit(*building_, 10.0f, 1000.0f);
    EXPECT_EQ(building_->burnTime, 1u);
}

TEST_F(BuildingDamageTest, DestroyedOnceWithExplosionSoundAndScore) {
    MapObject* blasting = AddBuilding(kBlastingBuilding, 0.0f, 2000.0f);
    MapObject* neighbour = AddBuilding(kPlainBuilding, 300.0f, 2000.0f);
    RemoveAllActiveEffects();
    CameraAt({0.0f, 100.0f, -100.0f});
    // The plain building: no blast (its "Radio_Expansiva" is 0).
    Hit(*building_, kBuildingLife);
    EXPECT_TRUE(building_->IsDestroyed());
    EXPECT_EQ(building_->health, 0.0f);
    EXPECT_EQ(TheMissionState.score, 250u);
    EXPECT_EQ(Count(SpawnedNames(), "Explosion_edificio"), 5u);
    for (const Spawned& s : SpawnedSystems()) {
        if (s.name.rfind("Explosion_edificio", 0) != 0) continue;
        EXPECT_EQ(Distance(s.origin, building_->position), 0.0f);
        EXPECT_NEAR(s.direction.y, 1.0f, 1e-6f);
    }
    EXPECT_EQ(PlayingSamples(), std::vector<int32_t>{33});
    EXPECT_EQ(TheDelayedDamage.count, 0u);
    // Destroyed: it takes nothing more, and scores once.
    Hit(*building_, 100.0f);
    Hit(*building_, 100.0f, 0.5f);
    EXPECT_EQ(TheMissionState.score, 250u);
    EXPECT_EQ(building_->burnTime, 0u);
    // The blasting building reaches its neighbour, and (not yet flagged
    // destroyed when its blast runs) itself, which later does nothing.
    Hit(*blasting, 2 * kBuildingLife);
    EXPECT_TRUE(blasting->IsDestroyed());
    EXPECT_EQ(TheMissionState.score, 550u);
    std::vector<MapObject*> targets;
    for (const DelayedDamage* n : DelayedNodes()) targets.push_back(n->building);
    EXPECT_NE(std::find(targets.begin(), targets.end(), neighbour), targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), blasting), targets.end());
    for (int i = 0; i < 50; ++i) UpdateDelayedDamage();
    EXPECT_EQ(TheDelayedDamage.count, 0u);
    EXPECT_LT(neighbour->health, kBuildingLife);
    EXPECT_EQ(TheMissionState.score, 550u);
}

TEST_F(BuildingDamageTest, CatchesFireOnceBelowHalfHealth) {
    Hit(*building_, kBuildingLife / 2.0f - 1.0f);  // still at half or more
    EXPECT_TRUE(SpawnedSystems().empty());
    Hit(*building_, 2.0f);  // crosses half
    const std::vector<Spawned> fire = SpawnedSystems();
    ASSERT_EQ(fire.size(), 6u);  // three systems at each of the two smoke nodes
    EXPECT_EQ(Count(SpawnedNames(), kEffectBurningHouseSmoke), 6u);
    for (const Spawned& s : fire) {
        EXPECT_EQ(s.autoDelete, 0) << "kept by the smoke chain";
        EXPECT_NEAR(s.origin.y, kFlatHeight + 300.0f, 0.01f);
        EXPECT_NEAR(std::fabs(s.origin.x), 50.0f, 0.01f);
        EXPECT_NEAR(s.direction.y, 1.0f, 1e-6f);
    }
    uint32_t kept = 0;
    for (EmitterChain* link = building_->smoke; link; link = link->next) {
        if (!link->keep) continue;
        ++kept;
        EXPECT_NEAR(link->p.y, 300.0f, 0.01f);
        EXPECT_NEAR(link->q.y, 299.0f, 0.01f);
    }
    EXPECT_EQ(kept, 6u);
    const std::vector<int32_t> sounds = PlayingSamples();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0] == 0 || sounds[0] == 1);
    // Further damage above 0 lights no second fire.
    Hit(*building_, 100.0f);
    EXPECT_EQ(SpawnedSystems().size(), 6u);
}

TEST_F(BuildingDamageTest, IndestructibleTakesNothing) {
    MapObject* church = AddBuilding(kIndestructibleBuilding, 0.0f, 2000.0f);
    ASSERT_EQ(church->health, -1.0f);
    Hit(*church, 500.0f);
    Hit(*church, 500.0f, 0.5f);
    Blast(0, 0.0f, kFlatHeight, 2000.0f, 1.0f, 500.0f, 1000.0f, ProjectileHE);
    for (int i = 0; i < 50; ++i) UpdateDelayedDamage();
    church->burnTime = 1000;
    church->burnRate = 1.0f;
    church->Update();
    EXPECT_FALSE(church->IsDestroyed());
    EXPECT_EQ(church->health, -1.0f);
    EXPECT_EQ(TheMissionState.score, 0u);
}

TEST_F(BuildingDamageTest, PauseFreezesBurning) {
    Hit(*building_, 400.0f, 0.5f);
    TheMissionState.paused = 1;
    for (int i = 0; i < 10; ++i) building_->Update();
    EXPECT_EQ(building_->health, kBuildingLife);
    EXPECT_EQ(building_->burnTime, 2000u);
    TheMissionState.paused = 0;
    building_->Update();
    EXPECT_LT(building_->health, kBuildingLife);
}

}  // namespace
