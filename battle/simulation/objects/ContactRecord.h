// What a moving vehicle's hull box touched: a map object, or else a vehicle
// entry, and where. The object world's contact probe makes it with new; the
// caller deletes it.
#pragma once

#include "engine/geometry/MathTypes.h"

struct MapObject;
struct VehicleEntry;

struct ContactRecord {
    MapObject* mapObject = nullptr;
    VehicleEntry* entry = nullptr;  // looked at only when there is no map object
    Vector3 point{};
};
