// Loading writer-made level objects files: the order of the lists, the
// links, the complete forms of the file's end, the editor words, missing
// files, the second file; and hostile files: cuts at every byte, counts the
// file cannot hold, invalid ids and types, values that are not finite.
#include <cmath>
#include <limits>
#include <string>

#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/ai/Route.h"
#include "objects_test_support.h"

namespace objects_tests {
namespace {

using Bytes = std::vector<uint8_t>;

MapObjectDescription Object(uint32_t cls, uint32_t index, float x, float z, int32_t placement = -1) {
    MapObjectDescription d;
    d.objectId = cls << 16 | index;
    d.placementId = placement;
    d.x = x;
    d.z = z;
    return d;
}

SpriteDescription Sprite(uint32_t cell, float x, float z, bool extra) {
    SpriteDescription d;
    d.cell = cell;
    d.x = x;
    d.z = z;
    d.width = 120.0f;
    d.height = 90.0f;
    if (extra) {
        d.extra = 1;
        d.flags = 1;
        d.heading = 0.5f;
    }
    return d;
}

// An entry whose record carries the optional blocks of the flag bits.
VehicleEntryDescription Entry(uint32_t type, int32_t placement, float x, float z, uint32_t flags = 0) {
    VehicleEntryDescription e;
    e.vehicle.type = type;
    e.vehicle.placementId = placement;
    e.vehicle.x = x;
    e.vehicle.y = kGround;
    e.vehicle.z = z;
    if (flags & 1) {
        LongStateDescription block;
        block.patrolRoute = {{100, 200}, {300, 400}, {500, 600}};
        block.currentWaypoint = 1;
        block.path = {{10, 20}};
        block.linkedVehicle = -1;
        block.partner = -1;
        block.messages = {{1.0f, 2, 10, 20}, {0.5f, 9, 30, 40}};
        block.leftDust = {1, 2};
        block.rightDust = {0xFFFFFFFF};
        block.exhausts = {3, 4, 5};
        e.vehicle.longState = block;
    }
    if (flags & 2) e.vehicle.aiSearch = AISearchDescription{};
    if (flags & 4) e.vehicle.aiSkills = AISkillsDescription{};
    if (flags & 8) e.vehicle.sightClass = 3;
    return e;
}

ObjectsFileDescription SmallLevel() {
    ObjectsFileDescription d;
    d.mapObjects = {Object(1, 2, -1500, -1500, 7), Object(3, 5, 500, 500), Object(1, 2, 1500, 1500, 8),
                    Object(4, 1, -500, 900)};
    d.sprites = {Sprite(0, 100, 100, false), Sprite(17, 200, 100, true), Sprite(5, 300, 100, false)};
    d.vehicles = {Entry(3, 1, 0, 0), Entry(0, 2, 800, 0), Entry(3, 3, -800, 0)};
    return d;
}

// Every record kind of the first four items, the entries in every flag
// combination, and an empty extension.
ObjectsFileDescription EveryRecordKind() {
    ObjectsFileDescription d = SmallLevel();
    d.vehicles.clear();
    for (uint32_t flags = 0; flags < 16; ++flags)
        d.vehicles.push_back(Entry(flags % 2 ? 3 : 0, 20 + int32_t(flags), 100.0f * float(flags) - 800, 300, flags));
    d.extension = ObjectsFileExtension{};
    d.extension->editorWords = {11, 22, 33, 44};
    return d;
}

// Where the records of a kind ("mapObject", "sprite", "vehicle") end.
std::vector<size_t> RecordEnds(const ObjectsFileBytes& image, const std::string& kind) {
    std::vector<size_t> ends;
    for (const ObjectsFileField& field : image.fields) {
        if (field.name.rfind(kind + "[", 0) != 0) continue;
        const size_t index = std::stoul(field.name.substr(kind.size() + 1));
        if (ends.size() <= index) ends.resize(index + 1, 0);
        ends[index] = std::max(ends[index], field.offset + field.size);
    }
    return ends;
}

size_t CountEndingBy(const std::vector<size_t>& ends, size_t cut) {
    size_t n = 0;
    while (n < ends.size() && ends[n] <= cut) ++n;
    return n;
}

// The records of a block that a file cut at `cut` keeps: none when the cut
// comes before the block's count or leaves too few bytes after it for the
// count's records at their smallest, else the whole ones before the cut.
size_t KeptOfBlock(const std::vector<size_t>& ends, size_t countOffset, size_t smallest, size_t cut) {
    if (cut < countOffset + 4 || cut - countOffset - 4 < ends.size() * smallest) return 0;
    return CountEndingBy(ends, cut);
}

class ObjectWorldLoad : public ObjectsTest {};

TEST_F(ObjectWorldLoad, ListsKeepTheFilesOrderRules) {
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(SmallLevel()).bytes), 1);
    const auto objects = Elements(World().mapObjects);
    ASSERT_EQ(objects.size(), 4u);
    // Sorted by id; equal ids in reverse file order.
    EXPECT_EQ(objects[0]->objectId, MakeObjectId(1, 2));
    EXPECT_EQ(objects[0]->placementId, 8);
    EXPECT_EQ(objects[1]->placementId, 7);
    EXPECT_EQ(objects[2]->objectId, MakeObjectId(3, 5));
    EXPECT_EQ(objects[3]->objectId, MakeObjectId(4, 1));
    EXPECT_FLOAT_EQ(objects[2]->position.y, kGround);
    // Sprites in reverse file order, the extra part read.
    const auto sprites = Elements(World().sprites);
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0]->cell, 5u);
    EXPECT_EQ(sprites[1]->cell, 17u);
    EXPECT_EQ(sprites[1]->flags, 1u);
    EXPECT_FLOAT_EQ(sprites[1]->heading, 0.5f);
    EXPECT_EQ(sprites[2]->flags, 0u);
    EXPECT_FLOAT_EQ(sprites[2]->position.y, kGround);
    // Entries by type.
    const auto entries = Elements(World().vehicleEntries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->type, 0u);
    EXPECT_EQ(entries[1]->type, 3u);
    EXPECT_EQ(entries[2]->type, 3u);
    EXPECT_EQ(World().FindVehicleEntry(2), entries[0]);
    EXPECT_EQ(World().FindMapObject(7), objects[1]);
    EXPECT_EQ(World().FindMapObject(-1), nullptr);
    EXPECT_TRUE(World().alternateMapObjects.count == 0);
    EXPECT_EQ(World().lastLoad.skipped, 0u);
    EXPECT_TRUE(World().lastLoad.stop.empty());
}

