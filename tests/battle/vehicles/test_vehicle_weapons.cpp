// The cannon and the machine gun: what a shot carries and spawns, who
// spends rounds and who hears the empty gun, the reload and recoil that
// gate the next shot, the hull's kick, and the per-frame return.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "combat_fixtures.h"

namespace {

using combat_fixtures::CombatOptions;
using combat_fixtures::CombatTest;
using combat_fixtures::NearVector;
using motion_fixtures::kTankType;

// Sample number looked for in Heard(). The player's empty gun must give it, and an empty AI gun
// must not.
constexpr int32_t kEmptyClick = 58;

class VehicleWeapons : public CombatTest {};
class VehicleRecoil : public CombatTest {};

struct CannonRow {
    uint32_t type;
    int32_t shellKind;
    uint32_t kind;
    const char* carrier;
    float energy;
    int32_t sample;
    // A pointer to member, so one loop can read whichever round count the row expects to drop.
    int32_t Vehicle::*spent;
};

TEST_F(VehicleWeapons, EachCaseFiresItsShellFromTheMuzzle) {
    InstallCombatTank(combat_fixtures::kFieldGunA);
    InstallCombatTank(combat_fixtures::kFieldGunB);
    const std::vector<CannonRow> rows = {
        {kTankType, 0, ProjectileAP, "Canon_Disparo_1", 1000.0f, 4, &Vehicle::roundsAP},
        {kTankType, 1, ProjectileHE, "Canon_Disparo_HE_1", 1100.0f, 4, &Vehicle::roundsHE},
        {kTankType, 2, ProjectilePH, "Canon_Disparo_PH_1", 1200.0f, 4, &Vehicle::roundsPH},
        {kTankType, 3, ProjectileHVAP, "Canon_Disparo_1", 1300.0f, 4, &Vehicle::roundsHVAP},
    };
    std::vector<CannonRow> all = rows;
    // Both field guns expect the same result for shell kinds 0 to 3: the artillery carrier, energy
    // 7000, sample 3, and a round taken from roundsHE whatever shellKind says. With the tank's
    // four rows that makes 12 cases.
    for (uint32_t type : {combat_fixtures::kFieldGunA, combat_fixtures::kFieldGunB})
        for (int32_t shell = 0; shell < 4; ++shell)
            all.push_back({type, shell, ProjectileArtillery, "Canon_Disparo_AR_1", 7000.0f, 3, &Vehicle::roundsHE});
    for (const CannonRow& row : all) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " shell " + std::to_string(row.shellKind));
        RemoveAllActiveEffects();
        // Called for its side effect: reading the heard samples also clears them, so the check
        // after the shot can't match a sound left by the previous row.
        Heard();
        Vehicle& v = MakeVehicle(row.type, 500.0f, 300.0f);
        MakePlayer(v);
        v.shellKind = row.shellKind;
        const int32_t before = v.*row.spent;
        // The pose has to be read before firing, because the shot kicks the hull's pitch and roll
        // and pushes the barrel back.
        Vector3 muzzle, direction;
        v.GetCannonPose(muzzle, direction);
        CameraAt(muzzle);
        v.FireCannon();

