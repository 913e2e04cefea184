/*
 * Turns choice codes, picked records and ground points into changes of the level's vehicles,
 * soldiers, zones and objectives. EditorChoose is the centre: in the menu a digit opens an option,
 * and in an open option the code goes to the number entry or to the handler of the current mode.
 * The handlers share TheEditor, whose pointers name records owned elsewhere, so EditorForget has
 * to be called before such a record is freed. Options 3 and 4 of the zone mode find their zone by
 * zoneNumber, while option 1 edits targetZone.
 */
#include "battle/mission/editor/MissionEditor.h"

#include <algorithm>

#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"

EditorState TheEditor;

namespace {

// A zone made by a click: its half sizes.
constexpr float kNewZoneHalfSize = 50.0f;
// Objective groups: the mission holds 32.
constexpr int32_t kLastObjectiveGroup = kObjectiveGroupLimit - 1;
// The kind key wraps modulo this count, so kind 4 is followed by 0.
constexpr uint32_t kZoneKinds = 5;
constexpr int32_t kObjectiveKinds = 4;
// Transport load: at most ten at a time.
constexpr int32_t kMostTransportLoad = 10;
// Indexed by the digit pressed in option 1 of the vehicle mode; the order here is what gives each
// key its state.
constexpr int32_t kInitialStates[8] = {AIStateParado,        AIStatePatrulla,  AIStateGoto,
                                       AIStateSeguimiento,   AIStateDeambula,  AIStateSoldtransport,
                                       AIStateAmbulancia,    AIStateEscapaPatrulla};

// The table below fills these fields by position, so changing their order means changing its rows
// too.
struct AiPreset {
    uint8_t answersHelpCalls, callsForHelp, fleesOnSight, sweepsTurret, roamsFree, wantsRepair, passesPlayer;
    uint8_t sightingMode;
    int32_t searchMode, chaseMode;
};
// Preset n is row n - 1. The rows differ from one another, so a vehicle's settings match one
// preset at most.
constexpr AiPreset kAiPresets[kAiPresetCount] = {
    {1, 1, 0, 1, 1, 0, 1, 2, 1, 1},
    {1, 1, 0, 1, 1, 0, 1, 3, 2, 2},
    {0, 1, 0, 1, 0, 1, 1, 1, 0, 0},
};

EditorState& E() { return TheEditor; }

template <class T>
void Toggle(T& flag) {
    flag = flag ? 0 : 1;
}

// 0, 1, ... count - 1, 0 again; a value outside starts over at 0.
template <class T>
void Cycle(T& value, int32_t count) {
    // With a count of 3 the values run 0, 1, 2, 0, and a stray 7 becomes 0.
    const int32_t v = static_cast<int32_t>(value);
    value = static_cast<T>(v >= 0 && v < count - 1 ? v + 1 : 0);
}

// Also drops the verdict on the last entry. This runs when an option opens, not when it closes, so
// the finished and accepted flags can still be read once the menu is back.
void ClearDigits() {
    EditorState& e = E();
    e.digitCount = 0;
    e.entryFinished = 0;
    e.entryAccepted = 0;
    std::fill(std::begin(e.digits), std::end(e.digits), uint8_t{0});
}

// Clears the digits for options without number entry as well, so nothing typed earlier leaks into
// the next number.
void Open(int32_t option) {
    E().subMode = option;
    ClearDigits();
}

void BackToMenu() { E().subMode = kEditorMenu; }

// Run before a new target is set, which keeps at most one of the three targets non-null. The
// activation target goes too, while the selected object, vehicle and soldier stay.
void ClearTargets() {
    EditorState& e = E();
    e.targetEntry = nullptr;
    e.targetObject = nullptr;
    e.targetZone = nullptr;
    e.activationTarget = nullptr;
}

// Decides whether a digit is typed into a number or chosen as a key of the option. An option
// listed here also needs its case in FinishNumber, or its number is dropped.
bool IsNumberEntry(uint32_t mode, int32_t option) {
    if (mode == EditorMapObjects || mode == EditorZones) return option == 0;
    if (mode != EditorVehicles) return false;
    switch (option) {
        case 0:
        case 4:
        case 32:
        case 33:
        case 50:
        case 51:
        case 52:
        case 80: return true;
        default: return false;
    }
}

// An id that a map object or a vehicle already bears.
bool IdTaken(int32_t id) {
    ObjectWorld* world = TheObjectWorld;
    // Map objects and vehicles share one range of ids, so both are searched. Without a world any
    // id counts as free.
    return world && (world->FindMapObject(id) || world->FindVehicleEntry(id));
}

// Finishes the entry: true (accepted) when the id is free.
bool AcceptFreeId(int32_t id) {
    // No exception is made for the record being edited: an id that it bears already is refused
    // like another's.
    EditorState& e = E();
    e.entryFinished = 1;
    e.entryAccepted = IdTaken(id) ? 0 : 1;
    return e.entryAccepted != 0;
}

uint32_t ZoneCount() { return TheTriggerZones.count; }

void KeepZoneNumberInList() {
    EditorState& e = E();
    const uint32_t count = ZoneCount();
    // With 3 zones a number of 5 becomes 2. The empty list is handled apart because count - 1
    // would wrap around in unsigned arithmetic.
    e.zoneNumber = count == 0 ? 0 : std::min(e.zoneNumber, count - 1);
}

void StepZoneNumber(int32_t choice) {
    EditorState& e = E();
    // The number stops at both ends of the list instead of wrapping.
    if (choice == EditorChoicePlus && e.zoneNumber + 1 < ZoneCount()) ++e.zoneNumber;
    if (choice == EditorChoiceMinus && e.zoneNumber > 0) --e.zoneNumber;
}

void StepWaypoint(int32_t choice) {
    // Relies on waypointCount, which is stored when the option opens and again after a point is
    // added or removed.
    EditorState& e = E();
    if (choice == EditorChoicePlus && e.waypointIndex + 1 < e.waypointCount) ++e.waypointIndex;
    if (choice == EditorChoiceMinus && e.waypointIndex > 0) --e.waypointIndex;
}

// Removes the selected waypoint of the route; a pointer at it becomes none.
void RemoveWaypoint(Route* route, Route*& current) {
    EditorState& e = E();
    if (!route || e.waypointCount == 0) return;
    // Waypoint i is reached with i + 1 steps from the route's head. It is looked up while still in
    // the list, so that the owner's pointer to it can be cleared before the removal.
    Route* node = route->Advance(e.waypointIndex + 1);
    if (node && current == node) current = nullptr;
    if (route->RemoveAt(e.waypointIndex) == 0) return;
    e.waypointCount = route->Count();
    // Removing the last of three points at index 2 leaves a count of 2 and moves the index to 1;
    // an emptied route gives 0.
    if (e.waypointIndex >= e.waypointCount) e.waypointIndex = e.waypointCount == 0 ? 0 : e.waypointCount - 1;
}

// The objective aimed at the current target.
Objective* TargetObjective() {
    // ClearTargets runs before a target is set, so the order of these tests does not matter.
    const EditorState& e = E();
    if (e.targetEntry) return TheObjectives.FindByTarget(e.targetEntry);
    if (e.targetObject) return TheObjectives.FindByTarget(e.targetObject);
    if (e.targetZone) return TheObjectives.FindByTarget(e.targetZone);
    return nullptr;
}

// The objective found on a target or added to it: an objective found may
// have a kind its target does not allow (a Get Supply on a vehicle).
void FitObjective(Objective* objective) {
    // Takes null, so the result of an Add call can be passed straight in.
    if (objective) objective->FitKind();
}

// An edit removes objectives without failing the mission.
template <class Target>
void RemoveObjectiveKeepingFailure(const Target* target) {
    // The flag is saved and put back around the removal, so whatever the removal does to it has no
    // lasting effect.
    const uint32_t failed = TheObjectives.failed;
    TheObjectives.RemoveByTarget(target);
    TheObjectives.failed = failed;
}

void DeleteSelectedZone() {
    TriggerZone* zone = E().targetZone;
    // A zone that the list does not hold is left alone and not deleted.
    if (!zone || !TheTriggerZones.Remove(zone)) return;
    const uint32_t failed = TheObjectives.failed;
    // The order matters: the zone is out of the list before it is torn down, the editor's pointers
    // are cleared before the memory goes, and the zone number is fitted to the shortened list.
    zone->Destroy();
    TheObjectives.failed = failed;
    EditorState& e = E();
    e.targetZone = nullptr;
    e.activationTarget = nullptr;
    e.spawnIndex = 0;
    KeepZoneNumberInList();
    delete zone;
}

// --- The menu ---

void ChooseInMenu(int32_t c) {
    // An option opens only when what it edits is there: a selected object, vehicle or soldier, or
    // for zone options 3 and 4 at least one zone.
    EditorState& e = E();
    switch (e.EditorMode) {
        case EditorMapObjects:
            if (c == 0 && e.selectedObject) Open(0);
            return;
        case EditorVehicles:
            if (c >= 0 && c <= 8 && e.selectedVehicle) Open(c);
            return;
        case EditorZones:
            if (c >= 0 && c <= 2) {
                ClearTargets();
                Open(c);
            } else if ((c == 3 || c == 4) && ZoneCount() > 0) {
                ClearTargets();
                e.spawnIndex = 0;
                KeepZoneNumberInList();
                Open(c);
            }
            return;
        case EditorSoldierRoutes:
            if (!e.selectedSoldier) return;
            if (c == 0) {
                Open(0);
                // Counted on opening, since stepping, adding and removing all rely on it; a
                // soldier without a path counts 0.
                e.waypointCount = e.selectedSoldier->path ? e.selectedSoldier->path->Count() : 0;
                e.waypointIndex = 0;
            } else if (c == 1) {
                // A plain switch, so the menu stays open.
                Toggle(e.selectedSoldier->loops);
            }
            return;
        default: return;
    }
}

// --- Options ---

void FinishNumber() {
    EditorState& e = E();
    // Runs on Enter in a number entry. No digits means the number 0, which most fields take as it
    // is.
    const int32_t n = EditorEnteredNumber();
    e.entryFinished = 1;
    e.entryAccepted = 1;
    Vehicle* v = e.selectedVehicle;
    // Mode and option make one key: vehicle option 32 gives 132, and zone option 0 gives 200.
    switch (e.EditorMode * 100 + static_cast<uint32_t>(e.subMode)) {
        case 0:
            if (AcceptFreeId(n) && e.selectedObject) e.selectedObject->placementId = n;
            break;
        case 100:
            if (AcceptFreeId(n) && v) v->placementId = n;
            break;
        // The vehicle is not tested in these cases, because EditorChoose closes a vehicle option
        // that has no selected vehicle before coming here.
        case 132: v->waypointPause = n; break;
        case 133: v->homePause = n; break;
        case 104:
            // Zero is refused and the old radius kept.
            if (n != 0) v->leashRadius = n;
            e.entryAccepted = n != 0 ? 1 : 0;
            break;
        case 150: v->transportTotal = n; break;
        // An entry of 25 is stored as 10 and still counts as accepted.
        case 151: v->transportLoad = std::min(n, kMostTransportLoad); break;
        case 152: v->loadingTime = static_cast<float>(n); break;
        case 180: v->startDelay = n; break;
        case 200: e.storedNumber = n; break;
        default: break;
    }
    // The menu returns after a refused number too; entryAccepted is what tells the two outcomes
    // apart.
    BackToMenu();
}

// The digits change single settings and the plus key steps through whole presets. The option stays
// open, so several can be changed in a row.
void ToggleSetting(Vehicle& v, int32_t c) {
    switch (c) {
        case 0: Toggle(v.answersHelpCalls); break;
        case 1: Toggle(v.callsForHelp); break;
        case 2: Toggle(v.fleesOnSight); break;
        case 3: Toggle(v.sweepsTurret); break;
        case 4: Toggle(v.roamsFree); break;
        case 5: Toggle(v.wantsRepair); break;
        case 6: Toggle(v.passesPlayer); break;
        case 7: Cycle(v.sightingMode, 4); break;
        case 8: Cycle(v.searchMode, 3); break;
        case 9: Cycle(v.chaseMode, 3); break;
        case EditorChoicePlus: {
            const uint32_t now = FindAiPreset();
            // Presets run 1, 2, 3, 1. Settings that match none of them, for example after one
            // toggle, start at 1.
            ApplyAiPreset(now == 1 ? 2 : now == 2 ? 3 : 1);
            break;
        }
        default: break;
    }
}

// Options 3, 5 and 8 lead on to numbered ones: 3 to 30 through 33, 5 to 50 through 52, and 8 to
// 80.
void ChooseForVehicle(Vehicle& v, int32_t c) {
    EditorState& e = E();
    switch (e.subMode) {
        case 1:
            if (c >= 0 && c <= 7) {
                v.initialState = kInitialStates[c];
                BackToMenu();
            }
            return;
        case 2: ToggleSetting(v, c); return;
        case 3:
            if (c == 0) Open(30);
            if (c == 1) {
                Open(31);
                // The count must be taken here for the waypoint keys to work; a vehicle that has
                // no route yet counts 0.
                e.waypointCount = v.patrolRoute ? v.patrolRoute->Count() : 0;
                e.waypointIndex = 0;
            }
            if (c == 2) Open(32);
            if (c == 3) Open(33);
            if (c == 4) Toggle(v.usesPathfinding);
            return;
        case 30:
            if (c >= 0 && c <= 3) {
                v.patrolMode = c;
                // Returns to option 3, from which this one was opened, and not to the menu.
                e.subMode = 3;
            }
            return;
        case 31:
            if (c == EditorChoicePlus || c == EditorChoiceMinus) StepWaypoint(c);
            // The current waypoint is passed by reference, so the vehicle loses its pointer when
            // that very point is removed.
            if (c == EditorChoiceDelete) RemoveWaypoint(v.patrolRoute, v.currentWaypoint);
            return;
        case 5:
            // Key 1, for example, opens option 51, the transport load.
            if (c >= 0 && c <= 2) Open(50 + c);
            return;
        case 7:
            if (c == 0) Cycle(v.reactionSkill, 3);
            if (c == 1) Cycle(v.fireRateSkill, 3);
            if (c == 2) Cycle(v.aimSkill, 3);
            if (c == 3) Cycle(v.sightClass, 3);
            return;
        case 8:
            if (c == 0) Open(80);
            if (c == 1) Toggle(v.dormant);
            return;
        default: return;
    }
}

void ChooseForZones(int32_t c) {
    // Option 1 edits the target zone, option 2 the objective aimed at the current target, and
    // options 3 and 4 the zone of the zone number.
    EditorState& e = E();
    switch (e.subMode) {
        case 1: {
            TriggerZone* zone = e.targetZone;
            if (!zone) return;
            // Turns count in steps: one normally, two with the left Shift, and negative ones for
            // the star key.
            const int32_t step = e.shiftHeld ? 2 : 1;
            if (c == EditorChoiceSlash) zone->Rotate(step);
            if (c == EditorChoiceStar) zone->Rotate(-step);
            if (c == 1) zone->kind = (zone->kind + 1) % kZoneKinds;
            // Frees the zone, so the local pointer must not be used after this.
            if (c == EditorChoiceDelete) DeleteSelectedZone();
            return;
        }
        case 2: {
            Objective* objective = TargetObjective();
            if (!objective) return;
            if (c == 1) {
                // A negative kind starts at 0, and 3 is followed by 0. FitKind then has the last
                // word, so the kind that results may differ from the one counted here.
                objective->kind = (objective->kind >= 0 ? objective->kind + 1 : 0) % kObjectiveKinds;
                objective->FitKind();
            }
            if (c == EditorChoicePlus || c == EditorChoiceMinus) {
                const int32_t delta = c == EditorChoicePlus ? 1 : -1;
                // The group stops at 0 and at the last group instead of wrapping.
                objective->group = std::clamp(objective->group + delta, 0, kLastObjectiveGroup);
                // The zone carries its own copy of the group, which has to follow the objective's.
                if (objective->targetZone) objective->targetZone->group = objective->group;
            }
            return;
        }
        case 3:
            if (c == EditorChoicePlus || c == EditorChoiceMinus) StepZoneNumber(c);
            if (c == 1) {
                TriggerZone* zone = GetEditorZone();
                if (!zone) return;
                // Saved first because ClearTargets would drop it; the vehicle has to stay selected
                // for the next key press.
                VehicleEntry* activation = e.activationTarget;
                ClearTargets();
                e.targetZone = zone;
                e.activationTarget = activation;
                // Flips the action between 0 and 1, any other value becoming 0. A vehicle that is
                // not in this zone's list changes nothing.
                if (ActivationNode* node = activation ? zone->activations.Find(activation) : nullptr) {
                    node->action = node->action == 0 ? 1 : 0;
                }
            }
            return;
        case 4:
            if (c == EditorChoicePlus || c == EditorChoiceMinus) StepZoneNumber(c);
            if (c == 1) {
                TriggerZone* zone = GetEditorZone();
                // The points can be placed once the zone has a spawn object; until then clicks go
                // on choosing the object.
                if (zone && zone->spawnObject) e.spawnIndex = 1;
            }
            return;
        default: return;
    }
}

void ChooseForSoldier(int32_t c) {
    EditorState& e = E();
    Soldier* soldier = e.selectedSoldier;
    // Option 0 is the only one a soldier has, since looping is switched in the menu itself.
    if (!soldier || e.subMode != 0) return;
    if (c == EditorChoicePlus || c == EditorChoiceMinus) StepWaypoint(c);
    if (c == EditorChoiceDelete) RemoveWaypoint(soldier->path, soldier->pathNode);
}

// Where Enter leads from an option that is no number entry.
void Confirm() {
    EditorState& e = E();
    // These two were opened from option 3 and go back there; the other options return to the menu.
    if (e.EditorMode == EditorVehicles && (e.subMode == 30 || e.subMode == 31)) {
        e.subMode = 3;
        return;
    }
    BackToMenu();
}

// An option whose record has gone (or never was) closes.
bool OptionHasItsSelection() {
    // Zones always pass, because their options also serve to create or pick a zone and test for a
    // missing one themselves.
    const EditorState& e = E();
    switch (e.EditorMode) {
        case EditorMapObjects: return e.selectedObject != nullptr;
        case EditorVehicles: return e.selectedVehicle != nullptr;
        case EditorSoldierRoutes: return e.selectedSoldier != nullptr;
        default: return true;
    }
}

}  // namespace

