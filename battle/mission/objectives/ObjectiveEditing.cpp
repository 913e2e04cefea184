// The mission editor's work on objectives: aiming a new objective at a
// picked target, fitting its kind to the target, and showing the targets.
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "engine/text/FlatPrimitives.h"

namespace {

// Which targets a kind may aim at.
bool KindAllows(int32_t kind, const Objective& o) {
    // A zone cannot be destroyed or picked up, so with a zone alone just Go To and Defend remain.
    switch (kind) {
        case ObjectiveDestroy: return o.targetEntry || o.targetObject;
        case ObjectiveGoTo:
        case ObjectiveDefend: return o.HasTarget();
        case ObjectiveGetSupply: return o.targetObject != nullptr;
        default: return false;
    }
}

// The objective starts without a target, so the caller must set one and then call FitKind, because
// Destroy does not suit a zone.
Objective* NewObjective(ObjectiveList& list) {
    Objective* objective = new Objective{};
    objective->group = 0;
    objective->kind = ObjectiveDestroy;
    return list.Append(objective);
}

}  // namespace

// An item forces Get Supply whatever the kind was.
void Objective::FitKind() {
    if (targetObject && targetObject->ObjectClass() == MapObjectClassItem) {
        kind = ObjectiveGetSupply;
        return;
    }
    if (!HasTarget()) return;
    // An object that is no pick-up never keeps Get Supply.
    if (targetObject && kind == ObjectiveGetSupply) kind = ObjectiveDestroy;
    // Steps to the next kind until one suits the target: a zone with Destroy (0) goes to Go To (1)
    // and stops. Four turns try each kind once, so the loop ends even when none fits.
    for (int turns = 0; turns < 4 && !KindAllows(kind, *this); ++turns) kind = (kind + 1) % 4;
}

void Objective::DrawSelection() const {
    if (targetObject) targetObject->DrawSelectionBox();
    if (targetEntry) targetEntry->DrawSelectionBox();
    if (targetZone) DrawOrientedBoxWireframe(targetZone->box, 0xFFFFFFFFu);
}

// A target that already has an objective gets that one back with its group and kind unchanged, so
// repeated picks add no duplicates.
Objective* ObjectiveList::AddForEntry(VehicleEntry* entry) {
    if (!entry) return nullptr;
    if (Objective* existing = FindByTarget(entry)) return existing;
    Objective* objective = NewObjective(*this);
    objective->targetEntry = entry;
    objective->FitKind();
    return objective;
}

Objective* ObjectiveList::AddForObject(MapObject* object) {
    if (!object) return nullptr;
    if (Objective* existing = FindByTarget(object)) return existing;
    Objective* objective = NewObjective(*this);
    objective->targetObject = object;
    objective->FitKind();
    return objective;
}

Objective* ObjectiveList::AddForZone(TriggerZone* zone) {
    if (!zone) return nullptr;
    if (Objective* existing = FindByTarget(zone)) return existing;
    Objective* objective = NewObjective(*this);
    objective->targetZone = zone;
    // The zone carries its objective's group, here the 0 that NewObjective gave;
    // ObjectiveList::Delete sets it back to -1.
    zone->group = 0;
    objective->FitKind();
    return objective;
}

void ObjectiveList::DrawSelections() const {
    for (const Objective* o = head; o; o = o->next) o->DrawSelection();
}
