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
// The least hit parameter that still counts as a hit of a soldier.
constexpr float kSoldierPickLimit = 1.001f;

// Stand-in until the infantry's own box lands: the soldier's upright box,
// as wide as his sprite and as tall, standing on his feet.
OrientedBox SoldierBox(const Soldier& soldier) {
    OrientedBox box{};
    box.centre = Vector3{soldier.position.x, soldier.position.y + soldier.height * 0.5f, soldier.position.z};
    box.axis[0] = Vector3{1.0f, 0.0f, 0.0f};
    box.axis[1] = Vector3{0.0f, 1.0f, 0.0f};
    box.axis[2] = Vector3{0.0f, 0.0f, 1.0f};
    box.half_size[0] = box.half_size[2] = soldier.width * 0.5f;
    box.half_size[1] = soldier.height * 0.5f;
    return box;
}

void DrawSelectedVehicle(const Vehicle* vehicle) {
    if (!vehicle || !TheObjectWorld) return;
    if (const VehicleEntry* entry = TheObjectWorld->FindEntryOfVehicle(vehicle)) entry->DrawSelectionBox();
}

}  // namespace

// Stand-in until the infantry's editor picking lands: the soldier whose
// upright box the ray meets first, with a parameter below 1.001.
Soldier* PickSoldierByRay(const SoldierList& list, const Vector3& origin, const Vector3& ray, float* t) {
    Soldier* best = nullptr;
    float bestT = kSoldierPickLimit;
    for (Soldier* soldier = list.head; soldier; soldier = soldier->next) {
        const OrientedBox box = SoldierBox(*soldier);
        float hit = 0.0f;
        if (RayHitsOrientedBox(origin.x, origin.y, origin.z, ray.x, ray.y, ray.z, &box, &hit) && hit >= 0.0f &&
            hit < bestT) {
            best = soldier;
            bestT = hit;
        }
    }
    if (best && t) *t = bestT;
    return best;
}

// Stand-in until the infantry's own wire box lands.
void DrawSoldierSelectionBox(const Soldier& soldier) { DrawOrientedBoxWireframe(SoldierBox(soldier), kWhite); }

void DrawEditorZoneLinks() {
    const EditorState& e = TheEditor;
    if (e.EditorMode != EditorZones) return;
    const TriggerZone* zone = GetEditorZone();
    if (!zone) return;
    if (e.subMode == 3) {
        for (const ActivationNode* node = zone->activations.head; node; node = node->next) {
            if (node->entry) node->entry->DrawSelectionBox();
        }
    } else if (e.subMode == 4 && zone->spawnObject) {
        zone->spawnObject->DrawSelectionBox();
    }
}

void DrawEditorOverlay() {
    const EditorState& e = TheEditor;
    TheTriggerZones.DrawAll(e.targetZone);
    TheObjectives.DrawSelections();
    if (e.selectedObject) e.selectedObject->DrawSelectionBox();
    DrawSelectedVehicle(e.selectedVehicle);
    if (e.selectedSoldier) DrawSoldierSelectionBox(*e.selectedSoldier);
    DrawEditorZoneLinks();
    if (e.EditorMode == EditorZones && e.subMode == 4) {
        DrawBazookaPoints(GetEditorZoneSpawnObject(), GetEditorZonePoints(), e.spawnIndex);
    }
    if (e.EditorMode == EditorVehicles && e.subMode == 31 && e.selectedVehicle) {
        DrawRouteMarkers(e.selectedVehicle->patrolRoute, e.waypointIndex);
    }
    if (e.EditorMode == EditorSoldierRoutes && e.subMode == 0 && e.selectedSoldier) {
        DrawRouteMarkers(e.selectedSoldier->path, e.waypointIndex);
    }
}