// Goes further than ClearEditorSelections: the mode, the stored number, the last ray and the
// previous keys are reset as well.
void ResetEditorState() { TheEditor = EditorState{}; }

void ClearEditorSelections() {
    // Keeps the mode, the stored number and the previous keys, so a key held through the change
    // does not count as a new press.
    EditorState& e = E();
    e.subMode = kEditorMenu;
    e.selectedObject = nullptr;
    e.selectedVehicle = nullptr;
    e.selectedSoldier = nullptr;
    ClearTargets();
    e.zoneNumber = 0;
    e.waypointIndex = e.waypointCount = 0;
    e.spawnIndex = 0;
    e.hasGroundPoint = 0;
    ClearDigits();
}

void EditorForget(const MapObject* object) {
    EditorState& e = E();
    if (!object) return;
    // An open option is not closed here; the next choice finds the selection gone and returns to
    // the menu.
    if (e.selectedObject == object) e.selectedObject = nullptr;
    if (e.targetObject == object) e.targetObject = nullptr;
}

void EditorForget(const VehicleEntry* entry) {
    EditorState& e = E();
    if (!entry) return;
    // Reads the entry's vehicle, so this has to be called while the entry is still intact. The
    // null test keeps an entry without a vehicle from matching.
    if (entry->vehicle && e.selectedVehicle == entry->vehicle) e.selectedVehicle = nullptr;
    if (e.targetEntry == entry) e.targetEntry = nullptr;
    if (e.activationTarget == entry) e.activationTarget = nullptr;
}

