// The editor's menu machine: choice sequences and what they leave in the
// sub-mode, the number entry and the edited records.
#include "battle/editor/editor_test_support.h"
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/infantry/Soldier.h"

namespace {

using namespace editor_tests;

using MissionEditorMenu = EditorTest;

TEST_F(MissionEditorMenu, TheNumberEntryHoldsNineDigitsAndIgnoresOtherCodes) {
    TheEditor.selectedObject = Object(TypeId(1, 0), 3, 0.0f, 0.0f);
    Choose({0});
    // Sub-mode 0 is the open number entry and not the menu, which has a value of its own in
    // kEditorMenu.
    ASSERT_EQ(TheEditor.subMode, 0);
    // Delete on an empty entry must leave the count at 0 and not step below it.
    Choose({EditorChoiceDelete});
    EXPECT_EQ(TheEditor.digitCount, 0u);
    // The tenth digit is dropped. Nine digits reach 999999999 at most, which fits a 32-bit
    // integer; a tenth could overflow it.
    Choose({1, 2, 3, 4, 5, 6, 7, 8, 9, 5});
    EXPECT_EQ(TheEditor.digitCount, 9u);
    EXPECT_EQ(EditorEnteredNumber(), 123456789);
    Choose({EditorChoicePlus, EditorChoiceSlash, EditorChoiceStar, 1234});
    EXPECT_EQ(TheEditor.digitCount, 9u);
    // Each delete takes the last digit off, so 123456789 becomes 1234567, and Enter then stores
    // that as the object's id.
    Choose({EditorChoiceDelete, EditorChoiceDelete});
    EXPECT_EQ(EditorEnteredNumber(), 1234567);
    Choose({EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    EXPECT_EQ(TheEditor.selectedObject->placementId, 1234567);
    EXPECT_EQ(TheEditor.entryAccepted, 1u);
    // A new entry starts empty.
    Choose({0});
    EXPECT_EQ(TheEditor.digitCount, 0u);
    EXPECT_EQ(EditorEnteredNumber(), 0);
}

TEST_F(MissionEditorMenu, AnIdThatAVehicleOrAMapObjectBearsIsRefused) {
    PlaceVehicle("Sherman", 42, 500.0f, 500.0f);
    Object(TypeId(1, 1), 43, 800.0f, 0.0f);
    MapObject* object = Object(TypeId(1, 0), 3, 0.0f, 0.0f);
    TheEditor.selectedObject = object;
    // Ids are unique across vehicles and map objects together: 42 belongs to a vehicle and 43 to
    // another object, so both are refused and the object keeps 3, while 44 is free.
    struct Case {
        std::initializer_list<int32_t> digits;
        PlacementId expected;
        uint32_t accepted;
    } cases[] = {{{4, 2}, 3, 0}, {{4, 3}, 3, 0}, {{4, 4}, 44, 1}};
    for (const Case& c : cases) {
        Choose({0});
        Choose(c.digits);
        Choose({EditorChoiceEnter});
        EXPECT_EQ(object->placementId, c.expected);
        EXPECT_EQ(TheEditor.entryAccepted, c.accepted);
        // A refused entry is finished as well: entryFinished says that the entry has ended,
        // entryAccepted whether its number was stored.
        EXPECT_EQ(TheEditor.entryFinished, 1u);
    }
    Vehicle& vehicle = SelectedVehicle(9);
    // The map object took 44 in the last case above, so the vehicle is refused it and keeps 9; 45
    // is still free.
    Choose({0, 4, 4, EditorChoiceEnter});
    EXPECT_EQ(vehicle.placementId, 9);
    Choose({0, 4, 5, EditorChoiceEnter});
    EXPECT_EQ(vehicle.placementId, 45);
}

TEST_F(MissionEditorMenu, PresetsCycleOneTwoThreeOneAndAreFound) {
    Vehicle& v = SelectedVehicle();
    ASSERT_EQ(FindAiPreset(), 0u);
    Choose({2});
    // The vehicle starts on no preset, which FindAiPreset reports as 0. Plus goes from there to 1
    // and from 3 back to 1, never through 0 again.
    for (uint32_t expected : {1u, 2u, 3u, 1u}) {
        Choose({EditorChoicePlus});
        EXPECT_EQ(FindAiPreset(), expected);
    }
    ApplyAiPreset(2);
    EXPECT_TRUE(MatchesAiPreset(2));
    EXPECT_EQ(v.sightingMode, 3);
    EXPECT_EQ(v.searchMode, 2);
    EXPECT_EQ(v.chaseMode, 2);
    ApplyAiPreset(3);
    EXPECT_EQ(FindAiPreset(), 3u);
    EXPECT_EQ(v.answersHelpCalls, 0);
    EXPECT_EQ(v.wantsRepair, 1);
    EXPECT_EQ(v.sightingMode, 1);
    ApplyAiPreset(4);  // no such preset: nothing changes
    EXPECT_EQ(FindAiPreset(), 3u);
}

TEST_F(MissionEditorMenu, OptionTwoTogglesAndCycles) {
    Vehicle& v = SelectedVehicle();
    // The three modes start from 0 so that the sequences collected below are known in full.
    v.sightingMode = 0;
    v.searchMode = 0;
    v.chaseMode = 0;
    Choose({2});
    // The order of this array is the menu's order: choice 0 flips the first flag and choice 6 the
    // last, so a new flag must go in at its choice number.
    const uint8_t* flags[7] = {&v.answersHelpCalls, &v.callsForHelp, &v.fleesOnSight, &v.sweepsTurret,
                               &v.roamsFree,        &v.wantsRepair,  &v.passesPlayer};
    for (int32_t c = 0; c < 7; ++c) {
        const uint8_t before = *flags[c];
        Choose({c});
        EXPECT_EQ(*flags[c], before ? 0 : 1) << c;
    }
    std::vector<int> sighting, noise, tenth;
    // Every round steps each mode once. sightingMode has four values and is back at 0 after four
    // rounds; the other two have three, so they wrap a round earlier and end at 1.
    for (int i = 0; i < 4; ++i) {
        Choose({7, 8, 9});
        sighting.push_back(v.sightingMode);
        noise.push_back(v.searchMode);
        tenth.push_back(v.chaseMode);
    }
    EXPECT_EQ(sighting, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(noise, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(tenth, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(TheEditor.subMode, 2);
    Choose({EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
}

TEST_F(MissionEditorMenu, OptionOneOffersEightInitialStates) {
    Vehicle& v = SelectedVehicle();
    // The choice is a position in this table and not the state itself: choice 2 stores 15.
    const int32_t states[8] = {0, 1, 15, 4, 6, 16, 17, 23};
    for (int32_t c = 0; c < 8; ++c) {
        // A valid choice stores the state and closes the option at once, so each pass has to open
        // it again with 1.
        Choose({1, c});
        EXPECT_EQ(v.initialState, states[c]) << c;
        EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    }
    // There is no state at 9: the option stays open for another choice, and Enter leaves it.
    Choose({1, 9});
    EXPECT_EQ(TheEditor.subMode, 1);
    Choose({EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
}

TEST_F(MissionEditorMenu, NumberOptionsStoreTheirValues) {
    Vehicle& v = SelectedVehicle();
    const int32_t leash = v.leashRadius;
    // A leash of 0 is refused: the old radius stays and the entry counts as not accepted.
    Choose({4, 0, EditorChoiceEnter});
    EXPECT_EQ(v.leashRadius, leash);
    EXPECT_EQ(TheEditor.entryAccepted, 0u);
    Choose({4, 3, 0, 0, EditorChoiceEnter});
    EXPECT_EQ(v.leashRadius, 300);
    Choose({5, 0, 1, 2, EditorChoiceEnter});
    EXPECT_EQ(v.transportTotal, 12);
    // The digits 2 and 5 make 25, but the load is cut to 10, which is not the total of 12 stored
    // just before.
    Choose({5, 1, 2, 5, EditorChoiceEnter});
    EXPECT_EQ(v.transportLoad, 10);
    Choose({5, 2, 7, EditorChoiceEnter});
    EXPECT_EQ(v.loadingTime, 7.0f);
    Choose({8, 0, 6, EditorChoiceEnter});
    EXPECT_EQ(v.startDelay, 6);
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    // Choice 1 flips the dormant flag at once, without a number entry, and leaves option 8 open,
    // hence the Enter that follows.
    Choose({8, 1});
    EXPECT_EQ(v.dormant, 1);
    Choose({EditorChoiceEnter});
    // Enter on a number goes all the way back to the menu and not to option 3, so the next
    // sequence must begin with 3 again.
    Choose({3, 2, 4, EditorChoiceEnter});
    EXPECT_EQ(v.waypointPause, 4);
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    Choose({3, 3, 9, EditorChoiceEnter});
    EXPECT_EQ(v.homePause, 9);
    // Picking a patrol mode returns to option 3 instead, so the 4 below is read there as its
    // pathfinding switch.
    Choose({3, 0, 2});
    EXPECT_EQ(v.patrolMode, 2);
    EXPECT_EQ(TheEditor.subMode, 3);
    Choose({4});
    EXPECT_EQ(v.usesPathfinding, 1);
    Choose({1, EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, 3);
    Choose({EditorChoiceEnter, 7, 0, 1, 2, 3});
    EXPECT_EQ(v.reactionSkill, 2);
    EXPECT_EQ(v.fireRateSkill, 2);
    EXPECT_EQ(v.aimSkill, 2);
    EXPECT_EQ(v.sightClass, 0);
    Choose({EditorChoiceEnter, 6, 3, EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
}

TEST_F(MissionEditorMenu, ZoneOptionsThreeAndFourNeedAZone) {
    TheEditor.EditorMode = EditorZones;
    Choose({3});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    Choose({4});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    Choose({3});
    EXPECT_EQ(TheEditor.subMode, 3);
    // This number needs no selected record: it is kept in the editor's own storedNumber.
    Choose({EditorChoiceEnter, 0, 5, 5, EditorChoiceEnter});
    EXPECT_EQ(TheEditor.storedNumber, 55);
}

TEST_F(MissionEditorMenu, ZoneKindObjectiveKindAndGroupsStayInRange) {
    TheEditor.EditorMode = EditorZones;
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    Choose({1});
    TheEditor.targetZone = zone;
    std::vector<uint32_t> kinds;
    // A zone has five kinds, 0 to 4: the fifth press wraps to 0 and the sixth gives 1 again.
    for (int i = 0; i < 6; ++i) {
        Choose({1});
        kinds.push_back(zone->kind);
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2, 3, 4, 0, 1}));
    Choose({EditorChoiceEnter, 2});
    SelectEditorZone(zone);
    Objective* objective = TheObjectives.FindByTarget(zone);
    ASSERT_NE(objective, nullptr);
    // A zone allows Go To and Defend: Destroy and Get Supply are passed.
    objective->kind = ObjectiveGoTo;
    Choose({1});
    EXPECT_EQ(objective->kind, ObjectiveDefend);
    Choose({1});
    EXPECT_EQ(objective->kind, ObjectiveGoTo);
    Choose({EditorChoiceMinus});
    EXPECT_EQ(objective->group, 0);
    // Groups stop at both ends and do not wrap: Minus at 0 stays at 0, and forty steps up end at
    // 31. The zone's own group follows its objective's.
    for (int i = 0; i < 40; ++i) Choose({EditorChoicePlus});
    EXPECT_EQ(objective->group, 31);
    EXPECT_EQ(zone->group, 31);
}

TEST_F(MissionEditorMenu, NextAndPreviousStopAtTheEndsOfTheirLists) {
    TheEditor.EditorMode = EditorZones;
    for (int i = 0; i < 3; ++i) TheTriggerZones.AddZone(100.0f * i, 0.0f, 50.0f, 50.0f);
    Choose({3});
    Choose({EditorChoiceMinus});
    EXPECT_EQ(TheEditor.zoneNumber, 0u);
    // Three zones have the numbers 0 to 2, so five steps stop at 2. Stepping moves only the
    // number; the choice 1 below makes that zone the target.
    for (int i = 0; i < 5; ++i) Choose({EditorChoicePlus});
    EXPECT_EQ(TheEditor.zoneNumber, 2u);
    Choose({1});
    EXPECT_EQ(TheEditor.targetZone, TheTriggerZones.GetAt(2));
    // SelectedVehicle also switches to mode 1 and puts the sub-mode back to the menu, so the
    // choices below start from there and not from inside option 3.
    Vehicle& v = SelectedVehicle();
    if (!v.patrolRoute) v.patrolRoute = new Route;
    v.patrolRoute->Append(1.0f, 1.0f);
    v.patrolRoute->Append(2.0f, 2.0f);
    Choose({3, 1});
    ASSERT_EQ(TheEditor.subMode, 31);
    EXPECT_EQ(TheEditor.waypointCount, 2u);
    Choose({EditorChoiceMinus});
    EXPECT_EQ(TheEditor.waypointIndex, 0u);
    Choose({EditorChoicePlus, EditorChoicePlus, EditorChoicePlus});
    EXPECT_EQ(TheEditor.waypointIndex, 1u);
}

TEST_F(MissionEditorMenu, SoldierRoutesAndTheLoopFlag) {
    TheEditor.EditorMode = EditorSoldierRoutes;
    Soldier* soldier = SpawnSoldier(TheLevelSoldiers, {0.0f, kGround, 0.0f}, 1, {}, nullptr);
    TheEditor.selectedSoldier = soldier;
    const int32_t loops = soldier->loops;
    Choose({1});
    EXPECT_EQ(soldier->loops, loops ? 0 : 1);
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    Choose({0});
    ASSERT_EQ(TheEditor.subMode, 0);
    // The soldier has no path yet, so the count is 0; the first added point makes the path.
    EXPECT_EQ(TheEditor.waypointCount, 0u);
    EditorAddPoint(10.0f, 20.0f);
    EditorAddPoint(30.0f, 40.0f);
    ASSERT_NE(soldier->path, nullptr);
    EXPECT_EQ(soldier->path->Count(), 2u);
    EXPECT_EQ(TheEditor.waypointIndex, 1u);
    // Advance(2) is the waypoint of index 1, the selected one. Deleting it must clear the
    // soldier's pointer to it and move the index back to the one that is left.
    soldier->pathNode = soldier->path->Advance(2);
    Choose({EditorChoiceDelete});
    EXPECT_EQ(soldier->path->Count(), 1u);
    EXPECT_EQ(soldier->pathNode, nullptr);
    EXPECT_EQ(TheEditor.waypointIndex, 0u);
    Choose({EditorChoiceEnter});
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
}

// Without their selection the options stay shut and nothing is touched.
TEST_F(MissionEditorMenu, OptionsNeedTheirSelection) {
    struct Case {
        uint32_t mode;
        int32_t choice;
    } cases[] = {{EditorMapObjects, 0}, {EditorVehicles, 0}, {EditorVehicles, 3}, {EditorVehicles, 8},
                 {EditorSoldierRoutes, 0}, {EditorSoldierRoutes, 1}};
    for (const Case& c : cases) {
        ResetEditorState();
        TheEditor.EditorMode = c.mode;
        // Once the first choice is refused, the rest of the sequence arrives at the menu as well,
        // and none of it may open an option there.
        Choose({c.choice, 1, EditorChoicePlus, EditorChoiceDelete, EditorChoiceEnter, 5});
        EXPECT_EQ(TheEditor.subMode, kEditorMenu) << c.mode << " " << c.choice;
    }
    // Mode 2 option 1 without a selected zone: its keys do nothing.
    ResetEditorState();
    TheEditor.EditorMode = EditorZones;
    TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    Choose({1, 1, EditorChoiceSlash, EditorChoiceDelete});
    EXPECT_EQ(TheTriggerZones.count, 1u);
    EXPECT_EQ(TheTriggerZones.head->kind, 0u);
    // Moving and resizing take no zone and act on the target zone; with none selected they must
    // leave the zone on the list as it is.
    MoveEditorZone(10.0f, 10.0f);
    ResizeEditorZone(1.0f, 1.0f);
    EXPECT_EQ(TheTriggerZones.head->rect.half_u, 50.0f);
}

// Any sequence of choices, in any mode, keeps the editor valid.
TEST_F(MissionEditorMenu, RandomSequencesKeepTheEditorValid) {
    Vehicle& v = SelectedVehicle();
    if (!v.patrolRoute) v.patrolRoute = new Route;
    TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    const int32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42, 43, 45, 47, 1000, -1};
    uint32_t seed = 12345;
    for (int step = 0; step < 4000; ++step) {
        // The seed is fixed and unsigned arithmetic wraps, so every run gives the same sequence
        // and a failing step can be repeated. The choices use the higher bits because the lowest
        // bits of such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        // The mode changes without a reset, so a sub-mode opened in one mode is met by the choices
        // of another, which must cope with it.
        if (step % 97 == 0) TheEditor.EditorMode = (seed >> 8) % 4;
        EditorChoose(codes[(seed >> 16) % 16]);
        // Points are added whatever is open, so an add without a route or path to edit is tried
        // too.
        if (step % 13 == 0) EditorAddPoint(static_cast<float>(step % 200), 5.0f);
        ASSERT_LE(TheEditor.digitCount, kEditorMaxDigits);
        ASSERT_TRUE(TheEditor.subMode == kEditorMenu || (TheEditor.subMode >= 0 && TheEditor.subMode <= 8) ||
                    (TheEditor.subMode >= 30 && TheEditor.subMode <= 33) ||
                    (TheEditor.subMode >= 50 && TheEditor.subMode <= 52) || TheEditor.subMode == 80);
        // An index below the count is impossible when the list is empty, so zones and waypoints
        // are checked only when there are some.
        ASSERT_TRUE(TheTriggerZones.count == 0 || TheEditor.zoneNumber < TheTriggerZones.count);
        if (TheEditor.waypointCount > 0) {
            ASSERT_LT(TheEditor.waypointIndex, TheEditor.waypointCount);
        }
    }
}

}  // namespace