TEST_F(ObjectWorldLoad, LinksResolveToVehiclesOrToNothing) {
    ObjectsFileDescription d = SmallLevel();
    d.vehicles = {Entry(3, 1, 0, 0, 1), Entry(0, 2, 800, 0, 1), Entry(0, 3, -800, 0, 1)};
    d.vehicles[0].vehicle.longState->linkedVehicle = 2;   // a vehicle
    d.vehicles[0].vehicle.longState->partner = 99;        // nothing
    d.vehicles[1].vehicle.longState->linkedVehicle = 7;   // only a map object bears it
    d.vehicles[1].vehicle.longState->partner = -1;
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1);
    VehicleEntry* first = World().FindVehicleEntry(1);
    VehicleEntry* second = World().FindVehicleEntry(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->vehicle->linkedVehicle, second->vehicle);
    EXPECT_EQ(first->vehicle->partner, nullptr);
    EXPECT_EQ(second->vehicle->linkedVehicle, nullptr);
    EXPECT_EQ(second->vehicle->partner, nullptr);
}

TEST_F(ObjectWorldLoad, NegativePlacementIdsBecomeMinusOne) {
    ObjectsFileDescription d = SmallLevel();
    d.mapObjects[1].placementId = -57;
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1);
    for (MapObject* object : Elements(World().mapObjects)) EXPECT_GE(object->placementId, -1);
}

TEST_F(ObjectWorldLoad, TheFileMayEndAfterTheVehiclesWithUpToThreeStrayBytes) {
    for (size_t extra = 0; extra <= 3; ++extra) {
        ObjectsFileDescription d = SmallLevel();
        d.trailing.assign(extra, 0xAB);
        EXPECT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1) << extra;
        EXPECT_EQ(World().vehicleEntries.count, 3u);
        World().Clear();
    }
    // Four bytes begin the extension, which then has to be whole.
    ObjectsFileDescription d = SmallLevel();
    d.trailing.assign(4, 0);
    EXPECT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), -1);
    EXPECT_EQ(World().vehicleEntries.count, 3u);
}

TEST_F(ObjectWorldLoad, TheEditorWordsAndTheEmptyBlocksAreRead) {
    ObjectsFileDescription d = EveryRecordKind();
    d.trailing = {1, 2, 3, 4, 5, 6, 7};  // ignored after the last block
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1);
    EXPECT_EQ(TheObjectWorldState.editorWords[0], 11u);
    EXPECT_EQ(TheObjectWorldState.editorWords[3], 44u);
    EXPECT_EQ(World().vehicleEntries.count, 16u);
}

