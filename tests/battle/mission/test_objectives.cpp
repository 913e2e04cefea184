// Objectives: the block's reader, the mission logic's queries, the hooks
// the battlefield calls, the removal of targets and the editor's work.
#include "mission_test_support.h"

namespace mission_tests {
namespace {

// Builds small battlefields of map objects, vehicles and zones, gives TheObjectives records aimed
// at them, and checks what each call leaves behind. Records come either from bytes made by the
// objects file writer and read back by Load, or straight from AddObjective. The tests work on
// global state: the objective and zone lists, the mission score and the failed flag. Completing an
// objective sets done and adds to the score, while a lost Defend objective sets done without
// scoring and raises the failed flag.
const ObjectId kBuilding = TypeId(1, 0);
// The type that FitKind turns into a Get Supply target, unlike the building above.
const ObjectId kPickup = TypeId(5, 1);

// Sets only the three fields the tests vary; the writer's defaults stand for the rest, among them
// reserved words of -1.
ObjectiveDescription Aimed(int32_t group, uint32_t kind, int32_t target) {
    ObjectiveDescription d;
    d.group = group;
    d.kind = kind;
    d.target = target;
    return d;
}

// Goes through the writer so that tests can find a field by name, such as "objective[1].kind", and
// damage just that one.
ObjectsFileBytes Block(const std::vector<ObjectiveDescription>& objectives) {
    ObjectivesDescription d;
    d.objectives = objectives;
    return WriteObjectivesBlock(d);
}

class ObjectiveRead : public MissionTest {};

// Load resolves each id to a pointer, so the targets have to be placed before the block is read.
TEST_F(ObjectiveRead, RecordsRoundTripAndFindTheirTargets) {
    MapObject* house = Object(kBuilding, 100, 0.0f, 0.0f);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    // An id borne by a map object and a vehicle gives the map object.
    PlaceVehicle("panzerVpanther", 100, 0.0f, 0.0f);
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    // The done mark is set in the file but must not survive loading, while the reserved words
    // must.
    ObjectiveDescription done = Aimed(3, ObjectiveDestroy, 100);
    done.done = 1;
    done.reserved = {1, 2, 3, 4};
    ASSERT_TRUE(LoadObjectives(Block({done, Aimed(1, ObjectiveDestroy, 50), Aimed(4, ObjectiveGoTo, 200),
                                      Aimed(0, ObjectiveDefend, 999), Aimed(0, ObjectiveDefend, -1)})));
    const std::vector<Objective*> o = Elements(TheObjectives);
    // Objectives whose id matches nothing are kept, only without a target.
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0]->done, 0u);
    EXPECT_EQ(o[0]->group, 3);
    EXPECT_EQ(o[0]->reserved[3], 4);
    EXPECT_EQ(o[0]->targetObject, house);
    EXPECT_EQ(o[0]->targetEntry, nullptr);
    EXPECT_EQ(o[1]->targetEntry, tank);
    EXPECT_EQ(o[1]->reserved[0], -1);
    EXPECT_EQ(o[2]->targetZone, zone);
    EXPECT_EQ(o[2]->kind, ObjectiveGoTo);
    // Loading an objective aimed at a zone also gives the zone the objective's group.
    EXPECT_EQ(zone->group, 4);
    for (Objective* unmatched : {o[3], o[4]}) EXPECT_FALSE(unmatched->HasTarget());
}

// Objects, vehicles and zones without a name all carry -1, so a plain comparison of ids would aim
// the objective at the first of them.
TEST_F(ObjectiveRead, IdMinusOneMatchesNoUnnamedRecord) {
    Object(kBuilding, -1, 0.0f, 0.0f);
    PlaceVehicle("panzerVpanther", -1, 0.0f, 0.0f);
    AddZone(-1, 0.0f, 0.0f, 10.0f, 10.0f, 0);
    ASSERT_TRUE(LoadObjectives(Block({Aimed(0, ObjectiveDestroy, -1), Aimed(0, ObjectiveDestroy, -5)})));
    for (Objective* o : Elements(TheObjectives)) EXPECT_FALSE(o->HasTarget());
}

