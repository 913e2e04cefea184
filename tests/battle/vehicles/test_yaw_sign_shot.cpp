// The shell leaves along the drawn barrel: with the turret aimed through the
// aiming code and posed as the frame update poses it, on a turned hull, the
// cannon's carrier starts and flies along the barrel's direction, which on
// the ground is the front of a hull at heading less turret angle.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/simulation/common/Pi.h"
#include "combat_fixtures.h"

namespace {

using combat_fixtures::CombatTest;
using combat_fixtures::NearVector;

void Orient(Vehicle& v, float heading) {
    v.heading = heading;
    BuildMatrixFromAxes(v.orientation, {0, 1, 0}, {std::sin(heading), 0.0f, std::cos(heading)}, 9);
}

Vector3 Unit(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

class YawSignShot : public CombatTest {};

TEST_F(YawSignShot, TheCarrierFliesAlongTheBarrelAtHeadingLessTurretAngle) {
    Physics().VelocidadTorreta = 0.5f;
    Physics().Canyon_maxrotation = 360.0f * kDegreesToRadians;
    struct Case {
        float heading, turret;
    };
    const Case cases[] = {{0.0f, kPi / 2.0f}, {0.0f, -kPi / 2.0f}, {1.0f, 0.5f}, {4.0f, -2.0f}, {2.5f, kPi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " turret " << c.turret);
        RemoveAllActiveEffects();
        Vehicle& v = MakeVehicle(motion_fixtures::kTankType, 500.0f, 300.0f);
        MakePlayer(v);
        v.roundsAP = 5;
        Orient(v, c.heading);
        // Two frames of the player's aim: a snap shows from the next pose on.
        ASSERT_TRUE(v.RotateTurretToward(c.turret, 1));
        ASSERT_TRUE(v.RotateTurretToward(c.turret, 1));
        v.PoseTurretNodes(v.turretAngle, v.gunElevation);
        Vector3 muzzle, d;
        v.GetCannonPose(muzzle, d);
        v.FireCannon();
        const std::vector<ParticleEmitter*> carriers = Carriers();
        ASSERT_EQ(carriers.size(), 1u);
        EXPECT_TRUE(NearVector(carriers[0]->direction, d, 1e-5f));
        EXPECT_TRUE(NearVector(carriers[0]->shot->origin, muzzle, 1e-3f));
        // The shell's particle moves along it.
        UpdateActiveEffects(0);
        const Vector3 flown = Unit(carriers[0]->particles[0].velocity);
        EXPECT_TRUE(NearVector(flown, d, 1e-3f));
        // On the ground: the front of a hull at heading h - a.
        Vehicle& hull = MakeVehicle(motion_fixtures::kTankType, 0.0f, 0.0f);
        Orient(hull, c.heading - c.turret);
        const Vector3 front = Unit({-hull.orientation.m[8], 0.0f, -hull.orientation.m[10]});
        const Vector3 ground = Unit({d.x, 0.0f, d.z});
        EXPECT_NEAR(ground.x, front.x, 1e-5f);
        EXPECT_NEAR(ground.z, front.z, 1e-5f);
        vehicles_.clear();
        PlayerVehicleEntry = nullptr;
    }
}

}  // namespace
