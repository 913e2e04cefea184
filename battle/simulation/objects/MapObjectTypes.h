// The map-object types: 184 names in six classes. A type index is its
// class's base plus the index within the class (the low 16 bits of an
// ObjectId, whose high 16 bits are the class). Each name is the model's file
// name without ".3db" and, lower-cased with blanks as "_", the key of the
// type's destruction definition.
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

// The number of types of each class.
constexpr uint32_t kMapObjectClassSize[kMapObjectClassCount] = {0, 28, 39, 46, 55, 7, 9};

// The mine (class 3, index 44), the tree line that the damage model plants
// (class 4, index 13) and the mission editor's marker (class 2, index 3).
constexpr uint32_t kMineObjectIndex = 44;
constexpr uint32_t kPlantedTreeLineObjectIndex = 13;
constexpr uint32_t kEditorMarkerObjectIndex = 3;

// The 32-bit type code of a map object: the class in the high 16 bits, the
// index within the class in the low 16 bits.
using ObjectId = uint32_t;

constexpr ObjectId MakeObjectId(uint32_t objectClass, uint32_t index) { return objectClass << 16 | (index & 0xFFFFu); }
constexpr uint32_t ObjectIdClass(ObjectId id) { return id >> 16; }
constexpr uint32_t ObjectIdIndex(ObjectId id) { return id & 0xFFFFu; }

// Valid when the class is 1 to 6 and the index lies below the class size:
// only then does the id select a type of the tables.
constexpr bool IsValidObjectId(ObjectId id) {
    const uint32_t objectClass = ObjectIdClass(id);
    return objectClass >= MapObjectClassBuilding && objectClass <= MapObjectClassBush &&
           ObjectIdIndex(id) < kMapObjectClassSize[objectClass];
}

// The type index (0..183) of a valid id.
constexpr uint32_t ObjectTypeIndex(ObjectId id) { return kMapObjectClassBase[ObjectIdClass(id)] + ObjectIdIndex(id); }

constexpr ObjectId kMineObjectId = MakeObjectId(MapObjectClassProp, kMineObjectIndex);
constexpr ObjectId kTreeLineObjectId = MakeObjectId(MapObjectClassPlant, kPlantedTreeLineObjectIndex);
constexpr ObjectId kEditorMarkerObjectId = MakeObjectId(MapObjectClassWall, kEditorMarkerObjectIndex);

// The types drawn alpha-tested under the level's plant light: trees, tree
// lines, hedges and hay of class 4 (indexes 0 to 16, 18 to 49 and 54) and
// every bush; everything else is opaque.
constexpr bool IsAlphaTestedObjectId(ObjectId id) {
    const uint32_t objectClass = ObjectIdClass(id);
    const uint32_t index = ObjectIdIndex(id);
    if (objectClass == MapObjectClassBush) return true;
    if (objectClass != MapObjectClassPlant) return false;
    return index <= 16 || (index >= 18 && index <= 49) || index == 54;
}

constexpr const char* kMapObjectTypeNames[kMapObjectTypeCount] = {
    // Class 1: buildings.
    "bigstable", "caseron", "church", "farmhouse", "house1", "house2", "house3rural", "house4", "house5rural",
    "house6", "stable", "tudorhouse", "farmhouse 02", "house7rural", "house8", "turret", "tudorhouse2L", "house9L",
    "tudorhouse3U", "factory", "church2", "tudorstable", "barracon", "puesto de vigilancia", "factory_chim",
    "agebuilding02", "house10Tudor", "railway",
    // Class 2: walls, fences, gates, sandbags and bridges.
    "pilon wallstone 1", "pilon wallstone 2", "pilon wallstone 3", "pilon wallstone 4", "wallstone 1",
    "wallstone 2", "wallstone 3", "wallstone 4", "wallstone 5 verja", "wallstone 6", "whitefence door der",
    "whitefence door izq", "whitefence", "woodfence door der", "woodfence door izq", "woodfence", "sacos", "sacosB",
    "sacosC", "puente_tunel", "puente_tunel2", "puertaferro", "puertaferro2", "puertafusta", "puertafusta2",
    "pilon ivystone", "wallivy 1", "wallivy 2", "tapiafusta", "tapiafusta2", "tapiafusta3", "tapiafusta4",
    "wallstone_hi", "muro derruido", "muro derruido 02", "muro derruido 03", "muro ladrillos", "alambradaverja",
    "alambrespinos",
    // Class 3: props (barrels, boxes, signs, posts, the mine).
    "barril blanco", "barril rojo", "bigbox1", "bigbox2", "bigbox3", "box group1", "box group2", "box group3",
    "crossed wood", "lapida1", "lapida2", "lapida3", "longsignal1", "longsignal2", "longsignal3", "longsignal4",
    "medicinebox group1", "medicinebox group2", "medicinebox", "poste de luz", "stake1", "stake2", "stake3",
    "wood amno box", "wood box", "wood bullet box", "barril verde", "achtung signal", "cuenta km3", "cuenta km5",
    "cuenta km10", "cuenta km13", "cuenta km18", "bandera nazi", "barreragrande", "barrerapequenya",
    "blocksignal vimont", "blocksignal bayeux", "blocksignal evrecy", "blocksignal creully", "senyaltren01",
    "senyaltren02", "crossed metal", "poste de luz guayon", "mina", "objeto_referencia",
    // Class 4: trees, tree lines, hedges, hay and flower pots.
    "arbol01", "arbol01b", "arbol02", "arbol02b", "arbol03", "arbol03b", "arbol04", "arbol04b", "arbol05",
    "linearbol01", "linearbol01B", "linearbol02", "linearbol02B", "linearbol03", "linearbol03B", "linearbol04",
    "linearbol04B", "seto01", "arbol06", "arbol06b", "arbol07", "arbol07b", "arbol08", "arbol08b", "arbol09",
    "arbol09b", "arbol10", "arbol10b", "arbol11", "arbol11b", "arbol12", "arbol12b", "arbol13", "arbol13b",
    "arbol14", "arbol14b", "arbol15", "arbol15b", "arbol16", "arbol16b", "arbol17", "arbol17b", "arbol18",
    "arbol18b", "heno", "linearbol05", "linearbol05B", "linearbol06", "linearbol06B", "macetabarro", "macetafusta",
    "macetapiedra", "minimaceta", "seto02", "linearbol_3d",
    // Class 5: pick-up items.
    "Item AP", "Item FUEL", "Item HE", "Item PH", "Item SOS", "Item HVAP", "Item avion",
    // Class 6: bushes.
    "arbusto01", "arbusto02", "arbusto03", "arbusto04", "arbusto05", "arbusto06", "arbusto07", "arbusto08",
    "arbusto09",
};

static_assert(kMapObjectClassBase[kMapObjectClassCount] == kMapObjectTypeCount);
static_assert(kMapObjectClassBase[MapObjectClassBush] + kMapObjectClassSize[MapObjectClassBush] == kMapObjectTypeCount);
static_assert(kMapObjectClassBase[MapObjectClassPlant + 1] - kMapObjectClassBase[MapObjectClassPlant] ==
              kPlantTypeCount);

constexpr bool ClassSizesMatchBases() {
    for (uint32_t c = 0; c < kMapObjectClassCount; ++c)
        if (kMapObjectClassBase[c] + kMapObjectClassSize[c] != kMapObjectClassBase[c + 1]) return false;
    return true;
}
static_assert(ClassSizesMatchBases());
