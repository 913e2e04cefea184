// Aiming: the turret and gun solved by posing the model's nodes, the yaw
// sense of the drawn barrel, the artillery lay, the machine gun's limit and
// approach, the aiming error and the AI's fire; and the references that a
// removed vehicle leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "ai_fixtures.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/AINodes.h"
#include "battle/simulation/common/BattleSettings.h"
#include "engine/display/DisplayDevice.h"

namespace {

constexpr float kPi = 3.1415927f;

class AIAiming : public ai_fixtures::AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        BattleTerrain = nullptr;  // level ground at 0 everywhere
        PhysicsSet& p = Physics();
        p.VelocidadTorreta = 1.0f;
        p.VelocidadCanyon = 0.5f;
        p.Canyon_minelevation = -0.14f;
        p.Canyon_maxelevation = 0.35f;
        p.Canyon_maxrotation = 2.0f * kPi;
        p.MachineGun_minelevation = -0.2f;
        p.MachineGun_maxelevation = 0.5f;
        p.MachineGun_maxrotation = 1.0f;
        p.ErrorDisparoMin = 0.0f;
        p.ErrorDisparoMax = 0.0f;
        for (uint32_t type : {0u, 2u, 7u, 29u, 33u}) {
            Model* model = Own(ai_fixtures::ArmedTankDescription());
            ASSERT_TRUE(model);
            InstallModels(type, model, model);
            if (type != 0) CopyPhysics(type);
        }
    }
    // The angle that turns the barrel onto the point: turret heading =
    // hull heading - turret angle, travelling along -(sin h, cos h).
    static float ExpectedTurretAngle(const Vehicle& v, float x, float z) {
        return v.heading - std::atan2(-(x - v.x), -(z - v.z));
    }
    static ::testing::AssertionResult SameAngle(float a, float b, float tolerance) {
        if (std::fabs(WrapAngle(a - b)) <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << a << " and " << b << " differ by more than " << tolerance;
    }
};

TEST_F(AIAiming, SolvedTurretAnglesAndElevations) {
    struct Case {
        float heading, tx, tz, ty;
    } cases[] = {
        {0.0f, 0, -2000, 0},   {0.0f, 2000, 0, 0},  {0.0f, -1500, 1500, 0}, {1.0f, 500, 3000, 0},
        {2.5f, -2500, -400, 0}, {0.0f, 0, -2000, 600}, {4.0f, 1200, -900, -300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << k.heading << " target " << k.tx << "," << k.tz);
        NewWorld();
        Vehicle& v = Add(0, 0, 0, k.heading);
        Vehicle& target = Add(2, k.tx, k.tz);
        target.y = k.ty;
        const float a = v.SolveTurretAngle(target, 0);
        EXPECT_TRUE(SameAngle(a, ExpectedTurretAngle(v, k.tx, k.tz), 0.002f));
        v.PoseTurretNodes(a, 0.0f);
        const float e = v.SolveGunElevation(target, 0);
        // The muzzle 140 along the barrel from the gun base, 100 above the
        // hull's origin: 100 + (140 + D) sin e reaches the aim point 80 above.
        const float aimY = k.ty + 80.0f;
        const float d3 = std::sqrt(k.tx * k.tx + k.tz * k.tz + aimY * aimY);
        const float expected = std::clamp(std::asin((aimY - 100.0f) / (140.0f + d3)), -0.14f, 0.35f);
        EXPECT_NEAR(e, expected, 0.002f);
        // The machine gun solves the same way for its own nodes.
        // The machine gun on the turret solves for its own nodes: its barrel
        // then points at the target.
        v.PoseMachineGunNodes(v.SolveTurretAngle(target, 1), 0.0f);
        Vector3 muzzle, barrel;
        ASSERT_TRUE(BarrelPose(v, GetVehicleType(0).nodes.machineGun, muzzle, barrel));
        EXPECT_TRUE(SameAngle(std::atan2(barrel.x, barrel.z), std::atan2(k.tx - muzzle.x, k.tz - muzzle.z), 0.002f));
    }
}

TEST_F(AIAiming, TheDrawnBarrelPointsWhereTheAILooks) {
    Vehicle& v = Add(0, 0, 0, 0.7f);
    Vehicle& target = Add(2, 1500, 700);
    int frames = 0;
    for (; frames < 500; ++frames) {
        v.AimGunAt(target);
        if (std::fabs(WrapAngle(v.turretAngle - WrapAngle(v.SolveTurretAngle(target, 0)))) < 1e-4f &&
            std::fabs(v.gunElevation - v.SolveGunElevation(target, 0)) < 1e-4f)
            break;
    }
    ASSERT_LT(frames, 500);
    v.AimGunAt(target);
    EXPECT_EQ(v.mustCloseIn, 0);  // laid, and the target is the first vehicle along the barrel
    Vector3 position, direction;
    v.GetCannonPose(position, direction);
    const float barrel = std::atan2(direction.x, direction.z);
    const float toTarget = std::atan2(target.x - position.x, target.z - position.z);
    EXPECT_TRUE(SameAngle(barrel, toTarget, 0.002f));
    const float d = Distance2D(v.x, v.z, target.x, target.z);
    EXPECT_TRUE(SameAngle(v.heading + kAIHalfPi - v.turretAngle, BearingOf(v.x, v.z, target.x, target.z, d), 0.002f));
    Physics().Distvista1 = 8000.0f;
    EXPECT_TRUE(v.CanSee(target));
    // A vehicle in the way: laid, but no line of fire.
    Add(0, 750, 350);
    v.AimGunAt(target);
    EXPECT_EQ(v.mustCloseIn, 1);
}