TEST_F(ObjectWorldLoad, MissingFilesLeaveTheListsAsTheyWere) {
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(SmallLevel()).bytes), 1);
    EXPECT_EQ(World().LoadStreams(nullptr, "none.dat", nullptr, nullptr), 0);
    EXPECT_EQ(World().mapObjects.count, 4u);
    EXPECT_EQ(World().Load("data/no such level.dat", "data/"), 0);
    EXPECT_EQ(World().mapObjects.count, 4u);
    EXPECT_EQ(World().sprites.count, 3u);
    EXPECT_EQ(World().vehicleEntries.count, 3u);
}

TEST_F(ObjectWorldLoad, TheSecondFileFillsOnlyTheAlternateLists) {
    ObjectsFileDescription other;
    other.mapObjects = {Object(2, 1, 100, 100), Object(3, 7, -100, 100)};
    other.sprites = {Sprite(3, 0, 0, false)};
    other.vehicles = {Entry(0, 50, 0, 0)};  // not in the second file's form
    // Objects without a model have no size and stay out of the grid.
    Install(MakeObjectId(2, 1), Box({-50, 0, -50}, {50, 100, 50}));
    Install(MakeObjectId(3, 7), Box({-50, 0, -50}, {50, 100, 50}));
    const Bytes second = WriteSecondObjectsFile(other).bytes;
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(SmallLevel()).bytes, &second), 1);
    EXPECT_EQ(World().mapObjects.count, 4u);
    EXPECT_EQ(World().alternateMapObjects.count, 2u);
    EXPECT_EQ(World().alternateSprites.count, 1u);
    EXPECT_EQ(World().vehicleEntries.count, 3u);
    // The grid holds both sets.
    size_t inGrid = 0;
    for (uint32_t row = 0; row < World().Rows(); ++row)
        for (uint32_t column = 0; column < World().Columns(); ++column)
            for (MapObject* object : World().GridCell(column, row).objects)
                inGrid += object->objectId == MakeObjectId(2, 1) || object->objectId == MakeObjectId(3, 7);
    EXPECT_EQ(inGrid, 2u);  // each within one tile
    // Read even when the first file stops early.
    World().Clear();
    Bytes cut = WriteObjectsFile(SmallLevel()).bytes;
    cut.resize(cut.size() - 10);
    EXPECT_EQ(LoadBytes(World(), cut, &second), -1);
    EXPECT_EQ(World().alternateMapObjects.count, 2u);
}

TEST_F(ObjectWorldLoad, ClearThenANewLoad) {
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(SmallLevel()).bytes), 1);
    TheObjectWorldState.playerEntry = World().vehicleEntries.head;
    World().Clear();
    EXPECT_TRUE(World().mapObjects.count == 0);
    EXPECT_TRUE(World().sprites.count == 0);
    EXPECT_TRUE(World().vehicleEntries.count == 0);
    EXPECT_EQ(TheObjectWorldState.playerEntry, nullptr);
    for (uint32_t row = 0; row < World().Rows(); ++row)
        for (uint32_t column = 0; column < World().Columns(); ++column)
            EXPECT_TRUE(World().GridCell(column, row).objects.empty());
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(EveryRecordKind()).bytes), 1);
    EXPECT_EQ(World().vehicleEntries.count, 16u);
}