        const std::vector<ParticleEmitter*> carriers = Carriers();
        // Asserted rather than expected, since carriers[0] is read straight after.
        ASSERT_EQ(carriers.size(), 1u);
        const ParticleEmitter& carrier = *carriers[0];
        ASSERT_NE(carrier.definition, nullptr);
        EXPECT_EQ(carrier.definition->name, row.carrier);
        EXPECT_EQ(carrier.values.energy, row.energy);
        EXPECT_EQ(carrier.shot->kind, row.kind);
        EXPECT_EQ(carrier.shot->shooter, &v);
        EXPECT_TRUE(NearVector(carrier.shot->origin, muzzle, 1e-3f));
        EXPECT_TRUE(NearVector(carrier.origin, muzzle, 1e-3f));
        EXPECT_TRUE(NearVector(carrier.direction, direction, 1e-5f));
        EXPECT_EQ(v.*row.spent, before - 1);
        for (const char* name : {"Canon_Fuego_1", "Canon_Fuego_2", "Canon_Humo_1", "Canon_Humo_2"})
            EXPECT_EQ(CountNamed(name), 1u) << name;
        EXPECT_TRUE(Contains(Heard(), row.sample));
        EXPECT_FLOAT_EQ(v.gunTimer, 1.0f);
        // The player's shot sets this timer too, to 3 s, although its own next shot is gated by
        // gunTimer and the recoil.
        EXPECT_FLOAT_EQ(v.aiShotTimer, 1.0f + 1.0f * 2.0f);  // fireRateSkill 1 at difficulty 1: factor 1
        EXPECT_FLOAT_EQ(v.gunRecoil, 10.0f);
    }
}

// An empty gun still starts the 1 s reload, and that is what spaces the clicks. With fire held,
// they come at about frames 0, 50 and 100. Should rounding end each reload a frame early, a fourth
// fits in at frame 147, hence the range of 3 to 4.
TEST_F(VehicleWeapons, AnEmptyGunClicksOnceAReloadForThePlayerAndFiresNothing) {
    // A negative count must act as empty and stay as it was, neither reset to zero nor counted
    // further down.
    for (int32_t count : {0, -5}) {
        SCOPED_TRACE(count);
        RemoveAllActiveEffects();
        Heard();
        Vehicle& v = MakeVehicle(kTankType, 200.0f, 0.0f);
        MakePlayer(v);
        CameraAt({v.x, v.y, v.z});
        v.roundsAP = count;
        int clicks = 0;
        for (int frame = 0; frame < 150; ++frame) {  // 3 s of 20 ms frames, fire held
            v.UpdateRecoilAndTimers();
            v.FireCannon();
            const std::vector<int32_t> heard = Heard();
            if (Contains(heard, kEmptyClick)) ++clicks;
            EXPECT_FALSE(Contains(heard, 4));
        }
        EXPECT_GE(clicks, 3);
        EXPECT_LE(clicks, 4);
        EXPECT_EQ(v.roundsAP, count);
        EXPECT_TRUE(Carriers().empty());
        // No shot means no push on the barrel, even though the reload timer runs.
        EXPECT_EQ(v.gunRecoil, 0.0f);
    }
}

TEST_F(VehicleWeapons, AnAIVehicleFiresWithoutSpendingAndAnEmptyOneStaysSilent) {
    Vehicle& ai = MakeVehicle(kTankType, 0.0f, 0.0f);
    CameraAt({ai.x, ai.y, ai.z});
    ai.roundsAP = 50;
    ai.FireCannon();
    EXPECT_EQ(Carriers().size(), 1u);
    EXPECT_EQ(ai.roundsAP, 50);
    // Drops the sounds of the first vehicle's shot, so the next Heard() covers the empty vehicle
    // alone.
    Heard();

    Vehicle& empty = MakeVehicle(kTankType, 0.0f, 0.0f);
    empty.roundsAP = 0;
    empty.FireCannon();
    // Still the one carrier from the first vehicle; the empty one added none.
    EXPECT_EQ(Carriers().size(), 1u);
    EXPECT_FALSE(Contains(Heard(), kEmptyClick));
    // The silent attempt costs a full reload all the same.
    EXPECT_FLOAT_EQ(empty.gunTimer, 1.0f);
}