// The older layout holds no objectives, only words to step over. A wrong number of skipped bytes
// would leave the cursor off the start of the next block and stop the load there.
TEST_F(ObjectiveRead, TheOlderLayoutSkipsItsWordsAndTheInfantryFollows) {
    ObjectsFileDescription file;
    file.extension = ObjectsFileExtension{};
    file.extension->objectives.oldLayout = true;
    file.extension->objectives.oldWords = {1, 2, 3, 4, 5};
    const ObjectsFileBytes bytes = WriteObjectsFile(file);
    // The marker's 4 bytes and five words of 4 make 24.
    EXPECT_EQ(bytes.Offset("objectives.word[4]") + 4 - bytes.Offset("objectives.marker"), 24u);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(World(), bytes.bytes), 1) << World().lastLoad.stop;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(TheObjectives.count, 0u);
    // The infantry block right after the skipped words is read whole.
    EXPECT_EQ(World().lastLoad.stop, "");
}

TEST_F(ObjectiveRead, HostileBlocksKeepTheWholeRecordsBeforeTheDamage) {
    ::testing::internal::CaptureStderr();
    const ObjectsFileBytes block =
        Block({Aimed(0, ObjectiveDestroy, 1), Aimed(1, ObjectiveGoTo, 2), Aimed(2, ObjectiveDefend, 3)});
    // Each shorter length is tried, from an empty block to one that lacks a single byte.
    for (size_t length = 0; length < block.bytes.size(); ++length) {
        ObjectsFileCursor cursor(block.bytes.data(), length);
        EXPECT_FALSE(TheObjectives.Load(cursor)) << length;
        // The count is checked against the bytes left first.
        EXPECT_EQ(TheObjectives.count, 0u) << length;
    }
    struct Case {
        const char* name;
        const char* field;
        uint32_t value;
        // What Load returns. A record with a bad kind or group is left out by itself and the load
        // still succeeds; a count that cannot fit fails it.
        bool whole;
        // The three objectives have groups 0, 1 and 2, so the groups tell which of them are left.
        std::vector<int32_t> groups;  // of the objectives kept
    } const cases[] = {
        {"a count beyond the bytes left", "objectives.count", 4, false, {}},
        {"kind 4", "objective[1].kind", 4, true, {0, 2}},
        {"group 32", "objective[0].group", 32, true, {1, 2}},
        {"group -1", "objective[2].group", 0xFFFFFFFFu, true, {0, 1}},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so one damaged field does not carry over to the next
        // case.
        ObjectsFileBytes bad = block;
        bad.OverwriteU32(bad.Offset(c.field), c.value);
        ObjectsFileCursor cursor(bad.bytes.data(), bad.bytes.size());
        EXPECT_EQ(TheObjectives.Load(cursor), c.whole) << c.name;
        std::vector<int32_t> groups;
        for (Objective* o : Elements(TheObjectives)) groups.push_back(o->group);
        // An exact match also shows that Load empties the list first: after {0, 2} the next case
        // gives {1, 2}, with nothing left over.
        EXPECT_EQ(groups, c.groups) << c.name;
    }
    ObjectivesDescription old;
    old.oldLayout = true;
    old.oldWords = {1, 2};
    ObjectsFileBytes overlong = WriteObjectivesBlock(old);
    // The marker now announces three words where two follow, so the skip would run past the end of
    // the block.
    overlong.OverwriteU32(overlong.Offset("objectives.marker"), 3);
    ObjectsFileCursor cursor(overlong.bytes.data(), overlong.bytes.size());
    EXPECT_FALSE(TheObjectives.Load(cursor));
    EXPECT_EQ(TheObjectives.count, 0u);
    ::testing::internal::GetCapturedStderr();
}

// Even a block with no objectives resets the flag, so a failure does not carry over into the next
// level.
TEST_F(ObjectiveRead, LoadClearsTheFailedFlag) {
    TheObjectives.failed = 1;
    ASSERT_TRUE(LoadObjectives(Block({})));
    EXPECT_EQ(TheObjectives.IsFailed(0), 0u);
}

// ---- Queries ---------------------------------------------------------------

class ObjectiveQueries : public MissionTest {};