// A controller state outside the table is one odd byte of a vehicle record:
// the vehicle reads standing, and every record after it, to the zones, the
// objectives and the infantry, is still read.
TEST_F(ObjectWorldLoad, AnOddControllerStateLosesNothingOfTheLevel) {
    ObjectsFileDescription d = SmallLevel();
    d.vehicles = {Entry(3, 1, 0, 0, 1), Entry(0, 2, 800, 0, 1), Entry(3, 3, -800, 0, 1)};
    d.vehicles[0].vehicle.longState->controllerState = 24;
    d.vehicles[1].vehicle.longState->controllerState = -7;
    d.vehicles[2].vehicle.longState->controllerState = AIStatePatrulla;
    d.extension = ObjectsFileExtension{};
    TriggerZoneDescription zone;
    zone.placementId = 60;
    d.extension->zones = {zone};
    ObjectiveDescription destroy;
    destroy.target = 2;  // the second vehicle
    ObjectiveDescription reach;
    reach.kind = 1;
    reach.target = 60;
    d.extension->objectives.objectives = {destroy, reach};
    SoldierDescription soldier;
    soldier.position = {100.0f, 0.0f, 100.0f};
    d.extension->infantry.soldiers = {soldier, soldier};
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1);
    EXPECT_TRUE(World().lastLoad.stop.empty()) << World().lastLoad.stop;
    ASSERT_EQ(World().vehicleEntries.count, 3u);
    VehicleEntry* odd = World().FindVehicleEntry(1);
    VehicleEntry* negative = World().FindVehicleEntry(2);
    VehicleEntry* plain = World().FindVehicleEntry(3);
    ASSERT_TRUE(odd && negative && plain);
    EXPECT_EQ(odd->vehicle->ai.state, AIStateParado);
    EXPECT_EQ(negative->vehicle->ai.state, AIStateParado);
    EXPECT_EQ(plain->vehicle->ai.state, AIStatePatrulla);
    // The rest of each record was read: the messages and the route.
    EXPECT_EQ(odd->vehicle->ai.MessageCount(), 2u);
    EXPECT_EQ(negative->vehicle->patrolRoute->Count(), 3u);
    EXPECT_EQ(TheTriggerZones.count, 1u);
    ASSERT_EQ(TheObjectives.count, 2u);
    const auto objectives = Elements(TheObjectives);
    bool destroyFound = false, reachFound = false;
    for (const Objective* o : objectives) {
        destroyFound |= o->kind == ObjectiveDestroy && o->targetEntry == negative;
        reachFound |= o->targetZone != nullptr;
    }
    EXPECT_TRUE(destroyFound);
    EXPECT_TRUE(reachFound);
    EXPECT_EQ(TheLevelSoldiers.count, 2u);
}

class ObjectsFileHostile : public ObjectsTest {};

// A cut keeps the whole records before it, but of a block whose count the
// bytes after it can no longer hold: its reading stops at the count.
TEST_F(ObjectsFileHostile, ACutAtEveryByteKeepsExactlyTheWholeRecordsBeforeIt) {
    const ObjectsFileBytes image = WriteObjectsFile(EveryRecordKind());
    const auto objectEnds = RecordEnds(image, "mapObject");
    const auto spriteEnds = RecordEnds(image, "sprite");
    const auto entryEnds = RecordEnds(image, "vehicle");
    const size_t spritesCount = image.Offset("sprites.count"), vehiclesCount = image.Offset("vehicles.count");
    const size_t itemThreeEnd = image.Offset("editor.unused");
    ::testing::internal::CaptureStderr();
    for (size_t cut = 0; cut < image.bytes.size(); ++cut) {
        const Bytes bytes(image.bytes.begin(), image.bytes.begin() + static_cast<long>(cut));
        const int32_t result = LoadBytes(World(), bytes);
        const bool complete = cut >= itemThreeEnd && cut < itemThreeEnd + 4;
        ASSERT_EQ(result, complete ? 1 : -1) << "cut at " << cut;
        // Map objects of 28 bytes, sprites of 28 or 36, vehicle entries of
        // 120 bytes at least (two words and the vehicle record's first words).
        const size_t objects = KeptOfBlock(objectEnds, 0, 28, cut);
        const size_t sprites = KeptOfBlock(spriteEnds, spritesCount, 28, cut);
        const size_t entries = KeptOfBlock(entryEnds, vehiclesCount, 120, cut);
        ASSERT_EQ(World().mapObjects.count, objects) << "cut at " << cut;
        ASSERT_EQ(World().sprites.count, sprites) << "cut at " << cut;
        ASSERT_EQ(World().vehicleEntries.count, entries) << "cut at " << cut;
        World().Clear();
        ClearIdLinks();
    }
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("test.dat"), std::string::npos);
    EXPECT_NE(messages.find("vehicle entry"), std::string::npos);
}

TEST_F(ObjectsFileHostile, CountsTheFileCannotHoldStopTheLoad) {
    const ObjectsFileBytes image = WriteObjectsFile(EveryRecordKind());
    ::testing::internal::CaptureStderr();
    for (const char* field : {"mapObjects.count", "sprites.count", "vehicles.count", "zones.count"}) {
        ObjectsFileBytes hostile = image;
        size_t offset;
        try {
            offset = hostile.Offset(field);
        } catch (const std::out_of_range&) {
            continue;  // a block whose writer names its count otherwise
        }
        hostile.OverwriteU32(offset, 0xFFFFFFFF);
        EXPECT_EQ(LoadBytes(World(), hostile.bytes), -1) << field;
        World().Clear();
        ClearIdLinks();
    }
    ::testing::internal::GetCapturedStderr();
}

