// The track-dust and exhaust emitters that every live vehicle carries: one
// slot per dust or exhaust node of the type's detailed model.
#include <string>

#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"

namespace {

constexpr const char* kDustDefinition = kEffectTrackDust;
constexpr const char* kExhaustDefinition = kEffectExhaust;
constexpr const char* kVehicleTextureFolder = "Textures/";

struct EmitterFamily {
    const NodeFamily& nodes;
    std::vector<Effect*>& slots;
    const char* definition;
    const char* name;
};

// The file's effect references of one family: a count and that many
// indices. The battle keeps no saved effects, so they name nothing.
void SkipEffectReferences(ObjectsFileCursor& file, const char* family) {
    const uint32_t count = file.ReadU32();
    if (file.CanHold(count, 4, family, "effect references")) file.Skip(size_t{count} * 4);
}

}  // namespace

void Vehicle::CreateEmitters(ObjectsFileCursor* file) {
    const VehicleNodeBinding& nodes = GetVehicleType(type).nodes;
    EmitterFamily families[] = {
        {nodes.leftDust, leftDustEmitters, kDustDefinition, "left dust list"},
        {nodes.rightDust, rightDustEmitters, kDustDefinition, "right dust list"},
        {nodes.exhausts, exhaustEmitters, kExhaustDefinition, "exhaust list"},
    };
    for (EmitterFamily& family : families) {
        if (file) {
            SkipEffectReferences(*file, family.name);
            if (file->Failed()) return;
        }
        ReleaseEmitterSlots(family.slots);
        if (family.nodes.count == 0 || state == kVehicleWreckState) continue;
        // Sized once: each emitter's owner slot points into the array.
        family.slots.assign(family.nodes.count, nullptr);
        for (uint32_t i = 0; i < family.nodes.count; ++i) {
            if (!family.slots[i]) family.slots[i] = CreateNodeEmitter(family.definition, family.nodes.nodes[i], &family.slots[i]);
        }
    }
}

// A new emitter of the definition with the texture folder "Textures/",
// started at the node's rest placement (origin its row 3, direction its row
// 1) when the definition exists, put on the active effect list with its
// auto-delete left on, and owned through slot. An unknown definition leaves
// the emitter unstarted: it ends at its first update, and the slot hears of
// it.
Effect* Vehicle::CreateNodeEmitter(const char* definition, int32_t node, Effect** slot) {
    ParticleEmitter* emitter = new ParticleEmitter(slot, nullptr);
    if (InitEmitterByName(TheEffectDefinitions.particleSystems, emitter, definition, kVehicleTextureFolder) > 0) {
        Matrix4 at;
        GetRestNodeMatrix(node, at);
        emitter->Start({at.m[12], at.m[13], at.m[14]}, {at.m[4], at.m[5], at.m[6]});
    }
    AddActiveEffect(emitter);
    return emitter;
}

// Each emitter dies out on the effect list once its particles are gone; it
// no longer writes to the slot, which is freed here.
void Vehicle::ReleaseEmitterSlots(std::vector<Effect*>& slots) {
    for (Effect* effect : slots) {
        if (!effect) continue;
        if (effect->kind == EffectKindEmitter) {
            auto* emitter = static_cast<ParticleEmitter*>(effect);
            emitter->stopped = 1;
            emitter->emissionFactor = 0.0f;
        }
        effect->autoDelete = 1;
        effect->Disown();
    }
    slots.clear();
    slots.shrink_to_fit();
}
