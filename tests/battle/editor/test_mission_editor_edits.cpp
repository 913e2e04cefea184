// The editor's edits on a small world: waypoints, zone links, spawn points,
// deleting zones, links between vehicles, objectives that never fail the
// mission, and selections that never dangle.
#include "battle/editor/editor_test_support.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/simulation/ai/Route.h"

namespace {

using namespace editor_tests;

using MissionEditorEdits = EditorTest;

// A new waypoint goes in behind the selected one and becomes the selected one itself. The freed
// node must also leave the vehicle's own pointer, which is why currentWaypoint is aimed at it
// before the removal.
TEST_F(MissionEditorEdits, WaypointsGoInAfterTheSelectedOneAndARemovedOneLeavesNoPointer) {
    Vehicle& v = SelectedVehicle();
    Choose({3, 1});
    ASSERT_EQ(TheEditor.subMode, 31);
    EditorAddPoint(1.0f, 1.0f);  // the route is made
    ASSERT_NE(v.patrolRoute, nullptr);
    EditorAddPoint(2.0f, 2.0f);
    EditorAddPoint(3.0f, 3.0f);
    // Each add moves the selection to the new waypoint, so after three adds the index is 2 and two
    // steps back reach 0.
    Choose({EditorChoiceMinus, EditorChoiceMinus});
    EXPECT_EQ(TheEditor.waypointIndex, 0u);
    EditorAddPoint(9.0f, 9.0f);  // after the first
    EXPECT_EQ(TheEditor.waypointIndex, 1u);
    EXPECT_EQ(TheEditor.waypointCount, 4u);
    std::vector<float> xs;
    // The walk starts at next because the route's first node is only a head that carries no
    // waypoint; Count leaves it out too, so an emptied route still exists and counts 0.
    for (const Route* node = v.patrolRoute->next; node; node = node->next) xs.push_back(node->x);
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 9.0f, 2.0f, 3.0f}));
    // The vehicle heads for the selected waypoint; removing it leaves none
    // (ASan sees any later use of the freed node).
    v.currentWaypoint = v.patrolRoute->Advance(2);
    // Advance counts from the head node, so Advance(2) gives the waypoint of index 1, the 9 that
    // is selected here. Delete frees that very node.
    Choose({EditorChoiceDelete});
    EXPECT_EQ(v.currentWaypoint, nullptr);
    EXPECT_EQ(v.patrolRoute->Count(), 3u);
    EXPECT_EQ(TheEditor.waypointCount, 3u);
    // Three waypoints are left and four deletes follow: the last one meets an empty route and must
    // change nothing. Deleting at the end of the list also has to pull the index back, or it would
    // point past the last waypoint.
    Choose({EditorChoicePlus, EditorChoicePlus, EditorChoiceDelete, EditorChoiceDelete, EditorChoiceDelete,
            EditorChoiceDelete});
    EXPECT_EQ(v.patrolRoute->Count(), 0u);
    EXPECT_EQ(TheEditor.waypointIndex, 0u);
    // Enter climbs one level, from 31 to 3, and not straight to the menu.
    Choose({EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, 3);
}

TEST_F(MissionEditorEdits, AddingAnActivationTwiceKeepsOneNodeAndOptionThreeTogglesIt) {
    TheEditor.EditorMode = EditorZones;
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    VehicleEntry* entry = PlaceVehicle("Sherman", 5, 300.0f, 300.0f);
    Choose({3});
    // No zone has been selected: the activation goes to the zone that zoneNumber names, here 0,
    // the only one. The second call finds the vehicle already listed and adds no second node.
    AddZoneActivation(entry);
    AddZoneActivation(entry);
    EXPECT_EQ(zone->activations.count, 1u);
    EXPECT_EQ(TheEditor.activationTarget, entry);
    // Inside option 3 the choice 1 makes the numbered zone the target zone and flips the action of
    // the activation target's node, from 0 to 1 here and back to 0 on the next press.
    Choose({1});
    EXPECT_EQ(TheEditor.targetZone, zone);
    EXPECT_EQ(zone->activations.head->action, 1u);
    Choose({1});
    EXPECT_EQ(zone->activations.head->action, 0u);
    RemoveZoneActivation(entry);
    EXPECT_EQ(zone->activations.count, 0u);
    EXPECT_EQ(TheEditor.activationTarget, nullptr);
}