TEST_F(ObjectsFileHostile, MalformedRecordsAreSkippedOrStopTheLoad) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ObjectsFileDescription d = SmallLevel();
    d.mapObjects[0].objectId = 7u << 16;            // no such class
    d.mapObjects[1].objectId = 1u << 16 | 28;       // past the class
    d.mapObjects[2].x = nan;
    d.mapObjects.push_back(Object(3, 4, 0, 0));
    d.mapObjects.back().heading = inf;
    d.sprites[0].width = nan;
    d.sprites[1].z = -inf;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(World().mapObjects.count, 1u);
    EXPECT_EQ(World().mapObjects.head->objectId, MakeObjectId(4, 1));
    EXPECT_EQ(World().sprites.count, 1u);
    EXPECT_EQ(World().lastLoad.skipped, 6u);
    World().Clear();

    // A vehicle type outside the table stops the load at that entry.
    for (bool inRecord : {false, true}) {
        ObjectsFileDescription bad = SmallLevel();
        if (inRecord) {
            bad.vehicles[1].entryType = 0;
            bad.vehicles[1].vehicle.type = 45;
        } else {
            bad.vehicles[1].entryType = 45;
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadBytes(World(), WriteObjectsFile(bad).bytes), -1) << inRecord;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(World().vehicleEntries.count, 1u) << inRecord;
        EXPECT_EQ(World().mapObjects.count, 4u);
        World().Clear();
        ClearIdLinks();
    }
}

TEST_F(ObjectsFileHostile, AnOverCountedZoneBlockStopsTheLoadThere) {
    ObjectsFileDescription d = EveryRecordKind();
    d.extension->zones.push_back(TriggerZoneDescription{});
    ObjectsFileBytes bytes = WriteObjectsFile(d);
    bytes.OverwriteU32(bytes.Offset("zones.count"), 0x10000000u);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(World(), bytes.bytes), -1);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("trigger zones"), std::string::npos);
    EXPECT_EQ(World().vehicleEntries.count, 16u);
    EXPECT_EQ(TheObjectWorldState.editorWords[1], 22u);
    EXPECT_EQ(TheTriggerZones.count, 0u);
}

// Every record the loader leaves out is said on standard error with the
// file's name, as a map object of no type is, and the load goes on: an
// objective of a kind outside the table, a zone whose rectangle is not
// finite, the soldiers of the old form.
TEST_F(ObjectsFileHostile, EveryRecordLeftOutIsSaidOnStandardError) {
    ObjectiveDescription unknown, destroy;
    unknown.kind = 99;
    destroy.target = 7;
    TriggerZoneDescription endless;
    endless.rect = {std::numeric_limits<float>::infinity(), 0, 1, 0, 0, 1, 10, 10};
    struct Case {
        const char* name;
        ObjectsFileExtension extension;
        uint32_t skipped;
        std::vector<std::string> lines;
    } cases[] = {
        {"an objective of kind 99", {}, 1,
         {"test.dat: objective 0 of 2 (kind 99, group 0) left out: its kind is none of 0 Destroy, 1 Go To, 2 Defend "
          "and 3 Get Supply\n"}},
        {"an endless zone", {}, 1, {"test.dat: trigger zone 0 of 1 left out: its rectangle is not finite\n"}},
        {"old soldiers", {}, 2,
         {"test.dat: soldier 0 of 2 left out: a record of the old form, which has no path\n",
          "test.dat: soldier 1 of 2 left out: a record of the old form, which has no path\n"}},
    };
    cases[0].extension.objectives.objectives = {unknown, destroy};
    cases[1].extension.zones = {endless};
    cases[2].extension.infantry.oldForm = true;
    cases[2].extension.infantry.soldiers.resize(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectsFileDescription d = SmallLevel();
        d.extension = c.extension;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadBytes(World(), WriteObjectsFile(d).bytes), 1) << World().lastLoad.stop;
        const std::string messages = ::testing::internal::GetCapturedStderr();
        for (const std::string& line : c.lines) EXPECT_NE(messages.find(line), std::string::npos) << messages;
        EXPECT_EQ(World().lastLoad.skipped, c.skipped);
        EXPECT_EQ(TheTriggerZones.count, 0u);
        EXPECT_EQ(TheObjectives.count, c.extension.objectives.objectives.empty() ? 0u : 1u);
        World().Clear();
        ClearIdLinks();
    }
}

}  // namespace
}  // namespace objects_tests
