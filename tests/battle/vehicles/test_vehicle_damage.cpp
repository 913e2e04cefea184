// Health and its consequences: the threshold of destruction and the
// destruction sequence, phosphorus spread over time, indestructible types,
// the damage smoke by level, the emitters riding on the hull, and water.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/mission/objectives/Objectives.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "combat_fixtures.h"

namespace {

using combat_fixtures::CombatOptions;
using combat_fixtures::CombatTest;
using combat_fixtures::kLife;
using combat_fixtures::NearVector;
using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;

// The four fixtures add nothing to CombatTest; their names just group the tests by subject.
class VehicleDamage : public CombatTest {};
class DamageSmoke : public CombatTest {};
class AttachedEffects : public CombatTest {};
class Drowning : public CombatTest {};

// "cm"'s axes in the model: pitched about x by the fixture's tilt.
Matrix4 CentreRotation() {
    Matrix4 m;
    SetIdentityMatrix(m);
    RotateMatrixX(m, combat_fixtures::kCentreTilt);
    return m;
}

// Rows 0, 1 and 2 are the x, y and z axes; row 1, elements 4 to 6, is the up axis used below. The
// fourth element of the row is left out.
Vector3 RowOf(const Matrix4& m, int row) { return {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]}; }

// p turned by the rotation part of m (row vectors).
Vector3 Turned(const Vector3& p, const Matrix4& m) {
    // Elements 12 to 14, the translation, take no part, so this serves directions and offsets but
    // not positions. An offset (0, h, 0) becomes h times row 1.
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10]};
}

Matrix4 Yaw(float angle) {
    Matrix4 m;
    SetIdentityMatrix(m);
    RotateMatrixY(m, angle);
    return m;
}

// Destruction needs health to fall below zero, not merely to reach it. 1000 - 1000 leaves 0 and a
// living tank; the next 0.001 goes below, after which health is held at 0 and the state changes.
TEST_F(VehicleDamage, HealthExactlyZeroSurvivesAndAnyMoreDestroysOnce) {
    Vehicle& v = AddCombatTank(0.0f, 0.0f);
    v.TakeDamage(1000.0f, 0.0f);
    EXPECT_EQ(v.health, 0.0f);
    EXPECT_NE(v.state, kVehicleWreckState);
    EXPECT_EQ(TheMissionState.score, 0u);
    v.TakeDamage(0.001f, 0.0f);
    EXPECT_EQ(v.health, 0.0f);
    EXPECT_EQ(v.state, kVehicleWreckState);
    EXPECT_EQ(TheMissionState.score, 150u);
    // The wreck is hit once more: a second run of the destruction would show as new effects or
    // another 150 points.
    const uint32_t effects = TheActiveEffects.count;
    v.TakeDamage(5000.0f, 0.0f);
    EXPECT_EQ(v.health, 0.0f);
    EXPECT_EQ(TheMissionState.score, 150u);
    EXPECT_EQ(TheActiveEffects.count, effects);
}

