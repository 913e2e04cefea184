// Trigger zones: the block's reader against the writer and hostile blocks,
// who sets a zone off and what it tells, the ambush, the list's upkeep and
// the editor's operations.
#include <cmath>
#include <limits>

#include "battle/simulation/ai/AIState.h"
#include "mission_test_support.h"
#include "platform/clock.h"

namespace mission_tests {
namespace {

// Placement ids, not this type, tell the objects apart, so every map object in these tests can
// share the one type.
const ObjectId kBuilding = TypeId(1, 0);

class TriggerZoneRead : public MissionTest {};

// Four zones carry one optional part or none beyond the basics, and the fifth carries them all. A
// part read at the wrong place or under the wrong flag then shows up either in its own zone or as
// a shift in the zones after it.
TEST_F(TriggerZoneRead, EachFlagAloneAndAllTogetherRoundTrip) {
    VehicleEntry* german = PlaceVehicle("panzerVpanther", 50, 500.0f, 500.0f);
    MapObject* house = Object(kBuilding, 100, -500.0f, -500.0f);
    TriggerZoneDescription nodes = ZoneAt(200, 100.0f, 200.0f, 300.0f, 150.0f);
    // Both nodes name vehicle 50 with different actions. The reader keeps the two in file order
    // and does not merge them, unlike ActivationList's Add, which hands back the node already
    // there.
    nodes.activations = std::vector<ActivationDescription>{{1, 50, 0}, {0, 50, 7}};
    TriggerZoneDescription kind = ZoneAt(201, 0.0f, 0.0f, 10.0f, 10.0f, 4u);
    TriggerZoneDescription points = ZoneAt(202, 0.0f, 0.0f, 10.0f, 10.0f);
    points.spawnPoints = std::array<float, 4>{1.0f, 2.0f, 3.0f, 4.0f};
    TriggerZoneDescription object = ZoneAt(203, 0.0f, 0.0f, 10.0f, 10.0f);
    object.spawnObject = 100;
    TriggerZoneDescription all = nodes;
    all.placementId = 204;
    all.kind = 2u;
    all.spawnPoints = points.spawnPoints;
    all.spawnObject = 100;
    all.reserved = {7u, 9u};
    ASSERT_TRUE(LoadZones(WriteTriggerZoneBlock({nodes, kind, points, object, all})));
    const std::vector<TriggerZone*> zones = Elements(TheTriggerZones);
    ASSERT_EQ(zones.size(), 5u);

    // Zone 4 was copied from zone 0's description, so the same two nodes must come back from both,
    // once with nothing after them and once with the other parts following.
    for (TriggerZone* z : {zones[0], zones[4]}) {
        const std::vector<ActivationNode*> n = Elements(z->activations);
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[0]->action, 1u);
        EXPECT_EQ(n[1]->action, 0u);
        EXPECT_EQ(n[0]->entry, german);
        EXPECT_EQ(n[1]->entry, german);
    }
    EXPECT_EQ(zones[0]->kind, uint32_t{TriggerPlayer});
    // The rectangle is flat: its x is the world's x and its y is the world's z. The height is no
    // part of it.
    EXPECT_EQ(zones[0]->rect.centre.x, 100.0f);
    EXPECT_EQ(zones[0]->rect.centre.y, 200.0f);
    // ZoneAt points the second axis towards negative z, while the editor's AddZone points it
    // towards positive z. Both cover the same ground, because the half sizes reach equally far to
    // either side of the centre.
    EXPECT_EQ(zones[0]->rect.v.y, -1.0f);
    EXPECT_EQ(zones[0]->rect.half_u, 300.0f);
    EXPECT_EQ(zones[0]->rect.half_v, 150.0f);
    EXPECT_EQ(zones[1]->kind, uint32_t{TriggerAlliedEscort});
    EXPECT_EQ(zones[1]->activations.count, 0u);
    EXPECT_EQ(zones[2]->spawnPoints[0].x, 1.0f);
    EXPECT_EQ(zones[2]->spawnPoints[0].y, 2.0f);
    EXPECT_EQ(zones[2]->spawnPoints[1].x, 3.0f);
    EXPECT_EQ(zones[2]->spawnPoints[1].y, 4.0f);
    // A part that the block leaves out must read as its empty value, null here and zero for the
    // spawn points of zone 3, and not as something left from the zone before.
    EXPECT_EQ(zones[2]->spawnObject, nullptr);
    EXPECT_EQ(zones[3]->spawnObject, house);
    EXPECT_EQ(zones[3]->spawnPoints[0].x, 0.0f);
    EXPECT_EQ(zones[4]->kind, uint32_t{TriggerGerman});
    EXPECT_EQ(zones[4]->spawnObject, house);
    EXPECT_EQ(zones[4]->reserved[0], 7u);
    EXPECT_EQ(zones[4]->reserved[1], 9u);
    EXPECT_EQ(zones[4]->spawnPoints[1].y, 4.0f);
    for (TriggerZone* z : zones) {
        // A group of -1 ties the zone to no objective group, so it is live whatever group is
        // current.
        EXPECT_EQ(z->group, -1);
        EXPECT_EQ(TheTriggerZones.FindById(z->placementId), z);
    }
}

// The rectangle decides the box: the centre's x and z, the first two axes and the first two half
// sizes come from it, and the centre's height comes from the terrain. Only the third axis and its
// half size are taken from the stored box.
TEST_F(TriggerZoneRead, TheBoxIsMadeFromTheRectangleOnTheTerrain) {
    TriggerZoneDescription d = ZoneAt(200, 300.0f, -700.0f, 250.0f, 120.0f);
    const float s = std::sqrt(0.5f);
    // The eight numbers are the centre, the U axis, the V axis and the two half sizes. With s
    // about 0.707 both axes have length one and stand at right angles, turned 45 degrees from the
    // world's axes.
    d.rect = {300.0f, -700.0f, s, s, s, -s, 250.0f, 120.0f};
    // A box unrelated to the rectangle, whose third axis and half size stay.
    d.box = std::array<float, 15>{9.0f, 9.0f, 9.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                  0.0f, 0.6f, 0.8f, 7.0f, 7.0f, 5.0f};
    ASSERT_TRUE(LoadZones(WriteTriggerZoneBlock({d})));
    const TriggerZone& z = *TheTriggerZones.head;
    EXPECT_EQ(z.box.centre.x, 300.0f);
    // The stored box says 9 for the height, so a reader that copied it instead of asking the
    // terrain fails here.
    EXPECT_FLOAT_EQ(z.box.centre.y, kGround);
    EXPECT_EQ(z.box.centre.z, -700.0f);
    EXPECT_EQ(z.box.axis[0].x, s);
    // A flat axis (x, y) becomes (x, 0, y) in the world, which is why the rectangle's y values
    // turn up in z below.
    EXPECT_EQ(z.box.axis[0].y, 0.0f);
    EXPECT_EQ(z.box.axis[0].z, s);
    EXPECT_EQ(z.box.axis[1].x, s);
    EXPECT_EQ(z.box.axis[1].y, 0.0f);
    EXPECT_EQ(z.box.axis[1].z, -s);
    EXPECT_EQ(z.box.axis[2].y, 0.6f);
    EXPECT_EQ(z.box.axis[2].z, 0.8f);
    EXPECT_EQ(z.box.half_size[0], 250.0f);
    EXPECT_EQ(z.box.half_size[1], 120.0f);
    EXPECT_EQ(z.box.half_size[2], 5.0f);
}

// An id that matches nothing leaves a null pointer and does not fail the load. The id -1 is shared
// by everything without an id, so looking it up must find nothing even though a vehicle and an
// object with -1 exist here.
TEST_F(TriggerZoneRead, UnknownAndNegativeIdsFindNothingButTheNodeStays) {
    // Vehicles and objects made in play carry the id -1.
    PlaceVehicle("panzerVpanther", -1, 0.0f, 0.0f);
    Object(kBuilding, -1, 100.0f, 100.0f);
    TriggerZoneDescription d = ZoneAt(-7, 0.0f, 0.0f, 10.0f, 10.0f);
    d.activations = std::vector<ActivationDescription>{{1, 77, 0}, {1, -1, 0}};
    d.spawnObject = -1;
    ASSERT_TRUE(LoadZones(WriteTriggerZoneBlock({d})));
    TriggerZone& z = *TheTriggerZones.head;
    // Both nodes stay in the list with a null entry, so code that walks the activations has to
    // expect null there.
    ASSERT_EQ(z.activations.count, 2u);
    EXPECT_EQ(z.activations.head->entry, nullptr);
    EXPECT_EQ(z.activations.head->next->entry, nullptr);
    EXPECT_EQ(z.spawnObject, nullptr);
    EXPECT_EQ(z.placementId, -7);
    // NormaliseIds turns the negative id -7 into -1, the one value for "no id". FindById then
    // refuses -1 although this zone holds it.
    TheTriggerZones.NormaliseIds();
    EXPECT_EQ(z.placementId, -1);
    EXPECT_EQ(TheTriggerZones.FindById(-1), nullptr);
}

TEST_F(TriggerZoneRead, TheSpawnObjectIsOneOfThePrimaryObjects) {
    // The second file's objects come after the zones are read.
    ObjectsFileDescription primary;
    primary.mapObjects.push_back(MapObjectDescription{});
    primary.mapObjects[0].objectId = kBuilding;
    primary.mapObjects[0].placementId = 100;
    primary.extension = ObjectsFileExtension{};
    TriggerZoneDescription first = ZoneAt(200, 0.0f, 0.0f, 10.0f, 10.0f);
    // Object 101 exists only in the second file, so this zone ends with no spawn object, while the
    // next one finds object 100 from the first file.
    first.spawnObject = 101;
    TriggerZoneDescription second = ZoneAt(201, 0.0f, 0.0f, 10.0f, 10.0f);
    second.spawnObject = 100;
    primary.extension->zones = {first, second};
    ObjectsFileDescription alternate;
    alternate.mapObjects = primary.mapObjects;
    alternate.mapObjects[0].placementId = 101;
    const std::vector<uint8_t> secondFile = WriteSecondObjectsFile(alternate).bytes;
    ASSERT_EQ(LoadBytes(World(), WriteObjectsFile(primary).bytes, &secondFile), 1);
    ASSERT_EQ(World().alternateMapObjects.count, 1u);
    ASSERT_EQ(TheTriggerZones.count, 2u);
    EXPECT_EQ(TheTriggerZones.head->spawnObject, nullptr);
    EXPECT_EQ(TheTriggerZones.head->next->spawnObject, World().mapObjects.head);
}

// Load is run on every shorter length of a good block and then on blocks with one field
// overwritten. Each run expects the count of that run alone, so Load must replace the list it
// finds and not add to it.
TEST_F(TriggerZoneRead, HostileBlocksKeepTheWholeZonesBeforeTheDamage) {
    TriggerZoneDescription first = ZoneAt(200, 0.0f, 0.0f, 10.0f, 10.0f);
    first.activations = std::vector<ActivationDescription>{{1, 5, 0}};
    TriggerZoneDescription second = ZoneAt(201, 0.0f, 0.0f, 10.0f, 10.0f, 3u);
    second.spawnPoints = std::array<float, 4>{};
    TriggerZoneDescription third = ZoneAt(202, 0.0f, 0.0f, 10.0f, 10.0f);
    third.spawnObject = 3;
    const ObjectsFileBytes block = WriteTriggerZoneBlock({first, second, third});
    // Each zone ends where the next one's placement id begins, and the last one ends with the
    // block. A zone counts as whole once the cut lies at or past its end; as the loop stops one
    // byte short of the block, at most two are whole.
    const size_t ends[] = {block.Offset("zone[1].placementId"), block.Offset("zone[2].placementId"),
                           block.bytes.size()};
    ::testing::internal::CaptureStderr();
    for (size_t length = 0; length < block.bytes.size(); ++length) {
        ObjectsFileCursor cursor(block.bytes.data(), length);
        // Load reports false for every cut, even one that falls exactly between two zones, because
        // the count at the start promises three.
        EXPECT_FALSE(TheTriggerZones.Load(cursor)) << length;
        uint32_t whole = 0;
        for (size_t end : ends) whole += end <= length ? 1 : 0;
        // A count the bytes left cannot hold at the smallest zone size is
        // refused before any zone is read.
        if (length < 4 + 3 * kTriggerZoneMinimumSize) whole = 0;
        EXPECT_EQ(TheTriggerZones.count, whole) << length;
    }

    // The member whole is the result expected from Load, and kept is the number of zones left in
    // the list afterwards.
    struct Case {
        const char* name;
        const char* field;
        uint32_t value;
        bool whole;
        uint32_t kept;
    } const cases[] = {
        {"a zone count beyond the bytes left", "zones.count", 4, false, 0},
        {"a node count of 0xFFFFFFFF", "zone[0].activations.count", 0xFFFFFFFFu, false, 0},
        {"a centre that is not finite", "zone[1].rect[0]", 0x7F800000u, true, 2},
        {"a half size that is NaN", "zone[2].rect[7]", 0x7FC00000u, true, 2},
    };
    for (const Case& c : cases) {
        ObjectsFileBytes bad = block;
        bad.OverwriteU32(bad.Offset(c.field), c.value);
        ObjectsFileCursor cursor(bad.bytes.data(), bad.bytes.size());
        EXPECT_EQ(TheTriggerZones.Load(cursor), c.whole) << c.name;
        EXPECT_EQ(TheTriggerZones.count, c.kept) << c.name;
        for (TriggerZone* z : Elements(TheTriggerZones)) EXPECT_TRUE(std::isfinite(z->rect.centre.x)) << c.name;
    }
    ::testing::internal::GetCapturedStderr();
}

// ---- Who sets a zone off ---------------------------------------------------

class TriggerZoneTest : public MissionTest {
protected:
    // The vehicles stand 1500 units out towards the four corners, well outside the zones placed at
    // the origin. A test therefore sets a zone off only by calling TestUnit itself. The gun is the
    // usual receiver of the orders.
    void SetUp() override {
        MissionTest::SetUp();
        player = Player(-1500.0f, -1500.0f);
        allied = PlaceVehicle("USHalfTrack", 1, -1500.0f, 1500.0f);
        german = PlaceVehicle("panzerVpanther", 50, 1500.0f, 1500.0f);
        gun = PlaceVehicle("german75mm", 55, 1500.0f, -1500.0f);
        gun->vehicle->ai.state = AIStateArtilleria;
        gun->vehicle->startTimer = 0.0f;
    }

