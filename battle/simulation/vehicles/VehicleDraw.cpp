// Drawing a vehicle: its shadow on the ground, its own track scroll and hull
// number in its type's shared models, and one of its three instances: the
// wreck, or the detailed or low-detail model by distance. A wreck without a
// wreck model is drawn dark.
#include <cmath>

#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"

using namespace vehicle_motion;

namespace {

constexpr uint32_t kWreckAmbient = 0xFF1E1E1Eu;
constexpr uint32_t kSceneAmbient = 0xFF404040u;
constexpr float kShadowOffset = 2.0f;
constexpr float kDigitWidth = 0.098f;
constexpr float kMovingTrackFrame = 0.5f;

// The most distant camera at which a vehicle still casts its shadow, by
// "ShadowVisibility"; negative: never, infinite: always.
float ShadowRange(uint32_t setting) {
    switch (setting) {
    case 0: return -1.0f;
    case 1: return 2500.0f;
    case 2: return 4500.0f;
    case 3: return 10000.0f;
    default: return INFINITY;
    }
}

bool CastsShadow(uint32_t type) { return type != 40 && type != 41; }

// The field guns, the aircraft and everything else have shadows of their own.
IDirectDrawSurface7* ShadowTexture(uint32_t type) {
    if (type == 31 || type == 32) return TheTypeModels.vehicleShadows[2];
    if (type == 34) return TheTypeModels.vehicleShadows[1];
    return TheTypeModels.vehicleShadows[0];
}

D3DMATERIAL7 WhiteMaterial() {
    D3DMATERIAL7 material{};
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.emissive = {1.0f, 1.0f, 1.0f, 1.0f};
    material.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    material.power = 0.0f;
    return material;
}

void WriteTrackOffsets(Model& model, const TrackFamily& track, const std::vector<float>& offsets, uint8_t moving) {
    for (size_t i = 0; i < track.count && i < track.materials.size() && i < offsets.size(); ++i) {
        const float v = i < 2 && moving ? kMovingTrackFrame : 0.0f;
        if (track.materials[i] >= 0) model.SetMaterialTextureOffset(track.materials[i], offsets[i], v);
    }
}

}  // namespace

void Vehicle::Draw() {
    Vector3 camera;
    GetCameraPosition(camera);
    const float dx = camera.x - x, dy = camera.y - y, dz = camera.z - z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);

    PushMatrix(MatrixSlotWorld);
    Matrix4 world;
    GetWorldMatrix(world);
    SetWorldMatrix(world);
    DrawShadow(distance);
    const bool wreck = state == kVehicleWreckState;
    const bool darkWreck = wreck && !wreckModel;
    if (darkWreck) {
        EnableLight(0, 0);
        SetAmbientLight(kWreckAmbient);
    }
    SetModelTextureOffsets();
    ModelInstance* instance = nullptr;
    if (wreck && wreckModel) {
        PoseWreckNodes();
        instance = wreckModel;
    } else {
        instance = distance >= TheLevel.vehiclesDetail ? lowDetailModel : detailedModel;
    }
    if (instance && instance->root) instance->DrawTree(NodeWalkChildren);
    if (darkWreck) {
        // The scene's own ambient, as the frame sets it.
        EnableLight(0, 1);
        SetAmbientLight(kSceneAmbient);
    }
    PopMatrix(MatrixSlotWorld);
}

// Flattened along the sun's direction onto the level plane through the
// vehicle, under the World of the vehicle.
void Vehicle::DrawShadow(float cameraDistance) {
    if (!CastsShadow(type) || !(cameraDistance <= ShadowRange(TheBattleSettings.shadowVisibility))) return;
    TerrainGrid* terrain = TheLevel.terrainGrid;
    if (!terrain) return;
    SetTexture(ShadowTexture(type), 0);
    SetTranslucentTextureStates();
    SetMaterial(WhiteMaterial());
    PlaneEquation ground;
    ground.a = 0.0;
    ground.b = 1.0;
    ground.c = 0.0;
    ground.d = -static_cast<double>(y);
    terrain->DrawShadow(TheLevel.shadowDirection, hullBox, ground, heading, kShadowOffset, 1, nullptr);
}

// The wreck's turret and guns as they were when the vehicle was destroyed.
void Vehicle::PoseWreckNodes() {
    const VehicleNodeBinding& nodes = TheVehicleCatalogue.wreckNodes[type];
    PosePitchNode(wreckModel, nodes.gunBase, gunElevation);
    PoseYawNode(wreckModel, nodes.turret, turretAngle);
    PosePitchNode(wreckModel, nodes.mgBase, mgElevation);
    PoseYawNode(wreckModel, nodes.mgMount, mgRotation);
}

void Vehicle::SetModelTextureOffsets() {
    const TypeModelSet& models = TheTypeModels.vehicles[type];
    const std::pair<Model*, const VehicleNodeBinding*> targets[2] = {{models.detailed, &DetailedBinding(*this)},
                                                                     {models.lowDetail, &LowDetailBinding(*this)}};
    for (const auto& [model, binding] : targets) {
        if (!model) continue;
        WriteTrackOffsets(*model, binding->leftTrack, leftTrackOffsets, leftTrackMoving);
        WriteTrackOffsets(*model, binding->rightTrack, rightTrackOffsets, rightTrackMoving);
        if (!binding->hasDigits) continue;
        const int32_t digits[3] = {binding->hundreds, binding->tens, binding->units};
        for (int i = 0; i < 3; ++i) {
            if (digits[i] >= 0) {
                model->SetMaterialTextureOffset(digits[i], static_cast<float>(hullNumber[i]) * kDigitWidth, 0.0f);
            }
        }
    }
}