// Sets up something for every step to act on, namely smoke, running loops, track emitters and a
// building in range, then destroys the tank with one hit and looks at each result before any frame
// has run.
TEST_F(VehicleDamage, TheDestructionSequenceRunsEachStepOnce) {
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(400.0f, -300.0f, &entry);
    MapObject* building = AddBuilding(shots_fixtures::kPlainBuilding, 700.0f, -300.0f);
    ASSERT_TRUE(building);
    CameraAt({v.x, v.y, v.z});
    // 1000 - 500 leaves 500, between the limits 400 and 700, so the light smoke starts with its
    // five emitters.
    v.TakeDamage(500.0f, 0.0f);  // smoke on the hull first
    const std::vector<EmitterChain*> smoke = Chain(v);
    ASSERT_EQ(smoke.size(), 5u);
    // The emitters are remembered by pointer because the chain that leads to them is gone after
    // the destruction.
    std::vector<ParticleEmitter*> smokeEmitters;
    for (EmitterChain* node : smoke) smokeEmitters.push_back(node->GetEmitter());
    // Both loops are started by hand, since no frame runs here that could start them. The channel
    // numbers are copied below because the destruction resets the vehicle's own to -1.
    v.engineSoundChannel = PlaySampleAt(BattleSoundBank, 10, v.x, v.y, v.z, 64);
    v.turretSoundChannel = PlaySampleAt(BattleSoundBank, 11, v.x, v.y, v.z, 64);
    ASSERT_GE(v.engineSoundChannel, 0);
    ASSERT_GE(v.turretSoundChannel, 0);
    const int32_t engineChannel = v.engineSoundChannel;
    const int32_t turretChannel = v.turretSoundChannel;
    std::vector<ParticleEmitter*> trackEmitters;
    for (auto* slots : {&v.exhaustEmitters, &v.leftDustEmitters, &v.rightDustEmitters})
        for (Effect* e : *slots) trackEmitters.push_back(static_cast<ParticleEmitter*>(e));
    ASSERT_EQ(trackEmitters.size(), 3u);
    // A copy of the list before the fatal hit. Whatever is found later and is not in it was made
    // by the destruction.
    const std::vector<Effect*> before(TheActiveEffects.slots.begin(),
                                      TheActiveEffects.slots.begin() + TheActiveEffects.count);

    // An unusual world matrix, so that a destruction that leaves its own matrix behind is noticed
    // at the end.
    Matrix4 world = motion_fixtures::Translation(1, 2, 3);
    SetWorldMatrix(world);
    // 500 - 600 is below zero, so this hit destroys.
    v.TakeDamage(600.0f, 0.0f);
    ASSERT_EQ(v.state, kVehicleWreckState);

    // The explosion sample, and the loops stopped.
    const std::vector<int32_t> heard = PlayingSamples();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), combat_fixtures::kExplosionSample), 1);
    // One sample in all: the explosion plays and neither loop is heard any more.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(audio_.SampleOn(engineChannel), -1);
    EXPECT_EQ(audio_.SampleOn(turretChannel), -1);
    EXPECT_EQ(v.engineSoundChannel, -1);
    EXPECT_EQ(v.turretSoundChannel, -1);
    // Five explosion systems at "cm", along its up axis.
    const Vector3 centre{v.x, v.y + combat_fixtures::kCentreHeight, v.z};
    // The tank stands unturned, so the axes of "cm" in the model are its axes in the world as
    // well.
    const Vector3 up = RowOf(CentreRotation(), 1);
    int explosions = 0;
    uint32_t debris = 0;
    for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
        Effect* effect = TheActiveEffects.slots[i];
        if (std::find(before.begin(), before.end(), effect) != before.end()) continue;
        // Debris is sorted out before the cast below, which holds just for particle emitters.
        if (effect->kind == EffectKindDebris) {
            ++debris;
            continue;
        }
        auto* e = static_cast<ParticleEmitter*>(effect);
        ASSERT_NE(e->definition, nullptr);
        // rfind with position 0 can match at the start alone, so this tests the prefix.
        EXPECT_EQ(e->definition->name.rfind("Explosion_vehiculo_", 0), 0u) << e->definition->name;
        ++explosions;
        EXPECT_TRUE(NearVector(e->origin, centre, 1e-3f));
        EXPECT_TRUE(NearVector(e->direction, up, 1e-5f));
    }
    EXPECT_EQ(explosions, 5);
    // The blast of kind 100 from "cm": the building 300 away gets its share later.
    bool buildingHit = false;
    // No frame has passed since the blast, so the building's share is still waiting in the list of
    // delayed damage.
    for (const DelayedDamage* node : DelayedNodes())
        if (node->building == building) buildingHit = true;
    EXPECT_TRUE(buildingHit);
    EXPECT_EQ(debris, 1u);
    // The hull's emitters go back to the list to fade; the track emitters stay, silent.
    EXPECT_EQ(v.attachedEffects, nullptr);
    // With autoDelete set the effect list disposes of them once they have faded, as nothing on the
    // vehicle holds them now.
    for (ParticleEmitter* e : smokeEmitters) {
        EXPECT_EQ(e->autoDelete, 1);
        EXPECT_EQ(e->emissionFactor, 0.0f);
    }
    // The vehicle's slots still point at these, so the list must not delete them. They merely stop
    // emitting.
    for (ParticleEmitter* e : trackEmitters) {
        EXPECT_EQ(e->autoDelete, 0);
        EXPECT_EQ(e->emissionFactor, 0.0f);
    }
    EXPECT_EQ(TheMissionState.score, 150u);
    Matrix4 after;
    GetWorldMatrix(after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], world.m[i]) << i;
    // Nothing of it again.
    const uint32_t effects = TheActiveEffects.count;
    // A hit on the wreck must neither start effects nor score.
    v.TakeDamage(600.0f, 0.0f);
    EXPECT_EQ(TheActiveEffects.count, effects);
    EXPECT_EQ(TheMissionState.score, 150u);
}

