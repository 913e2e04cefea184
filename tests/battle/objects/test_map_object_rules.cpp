// The map objects' rules that a player meets on the battlefield: bushes stop
// nothing, a destroyed object stands as its wreck, a shot meets a tree's
// trunk and not its crown, only German vehicles steer around their own
// mines, burning (of objects and of vehicles) ends with the burn time, a
// building sends out at most one bazooka man in ten seconds, and a
// see-through draw leaves the shared model opaque.
#include <memory>

#include "battle/simulation/objects/ContactRecord.h"
#include "objects_test_support.h"

namespace objects_tests {
namespace {

constexpr uint32_t kAlliedType = 3;  // a half-track of side 0
constexpr uint32_t kGermanType = 4;  // a half-track of side 1

class MapObjectRules : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        InstallVehicleType(kAlliedType);
        InstallVehicleType(kGermanType);
        ASSERT_EQ(GetVehicleType(kAlliedType).side, 0);
        ASSERT_EQ(GetVehicleType(kGermanType).side, 1);
        // Far from everything the cases place.
        allied_ = World().AddVehicle(kAlliedType, kAlliedType, 0, -1800.0f, kGround, -1800.0f, 0.0f);
        german_ = World().AddVehicle(kGermanType, kGermanType, 0, -1800.0f, kGround, 1800.0f, 0.0f);
    }

    // The vehicle's hull box standing at (x, z), as its contact probe asks.
    OrientedBox HullAt(VehicleEntry* entry, float x, float z) {
        entry->vehicle->x = x;
        entry->vehicle->z = z;
        entry->UpdateBoxes();
        return entry->hullWorldBox;
    }

    // A shot's segment along +z at the height above the ground, past x.
    MapObject* ShotAlongZ(float x, float height, Vector3* hit = nullptr) {
        Vector3 point{};
        ModelNode* node = nullptr;
        MapObject* object = World().RayTestMapObjects({x, kGround + height, -1000.0f}, {0, 0, 2500}, &point, &node);
        if (hit) *hit = point;
        return object;
    }

    VehicleEntry* allied_ = nullptr;
    VehicleEntry* german_ = nullptr;
};

TEST_F(MapObjectRules, BushesStopNoShotNoSweepAndNoVehicle) {
    // The same box as a barrel and as a bush, each in its own column of cells.
    Model* box = Box({-60, 0, -60}, {60, 200, 60});
    struct Case {
        ObjectId id;
        float x;
        bool stops;
    } const cases[] = {
        {TypeId(3, 0), 500.0f, true},
        {TypeId(6, 0), -500.0f, false},
        {TypeId(6, 8), 1500.0f, false},
    };
    for (const Case& c : cases) {
        Install(c.id, box);
        Define(c.id);
        World().AddMapObject(c.id, c.x, kGround, 500.0f, 0.0f, 0.0f);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(ObjectIdClass(c.id));
        EXPECT_EQ(ShotAlongZ(c.x, 100.0f) != nullptr, c.stops);
        const float swept = World().SweepAhead(c.x, -500.0f, 0.0f, 1.0f, 100.0f, 2000.0f, allied_->vehicle);
        EXPECT_EQ(swept > 0.0f, c.stops) << swept;
        std::unique_ptr<ContactRecord> contact(World().FindContact(HullAt(allied_, c.x, 500.0f), allied_->vehicle));
        EXPECT_EQ(contact != nullptr, c.stops);
        if (contact) {
            EXPECT_NE(contact->mapObject, nullptr);
        }
    }
}

