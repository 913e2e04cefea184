// The models that the level loader reads once per run for every map-object
// type and every vehicle type, shared by the code that binds, draws and breaks
// them. The loader of the level's models fills the tables; tests fill them
// with fixture models.
#pragma once

#include <cstdint>

class Model;

constexpr uint32_t kMapObjectTypeCount = 184;  // all six map-object classes, in class order
constexpr uint32_t kVehicleTypeCount = 45;
constexpr uint32_t kPlantTypeCount = 55;       // map-object class 4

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
};

extern TypeModels TheTypeModels;

// Back to the process-start state (every table empty). The models themselves
// belong to whoever loaded them.
void ResetTypeModels();
