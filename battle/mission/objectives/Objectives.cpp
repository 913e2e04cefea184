// Stand-in bodies until the objectives land.
#include "battle/mission/objectives/Objectives.h"

ObjectiveList TheObjectives;

uint32_t ObjectiveList::CountOpen(int32_t) const { return 0; }

int32_t ObjectiveList::GetGroupKind(int32_t) const { return 0; }

void ObjectiveList::OnZoneReached(int32_t, float, float, float, Vehicle*) { ++zoneReachedCalls; }

void ObjectiveList::OnDefendZoneEntered(int32_t, float, float, float) { ++defendZoneCalls; }

void ObjectiveList::OnSupplyTaken(MapObject*) { ++supplyTakenCalls; }
