// The level's trigger zones: turned rectangles on the ground that react to
// the vehicles standing in them, read from the level objects file after the
// vehicles.
//
// Stand-in until the trigger zones land: the list is always empty, and its
// loader reads only an empty block.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

class ObjectsFileCursor;
struct MapObject;
struct VehicleEntry;

struct TriggerZone;

struct TriggerZoneList {
    TriggerZone* head = nullptr;
    uint32_t count = 0;

    // Will empty the list and read the zones' block. The stand-in reads a
    // zone count of 0; any other count fails the cursor (not read).
    bool Load(ObjectsFileCursor& file);
    // Will remove and destroy every zone.
    void Clear();
    // Will make every negative placement id -1.
    void NormaliseIds();
    // Will test one vehicle against every zone.
    void TestUnit(const Vector3& position, VehicleEntry* entry);
    // Will delete every activation node that names the entry.
    void RemoveUnit(const VehicleEntry* entry);
    // Will clear the spawn object of every zone that names the object.
    void ForgetSpawnObject(const MapObject* object);
};

extern TriggerZoneList TheTriggerZones;