// A model without "cm" has no place for smoke or explosion systems, yet the tank is still wrecked,
// scores, throws debris and deals its blast.
TEST_F(VehicleDamage, WithoutCentreTheBlastComesFromThePositionAlone) {
    InstallCombatTank(kTankType, CombatOptions{true, false, true});
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry);
    v.TakeDamage(500.0f, 0.0f);
    EXPECT_EQ(v.attachedEffects, nullptr);  // no smoke
    // This takes the track emitters out as well, so the vehicle's slots are set to null next.
    // Otherwise the destruction would reach for emitters that are gone.
    RemoveAllActiveEffects();
    v.exhaustEmitters.assign(v.exhaustEmitters.size(), nullptr);
    v.leftDustEmitters.assign(v.leftDustEmitters.size(), nullptr);
    v.rightDustEmitters.assign(v.rightDustEmitters.size(), nullptr);
    // Emptied so that a share found for the building can come from the fatal hit alone.
    ClearDelayedDamage();
    MapObject* building = AddBuilding(shots_fixtures::kPlainBuilding, 400.0f, 0.0f);
    v.TakeDamage(600.0f, 0.0f);
    EXPECT_EQ(v.state, kVehicleWreckState);
    // The list was emptied above, so a single explosion system would show here.
    EXPECT_EQ(CountKind(EffectKindEmitter), 0u);
    EXPECT_EQ(CountKind(EffectKindDebris), 1u);
    // The building's delayed share: the blast's centre was the vehicle's
    // position, 400 away in a radius of 600, not "cm" above it.
    const DelayedDamage* hit = nullptr;
    for (const DelayedDamage* node : DelayedNodes())
        if (node->building == building) hit = node;
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->direction.y, 0.0f, 1e-3f);
    EXPECT_EQ(TheMissionState.score, 150u);
}

TEST_F(VehicleDamage, ADestroyObjectiveOnTheVehicleCompletesOnceAndLeavesTheList) {
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry);
    auto* objective = new Objective;
    objective->kind = ObjectiveDestroy;
    objective->targetEntry = entry;
    TheObjectives.Append(objective);
    // The hit brings 150 for the vehicle and 1000 for the objective. The objective pointer is not
    // used after this, since the objective leaves the list.
    v.TakeDamage(2000.0f, 0.0f);
    EXPECT_EQ(TheMissionState.score, 150u + 1000u);
    EXPECT_EQ(TheObjectives.count, 0u);
    v.TakeDamage(2000.0f, 0.0f);
    EXPECT_EQ(TheMissionState.score, 150u + 1000u);
}

