// The editor's keys and clicks in the free camera, fed frame by frame to the
// camera-mode-0 step.
#include "battle/editor/editor_test_support.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/play/EditorCamera.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/mission/play/TypedKeys.h"
#include "battle/simulation/ai/Route.h"
#include "platform/dinput.h"

namespace {

using namespace editor_tests;

constexpr float kCameraHeight = 2000.0f;

class EditorInput : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ResetFreeCamera();
        TheMissionState.cameraMode = CameraEditor;
    }
    void TearDown() override {
        ResetFreeCamera();
        EditorTest::TearDown();
    }

    static FrameInput Keys(std::initializer_list<uint32_t> keys) {
        FrameInput input;
        for (uint32_t key : keys) input.SetKey(key, true);
        return input;
    }
    // The free camera over (x, z), looking straight down with north up.
    static void LookDownAt(float x, float z) {
        Matrix4& m = TheFreeCamera.orientation;
        SetIdentityMatrix(m);
        m.m[4] = 0.0f, m.m[5] = 0.0f, m.m[6] = 1.0f;
        m.m[8] = 0.0f, m.m[9] = -1.0f, m.m[10] = 0.0f;
        TheFreeCamera.position = {x, kGround + kCameraHeight, z};
        SetFreeCameraView();
    }
    static void Click(uint16_t code, bool shift = false, int32_t x = 320, int32_t y = 240) {
        const uint8_t button = code == MouseLeftDown ? MouseButtonLeft : MouseButtonRight;
        HandleEditorMouseEvent(MouseEvent{x, y, code, static_cast<uint8_t>(button | (shift ? MouseButtonShift : 0))});
    }
};

TEST_F(EditorInput, AHeldMenuKeyMakesOneChoiceAndTheKeypadNone) {
    SelectedVehicle();
    FrameInput keypad = Keys({DIK_NUMPAD8});
    keypad.typed.push_back('8');
    for (int frame = 0; frame < 5; ++frame) RunEditorCamera(keypad, 20);
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    for (int frame = 0; frame < 5; ++frame) RunEditorCamera(Keys({DIK_3}), 20);
    EXPECT_EQ(TheEditor.subMode, 3);  // not option 33
    RunEditorCamera(Keys({}), 20);
    RunEditorCamera(Keys({DIK_NUMPADENTER}), 20);
    EXPECT_EQ(TheEditor.subMode, kEditorMenu);
    RunEditorCamera(Keys({DIK_4}), 20);
    RunEditorCamera(Keys({}), 20);
    for (uint32_t key : {DIK_1, DIK_2, DIK_BACK, DIK_5}) {
        RunEditorCamera(Keys({key}), 20);
        RunEditorCamera(Keys({}), 20);
    }
    EXPECT_EQ(EditorEnteredNumber(), 15);
    RunEditorCamera(Keys({DIK_RETURN}), 20);
    EXPECT_EQ(TheEditor.selectedVehicle->leashRadius, 15);
}

TEST_F(EditorInput, ATypedShellKeyInTheFreeCameraLeavesTheShell) {
    VehicleEntry* player = Player();
    player->vehicle->shellKind = 0;
    player->vehicle->roundsHE = 10;
    FrameInput input;
    input.typed.push_back('2');
    HandleTypedKeys(TheMissionState, player->vehicle, input);
    EXPECT_EQ(player->vehicle->shellKind, 0);
}

