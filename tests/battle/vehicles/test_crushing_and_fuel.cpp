// What the hull's contacts do on a flat core: walls, props and plants that
// the collisions wear down until they break and the vehicle drives through,
// a sample fuel barrel bursting when it is crushed, and the fuel pick-up
// filling the tank up to its cap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/DamageModel.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/display/DisplayDevice.h"
#include "motion_fixtures.h"

namespace {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;

class HullContacts : public motion_fixtures::ContactTest {
protected:
    // A box model for the object type, 600 wide across x and 20 deep.
    void InstallSlab(ObjectId id) { InstallObjectModel(id, {-300, 0, -10}, {300, 80, 10}); }
};

// A wall, a prop and a plant across the tank's front face, each with a
// reserve of exactly two pushes' collision damage: the first push leaves
// one, the second none, and both times the object stands and the tank is
// put back and bounced; only the third, which takes the reserve below 0,
// breaks the object, and the tank keeps the move of that frame.
TEST_F(HullContacts, AnObjectBreaksOnlyOnceItsCollisionReserveFallsBelowZero) {
    // Without mass the speed stays as it is given; a push is one frame at
    // 0.5 from the start.
    Physics().Masa = 0.0f;
    Physics().DanyoColision = 10.0f;
    Physics().UmbralColision = 1e6f;
    const ObjectId ids[] = {MakeObjectId(MapObjectClassWall, 15), MakeObjectId(MapObjectClassProp, 0),
                            MakeObjectId(MapObjectClassPlant, 0)};
    for (ObjectId id : ids) {
        SCOPED_TRACE(ObjectIdClass(id));
        world_->Clear();
        InstallSlab(id);
        Vehicle& v = MakeVehicle();
        MakePlayer(v);
        v.speed = 0.5f;
        const float push = CollisionDamage(ObjectIdClass(id), ObjectIdIndex(id), &v);
        ASSERT_GT(push, 1.0f);
        DefineCollisionReserve(id, 2.0f * push);
        MapObject& object = PlaceObject(id, 0.0f, -250.0f);
        ASSERT_EQ(object.collisionResistance, 2.0f * push);
        const float left[] = {push, 0.0f};
        for (float reserve : left) {
            v.x = v.z = 0.0f;
            v.speed = 0.5f;
            v.repulsionSpeed = 0.0f;
            Frame(v);
            EXPECT_EQ(object.collisionResistance, reserve);
            EXPECT_FALSE(object.IsDestroyed());
            EXPECT_EQ(v.z, 0.0f) << "put back";
            EXPECT_EQ(v.speed, 0.0f);
            EXPECT_NEAR(v.repulsionSpeed, -0.3f * 0.5f, 1e-6f);
        }
        v.x = v.z = 0.0f;
        v.speed = 0.5f;
        v.repulsionSpeed = 0.0f;
        Frame(v);
        EXPECT_TRUE(object.IsDestroyed());
        EXPECT_EQ(object.collisionResistance, 0.0f);
        EXPECT_FLOAT_EQ(v.z, -0.5f * 20.0f) << "through";
        EXPECT_EQ(v.speed, 0.5f);
        EXPECT_EQ(v.repulsionSpeed, 0.0f);
        // Broken, it stands in the way no more.
        Frame(v);
        EXPECT_FLOAT_EQ(v.z, -0.5f * 40.0f);
    }
}

// The map-object type of the name, as an object id.
ObjectId ObjectIdNamed(const char* name) {
    for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
        if (std::strcmp(kMapObjectTypeNames[type], name) != 0) continue;
        uint32_t objectClass = 1;
        while (kMapObjectClassBase[objectClass + 1] <= type) ++objectClass;
        return MakeObjectId(objectClass, type - kMapObjectClassBase[objectClass]);
    }
    ADD_FAILURE() << "no map-object type " << name;
    return 0;
}