// The share sets the length of the burn, 1000 ms / 0.25 = 4000 ms, and the amount is spread over
// it: 800 / 4000 = 0.2 per ms. Nothing is taken at the moment of the hit.
TEST_F(VehicleDamage, PhosphorusSpreadsOverTheEntrysBurn) {
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry);
    v.TakeDamage(800.0f, 0.25f);
    EXPECT_EQ(entry->burnTime, 4000u);
    EXPECT_FLOAT_EQ(entry->burnRate, 0.2f);
    EXPECT_EQ(v.health, kLife);
    // 50 frames of 20 ms are 1000 ms, which cost 1000 * 0.2 = 200 health and leave 3000 ms.
    for (int frame = 0; frame < 50; ++frame) entry->Update();
    EXPECT_EQ(entry->burnTime, 3000u);
    EXPECT_NEAR(v.health, kLife - 200.0f, 1e-3f);
    // The longer time wins and the amounts add up: 3000 * 0.2 = 600 is still owed, and (600 + 900)
    // / 3000 = 0.5 per ms.
    v.TakeDamage(900.0f, 0.5f);  // 2000 ms is shorter: the 3000 left carry 600 + 900
    EXPECT_EQ(entry->burnTime, 3000u);
    EXPECT_FLOAT_EQ(entry->burnRate, 0.5f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Shares that give no usable time take the whole amount at once: 2000 would burn for half a
    // millisecond, which is 0 in whole ones, infinity gives 0 too, and zero, a negative or an
    // undefined share gives no length at all.
    for (float share : {2000.0f, 0.0f, -1.0f, nan, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(share);
        VehicleEntry* other = nullptr;
        Vehicle& w = AddCombatTank(1000.0f, 0.0f, &other);
        w.TakeDamage(100.0f, share);
        EXPECT_EQ(w.health, kLife - 100.0f);
        EXPECT_EQ(other->burnTime, 0u);
        // An undefined rate left behind would spoil the health at the next burn.
        EXPECT_FALSE(std::isnan(other->burnRate));
    }
    // Without an entry to burn on, at once.
    Vehicle& loose = MakeVehicle();
    // MakeVehicle gives a vehicle without an entry in the world, and the burn time and rate live
    // in the entry.
    loose.TakeDamage(100.0f, 0.25f);
    EXPECT_EQ(loose.health, kLife - 100.0f);
    // An undefined amount changes nothing.
    loose.TakeDamage(nan, 0.0f);
    EXPECT_EQ(loose.health, kLife - 100.0f);
}

TEST_F(VehicleDamage, AnIndestructibleTypeSurvivesEverything) {
    InstallCombatTank(combat_fixtures::kIndestructibleType);
    ASSERT_EQ(TheEffectDefinitions.vehicles[combat_fixtures::kIndestructibleType].damage->vida, -1.0f);
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry, combat_fixtures::kIndestructibleType);
    // Health starts at -1, which is already below zero, so the usual test for destruction must
    // leave this type out.
    ASSERT_EQ(v.health, -1.0f);
    // A shot, a blast's delayed damage, the mine's 100000, deep water, burning.
    Vehicle& shooter = MakeVehicle(kTankType, 0.0f, 2000.0f);
    Fire(ProjectileAP, {0.0f, kFlatHeight + 30.0f, 1500.0f}, {0.0f, 0.0f, -1.0f}, &shooter);
    FramesUntilImpact();
    Blast(0, v.x, v.y, v.z, 1.0f, 500.0f, 5000.0f, 100);
    // A blast's damage arrives later, so frames have to pass before it can be said to have done
    // nothing.
    for (int frame = 0; frame < 100; ++frame) UpdateDelayedDamage();
    v.TakeDamage(100000.0f, 0.0f);
    v.CheckDrowning(v.y + 10000.0f);
    entry->burnTime = 1000;
    entry->burnRate = 10.0f;
    // 60 frames are 1200 ms, longer than the burn of 1000 ms, which would have taken 10000 health
    // in all.
    for (int frame = 0; frame < 60; ++frame) entry->Update();
    EXPECT_EQ(v.health, -1.0f);
    EXPECT_NE(v.state, kVehicleWreckState);
    EXPECT_EQ(TheMissionState.score, 0u);
}

