// What a vehicle's hull meets in the object world on a flat core: houses,
// walls, fences and other vehicles that block it and push it back, the
// pick-ups the player takes, and mines.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "motion_fixtures.h"

namespace {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::Near;

constexpr ObjectId kHouse = MakeObjectId(MapObjectClassBuilding, 0);
constexpr ObjectId kWall = MakeObjectId(MapObjectClassWall, 4);    // "wallstone 1"
constexpr ObjectId kFence = MakeObjectId(MapObjectClassWall, 15);  // "woodfence"

class VehicleContacts : public motion_fixtures::ContactTest {
protected:
    // A house 600 wide whose south face stands at z = -400.
    MapObject& PlaceHouse() {
        InstallObjectModel(kHouse, {-300, 0, -200}, {300, 300, 200});
        return PlaceObject(kHouse, 0.0f, -600.0f);
    }
    // A wall across the tank's front face (z = -250).
    MapObject& PlaceWallAcrossTheFront(ObjectId id = kWall) {
        InstallObjectModel(id, {-300, 0, -10}, {300, 80, 10});
        return PlaceObject(id, 0.0f, -250.0f);
    }
};

TEST_F(VehicleContacts, AHouseStopsTheVehicleAndPushesItBack) {
    PlaceHouse();
    // Without mass the speed stays as it is until the contact.
    Physics().Masa = 0.0f;
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.speed = 0.5f;
    float lastZ = v.z;
    int frame = 0;
    while (v.speed != 0.0f && frame < 100) {
        lastZ = v.z;
        Frame(v);
        ++frame;
    }
    ASSERT_LT(frame, 100) << "never reached the house";
    // Stopped in the frame of contact, where the frame began.
    EXPECT_EQ(v.z, lastZ);
    EXPECT_EQ(v.lateralSpeed, 0.0f);
    EXPECT_TRUE(Near(v.repulsionSpeed, -0.15, 1e-6));
    const float bounce[] = {-0.11f, -0.07f, -0.03f, 0.0f};
    for (float expected : bounce) {
        const float z = v.z;
        Frame(v);
        EXPECT_NEAR(v.repulsionSpeed, expected, 1e-6f);
        if (expected != 0.0f) {
            EXPECT_GT(v.z, z) << "backwards";
        }
        EXPECT_EQ(v.speed, 0.0f);
    }
}

TEST_F(VehicleContacts, AVehiclePressedAgainstAWallCanBackAway) {
    PlaceWallAcrossTheFront();
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    ContactRecord* touching = v.ProbeContacts();
    ASSERT_NE(touching, nullptr) << "the fixture touches";
    delete touching;
    v.back = v.right = 1;
    const float z = v.z;
    Frame(v);
    // The move leads away from every face: it stands, the turn does not.
    EXPECT_GT(v.z, z);
    EXPECT_EQ(v.heading, 0.0f);
    EXPECT_LT(v.speed, 0.0f);
    EXPECT_EQ(v.repulsionSpeed, 0.0f);
}

TEST_F(VehicleContacts, ATurnInPlaceAgainstAWallIsUndone) {
    PlaceWallAcrossTheFront();
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.right = 1;
    for (int i = 0; i < 5; ++i) {
        Frame(v);
        EXPECT_EQ(v.heading, 0.0f) << i;
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
    }
    EXPECT_GT(v.turnValue, 0.0f);
}

TEST_F(VehicleContacts, AnotherVehicleBlocksAsAHouseDoes) {
    VehicleEntry* other = world_->AddVehicle(0, kTankType, 0, 0.0f, 0.0f, -700.0f, 0.0f);
    ASSERT_NE(other, nullptr);
    Physics().Masa = 0.0f;
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.speed = 0.5f;
    TheMissionState.aimYaw = 0.25f;
    int frame = 0;
    while (v.speed != 0.0f && frame < 100) {
        Frame(v);
        ++frame;
    }
    ASSERT_LT(frame, 100);
    EXPECT_TRUE(Near(v.repulsionSpeed, -0.15, 1e-6));
    // Put back within a frame's move of the other's rear.
    EXPECT_LE(v.z - 250.0f, other->vehicle->z + 250.0f + 10.0f);
    EXPECT_GT(v.z - 250.0f, other->vehicle->z + 250.0f);
    EXPECT_EQ(TheMissionState.aimYaw, 0.25f);
}

TEST_F(VehicleContacts, AFenceThatTakesNoCollisionDamageBlocks) {
    DefineCollisionReserve(kFence, 10.0f);
    MapObject& fence = PlaceWallAcrossTheFront(kFence);
    ASSERT_EQ(fence.collisionResistance, 10.0f);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = 1;
    Frames(v, 3);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(fence.collisionResistance, 10.0f);
    EXPECT_FALSE(fence.IsDestroyed());
}

TEST_F(VehicleContacts, PickUpsGiveTheirSupplyUpToTheCap) {
    TheBattleSettings.difficulty = DifficultyMedium;
    struct Case {
        const char* name;
        uint32_t index;
        float before, after;
    } cases[] = {
        {"AP", 0, 95, 99}, {"fuel", 1, 50, 50}, {"HE", 2, 10, 16}, {"PH", 3, 98, 99},
        {"health", 4, 9900, 10000}, {"HVAP", 5, 8, 9}, {"air strikes", 6, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId id = MakeObjectId(MapObjectClassItem, c.index);
        InstallObjectModel(id, {-20, 0, -20}, {20, 40, 20});
        MapObject& item = PlaceObject(id, 0.0f, -250.0f);
        Vehicle& v = MakeVehicle();
        MakePlayer(v);
        v.roundsAP = v.roundsHE = v.roundsPH = v.roundsHVAP = v.airStrikes = 0;
        v.fuel = v.health = 0.0f;
        float* floats[] = {nullptr, &v.fuel, nullptr, nullptr, &v.health, nullptr, nullptr};
        int32_t* ints[] = {&v.roundsAP, nullptr, &v.roundsHE, &v.roundsPH, nullptr, &v.roundsHVAP, &v.airStrikes};
        if (floats[c.index]) *floats[c.index] = c.before;
        else *ints[c.index] = static_cast<int32_t>(c.before);
        // Already on this ground's dust: no new emitters this frame.
        std::fill(v.leftDustState.begin(), v.leftDustState.end(), 0);
        std::fill(v.rightDustState.begin(), v.rightDustState.end(), 0);
        Objective* supply = TheObjectives.Append(new Objective{});
        supply->kind = ObjectiveGetSupply;
        supply->targetObject = &item;
        const uint32_t effects = TheActiveEffects.count;
        v.forward = 1;
        Frame(v);
        const float after = floats[c.index] ? *floats[c.index] : static_cast<float>(*ints[c.index]);
        EXPECT_EQ(after, c.after);
        EXPECT_TRUE(item.IsDestroyed());
        EXPECT_LT(v.z, 0.0f) << "the vehicle keeps its new position";
        EXPECT_EQ(supply->done, 1u) << "the Get Supply objective on the pick-up";
        EXPECT_EQ(TheActiveEffects.count, effects + 5) << "the pick-up's five systems";
        const std::vector<int32_t> channels = audio_.ChannelsOf(68);
        ASSERT_FALSE(channels.empty());
        EXPECT_EQ(audio_.VolumeOf(channels.back()), 64);
        EXPECT_EQ(audio_.PanOf(channels.back()), 128);
        // The next case starts from a clean world.
        world_->Clear();
        for (uint32_t ch = 0; ch < kEffectChannels; ++ch) StopSample(static_cast<int32_t>(ch));
    }
}

// The amounts of "VALOR_ITEMS" are a user's to set: at the ends of the
// 32-bit range a pick-up still gives at most its cap, and takes a count no
// lower than 0.
TEST_F(VehicleContacts, PickUpsOfExtremeAmountsStopAtTheCapOrAtZero) {
    TheBattleSettings.difficulty = DifficultyHard;
    ThePlayerSupplies.health = 8000.0f;  // the mission's maximum health
    struct Case {
        int32_t amount;
        float after[7];  // AP, fuel, HE, PH, health, HVAP, air strikes
    } const cases[] = {
        {std::numeric_limits<int32_t>::max(), {99, 200, 99, 99, 8000, 9, 9}},
        {std::numeric_limits<int32_t>::min(), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PickupValues& amounts = ThePickupValues[DifficultyHard];
        amounts.ap = amounts.he = amounts.ph = amounts.hvap = amounts.airStrikes = c.amount;
        amounts.health = amounts.fuel = static_cast<float>(c.amount);
        for (uint32_t index = 0; index < 7; ++index) {
            SCOPED_TRACE(std::to_string(c.amount) + ", pick-up " + std::to_string(index));
            const ObjectId id = MakeObjectId(MapObjectClassItem, index);
            InstallObjectModel(id, {-20, 0, -20}, {20, 40, 20});
            PlaceObject(id, 0.0f, -250.0f);
            Vehicle& v = MakeVehicle();
            MakePlayer(v);
            v.roundsAP = v.roundsHE = v.roundsPH = v.roundsHVAP = v.airStrikes = 5;
            v.fuel = 100.0f;
            v.health = 4000.0f;
            std::fill(v.leftDustState.begin(), v.leftDustState.end(), 0);
            std::fill(v.rightDustState.begin(), v.rightDustState.end(), 0);
            v.forward = 1;
            Frame(v);
            const float counts[7] = {float(v.roundsAP), v.fuel,   float(v.roundsHE),  float(v.roundsPH),
                                     v.health,          float(v.roundsHVAP), float(v.airStrikes)};
            EXPECT_EQ(counts[index], c.after[index]);
            world_->Clear();
            for (uint32_t ch = 0; ch < kEffectChannels; ++ch) StopSample(static_cast<int32_t>(ch));
        }
    }
}

TEST_F(VehicleContacts, AnAIVehicleIsBlockedByAPickUp) {
    const ObjectId id = MakeObjectId(MapObjectClassItem, 0);
    InstallObjectModel(id, {-20, 0, -20}, {20, 40, 20});
    MapObject& item = PlaceObject(id, 0.0f, -250.0f);
    Objective* supply = TheObjectives.Append(new Objective{});
    supply->kind = ObjectiveGetSupply;
    supply->targetObject = &item;
    Vehicle& player = MakeVehicle(kTankType, 3000.0f, 0.0f);
    MakePlayer(player);
    Vehicle& v = MakeVehicle();
    v.drivePower = 5.0f;  // still rolling on from its last command
    v.speed = 0.3f;
    v.Update();
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.speed, 0.0f);
    EXPECT_FALSE(item.IsDestroyed());
    EXPECT_EQ(supply->done, 0u);
    EXPECT_TRUE(audio_.ChannelsOf(68).empty());
}

TEST_F(VehicleContacts, AMineDestroysTheVehicleAndItself) {
    InstallObjectModel(kMineObjectId, {-20, 0, -20}, {20, 10, 20});
    DefineCollisionReserve(kMineObjectId, 50.0f);
    MapObject& mine = PlaceObject(kMineObjectId, 0.0f, -250.0f);
    ASSERT_EQ(mine.collisionResistance, 50.0f);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    Matrix4 marker;
    SetIdentityMatrix(marker);
    marker.m[13] = 77.0f;
    SetWorldMatrix(marker);
    v.forward = v.right = 1;
    Objective* reach = TheObjectives.Append(new Objective{});
    reach->kind = ObjectiveGoTo;
    reach->targetZone = TheTriggerZones.AddZone(0.0f, 0.0f, 1000.0f, 1000.0f);
    Frame(v);
    EXPECT_EQ(v.state, kVehicleWreckState);
    EXPECT_TRUE(mine.IsDestroyed());
    EXPECT_EQ(mine.collisionResistance, 0.0f);
    EXPECT_EQ(TheMissionState.shakeATarget, 6.0f);
    EXPECT_EQ(TheMissionState.shakeBTarget, 6.0f);
    EXPECT_NE(v.hullTurn, 0.0f) << "the update ended before the turn was cleared";
    EXPECT_EQ(reach->done, 0u) << "nor were the hooks called";
    EXPECT_FALSE(audio_.ChannelsOf(31).empty());
    Matrix4 world;
    GetWorldMatrix(world);
    EXPECT_EQ(world.m[13], 77.0f);
    // An AI vehicle dies on a mine too, and shakes no camera.
    TheMissionState.shakeATarget = TheMissionState.shakeBTarget = 0.0f;
    MapObject& second = PlaceObject(kMineObjectId, 2000.0f - 600.0f, -250.0f);
    Vehicle& ai = MakeVehicle(kTankType, 2000.0f - 600.0f, 0.0f);
    ai.speed = 0.3f;
    ai.drivePower = 5.0f;
    ai.Update();
    EXPECT_EQ(ai.state, kVehicleWreckState);
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_EQ(TheMissionState.shakeATarget, 0.0f);
}

// The mine's blast at its place (radius 250, amount 1000, kind 100, which
// no factor but "AfectaExpansiva" scales) reaches the soldiers and vehicles
// within 250 of it and no one farther: a soldier there is blown up at once,
// a vehicle gets its share later by its distance. Each distance in a world
// of its own; the vehicle stands north of the mine, turned across, clear of
// the tank that drives onto it.
TEST_F(VehicleContacts, AMinesBlastReachesSoldiersAndVehiclesWithin250) {
    InstallObjectModel(kMineObjectId, {-20, 0, -20}, {20, 10, 20});
    DefineCollisionReserve(kMineObjectId, 50.0f);
    DamageBlock& vehicles = types_.DefineVehicle(kTankType);
    vehicles.afectaExpansiva = 0.5f;
    // A shell's or an aircraft's blast would be scaled to nothing.
    vehicles.afectaAP = vehicles.afectaHE = vehicles.afectaPH = vehicles.afectaAvion = 0.0f;
    struct Case {
        float distance;
        bool reached;
        int32_t amount;  // int((1 - d^2 / 250^2) * 1000) * 0.5
    } const cases[] = {{240.0f, true, 39}, {249.0f, true, 3}, {251.0f, false, 0}, {260.0f, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        world_->Clear();
        TheLevelSoldiers.DeleteAll();
        ClearDelayedDamage();
        PlaceObject(kMineObjectId, 0.0f, -250.0f);
        Soldier* soldier = SpawnSoldier(TheLevelSoldiers, {c.distance, kFlatHeight, -250.0f}, 1, {}, nullptr);
        VehicleEntry* near = world_->AddVehicle(kTankType, kTankType, 0, 0.0f, kFlatHeight, -250.0f - c.distance, 0.0f);
        SetIdentityMatrix(near->vehicle->orientation);
        RotateMatrixY(near->vehicle->orientation, 1.5707964f);
        near->UpdateBoxes();
        Vehicle& v = MakeVehicle();
        MakePlayer(v);
        // Its hull's front face touches the mine: the first move meets it.
        v.forward = v.right = 1;
        Frame(v);
        ASSERT_EQ(v.state, kVehicleWreckState) << "the tank never reached the mine";
        EXPECT_EQ(soldier->hit, c.reached ? 3 : 0);
        const DelayedDamage* share = nullptr;
        for (const DelayedDamage* node = TheDelayedDamage.head; node; node = node->next)
            if (node->entry == near) share = node;
        ASSERT_EQ(share != nullptr, c.reached);
        if (share) {
            EXPECT_EQ(share->amount, c.amount);
            EXPECT_NEAR(share->delay, c.distance / 250.0f, 1e-4f);
        }
    }
    TheLevelSoldiers.DeleteAll();
    ClearDelayedDamage();
}

TEST_F(VehicleContacts, NothingInTheWayLeavesTheMoveAlone) {
    PlaceHouse();
    Vehicle& v = MakeVehicle(kTankType, 1200.0f, 0.0f);
    MakePlayer(v);
    v.forward = 1;
    Frames(v, 50);
    EXPECT_TRUE(Near(v.z, -346.33341, 1e-5));
    EXPECT_EQ(v.repulsionSpeed, 0.0f);
    // An aircraft never probes.
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallTank(kAirStrikeVehicleType);
    auto& plane = *vehicles_.emplace_back(std::make_unique<Vehicle>(kAirStrikeVehicleType, 0, 0.0f, 100.0f, -300.0f, 0.0f));
    plane.speed = 0.5f;
    plane.Update();
    EXPECT_LT(plane.z, -300.0f);
}

}  // namespace