// The built game folder's green fuel barrel, with its destruction figures
// as the sample data gives them, crushed by the tank: it starts each of its
// five explosion systems at its place and blasts all round it as far as
// its "Radio_Expansiva", blowing up a soldier within it and giving a
// vehicle within it its share later, and reaching no one farther. Each
// case in a world of its own: the soldier east of the barrel, the vehicle
// north of it, turned across, clear of the tank.
TEST_F(HullContacts, ACrushedSampleFuelBarrelStartsItsFiveSystemsAndBlastsWithinItsRadius) {
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(KORVALE_GAME_FOLDER), 0);
    LoadEffectDefinitions("Textures/");
    const ObjectId barrel = ObjectIdNamed("barril verde");
    const DamageBlock* block = TheEffectDefinitions.objects[ObjectTypeIndex(barrel)].damage;
    ASSERT_NE(block, nullptr);
    const float radius = block->radioExpansiva;
    ASSERT_GT(radius, 20.0f);
    ASSERT_GT(block->danyoExpansiva, 0.0f);
    for (int i = 0; i < kSystemsPerGroup; ++i) ASSERT_NE(block->sistemaExplosion[i], nullptr) << i;
    InstallObjectModel(barrel, {-20, 0, -20}, {20, 60, 20});
    Physics().Masa = 0.0f;
    Physics().DanyoColision = 1000.0f;
    Physics().UmbralColision = 1e6f;
    const float cases[] = {radius - 10.0f, radius - 1.0f, radius + 1.0f, radius + 10.0f};
    for (float distance : cases) {
        const bool reached = distance < radius;
        SCOPED_TRACE(distance);
        world_->Clear();
        TheLevelSoldiers.DeleteAll();
        ClearDelayedDamage();
        RemoveAllActiveEffects();
        MapObject& object = PlaceObject(barrel, 0.0f, -250.0f);
        const Vector3 at = object.position;
        Soldier* soldier = SpawnSoldier(TheLevelSoldiers, {distance, kFlatHeight, -250.0f}, 1, {}, nullptr);
        VehicleEntry* near = world_->AddVehicle(kTankType, kTankType, 0, 0.0f, kFlatHeight, -250.0f - distance, 0.0f);
        SetIdentityMatrix(near->vehicle->orientation);
        RotateMatrixY(near->vehicle->orientation, 1.5707964f);
        near->UpdateBoxes();
        Vehicle& v = MakeVehicle();
        MakePlayer(v);
        v.speed = 0.5f;
        ASSERT_GT(CollisionDamage(MapObjectClassProp, ObjectIdIndex(barrel), &v), object.collisionResistance);
        Frame(v);
        ASSERT_TRUE(object.IsDestroyed()) << "the tank never crushed the barrel";
        // Each system once, started at the barrel.
        for (int i = 0; i < kSystemsPerGroup; ++i) {
            const ParticleSystemDef* system = block->sistemaExplosion[i];
            SCOPED_TRACE(system->name);
            EXPECT_EQ(system->name, "Explosion_barril_" + std::to_string(i + 1));
            int started = 0;
            for (uint32_t slot = 0; slot < TheActiveEffects.count; ++slot) {
                const auto* emitter = dynamic_cast<const ParticleEmitter*>(TheActiveEffects.slots[slot]);
                if (!emitter || emitter->definition != system) continue;
                ++started;
                EXPECT_FLOAT_EQ(emitter->origin.x, at.x);
                EXPECT_FLOAT_EQ(emitter->origin.y, at.y);
                EXPECT_FLOAT_EQ(emitter->origin.z, at.z);
            }
            EXPECT_EQ(started, 1);
        }
        EXPECT_EQ(soldier->hit, reached ? 3 : 0);
        const DelayedDamage* share = nullptr;
        for (const DelayedDamage* node = TheDelayedDamage.head; node; node = node->next)
            if (node->entry == near) share = node;
        ASSERT_EQ(share != nullptr, reached);
        if (share) {
            EXPECT_NEAR(share->delay, distance / radius, 1e-4f);
        }
    }
    TheLevelSoldiers.DeleteAll();
    ClearDelayedDamage();
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
}

// The sample fuel barrels give way to the player's Sherman driven into them
// at its cruising speed: the first contact crushes one at every frame
// length from 60 frames a second to the longest frame, so that a player who
// drives over a barrel sees it burst there and then, not after seconds of
// pushing against it.
TEST_F(HullContacts, ASampleFuelBarrelGivesWayToTheShermanAtItsCruisingSpeed) {
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(KORVALE_GAME_FOLDER), 0);
    LoadEffectDefinitions("Textures/");
    LoadVehiclePhysicsFrom("miscelanea/fisica.kfg", "miscelanea/fisica2.kfg");
    ASSERT_GT(Physics().VelCrucero, 0.0f) << "no sample physics for the Sherman";
    // Without mass the speed stays as it is given.
    Physics().Masa = 0.0f;
    const uint32_t frameTime = TheDisplay.frame_time;
    for (const char* name : {"barril rojo", "barril verde", "barril blanco"}) {
        const ObjectId barrel = ObjectIdNamed(name);
        InstallObjectModel(barrel, {-20, 0, -20}, {20, 60, 20});
        for (uint32_t ms : {16u, 33u, 50u, 100u}) {
            SCOPED_TRACE(testing::Message() << name << ", frames of " << ms << " ms");
            TheDisplay.frame_time = ms;
            world_->Clear();
            RemoveAllActiveEffects();
            ClearDelayedDamage();
            MapObject& object = PlaceObject(barrel, 0.0f, -250.0f);
            Vehicle& v = MakeVehicle();
            MakePlayer(v);
            v.speed = Physics().VelCrucero * kSpeedUnitsPerMs;
            const float reserve = object.collisionResistance;
            // Up to the first contact, which either crushes the barrel or
            // leaves it standing with less reserve.
            for (uint32_t t = 0; t < 2000 && !object.IsDestroyed() && object.collisionResistance == reserve; t += ms) {
                Frame(v);
            }
            EXPECT_TRUE(object.IsDestroyed()) << "its reserve " << object.collisionResistance << " of " << reserve
                                              << " is left";
        }
    }
    TheDisplay.frame_time = frameTime;
    RemoveAllActiveEffects();
    ClearDelayedDamage();
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
}

// The fuel pick-up adds the difficulty's amount and caps the tank at 200.
TEST_F(HullContacts, FuelFillsUpTo200) {
    TheBattleSettings.difficulty = DifficultyMedium;
    const ObjectId id = MakeObjectId(MapObjectClassItem, 1);
    struct Row {
        float before, amount, after;
    };
    const Row rows[] = {{50.0f, 30.0f, 80.0f}, {150.0f, 40.0f, 190.0f}, {190.0f, 40.0f, 200.0f},
                        {120.0f, 500.0f, 200.0f}, {200.0f, 30.0f, 200.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << " + " << row.amount);
        world_->Clear();
        InstallSlab(id);
        MapObject& item = PlaceObject(id, 0.0f, -250.0f);
        ThePickupValues[DifficultyMedium].fuel = row.amount;
        Vehicle& v = MakeVehicle();
        MakePlayer(v);
        v.fuel = row.before;
        v.forward = 1;
        Frame(v);
        EXPECT_TRUE(item.IsDestroyed());
        EXPECT_EQ(v.fuel, row.after);
    }
}

}  // namespace
