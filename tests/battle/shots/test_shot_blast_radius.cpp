// The blast of a shot reaches as far as its kind's radius in the shooter's
// set: a tank just inside the radius of a ground impact gets its delayed
// share, one just outside nothing; a bullet's blast throws the soldiers
// within its own radius and no one farther.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/shots/shots_fixtures.h"

namespace {

using shots_fixtures::kBuildingHalf;
using shots_fixtures::kFlatHeight;
using shots_fixtures::kPlainBuilding;
using shots_fixtures::kTankType;
using shots_fixtures::ShotsTest;

class GroundBlasts : public ShotsTest {
protected:
    // Radii far enough apart that a kind reading another kind's key misses
    // one of its two targets.
    void SetDistinctRadii() {
        PhysicsSet& set = Physics(kTankType);
        set.Radio_Expansiva_AP = 600.0f;
        set.Radio_Expansiva_HE = 1400.0f;
        set.Radio_Expansiva_PH = 1000.0f;
        set.Radio_Expansiva_HVAP = 800.0f;
        set.Radio_Expansiva_Machinegun = 300.0f;
        set.Radio_Expansiva_Avion = 1800.0f;
        set.Radio_Expansiva_Granada = 1200.0f;
    }
};

TEST_F(GroundBlasts, EachKindBlastsAsFarAsItsOwnKey) {
    SetDistinctRadii();
    struct Row {
        uint32_t kind;
        float radius;
    };
    const Row rows[] = {
        {ProjectileAP, 600.0f},        {ProjectileHE, 1400.0f},    {ProjectilePH, 1000.0f},
        {ProjectileHVAP, 800.0f},      {ProjectileAircraftGun, 1800.0f}, {ProjectileArtillery, 1800.0f},
        {ProjectileGrenade, 1200.0f},
    };
    Vehicle& shooter = MakeVehicle(kTankType, -1900.0f, -1900.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        world_->Clear();
        ClearDelayedDamage();
        RemoveAllActiveEffects();
        VehicleEntry* inside = AddTank(0.97f * row.radius, 0.0f);
        VehicleEntry* outside = AddTank(0.0f, 1.03f * row.radius);
        ASSERT_TRUE(inside && outside);
        Fire(row.kind, {0.0f, kFlatHeight + 500.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, &shooter);
        ASSERT_GT(FramesUntilImpact(), 0);
        bool insideHit = false, outsideHit = false;
        for (const DelayedDamage* node : DelayedNodes()) {
            insideHit = insideHit || node->entry == inside;
            outsideHit = outsideHit || node->entry == outside;
        }
        EXPECT_TRUE(insideHit);
        EXPECT_FALSE(outsideHit);
    }
}

// A bullet starts no blast on the ground, and its blast harms no building
// or vehicle; where it strikes a building, the blast throws the soldiers
// within the machine gun's own radius, 300, and no one farther.
TEST_F(GroundBlasts, ABulletOnABuildingThrowsTheSoldiersWithinItsOwnKey) {
    SetDistinctRadii();
    ASSERT_NE(AddBuilding(kPlainBuilding, 0.0f, 1000.0f), nullptr);
    // The bullet meets the building's front (z 900) 50 above the ground;
    // the soldiers stand on the ground beside the point, clear of its path.
    const float height = 50.0f;
    const Vector3 hit{0.0f, kFlatHeight + height, 1000.0f - kBuildingHalf};
    const auto beside = [&](float distance) { return std::sqrt(distance * distance - height * height); };
    Soldier* inside = SpawnSoldier(TheLevelSoldiers, {beside(0.97f * 300.0f), kFlatHeight, hit.z}, 1, {}, nullptr);
    Soldier* outside = SpawnSoldier(TheLevelSoldiers, {-beside(1.03f * 300.0f), kFlatHeight, hit.z}, 1, {}, nullptr);
    Vehicle& shooter = MakeVehicle(kTankType, 0.0f, -3000.0f);
    Fire(ProjectileMachineGun, {0.0f, hit.y, 0.0f}, {0.0f, 0.0f, 1.0f}, &shooter);
    ASSERT_GT(FramesUntilImpact(), 0);
    EXPECT_EQ(inside->hit, SoldierBlownUp);
    EXPECT_EQ(outside->hit, SoldierUnhurt);
}

}  // namespace
