// A blast reaching the map objects and the vehicle entries in its radius as
// delayed damage: the falloff, the factors of each kind, the delay, what
// takes no part, and the blasts that do nothing.
#include <cmath>
#include <limits>

#include "objects_test_support.h"

namespace objects_tests {
namespace {

constexpr uint32_t kVehicleType = 3;

// Fixture with one kind of house and one vehicle type that share the same factors, so for a given
// kind of blast a house and a tank differ only through their distance.
class ObjectWorldBlast : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        InstallVehicleType(kVehicleType);
        SetFactors(Define(kHouse));
        SetFactors(DefineVehicle(kVehicleType));
    }

    // The four factors picked by kind all differ, so an amount shows which one was applied. The
    // positive vida matters too: a block with -1 takes no damage at all.
    static void SetFactors(DamageBlock& block) {
        block.vida = 100.0f;
        block.afectaExpansiva = 0.5f;
        block.afectaAP = 2.0f;
        block.afectaHE = 3.0f;
        block.afectaPH = 0.25f;
        block.afectaAvion = 4.0f;
    }

    // ApplyBlast takes the square of the radius, so the tests give a plain distance and it is
    // squared here. The centre is the origin at ground height, which makes an object's x or z its
    // distance.
    void Blast(float amount, int32_t kind, float radius = 1000.0f, float scale = 2.0f) {
        World().ApplyBlast({0.0f, kGround, 0.0f}, radius * radius, amount, scale, kind);
    }

    static std::vector<DelayedDamage*> Nodes() { return Elements(TheDelayedDamage); }

    const ObjectId kHouse = TypeId(1, 0);
};

TEST_F(ObjectWorldBlast, EachKindAppliesItsFactors) {
    MapObject* house = World().AddMapObject(kHouse, 300.0f, kGround, 0.0f, 0.0f, 0.0f);
    VehicleEntry* tank = World().AddVehicle(kVehicleType, kVehicleType, 0, 0.0f, kGround, 600.0f, 0.0f);
    // 1 - 0.09 = 0.91 of 100 for the house, 1 - 0.36 of 100 for the tank.
    struct Case {
        // The share left by distance is multiplied by afectaExpansiva and cut to a whole number
        // before the kind's own factor. For the house 91 * 0.5 = 45.5 becomes 45, then kind 0
        // gives 45 * 2 = 90 and kind 1 gives 45 * 3 = 135. Kinds 5 and 6 use afectaAvion without
        // afectaExpansiva: 91 * 4 = 364. Kind 100 has no factor of its own and stays at 45.
        int32_t kind;
        int32_t house, tank;
    } const cases[] = {
        {0, 90, 64}, {3, 90, 64}, {7, 90, 64}, {1, 135, 96}, {2, 11, 8}, {5, 364, 256}, {6, 364, 256}, {100, 45, 32},
    };
    for (const Case& c : cases) {
        // Nodes pile up from one blast to the next, so without this the count of two would fail
        // from the second case on.
        ClearDelayedDamage();
        Blast(100.0f, c.kind);
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 2u) << c.kind;
        // Newest first: the vehicles come after the map objects.
        EXPECT_EQ(nodes[0]->entry, tank);
        EXPECT_EQ(nodes[0]->amount, c.tank) << c.kind;
        EXPECT_EQ(nodes[1]->building, house);
        EXPECT_EQ(nodes[1]->amount, c.house) << c.kind;
        EXPECT_NEAR(nodes[1]->delay, 0.3f * 2.0f, 1e-5f);
        EXPECT_NEAR(nodes[0]->delay, 0.6f * 2.0f, 1e-5f);
        // The direction is the plain offset from the centre, not a unit vector.
        EXPECT_FLOAT_EQ(nodes[1]->direction.x, 300.0f);
        EXPECT_FLOAT_EQ(nodes[0]->direction.z, 600.0f);
        EXPECT_FLOAT_EQ(nodes[1]->point.x, 300.0f);
    }
    ClearDelayedDamage();
    // Kind 4 adds no node, even with both targets in the radius.
    Blast(100.0f, 4);
    EXPECT_TRUE(Nodes().empty());
}

