// The object world's geometric questions: shot rays against objects and
// vehicles, the editor's primary-only pick, the obstacle sweep and its
// blocking vehicle, box contacts, vehicle cells without a cap, and the
// degenerate inputs that would otherwise normalise zero vectors.
#include <algorithm>

#include "battle/simulation/objects/ContactRecord.h"
#include "objects_test_support.h"

namespace objects_tests {
namespace {

constexpr uint32_t kVehicleType = 3;

class ObjectWorldQueries : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Install(kHouse, Box({-50, 0, -50}, {50, 100, 50}));
        Define(kHouse);
        InstallVehicleType(kVehicleType);
        DefineVehicle(kVehicleType);
        // The vehicle that moves, far from everything.
        mover_ = World().AddVehicle(kVehicleType, kVehicleType, 0, -1800.0f, kGround, -1800.0f, 0.0f);
    }

    MapObject* House(float x, float z) { return World().AddMapObject(kHouse, x, kGround, z, 0.0f, 0.0f); }
    VehicleEntry* Tank(float x, float z, uint32_t key = kVehicleType) {
        return World().AddVehicle(key, kVehicleType, 0, x, kGround, z, 0.0f);
    }
    float HullHeight(const VehicleEntry* entry) const { return entry->hullWorldBox.centre.y; }

    const ObjectId kHouse = TypeId(1, 0);
    VehicleEntry* mover_ = nullptr;
};

TEST_F(ObjectWorldQueries, AShotRayHitsTheNearestObjectWithinItsReach) {
    MapObject* near = House(0.0f, 500.0f);
    House(0.0f, 900.0f);
    Vector3 hit{};
    ModelNode* node = nullptr;
    EXPECT_EQ(World().RayTestMapObjects({0, kGround + 50, 0}, {0, 0, 1000}, &hit, &node), near);
    EXPECT_NEAR(hit.z, 450.0f, 0.5f);
    EXPECT_NE(node, nullptr);
    // Short of the face: no hit.
    EXPECT_EQ(World().RayTestMapObjects({0, kGround + 50, 0}, {0, 0, 400}, &hit, &node), nullptr);
    // The alternate set wins a tie.
    TheObjectWorldState.alternateSet = 1;
    MapObject* twin = House(0.0f, 500.0f);
    TheObjectWorldState.alternateSet = 0;
    EXPECT_EQ(World().RayTestMapObjects({0, kGround + 50, 0}, {0, 0, 1000}, &hit, &node), twin);
    // The editor's primary-only pick finds nothing while the alternate set is in use.
    float t = 0.0f;
    EXPECT_EQ(World().RayPickMapObject({0, kGround + 50, 0}, {0, 0, 1000}, &t, 1, -1), near);
    TheObjectWorldState.alternateSet = 1;
    EXPECT_EQ(World().RayPickMapObject({0, kGround + 50, 0}, {0, 0, 1000}, &t, 1, -1), nullptr);
}

TEST_F(ObjectWorldQueries, AVehicleRaySkipsTheShooter) {
    VehicleEntry* target = Tank(0.0f, 800.0f);
    VehicleEntry* shooter = Tank(0.0f, 0.0f);
    Vector3 hit{};
    ModelNode* node = nullptr;
    const Vector3 origin{0, HullHeight(target), 0};
    EXPECT_EQ(World().RayTestVehicles(origin, {0, 0, 1500}, &hit, &node, shooter->vehicle), target);
    EXPECT_GT(hit.z, 500.0f);
    EXPECT_EQ(World().RayTestVehicles(origin, {0, 0, 1500}, &hit, &node, target->vehicle), shooter);
}

TEST_F(ObjectWorldQueries, TheSweepFindsObjectsAndVehiclesAhead) {
    House(0.0f, 1000.0f);
    World().FillVehicleCells();
    const float blocked = World().SweepAhead(0.0f, 0.0f, 0.0f, 1.0f, 100.0f, 2000.0f, mover_->vehicle);
    EXPECT_GT(blocked, 0.4f);
    EXPECT_LT(blocked, 0.6f);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, nullptr);
    // Nothing to the side.
    EXPECT_FLOAT_EQ(World().SweepAhead(1500.0f, 0.0f, 0.0f, 1.0f, 100.0f, 1500.0f, mover_->vehicle), 0.0f);
    // A vehicle nearer than the house blocks and is named.
    VehicleEntry* tank = Tank(0.0f, 500.0f);
    World().FillVehicleCells();
    EXPECT_GT(World().SweepAhead(0.0f, 0.0f, 0.0f, 1.0f, 100.0f, 2000.0f, mover_->vehicle), blocked);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, tank->vehicle);
    // A vehicle never blocks itself.
    World().SweepAhead(0.0f, 0.0f, 0.0f, 1.0f, 100.0f, 2000.0f, tank->vehicle);
    EXPECT_NE(TheObjectWorldState.blockingVehicle, tank->vehicle);
}