TEST_F(MapObjectRules, TheDestroyedBoxBecomesTheWorldBox) {
    // A house whose rubble spreads low and wide: from x = -100 to 1100.
    const ObjectId house = TypeId(1, 0);
    Model3dbDescription rubble = BoxDescription({-600, 0, -100}, {600, 60, 100});
    rubble.root.children.push_back(MakeBoxNode("fijo", {-600, 0, -100}, {600, 60, 100}));
    Install(house, Box({-100, 0, -100}, {100, 300, 100}), nullptr, Own(rubble));
    Define(house);
    MapObject* object = World().AddMapObject(house, 500.0f, kGround, 500.0f, 0.0f, 0.0f);
    ASSERT_EQ(object->grid.x0, 2u);
    ASSERT_EQ(object->grid.x1, 2u);

    object->Destroy(object->position, {0, 1, 0}, 0.0f);
    ASSERT_TRUE(object->IsDestroyed());
    EXPECT_FLOAT_EQ(object->worldBox.half_size[0], 600.0f);
    EXPECT_FLOAT_EQ(object->worldBox.half_size[1], 30.0f);
    EXPECT_FLOAT_EQ(object->worldBox.centre.y, kGround + 30.0f);
    EXPECT_FLOAT_EQ(object->groundRect.half_u * object->groundRect.half_v, 600.0f * 100.0f);
    // Entered in the cells of the rubble.
    EXPECT_EQ(object->grid.x0, 1u);
    EXPECT_EQ(object->grid.x1, 3u);
    const auto& cell = World().GridCell(3, 2).objects;
    EXPECT_NE(std::find(cell.begin(), cell.end(), object), cell.end());
    // The editor's pick through where the walls stood meets nothing ...
    float t = 0.0f;
    EXPECT_EQ(World().RayPickMapObject({500, kGround + 150, -1000}, {0, 0, 2500}, &t, 0, -1), nullptr);
    // ... and a vehicle on the rubble's far end touches it.
    std::unique_ptr<ContactRecord> contact(World().FindContact(HullAt(allied_, 1000.0f, 500.0f), allied_->vehicle));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->mapObject, object);
}

TEST_F(MapObjectRules, AShotMeetsATreesTrunkNotItsCrown) {
    // The near model: a trunk up to 300 under a wide crown up to 800; the
    // collision model the trunk, the camera's model the crown.
    const ObjectId tree = TypeId(4, 2);
    Model3dbDescription whole = BoxDescription({-20, 0, -20}, {20, 300, 20});
    whole.root.children.push_back(MakeBoxNode("copa", {-200, 300, -200}, {200, 800, 200}));
    Install(tree, Own(whole));
    TheTypeModels.plantCollision[ObjectIdIndex(tree)] = Box({-20, 0, -20}, {20, 300, 20});
    TheTypeModels.plantCameraCollision[ObjectIdIndex(tree)] = Box({-200, 300, -200}, {200, 800, 200});
    MapObject* oak = World().AddMapObject(tree, 500.0f, kGround, 500.0f, 0.0f, 0.0f);

    Vector3 hit{};
    EXPECT_EQ(ShotAlongZ(500.0f, 100.0f, &hit), oak);
    EXPECT_NEAR(hit.z, 480.0f, 0.5f);
    // Through the crown, above the trunk.
    EXPECT_EQ(ShotAlongZ(500.0f, 500.0f), nullptr);
    // The camera sees the crown.
    ModelNode* node = nullptr;
    float distance = -1.0f;
    EXPECT_EQ(oak->RayTest({500, kGround + 500, -1000}, {0, 0, 1}, &node, &distance, 1), 1u);
    EXPECT_NEAR(distance, 1300.0f, 0.5f);
}

TEST_F(MapObjectRules, OnlyGermanVehiclesSteerAroundTheMine) {
    Install(kMineObjectId, Box({-40, 0, -40}, {40, 10, 40}));
    Define(kMineObjectId);
    const ObjectId barrel = TypeId(3, 0);
    Install(barrel, Box({-40, 0, -40}, {40, 100, 40}));
    Define(barrel);
    World().AddMapObject(kMineObjectId, 500.0f, kGround, 500.0f, 0.0f, 0.0f);
    World().AddMapObject(barrel, 1500.0f, kGround, 500.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        bool german;
        float x;
        bool blocked;
    } const cases[] = {
        {"German at the mine", true, 500.0f, true},
        {"Allied at the mine", false, 500.0f, false},
        {"German at a barrel", true, 1500.0f, true},
        {"Allied at a barrel", false, 1500.0f, true},
    };
    for (const Case& c : cases) {
        const Vehicle* mover = (c.german ? german_ : allied_)->vehicle;
        const float swept = World().SweepAhead(c.x, -500.0f, 0.0f, 1.0f, 100.0f, 2000.0f, mover);
        if (c.blocked) {
            EXPECT_NEAR(swept, 1.0f - 960.0f / 2000.0f, 0.01f) << c.what;
        } else {
            EXPECT_EQ(swept, 0.0f) << c.what;
        }
    }
}

