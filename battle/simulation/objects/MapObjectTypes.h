// The map-object types: 184 names in six classes. A type index is its
// class's base plus the index within the class (the low 16 bits of an
// ObjectId, whose high 16 bits are the class). Each name is the model's file
// name without ".3db".
//
// Stand-in until the map objects land: the classes are laid out, but no
// type has a name yet, so the level loader asks for no map-object model.
#pragma once

#include <cstdint>

#include "battle/simulation/common/TypeModels.h"

enum MapObjectClass : uint32_t {
    MapObjectClassNone = 0,
    MapObjectClassBuilding = 1,
    MapObjectClassWall = 2,
    MapObjectClassProp = 3,
    MapObjectClassPlant = 4,
    MapObjectClassItem = 5,
    MapObjectClassBush = 6,
};

constexpr uint32_t kMapObjectClassCount = 7;  // class 0 has no types
// The first type index of each class; the last entry closes class 6.
constexpr uint32_t kMapObjectClassBase[kMapObjectClassCount + 1] = {0, 0, 28, 67, 113, 168, 175, 184};

// Null: the type has no name yet.
constexpr const char* kMapObjectTypeNames[kMapObjectTypeCount] = {};