void EditorForget(const Soldier* soldier) {
    // Compares addresses and does not read the soldier.
    if (soldier && E().selectedSoldier == soldier) E().selectedSoldier = nullptr;
}

// The order of the tests is the rule: menu first, then a lost selection, then number entry, then
// Enter, and last the keys of the mode.
void EditorChoose(int32_t c) {
    EditorState& e = E();
    if (e.subMode == kEditorMenu) {
        ChooseInMenu(c);
        return;
    }
    // The selection can vanish while its option is open, through EditorForget. The choice that
    // discovers this is used up by closing the option.
    if (!OptionHasItsSelection()) {
        BackToMenu();
        return;
    }
    // Comes before the mode handlers so that digits are typed into the number and not taken as
    // keys.
    if (IsNumberEntry(e.EditorMode, e.subMode)) {
        if (c == EditorChoiceEnter) {
            FinishNumber();
        } else {
            EditorEnterDigit(c);
        }
        return;
    }
    if (c == EditorChoiceEnter) {
        Confirm();
        return;
    }
    switch (e.EditorMode) {
        // The pointer cannot be null here, as the selection test above has passed.
        case EditorVehicles: ChooseForVehicle(*e.selectedVehicle, c); return;
        case EditorZones: ChooseForZones(c); return;
        case EditorSoldierRoutes: ChooseForSoldier(c); return;
        default: return;
    }
}