TEST_F(MissionEditorEdits, SpawnPointsCycleOneTwoZero) {
    TheEditor.EditorMode = EditorZones;
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    MapObject* house = Object(TypeId(1, 0), 3, 0.0f, 500.0f);
    Choose({4});
    // spawnIndex tells which point the next placement fills: 1 the first, 2 the second, 0 none.
    // Without a spawn object the choice is refused and it stays 0.
    Choose({1});
    EXPECT_EQ(TheEditor.spawnIndex, 0u);  // no spawn object yet
    zone->spawnObject = house;
    Choose({1});
    EXPECT_EQ(TheEditor.spawnIndex, 1u);
    // PlaceZoneSpawn takes no argument: it reads the ground point from the editor's state, so both
    // fields must be set before the call.
    TheEditor.hasGroundPoint = 1;
    TheEditor.groundPoint = {10.0f, kGround, 20.0f};
    PlaceZoneSpawn();
    EXPECT_EQ(TheEditor.spawnIndex, 2u);
    TheEditor.groundPoint = {30.0f, kGround, 40.0f};
    PlaceZoneSpawn();
    EXPECT_EQ(TheEditor.spawnIndex, 0u);
    EXPECT_EQ(zone->spawnPoints[0].x, 10.0f);
    // Spawn points are flat, so their y holds the world's z: the ground point {10, kGround, 20} is
    // stored as (10, 20).
    EXPECT_EQ(zone->spawnPoints[0].y, 20.0f);
    EXPECT_EQ(zone->spawnPoints[1].x, 30.0f);
    EXPECT_EQ(zone->spawnPoints[1].y, 40.0f);
    EXPECT_EQ(GetEditorZonePoints(), zone->spawnPoints);
    EXPECT_EQ(GetEditorZoneSpawnObject(), house);
}

TEST_F(MissionEditorEdits, DeletingTheSelectedZoneClearsEveryReferenceAndFailsNothing) {
    TheEditor.EditorMode = EditorZones;
    TriggerZone* first = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    TriggerZone* second = TheTriggerZones.AddZone(500.0f, 0.0f, 50.0f, 50.0f);
    Choose({2});
    SelectEditorZone(second);
    Objective* objective = TheObjectives.FindByTarget(second);
    ASSERT_NE(objective, nullptr);
    // Defend is set so that a deletion wrongly counted as the loss of a defended target would show
    // in the failed flag below.
    objective->kind = ObjectiveDefend;
    Choose({EditorChoiceEnter, 1});
    TheEditor.targetZone = second;
    // The second zone has index 1. Once it is deleted one zone is left, so the number must drop to
    // 0 to stay below the count.
    TheEditor.zoneNumber = 1;
    Choose({EditorChoiceDelete});
    EXPECT_EQ(TheTriggerZones.count, 1u);
    EXPECT_EQ(TheTriggerZones.head, first);
    EXPECT_EQ(TheEditor.targetZone, nullptr);
    EXPECT_EQ(TheEditor.zoneNumber, 0u);
    EXPECT_EQ(TheObjectives.count, 0u);
    EXPECT_EQ(TheObjectives.failed, 0u);
    DrawEditorOverlay();  // nothing left names the freed zone
}

TEST_F(MissionEditorEdits, SelectingAnEntryOutsideModeTwoLinksTheVehicle) {
    Vehicle& v = SelectedVehicle();
    VehicleEntry* other = PlaceVehicle("Sherman", 12, 900.0f, 900.0f);
    // What a selected entry means depends on the mode. In mode 1 it becomes the link of the
    // selected vehicle and no objective is made; in mode 2 the same call puts an objective on it.
    SelectEditorEntry(other);
    EXPECT_EQ(v.linkedVehicle, other->vehicle);
    EXPECT_EQ(TheEditor.targetEntry, other);
    EXPECT_EQ(TheObjectives.count, 0u);
    TheEditor.EditorMode = EditorZones;
    SelectEditorEntry(other);
    EXPECT_EQ(TheObjectives.count, 1u);
    EXPECT_EQ(TheObjectives.head->targetEntry, other);
}