TEST_F(AIAiming, ATurretWithALimitTurnsTheHull) {
    Physics().Canyon_maxrotation = 0.3f;
    Vehicle& v = Add(0, 0, 0, 0.0f);
    Vehicle& target = Add(2, 2000, 0);  // a quarter turn to the side
    Commands(v, 0, 0, 0, 0);
    v.AimGunAt(target);
    EXPECT_EQ(v.left + v.right, 1);  // the hull turns toward it
    EXPECT_EQ(v.turretAngle, 0.0f);
    // Skirmishing, the hull keeps its way: the turret goes to its limit.
    Vehicle& w = Add(0, 0, 500, 0.0f);
    Commands(w, 0, 0, 0, 0);
    w.skirmishing = 1;
    for (int i = 0; i < 50; ++i) w.AimGunAt(target);
    EXPECT_EQ(w.left + w.right, 0);
    EXPECT_NEAR(std::fabs(w.turretAngle), 0.3f, 1e-5f);
}

TEST_F(AIAiming, ArtilleryElevations) {
    Vehicle& v = Add(33, 0, 0);
    Vehicle& target = Add(2, 7000, 0);
    EXPECT_NEAR(v.ArtilleryElevation(target), 0.22146f, 1e-4f);
    Move(target, 16000, 0);  // the flat reach is v^2 / g = 16333
    EXPECT_LT(v.ArtilleryElevation(target), 1.0f);
    Move(target, 16500, 0);
    EXPECT_EQ(v.ArtilleryElevation(target), 1000.0f);
    v.y = 1000.0f;  // from a height the shell carries further
    EXPECT_LT(v.ArtilleryElevation(target), 1.0f);
    v.y = 0.0f;
    Move(target, 0, 0);
    EXPECT_EQ(v.ArtilleryElevation(target), 1000.0f);
    Move(target, 0.5f, 0);
    EXPECT_EQ(v.ArtilleryElevation(target), 1000.0f);
}

TEST_F(AIAiming, ArtilleryHoldsFireUntilLaidAndWhenOutOfReach) {
    Vehicle& v = Add(33, 0, 0);
    Vehicle& target = Add(2, 0, -10000);
    const float lay = v.ArtilleryElevation(target);
    v.AimArtilleryAt(target);
    EXPECT_EQ(v.mustCloseIn, 1);
    int frames = 0;
    for (; frames < 200 && v.mustCloseIn; ++frames) v.AimArtilleryAt(target);
    EXPECT_EQ(v.mustCloseIn, 0);
    EXPECT_NEAR(v.gunElevation, lay, 1e-5f);
    Move(target, 0, -17000);
    for (int i = 0; i < 50; ++i) v.AimArtilleryAt(target);
    EXPECT_EQ(v.mustCloseIn, 1);
}

TEST_F(AIAiming, MachineGunLimitAndRate) {
    Vehicle& v = Add(0, 0, 0, 0.0f);
    Vehicle& ahead = Add(2, 600, -1500);
    const float a = WrapAngle(v.SolveTurretAngle(ahead, 1));
    ASSERT_LT(std::fabs(a), 1.0f);
    v.AimMachineGunAt(ahead);
    EXPECT_NEAR(std::fabs(v.mgRotation), 0.02f, 1e-5f);  // 1 rad/s for 20 ms
    EXPECT_GT(v.mgRotation * a, 0.0f);
    for (int i = 0; i < 40; ++i) v.AimMachineGunAt(ahead);
    EXPECT_NEAR(v.mgRotation, a, 1e-5f);
    EXPECT_EQ(v.mustCloseIn, 0);
    // Behind the vehicle: the rotation stops at its limit.
    Vehicle& behind = Add(2, 300, 1500);
    v.mustCloseIn = 0;
    for (int i = 0; i < 150; ++i) v.AimMachineGunAt(behind);
    EXPECT_NEAR(std::fabs(v.mgRotation), 1.0f, 1e-5f);
    EXPECT_EQ(v.mustCloseIn, 1);
}

