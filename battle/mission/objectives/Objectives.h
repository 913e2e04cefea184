// The mission's objectives, in numbered groups.
//
// Stand-in until the objectives land: the list is empty, its loader reads
// only an empty block, and the hooks that the battlefield calls only count
// their calls.
#pragma once

#include <cstdint>

class ObjectsFileCursor;
struct MapObject;
struct Vehicle;
struct VehicleEntry;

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

    // Will delete every objective and read the objectives' block. The
    // stand-in reads the marker 0, or the marker 0xFFFFFFFF with a count of
    // 0; any other block fails the cursor (not read).
    bool Load(ObjectsFileCursor& file);
    // Will delete every objective.
    void DeleteAll();
    // Will complete the first Destroy objective aimed at the object.
    void OnMapObjectDestroyed(const MapObject* object);
    // Will unlink and delete the first objective aimed at the target.
    void RemoveByTarget(const MapObject* object);
    void RemoveByTarget(const VehicleEntry* entry);

    // An Allied vehicle at the point: will complete the group's Go To
    // objectives whose zone holds it and whose zone kind the vehicle meets.
    void OnZoneReached(int32_t group, float x, float y, float z, Vehicle* vehicle);
    // A German vehicle at the point: will mark the group's Defend objectives
    // whose zone holds it done and set the failed flag.
    void OnDefendZoneEntered(int32_t group, float x, float y, float z);
    // The player's vehicle took the pick-up: will give the first Get Supply
    // objective aimed at it its first completion.
    void OnSupplyTaken(MapObject* object);

    // Until the objectives act on them, the hooks' calls are counted so that
    // their callers can be checked; the objectives drop these.
    uint32_t zoneReachedCalls = 0;
    uint32_t defendZoneCalls = 0;
    uint32_t supplyTakenCalls = 0;
    // Will give the failed flag, set when a Defend objective is lost (the
    // group is not used).
    uint32_t IsFailed(int32_t group) const;
    // Will give the group's open objective (not done, not Defend) whose
    // target is nearest to the point, and its marker kind: 0 Destroy, 1 Go
    // To a zone of kind 0 or 1 and Get Supply, 2 no marker.
    Objective* FindNearestOpen(int32_t group, float x, float y, float z, int32_t* markerKind) const;
};

extern ObjectiveList TheObjectives;