TEST_F(VehicleWeapons, MissingNodesAndWrecksNeverFire) {
    InstallCombatTank(kTankType, CombatOptions{false, true, false});
    Vehicle& bare = MakeVehicle();
    bare.FireCannon();
    bare.FireMachineGun();
    EXPECT_TRUE(Carriers().empty());
    EXPECT_EQ(CountNamed("Canon_Fuego_1"), 0u);
    EXPECT_EQ(CountNamed("Metralleta_Fuego_1"), 0u);
    // Both timers stay at zero, so a vehicle without its gun nodes gives up before the reload
    // starts, unlike one that is merely out of rounds.
    EXPECT_EQ(bare.gunTimer, 0.0f);
    EXPECT_EQ(bare.mgTimer, 0.0f);

    // The full model goes back in first, so the wreck state is the one thing left that can hold
    // the guns back.
    InstallCombatTank(kTankType);
    Vehicle& wreck = MakeVehicle();
    wreck.state = kVehicleWreckState;
    wreck.FireCannon();
    wreck.FireMachineGun();
    EXPECT_TRUE(Carriers().empty());
}

TEST_F(VehicleWeapons, TheMachineGunFiresFromItsNodeAndReloadsByWhoFires) {
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "player" : "AI");
        RemoveAllActiveEffects();
        Heard();
        Vehicle& v = MakeVehicle(kTankType, 100.0f, 50.0f);
        if (player) MakePlayer(v);
        else PlayerVehicleEntry = nullptr;
        CameraAt({v.x, v.y, v.z});
        v.FireMachineGun();
        const std::vector<ParticleEmitter*> carriers = Carriers();
        ASSERT_EQ(carriers.size(), 1u);
        EXPECT_EQ(carriers[0]->definition->name, "Metralleta_Disparo_1");
        EXPECT_EQ(carriers[0]->shot->kind, ProjectileMachineGun);
        EXPECT_EQ(carriers[0]->shot->shooter, &v);
        // The node stands at (60, 60, -230) of the model, the vehicle on the ground at 80.
        EXPECT_TRUE(NearVector(carriers[0]->shot->origin, {160.0f, 140.0f, -180.0f}, 1e-3f));
        // With the hull unturned, forward is negative z. That is why recoil further down shows as
        // an increase in a node's z offset.
        EXPECT_TRUE(NearVector(carriers[0]->direction, {0.0f, 0.0f, -1.0f}, 1e-6f));
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(CountNamed("Metralleta_Fuego_" + std::to_string(n)), 1u) << n;
        EXPECT_TRUE(Contains(Heard(), 5));
        // The AI's extra wait goes into mgTimer itself, giving 2.1 s against the player's 0.1 s.
        // The cannon keeps that wait apart, in aiShotTimer.
        EXPECT_FLOAT_EQ(v.mgTimer, player ? 0.1f : 0.1f + 1.0f * 2.0f);
        EXPECT_FLOAT_EQ(v.mgRecoil, 3.0f);
        EXPECT_EQ(v.roundsMG, 9999);  // no count
        // Not again until the timer has run out.
        v.FireMachineGun();
        EXPECT_EQ(Carriers().size(), 1u);
    }
}

TEST_F(VehicleWeapons, TheKickFollowsTheTurretAndItsClamps) {
    struct Row {
        float turret, pitchBefore, rollBefore;
        float maxFront;  // "maxSuspDelante"; negative puts the low end above the high one
        float pitch, roll;
    };
    const float half = 1.5707964f;
    // In these quarter-turn cases the kick is 0.05 of pitch with the turret ahead, -0.05 with it
    // astern, and 0.04 of roll to either side. It is added to the present angle and then clamped:
    // 0.09 + 0.05 = 0.14 becomes 0.1. In the last row 0.05 lies below the low end of 0.2, and the
    // low end must win over the high one.
    const std::vector<Row> rows = {
        {0.0f, 0.0f, 0.0f, 0.03f, 0.05f, 0.0f},
        {half, 0.0f, 0.0f, 0.03f, 0.0f, 0.02f},        // 0.04 clamped to 0.02
        {-half, 0.0f, 0.0f, 0.03f, 0.0f, -0.02f},
        {0.0f, 0.09f, 0.0f, 0.03f, 0.1f, 0.0f},        // clamped at "maxSuspDetras"
        {3.1415927f, 0.0f, 0.0f, 0.03f, -0.03f, 0.0f},  // -0.05 clamped at -"maxSuspDelante"
        {0.0f, 0.0f, 0.0f, -0.2f, 0.2f, 0.0f},          // low 0.2 above high 0.1: the low end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turret);
        Physics().maxSuspDelante = row.maxFront;
        Vehicle& v = MakeVehicle();
        v.turretAngle = row.turret;
        v.pitch = row.pitchBefore;
        v.roll = row.rollBefore;
        v.FireCannon();
        // A running reload proves the shot went off, so a wrong angle below is the kick's doing
        // and not a gun that never fired.
        ASSERT_GT(v.gunTimer, 0.0f);
        EXPECT_NEAR(v.pitch, row.pitch, 1e-6f);
        EXPECT_NEAR(v.roll, row.roll, 1e-6f);
    }
}

