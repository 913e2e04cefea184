// The editor's keys and clicks in the free camera (camera mode 0). Menu
// keys count once, in the frame in which they go down, so that a held key
// makes one choice; typed characters are not used, because with NumLock on
// the free camera's keypad keys type digits too.
#include <cmath>
#include <cstring>

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/dinput.h"

namespace {

// The free camera's object step and the zone's growth, per millisecond.
constexpr float kZoneMovePerMs = 0.025f;
// Multiplies the move step while the left Shift is down; the resize step does not use it.
constexpr float kFastFactor = 10.0f;
constexpr float kZoneResizePerMs = 0.1f;
// AimAt scales the click's ray to this length, so the ray that the terrain, vehicle, object and
// zone picks receive is 16000 units long.
constexpr float kPickLength = 16000.0f;

// Pairs a keyboard scan code with the choice code that EditorChoose takes.
struct MenuKey {
    uint32_t key;
    int32_t choice;
};
// Both Enter keys give the same choice. The keypad's / and * are left out because RunHeldKeys
// sends them in each frame they are held, which turns a zone continuously.
constexpr MenuKey kMenuKeys[] = {
    {DIK_1, 1},         {DIK_2, 2},
    {DIK_3, 3},         {DIK_4, 4},
    {DIK_5, 5},         {DIK_6, 6},
    {DIK_7, 7},         {DIK_8, 8},
    {DIK_9, 9},         {DIK_0, 0},
    {DIK_ADD, EditorChoicePlus},       {DIK_SUBTRACT, EditorChoiceMinus},
    {DIK_RETURN, EditorChoiceEnter},   {DIK_NUMPADENTER, EditorChoiceEnter},
    {DIK_BACK, EditorChoiceDelete},
};

// True in the frame of the key's change from up to down. DirectInput sets the high bit of a key's
// byte while it is down, and previousKeys holds those bytes from the last call of
// EditorHandleKeys, so this must run before they are overwritten.
bool WentDown(const FrameInput& input, uint32_t key) {
    return input.KeyDown(key) && (TheEditor.previousKeys[key] & 0x80) == 0;
}

// A camera axis laid on the ground, of length 1; zero when it is vertical.
Vector2 GroundAxis(int row) {
    // A row of the matrix starts at row * 4, and its y is skipped: row 2 reads elements 8 and 10.
    // The z part is returned in the vector's y.
    const Matrix4& m = TheFreeCamera.orientation;
    const float x = m.m[row * 4], z = m.m[row * 4 + 2];
    const float length = std::sqrt(x * x + z * z);
    // Written as a negated test so that a NaN length also gives the zero vector, and a move along
    // that axis then has no effect instead of spreading NaN into the zone.
    if (!(length > 0.0f)) return Vector2{0.0f, 0.0f};
    return Vector2{x / length, z / length};
}

// Acts in each frame a key is down. Move and resize steps grow with the frame time, whereas a turn
// counts one step per frame whatever its length.
void RunHeldKeys(const FrameInput& input, float ms) {
    // These two go out before the menu test below; the menu and the number entry ignore both
    // codes, so they matter just for a selected zone.
    if (input.KeyDown(DIK_DIVIDE)) EditorChoose(EditorChoiceSlash);
    if (input.KeyDown(DIK_MULTIPLY)) EditorChoose(EditorChoiceStar);
    if (TheEditor.subMode == kEditorMenu) return;
    // No mode is tested here, because ResizeEditorZone and MoveEditorZone do nothing unless mode 2
    // option 1 has a zone selected. A frame of 20 ms resizes by 2.
    const float d = ms * kZoneResizePerMs;
    if (input.KeyDown(DIK_NUMPAD7)) ResizeEditorZone(0.0f, d);
    if (input.KeyDown(DIK_NUMPAD1)) ResizeEditorZone(0.0f, -d);
    if (input.KeyDown(DIK_NUMPAD9)) ResizeEditorZone(d, 0.0f);
    if (input.KeyDown(DIK_NUMPAD3)) ResizeEditorZone(-d, 0.0f);
    // A frame of 20 ms moves the zone by 0.5, or by 5 with the left Shift down.
    const float m = ms * kZoneMovePerMs * (input.KeyDown(DIK_LSHIFT) ? kFastFactor : 1.0f);
    // Both are ground vectors, so their y is the world's z, and looking up or down does not slow
    // the movement.
    const Vector2 forward = GroundAxis(2), right = GroundAxis(0);
    if (input.KeyDown(DIK_E)) MoveEditorZone(forward.x * m, forward.y * m);
    if (input.KeyDown(DIK_D)) MoveEditorZone(-forward.x * m, -forward.y * m);
    if (input.KeyDown(DIK_F)) MoveEditorZone(right.x * m, right.y * m);
    if (input.KeyDown(DIK_S)) MoveEditorZone(-right.x * m, -right.y * m);
}

// The ray through the clicked pixel from the camera, and its ground point.
bool AimAt(const MouseEvent& event) {
    // The result stays in TheEditor, where the pick functions and PlaceZoneSpawn read it; a click
    // handler must therefore run after this.
    EditorState& e = TheEditor;
    Vector3 origin, ray;
    GetCameraPosition(origin);
    ScreenPointToRay(ray, event.x, event.y);
    const float length = std::sqrt(static_cast<float>(ray.Dot(ray)));
    // A ray without a usable length is refused before anything is stored, so the previous click's
    // ray and ground point stay whole.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    e.rayOrigin = origin;
    ray.Scaled(e.rayVector, kPickLength / length);
    // Cleared before the test, so that a click past the terrain cannot reuse the ground point of
    // an earlier click.
    e.hasGroundPoint = 0;
    TerrainGrid* terrain = TheLevel.terrainGrid;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (terrain && terrain->IntersectSegment(e.rayVector, origin, &x, &y, &z, nullptr, 0)) {
        e.groundPoint = Vector3{x, y, z};
        e.hasGroundPoint = 1;
    }
    return true;
}

// Null without an object world. The distance t is measured along the stored ray, so it can be
// compared with the t of PickObject and of the zone pick.
VehicleEntry* PickVehicle(float* t) {
    const EditorState& e = TheEditor;
    *t = 2.0f;
    return TheObjectWorld ? TheObjectWorld->RayPickVehicle(e.rayOrigin, e.rayVector, t) : nullptr;
}

// Any map object: walls, props and pick-ups are objective targets too (a
// pick-up is what a Get Supply objective aims at).
MapObject* PickObject(float* t) {
    const EditorState& e = TheEditor;
    *t = 2.0f;
    return TheObjectWorld ? TheObjectWorld->RayPickMapObject(e.rayOrigin, e.rayVector, t, 0, -1) : nullptr;
}

// A click that missed the terrain adds nothing. The height is dropped, since points are kept as x
// and z.
void AddPointAtGround() {
    if (TheEditor.hasGroundPoint) EditorAddPoint(TheEditor.groundPoint.x, TheEditor.groundPoint.z);
}

// The left button adds waypoints in option 31; the right button picks in whatever option is open.
// With Shift the picked entry becomes the link target of the selected vehicle, without it the new
// selection.
void ClickForVehicles(bool left, bool shift) {
    if (left) {
        if (TheEditor.subMode == 31) AddPointAtGround();
        return;
    }
    float t = 0.0f;
    VehicleEntry* entry = PickVehicle(&t);
    if (!entry) return;
    if (shift) {
        SelectEditorEntry(entry);
    } else if (entry->vehicle) {
        // An entry that has no vehicle leaves the present selection alone.
        TheEditor.selectedVehicle = entry->vehicle;
    }
}

// Mode 2 option 2: the nearest of vehicle, map object and zone on the ray.
void ClickForObjectives(bool shift) {
    const EditorState& e = TheEditor;
    float vehicleT = 0.0f, objectT = 0.0f, zoneT = 2.0f;
    VehicleEntry* entry = PickVehicle(&vehicleT);
    MapObject* object = PickObject(&objectT);
    TriggerZone* zone = TheTriggerZones.PickByRay(e.rayOrigin, e.rayVector, &zoneT);
    // Equal distances favour the vehicle, then the object. With vehicle 0.3, object 0.3 and zone
    // 0.5 the vehicle wins; with the zone at 0.2 both tests fail and the zone is taken.
    if (entry && (!object || vehicleT <= objectT) && (!zone || vehicleT <= zoneT)) {
        shift ? DeselectEditorEntry(entry) : SelectEditorEntry(entry);
    } else if (object && (!zone || objectT <= zoneT)) {
        shift ? DeselectEditorObject(object) : SelectEditorObject(object);
    } else if (zone) {
        shift ? DeselectEditorZone(zone) : SelectEditorZone(zone);
    }
}

// Which button counts depends on the option: in option 1 left creates a zone and right selects
// one, options 2 and 3 use the right button with Shift meaning removal, and option 4 uses the
// left.
void ClickForZones(bool left, bool shift) {
    const int32_t option = TheEditor.subMode;
    if (option == 1) {
        if (left) {
            AddPointAtGround();
        } else if (!shift) {
            PickEditorZone();
        }
    } else if (option == 2 && !left) {
        ClickForObjectives(shift);
    } else if (option == 3 && !left) {
        float t = 0.0f;
        VehicleEntry* entry = PickVehicle(&t);
        if (!entry) return;
        shift ? RemoveZoneActivation(entry) : AddZoneActivation(entry);
    } else if (option == 4 && left) {
        PlaceZoneSpawn();
    }
}

void ClickForSoldiers(bool left, bool shift) {
    EditorState& e = TheEditor;
    if (left) {
        if (e.subMode == 0) AddPointAtGround();
        return;
    }
    // A right click with Shift has no meaning for soldiers, and a miss below keeps the present
    // selection.
    if (shift) return;
    float t = 0.0f;
    if (Soldier* soldier = PickSoldierByRay(TheLevelSoldiers, e.rayOrigin, e.rayVector, &t)) {
        e.selectedSoldier = soldier;
    }
}

}  // namespace

