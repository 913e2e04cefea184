// The dust each track raises, which depends on the ground under its dust
// points, and the exhaust smoke; and the ground kind the dust is chosen by.
#include <algorithm>
#include <cmath>

#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/images/Image.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

using namespace vehicle_motion;

namespace {

// The track value, either sign, times this gives the emission: 0.04 gives 0.4, and from 0.1 on it
// is capped at 1.
constexpr float kDustPerTrackUnit = 10.0f;
constexpr float kIdleExhaust = 0.3f;

// The dust definition of a ground kind.
const char* DustDefinition(uint8_t kind) {
    // Kind 0 is also what GroundKindAt returns when it finds no ground kind, so such a point
    // raises the water dust.
    switch (kind) {
    case 0: return kEffectTrackDustWater;
    case 1: return kEffectTrackDustRough;
    case 2:
    case 4: return kEffectTrackDustGrassField;
    case 6: return kEffectTrackDust;
    default: return kEffectTrackDustField;
    }
}

// Null for an empty slot and for an effect of another kind, which must not be cast.
ParticleEmitter* EmitterOf(Effect* effect) {
    return effect && effect->kind == EffectKindEmitter ? static_cast<ParticleEmitter*>(effect) : nullptr;
}

// The node's world placement: the vehicle's world matrix, then the node's
// transform in the posed instance.
void NodeWorldMatrix(const Vehicle& vehicle, int32_t node, Matrix4& out) {
    // The push and pop keep the caller's World matrix intact. A node the instance lacks leaves the
    // vehicle's own matrix as the result.
    PushMatrix(MatrixSlotWorld);
    Matrix4 world;
    vehicle.GetWorldMatrix(world);
    SetWorldMatrix(world);
    if (NodeOf(vehicle.detailedModel, node)) vehicle.detailedModel->ApplyNodeTransform(node);
    GetWorldMatrix(out);
    PopMatrix(MatrixSlotWorld);
}

void PlaceAtNode(ParticleEmitter& emitter, const Matrix4& node) {
    // The same rows CreateNodeEmitter starts from: row 3 as origin, row 1 as direction.
    emitter.origin = {node.m[12], node.m[13], node.m[14]};
    emitter.direction = {node.m[4], node.m[5], node.m[6]};
}

}  // namespace

uint8_t GroundKindAt(float x, float z) {
    const Image* image = TheNavGrid.typeImage;
    if (!image || !image->GetPixels() || !BattleTerrain || BattleTerrain->IsEmpty()) return 0;
    // One pixel covers a fifth of a navigation cell: a cellSize of 100 gives 20 ground units per
    // pixel.
    const float cell = static_cast<float>(TheNavGrid.cellSize) * 0.2f;
    if (!(cell > 0.0f)) return 0;
    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(*BattleTerrain, &minX, &minZ, &maxX, &maxZ);
    const int64_t column = FloatToInt((x - minX) / cell);
    const int64_t row = FloatToInt((z - minZ) / cell);
    uint32_t width = 0, height = 0;
    image->GetSize(&width, &height);
    // Image rows run against z, shifted by 2 rows and 4 pixels. With a 256 by 256 image, row 10
    // and column 20 give 248 * 256 + 24 = 63512. The signed 64-bit sum lets a point outside go
    // negative instead of wrapping, so the range test catches it.
    const int64_t index = (static_cast<int64_t>(height) - row + 2) * width + column + 4;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (index <= 0 || index >= pixels) return 0;
    return image->GetPixels()[index];
}

void Vehicle::UpdateTrackDust(float rightValue, float leftValue) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    struct Side {
        const NodeFamily& family;
        std::vector<Effect*>& slots;
        std::vector<uint8_t>& states;
        float value;
    };
    // References, so the loop below changes the vehicle's own slots and states.
    Side sides[2] = {{nodes.leftDust, leftDustEmitters, leftDustState, leftValue},
                     {nodes.rightDust, rightDustEmitters, rightDustState, rightValue}};
    for (Side& side : sides) {
        // The shortest of the four lengths, since the binding and the vehicle's arrays are sized
        // separately.
        const size_t count = std::min({static_cast<size_t>(side.family.count), side.family.nodes.size(),
                                       side.slots.size(), side.states.size()});
        for (size_t i = 0; i < count; ++i) {
            // A slot whose emitter the effect list has deleted stays empty.
            Effect*& slot = side.slots[i];
            if (!slot) continue;
            const int32_t node = side.family.nodes[i];
            Matrix4 at;
            NodeWorldMatrix(*this, node, at);
            // Sampled under the posed node, so one vehicle can raise different dust at different
            // points.
            const uint8_t kind = GroundKindAt(at.m[12], at.m[14]);
            if (kind != side.states[i]) {
                // The old dust dies out on the effect list; the new ground's
                // dust takes the slot.
                if (ParticleEmitter* old = EmitterOf(slot)) FadeOutEmitter(old);
                // Disown must come before the slot is refilled: the old emitter lives on while it
                // fades and would otherwise still write to this slot. The new one gets the slot's
                // address, so the array must not be resized while it is owned.
                slot->Disown();
                slot = CreateNodeEmitter(DustDefinition(kind), node, &slot);
            }
            // Remembered so that an emitter is replaced only when the ground kind changes, not at
            // every update.
            side.states[i] = kind;
            if (ParticleEmitter* emitter = EmitterOf(slot)) {
                // Also moves an emitter created just above from its rest placement to the posed
                // one.
                PlaceAtNode(*emitter, at);
                emitter->emissionFactor = std::fmin(std::fabs(side.value) * kDustPerTrackUnit, 1.0f);
                // Creation leaves auto-delete on. Cleared here, it lets the emitter outlast a
                // standstill, when it emits nothing; ReleaseEmitterSlots sets it again.
                emitter->autoDelete = 0;
            }
        }
    }
    // Goes by the commands, not the speed: a coasting vehicle smokes at the idle rate, one told to
    // turn on the spot at the full rate.
    const bool driven = forward || back || left || right;
    const size_t exhausts = std::min(static_cast<size_t>(nodes.exhausts.count), exhaustEmitters.size());
    for (size_t i = 0; i < exhausts && i < nodes.exhausts.nodes.size(); ++i) {
        ParticleEmitter* emitter = EmitterOf(exhaustEmitters[i]);
        if (!emitter) continue;
        Matrix4 at;
        NodeWorldMatrix(*this, nodes.exhausts.nodes[i], at);
        PlaceAtNode(*emitter, at);
        emitter->emissionFactor = driven ? 1.0f : kIdleExhaust;
        emitter->autoDelete = 0;
    }
}