TEST_F(MapObjectRules, BurningTakesTheFrameOrWhatIsLeftAndThenStops) {
    const ObjectId wall = TypeId(2, 4);
    Install(wall, Box({-100, 0, -20}, {100, 150, 20}));
    Define(wall).vida = 10000.0f;
    // 20 ms frames; a burn of 2 a millisecond.
    struct Case {
        uint32_t burnTime;
    } const cases[] = {{1}, {5}, {20}, {45}, {100}};
    float x = -1500.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.burnTime);
        MapObject* object = World().AddMapObject(wall, x, kGround, 0.0f, 0.0f, 0.0f);
        x += 700.0f;
        object->burnTime = c.burnTime;
        object->burnRate = 2.0f;
        const uint32_t firstStep = std::min(kFrameMs, c.burnTime);
        object->Update();
        EXPECT_FLOAT_EQ(object->health, 10000.0f - 2.0f * firstStep);
        EXPECT_EQ(object->burnTime, c.burnTime - firstStep);
        for (int frame = 0; frame < 10; ++frame) object->Update();
        EXPECT_EQ(object->burnTime, 0u);
        EXPECT_FLOAT_EQ(object->health, 10000.0f - 2.0f * c.burnTime);
        EXPECT_FALSE(object->IsDestroyed());
    }
    // A vehicle entry burns its vehicle the same way.
    x = -1500.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.burnTime);
        VehicleEntry* entry = World().AddVehicle(kAlliedType, kAlliedType, 0, x, kGround, 1000.0f, 0.0f);
        x += 700.0f;
        entry->vehicle->health = 10000.0f;
        entry->burnTime = c.burnTime;
        entry->burnRate = 2.0f;
        for (int frame = 0; frame < 11; ++frame) entry->Update();
        EXPECT_EQ(entry->burnTime, 0u);
        EXPECT_FLOAT_EQ(entry->vehicle->health, 10000.0f - 2.0f * c.burnTime);
    }
}

TEST_F(MapObjectRules, ABuildingSendsOutOneBazookaManInTenSeconds) {
    const ObjectId house = TypeId(1, 0);
    Install(house, Box({-100, 0, -100}, {100, 300, 100}));
    MapObject* building = World().AddMapObject(house, 0.0f, kGround, 0.0f, 0.0f, 0.0f);
    // The wall clock's seconds at each call (the clock in milliseconds).
    struct Call {
        uint32_t clockMs;
        bool spawns;
    } const calls[] = {
        {65536, true},   // the first call sends one out
        {66536, false},  {70536, false}, {75536, false},  // 10 s after is not more than 10 s
        {76536, true},   {80536, false}, {86536, false},  {87536, true},
    };
    uint32_t men = 0;
    for (const Call& call : calls) {
        SetFixedClockForTesting(kFrameMs, call.clockMs);
        const int32_t before = building->spawnTime;
        building->SpawnBazookaMan({100.0f, 0.0f}, {100.0f, -400.0f});
        if (call.spawns) ++men;
        EXPECT_EQ(TheBazookaMen.count, men) << call.clockMs;
        EXPECT_EQ(building->spawnTime, call.spawns ? int32_t(call.clockMs / 1000) : before) << call.clockMs;
    }
    ASSERT_NE(TheBazookaMen.head, nullptr);
    EXPECT_EQ(TheBazookaMen.head->owner, building);
}

TEST_F(MapObjectRules, ASeeThroughDrawLeavesTheModelOpaque) {
    // Two houses of one type in front of the camera; a camera ray crossed
    // the first this frame.
    const ObjectId house = TypeId(1, 0);
    Model* model = Box({-100, 0, -100}, {100, 300, 100});
    Install(house, model);
    TheLevel.otherDetail = 8000.0f;
    MapObject* crossed = World().AddMapObject(house, -300.0f, kGround, 1000.0f, 0.0f, 0.0f);
    MapObject* other = World().AddMapObject(house, 300.0f, kGround, 1000.0f, 0.0f, 0.0f);
    PlaceCamera({0.0f, kGround + 150.0f, 0.0f});
    crossed->translucent = 1;

    crossed->Draw();
    // Drawn at 50 through the draw queue ...
    ASSERT_GT(TheDrawQueue.count, 0u);
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        auto* group = dynamic_cast<QueuedFaceGroup*>(TheDrawQueue.entries[i].item);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->alpha, 50u);
    }
    // ... and the model is opaque again for whatever draws it next.
    EXPECT_EQ(model->opacity, 255u);
    EmptyDrawQueue();
    other->Draw();
    EXPECT_EQ(TheDrawQueue.count, 0u);
    EXPECT_EQ(model->opacity, 255u);
}

}  // namespace
}  // namespace objects_tests
