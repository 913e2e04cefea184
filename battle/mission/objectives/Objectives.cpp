// Stand-in bodies until the objectives land.
#include "battle/mission/objectives/Objectives.h"

ObjectiveList TheObjectives;

uint32_t ObjectiveList::CountOpen(int32_t) const { return 0; }

int32_t ObjectiveList::GetGroupKind(int32_t) const { return 0; }

uint32_t ObjectiveList::IsFailed(int32_t) const { return 0; }

Objective* ObjectiveList::FindNearestOpen(int32_t, float, float, float, int32_t* markerKind) const {
    if (markerKind) *markerKind = 2;
    return nullptr;
}
