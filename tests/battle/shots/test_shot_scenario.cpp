// A small battle in process: a tank fires at another 3000 ahead, beside
// which a building stands; the flight, the hit, the blast wave's arrival,
// the same run twice, and a restart with everything in the air.
#include <sstream>

#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

class ShotScenarioTest : public ShotsTest {
protected:
    void SetUp() override {
        ShotsTest::SetUp();
        for (uint32_t type = 0; type < kVehicleTypeCount; ++type) GetVehicleType(type).physics.Radio_Expansiva_AP = 1000;
        BuildBattle();
    }
    // The shooter at the origin facing +z, the target 3000 ahead, and a
    // building 55 clear of the target's side.
    void BuildBattle() {
        shooter_ = AddTank(0.0f, 0.0f);
        target_ = AddTank(0.0f, 3000.0f);
        building_ = AddBuilding(kPlainBuilding, kTankHalfWidth + 55.0f + kBuildingHalf, 3000.0f);
        ASSERT_TRUE(shooter_ && target_ && building_);
    }
    ParticleEmitter* FireAtTarget() { return Fire(ProjectileAP, kMuzzle, {0.0f, 0.0f, 1.0f}, shooter_->vehicle); }

    // What a run leaves: positions, health, the list and the pending nodes.
    std::string Digest(int frames) {
        std::ostringstream out;
        FireAtTarget();
        Fire(ProjectileHE, {200.0f, 400.0f, 0.0f}, {0.1f, -0.1f, 1.0f}, shooter_->vehicle);
        for (int frame = 0; frame < frames; ++frame) {
            UpdateDelayedDamage();
            UpdateActiveEffects(0);
            out << frame << ':' << TheActiveEffects.count << ',' << TheDelayedDamage.count << ','
                << target_->vehicle->health << ',' << building_->health;
            for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
                if (ShotRecord* shot = TheActiveEffects.slots[i]->shot)
                    out << ',' << shot->position.x << ' ' << shot->position.y << ' ' << shot->position.z;
            }
            for (const DelayedDamage* n = TheDelayedDamage.head; n; n = n->next) out << ',' << n->amount << '@' << n->delay;
            out << '\n';
        }
        return out.str();
    }

    static constexpr float kTankHalfWidth = 150.0f;
    static constexpr Vector3 kMuzzle{0.0f, kFlatHeight + 30.0f, 300.0f};
    VehicleEntry* shooter_ = nullptr;
    VehicleEntry* target_ = nullptr;
    MapObject* building_ = nullptr;
};

TEST_F(ShotScenarioTest, FlightHitAndTheBlastWave) {
    ParticleEmitter* carrier = FireAtTarget();
    ASSERT_NE(carrier, nullptr);
    const float health = target_->vehicle->health;
    // The target's front at z 2750 is crossed in the 18th frame, from 2380.
    for (int k = 1; k <= 17; ++k) {
        UpdateDelayedDamage();
        UpdateActiveEffects(0);
        ASSERT_EQ(ShotsInFlight(), 1u) << k;
        const Vector3 at = carrier->particles[0].position;
        EXPECT_NEAR(at.z, kMuzzle.z + kShotSpeed * 0.02f * static_cast<float>(k), 0.002f * k) << k;
        EXPECT_EQ(at.x, kMuzzle.x);
        EXPECT_EQ(at.y, kMuzzle.y);
        EXPECT_EQ(carrier->shot->position.z, at.z);
    }
    UpdateDelayedDamage();
    UpdateActiveEffects(0);
    EXPECT_EQ(ShotsInFlight(), 0u);
    // The damage from the recorded position: 3000 - 2380 x 0.02, less the
    // front armour.
    const float flown = 2380.0f;
    EXPECT_NEAR(health - target_->vehicle->health, 3000.0f - flown * 0.02f - 1500.0f, 0.5f);
    // The blast wave reaches the building after d / 1000 s.
    const DelayedDamage* node = TheDelayedDamage.head;
    ASSERT_EQ(TheDelayedDamage.count, 1u);
    ASSERT_EQ(node->building, building_);
    const float delay = node->delay;
    const int32_t amount = node->amount;
    int expectedFrames = 1;
    for (float left = delay - 0.02f; !(left < 0.0f); left -= 0.02f) ++expectedFrames;
    int frames = 0;
    while (building_->health == kBuildingLife && frames < 200) {
        UpdateDelayedDamage();
        UpdateActiveEffects(0);
        ++frames;
    }
    EXPECT_EQ(frames, expectedFrames);
    EXPECT_EQ(building_->health, kBuildingLife - static_cast<float>(amount));
}

TEST_F(ShotScenarioTest, TheSameSeedGivesTheSameRun) {
    random_ = RandomGenerator(99);
    crt::srand(5);
    const std::string first = Digest(60);
    RemoveAllActiveEffects();
    ClearDelayedDamage();
    world_->Clear();
    BuildBattle();
    random_ = RandomGenerator(99);
    crt::srand(5);
    const std::string second = Digest(60);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find('@'), std::string::npos);  // the blast wave was on its way
}

TEST_F(ShotScenarioTest, RestartWithEverythingInTheAir) {
    // Shells in flight, a burning building, pending delayed damage, smoke
    // kept by a vehicle and by a building, soldiers: the restart's order
    // frees it all once (the sanitizers check).
    for (int i = 0; i < 5; ++i) FireAtTarget();
    for (int i = 0; i < 8; ++i) UpdateActiveEffects(0);
    building_->TakeDamage(kBuildingLife * 0.6f, building_->position, {0.0f, 1.0f, 0.0f}, 1.0f, 0.0f, 0);
    building_->TakeDamage(100.0f, building_->position, {0.0f, 1.0f, 0.0f}, 1.0f, 0.5f, 0);
    ASSERT_NE(building_->smoke, nullptr);
    ASSERT_GT(building_->burnTime, 0u);
    for (int i = 0; i < 14; ++i) {
        if (i == 10) FireAtTarget();
        UpdateDelayedDamage();
        UpdateActiveEffects(0);
        building_->Update();
    }
    ASSERT_GT(TheDelayedDamage.count, 0u);
    ASSERT_GT(ShotsInFlight(), 0u);
    ASSERT_NE(target_->vehicle->attachedEffects, nullptr);
    SpawnSoldier(TheLevelSoldiers, {0.0f, kFlatHeight, 1000.0f}, 1, {}, nullptr);
    world_->Clear();
    RemoveAllActiveEffects();
    ClearDelayedDamage();
    EXPECT_EQ(TheActiveEffects.count, 0u);
    EXPECT_EQ(TheDelayedDamage.count, 0u);
    // The world runs on after the restart.
    BuildBattle();
    FireAtTarget();
    EXPECT_GT(FramesUntilImpact(), 0);
}

}  // namespace
