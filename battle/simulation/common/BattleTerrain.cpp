/*
 * Answers ground height queries from a shared terrain it does not own; an empty terrain counts as
 * none.
 */
#include "battle/simulation/common/BattleTerrain.h"

#include "engine/terrain/TerrainCore.h"

const TerrainCore* BattleTerrain = nullptr;

float BattleTerrainHeight(float x, float z) {
    if (!BattleTerrain || BattleTerrain->IsEmpty()) return 0.0f;
    return static_cast<float>(BattleTerrain->GetHeight(x, z, nullptr));
}