void EditorEnterDigit(int32_t digit) {
    EditorState& e = E();
    if (digit == EditorChoiceDelete) {
        // The freed place is set back to 0, and deleting from an empty entry does nothing.
        if (e.digitCount > 0) e.digits[--e.digitCount] = 0;
        return;
    }
    // Further digits are dropped once nine are in, which also keeps the index inside the array.
    if (digit < 0 || digit > 9 || e.digitCount >= kEditorMaxDigits) return;
    e.digits[e.digitCount++] = static_cast<uint8_t>(digit);
}

int32_t EditorEnteredNumber() {
    // Nine digits always fit in 32 bits.
    int32_t n = 0;
    // The digits 4, 0, 7 build up as 4, 40, 407; the largest result is 999999999.
    for (uint32_t i = 0; i < E().digitCount; ++i) n = n * 10 + E().digits[i];
    return n;
}

void ApplyAiPreset(uint32_t preset) {
    Vehicle* v = E().selectedVehicle;
    // Presets count from 1, because 0 is what FindAiPreset returns for no match.
    if (!v || preset < 1 || preset > kAiPresetCount) return;
    const AiPreset& p = kAiPresets[preset - 1];
    v->answersHelpCalls = p.answersHelpCalls;
    v->callsForHelp = p.callsForHelp;
    v->fleesOnSight = p.fleesOnSight;
    v->sweepsTurret = p.sweepsTurret;
    v->roamsFree = p.roamsFree;
    v->wantsRepair = p.wantsRepair;
    v->passesPlayer = p.passesPlayer;
    v->sightingMode = p.sightingMode;
    v->searchMode = p.searchMode;
    v->chaseMode = p.chaseMode;
}

