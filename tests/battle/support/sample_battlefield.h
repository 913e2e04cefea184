// The benchmarks' battlefield: the sample campaign's definitions, types and
// terrain, loaded from the game folder once by the program.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "LevelObjectsSource.h"
#include "battle/mission/level/MissionEvents.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/support/sample_models.h"
#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/TerrainPolygon.h"

namespace battle_support {

// The benchmarks' battlefield, made once by the program: the game folder
// entered, the seeded generator as the battle's, 20 ms frames, World the
// identity, the effect definitions and the physics sets, the vehicle types'
// models (with `mapObjects` the map objects' too), the sample terrain's core
// as the battle's terrain, and the mission's listener installed, as the
// level start installs it, so that a level's objects file is read whole.
// Without `ok`, `error` says what failed.
struct SampleBattlefield {
    RandomGenerator random;
    TerrainGrid terrain{nullptr, 0};
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool ok = false;
    std::string error;

    SampleBattlefield(uint32_t seed, bool mapObjects) : random(seed) {
        if (chdir(KORVALE_GAME_FOLDER) != 0) {
            error = std::string("cannot enter the game folder ") + KORVALE_GAME_FOLDER;
            return;
        }
        InstallMissionEvents();
        TheRandomGenerator = &random;
        TheDisplay.frame_time = 20;
        LoadIdentityMatrix(MatrixSlotWorld);
        LoadEffectDefinitions("Textures/");
        LoadVehiclePhysics();
        if (mapObjects) LoadSampleObjectModels(true);
        LoadSampleVehicleModels();
        if (!level_objects::BuildSampleTerrain(terrain)) {
            error = "cannot build the sample terrain";
            return;
        }
        BattleTerrain = &terrain;
        TerrainCutBounds(terrain, &minX, &minZ, &maxX, &maxZ);
        ok = true;
    }
};

}  // namespace battle_support
