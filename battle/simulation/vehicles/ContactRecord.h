// What the vehicle's contact probe touched: a map object, or (only when there
// is none) another vehicle's entry, and a point of the contact. Made with new
// by the object world's contact queries and freed by the vehicle update.
#pragma once

#include "engine/geometry/MathTypes.h"

struct MapObject;
struct VehicleEntry;

struct ContactRecord {
    MapObject* mapObject = nullptr;
    VehicleEntry* vehicleEntry = nullptr;
    Vector3 point{};
};