    // Only the message that action 1 posts is looked for. Action 0 sets the receiver's target
    // instead, so it has to be checked there.
    static bool Ordered(const VehicleEntry* receiver) {
        for (const AIMessage* m = receiver->vehicle->ai.messages; m; m = m->next)
            if (m->kind == AIMessageVoyATrigger) return true;
        return false;
    }
    // Orders and targets outlast a TestUnit call, so without this a leftover from the case before
    // would make Ordered true for a zone that stayed quiet.
    void Forget() {
        gun->vehicle->ai.FreeMessages();
        gun->vehicle->target = nullptr;
    }

    VehicleEntry* player = nullptr;
    VehicleEntry* allied = nullptr;
    VehicleEntry* german = nullptr;
    VehicleEntry* gun = nullptr;
};

TEST_F(TriggerZoneTest, EachKindFiresForItsVehiclesInsideOnly) {
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, 0);
    zone->activations.Add(gun)->action = 1;
    // player, other Allied, German
    const bool fires[5][3] = {
        {true, false, false}, {true, true, false}, {false, false, true}, {true, true, true}, {false, true, false}};
    VehicleEntry* const intruders[3] = {player, allied, german};
    for (uint32_t kind = 0; kind < 5; ++kind) {
        zone->kind = kind;
        for (int who = 0; who < 3; ++who) {
            for (const bool inside : {true, false}) {
                Forget();
                // The zone reaches 100 units along x, so 30 is inside and 130 outside, while z =
                // -20 is inside in both cases. The point passed in decides, since the intruders
                // themselves remain in their corners.
                const Vector3 at{inside ? 30.0f : 130.0f, kGround, -20.0f};
                TheTriggerZones.TestUnit(at, intruders[who]);
                EXPECT_EQ(Ordered(gun), inside && fires[kind][who]) << "kind " << kind << " who " << who;
            }
        }
    }
}

