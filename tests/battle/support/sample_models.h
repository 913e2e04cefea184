// The sample campaign's types for runs in the game folder that never draw
// (the benchmarks, the in-process missions): every map-object and vehicle
// type's models read from the current folder as the level loader reads
// them, without their textures, and bound as it binds them.
#pragma once

#include <cstdint>

#include "battle/mission/level/LevelModels.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleBindings.h"

namespace battle_support {

// The map-object types' models from the current folder; with `smokeNodes`
// the buildings' smoke nodes are bound as the level loader binds them.
inline void LoadSampleObjectModels(bool smokeNodes) {
    const TypeModelFlags flags{0, 0, 0};
    for (const TypeModelTable& table : MapObjectModelTables()) {
        for (uint32_t i = 0; i < table.names.size(); ++i) {
            if (!table.names[i]) continue;
            const uint32_t type = table.firstType + i;
            LoadTypeModelSet(TheTypeModels.objects[type], table.folders, table.names[i], flags);
            if (smokeNodes && type < kMapObjectClassBase[MapObjectClassBuilding + 1]) {
                BindObjectSmokeNodes(TheTypeModels.objects[type].detailed, type);
            }
        }
    }
}

// The vehicle types' three models from the current folder, their nodes
// bound.
inline void LoadSampleVehicleModels() {
    const TypeModelFlags flags{0, 0, 0};
    const TypeModelTable table = VehicleModelTable();
    for (uint32_t i = 0; i < table.names.size(); ++i) {
        if (!table.names[i]) continue;
        const uint32_t type = table.firstType + i;
        TypeModelSet& set = TheTypeModels.vehicles[type];
        LoadTypeModelSet(set, table.folders, table.names[i], flags);
        BindVehicleModelNodes(set.detailed, type);
        BindLowDetailModelNodes(set.lowDetail, type);
        BindWreckModelNodes(set.destroyed, type);
    }
}

}  // namespace battle_support
