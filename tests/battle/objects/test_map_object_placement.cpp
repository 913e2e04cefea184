// Map-object types and ids, the boxes and placement of an object, its
// heading from a ground direction, the editor's turn and move, the shadow,
// and the record read from the objects file.
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "engine/terrain/GroundPieceList.h"
#include "objects_test_support.h"

namespace objects_tests {
namespace {

// A map object is followed from its type id to a placed and loaded object. The type tests need no
// world and only check id arithmetic and tables. The placement and reading tests run on the flat
// ground at 400 and first install models, and where needed a definition, for a type, because an
// object takes its boxes, shadow, health and smoke from them when it is made or read. Objects from
// AddMapObject are left to the world, while those read from a record live on the stack and are
// released by the test.
constexpr float kPi = 3.14159265f;

// ---- Types and ids ---------------------------------------------------------

TEST(MapObjectTypes, AlphaTestedTypesAreThePlantsAndEveryBush) {
    for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
        // The search starts at the bush class and steps down to the first class whose base is not
        // above the type, which needs the bushes to have the highest base. Type 120 stops at base
        // 113, giving class 4 and index 7. Class 1 has base 0, so the walk always ends.
        uint32_t objectClass = MapObjectClassBush;
        while (type < kMapObjectClassBase[objectClass]) --objectClass;
        const uint32_t index = type - kMapObjectClassBase[objectClass];
        bool expected = objectClass == MapObjectClassBush;
        // Among the plants this leaves out 17 and 50 to 53, and takes in 54 on its own.
        if (objectClass == MapObjectClassPlant) expected = index <= 16 || (index >= 18 && index <= 49) || index == 54;
        EXPECT_EQ(MapObject::IsAlphaTested(MakeObjectId(objectClass, index)), expected ? 1u : 0u)
            << kMapObjectTypeNames[type];
    }
    // The hedges, the pots and the tree line 3D's neighbours by name.
    EXPECT_EQ(MapObject::IsAlphaTested(MakeObjectId(4, 17)), 0u);  // seto01
    EXPECT_EQ(MapObject::IsAlphaTested(MakeObjectId(4, 53)), 0u);  // seto02
    EXPECT_EQ(MapObject::IsAlphaTested(MakeObjectId(4, 54)), 1u);  // linearbol_3d
    EXPECT_EQ(MapObject::IsAlphaTested(MakeObjectId(4, 50)), 0u);  // macetafusta
}

TEST(MapObjectTypes, IdsAtTheClassBoundaries) {
    struct Case {
        uint32_t objectClass, index;
        bool valid;
        uint32_t type;
    };
    // The first and last index of a class and the one just past it. Types run on from class to
    // class: class 2 starts at 28, so its index 38 is type 66. Index 28 of class 1 must be refused
    // and not slip into class 2. The type given in a refused row is a filler that is never
    // compared.
    const Case cases[] = {
        {1, 0, true, 0},     {1, 27, true, 27},   {1, 28, false, 0},  {2, 0, true, 28},   {2, 38, true, 66},
        {2, 39, false, 0},   {3, 45, true, 112},  {3, 46, false, 0},  {4, 54, true, 167}, {4, 55, false, 0},
        {5, 6, true, 174},   {5, 7, false, 0},    {6, 8, true, 183},  {6, 9, false, 0},   {0, 0, false, 0},
        {7, 0, false, 0},    {0xFFFF, 0, false, 0},
    };
    for (const Case& c : cases) {
        const ObjectId id = MakeObjectId(c.objectClass, c.index);
        EXPECT_EQ(IsValidObjectId(id), c.valid) << c.objectClass << "/" << c.index;
        if (c.valid) EXPECT_EQ(ObjectTypeIndex(id), c.type);
    }
    // As a signed 16-bit number this index would be negative and pass a check against the upper
    // limit alone.
    EXPECT_FALSE(IsValidObjectId(0x00010000u | 0x8000u));
    EXPECT_STREQ(kMapObjectTypeNames[ObjectTypeIndex(kMineObjectId)], "mina");
    EXPECT_STREQ(kMapObjectTypeNames[ObjectTypeIndex(kTreeLineObjectId)], "linearbol03");
    EXPECT_STREQ(kMapObjectTypeNames[ObjectTypeIndex(kEditorMarkerObjectId)], "pilon wallstone 4");
}

// ---- Boxes and placement -------------------------------------------------------

class MapObjectPlacement : public ObjectsTest {};

TEST_F(MapObjectPlacement, BoxesComeFromTheModelsAtRest) {
    const ObjectId house = TypeId(1, 4);
    // Off-centre bounds: the half size is the larger distance from the middle.
    Install(house, Box({-100, 0, -50}, {300, 400, 150}), nullptr, Box({-100, 0, -50}, {300, 80, 150}, "fijo"));
    // The boxes are taken from the type's models in the constructor, so Install has to come first.
    // Over x from -100 to 300 the centre is 100 and the half size 200.
    MapObject object(house, 0.0f, kGround, 0.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.centre.x, 100.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.centre.y, 200.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.centre.z, 50.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.half_size[0], 200.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.half_size[1], 200.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.half_size[2], 100.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.axis[0].x, 1.0f);
    EXPECT_FLOAT_EQ(object.localFullBox.axis[2].z, 1.0f);
    // This type has no collision model of its own, so the colliding box equals the full one.
    EXPECT_FLOAT_EQ(object.localBox.half_size[0], 200.0f);
    // The destroyed model is 80 high, so half of that.
    EXPECT_FLOAT_EQ(object.destroyedBox.half_size[1], 40.0f);
    // The bounds are measured from the model's origin and not from the box centre, so this is the
    // full 400.
    EXPECT_FLOAT_EQ(object.localBounds.max_y, 400.0f);

    // A tree collides with its trunk, and its full box stays the crown's.
    const ObjectId tree = TypeId(4, 0);
    Install(tree, Box({-300, 0, -300}, {300, 900, 300}));
    // Slot 0 belongs to the first plant type, (4, 0). The trunk of 40 by 400 gives the halves 20
    // and 200 checked below, while the crown keeps 300.
    TheTypeModels.plantCollision[0] = Box({-20, 0, -20}, {20, 400, 20});
    MapObject oak(tree, 0.0f, kGround, 0.0f);
    EXPECT_FLOAT_EQ(oak.localBox.half_size[0], 20.0f);
    EXPECT_FLOAT_EQ(oak.localBox.half_size[1], 200.0f);
    EXPECT_FLOAT_EQ(oak.localFullBox.half_size[0], 300.0f);
    // Without a destroyed model the destroyed box is all zero.
    for (float h : oak.destroyedBox.half_size) EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(oak.destroyedBox.centre.x, 0.0f);
    // Even the axes are zero here, where a box made from a model at rest has unit axes.
    EXPECT_EQ(oak.destroyedBox.axis[0].x, 0.0f);
}

TEST_F(MapObjectPlacement, PlacementTurnsAndMovesTheBoxesAndTheGroundRect) {
    const ObjectId wall = TypeId(2, 4);
    Install(wall, Box({-250, 0, -25}, {250, 180, 25}));
    MapObject object(wall, 500.0f, kGround, -300.0f);
    // The object was built with heading 0; this call has to bring the matrix, the world box and
    // the ground rectangle up to date together.
    object.SetHeading(kPi / 2);
    // The matrix: identity turned about y, the position as its last row.
    Matrix4 expected = Identity();
    RotateMatrixY(expected, kPi / 2);
    // The first three rows hold the turn; the position in the last row is checked separately.
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(object.matrix.m[i], expected.m[i]) << i;
    EXPECT_FLOAT_EQ(object.matrix.m[12], 500.0f);
    EXPECT_FLOAT_EQ(object.matrix.m[13], kGround);
    EXPECT_FLOAT_EQ(object.matrix.m[14], -300.0f);
    // The wall's length now runs along z.
    EXPECT_NEAR(object.worldBox.centre.x, 500.0f, 1e-3f);
    // The wall is 180 high and stands on the ground at 400, so its centre is at 490.
    EXPECT_NEAR(object.worldBox.centre.y, kGround + 90.0f, 1e-3f);
    // Only the line of the axis matters, so either sign passes.
    EXPECT_NEAR(std::fabs(object.worldBox.axis[0].z), 1.0f, 1e-6f);
    // The product and the larger half fix both sizes, 250 and 25, without saying which of u and v
    // runs along the wall.
    EXPECT_NEAR(object.groundRect.half_u * object.groundRect.half_v, 250.0f * 25.0f, 1e-2f);
    EXPECT_NEAR(std::max(object.groundRect.half_u, object.groundRect.half_v), 250.0f, 1e-3f);
}

TEST_F(MapObjectPlacement, CreateTurnsTheFrontTowardTheGroundDirection) {
    struct Case {
        float dirX, dirZ, heading;
    };
    // The formula as written: acos(x / len), 2 pi minus that for z >= 0,
    // then a quarter turn less, unwrapped.
    const Case cases[] = {
        {1.0f, 0.0f, 3.0f * kPi / 2}, {-1.0f, 0.0f, kPi / 2}, {0.0f, 1.0f, kPi}, {0.0f, -1.0f, 0.0f},
        {1.0f, 1.0f, 2.0f * kPi - kPi / 4 - kPi / 2}, {1.0f, -1.0f, kPi / 4 - kPi / 2},
    };
    const ObjectId sign = TypeId(3, 12);
    Install(sign, Box({-100, 0, -5}, {100, 150, 5}));
    for (const Case& c : cases) {
        MapObject* object = World().AddMapObject(sign, 0.0f, kGround, 0.0f, c.dirX, c.dirZ);
        EXPECT_NEAR(object->heading, c.heading, 1e-5f) << c.dirX << "," << c.dirZ;
        // The model's -z side faces the direction.
        Vector3 front;
        // Checks the heading without the formula: the turned -z axis must be the given direction
        // brought to length 1.
        RotateVectorByMatrix(front, object->matrix, 0.0f, 0.0f, -1.0f);
        const float length = std::sqrt(c.dirX * c.dirX + c.dirZ * c.dirZ);
        EXPECT_NEAR(front.x, c.dirX / length, 1e-5f);
        EXPECT_NEAR(front.z, c.dirZ / length, 1e-5f);
    }
    // No length: the heading is left as it was (0).
    EXPECT_EQ(World().AddMapObject(sign, 0.0f, kGround, 0.0f, 0.0f, 0.0f)->heading, 0.0f);
    // -2: toward the camera.
    PlaceCamera({0.0f, 500.0f, 1000.0f});
    MapObject* facing = World().AddMapObject(sign, 0.0f, kGround, 0.0f, -2.0f, 0.0f);
    EXPECT_NEAR(facing->heading, kPi, 1e-5f);
}

TEST_F(MapObjectPlacement, RotateTurnsByTheFrameTimeAndWraps) {
    const ObjectId box = TypeId(3, 2);
    Install(box, Box({-50, 0, -50}, {50, 100, 50}));
    struct Case {
        int32_t step;
        float start, heading;
    };
    // At 20 ms a frame a full step is 0.017 radians.
    const float full = 0.00085f * kFrameMs;
    // Step 0 is not a standstill: 0 and -1 turn down, 1 and 2 turn up, and -1 and 1 take a tenth
    // of the full step. The last two rows cross the ends of the range: 0 less 0.017 becomes 2 pi -
    // 0.017, and 2 pi - 0.0085 plus 0.017 becomes 0.0085.
    const Case cases[] = {
        {0, 1.0f, 1.0f - full}, {-1, 1.0f, 1.0f - full * 0.1f}, {1, 1.0f, 1.0f + full * 0.1f}, {2, 1.0f, 1.0f + full},
        {0, 0.0f, 2.0f * kPi - full}, {2, 2.0f * kPi - full * 0.5f, full * 0.5f},
    };
    for (const Case& c : cases) {
        MapObject object(box, 0.0f, kGround, 0.0f);
        object.heading = c.start;
        object.Rotate(c.step);
        EXPECT_NEAR(object.heading, c.heading, 1e-5f) << c.step << " from " << c.start;
    }
}

TEST_F(MapObjectPlacement, MoveByEntersTheObjectInItsNewCells) {
    const ObjectId box = TypeId(3, 2);
    Install(box, Box({-50, 0, -50}, {50, 100, 50}));
    MapObject* object = World().AddMapObject(box, -1500.0f, kGround, -1500.0f, 0.0f, 0.0f);
    // Counts the entries instead of looking for one, so an object entered twice in a cell would
    // show.
    auto cellHolds = [&](uint32_t column, uint32_t row) {
        const auto& objects = World().GridCell(column, row).objects;
        return std::count(objects.begin(), objects.end(), object);
    };
    EXPECT_EQ(cellHolds(0, 0), 1);
    // The map starts at -2000 with cells of 1000. The object goes from (-1500, -1500) in cell (0,
    // 0) to (1500, 500), which is column 3 and row 2.
    object->MoveBy(3000.0f, 0.0f, 2000.0f);
    EXPECT_EQ(cellHolds(0, 0), 0);
    EXPECT_EQ(cellHolds(3, 2), 1);
    // The box is only 100 wide and lies inside one cell, so a total above 1 would mean a stale
    // entry left somewhere.
    uint32_t total = 0;
    for (uint32_t row = 0; row < World().Rows(); ++row)
        for (uint32_t column = 0; column < World().Columns(); ++column) total += cellHolds(column, row);
    EXPECT_EQ(total, 1u);
}

TEST_F(MapObjectPlacement, OnlyObjectsOfAShadowCastingTypeKeepAShadow) {
    const ObjectId tree = TypeId(4, 2), post = TypeId(3, 19);
    Install(tree, Box({-200, 0, -200}, {200, 800, 200}));
    Install(post, Box({-15, 0, -15}, {15, 500, 15}));
    // Set before the objects are added, because the shadow is made or left out as the object is
    // placed.
    Define(tree).sombra = 1;
    Define(post).sombra = 0;
    MapObject* oak = World().AddMapObject(tree, 0.0f, kGround, 0.0f, 0.0f, 0.0f);
    MapObject* lamp = World().AddMapObject(post, 500.0f, kGround, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(oak->shadow, nullptr);
    EXPECT_GT(oak->shadow->count, 0);
    EXPECT_EQ(lamp->shadow, nullptr);
    // Every change frees the old list (LeakSanitizer holds the rest).
    const GroundPieceList* before = oak->shadow;
    oak->MoveBy(100.0f, 0.0f, 0.0f);
    oak->SetHeading(1.0f);
    oak->Rotate(2);
    ASSERT_NE(oak->shadow, nullptr);
    // The bounds must enclose a real area after the last change, not just be reset.
    EXPECT_GT(oak->shadowBounds.max_x, oak->shadowBounds.min_x);
    (void)before;
}

// ---- Reading -----------------------------------------------------------------

class MapObjectRead : public ObjectsTest {
protected:
    bool ReadOne(const MapObjectDescription& d, MapObject& object, const char** why = nullptr) {
        // Kept in a member, so the bytes outlive the cursor that reads them.
        bytes_ = WriteMapObjectRecord(d).bytes;
        ObjectsFileCursor cursor(bytes_.data(), bytes_.size());
        // Starts as null, so a refusal that gives no reason is visible to the caller.
        const char* reason = nullptr;
        const bool read = object.Read(cursor, &reason);
        if (why) *why = reason;
        // The whole record must be consumed even when it is refused, so that a reader of several
        // records would stand at the start of the next one.
        EXPECT_EQ(cursor.Remaining(), 0u);
        return read;
    }
    std::vector<uint8_t> bytes_;
};

TEST_F(MapObjectRead, TheRecordsFieldsAndTheTerrainHeight) {
    const ObjectId wall = TypeId(2, 5);
    Install(wall, Box({-200, 0, -25}, {200, 160, 25}));
    Define(wall).vida = 350.0f;
    // Reaches the definition through the global table, which has an entry for this type only after
    // the Define call above.
    TheEffectDefinitions.objects[ObjectTypeIndex(wall)].damage->resistenciaColision = 12.0f;
    struct Case {
        float y, expected;
    };
    // A height beyond a million either way, or one that is not a number, is replaced by the
    // terrain's 400. The limits are inclusive: 1e6 and -1e6 themselves are kept.
    const Case cases[] = {{2e6f, kGround}, {std::nanf(""), kGround}, {1e6f, 1e6f}, {-1e6f, -1e6f}, {-1.5e6f, kGround},
                          {300.0f, 300.0f}};
    for (const Case& c : cases) {
        MapObjectDescription d;
        d.objectId = wall;
        d.placementId = 42;
        d.x = 120.0f;
        d.y = c.y;
        d.z = -340.0f;
        d.heading = 0.75f;
        // A striking value in the unused field, which must not turn up in another one; the flags,
        // for instance, are expected to be 0.
        d.unused = 0xDEADBEEF;
        MapObject object;
        ASSERT_TRUE(ReadOne(d, object));
        EXPECT_EQ(object.objectId, wall);
        EXPECT_EQ(object.key, wall);
        EXPECT_EQ(object.placementId, 42);
        EXPECT_FLOAT_EQ(object.position.x, 120.0f);
        EXPECT_FLOAT_EQ(object.position.y, c.expected) << c.y;
        EXPECT_FLOAT_EQ(object.position.z, -340.0f);
        EXPECT_FLOAT_EQ(object.heading, 0.75f);
        EXPECT_FLOAT_EQ(object.health, 350.0f);
        EXPECT_FLOAT_EQ(object.collisionResistance, 12.0f);
        EXPECT_EQ(object.flags, 0u);
        EXPECT_EQ(object.smoke, nullptr);
        // Reading also places the object, so its world box is already at the new position.
        EXPECT_NEAR(object.worldBox.centre.x, 120.0f, 1e-3f);
        object.Release();
    }
}

TEST_F(MapObjectRead, InvalidIdsAndValuesThatAreNotFiniteAreRefused) {
    const ObjectId wall = TypeId(2, 5);
    Install(wall, Box({-200, 0, -25}, {200, 160, 25}));
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        ObjectId id;
        float x, z, heading;
    };
    // The ids cover a class past the last, an index past the end of its class, and class 0. The
    // height is not among the values tried, because a bad height is replaced and does not cause a
    // refusal.
    const Case cases[] = {{TypeId(7, 0), 0, 0, 0}, {TypeId(2, 39), 0, 0, 0}, {wall, nan, 0, 0},
                          {wall, 0, inf, 0},       {wall, 0, 0, -inf},       {TypeId(0, 1), 0, 0, 0}};
    for (const Case& c : cases) {
        MapObjectDescription d;
        d.objectId = c.id;
        d.x = c.x;
        d.z = c.z;
        d.heading = c.heading;
        MapObject object;
        const char* why = nullptr;
        EXPECT_FALSE(ReadOne(d, object, &why));
        EXPECT_NE(why, nullptr);
        // Release is called after a refused read as well, so it has to cope with an object that
        // was only partly filled.
        object.Release();
    }
}

TEST_F(MapObjectRead, ABuildingStartsOneSmokeEmitterPerChimneyAlongTheNodesUpAxis) {
    const ObjectId house = TypeId(1, 5);
    // Two chimneys; the second is tipped over, so its up axis is +x.
    Model3dbDescription d = BoxDescription({-300, 0, -300}, {300, 500, 300});
    Model3dbNode first = MakeBoxNode("humochimenea0001", {-10, 0, -10}, {10, 10, 10});
    // The node's offset from the house: 100 along x and 600 up.
    first.local.m[12] = 100.0f;
    first.local.m[13] = 600.0f;
    Model3dbNode second = MakeBoxNode("humochimenea0002", {-10, 0, -10}, {10, 10, 10});
    second.local = Identity();
    // The height is set after this turn, so the turn can't carry the node's position along.
    RotateMatrixZ(second.local, -kPi / 2);
    second.local.m[13] = 550.0f;
    d.root.children = {first, second};
    Model* model = Own(d);
    Install(house, model);
    // The smoke nodes are looked up in the model once for the type. This must come before the
    // read, which starts an emitter for each node found.
    BindObjectSmokeNodes(model, ObjectTypeIndex(house));
    MapObjectDescription record;
    record.objectId = house;
    record.x = 1000.0f;
    record.z = 0.0f;
    record.heading = 0.0f;
    MapObject object;
    ASSERT_TRUE(ReadOne(record, object));
    std::vector<ParticleEmitter*> emitters;
    for (EmitterChain* node = object.smoke; node; node = node->next) emitters.push_back(node->GetEmitter());
    ASSERT_EQ(emitters.size(), 2u);
    // The emitters are in the global effect list as well as in the object's chain.
    EXPECT_EQ(TheActiveEffects.count, 2u);
    // Newest first: the second chimney's emitter heads the chain.
    for (ParticleEmitter* emitter : emitters) {
        ASSERT_NE(emitter, nullptr);
        // While the object holds an emitter, the effect list must not delete it by itself.
        EXPECT_EQ(emitter->autoDelete, 0);
    }
    const ParticleEmitter& tipped = *emitters[0];
    const ParticleEmitter& upright = *emitters[1];
    // The house at x = 1000 plus the chimney's 100. The record gives no height, so the house
    // stands at 400 and the smoke starts at 1000.
    EXPECT_NEAR(upright.origin.x, 1100.0f, 1e-3f);
    EXPECT_NEAR(upright.origin.y, kGround + 600.0f, 1e-3f);
    EXPECT_NEAR(upright.direction.y, 1.0f, 1e-5f);
    EXPECT_NEAR(tipped.origin.y, kGround + 550.0f, 1e-3f);
    // The up axis of the tipped chimney lies along x; either sign is accepted.
    EXPECT_NEAR(std::fabs(tipped.direction.x), 1.0f, 1e-5f);
    EXPECT_NEAR(tipped.direction.y, 0.0f, 1e-5f);
    object.Release();
    EXPECT_EQ(object.smoke, nullptr);
    // The stopped emitters go back to the list to die out.
    for (uint32_t i = 0; i < TheActiveEffects.count; ++i) EXPECT_EQ(TheActiveEffects.slots[i]->autoDelete, 1);
}

}  // namespace
}  // namespace objects_tests