TEST_F(ObjectiveQueries, OpenCountsAndGroupKinds) {
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr);
    AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr)->done = 1;
    AddObjective(0, ObjectiveGetSupply, nullptr, nullptr, nullptr);  // no target: still open
    AddObjective(1, ObjectiveDefend, tank, nullptr, nullptr);
    AddObjective(2, ObjectiveDefend, tank, nullptr, nullptr);
    AddObjective(2, ObjectiveGoTo, nullptr, nullptr, nullptr);
    // The done Destroy objective is not counted, the Get Supply without a target is: 2 of the 3 in
    // the group.
    EXPECT_EQ(TheObjectives.CountOpen(0), 2u);
    // A Defend objective is not something to complete, so a group of nothing else has none open.
    EXPECT_EQ(TheObjectives.CountOpen(1), 0u);
    EXPECT_EQ(TheObjectives.CountOpen(2), 1u);
    EXPECT_EQ(TheObjectives.GetGroupKind(0), 0);
    EXPECT_EQ(TheObjectives.GetGroupKind(1), 2);
    // Defend gives the group its kind only when nothing else is in it; in group 2 the Go To wins
    // although it was added later.
    EXPECT_EQ(TheObjectives.GetGroupKind(2), 1);
    // An empty group gives 0, the same answer as a group of Destroy objectives.
    EXPECT_EQ(TheObjectives.GetGroupKind(3), 0);
}

TEST_F(ObjectiveQueries, TheMarkerPointsAtTheNearestOpenTarget) {
    struct Case {
        int32_t kind;
        // The kind of zone chooses the marker: 0 and 1 give marker 1, while 2, 3 and 4 give marker
        // 2.
        int32_t zoneKind;  // -1: a vehicle target
        int32_t marker;
    } const cases[] = {
        {ObjectiveDestroy, -1, 0}, {ObjectiveGoTo, 0, 1}, {ObjectiveGoTo, 1, 1}, {ObjectiveGoTo, 2, 2},
        {ObjectiveGoTo, 3, 2},     {ObjectiveGoTo, 4, 2}, {ObjectiveGetSupply, -1, 1},
    };
    MapObject* pickup = Object(kPickup, 110, 300.0f, 0.0f);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 300.0f, 0.0f);
    for (const Case& c : cases) {
        // Leaves the case's own objective as the only one; the vehicle and the pick-up placed
        // above stay in the world.
        ClearMissionLists();
        TriggerZone* zone = c.zoneKind >= 0 ? AddZone(200, 300.0f, 0.0f, 10.0f, 10.0f, uint32_t(c.zoneKind)) : nullptr;
        Objective* o = AddObjective(0, c.kind, c.kind == ObjectiveDestroy ? tank : nullptr,
                                    c.kind == ObjectiveGetSupply ? pickup : nullptr, zone);
        // Set to a value no case expects, so a marker that is not written fails the check.
        int32_t marker = -1;
        EXPECT_EQ(TheObjectives.FindNearestOpen(0, 0.0f, 0.0f, 0.0f, &marker), o);
        EXPECT_EQ(marker, c.marker) << c.kind << " " << c.zoneKind;
    }
}

// The vehicle at x 10 is far nearer than the two at 500, yet each objective aimed at it is ruled
// out: one is Defend, one is in another group and one is done.
TEST_F(ObjectiveQueries, TiesDefendTargetlessAndOtherGroups) {
    VehicleEntry* east = PlaceVehicle("panzerVpanther", 50, 500.0f, 0.0f);
    VehicleEntry* west = PlaceVehicle("panzerVpanther", 51, -500.0f, 0.0f);
    VehicleEntry* near = PlaceVehicle("panzerVpanther", 52, 10.0f, 0.0f);
    AddObjective(0, ObjectiveDestroy, nullptr, nullptr, nullptr);  // no target
    AddObjective(0, ObjectiveDefend, near, nullptr, nullptr);
    AddObjective(1, ObjectiveDestroy, near, nullptr, nullptr);
    AddObjective(0, ObjectiveDestroy, near, nullptr, nullptr)->done = 1;
    Objective* first = AddObjective(0, ObjectiveDestroy, east, nullptr, nullptr);
    AddObjective(0, ObjectiveDestroy, west, nullptr, nullptr);
    int32_t marker = -1;
    // Both remaining targets are 500 away; on a tie the earlier one in the list is kept.
    EXPECT_EQ(TheObjectives.FindNearestOpen(0, 0.0f, kGround, 0.0f, &marker), first);
    // From x -1 the distances are 501 and 499, so the later one in the list wins.
    EXPECT_EQ(TheObjectives.FindNearestOpen(0, -1.0f, kGround, 0.0f, &marker)->targetEntry, west);
    EXPECT_EQ(TheObjectives.FindNearestOpen(5, 0.0f, 0.0f, 0.0f, &marker), nullptr);
    // The calls above left another value here, so the marker is written even when nothing is
    // found.
    EXPECT_EQ(marker, ObjectiveMarkerNone);
}