// A zone keeps no memory of having fired: while the intruder is inside, each call gives the orders
// again. Repeats are held back at the receiver, which does not queue a second order while one is
// pending.
TEST_F(TriggerZoneTest, TheOrdersReachTheVehiclesAgainInEveryFrame) {
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, TriggerAnyVehicle);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 51, 1000.0f, 0.0f);
    zone->activations.Add(tank)->action = 1;
    zone->activations.Add(gun);  // action 0
    // The vehicle is moved to the same point that is passed to TestUnit, so the order's place is
    // 40, -60 whether it is taken from the vehicle or from the argument.
    german->vehicle->x = 40.0f;
    german->vehicle->z = -60.0f;
    for (int frame = 0; frame < 2; ++frame) {
        TheTriggerZones.TestUnit({40.0f, kGround, -60.0f}, german);
        ASSERT_NE(tank->vehicle->ai.messages, nullptr) << frame;
        const AIMessage& m = *tank->vehicle->ai.messages;
        EXPECT_EQ(m.kind, AIMessageVoyATrigger);
        EXPECT_EQ(m.x, 40.0f);
        EXPECT_EQ(m.z, -60.0f);
        EXPECT_EQ(m.delay, 0.0f);
        EXPECT_EQ(gun->vehicle->target, german->vehicle) << frame;
        // The receivers act on the orders and drop them.
        tank->vehicle->ai.FreeMessages();
        gun->vehicle->target = nullptr;
    }
    // A pending order is not posted twice.
    TheTriggerZones.TestUnit({40.0f, kGround, -60.0f}, german);
    // The queue was emptied at the end of the loop, so two calls in a row would leave two messages
    // if the pending one were not noticed.
    TheTriggerZones.TestUnit({40.0f, kGround, -60.0f}, german);
    EXPECT_EQ(tank->vehicle->ai.MessageCount(), 1u);
}