bool MatchesAiPreset(uint32_t preset) {
    // All ten settings must be equal, so changing a single one makes the vehicle match no preset
    // or a different one.
    const Vehicle* v = E().selectedVehicle;
    if (!v || preset < 1 || preset > kAiPresetCount) return false;
    const AiPreset& p = kAiPresets[preset - 1];
    return v->answersHelpCalls == p.answersHelpCalls && v->callsForHelp == p.callsForHelp &&
           v->fleesOnSight == p.fleesOnSight && v->sweepsTurret == p.sweepsTurret && v->roamsFree == p.roamsFree &&
           v->wantsRepair == p.wantsRepair && v->passesPlayer == p.passesPlayer && v->sightingMode == p.sightingMode &&
           v->searchMode == p.searchMode && v->chaseMode == p.chaseMode;
}

// Works the preset out from the settings, so no preset number has to be stored or kept up to date.
uint32_t FindAiPreset() {
    for (uint32_t preset = 1; preset <= kAiPresetCount; ++preset) {
        if (MatchesAiPreset(preset)) return preset;
    }
    return 0;
}

void SelectEditorEntry(VehicleEntry* entry) {
    EditorState& e = E();
    if (!entry) return;
    // Clearing first keeps the entry the only target and also drops the activation target.
    ClearTargets();
    e.targetEntry = entry;
    if (e.EditorMode == EditorZones) {
        FitObjective(TheObjectives.AddForEntry(entry));
    } else if (e.selectedVehicle) {
        // The entry's vehicle is taken as it is, so an entry without one clears the link.
        e.selectedVehicle->linkedVehicle = entry->vehicle;
    }
}

