// The mission-rule tests' clean state: the object tests' world on a small
// flat terrain (20 ms frames, the fixed clock), empty zone and objective
// lists and a clear failed flag, and helpers that place vehicles and map
// objects with ids and read zone and objective blocks made by the writers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjectsFileWriter.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/objects/objects_test_support.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"

namespace mission_tests {

using namespace objects_tests;

inline uint32_t VehicleType(const char* name) {
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t)
        if (std::strcmp(kVehicleTypeRows[t].name, name) == 0) return t;
    ADD_FAILURE() << "no vehicle type " << name;
    return 0;
}

inline void ClearMissionLists() {
    TheTriggerZones.Clear();
    TheObjectives.Clear();
    TheObjectives.failed = 0;
}

class MissionTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        ClearMissionLists();
    }
    void TearDown() override {
        ClearMissionLists();
        ObjectsTest::TearDown();
    }

    // A vehicle of the type with the id at (x, z), on the ground.
    VehicleEntry* PlaceVehicle(const char* type, PlacementId id, float x, float z) {
        const uint32_t t = VehicleType(type);
        VehicleEntry* entry = World().AddVehicle(t, t, 0, x, kGround, z, 0.0f);
        entry->vehicle->placementId = id;
        return entry;
    }
    VehicleEntry* Player(float x = 0.0f, float z = 0.0f) {
        VehicleEntry* entry = PlaceVehicle("Sherman", 0, x, z);
        TheObjectWorldState.playerEntry = entry;
        return entry;
    }
    MapObject* Object(ObjectId id, PlacementId placement, float x, float z) {
        MapObject* object = World().AddMapObject(id, x, kGround, z, 0.0f, 0.0f);
        object->placementId = placement;
        return object;
    }

    // Reads a block with the list's loader through the checked cursor.
    static bool LoadZones(const ObjectsFileBytes& block) {
        ObjectsFileCursor cursor(block.bytes.data(), block.bytes.size());
        return TheTriggerZones.Load(cursor);
    }
    static bool LoadObjectives(const ObjectsFileBytes& block) {
        ObjectsFileCursor cursor(block.bytes.data(), block.bytes.size());
        return TheObjectives.Load(cursor);
    }
};

// An axis-aligned zone description.
inline TriggerZoneDescription ZoneAt(PlacementId id, float x, float z, float halfU, float halfV,
                                     std::optional<uint32_t> kind = std::nullopt) {
    TriggerZoneDescription d;
    d.placementId = id;
    d.rect = {x, z, 1.0f, 0.0f, 0.0f, -1.0f, halfU, halfV};
    d.kind = kind;
    return d;
}

// A zone made directly in the list.
inline TriggerZone* AddZone(PlacementId id, float x, float z, float halfU, float halfV, uint32_t kind) {
    TriggerZone* zone = TheTriggerZones.AddZone(x, z, halfU, halfV);
    zone->placementId = id;
    zone->kind = kind;
    return zone;
}

// An objective made directly in the list.
inline Objective* AddObjective(int32_t group, int32_t kind, VehicleEntry* entry, MapObject* object,
                               TriggerZone* zone) {
    Objective* o = new Objective{};
    o->group = group;
    o->kind = kind;
    o->targetEntry = entry;
    o->targetObject = object;
    o->targetZone = zone;
    if (zone) zone->group = group;
    return TheObjectives.Append(o);
}

}  // namespace mission_tests