// The limits lie at 700 and 400: 700 gives no smoke, below it the light one starts, 400 itself
// already has the heavy one, and at 0 there is none. The player's vehicle has its own set of
// systems.
TEST_F(DamageSmoke, TheLevelOfHealthChoosesTheSmoke) {
    struct Row {
        float health;
        const char* ai;
        const char* player;
    };
    const std::vector<Row> rows = {
        {700.0f, nullptr, nullptr},
        {699.9f, "Vehiculo_danyo1", "Personaje_danyo1"},
        {401.0f, "Vehiculo_danyo1", "Personaje_danyo1"},
        {400.0f, "Vehiculo_danyo2", "Personaje_danyo2"},
        {0.5f, "Vehiculo_danyo2", "Personaje_danyo2"},
        {0.0f, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        for (bool player : {false, true}) {
            SCOPED_TRACE(std::to_string(row.health) + (player ? " player" : " AI"));
            // The tanks of earlier rounds stay in the world, so their effects are cleared before
            // the next one is added.
            RemoveAllActiveEffects();
            Vehicle& v = AddCombatTank(0.0f, 0.0f);
            if (player) MakePlayer(v);
            else PlayerVehicleEntry = nullptr;
            // Health is set directly, since TakeDamage could not reach exact limits such as 699.9
            // without rounding, and the smoke is then asked for by hand.
            v.health = row.health;
            v.UpdateDamageSmoke();
            const char* expected = player ? row.player : row.ai;
            // No smoke is a null name, which is turned into an empty string for the comparison.
            EXPECT_EQ(v.damageSmoke ? std::string(v.damageSmoke) : "", expected ? expected : "");
            const std::vector<EmitterChain*> nodes = Chain(v);
            ASSERT_EQ(nodes.size(), expected ? 5u : 0u);
            for (size_t i = 0; i < nodes.size(); ++i) {
                // Newest first: 5 at the head.
                EXPECT_EQ(nodes[i]->GetEmitter()->definition->name, std::string(expected) + "_" + std::to_string(5 - i));
                // A kept node stays when its emitter finishes, and the emitter is not the list's
                // to delete, since the node still points at it.
                EXPECT_EQ(nodes[i]->keep, 1);
                EXPECT_EQ(nodes[i]->GetEmitter()->autoDelete, 0);
            }
        }
    }
}

// The smoke is tied to the level, not to the hit. Each change of level adds a group of five and
// releases the one before it; the released nodes stay in the chain until their emitters finish.
TEST_F(DamageSmoke, OnlyAChangeOfLevelRenewsTheSmoke) {
    Vehicle& v = AddCombatTank(0.0f, 0.0f);
    // 1000 - 350 = 650, the light smoke.
    v.TakeDamage(350.0f, 0.0f);
    const std::vector<EmitterChain*> first = Chain(v);
    ASSERT_EQ(first.size(), 5u);
    std::vector<ParticleEmitter*> firstEmitters;
    for (EmitterChain* node : first) firstEmitters.push_back(node->GetEmitter());
    const uint32_t listed = TheActiveEffects.count;
    v.TakeDamage(10.0f, 0.0f);  // 640: the same level
    // 640 + 5 = 645, still between 400 and 700, so the call below has nothing to do.
    v.health += 5.0f;            // the health pick-up's call, within the level
    v.UpdateDamageSmoke();
    EXPECT_EQ(TheActiveEffects.count, listed);
    EXPECT_EQ(Chain(v).size(), 5u);

    v.TakeDamage(300.0f, 0.0f);  // 345: the heavy smoke
    const std::vector<EmitterChain*> both = Chain(v);
    // The new five stand in front and the old five follow in their former order, so old emitter i
    // is now at 5 + i.
    ASSERT_EQ(both.size(), 10u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(both[i]->keep, 1);
        EXPECT_EQ(both[i]->GetEmitter()->definition->name, "Vehiculo_danyo2_" + std::to_string(5 - i));
        // Released and silent, but not yet unlinked, as UpdateAttachedEffects has not run.
        EXPECT_EQ(both[5 + i]->keep, 0);
        EXPECT_EQ(both[5 + i]->GetEmitter(), firstEmitters[i]);
        EXPECT_EQ(firstEmitters[i]->emissionFactor, 0.0f);
    }
    // The pick-up that lifts it back a level renews it once.
    v.health = 650.0f;
    // Going up counts as a change just as going down does: 345 to 650 starts a third group, 5 + 5
    // + 5 = 15.
    v.UpdateDamageSmoke();
    EXPECT_EQ(Chain(v).size(), 15u);
    v.UpdateDamageSmoke();
    EXPECT_EQ(Chain(v).size(), 15u);
    v.health = 900.0f;  // healed: the smoke fades, none starts
    v.UpdateDamageSmoke();
    // Still 15, because nothing here removes finished nodes. What changed is that no node is kept
    // any longer.
    EXPECT_EQ(Chain(v).size(), 15u);
    for (EmitterChain* node : Chain(v)) EXPECT_EQ(node->keep, 0);
}

// Health sinks a little in every frame here, so smoke renewed by each loss instead of by each
// level would add five emitters per frame and soon flood the list.
TEST_F(DamageSmoke, BurningAndShallowWaterKeepTheEffectListSmall) {
    for (bool drowning : {true, false}) {
        SCOPED_TRACE(drowning ? "shallow water" : "burning");
        RemoveAllActiveEffects();
        world_->Clear();
        VehicleEntry* entry = nullptr;
        Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry);
        const float height = v.modelBounds.max_y - v.modelBounds.min_y;
        ASSERT_GT(height, 0.0f);
        if (drowning) {
            // Water up to 0.4 of the hull's height lies in the band that drains slowly. Deep water
            // would destroy the tank within a few frames.
            TheLevel.seaLevel = static_cast<int32_t>(kFlatHeight + 0.4f * height);
        } else {
            // The sea is put far below the ground so that burning is the sole loss: 0.07 * 10000
            // ms = 700, leaving about 300.
            TheLevel.seaLevel = -10000;
            entry->burnTime = 10000;
            entry->burnRate = 0.07f;
        }
        uint32_t most = 0;
        for (int frame = 0; frame < 500; ++frame) {  // 10 s of 20 ms frames
            entry->Update();
            // Faded effects leave the list in this call; without it the greatest count would
            // measure all that were ever started.
            UpdateActiveEffects(0);
            most = std::max(most, TheActiveEffects.count);
        }
        // The bound is looser than the heavy smoke's limit of 400.
        EXPECT_LT(v.health, 500.0f);  // it went through both levels
        EXPECT_GT(v.health, 0.0f);
        // The track emitters, at most three smoke levels of five, and the fading.
        EXPECT_LE(most, 3u + 15u);
        EXPECT_LE(Chain(v).size(), 10u);
    }
    // The level is global, so the sea goes back to 0 for the tests that follow.
    TheLevel.seaLevel = 0;
}

