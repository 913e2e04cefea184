// The models and textures a level can need, loaded once per run behind the
// loading screen: every map-object type and vehicle type with its low-detail
// and destroyed variants, the plants' collision models, the sky, the sea,
// the aiming ghost, the soldiers' frames and the textures of the HUD, the
// shadows, the crosshairs and the objective marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw.h"

struct TypeModelSet;

// The three folders of a class of types.
struct ModelClassFolders {
    const char* model;
    const char* lowDetail;
    const char* destroyed;
};

// The files of one type: the detailed model, the low-detail one (used when
// it exists) and the destroyed one (when it exists).
struct TypeModelPaths {
    std::string detailed;
    std::string lowDetail;
    std::string destroyed;
};
TypeModelPaths ModelPathsFor(const ModelClassFolders& folders, const std::string& name);

// The texture flags of one type's three models.
struct TypeModelFlags {
    uint32_t detailed;
    uint32_t lowDetail;
    uint32_t destroyed;
};

// Loads one type's models into the set: the detailed model with its
// textures from the model folder; the low-detail model when its file
// exists, else the detailed one; the destroyed model when its file exists,
// with its "cacho" node switched off and its "fijo" node found, else none
// and both nodes -1.
void LoadTypeModelSet(TypeModelSet& set, const ModelClassFolders& folders, const std::string& name,
                      const TypeModelFlags& flags);

// A run of types that share their folders: type firstType + i is names[i]
// (a null name has no model yet).
struct TypeModelTable {
    ModelClassFolders folders;
    uint32_t firstType;
    std::vector<const char*> names;
};
// The six map-object classes and the vehicles, from the type name tables.
std::vector<TypeModelTable> MapObjectModelTables();
TypeModelTable VehicleModelTable();

// Every map-object type's models, loaded with the texture flags; with
// `smokeNodes` the buildings' smoke nodes are bound. The level start gives
// the settings' reductions; runs that never draw give none.
void LoadMapObjectTypeModels(const TypeModelFlags& flags, bool smokeNodes);
// Every vehicle type's three models, loaded with the texture flags, their
// nodes bound.
void LoadVehicleTypeModels(const TypeModelFlags& flags);

void LoadLevelModels();
// Deletes the weapon panel and frees the node arrays of the vehicle types
// and the smoke nodes of the building types. The models stay until the
// process ends.
void FreeLevelModels();
// The program never calls it: tests delete the models a load made.
void DeleteLevelModels();

// count textures "<base>%04d.tga", numbers 0 .. count - 1, from the folder.
void LoadNumberedTextures(IDirectDrawSurface7** out, const char* folder, const char* base, uint32_t count);
