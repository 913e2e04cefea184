// What the editor draws over the battlefield in camera mode 0: the zones,
// the objectives' targets, the selections, the zone links and the markers
// of the route or ambush points being edited.
#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/EditorMarkers.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/geometry/Collision.h"
#include "engine/text/FlatPrimitives.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The selection names the vehicle, but its entry draws the box, so the entry is looked up each
// time; nothing is drawn when none is found.
void DrawSelectedVehicle(const Vehicle* vehicle) {
    if (!vehicle || !TheObjectWorld) return;
    if (const VehicleEntry* entry = TheObjectWorld->FindEntryOfVehicle(vehicle)) entry->DrawSelectionBox();
}

}  // namespace

// Works on the zone of the current zone number, not on the target zone that option 1 edits, and
// draws nothing when that number has no zone.
void DrawEditorZoneLinks() {
    const EditorState& e = TheEditor;
    if (e.EditorMode != EditorZones) return;
    const TriggerZone* zone = GetEditorZone();
    if (!zone) return;
    if (e.subMode == 3) {
        for (const ActivationNode* node = zone->activations.head; node; node = node->next) {
            // A node can be without an entry, so it is tested before drawing.
            if (node->entry) node->entry->DrawSelectionBox();
        }
    } else if (e.subMode == 4 && zone->spawnObject) {
        zone->spawnObject->DrawSelectionBox();
    }
}

void DrawEditorOverlay() {
    // Nothing here changes the editor state. Selections are drawn in whatever mode is set, while
    // links and point markers depend on the open option.
    const EditorState& e = TheEditor;
    TheTriggerZones.DrawAll(e.targetZone);
    TheObjectives.DrawSelections();
    if (e.selectedObject) e.selectedObject->DrawSelectionBox();
    DrawSelectedVehicle(e.selectedVehicle);
    if (e.selectedSoldier) e.selectedSoldier->DrawSelectionBox();
    DrawEditorZoneLinks();
    if (e.EditorMode == EditorZones && e.subMode == 4) {
        // Without a zone both getters give null, and spawnIndex tells which of object, first and
        // second point is being placed.
        DrawBazookaPoints(GetEditorZoneSpawnObject(), GetEditorZonePoints(), e.spawnIndex);
    }
    // The same condition under which EditorAddPoint extends this route. Vehicles and soldiers
    // share one waypointIndex, so the mode decides whose route it refers to.
    if (e.EditorMode == EditorVehicles && e.subMode == 31 && e.selectedVehicle) {
        DrawRouteMarkers(e.selectedVehicle->patrolRoute, e.waypointIndex);
    }
    if (e.EditorMode == EditorSoldierRoutes && e.subMode == 0 && e.selectedSoldier) {
        DrawRouteMarkers(e.selectedSoldier->path, e.waypointIndex);
    }
}