// Each pose is compared with the direction at spawning, not with the pose before it, so an error
// that built up from one update to the next would show.
TEST_F(AttachedEffects, EmittersRideOnTheHull) {
    Vehicle& v = AddCombatTank(0.0f, 0.0f);
    v.TakeDamage(500.0f, 0.0f);
    ASSERT_EQ(Chain(v).size(), 5u);
    ParticleEmitter* e = Chain(v)[0]->GetEmitter();
    const Matrix4 cm = CentreRotation();
    // Spawned along "cm"'s up axis with y negated.
    const Vector3 spawned{cm.m[4], -cm.m[5], cm.m[6]};
    EXPECT_TRUE(NearVector(e->direction, spawned, 1e-5f));

    struct Pose {
        float dx, dz, yaw;
    };
    // The first two poses move without turning, the third turns on the spot and the last does
    // both, which separates a fault in the position from one in the rotation.
    for (const Pose& pose : {Pose{10000.0f, 0.0f, 0.0f}, Pose{-3000.0f, 2500.0f, 0.0f}, Pose{0.0f, 0.0f, 1.2f},
                             Pose{500.0f, -700.0f, -2.5f}}) {
        SCOPED_TRACE(pose.yaw);
        v.x = pose.dx;
        v.z = pose.dz;
        v.orientation = Yaw(pose.yaw);
        v.UpdateAttachedEffects();
        // "cm" lies straight above the vehicle's origin, so a turn about y leaves this offset as
        // it is.
        const Vector3 centre = Turned({0.0f, combat_fixtures::kCentreHeight, 0.0f}, v.orientation);
        EXPECT_TRUE(NearVector(e->origin, {v.x + centre.x, v.y + centre.y, v.z + centre.z}, 1e-2f));
        // The direction keeps its place on the hull: the same wherever the
        // vehicle stands, turned with it.
        EXPECT_TRUE(NearVector(e->direction, Turned(spawned, v.orientation), 1e-4f));
    }
}