TEST_F(AIAiming, AimErrorFromTheSeededGenerator) {
    PhysicsSet& p = Physics();
    p.ErrorDisparoMin = 0.2f;
    p.ErrorDisparoMax = 1.0f;
    Vehicle& v = Add(0, 0, 0);
    Vehicle& player = Add(2, 0, -5000);
    MakePlayer(player);
    const float factor = v.ai.AimErrorFactor();
    ASSERT_FLOAT_EQ(factor, 0.6f);
    auto expected = [&](float f, float low0, float high0, float low1, float high1, float out[2]) {
        RandomGenerator copy = *TheRandomGenerator;
        const uint16_t n0 = copy.Next(), n1 = copy.Next(), s0 = copy.Next(), s1 = copy.Next();
        out[0] = f * low0 + (f * high0 - f * low0) * 0.05f * float(n0 % 20);
        out[1] = f * low1 + (f * high1 - f * low1) * 0.05f * float(n1 % 20);
        if (s0 & 1) out[0] = -out[0];
        if (s1 & 1) out[1] = -out[1];
    };
    const float f = 1.0f - 0.00007f * 5000.0f;
    // A player who moved (or no memory): the type's error range.
    for (int round = 0; round < 20; ++round) {
        v.aimMemory[0] = v.aimMemory[1] = -1.0f;
        float want[2];
        expected(f, factor * 0.2f, factor * 1.0f, factor * 0.2f, factor * 1.0f, want);
        v.ApplyAimError();
        EXPECT_FLOAT_EQ(v.lastAimError[0], want[0]);
        EXPECT_FLOAT_EQ(v.lastAimError[1], want[1]);
    }
    // A player who kept still: the error shrinks from the last one.
    v.aimMemory[0] = player.x + 100.0f;
    v.aimMemory[1] = player.z;
    v.lastAimError[0] = 0.5f;
    v.lastAimError[1] = -0.25f;
    float want[2];
    expected(f, 0.0f, factor * 0.5f, 0.0f, factor * -0.25f, want);
    v.ApplyAimError();
    EXPECT_FLOAT_EQ(v.lastAimError[0], want[0]);
    EXPECT_FLOAT_EQ(v.lastAimError[1], want[1]);
    // Beyond 1 / 0.00007 from the player the error vanishes.
    Move(player, 0, -14300);
    v.aimMemory[0] = -1.0f;
    v.ApplyAimError();
    EXPECT_EQ(std::fabs(v.lastAimError[0]), 0.0f);
    EXPECT_EQ(std::fabs(v.lastAimError[1]), 0.0f);
}

TEST_F(AIAiming, TheAIsCannonFire) {
    Vehicle& player = Add(7, 300, -4000);
    MakePlayer(player);
    Vehicle& v = Add(0, 0, 0);
    Vehicle& tank = Add(2, 0, -2000);
    Vehicle& truck = Add(7, 0, -3000);
    v.target = &tank;
    v.aimMemory[0] = -1.0f;
    v.AIFireCannon();
    EXPECT_EQ(v.shellKind, 0);  // AP against a target worth 10
    EXPECT_EQ(v.aimMemory[0], 300.0f);
    EXPECT_EQ(v.aimMemory[1], -4000.0f);
    v.target = &truck;
    v.AIFireCannon();
    EXPECT_EQ(v.shellKind, 1);  // HE otherwise
    v.target = nullptr;
    v.AIFireCannon();
    EXPECT_EQ(v.shellKind, 1);
    // The artillery fires as laid: no aiming error, no draw.
    for (uint32_t type : {29u, 33u}) {
        Vehicle& gun = Add(type, 500, 0);
        gun.target = &tank;
        const RandomGenerator before = *TheRandomGenerator;
        gun.AIFireCannon();
        EXPECT_EQ(TheRandomGenerator->lo, before.lo);
        EXPECT_EQ(TheRandomGenerator->hi, before.hi);
        EXPECT_EQ(gun.shellKind, 0);
    }
    // Another gun draws four values; the machine gun two.
    RandomGenerator expected = *TheRandomGenerator;
    for (int i = 0; i < 6; ++i) expected.Next();
    v.AIFireCannon();
    v.AIFireMachineGun();
    EXPECT_EQ(TheRandomGenerator->lo, expected.lo);
    EXPECT_EQ(TheRandomGenerator->hi, expected.hi);
}

TEST_F(AIAiming, AIReferencesToARemovedVehicleAreCleared) {
    Vehicle& v = Add(0, 0, 0);
    VehicleEntry* aircraft = world_->AddVehicle(99, 34, 0, 1000, 2000, 0, 0);
    ASSERT_NE(aircraft, nullptr);
    Vehicle* gone = aircraft->vehicle;
    v.target = gone;
    v.partner = gone;
    v.linkedVehicle = gone;
    AIMessage* heard = Message(AIMessageOigoDisparo, 1.0f, 1000, 0);
    heard->sender = gone;
    v.ai.Post(heard);
    v.ai.Post(Message(AIMessageTeVeo, 2.0f));
    TheObjectWorldState.blockingVehicle = gone;
    world_->vehicleEntries.Remove(aircraft);
    EXPECT_EQ(v.target, nullptr);
    EXPECT_EQ(v.partner, nullptr);
    EXPECT_EQ(v.linkedVehicle, nullptr);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, nullptr);
    for (const AIMessage* m = v.ai.messages; m; m = m->next) EXPECT_EQ(m->sender, nullptr);
    EXPECT_EQ(v.ai.MessageCount(), 2u);
    // The searcher goes on without it.
    Physics().Distvista1 = 8000.0f;
    EXPECT_FALSE(v.SearchForEnemy());
}

}  // namespace
