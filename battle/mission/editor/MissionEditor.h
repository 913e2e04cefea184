// The mission editor that the free camera (camera mode 0) drives: the
// author picks map objects, vehicles, soldiers and trigger zones with the
// mouse and edits their ids, AI settings, patrol routes, zones, activation
// lists, spawn points and objectives through a small menu of number keys.
// The game never enters camera mode 0 or sets the editor mode. The
// editor changes only the level's records in memory and writes no file;
// every edit lasts until the next level start.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

struct FrameInput;
struct MapObject;
struct MouseEvent;
struct Soldier;
struct SoldierList;
struct TriggerZone;
struct Vehicle;
struct VehicleEntry;

// Choice codes of EditorChoose besides the digits 0..9: the character codes
// of the keys *, +, - and /, confirm and delete.
enum EditorChoice : int32_t {
    EditorChoiceStar = 42,
    EditorChoicePlus = 43,
    EditorChoiceMinus = 45,
    EditorChoiceSlash = 47,
    EditorChoiceEnter = 1000,
    EditorChoiceDelete = -1,
};

// What the editor edits.
enum EditorModes : uint32_t {
    EditorMapObjects = 0,
    EditorVehicles = 1,
    EditorZones = 2,
    EditorSoldierRoutes = 3,
};

constexpr int32_t kEditorMenu = -1;
constexpr uint32_t kEditorMaxDigits = 9;
// A preset's ten settings.
constexpr uint32_t kAiPresetCount = 3;

struct EditorState {
    uint32_t EditorMode = EditorMapObjects;
    int32_t subMode = kEditorMenu;  // the option open, or -1 in the menu
    MapObject* selectedObject = nullptr;  // the one the free camera's object keys move
    Vehicle* selectedVehicle = nullptr;
    Soldier* selectedSoldier = nullptr;
    // The objective targets: at most one is set.
    VehicleEntry* targetEntry = nullptr;
    MapObject* targetObject = nullptr;
    TriggerZone* targetZone = nullptr;  // also the zone that option 1 of mode 2 edits
    uint32_t zoneNumber = 0;            // index into the trigger-zone list
    VehicleEntry* activationTarget = nullptr;
    uint32_t waypointIndex = 0;
    uint32_t waypointCount = 0;
    uint32_t spawnIndex = 0;  // 0 the spawn object, 1 and 2 the spawn points
    // The number entry.
    uint8_t digits[kEditorMaxDigits] = {};
    uint32_t digitCount = 0;
    uint32_t entryFinished = 0;
    uint32_t entryAccepted = 0;
    int32_t storedNumber = 0;  // what mode 2's option 0 keeps
    // The last click's ray (scaled to the pick length) and its ground point.
    Vector3 rayOrigin{};
    Vector3 rayVector{};
    Vector3 groundPoint{};
    uint32_t hasGroundPoint = 0;
    // The keyboard of the previous frame, so that menu keys count once.
    uint8_t previousKeys[256] = {};
    uint32_t shiftHeld = 0;  // the left Shift of this frame: the double turn
};

extern EditorState TheEditor;

// A clean editor: the menu of mode 0 with nothing selected.
void ResetEditorState();
// Every selection and index cleared (a level start frees what they name).
void ClearEditorSelections();
// A record is being freed: every editor reference to it goes.
void EditorForget(const MapObject* object);
void EditorForget(const VehicleEntry* entry);
void EditorForget(const Soldier* soldier);

// The menu machine: digits 0..9, the codes of *, +, - and /, 1000 confirm,
// -1 delete.
void EditorChoose(int32_t choice);
// Appends a digit (at most nine); -1 removes the last one; other codes are
// ignored.
void EditorEnterDigit(int32_t digit);
// The digits as a decimal number, 0 when there are none.
int32_t EditorEnteredNumber();

// The selected vehicle's ten preset settings.
void ApplyAiPreset(uint32_t preset);
bool MatchesAiPreset(uint32_t preset);
// The first of the presets 1, 2, 3 that the selected vehicle's settings
// equal; 0 none.
uint32_t FindAiPreset();

// Make the record the only objective target. In mode 2 the objective aimed
// at it is found or added and its kind fitted to it; outside it, selecting
// an entry links the selected vehicle to the entry's vehicle.
void SelectEditorEntry(VehicleEntry* entry);
void SelectEditorObject(MapObject* object);
void SelectEditorZone(TriggerZone* zone);
// Make the record the only target and remove the objective aimed at it;
// the mission's failed flag stays as it was.
void DeselectEditorEntry(VehicleEntry* entry);
void DeselectEditorObject(MapObject* object);
void DeselectEditorZone(TriggerZone* zone);

// The ground point under the mouse: a waypoint (mode 1 option 31, mode 3
// option 0) or a new zone (mode 2 option 1).
void EditorAddPoint(float x, float z);
// Mode 2 option 1: the zone under the last click's ray becomes the selected
// one; the selected zone moves or changes size.
void PickEditorZone();
void MoveEditorZone(float dx, float dz);
void ResizeEditorZone(float d1, float d2);
// Mode 2 option 3: the zone of the current zone number.
void AddZoneActivation(VehicleEntry* entry);
void RemoveZoneActivation(VehicleEntry* entry);
// Mode 2 option 4: the map object under the ray (index 0) or the ground
// point (indices 1 and 2, then the index advances).
void PlaceZoneSpawn();

// The zone of the current zone number, or null.
TriggerZone* GetEditorZone();
uint32_t GetEditorWaypointIndex();
// The current zone's two spawn points, or null without a zone.
const Vector2* GetEditorZonePoints();
MapObject* GetEditorZoneSpawnObject();

// --- Input (camera mode 0) ---
// After the free camera's keys: the menu keys as they go down, and the held
// keys that turn, move and resize the selected zone.
void EditorHandleKeys(const FrameInput& input, int32_t dt);
// One click in editor modes 1 to 3.
void EditorHandleMouse(const MouseEvent& event);

// --- Drawing (camera mode 0, after the object world) ---
void DrawEditorOverlay();
// Mode 2 option 3: the boxes of the current zone's activation targets;
// option 4: the box of its spawn object.
void DrawEditorZoneLinks();