// The next shot waits for the slower of reload and barrel return. Row one reloads in 25 frames but
// returns in 50, so 50 counts; row two returns in 25 but reloads in 75, so 75 counts.
TEST_F(VehicleRecoil, TheGunFiresAgainOnlyAfterReloadAndReturn) {
    struct Row {
        float reload;       // s
        float returnSpeed;  // "Canyon_intrusionvel"
        int frames;         // 20 ms frames until the next shot
    };
    // Intrusion 10: at speed 10 it returns in 1000 ms, at 20 in 500 ms.
    const std::vector<Row> rows = {{0.5f, 10.0f, 50}, {1.5f, 20.0f, 75}, {1.0f, 20.0f, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reload);
        RemoveAllActiveEffects();
        Physics().TiempoRecarga = row.reload;
        Physics().Canyon_intrusionvel = row.returnSpeed;
        Vehicle& v = MakeVehicle();
        ModelNode* gun = Node(v.detailedModel, "canyon");
        ModelNode* lowGun = Node(v.lowDetailModel, "canyon");
        ASSERT_TRUE(gun && lowGun);
        // Element 14 is the node's z translation. The resting value is kept because recoil is an
        // offset from it.
        const float rest = gun->local_matrix.m[14];
        v.FireCannon();
        ASSERT_EQ(Carriers().size(), 1u);
        EXPECT_FLOAT_EQ(gun->local_matrix.m[14], rest + 10.0f);
        EXPECT_FLOAT_EQ(lowGun->local_matrix.m[14], rest + 10.0f);
        int frame = 0;
        bool pushedBack = true;
        // The cap of 200 frames, 4 s, ends the loop if the gun never fires again; the frame check
        // below then fails.
        while (frame < 200 && Carriers().size() < 2) {
            ++frame;
            // Timers advance before the trigger is tried, so frame counts the updates needed
            // before the second shot.
            v.UpdateRecoilAndTimers();
            // Close to rest the offset may vanish in rounding, so the strict comparison is skipped
            // there.
            if (v.gunRecoil > 0.01f) {
                pushedBack = pushedBack && gun->local_matrix.m[14] > rest && lowGun->local_matrix.m[14] > rest;
                EXPECT_NEAR(gun->local_matrix.m[14], rest + v.gunRecoil, 1e-4f);
            }
            v.FireCannon();
            // The shots themselves are not flown here.
        }
        EXPECT_TRUE(pushedBack);
        // One frame of slack, as summed 20 ms steps may reach zero a frame early or late.
        EXPECT_NEAR(frame, row.frames, 1);
        // The second shot found the barrel back at rest and pushed it again.
        EXPECT_FLOAT_EQ(v.gunRecoil, 10.0f);
    }
}