TEST_F(ObjectWorldQueries, AVehicleCellHoldsMoreThan128Entries) {
    for (int i = 0; i < 140; ++i) Tank(500.0f, 800.0f + float(i % 5));
    VehicleEntry* nearest = Tank(500.0f, 300.0f, 44);  // sorts last
    World().FillVehicleCells();
    size_t most = 0;
    for (uint32_t row = 0; row < World().Rows(); ++row)
        for (uint32_t column = 0; column < World().Columns(); ++column)
            most = std::max(most, World().VehicleCellAt(column, row).entries.size());
    EXPECT_GE(most, 141u);
    EXPECT_GT(World().SweepAhead(500.0f, 0.0f, 0.0f, 1.0f, 100.0f, 1000.0f, mover_->vehicle), 0.0f);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, nearest->vehicle);
}

TEST_F(ObjectWorldQueries, ContactsTestVehiclesBeforeTheGrid) {
    // The mover drives into a house and, beside it, another vehicle.
    mover_->vehicle->x = 0.0f;
    mover_->vehicle->z = 0.0f;
    mover_->UpdateBoxes();
    const OrientedBox box = mover_->hullWorldBox;
    ASSERT_GT(box.half_size[0], 0.0f);
    MapObject* house = House(0.0f, 0.0f);
    VehicleEntry* tank = Tank(box.half_size[0], 0.0f);
    std::unique_ptr<ContactRecord> contact(World().FindContact(box, mover_->vehicle));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->mapObject, nullptr);
    EXPECT_EQ(contact->entry, tank);
    // With the vehicle gone the house is met.
    tank->vehicle->x = 1500.0f;
    tank->UpdateBoxes();
    contact.reset(World().FindContact(box, mover_->vehicle));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->mapObject, house);
}

TEST_F(ObjectWorldQueries, DegenerateQueriesMeetNothing) {
    House(0.0f, 0.0f);
    Tank(0.0f, 0.0f);
    World().FillVehicleCells();
    Vector3 hit{};
    ModelNode* node = nullptr;
    EXPECT_EQ(World().RayTestMapObjects({0, kGround + 50, 0}, {0, 0, 0}, &hit, &node), nullptr);
    EXPECT_EQ(World().RayTestVehicles({0, kGround + 50, 0}, {0, 0, 0}, &hit, &node, nullptr), nullptr);
    EXPECT_FLOAT_EQ(World().ProbeSegment(nullptr, 2.0f, {0, kGround + 50, 0}, {0, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(World().ProbeSegment(nullptr, 0.5f, {0, kGround + 50, 0}, {0, 0, 0}), 0.5f);
    EXPECT_FLOAT_EQ(World().SweepAhead(0.0f, -500.0f, 0.0f, 0.0f, 100.0f, 1000.0f, mover_->vehicle), 0.0f);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, nullptr);
}

TEST_F(ObjectWorldQueries, AClearProbeGivesItsBoundAndAnObstacleAtTheStartMinusOne) {
    const Vector3 centre{1000.0f, kGround + 300.0f, 1000.0f};
    EXPECT_FLOAT_EQ(World().ProbeSegment(nullptr, 1.0f, centre, {100, 0, 100}), 1.0f);
    EXPECT_FLOAT_EQ(World().ProbeSegment(nullptr, 0.25f, centre, {100, 0, 100}), 0.25f);
    // The ground right under the probe's start.
    EXPECT_FLOAT_EQ(World().ProbeSegment(nullptr, 1.0f, {1000.0f, kGround + 1.0f, 1000.0f}, {0, 5, 0}), -1.0f);
    // A map object in the way only turns see-through.
    MapObject* house = House(1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(World().ProbeSegment(nullptr, 1.0f, {1000.0f, kGround + 50.0f, 1000.0f}, {0, 0, 300}), 1.0f);
    EXPECT_NE(house->translucent, 0u);
}

}  // namespace
}  // namespace objects_tests
