// Stand-in bodies until the objectives land.
#include "battle/mission/objectives/Objectives.h"

#include <string>

#include "battle/simulation/common/ObjectsFileCursor.h"

ObjectiveList TheObjectives;

uint32_t ObjectiveList::CountOpen(int32_t) const { return 0; }

int32_t ObjectiveList::GetGroupKind(int32_t) const { return 0; }

bool ObjectiveList::Load(ObjectsFileCursor& file) {
    const uint32_t marker = file.ReadU32();
    if (file.Failed()) return false;
    if (marker == 0) return true;
    if (marker == 0xFFFFFFFFu) {
        const uint32_t objectives = file.ReadU32();
        if (file.Failed()) return false;
        if (objectives == 0) return true;
        file.Fail("objectives: a block of " + std::to_string(objectives) + " objectives, which this build does not read");
        return false;
    }
    file.Fail("objectives: an old block of " + std::to_string(marker) + " words, which this build does not read");
    return false;
}

void ObjectiveList::DeleteAll() {}

void ObjectiveList::OnMapObjectDestroyed(const MapObject*) {}

void ObjectiveList::RemoveByTarget(const MapObject*) {}

void ObjectiveList::RemoveByTarget(const VehicleEntry*) {}

void ObjectiveList::OnZoneReached(int32_t, float, float, float, Vehicle*) { ++zoneReachedCalls; }

void ObjectiveList::OnDefendZoneEntered(int32_t, float, float, float) { ++defendZoneCalls; }

void ObjectiveList::OnSupplyTaken(MapObject*) { ++supplyTakenCalls; }
uint32_t ObjectiveList::IsFailed(int32_t) const { return 0; }

Objective* ObjectiveList::FindNearestOpen(int32_t, float, float, float, int32_t* markerKind) const {
    if (markerKind) *markerKind = 2;
    return nullptr;
}
