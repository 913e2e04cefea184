// The blast of a shot that ends on the ground reaches as far as its kind's
// radius in the shooter's set: a tank just inside the radius gets its
// delayed share, one just outside nothing.
#include <gtest/gtest.h>

#include "battle/shots/shots_fixtures.h"

namespace {

using shots_fixtures::kFlatHeight;
using shots_fixtures::kTankType;
using shots_fixtures::ShotsTest;

class GroundBlasts : public ShotsTest {};

TEST_F(GroundBlasts, EachKindBlastsAsFarAsItsOwnKey) {
    // Radii far enough apart that a kind reading another kind's key misses
    // one of its two tanks.
    PhysicsSet& set = Physics(kTankType);
    set.Radio_Expansiva_AP = 600.0f;
    set.Radio_Expansiva_HE = 1400.0f;
    set.Radio_Expansiva_PH = 1000.0f;
    set.Radio_Expansiva_HVAP = 800.0f;
    set.Radio_Expansiva_Machinegun = 300.0f;
    set.Radio_Expansiva_Avion = 1800.0f;
    set.Radio_Expansiva_Granada = 1200.0f;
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

}  // namespace
