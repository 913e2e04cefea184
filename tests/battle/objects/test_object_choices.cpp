// Choices made without a device: what a map object draws at a distance and
// in its state, the side of a vehicle a shot hit, the sweep of a vehicle
// cell with nothing in the way, and the billboard a sprite queues.
#include "objects_test_support.h"

namespace objects_tests {
namespace {

// Pins side numbers for points in a box's own unit space: -z is 0, +z is 1, -x is 2, +x is 3 and
// +y is 4. Two rows are easy to get wrong: straight down (0, -1, 0) and the zero vector both
// answer 1, while 5 is expected for (0, -0.9, 0.95), low and forward together.
TEST(VehicleHitSide, TheUnitPointTable) {
    struct Case {
        Vector3 unit;
        HitSide side;
    } const cases[] = {
        {{0, 1, 0}, 4},       {{0, -0.9f, 0.95f}, 5}, {{0, -1, 0}, 1},     {{-1, 0, 0}, 2},
        {{1, 0, 0}, 3},       {{0, 0, -1}, 0},        {{0, 0, 1}, 1},      {{0.5f, 0.9f, 0.2f}, 4},
        {{-0.9f, 0.1f, 0.5f}, 2}, {{0.9f, -0.2f, 0.1f}, 3}, {{0.2f, 0.1f, -0.8f}, 0}, {{0, 0, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitSideFromUnitPoint(c.unit), c.side) << c.unit.x << " " << c.unit.y << " " << c.unit.z;
}

class VehicleEntryChoices : public ObjectsTest {};

// The node passed in decides which box the point is measured against. The same -x face answers 2
// on the turret and 3 on the hull, so a caller must read the side together with the flag.
TEST_F(VehicleEntryChoices, TheTurretBoxKeepsTheSidesAndTheHullExchangesTwoAndThree) {
    constexpr uint32_t kTank = 0;
    InstallVehicleType(kTank);
    VehicleEntry* entry = World().AddVehicle(kTank, kTank, 0, 0.0f, kGround, 0.0f, 0.0f);
    auto* model = entry->vehicle->detailedModel;
    ASSERT_NE(model, nullptr);
    // A missing turret is a negative index, which the cast to size_t below would turn into a huge
    // subscript; hence the assertion first.
    const int32_t turretIndex = GetVehicleType(kTank).nodes.turret;
    ASSERT_GE(turretIndex, 0);
    ModelNode* turret = model->nodes[size_t(turretIndex)];
    // A point on the turret box's -x face, and the same on the hull's.
    const OrientedBox& t = entry->turretWorldBox;
    // Centre minus the box's first axis times its half size is the middle of the -x face, whatever
    // way the box is turned in the world.
    const Vector3 onTurret{t.centre.x - t.axis[0].x * t.half_size[0], t.centre.y - t.axis[0].y * t.half_size[0],
                           t.centre.z - t.axis[0].z * t.half_size[0]};
    // Starts at 9, neither of the two answers, so a call that left the flag unwritten would fail
    // the check for 1.
    uint32_t turretFlag = 9;
    EXPECT_EQ(entry->GetHitSide(&turretFlag, turret, onTurret), 2u);
    EXPECT_EQ(turretFlag, 1u);
    const OrientedBox& h = entry->hullWorldBox;
    const Vector3 onHull{h.centre.x - h.axis[0].x * h.half_size[0], h.centre.y - h.axis[0].y * h.half_size[0],
                         h.centre.z - h.axis[0].z * h.half_size[0]};
    EXPECT_EQ(entry->GetHitSide(&turretFlag, model->root, onHull), 3u);
    EXPECT_EQ(turretFlag, 0u);
    // A null node counts as the hull: same side and flag as with the root node.
    EXPECT_EQ(entry->GetHitSide(&turretFlag, nullptr, onHull), 3u);
    EXPECT_EQ(turretFlag, 0u);
}

// A cell's sweep answers the free fraction of the way, so 1 means clear, unlike
// World().SweepAhead, where clear is 0.
TEST_F(VehicleEntryChoices, ASweepOfAnEmptyCellIsClearAndNamesNoOne) {
    VehicleCell cell;
    OrientedRect mover{};
    mover.u = {1, 0};
    mover.v = {0, 1};
    mover.half_u = mover.half_v = 100.0f;
    // The cell's own address serves as a marker that is compared and not dereferenced. Being
    // non-null, it shows that a clear sweep leaves the out parameter alone instead of setting it
    // to null.
    Vehicle* untouched = reinterpret_cast<Vehicle*>(&cell);
    EXPECT_FLOAT_EQ(cell.SweepNearest(mover, nullptr, &untouched), 1.0f);
    EXPECT_EQ(untouched, reinterpret_cast<Vehicle*>(&cell));
    EXPECT_EQ(World().FindVehicleEntry(-1), nullptr);
}

class MapObjectDraw : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        TheLevel.otherDetail = 8000.0f;
        TheLevel.treeDetail = 6000.0f;
    }
};

// The camera stands on the x axis at the object's height, so its x is the distance. Setting 0
// draws no shadow, 1 reaches 4500, 2 reaches 8500, 3 reaches 10000, and 4 still draws at 50000.
TEST_F(MapObjectDraw, TheShadowByDistanceAndSetting) {
    const ObjectId house = TypeId(1, 0);
    Install(house, Box({-100, 0, -100}, {100, 300, 100}));
    Define(house).sombra = 1;
    MapObject* object = World().AddMapObject(house, 0.0f, kGround, 0.0f, 0.0f, 0.0f);
    // Without a shadow object the rows that expect none would pass whatever the distance rule did.
    ASSERT_NE(object->shadow, nullptr);
    struct Case {
        uint32_t setting;
        float distance;
        bool shadow;
    } const cases[] = {
        {0, 10.0f, false},     {1, 4499.0f, true},  {1, 4501.0f, false}, {2, 8499.0f, true},   {2, 8501.0f, false},
        {3, 9999.0f, true},    {3, 10001.0f, false}, {4, 10001.0f, true}, {4, 50000.0f, true},
    };
    for (const Case& c : cases) {
        TheBattleSettings.shadowVisibility2 = c.setting;
        const MapObjectDrawPlan plan = object->PlanDraw({c.distance, kGround, 0.0f});
        EXPECT_EQ(plan.drawShadow, c.shadow) << c.setting << " at " << c.distance;
    }
    // A destroyed prop casts none.
    const ObjectId barrel = TypeId(3, 1);
    Install(barrel, Box({-20, 0, -20}, {20, 60, 20}));
    Define(barrel).sombra = 1;
    MapObject* prop = World().AddMapObject(barrel, 500.0f, kGround, 0.0f, 0.0f, 0.0f);
    // The widest setting and a camera 10 away rule out distance as the reason for the missing
    // shadow; the destroyed bit is all that changes between the two checks.
    TheBattleSettings.shadowVisibility2 = 4;
    EXPECT_TRUE(prop->PlanDraw({500.0f, kGround, 10.0f}).drawShadow);
    prop->flags |= kMapObjectDestroyed;
    EXPECT_FALSE(prop->PlanDraw({500.0f, kGround, 10.0f}).drawShadow);
}

TEST_F(MapObjectDraw, NearAndFarModelsWalksAndOpacity) {
    const ObjectId house = TypeId(1, 0), tree = TypeId(4, 2);
    // Near and far have equal geometry but are separate models, as the plan is checked by pointer.
    Model* near = Box({-100, 0, -100}, {100, 300, 100});
    Model* far = Box({-100, 0, -100}, {100, 300, 100});
    Model3dbDescription wreck = BoxDescription({-100, 0, -100}, {100, 20, 100});
    wreck.root.children.push_back(MakeBoxNode("fijo", {-100, 0, -100}, {0, 100, 0}));
    wreck.root.children.push_back(MakeBoxNode("cacho", {0, 0, 0}, {50, 50, 50}));
    Model* destroyed = Own(wreck);
    Install(house, near, far, destroyed);
    Install(tree, Box({-50, 0, -50}, {50, 800, 50}), Box({-50, 0, -50}, {50, 700, 50}));
    MapObject* building = World().AddMapObject(house, 0.0f, kGround, 0.0f, 0.0f, 0.0f);
    MapObject* oak = World().AddMapObject(tree, 0.0f, kGround, 1000.0f, 0.0f, 0.0f);

    // 7990 and 8010 lie on either side of the house's limit of 8000; the tree takes its own limit
    // of 6000. The tree stands at z = 1000, and so does its camera, which leaves x as the
    // distance.
    MapObjectDrawPlan plan = building->PlanDraw({7990.0f, kGround, 0.0f});
    EXPECT_EQ(plan.model, near);
    EXPECT_EQ(plan.walkFlags, 1u);
    EXPECT_EQ(plan.opacity, 255u);
    EXPECT_FALSE(plan.plantLight);
    EXPECT_EQ(building->PlanDraw({8010.0f, kGround, 0.0f}).model, far);
    EXPECT_EQ(oak->PlanDraw({5990.0f, kGround, 1000.0f}).model, TheTypeModels.objects[ObjectTypeIndex(tree)].detailed);
    EXPECT_EQ(oak->PlanDraw({6010.0f, kGround, 1000.0f}).model, TheTypeModels.objects[ObjectTypeIndex(tree)].lowDetail);
    EXPECT_TRUE(oak->PlanDraw({0.0f, kGround, 1000.0f}).plantLight);
    // A far distance below every camera distance: always far.
    TheLevel.otherDetail = -16000.0f;
    EXPECT_EQ(building->PlanDraw({0.0f, kGround, 0.0f}).model, far);
    // See-through while a camera ray crosses it.
    building->translucent = 1;
    EXPECT_EQ(building->PlanDraw({0.0f, kGround, 0.0f}).opacity, 50u);
    // Destroyed: "fijo" with its ancestors.
    building->flags |= kMapObjectDestroyed;
    // The building is still marked translucent here. The destroyed state replaces near and far
    // alike, and the walk begins at "fijo" instead of the root, with flags 3 instead of 1.
    plan = building->PlanDraw({0.0f, kGround, 0.0f});
    EXPECT_EQ(plan.model, destroyed);
    EXPECT_EQ(plan.walkFlags, 3u);
    EXPECT_EQ(plan.start, destroyed->nodes[size_t(destroyed->FindNode("fijo"))]);
    // Without "fijo" nothing is drawn.
    TheTypeModels.objects[ObjectTypeIndex(house)].fijoNode = -1;
    // A null model is a valid plan meaning draw nothing, so users of a plan must test for it. This
    // step comes last because it alters the models shared by the whole type.
    EXPECT_EQ(building->PlanDraw({0.0f, kGround, 0.0f}).model, nullptr);
}

// Cells run four to a row, each a quarter wide: cell 5 is column 1, row 1, so u and v both span
// 0.25 to 0.5. Cells from 16 on continue with v past 1: cell 17 has u from 0.25 and v from 1.0 to
// 1.25.
TEST(SpriteBillboard, CellsFlagsAndTheSecondAtlas) {
    struct Case {
        uint32_t cell;
        float u0, u1, v0, v1;
    } const cases[] = {
        {0, 0.0f, 0.25f, 0.0f, 0.25f},    {5, 0.25f, 0.5f, 0.25f, 0.5f},  {15, 0.75f, 1.0f, 0.75f, 1.0f},
        {16, 0.0f, 0.25f, 1.0f, 1.25f},   {17, 0.25f, 0.5f, 1.0f, 1.25f},
    };
    for (const Case& c : cases) {
        SpriteObject sprite(c.cell, 0.0f, 0.0f, 0.0f);
        const Billboard b = sprite.MakeBillboard();
        // Smallest and largest are compared so that the order of the corners stays free.
        EXPECT_FLOAT_EQ(std::min({b.u[0], b.u[1], b.u[2], b.u[3]}), c.u0) << c.cell;
        EXPECT_FLOAT_EQ(std::max({b.u[0], b.u[1], b.u[2], b.u[3]}), c.u1) << c.cell;
        EXPECT_FLOAT_EQ(std::min({b.v[0], b.v[1], b.v[2], b.v[3]}), c.v0) << c.cell;
        EXPECT_FLOAT_EQ(std::max({b.v[0], b.v[1], b.v[2], b.v[3]}), c.v1) << c.cell;
        EXPECT_EQ(b.flags, kSpriteBillboardFlags);
    }
    // A spinning sprite carries other billboard flags and a fixed frame: upright axis, and at
    // heading 0 a normal along -z.
    SpriteObject spinning(3, 0.0f, 0.0f, 0.0f);
    spinning.flags = kSpriteSpins;
    spinning.heading = 0.0f;
    const Billboard b = spinning.MakeBillboard();
    EXPECT_EQ(b.flags, kSpinningSpriteBillboardFlags);
    EXPECT_FLOAT_EQ(b.axis.y, 1.0f);
    EXPECT_NEAR(b.normal.z, -1.0f, 1e-6f);
}

}  // namespace
}  // namespace objects_tests

