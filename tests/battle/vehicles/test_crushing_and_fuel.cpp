// What the hull's contacts do on a flat core: walls, props and plants that
// the collisions wear down until they break and the vehicle drives through,
// and the fuel pick-up filling the tank up to its cap.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/effects/DamageModel.h"
#include "battle/simulation/objects/MapObjectTypes.h"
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