TEST_F(ObjectiveQueries, FindByTargetGivesTheFirst) {
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    MapObject* house = Object(kBuilding, 100, 0.0f, 0.0f);
    // A Defend objective counts here, unlike in the search for the nearest open one.
    Objective* first = AddObjective(0, ObjectiveDefend, tank, nullptr, nullptr);
    AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr);
    EXPECT_EQ(TheObjectives.FindByTarget(tank), first);
    EXPECT_EQ(TheObjectives.FindByTarget(house), nullptr);
    // The cast picks the overload for vehicles, which a bare nullptr would leave ambiguous.
    EXPECT_EQ(TheObjectives.FindByTarget(static_cast<const VehicleEntry*>(nullptr)), nullptr);
}

// ---- Hooks -----------------------------------------------------------------

class ObjectiveHooks : public MissionTest {
protected:
    // Both vehicles stand at the origin, inside the zones the tests put there, so a call made with
    // an outside position shows that the position given counts, not the vehicle's own.
    void SetUp() override {
        MissionTest::SetUp();
        player = Player(0.0f, 0.0f);
        allied = PlaceVehicle("USHalfTrack", 1, 0.0f, 0.0f);
    }
    VehicleEntry* player = nullptr;
    VehicleEntry* allied = nullptr;
};

TEST_F(ObjectiveHooks, GoToObjectivesByZoneKindAndVehicle) {
    // player, other Allied
    const bool completes[5][2] = {{true, false}, {true, true}, {false, false}, {false, false}, {false, true}};
    for (uint32_t kind = 0; kind < 5; ++kind) {
        for (int who = 0; who < 2; ++who) {
            ClearMissionLists();
            // The score is global and would otherwise add up over the ten passes.
            TheMissionState.score = 0;
            TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, kind);
            Objective* o = AddObjective(0, ObjectiveGoTo, nullptr, nullptr, zone);
            const Vehicle* v = (who == 0 ? player : allied)->vehicle;
            TheObjectives.OnZoneReached(0, 200.0f, 0.0f, 0.0f, v);  // outside
            TheObjectives.OnZoneReached(1, 0.0f, 0.0f, 0.0f, v);    // another group
            EXPECT_EQ(o->done, 0u);
            TheObjectives.OnZoneReached(0, 0.0f, 0.0f, 0.0f, v);
            // Reached a second time on purpose: the score must stay at 1000, not grow to 2000.
            TheObjectives.OnZoneReached(0, 0.0f, 0.0f, 0.0f, v);
            EXPECT_EQ(o->done, completes[kind][who] ? 1u : 0u) << kind << " " << who;
            EXPECT_EQ(TheMissionState.score, completes[kind][who] ? 1000u : 0u);
        }
    }
}

TEST_F(ObjectiveHooks, ADefendedZoneEnteredInItsGroupFails) {
    TriggerZone* zone = AddZone(204, 0.0f, 0.0f, 100.0f, 100.0f, TriggerAnyVehicle);
    Objective* defend = AddObjective(1, ObjectiveDefend, nullptr, nullptr, zone);
    // Wrong group at the right place, then the right group at the wrong place: both have to fit
    // before the objective is lost.
    TheObjectives.OnDefendZoneEntered(0, 0.0f, 0.0f, 0.0f);
    TheObjectives.OnDefendZoneEntered(1, 500.0f, 0.0f, 0.0f);
    EXPECT_EQ(defend->done, 0u);
    EXPECT_EQ(TheObjectives.IsFailed(1), 0u);
    TheObjectives.OnDefendZoneEntered(1, 0.0f, 0.0f, 0.0f);
    // Done here means closed, not won: the failed flag is raised in the same call and no score is
    // given.
    EXPECT_EQ(defend->done, 1u);
    // The failure shows through IsFailed(0) although the objective is in group 1.
    EXPECT_EQ(TheObjectives.IsFailed(0), 1u);
    EXPECT_EQ(TheMissionState.score, 0u);
}

