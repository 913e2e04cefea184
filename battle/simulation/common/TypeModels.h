// The models that the level loader reads once per run for every map-object
// type and every vehicle type, shared by the code that binds, draws and breaks
// them, and the other models and textures it loads for the frame's passes:
// sky, sea, aiming ghost, HUD, shadows, crosshairs, marker and sprites. The
// loader of the level's models fills the tables; tests fill them with fixture
// models.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

class Model;
class ModelInstance;

constexpr uint32_t kMapObjectTypeCount = 184;  // all six map-object classes, in class order
constexpr uint32_t kVehicleTypeCount = 45;
constexpr uint32_t kPlantTypeCount = 55;       // map-object class 4
constexpr uint32_t kSoldierFrameCount = 142;
constexpr uint32_t kBazookaFrameCount = 14;

// One type's models: the detailed one, the low-detail one (the detailed one
// when the type has no low-detail file), the destroyed one or none, and the
// destroyed model's "cacho" and "fijo" nodes (-1 when absent).
struct TypeModelSet {
    Model* detailed = nullptr;
    Model* lowDetail = nullptr;
    Model* destroyed = nullptr;
    int32_t cachoNode = -1;
    int32_t fijoNode = -1;
};

struct TypeModels {
    TypeModelSet objects[kMapObjectTypeCount];
    TypeModelSet vehicles[kVehicleTypeCount];
    Model* plantCollision[kPlantTypeCount] = {};
    Model* plantCameraCollision[kPlantTypeCount] = {};

    // The level's own models: the sky (and the instance the frame draws),
    // the sea and the gun's aiming ghost.
    Model* sky = nullptr;
    ModelInstance* skyInstance = nullptr;
    Model* sea = nullptr;
    Model* aimingGhost = nullptr;

    // Textures, owned by the texture cache; null when a picture is missing.
    IDirectDrawSurface7* hud[2] = {};             // "Hud01.tga", "Hud02.tga": the weapon panel
    IDirectDrawSurface7* menuExit = nullptr;      // "menu5 exit game.tga": the in-game menu
    IDirectDrawSurface7* vehicleShadows[3] = {};  // tanks, aircraft, guns
    IDirectDrawSurface7* treeShadow = nullptr;
    IDirectDrawSurface7* bushes[2] = {};          // "arbustos.tga", "arbustos02.tga": sprite objects
    IDirectDrawSurface7* crosshairGun = nullptr;  // "puntero N.tga"
    IDirectDrawSurface7* crosshairAim = nullptr;  // "punteroB N.tga"
    IDirectDrawSurface7* objectiveMarker = nullptr;
    IDirectDrawSurface7* soldierFrames[kSoldierFrameCount] = {};
    IDirectDrawSurface7* bazookaFrames[kBazookaFrameCount] = {};
};

extern TypeModels TheTypeModels;

// Back to the process-start state (every table empty). The models themselves
// belong to whoever loaded them, the textures to the texture cache.
void ResetTypeModels();
