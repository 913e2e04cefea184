/*
 * Holds the one level record and rebuilds it from its defaults, both at start-up and on each
 * reset.
 */
#include "battle/simulation/common/LevelGlobals.h"

LevelGlobals TheLevel;

namespace {

D3DCOLORVALUE White(float alpha = 1.0f) { return D3DCOLORVALUE{1.0f, 1.0f, 1.0f, alpha}; }

}  // namespace

void ResetLevelGlobals() {
    TheLevel = LevelGlobals{};
    // Taken after the assignment, which replaces the strings: pointers from before it could
    // dangle.
    TheLevel.terrain.HMap = TheLevel.heightMap.c_str();
    TheLevel.terrain.Texture = TheLevel.texture.c_str();
    D3DMATERIAL7& scene = TheLevel.sceneMaterial;
    scene.diffuse = scene.ambient = scene.specular = White();
    scene.emissive = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
    D3DMATERIAL7& effect = TheLevel.effectMaterial;
    effect.diffuse = effect.ambient = effect.specular = White();
    effect.emissive = White(0.0f);
}

namespace {

// The process starts with the same values a reset gives.
struct StartValues {
    // Runs after TheLevel is constructed, since it is defined later in the same file.
    StartValues() { ResetLevelGlobals(); }
} start_values;

}  // namespace