TEST_F(ObjectiveHooks, EachEventScoresItsFirstCompletionOnce) {
    MapObject* house = Object(kBuilding, 100, 0.0f, 0.0f);
    MapObject* pickup = Object(kPickup, 110, 0.0f, 0.0f);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    Objective* destroyHouse = AddObjective(0, ObjectiveDestroy, nullptr, house, nullptr);
    Objective* takeSupply = AddObjective(0, ObjectiveGetSupply, nullptr, pickup, nullptr);
    Objective* destroyTank = AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr);
    // Aimed at the same house but of kind Go To: destroying the target must not complete it, since
    // the kind has to fit the event as well.
    Objective* unrelated = AddObjective(0, ObjectiveGoTo, nullptr, house, nullptr);
    // The steps run in order on one list, and the score is the running total after each, 1000 for
    // each first completion.
    struct Step {
        const char* name;
        // Each lambda gets the house, the pick-up and the tank and uses the one it needs; without
        // captures it converts to a plain function pointer.
        void (*call)(MapObject*, MapObject*, VehicleEntry*);
        uint32_t score;
    } const steps[] = {
        {"object", [](MapObject* h, MapObject*, VehicleEntry*) { TheObjectives.OnMapObjectDestroyed(h); }, 1000},
        {"object again", [](MapObject* h, MapObject*, VehicleEntry*) { TheObjectives.OnMapObjectDestroyed(h); }, 1000},
        {"supply", [](MapObject*, MapObject* p, VehicleEntry*) { TheObjectives.OnSupplyTaken(p); }, 2000},
        {"supply again", [](MapObject*, MapObject* p, VehicleEntry*) { TheObjectives.OnSupplyTaken(p); }, 2000},
        {"vehicle", [](MapObject*, MapObject*, VehicleEntry* t) { TheObjectives.OnVehicleDestroyed(t); }, 3000},
        {"vehicle again", [](MapObject*, MapObject*, VehicleEntry* t) { TheObjectives.OnVehicleDestroyed(t); }, 3000},
        {"unknown targets", [](MapObject*, MapObject*, VehicleEntry*) {
             // Objectives aimed at another sort of target hold null in this field, so null must
             // not be taken as a match.
             TheObjectives.OnVehicleDestroyed(nullptr);
             TheObjectives.OnMapObjectDestroyed(nullptr);
             TheObjectives.OnSupplyTaken(nullptr);
         }, 3000},
    };
    for (const Step& step : steps) {
        step.call(house, pickup, tank);
        EXPECT_EQ(TheMissionState.score, step.score) << step.name;
    }
    EXPECT_EQ(destroyHouse->done, 1u);
    EXPECT_EQ(takeSupply->done, 1u);
    EXPECT_EQ(destroyTank->done, 1u);
    EXPECT_EQ(unrelated->done, 0u);
    EXPECT_EQ(TheObjectives.IsFailed(0), 0u);
}

// Losing a defended vehicle takes two steps: the destruction only closes the objective, and the
// removal of the target then takes it off the list and raises the failed flag.
TEST_F(ObjectiveHooks, ADefendedVehicleDestroyedFailsAndLeavesTheList) {
    VehicleEntry* escort = PlaceVehicle("USHalfTrack", 3, 0.0f, 0.0f);
    Objective* defend = AddObjective(0, ObjectiveDefend, escort, nullptr, nullptr);
    AddObjective(0, ObjectiveDestroy, PlaceVehicle("panzerVpanther", 54, 0.0f, 0.0f), nullptr, nullptr);
    TheObjectives.OnVehicleDestroyed(escort);
    EXPECT_EQ(defend->done, 1u);
    EXPECT_EQ(TheMissionState.score, 0u);
    // Not failed yet, in contrast to a defended zone, where entering it is enough.
    EXPECT_EQ(TheObjectives.IsFailed(0), 0u);
    RemoveObjectiveTarget(escort);
    EXPECT_EQ(TheObjectives.count, 1u);
    EXPECT_EQ(TheObjectives.FindByTarget(escort), nullptr);
    // The flag outlives the objective that caused it, and the open Destroy objective still listed
    // does not hide it.
    EXPECT_EQ(TheObjectives.IsFailed(0), 1u);
}

