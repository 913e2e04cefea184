/*
 * Puts the renderer into the state a level is drawn with, reads the level's fog values and builds
 * its terrain. Both entry points work on TheLevel, which ReadLevelSetup must have filled before:
 * the sun light, the level file's path and the terrain descriptor all come from there. The
 * finished terrain grid belongs to TheLevel, and BattleTerrain gives the battle a second pointer
 * to it.
 */
#include "battle/mission/level/LevelRendering.h"

#include <cstdio>

#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/screens/LoadingScreens.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/Pi.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/DisplayFormats.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/profile.h"

namespace {

uint32_t ReadFogColor(const char* key) {
    // sscanf leaves the value alone when the text is not hexadecimal, so an unreadable colour ends
    // as opaque white, the same as a missing key.
    unsigned value = 0xFFFFFFFFu;
    sscanf(ReadLevelText(key, "0xFFFFFFFF", TheLevel.levelPath).c_str(), "%x", &value);
    return value;
}

float ReadFogDistance(const char* key, int32_t default_value) {
    return static_cast<float>(
        static_cast<int32_t>(GetPrivateProfileIntA(kLevelSection, key, default_value, TheLevel.levelPath.c_str())));
}

}  // namespace

bool TextureFilterModes(uint32_t setting, uint32_t* min_mag, uint32_t* mip) {
    switch (setting) {
    case 0:
        *min_mag = FilterPoint;
        *mip = FilterPoint;
        return true;
    case 1:
        *min_mag = FilterLinear;
        *mip = FilterPoint;
        return true;
    case 2:
        *min_mag = FilterLinear;
        *mip = FilterLinear;
        return true;
    default:
        // Neither output is written here, so the caller must test the result before using them.
        return false;
    }
}

void SetupLevelRendering() {
    SetClearColor(255, 255, 255, 255);
    SetClearDepth(1.0f);
    SetViewport(0, 0, TheDisplay.width, TheDisplay.height, 0.0f, 1.0f);
    SetPerspective(kPi / 4.0f, 16.0f, 16000.0f);
    uint32_t min_mag = 0, mip = 0;
    // A setting outside 0 to 2 skips both calls, and the filters stay as they were.
    if (TextureFilterModes(TheBattleSettings.textureFiltering, &min_mag, &mip)) {
        SetTextureFilter(FilterMinMag, min_mag, 0);
        SetTextureFilter(FilterMip, mip, 0);
    }
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetRenderSwitch(RenderSwitchDither, 1);
    SetRenderSwitch(RenderSwitchLighting, 1);
    SetMipmapLodBias(0.0f, 0);
    SetCullMode(CullClockwise);
    EnableLight(0, 1);
    SetLight(0, TheLevel.sunLight);
    SetMaterial(TheLevel.effectMaterial);
    ResetFreeCamera();
    SetViewMatrix(TheFreeCamera.orientation);
    SetWorldMatrix(TheFreeCamera.orientation);
    SetRenderSwitch(RenderSwitchFog, 1);
    SetFogMode(FogLinear);

    LevelGlobals& level = TheLevel;
    // The fog distances and colours are only stored in TheLevel here; this function does not pass
    // them to the renderer.
    level.fogNear = ReadFogDistance("FogNear", 1000);
    level.fogFar = ReadFogDistance("FogFar", 14000);
    level.skyFogNear = ReadFogDistance("SkyFogNear", 5000);
    level.skyFogFar = ReadFogDistance("SkyFogFar", 14000);
    level.fogColor = ReadFogColor("FogColor");
    level.skyFogColor = ReadFogColor("SkyFogColor");
}

int LoadLevelTerrain(TextureFormat* formats) {
    const TextureFormat* format = FindRgbTextureFormat(formats, TheBattleSettings.textureBitDepth);
    if (!format) format = FindRgbTextureFormat(formats, 16);
    // Leaving before the delete means a failure keeps the previous grid and BattleTerrain usable.
    if (!format) return 0;
    LevelGlobals& level = TheLevel;
    // The grid is built from a pointer to this descriptor, so the format has to be in place before
    // the constructor runs.
    level.terrain.texture_format = format;
    delete level.terrainGrid;
    level.terrainGrid = new TerrainGrid(&level.terrain, TheBattleSettings.terrainTextureReduction |
                                                            TheBattleSettings.mipMapFlag);
    level.terrainGrid->SetLodThreshold(level.terrainDetail);
    // BattleTerrain may still point to the grid deleted above, so it must be moved to the new one
    // before the battle uses it.
    BattleTerrain = level.terrainGrid;
    DrawLoadingScreen(30, false);
    return 1;
}