// All three chosen emitters are finished, and keep alone decides which nodes go. The head and a
// node between two others are released, so both ways of unlinking are run, with a kept node
// between them.
TEST_F(AttachedEffects, FinishedUnkeptNodesLeaveAndKeptOnesStay) {
    Vehicle& v = AddCombatTank(0.0f, 0.0f);
    v.TakeDamage(500.0f, 0.0f);
    std::vector<EmitterChain*> nodes = Chain(v);
    ASSERT_EQ(nodes.size(), 5u);
    ParticleEmitter* releasedHead = nodes[0]->GetEmitter();
    ParticleEmitter* releasedMiddle = nodes[2]->GetEmitter();
    ParticleEmitter* kept = nodes[1]->GetEmitter();
    nodes[0]->keep = 0;
    nodes[2]->keep = 0;
    for (ParticleEmitter* e : {releasedHead, releasedMiddle, kept}) e->finished = 1;
    v.UpdateAttachedEffects();
    nodes = Chain(v);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->GetEmitter(), kept);
    // Unlinking hands the emitter over to the effect list, which may delete it from now on.
    EXPECT_EQ(releasedHead->autoDelete, 1);
    EXPECT_EQ(releasedMiddle->autoDelete, 1);
    EXPECT_EQ(kept->autoDelete, 0);
    // The list deletes the released ones once they end (they ended already).
    const uint32_t before = TheActiveEffects.count;
    releasedHead->emissionFactor = releasedMiddle->emissionFactor = 0.0f;
    for (int frame = 0; frame < 40; ++frame) UpdateActiveEffects(0);
    // At least the two released ones must be gone; others may have ended in the same 40 frames.
    EXPECT_LE(TheActiveEffects.count, before - 2);
    EXPECT_EQ(Chain(v).size(), 3u);
}

TEST_F(AttachedEffects, AHitsImpactSystemsRideOnTheHullUntilTheyEnd) {
    Vehicle& target = AddCombatTank(0.0f, 0.0f);
    // This also lies far above 700, so no damage smoke joins the impact systems in the chain.
    target.health = 1.0e6f;  // the hit must not destroy it
    Vehicle& shooter = MakeVehicle(kTankType, 0.0f, 3000.0f);
    // The shot starts between shooter and target and flies along -z to the tank at the origin.
    Fire(ProjectileAP, {0.0f, kFlatHeight + 30.0f, 2000.0f}, {0.0f, 0.0f, -1.0f}, &shooter);
    ASSERT_GT(FramesUntilImpact(), 0);
    std::vector<EmitterChain*> nodes = Chain(target);
    ASSERT_GE(nodes.size(), 5u);
    uint32_t impacts = 0;
    for (EmitterChain* node : nodes)
        if (node->keep == 0 && node->GetEmitter()->definition->name.rfind("Impacto_metal_", 0) == 0) ++impacts;
    EXPECT_EQ(impacts, 5u);
    // New nodes go in at the head, so the last one is the oldest.
    ParticleEmitter* first = nodes.back()->GetEmitter();
    const Vector3 was = first->origin;
    // The hull moves without turning, so the emitter's origin must move by the same 800 on x.
    target.x += 800.0f;
    target.UpdateAttachedEffects();
    EXPECT_NEAR(first->origin.x, was.x + 800.0f, 1e-2f);
    // 5000 ms lives: after 6 s every impact node is gone, and so are their emitters.
    for (int frame = 0; frame < 300; ++frame) {
        // Effects advance first, so an emitter that ends in this frame loses its node in the same
        // frame.
        UpdateActiveEffects(0);
        target.UpdateAttachedEffects();
    }
    for (EmitterChain* node : Chain(target)) EXPECT_EQ(node->keep, 1);
    EXPECT_EQ(CountNamed("Impacto_metal_1"), 0u);
}