TEST_F(ObjectiveHooks, RemoveByTargetTakesOnlyTheFirst) {
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, 0);
    AddObjective(2, ObjectiveGoTo, nullptr, nullptr, zone);
    Objective* second = AddObjective(2, ObjectiveGoTo, nullptr, nullptr, zone);
    TheObjectives.RemoveByTarget(zone);
    EXPECT_EQ(TheObjectives.count, 1u);
    EXPECT_EQ(TheObjectives.head, second);
    // The zone loses its group although the second objective still aims at it.
    EXPECT_EQ(zone->group, -1);
    // Removing a Go To objective is no failure; losing a Defend one is.
    EXPECT_EQ(TheObjectives.IsFailed(0), 0u);
}

TEST_F(ObjectiveHooks, ForgettingAZoneRemovesEveryObjectiveAimedAtIt) {
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, 0);
    AddObjective(0, ObjectiveGoTo, nullptr, nullptr, zone);
    AddObjective(0, ObjectiveDefend, nullptr, nullptr, zone);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 900.0f, 0.0f);
    Objective* other = AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr);
    // The zone is taken off its list, then destroyed, then freed. Both objectives aimed at it must
    // be gone by the end, as they hold plain pointers to it.
    TheTriggerZones.Remove(zone);
    zone->Destroy();
    delete zone;
    EXPECT_EQ(TheObjectives.count, 1u);
    EXPECT_EQ(TheObjectives.head, other);
    // Raised by the Defend objective among the two that were removed.
    EXPECT_EQ(TheObjectives.IsFailed(0), 1u);
    // Nothing left points at the freed zone (AddressSanitizer watches).
    int32_t marker = -1;
    EXPECT_EQ(TheObjectives.FindNearestOpen(0, 0.0f, 0.0f, 0.0f, &marker), other);
    TheObjectives.OnZoneReached(0, 0.0f, 0.0f, 0.0f, player->vehicle);
    TheObjectives.OnDefendZoneEntered(0, 0.0f, 0.0f, 0.0f);
}

// Each target has two objectives, so removing only the first match would leave a pointer to freed
// memory behind.
TEST_F(ObjectiveHooks, DeletingObjectsAndEntriesForgetsTheirObjectives) {
    MapObject* house = Object(kBuilding, 100, 0.0f, 0.0f);
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    AddObjective(0, ObjectiveDestroy, nullptr, house, nullptr);
    AddObjective(1, ObjectiveDefend, nullptr, house, nullptr);
    AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr);
    AddObjective(0, ObjectiveDestroy, tank, nullptr, nullptr);
    // A map object is unlinked, released and deleted by hand, whereas removing a vehicle entry
    // does all of this itself.
    World().mapObjects.Remove(house);
    house->Release();
    delete house;
    World().vehicleEntries.Remove(tank);  // released and deleted
    EXPECT_EQ(TheObjectives.count, 0u);
    // The Defend objective on the house was in group 1, and its loss shows here too.
    EXPECT_EQ(TheObjectives.IsFailed(0), 1u);
}

TEST_F(ObjectiveHooks, ClearingAndTheWorldsEndLeaveNoRecord) {
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, 0);
    AddObjective(3, ObjectiveGoTo, nullptr, nullptr, zone);
    AddObjective(0, ObjectiveDestroy, allied, nullptr, nullptr);
    TheObjectives.Clear();
    EXPECT_EQ(TheObjectives.count, 0u);
    // Clearing also undoes what the objectives set on their zones: the group goes from 3 back to
    // -1.
    EXPECT_EQ(zone->group, -1);
    AddObjective(0, ObjectiveDestroy, allied, nullptr, nullptr);
    delete TheObjectWorld;
    // Cleared at once, since the pointer would otherwise still lead to the deleted world.
    TheObjectWorld = nullptr;
    // The lists are globals outside the world, yet its end must empty them, because their records
    // point into it.
    EXPECT_EQ(TheObjectives.count, 0u);
    EXPECT_EQ(TheTriggerZones.count, 0u);
}

