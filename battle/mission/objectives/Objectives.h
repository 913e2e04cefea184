// The mission's objectives, in numbered groups.
//
// Stand-in until the objectives land: the list is empty, and its loader
// reads only an empty block.
#pragma once

#include <cstdint>

class ObjectsFileCursor;
struct MapObject;
struct VehicleEntry;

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
};

extern ObjectiveList TheObjectives;