// Selecting a target in mode 2 fits the kind of the objective found on it
// as of one it adds: a kind its target does not allow moves on to one it
// does (a Get Supply on a vehicle becomes Destroy), an allowed one stays.
TEST_F(MissionEditorEdits, SelectingATargetFitsTheKindOfTheObjectiveFoundOnIt) {
    TheEditor.EditorMode = EditorZones;
    VehicleEntry* tank = PlaceVehicle("Sherman", 12, 900.0f, 900.0f);
    MapObject* house = Object(TypeId(1, 0), 3, 0.0f, 500.0f);
    MapObject* crate = Object(TypeId(5, 0), 4, 500.0f, 0.0f);
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    // Each row sets exactly one of the three targets, and that pointer decides which select
    // function the loop calls. kind is what the objective starts with, fitted what it must have
    // afterwards.
    struct Case {
        const char* what;
        VehicleEntry* entry;
        MapObject* object;
        TriggerZone* zone;
        int32_t kind, fitted;
    } cases[] = {
        {"Get Supply on a vehicle", tank, nullptr, nullptr, ObjectiveGetSupply, ObjectiveDestroy},
        {"Defend on a vehicle", tank, nullptr, nullptr, ObjectiveDefend, ObjectiveDefend},
        {"Get Supply on a house", nullptr, house, nullptr, ObjectiveGetSupply, ObjectiveDestroy},
        {"Destroy on a pick-up", nullptr, crate, nullptr, ObjectiveDestroy, ObjectiveGetSupply},
        {"Destroy on a zone", nullptr, nullptr, zone, ObjectiveDestroy, ObjectiveGoTo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheObjectives.Clear();
        // The objective is on the list before the target is selected, so the selection has to find
        // it. The count of 1 and the unchanged head show that it was refitted in place and not
        // replaced by a new one.
        Objective* found = TheObjectives.Append(new Objective{});
        found->targetEntry = c.entry;
        found->targetObject = c.object;
        found->targetZone = c.zone;
        found->kind = c.kind;
        if (c.entry) SelectEditorEntry(c.entry);
        if (c.object) SelectEditorObject(c.object);
        if (c.zone) SelectEditorZone(c.zone);
        ASSERT_EQ(TheObjectives.count, 1u);
        EXPECT_EQ(TheObjectives.head, found);
        EXPECT_EQ(found->kind, c.fitted);
    }
}

TEST_F(MissionEditorEdits, DeselectingADefendTargetLeavesTheFailedFlag) {
    TheEditor.EditorMode = EditorZones;
    VehicleEntry* ally = PlaceVehicle("Sherman", 12, 900.0f, 900.0f);
    SelectEditorEntry(ally);
    ASSERT_EQ(TheObjectives.count, 1u);
    TheObjectives.head->kind = ObjectiveDefend;
    DeselectEditorEntry(ally);
    EXPECT_EQ(TheObjectives.count, 0u);
    EXPECT_EQ(TheObjectives.failed, 0u);
    // The flag is now raised beforehand: removing an objective must not clear it either, so an
    // edit leaves it as it was in both directions.
    TheObjectives.failed = 1;
    MapObject* house = Object(TypeId(1, 0), 3, 0.0f, 500.0f);
    SelectEditorObject(house);
    DeselectEditorObject(house);
    EXPECT_EQ(TheObjectives.failed, 1u);
}

TEST_F(MissionEditorEdits, ReleasedRecordsAndTheLevelStartClearTheSelections) {
    VehicleEntry* entry = PlaceVehicle("Sherman", 5, 300.0f, 300.0f);
    MapObject* house = Object(TypeId(1, 0), 3, 0.0f, 500.0f);
    TheEditor.selectedVehicle = entry->vehicle;
    TheEditor.targetEntry = entry;
    TheEditor.activationTarget = entry;
    TheEditor.selectedObject = house;
    // One vehicle is held in two ways, as a Vehicle in selectedVehicle and as its entry in the two
    // targets; releasing the entry must clear all three. The checks below only compare with null
    // and never follow a released pointer.
    entry->Release();
    house->Release();
    EXPECT_EQ(TheEditor.selectedVehicle, nullptr);
    EXPECT_EQ(TheEditor.targetEntry, nullptr);
    EXPECT_EQ(TheEditor.activationTarget, nullptr);
    EXPECT_EQ(TheEditor.selectedObject, nullptr);
    TheEditor.EditorMode = EditorZones;
    TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    // Option 4 is opened so that the sub-mode differs from the menu before the level starts. The
    // start resets the sub-mode, the selection and both indices, but keeps the editor mode.
    Choose({4});
    TheEditor.targetZone = TheTriggerZones.head;
    TheEditor.waypointIndex = 3;
    TheEditor.spawnIndex = 2;
    StartLevel();
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    EXPECT_EQ(TheEditor.targetZone, nullptr);
    EXPECT_EQ(TheEditor.waypointIndex, 0u);
    EXPECT_EQ(TheEditor.spawnIndex, 0u);
    EXPECT_EQ(TheEditor.EditorMode, EditorZones);
}

}  // namespace
