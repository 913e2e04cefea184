// The sample campaign's types for runs in the game folder that never draw
// (the benchmarks, the in-process missions): every map-object and vehicle
// type's models read from the current folder by the level loader's own
// loops, with no texture reduction.
#pragma once

#include "battle/mission/level/LevelModels.h"

namespace battle_support {

// The map-object types' models from the current folder; with `smokeNodes`
// the buildings' smoke nodes are bound as the level loader binds them.
inline void LoadSampleObjectModels(bool smokeNodes) { LoadMapObjectTypeModels(TypeModelFlags{0, 0, 0}, smokeNodes); }

// The vehicle types' three models from the current folder, their nodes
// bound.
inline void LoadSampleVehicleModels() { LoadVehicleTypeModels(TypeModelFlags{0, 0, 0}); }

}  // namespace battle_support