// The reload runs out after about 50 of the 300 frames, yet the barrel stays 10 back and alone
// blocks the gun.
TEST_F(VehicleRecoil, AGunThatDoesNotReturnNeverFiresAgain) {
    Physics().Canyon_intrusionvel = 0.0f;
    Vehicle& v = MakeVehicle();
    v.FireCannon();
    for (int frame = 0; frame < 300; ++frame) {
        v.UpdateRecoilAndTimers();
        v.FireCannon();
    }
    EXPECT_EQ(Carriers().size(), 1u);
    EXPECT_EQ(v.gunRecoil, 10.0f);
    EXPECT_EQ(v.gunTimer, 0.0f);
}

TEST_F(VehicleRecoil, TheMachineGunAndTheCoaxialGunReturnToRest) {
    Vehicle& v = MakeVehicle();
    // The two guns are checked on different models, and one update call must move both.
    ModelNode* mg = Node(v.detailedModel, "machinegun");
    ModelNode* coax = Node(v.lowDetailModel, "metralleta");
    ASSERT_TRUE(mg && coax);
    const float mgRest = mg->local_matrix.m[14];
    const float coaxRest = coax->local_matrix.m[14];
    v.FireMachineGun();
    v.coaxialRecoil = 5.0f;  // only a long state block gives it a value
    v.UpdateRecoilAndTimers();  // 20 ms x 30 x 0.001 = 0.6; 20 x 100 x 0.001 = 2
    EXPECT_NEAR(v.mgRecoil, 2.4f, 1e-5f);
    EXPECT_NEAR(mg->local_matrix.m[14], mgRest + 2.4f, 1e-4f);
    EXPECT_NEAR(v.coaxialRecoil, 3.0f, 1e-5f);
    EXPECT_NEAR(coax->local_matrix.m[14], coaxRest + 3.0f, 1e-4f);
    // The remaining 2.4 and 3.0 need about 4 and 2 frames. The extra ones show that recoil stops
    // at exactly zero and the nodes don't run past rest.
    for (int frame = 0; frame < 10; ++frame) v.UpdateRecoilAndTimers();
    EXPECT_EQ(v.mgRecoil, 0.0f);
    EXPECT_EQ(v.coaxialRecoil, 0.0f);
    EXPECT_FLOAT_EQ(mg->local_matrix.m[14], mgRest);
    EXPECT_FLOAT_EQ(coax->local_matrix.m[14], coaxRest);
}

TEST_F(VehicleRecoil, ThePropellerTurnsOnBothModelsAndTheTimersFloorAtZero) {
    Vehicle& v = MakeVehicle();
    ModelNode* props[2] = {Node(v.detailedModel, "helice"), Node(v.lowDetailModel, "helice")};
    ASSERT_TRUE(props[0] && props[1]);
    // Each value is shorter than the 0.02 s frame, so plain subtraction would go negative: 0.01 -
    // 0.02 = -0.01.
    v.gunTimer = 0.01f;
    v.mgTimer = 0.005f;
    v.aiShotTimer = 0.015f;
    v.spareTimer = 0.001f;
    v.UpdateRecoilAndTimers();
    EXPECT_EQ(v.gunTimer, 0.0f);
    EXPECT_EQ(v.mgTimer, 0.0f);
    EXPECT_EQ(v.aiShotTimer, 0.0f);
    EXPECT_EQ(v.spareTimer, 0.0f);
    // A second frame tells adding up from setting: the angle must reach 0.6 rad, not stay at 0.3.
    v.UpdateRecoilAndTimers();
    // Two frames of 20 ms x 0.015000001 rad, accumulated about z.
    const float angle = 2.0f * 20.0f * 0.015000001f;
    for (ModelNode* prop : props) {
        // The absolute value leaves the direction of turn unchecked; only the size of the angle
        // matters here.
        EXPECT_NEAR(std::atan2(std::fabs(prop->local_matrix.m[1]), prop->local_matrix.m[0]), angle, 1e-5f);
        // An unchanged z axis shows that the turn adds no tilt or scale along it.
        EXPECT_NEAR(prop->local_matrix.m[10], 1.0f, 1e-6f);
    }
}

}  // namespace