TEST_F(Drowning, TheDepthSetsTheLoss) {
    struct Row {
        float water, health, loss;
    };
    // modelBounds 200 high, the vehicle at y 100; 20 ms frames.
    const std::vector<Row> rows = {
        {250.0f, 1000.0f, 200.0f}, {180.0f, 1000.0f, 2.0f}, {180.0f, 100.0f, 1.0f}, {150.0f, 1000.0f, 0.0f}};
    // The depth counts as a share of the hull's height: 150 / 200 = 0.75 costs 200 in a single
    // frame, 80 / 200 = 0.4 costs 2 at full health and 1 at 100, and 50 / 200 = 0.25 costs
    // nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.water);
        Vehicle& v = MakeWadingVehicle(row.health);
        v.CheckDrowning(row.water);
        EXPECT_NEAR(v.health, row.health - row.loss, 1e-4f);
    }
}

TEST_F(Drowning, APauseStopsDrowningAndBurning) {
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry);
    entry->burnTime = 1000;
    entry->burnRate = 1.0f;
    TheLevel.seaLevel = 100000;
    TheMissionState.paused = 1;
    for (int frame = 0; frame < 10; ++frame) entry->Update();
    // Called directly as well, so the pause has to be honoured in here and not just in the entry's
    // update.
    v.CheckDrowning(100000.0f);
    EXPECT_EQ(v.health, kLife);
    EXPECT_EQ(entry->burnTime, 1000u);
    TheMissionState.paused = 0;
    // The same call without the pause takes 200, which proves that the water was deep enough all
    // along.
    v.CheckDrowning(100000.0f);
    EXPECT_EQ(v.health, kLife - 200.0f);
    TheLevel.seaLevel = 0;
}

// A barge on water deeper than itself rides on the surface, level, and
// keeps its health; a tank beside it in the same water drowns.
TEST_F(Drowning, ABargeFloatsWhereATankDrowns) {
    VehicleEntry* bargeEntry = nullptr;
    VehicleEntry* tankEntry = nullptr;
    // The class belongs to the type's physics, which both vehicles share, so it is switched for
    // the barge and put back before the tank is added. The barge must not be updated after that,
    // or it would be treated as a tank.
    const int32_t tankClass = Physics().Vehiculo;
    Physics().Vehiculo = VehicleClassBarge;
    Vehicle& barge = AddCombatTank(0.0f, 0.0f, &bargeEntry);
    TheLevel.seaLevel = 1000;
    for (int frame = 0; frame < 10; ++frame) bargeEntry->Update();
    EXPECT_FLOAT_EQ(barge.y, 1000.0f);
    // Element 5 is the y part of the hull's up axis; 1 means that it stands level.
    EXPECT_NEAR(barge.orientation.m[5], 1.0f, 1e-5f);
    EXPECT_EQ(barge.health, kLife);
    Physics().Vehiculo = tankClass;
    Vehicle& tank = AddCombatTank(1500.0f, 0.0f, &tankEntry);
    tankEntry->Update();
    // The tank stays below the surface instead of being lifted to it, and a single frame already
    // costs it health.
    EXPECT_LT(tank.y, 1000.0f);
    EXPECT_LT(tank.health, kLife);
    TheLevel.seaLevel = 0;
}

}  // namespace