TEST_F(ObjectWorldBlast, TheEdgeGivesNothingAndTheCentreAllAtOnce) {
    World().AddMapObject(kHouse, 1000.0f, kGround, 0.0f, 0.0f, 0.0f);
    World().AddMapObject(kHouse, 0.0f, kGround, 0.0f, 0.0f, 0.0f);
    Blast(100.0f, 100);
    const auto nodes = Nodes();
    // At distance 1000 the falloff is 1 - 1 = 0, and a zero amount adds no node. The one left is
    // the house at the centre: 100 * 0.5 = 50.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->amount, 50);
    EXPECT_FLOAT_EQ(nodes[0]->delay, 0.0f);
    // The delay follows d / radius times the scale.
    ClearDelayedDamage();
    // Removes the first two houses, so the single node below can only come from the new one.
    World().Clear();
    World().AddMapObject(kHouse, 500.0f, kGround, 0.0f, 0.0f, 0.0f);
    Blast(100.0f, 100, 1000.0f, 3.0f);
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_NEAR(Nodes()[0]->delay, 1.5f, 1e-5f);
}

TEST_F(ObjectWorldBlast, WhatTakesNoPart) {
    MapObject* excluded = World().AddMapObject(kHouse, 100.0f, kGround, 0.0f, 0.0f, 0.0f);
    MapObject* destroyed = World().AddMapObject(kHouse, 200.0f, kGround, 0.0f, 0.0f, 0.0f);
    destroyed->flags |= kMapObjectDestroyed;
    const ObjectId bush = TypeId(6, 2);
    // With full factors, the bush's absence can't be put down to a missing or zero factor.
    SetFactors(Define(bush));
    World().AddMapObject(bush, 0.0f, kGround, 100.0f, 0.0f, 0.0f);
    World().AddMapObject(TypeId(3, 9), 0.0f, kGround, 200.0f, 0.0f, 0.0f);  // no definition
    const ObjectId fortress = TypeId(1, 4);
    DamageBlock& indestructible = Define(fortress);
    SetFactors(indestructible);
    indestructible.vida = -1.0f;
    World().AddMapObject(fortress, 0.0f, kGround, -200.0f, 0.0f, 0.0f);
    VehicleEntry* excludedEntry = World().AddVehicle(kVehicleType, kVehicleType, 0, -300.0f, kGround, 0.0f, 0.0f);
    VehicleEntry* wreck = World().AddVehicle(kVehicleType, kVehicleType, 0, -300.0f, kGround, 300.0f, 0.0f);
    wreck->vehicle->state = kVehicleWreckState;
    TheObjectWorldState.excludedObject = excluded;
    TheObjectWorldState.excludedEntry = excludedEntry;
    Blast(100.0f, 0);
    // Everything placed lies within the radius of 1000, the wreck furthest at about 424, so
    // distance keeps nothing out.
    EXPECT_TRUE(Nodes().empty());
    // The same things without the exclusions are reached.
    TheObjectWorldState.excludedObject = nullptr;
    TheObjectWorldState.excludedEntry = nullptr;
    Blast(100.0f, 0);
    // Only the house and the vehicle that were excluded; the other five still add nothing.
    EXPECT_EQ(Nodes().size(), 2u);
}

TEST_F(ObjectWorldBlast, BlastsThatWouldHealDivideByZeroOrCarryNaNDoNothing) {
    World().AddMapObject(kHouse, 0.0f, kGround, 0.0f, 0.0f, 0.0f);
    World().AddVehicle(kVehicleType, kVehicleType, 0, 100.0f, kGround, 0.0f, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The second argument is a squared radius: 1e6 reaches 1000, so both targets are in range.
    World().ApplyBlast({0, kGround, 0}, 1e6f, -50.0f, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, 1e6f, 0.0f, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, 0.0f, 50.0f, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, -4.0f, 50.0f, 1.0f, 0);
    World().ApplyBlast({nan, kGround, 0}, 1e6f, 50.0f, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, nan, 50.0f, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, inf, 50.0f, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, 1e6f, inf, 1.0f, 0);
    World().ApplyBlast({0, kGround, 0}, 1e6f, nan, 1.0f, 0);
    EXPECT_TRUE(Nodes().empty());
    // A negative factor would heal: nothing is added.
    Define(kHouse).afectaAP = -1.0f;
    World().ApplyBlast({0, kGround, 0}, 1e6f, 50.0f, 1.0f, 0);
    // The house would get 25 * -1 = -25 and is dropped; the vehicle, with its own block, still
    // gets its node.
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_NE(Nodes()[0]->entry, nullptr);
}

}  // namespace
}  // namespace objects_tests