// ---- The editor ------------------------------------------------------------

class ObjectiveEditing : public MissionTest {};

TEST_F(ObjectiveEditing, AddForTargetsReturnsTheExistingOrANewOne) {
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    MapObject* house = Object(kBuilding, 100, 0.0f, 0.0f);
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, 0);
    Objective* forTank = TheObjectives.AddForEntry(tank);
    // Asking again for the same target gives the existing objective, which is why four calls leave
    // a count of 3.
    EXPECT_EQ(TheObjectives.AddForEntry(tank), forTank);
    Objective* forHouse = TheObjectives.AddForObject(house);
    Objective* forZone = TheObjectives.AddForZone(zone);
    EXPECT_EQ(TheObjectives.count, 3u);
    for (Objective* o : {forTank, forHouse, forZone}) {
        // A new objective starts in group 0, open, with its reserved words at -1 as in a file that
        // leaves them unset.
        EXPECT_EQ(o->group, 0);
        EXPECT_EQ(o->reserved[0], -1);
        EXPECT_EQ(o->reserved[3], -1);
        EXPECT_EQ(o->done, 0u);
    }
    EXPECT_EQ(forTank->kind, ObjectiveDestroy);
    EXPECT_EQ(forHouse->kind, ObjectiveDestroy);
    // A zone cannot be destroyed, so it starts as Go To, where vehicles and objects start as
    // Destroy.
    EXPECT_EQ(forZone->kind, ObjectiveGoTo);
    // As when loading, the zone takes over the group of its objective.
    EXPECT_EQ(zone->group, 0);
    EXPECT_EQ(TheObjectives.AddForZone(nullptr), nullptr);
}

// The kind changes only where it does not suit the target. Get Supply suits pick-ups alone: a
// vehicle or building falls back to Destroy and a zone to Go To. Defend stays on a vehicle and on
// a zone.
TEST_F(ObjectiveEditing, FitKindFollowsTheTarget) {
    VehicleEntry* tank = PlaceVehicle("panzerVpanther", 50, 0.0f, 0.0f);
    MapObject* house = Object(kBuilding, 100, 0.0f, 0.0f);
    MapObject* pickup = Object(kPickup, 110, 0.0f, 0.0f);
    TriggerZone* zone = AddZone(200, 0.0f, 0.0f, 100.0f, 100.0f, 0);
    struct Case {
        const char* name;
        VehicleEntry* entry;
        MapObject* object;
        TriggerZone* zone;
        // The kind before and after the call; where the two are equal, the kind already suited the
        // target.
        int32_t from, to;
    } const cases[] = {
        {"a pick-up", nullptr, pickup, nullptr, ObjectiveDestroy, ObjectiveGetSupply},
        {"a pick-up kept", nullptr, pickup, nullptr, ObjectiveGetSupply, ObjectiveGetSupply},
        {"an entry from Get Supply", tank, nullptr, nullptr, ObjectiveGetSupply, ObjectiveDestroy},
        {"an entry from Defend", tank, nullptr, nullptr, ObjectiveDefend, ObjectiveDefend},
        {"an object from Get Supply", nullptr, house, nullptr, ObjectiveGetSupply, ObjectiveDestroy},
        {"an object from Go To", nullptr, house, nullptr, ObjectiveGoTo, ObjectiveGoTo},
        {"a zone from Destroy", nullptr, nullptr, zone, ObjectiveDestroy, ObjectiveGoTo},
        {"a zone from Get Supply", nullptr, nullptr, zone, ObjectiveGetSupply, ObjectiveGoTo},
        {"a zone from Defend", nullptr, nullptr, zone, ObjectiveDefend, ObjectiveDefend},
    };
    for (const Case& c : cases) {
        // Built on its own, outside TheObjectives, with exactly one of the three targets set.
        Objective o;
        o.targetEntry = c.entry;
        o.targetObject = c.object;
        o.targetZone = c.zone;
        o.kind = c.from;
        o.FitKind();
        EXPECT_EQ(o.kind, c.to) << c.name;
    }
}

}  // namespace
}  // namespace mission_tests
