// The mission's objectives, in numbered groups.
//
// Stand-in until the objectives land: the list is empty and never fails.
#pragma once

#include <cstdint>

struct MapObject;
struct TriggerZone;
struct VehicleEntry;

enum ObjectiveKind : int32_t {
    ObjectiveDestroy = 0,
    ObjectiveGoTo = 1,
    ObjectiveDefend = 2,
    ObjectiveGetSupply = 3,
};

// One objective: exactly one of the three targets is set.
struct Objective {
    uint32_t done = 0;  // bit 0 once complete
    int32_t group = 0;
    int32_t kind = ObjectiveDestroy;
    VehicleEntry* targetEntry = nullptr;
    MapObject* targetObject = nullptr;
    TriggerZone* targetZone = nullptr;
};

class ObjectiveList {
public:
    // Will count the objectives of the group that are neither done nor of
    // kind Defend.
    uint32_t CountOpen(int32_t group) const;
    // Will give 0 when the group has only objectives other than Defend (or
    // none), 2 when it has only Defend objectives, 1 when it has both.
    int32_t GetGroupKind(int32_t group) const;
    // Will give the failed flag, set when a Defend objective is lost (the
    // group is not used).
    uint32_t IsFailed(int32_t group) const;
    // Will give the group's open objective (not done, not Defend) whose
    // target is nearest to the point, and its marker kind: 0 Destroy, 1 Go
    // To a zone of kind 0 or 1 and Get Supply, 2 no marker.
    Objective* FindNearestOpen(int32_t group, float x, float y, float z, int32_t* markerKind) const;
};

extern ObjectiveList TheObjectives;