void SelectEditorObject(MapObject* object) {
    if (!object) return;
    ClearTargets();
    E().targetObject = object;
    // Outside the zone mode the object becomes the target and no objective is made.
    if (E().EditorMode == EditorZones) FitObjective(TheObjectives.AddForObject(object));
}

void SelectEditorZone(TriggerZone* zone) {
    if (!zone) return;
    ClearTargets();
    E().targetZone = zone;
    // Here the zone is a target to reach for; selecting it for editing goes through
    // PickEditorZone, which adds no objective.
    if (E().EditorMode == EditorZones) FitObjective(TheObjectives.AddForZone(zone));
}

void DeselectEditorEntry(VehicleEntry* entry) {
    if (!entry) return;
    ClearTargets();
    // The entry stays the target after its objective is removed, so a later click without Shift is
    // needed to give it one again.
    E().targetEntry = entry;
    RemoveObjectiveKeepingFailure(entry);
}

void DeselectEditorObject(MapObject* object) {
    if (!object) return;
    ClearTargets();
    E().targetObject = object;
    RemoveObjectiveKeepingFailure(object);
}

void DeselectEditorZone(TriggerZone* zone) {
    if (!zone) return;
    ClearTargets();
    E().targetZone = zone;
    RemoveObjectiveKeepingFailure(zone);
}