TEST_F(EditorInput, HeldKeysResizeAndMoveTheSelectedZone) {
    TheEditor.EditorMode = EditorZones;
    Choose({1});
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    TheEditor.targetZone = zone;
    RunEditorCamera(Keys({DIK_NUMPAD7}), 500);
    EXPECT_FLOAT_EQ(zone->rect.half_v, 100.0f);
    EXPECT_FLOAT_EQ(zone->rect.half_u, 50.0f);
    RunEditorCamera(Keys({DIK_NUMPAD3}), 100);
    EXPECT_FLOAT_EQ(zone->rect.half_u, 40.0f);
    // The camera looks down and a little north-east: E moves along the
    // forward axis laid on the ground, of length 1.
    Matrix4& m = TheFreeCamera.orientation;
    SetIdentityMatrix(m);
    RotateMatrixX(m, 1.2f);
    RotateMatrixY(m, 0.7f);
    const float fx = m.m[8], fz = m.m[10], length = std::sqrt(fx * fx + fz * fz);
    RunEditorCamera(Keys({DIK_E}), 100);
    EXPECT_NEAR(zone->rect.centre.x, fx / length * 2.5f, 1e-4f);
    EXPECT_NEAR(zone->rect.centre.y, fz / length * 2.5f, 1e-4f);
    RunEditorCamera(Keys({DIK_D, DIK_LSHIFT}), 10);
    EXPECT_NEAR(zone->rect.centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(zone->rect.centre.y, 0.0f, 1e-4f);
}

TEST_F(EditorInput, ClicksMakePickAndLinkByTheTable) {
    LookDownAt(500.0f, -300.0f);
    // Mode 2 option 1: a left click makes a zone on the ground point.
    TheEditor.EditorMode = EditorZones;
    Choose({1});
    Click(MouseLeftDown);
    ASSERT_EQ(TheTriggerZones.count, 1u);
    TriggerZone* zone = TheTriggerZones.head;
    EXPECT_NEAR(zone->rect.centre.x, 500.0f, 0.5f);
    EXPECT_NEAR(zone->rect.centre.y, -300.0f, 0.5f);
    EXPECT_EQ(zone->rect.half_u, 50.0f);
    EXPECT_EQ(TheEditor.targetZone, zone);
    TheEditor.targetZone = nullptr;
    Click(MouseRightDown);
    EXPECT_EQ(TheEditor.targetZone, zone);
    // A click whose ray meets nothing changes nothing.
    Click(MouseRightDown, false, 0, 0);
    EXPECT_EQ(TheEditor.targetZone, zone);
    // Option 4: a left click places the zone's first spawn point.
    Choose({EditorChoiceEnter, 4});
    zone->spawnObject = Object(TypeId(1, 0), 3, 1500.0f, 1500.0f);
    Choose({1});
    Click(MouseLeftDown);
    EXPECT_NEAR(zone->spawnPoints[0].x, 500.0f, 0.5f);
    EXPECT_NEAR(zone->spawnPoints[0].y, -300.0f, 0.5f);
    EXPECT_EQ(TheEditor.spawnIndex, 2u);
    // Mode 3 without soldiers: a right click selects none.
    TheEditor.EditorMode = EditorSoldierRoutes;
    Click(MouseRightDown);
    EXPECT_EQ(TheEditor.selectedSoldier, nullptr);
    // Mode 0 keeps its own clicks: a left click places a map object.
    ResetEditorState();
    const uint32_t objects = TheObjectWorld->mapObjects.count;
    Click(MouseLeftDown);
    EXPECT_EQ(TheObjectWorld->mapObjects.count, objects + 1);
    EXPECT_NE(TheEditor.selectedObject, nullptr);
}

TEST_F(EditorInput, ClicksInModeOneAddWaypointsOnTheGround) {
    LookDownAt(-400.0f, 700.0f);
    Vehicle& v = SelectedVehicle();
    const auto count = [&v] { return v.patrolRoute ? v.patrolRoute->Count() : 0u; };
    Click(MouseLeftDown);  // no option 31: nothing
    EXPECT_EQ(count(), 0u);
    Choose({3, 1});
    Click(MouseLeftDown);
    Click(MouseLeftDown, false, 420, 240);
    ASSERT_EQ(count(), 2u);
    EXPECT_NEAR(v.patrolRoute->next->x, -400.0f, 0.5f);
    EXPECT_NEAR(v.patrolRoute->next->z, 700.0f, 0.5f);
    EXPECT_GT(v.patrolRoute->next->next->x, -400.0f);
    EXPECT_EQ(TheEditor.waypointIndex, 1u);
    DrawEditorOverlay();
}

// Mode 2, option 3: a right click on a vehicle adds it to the current
// zone's activation list and makes it the activation target; with Shift it
// is taken off again; a left click does neither.
TEST_F(EditorInput, OptionThreeAddsTheClickedVehicleToTheZoneAndShiftRemovesIt) {
    TheTypeModels.vehicles[mission_tests::VehicleType("Sherman")].detailed = Box({-100.0f, 0.0f, -150.0f}, {100.0f, 80.0f, 150.0f});
    VehicleEntry* entry = PlaceVehicle("Sherman", 5, 500.0f, -300.0f);
    LookDownAt(500.0f, -300.0f);
    TheEditor.EditorMode = EditorZones;
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    Choose({3});
    ASSERT_EQ(TheEditor.subMode, 3);
    Click(MouseLeftDown);
    EXPECT_EQ(zone->activations.count, 0u);
    Click(MouseRightDown);
    EXPECT_EQ(zone->activations.count, 1u);
    EXPECT_NE(zone->activations.Find(entry), nullptr);
    EXPECT_EQ(TheEditor.activationTarget, entry);
    Click(MouseRightDown, true);
    EXPECT_EQ(zone->activations.count, 0u);
    EXPECT_EQ(TheEditor.activationTarget, nullptr);
    // A click beside the vehicle picks nothing.
    Click(MouseRightDown, false, 0, 0);
    EXPECT_EQ(zone->activations.count, 0u);
}

// Mode 2, option 2: a right click makes the vehicle, map object (a pick-up
// too) or zone under the pointer the objective target and aims an
// objective at it, of a kind its target allows; with Shift the objective
// aimed at it goes.
TEST_F(EditorInput, OptionTwoClicksAimAndRemoveAnObjectiveOnWhatIsUnderThePointer) {
    TheTypeModels.vehicles[mission_tests::VehicleType("Sherman")].detailed = Box({-100.0f, 0.0f, -150.0f}, {100.0f, 80.0f, 150.0f});
    Install(TypeId(1, 0), Box({-150.0f, 0.0f, -150.0f}, {150.0f, 200.0f, 150.0f}));
    Install(TypeId(5, 0), Box({-40.0f, 0.0f, -40.0f}, {40.0f, 40.0f, 40.0f}));
    VehicleEntry* tank = PlaceVehicle("Sherman", 5, -1500.0f, -1500.0f);
    MapObject* house = Object(TypeId(1, 0), 6, 1500.0f, -1500.0f);
    MapObject* crate = Object(TypeId(5, 0), 7, -1500.0f, 1500.0f);
    TriggerZone* zone = TheTriggerZones.AddZone(1500.0f, 1500.0f, 200.0f, 200.0f);
    TheEditor.EditorMode = EditorZones;
    Choose({2});
    struct Case {
        const char* what;
        float x, z;
        int32_t kind;
    } cases[] = {{"the tank", -1500.0f, -1500.0f, ObjectiveDestroy},
                 {"the house", 1500.0f, -1500.0f, ObjectiveDestroy},
                 {"the pick-up", -1500.0f, 1500.0f, ObjectiveGetSupply},
                 {"the zone", 1500.0f, 1500.0f, ObjectiveGoTo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookDownAt(c.x, c.z);
        Click(MouseRightDown);
        ASSERT_EQ(TheObjectives.count, 1u);
        const Objective& objective = *TheObjectives.head;
        EXPECT_EQ(objective.kind, c.kind);
        const bool onTank = c.x < 0 && c.z < 0, onHouse = c.x > 0 && c.z < 0, onCrate = c.x < 0 && c.z > 0;
        EXPECT_EQ(objective.targetEntry, onTank ? tank : nullptr);
        EXPECT_EQ(objective.targetObject, onHouse ? house : onCrate ? crate : nullptr);
        EXPECT_EQ(objective.targetZone, !onTank && !onHouse && !onCrate ? zone : nullptr);
        EXPECT_EQ(TheEditor.targetEntry, objective.targetEntry);
        EXPECT_EQ(TheEditor.targetObject, objective.targetObject);
        EXPECT_EQ(TheEditor.targetZone, objective.targetZone);
        // Clicked again, the same objective; with Shift it goes.
        Click(MouseRightDown);
        EXPECT_EQ(TheObjectives.count, 1u);
        Click(MouseRightDown, true);
        EXPECT_EQ(TheObjectives.count, 0u);
    }
}

// Where a vehicle and a map object both lie under the pointer, the one the
// ray meets first is taken: a tank beside a low crate, a house's roof above
// a tank.
TEST_F(EditorInput, OptionTwoClicksTakeWhatTheRayMeetsFirst) {
    TheTypeModels.vehicles[mission_tests::VehicleType("Sherman")].detailed = Box({-100.0f, 0.0f, -150.0f}, {100.0f, 80.0f, 150.0f});
    Install(TypeId(1, 0), Box({-150.0f, 0.0f, -150.0f}, {150.0f, 200.0f, 150.0f}));
    Install(TypeId(5, 0), Box({-40.0f, 0.0f, -40.0f}, {40.0f, 40.0f, 40.0f}));
    VehicleEntry* overCrate = PlaceVehicle("Sherman", 5, -1500.0f, -1500.0f);
    Object(TypeId(5, 0), 6, -1500.0f, -1500.0f);
    PlaceVehicle("Sherman", 7, 1500.0f, -1500.0f);
    MapObject* house = Object(TypeId(1, 0), 8, 1500.0f, -1500.0f);
    TheEditor.EditorMode = EditorZones;
    Choose({2});
    LookDownAt(-1500.0f, -1500.0f);
    Click(MouseRightDown);
    EXPECT_EQ(TheEditor.targetEntry, overCrate);
    EXPECT_EQ(TheEditor.targetObject, nullptr);
    LookDownAt(1500.0f, -1500.0f);
    Click(MouseRightDown);
    EXPECT_EQ(TheEditor.targetObject, house);
    EXPECT_EQ(TheEditor.targetEntry, nullptr);
}

// Where a zone lies under the pointer with a vehicle or a map object, the
// nearest along the ray is taken as well: a house or a tank standing in
// the zone rises above the zone's flat box and is met first; sunk below
// the ground, under the zone, the zone is met first. Each case in a world
// of its own, looked at straight down from above.
TEST_F(EditorInput, OptionTwoClicksTakeTheNearestOfZoneVehicleAndMapObject) {
    const ObjectId kHouse = TypeId(1, 0);
    const uint32_t sherman = mission_tests::VehicleType("Sherman");
    struct Case {
        const char* what;
        bool tank;     // else a house
        float height;  // of its base over the ground
        bool zoneNearer;
    } const cases[] = {{"a house standing in the zone", false, 0.0f, false},
                       {"a house sunk under the zone", false, -400.0f, true},
                       {"a tank standing in the zone", true, 0.0f, false},
                       {"a tank sunk under the zone", true, -300.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEditorState();
        World().Clear();
        ClearMissionLists();
        TheTypeModels.vehicles[sherman].detailed = Box({-100.0f, 0.0f, -150.0f}, {100.0f, 80.0f, 150.0f});
        Install(kHouse, Box({-150.0f, 0.0f, -150.0f}, {150.0f, 200.0f, 150.0f}));
        TriggerZone* zone = TheTriggerZones.AddZone(500.0f, 500.0f, 300.0f, 300.0f);
        VehicleEntry* tank = nullptr;
        MapObject* house = nullptr;
        if (c.tank) {
            // A new vehicle stands on the ground: it is sunk afterwards.
            tank = World().AddVehicle(sherman, sherman, 0, 500.0f, kGround, 500.0f, 0.0f);
            tank->vehicle->placementId = 5;
            tank->vehicle->y = kGround + c.height;
            tank->UpdateBoxes();
        } else {
            house = World().AddMapObject(kHouse, 500.0f, kGround + c.height, 500.0f, 0.0f, 0.0f);
            house->placementId = 6;
        }
        TheEditor.EditorMode = EditorZones;
        Choose({2});
        LookDownAt(500.0f, 500.0f);
        Click(MouseRightDown);
        EXPECT_EQ(TheEditor.targetZone, c.zoneNearer ? zone : nullptr);
        EXPECT_EQ(TheEditor.targetEntry, c.zoneNearer ? nullptr : tank);
        EXPECT_EQ(TheEditor.targetObject, c.zoneNearer ? nullptr : house);
        ASSERT_EQ(TheObjectives.count, 1u);
        EXPECT_EQ(TheObjectives.head->kind, c.zoneNearer ? ObjectiveGoTo : ObjectiveDestroy);
    }
}

// The keypad's / and * turn the selected zone a small step a frame, or the
// large step while the left Shift is held.
TEST_F(EditorInput, ShiftTurnsTheSelectedZoneByTheLargeStep) {
    TheEditor.EditorMode = EditorZones;
    Choose({1});
    TriggerZone* zone = TheTriggerZones.AddZone(0.0f, 0.0f, 50.0f, 50.0f);
    TheEditor.targetZone = zone;
    // The zone's large step is 0.00085 rad a millisecond, its small step a
    // tenth of it.
    const float large = 0.00085f * 20.0f;
    struct Case {
        uint32_t key;
        bool shift;
        float turn;
    } cases[] = {{DIK_DIVIDE, false, large * 0.1f}, {DIK_DIVIDE, true, large},
                 {DIK_MULTIPLY, false, -large * 0.1f}, {DIK_MULTIPLY, true, -large}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.shift ? " with Shift" : ""));
        const float before = std::atan2(zone->rect.u.y, zone->rect.u.x);
        RunEditorCamera(c.shift ? Keys({c.key, DIK_LSHIFT}) : Keys({c.key}), 20);
        const float after = std::atan2(zone->rect.u.y, zone->rect.u.x);
        EXPECT_NEAR(std::remainder(after - before, 2.0f * 3.14159265f), c.turn, 1e-5f);
    }
}

}  // namespace