namespace objects_tests {
namespace {

class VehicleEntryRemoval : public ObjectsTest {};

// Others refer to a vehicle in two ways, by its entry and by its Vehicle, and removal must clear
// both kinds.
TEST_F(VehicleEntryRemoval, NoReferenceToARemovedEntrySurvives) {
    constexpr uint32_t kTank = 3;
    InstallVehicleType(kTank);
    VehicleEntry* stays = World().AddVehicle(kTank, kTank, 0, 0.0f, kGround, 0.0f, 0.0f);
    VehicleEntry* leaves = World().AddVehicle(kTank, kTank, 0, 800.0f, kGround, 0.0f, 0.0f);
    Vehicle* leaving = leaves->vehicle;
    stays->vehicle->linkedVehicle = leaving;
    stays->vehicle->partner = leaving;
    TheObjectWorldState.playerEntry = leaves;
    TheObjectWorldState.excludedEntry = leaves;
    TheObjectWorldState.blockingVehicle = leaving;
    // One pending damage for each entry: removal must drop the one aimed at the leaving entry and
    // keep the other.
    AddDelayedDamage(10, 0.5f, nullptr, leaves, {}, {});
    AddDelayedDamage(20, 0.5f, nullptr, stays, {}, {});
    World().vehicleEntries.Remove(leaves);
    EXPECT_EQ(World().vehicleEntries.count, 1u);
    EXPECT_EQ(stays->vehicle->linkedVehicle, nullptr);
    EXPECT_EQ(stays->vehicle->partner, nullptr);
    EXPECT_EQ(TheObjectWorldState.playerEntry, nullptr);
    EXPECT_EQ(TheObjectWorldState.excludedEntry, nullptr);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, nullptr);
    ASSERT_EQ(TheDelayedDamage.count, 1u);
    EXPECT_EQ(TheDelayedDamage.head->entry, stays);
    // The cells are refilled from the list: nothing of the removed entry.
    World().FillVehicleCells();
    // Walks the whole grid, not just the cells around x = 800, so a leftover filed anywhere is
    // found.
    for (uint32_t row = 0; row < World().Rows(); ++row)
        for (uint32_t column = 0; column < World().Columns(); ++column)
            for (VehicleEntry* entry : World().VehicleCellAt(column, row).entries) EXPECT_EQ(entry, stays);
}

}  // namespace
}  // namespace objects_tests