// The zone of group 2 is quiet while group 0 or 1 is current and fires at 2 and also at 3: once
// its group has been reached it stays live.
TEST_F(TriggerZoneTest, AZoneOfALaterGroupIsInert) {
    TriggerZone* grouped = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, TriggerAnyVehicle);
    grouped->group = 2;
    grouped->activations.Add(gun)->action = 1;
    for (int32_t current = 0; current < 4; ++current) {
        TheMissionState.currentGroup = current;
        Forget();
        TheTriggerZones.TestUnit({0.0f, kGround, 0.0f}, german);
        EXPECT_EQ(Ordered(gun), current >= 2) << current;
    }
    // With group -1 the same zone fires even in group 0.
    grouped->group = -1;
    TheMissionState.currentGroup = 0;
    Forget();
    TheTriggerZones.TestUnit({0.0f, kGround, 0.0f}, german);
    EXPECT_TRUE(Ordered(gun));
}

// A point is measured from the centre along U and V, and it is inside only if both distances are
// strictly below the half sizes, here 100 and 50.
TEST_F(TriggerZoneTest, EdgesAreOutsideAndTurnedZonesTestAlongTheirAxes) {
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 50.0f, TriggerAnyVehicle);
    EXPECT_EQ(zone->Contains(99.99f, 0.0f, 0.0f), 1u);
    EXPECT_EQ(zone->Contains(100.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ(zone->Contains(0.0f, 0.0f, -50.0f), 0u);
    EXPECT_EQ(zone->Contains(0.0f, 0.0f, 49.9f), 1u);
    const float s = std::sqrt(0.5f);
    zone->rect.u = {s, s};
    zone->rect.v = {s, -s};
    // The axes were written straight into the rectangle, so what is derived from them has to be
    // remade before the zone is asked again.
    zone->UpdateFrame();
    // U is (x + z) * 0.707 and V is (x - z) * 0.707. The point 60, 60 gives U = 84.9 and V = 0, so
    // it is inside, although the unturned zone would leave it out at z = 60. The point 90, 0 is
    // the reverse: inside before the turn, outside after it.
    EXPECT_EQ(zone->Contains(60.0f, 0.0f, 60.0f), 1u);    // 84.9 along U
    EXPECT_EQ(zone->Contains(90.0f, 0.0f, 0.0f), 0u);     // 63.6 along V
    EXPECT_EQ(zone->Contains(-30.0f, 0.0f, 30.0f), 1u);   // 42.4 along V
    EXPECT_EQ(zone->Contains(-40.0f, 0.0f, 40.0f), 0u);   // 56.6 along V
}

// No vehicle has the id 99, so the first node's entry is null. It must be passed over without
// ending the walk, or the gun in the second node would get no order.
TEST_F(TriggerZoneTest, ANodeWithoutAVehicleTellsNobody) {
    TriggerZoneDescription d = ZoneAt(200, 0.0f, 0.0f, 100.0f, 100.0f, 3u);
    d.activations = std::vector<ActivationDescription>{{1, 99, 0}, {1, 55, 0}};
    ASSERT_TRUE(LoadZones(WriteTriggerZoneBlock({d})));
    TheTriggerZones.TestUnit({0.0f, kGround, 0.0f}, german);
    EXPECT_TRUE(Ordered(gun));
}

// The soldier itself belongs to the infantry; the object's spawn time shows
// each ambush started.
TEST_F(TriggerZoneTest, ThePlayerStartsOneAmbushEveryTenSeconds) {
    MapObject* house = Object(kBuilding, 101, 500.0f, 500.0f);
    TriggerZone* zone = AddZone(206, 0.0f, 0.0f, 100.0f, 100.0f, TriggerPlayer);
    zone->spawnObject = house;
    zone->spawnPoints[0] = {400.0f, 400.0f};
    zone->spawnPoints[1] = {100.0f, 100.0f};
    // The zone is of the player's kind, so a German inside it for five calls must leave the spawn
    // time at zero.
    for (int frame = 0; frame < 5; ++frame) TheTriggerZones.TestUnit({0.0f, kGround, 0.0f}, german);
    EXPECT_EQ(house->spawnTime, 0);
    std::vector<uint32_t> ambushes;  // the frames that started one
    int32_t last = house->spawnTime;
    for (uint32_t frame = 0; frame < 1000; ++frame) {
        TheTriggerZones.TestUnit({0.0f, kGround, 0.0f}, player);
        // The spawn time is stamped from the clock, so a change against the last value seen marks
        // the frame that began an ambush.
        if (house->spawnTime != last) ambushes.push_back(frame);
        last = house->spawnTime;
        // The clock moves only here, one frame at a time, which makes the frame numbers below
        // exact.
        FixedClockOnPresent();
    }
    // 65.536 s at the first frame; the next once the whole second is ten past.
    ASSERT_EQ(ambushes.size(), 2u);
    EXPECT_EQ(ambushes[0], 0u);
    // The clock starts in second 65, and second 75 is not enough: it begins 9464 ms after the
    // start, short of ten seconds. Second 76 begins 10464 ms after it, and adding kFrameMs - 1
    // before the division rounds that up to the first frame that has reached it.
    EXPECT_EQ(ambushes[1], (76000u - kClockStartMs + kFrameMs - 1) / kFrameMs);
    EXPECT_GE((ambushes[1] - ambushes[0]) * kFrameMs, 10000u);
}

// ---- The list --------------------------------------------------------------

class TriggerZoneLists : public MissionTest {};

TEST_F(TriggerZoneLists, UpkeepForgetsEntriesObjectsAndIds) {
    VehicleEntry* a = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    VehicleEntry* b = PlaceVehicle("panzerVpanther", 51, 0.0f, 0.0f);
    MapObject* house = Object(kBuilding, 101, 0.0f, 0.0f);
    TriggerZone* one = AddZone(200, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    TriggerZone* two = AddZone(201, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    one->activations.Add(a);
    one->activations.Add(b);
    two->activations.Add(a);
    // A file may name the same vehicle twice.
    two->activations.Append(new ActivationNode{nullptr, 1, a});
    one->spawnObject = two->spawnObject = house;
    TheTriggerZones.RemoveUnit(a);
    EXPECT_EQ(one->activations.count, 1u);
    EXPECT_EQ(one->activations.head->entry, b);
    EXPECT_EQ(two->activations.count, 0u);
    // Only the pointers are cleared; the zones stay in the list and can still be found by their
    // ids.
    TheTriggerZones.ForgetSpawnObject(house);
    EXPECT_EQ(one->spawnObject, nullptr);
    EXPECT_EQ(two->spawnObject, nullptr);
    EXPECT_EQ(TheTriggerZones.FindById(201), two);
    EXPECT_EQ(TheTriggerZones.FindById(-1), nullptr);
    EXPECT_EQ(TheTriggerZones.FindById(999), nullptr);
}

// Removing an entry deletes it, so the zones have to drop their nodes for it at the same time or
// they would keep pointers to freed memory.
TEST_F(TriggerZoneLists, ReleasingAnEntryTakesItOutOfTheZones) {
    VehicleEntry* a = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    zone->activations.Add(a);
    World().vehicleEntries.Remove(a);  // released and deleted
    EXPECT_EQ(zone->activations.count, 0u);
}

// Objectives point at zones, so Clear has to take those objectives away with the zones, in
// whatever group they are. The Destroy objective aims at a vehicle and is the one that stays.
TEST_F(TriggerZoneLists, ClearRemovesTheObjectivesAimedAtTheZones) {
    TriggerZone* goTo = AddZone(200, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    AddZone(201, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    TriggerZone* defend = AddZone(202, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    AddObjective(0, ObjectiveGoTo, nullptr, nullptr, goTo);
    AddObjective(1, ObjectiveDestroy, tank, nullptr, nullptr);
    AddObjective(1, ObjectiveGoTo, nullptr, nullptr, goTo);
    TheTriggerZones.Clear();
    EXPECT_EQ(TheTriggerZones.count, 0u);
    EXPECT_EQ(TheObjectives.count, 1u);
    // Losing the zones of Go To objectives is no failure.
    EXPECT_EQ(TheObjectives.IsFailed(0), 0u);
    // The earlier zones are gone after Clear, so the pointer has to be taken from a new zone
    // before an objective can use it.
    defend = AddZone(202, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    AddObjective(1, ObjectiveDefend, nullptr, nullptr, defend);
    TheTriggerZones.Clear();
    EXPECT_EQ(TheObjectives.count, 1u);
    // A Defend objective whose zone disappears counts as lost, so this time the removal leaves a
    // failure behind.
    EXPECT_EQ(TheObjectives.IsFailed(0), 1u);
}

// ---- The editor ------------------------------------------------------------

class TriggerZoneEditing : public MissionTest {};

// The editor makes a zone without an id or a group, lying along the world's axes. Every change to
// the rectangle must reach the box as well, which is why the box is checked after each operation.
TEST_F(TriggerZoneEditing, AddMoveResizeAndRotate) {
    TriggerZone* zone = TheTriggerZones.AddZone(100.0f, -200.0f, 50.0f, 30.0f);
    EXPECT_EQ(zone->placementId, -1);
    EXPECT_EQ(zone->kind, uint32_t{TriggerPlayer});
    EXPECT_EQ(zone->group, -1);
    EXPECT_EQ(zone->rect.u.x, 1.0f);
    EXPECT_EQ(zone->rect.v.y, 1.0f);
    EXPECT_EQ(zone->box.axis[2].y, 1.0f);
    EXPECT_EQ(zone->box.half_size[2], 1.0f);
    EXPECT_EQ(zone->activations.count, 0u);
    EXPECT_EQ(zone->spawnObject, nullptr);
    EXPECT_FLOAT_EQ(zone->box.centre.y, kGround);
    // Both calls take differences, not new values: the centre goes from 100, -200 to 110, -205 and
    // the half sizes from 50, 30 to 55, 20.
    zone->Move(10.0f, -5.0f);
    zone->Resize(5.0f, -10.0f);
    EXPECT_EQ(zone->box.centre.x, 110.0f);
    EXPECT_EQ(zone->box.centre.z, -205.0f);
    EXPECT_EQ(zone->box.half_size[0], 55.0f);
    EXPECT_EQ(zone->box.half_size[1], 20.0f);

    const struct {
        int32_t step;
        float angle;
    } turns[] = {{2, 0.017f}, {1, 0.0017f}, {-1, -0.0017f}, {-2, -0.017f}};
    for (const auto& turn : turns) {
        const float before = std::atan2(zone->rect.u.y, zone->rect.u.x);
        zone->Rotate(turn.step);
        const float after = std::atan2(zone->rect.u.y, zone->rect.u.x);
        EXPECT_NEAR(after - before, turn.angle, 1e-6f) << turn.step;
        // The axes must keep length one and stay at right angles through the turns, as distances
        // inside the zone are measured along them.
        EXPECT_NEAR(zone->rect.u.x * zone->rect.u.x + zone->rect.u.y * zone->rect.u.y, 1.0f, 1e-6f);
        EXPECT_NEAR(zone->rect.u.x * zone->rect.v.x + zone->rect.u.y * zone->rect.v.y, 0.0f, 1e-6f);
        EXPECT_EQ(zone->box.axis[0].x, zone->rect.u.x);
        EXPECT_EQ(zone->box.axis[1].z, zone->rect.v.y);
    }
}

TEST_F(TriggerZoneEditing, RaysPickTheNearestZone) {
    TriggerZone* near = TheTriggerZones.AddZone(0.0f, 0.0f, 100.0f, 100.0f);
    TriggerZone* far = TheTriggerZones.AddZone(0.0f, 500.0f, 100.0f, 100.0f);
    const Vector3 origin{0.0f, kGround + 100.0f, -1000.0f};
    // Level, a metre above the box: it misses both. Down the ray of a
    // segment: the near box first.
    EXPECT_EQ(near->RayHit(origin, {0.0f, 0.0f, 2000.0f}), kZoneRayMiss);
    // The height above the ground is 100 * (1 - t) and z is -1000 + 1000 * t. The ray passes over
    // the near box's edge at t = 0.9, still 10 up, and meets its top, 1 above the ground, at t =
    // 0.99. At the far box, from z = 400, it would be at t = 1.4 and below ground.
    const Vector3 down{0.0f, -100.0f, 1000.0f};
    const float t = near->RayHit(origin, down);
    EXPECT_GT(t, 0.9f);
    EXPECT_LE(t, 1.0f);
    EXPECT_EQ(far->RayHit(origin, down), kZoneRayMiss);
    float picked = 0.0f;
    EXPECT_EQ(TheTriggerZones.PickByRay(origin, down, &picked), near);
    EXPECT_EQ(picked, t);
    // When nothing is hit, PickByRay returns null, so the result has to be checked before the
    // distance is used.
    EXPECT_EQ(TheTriggerZones.PickByRay(origin, {0.0f, 0.0f, 10.0f}, &picked), nullptr);
}

TEST_F(TriggerZoneEditing, ActivationListsHoldEachEntryOnce) {
    VehicleEntry* a = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    VehicleEntry* b = PlaceVehicle("panzerVpanther", 51, 0.0f, 0.0f);
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 10.0f, 10.0f);
    ActivationNode* node = zone->activations.Add(a);
    // Adding a vehicle again returns its existing node unchanged, so a caller can set the action
    // through the result without first asking whether the vehicle is listed.
    EXPECT_EQ(zone->activations.Add(a), node);
    EXPECT_EQ(node->action, 0u);
    zone->activations.Add(b);
    EXPECT_EQ(zone->activations.count, 2u);
    EXPECT_EQ(zone->activations.Find(b)->entry, b);
    zone->activations.Remove(a);
    EXPECT_EQ(zone->activations.Find(a), nullptr);
    EXPECT_EQ(zone->activations.count, 1u);
}

}  // namespace
}  // namespace mission_tests