void EditorHandleKeys(const FrameInput& input, int32_t dt) {
    EditorState& e = TheEditor;
    // Set before the choices run, because turning a zone reads it to pick a single or a double
    // step.
    e.shiftHeld = input.KeyDown(DIK_LSHIFT) ? 1 : 0;
    for (const MenuKey& k : kMenuKeys) {
        if (WentDown(input, k.key)) EditorChoose(k.choice);
    }
    RunHeldKeys(input, static_cast<float>(dt));
    // Must come last: WentDown compares against the previous frame, and copying earlier would hide
    // the new key presses.
    std::memcpy(e.previousKeys, input.keys, sizeof e.previousKeys);
}

void EditorHandleMouse(const MouseEvent& event) {
    const bool left = event.code == MouseLeftDown, right = event.code == MouseRightDown;
    // Button releases and moves are rejected before AimAt, so they do not replace the ray of the
    // last click.
    if ((!left && !right) || !AimAt(event)) return;
    const bool shift = (event.buttons & MouseButtonShift) != 0;
    switch (TheEditor.EditorMode) {
        case EditorVehicles: ClickForVehicles(left, shift); return;
        case EditorZones: ClickForZones(left, shift); return;
        case EditorSoldierRoutes: ClickForSoldiers(left, shift); return;
        default: return;
    }
}