void EditorAddPoint(float x, float z) {
    EditorState& e = E();
    // Points at the owner's route field, not at the route, so that a route created below is stored
    // in the vehicle or soldier.
    Route** route = nullptr;
    if (e.EditorMode == EditorVehicles && e.subMode == 31 && e.selectedVehicle) route = &e.selectedVehicle->patrolRoute;
    if (e.EditorMode == EditorSoldierRoutes && e.subMode == 0 && e.selectedSoldier) route = &e.selectedSoldier->path;
    if (route) {
        if (!*route) *route = new Route;
        // An empty route takes its first point at 0. InsertAt returns the place of the new point,
        // which becomes the selected one, so a series of clicks continues from there.
        e.waypointIndex = (*route)->InsertAt(e.waypointCount == 0 ? 0 : e.waypointIndex, x, z);
        e.waypointCount = (*route)->Count();
        return;
    }
    if (e.EditorMode == EditorZones && e.subMode == 1) {
        // The size is given as half sizes, so the new zone is 100 by 100 around the clicked point,
        // and it is selected at once for moving and turning.
        TriggerZone* zone = TheTriggerZones.AddZone(x, z, kNewZoneHalfSize, kNewZoneHalfSize);
        ClearTargets();
        e.targetZone = zone;
    }
}

void PickEditorZone() {
    EditorState& e = E();
    if (e.EditorMode != EditorZones || e.subMode != 1) return;
    float t = 0.0f;
    // A click that hits no zone keeps the present selection.
    if (TriggerZone* zone = TheTriggerZones.PickByRay(e.rayOrigin, e.rayVector, &t)) {
        ClearTargets();
        e.targetZone = zone;
    }
}

void MoveEditorZone(float dx, float dz) {
    const EditorState& e = E();
    // The condition lives here so that the held keys can call this in whatever mode is set; the
    // same holds for ResizeEditorZone.
    if (e.EditorMode == EditorZones && e.subMode == 1 && e.targetZone) e.targetZone->Move(dx, dz);
}

void ResizeEditorZone(float d1, float d2) {
    const EditorState& e = E();
    if (e.EditorMode == EditorZones && e.subMode == 1 && e.targetZone) e.targetZone->Resize(d1, d2);
}

void AddZoneActivation(VehicleEntry* entry) {
    TriggerZone* zone = GetEditorZone();
    if (!zone || !entry) return;
    zone->activations.Add(entry);
    // The added entry becomes the activation target, so key 1 in option 3 can switch its action
    // straight away.
    E().activationTarget = entry;
}

void RemoveZoneActivation(VehicleEntry* entry) {
    TriggerZone* zone = GetEditorZone();
    if (!zone || !entry) return;
    zone->activations.Remove(entry);
    // Cleared whichever entry was removed, so a vehicle must be added again before key 1 has
    // something to act on.
    E().activationTarget = nullptr;
}

void PlaceZoneSpawn() {
    EditorState& e = E();
    TriggerZone* zone = GetEditorZone();
    if (!zone) return;
    // Index 0 picks the object and does not advance, so another object can be chosen by clicking
    // again; key 1 moves on to the points.
    if (e.spawnIndex == 0) {
        float t = 0.0f;
        MapObject* object =
            TheObjectWorld ? TheObjectWorld->RayPickMapObject(e.rayOrigin, e.rayVector, &t, 0, 1) : nullptr;
        if (object) zone->spawnObject = object;
        return;
    }
    if (!e.hasGroundPoint) return;
    // Index 1 fills spawnPoints[0] and index 2 fills spawnPoints[1]; after the second point the
    // index returns to 0, the object.
    zone->spawnPoints[e.spawnIndex - 1] = Vector2{e.groundPoint.x, e.groundPoint.z};
    e.spawnIndex = e.spawnIndex == 1 ? 2 : 0;
}

// Looked up anew for each call, so no pointer has to be corrected when zones are added or removed.
TriggerZone* GetEditorZone() { return TheTriggerZones.GetAt(E().zoneNumber); }

uint32_t GetEditorWaypointIndex() { return E().waypointIndex; }

const Vector2* GetEditorZonePoints() {
    const TriggerZone* zone = GetEditorZone();
    // Points into the zone itself, so the result must not be kept beyond the zone's life.
    return zone ? zone->spawnPoints : nullptr;
}

MapObject* GetEditorZoneSpawnObject() {
    const TriggerZone* zone = GetEditorZone();
    return zone ? zone->spawnObject : nullptr;
}
