/*
 * Turns a system name, a definition or a destroyed type into a running effect on the active effect
 * list. Both emitter paths end in StartAndList and both debris paths in SpawnDebris, so those two
 * helpers hold the order of set-up. Definitions and the texture folder come from
 * TheEffectDefinitions and models from TheTypeModels, read at the moment of the spawn, so what is
 * loaded by then decides what can be found.
 */
#include "battle/simulation/effects/SpawnEffects.h"

#include <string>

#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/models/Model.h"

namespace {

// The energy is replaced after the definition has filled the values, which would otherwise
// overwrite it, and before Start. The test is for exactly -1: 0 or another negative number does
// replace it.
ParticleEmitter* StartAndList(ParticleEmitter* emitter, const Vector3& origin, const Vector3& direction, float energy) {
    if (energy != kKeepEnergy) emitter->values.energy = energy;
    emitter->Start(origin, direction);
    AddActiveEffect(emitter);
    return emitter;
}

// Both look-ups come before the allocation, so a failure creates and lists nothing. The owner slot
// and the shot are then untouched, and the shot stays with the caller.
DebrisObject* SpawnDebris(const TypeModelSet& models, const char* typeName, const Vector3& hitPoint,
                          const Vector3& direction, float energy, const Matrix4& placement, Effect** ownerSlot,
                          ShotRecord* shot) {
    if (!models.destroyed) return nullptr;
    const DebrisDef* def = FindDebrisDef(TheEffectDefinitions.debrisDefs, MakeDefinitionKey(typeName));
    if (!def) return nullptr;
    DebrisObject* debris = new DebrisObject(ownerSlot, shot);
    debris->physics = def->physics;
    debris->Build(models.destroyed, models.cachoNode, direction, energy, hitPoint, placement);
    AddActiveEffect(debris);
    return debris;
}

}  // namespace

int32_t InitEmitterByName(const LinkedList<ParticleSystemDef>& list, ParticleEmitter* emitter, const char* name,
                          const char* folder) {
    // A null name is looked up as an empty one. The emitter is not touched before the definition
    // is found.
    const ParticleSystemDef* def = FindParticleSystemDef(list, name ? name : "");
    if (!def) return -1;
    emitter->InitFromDef(def, folder);
    return 1;
}

ParticleEmitter* SpawnEffect(const char* baseName, int32_t index, const Vector3& origin, const Vector3& direction,
                             Effect** ownerSlot, ShotRecord* shot, float energy) {
    std::string name = baseName ? baseName : "";
    // The soldiers' blood, for example, passes 1 to 5 and so asks for five systems whose names end
    // in "_1" to "_5".
    if (index != kNoEffectIndex) name += "_" + std::to_string(index);
    ParticleEmitter* emitter = new ParticleEmitter(ownerSlot, shot);
    // An unknown name still runs, with the constructor's values.
    InitEmitterByName(TheEffectDefinitions.particleSystems, emitter, name.c_str(),
                      TheEffectDefinitions.textureFolder.c_str());
    return StartAndList(emitter, origin, direction, energy);
}

ParticleEmitter* SpawnEffectFromDef(const ParticleSystemDef* def, const Vector3& origin, const Vector3& direction,
                                    Effect** ownerSlot, ShotRecord* shot, float energy) {
    // Unlike an unknown name in SpawnEffect, a null definition makes no emitter, so a shot passed
    // along is attached to nothing.
    if (!def) return nullptr;
    ParticleEmitter* emitter = new ParticleEmitter(ownerSlot, shot);
    emitter->InitFromDef(def, TheEffectDefinitions.textureFolder.c_str());
    return StartAndList(emitter, origin, direction, energy);
}

DebrisObject* SpawnObjectDebris(uint32_t objectType, const Vector3& hitPoint, const Vector3& direction, float energy,
                                const Matrix4& placement, Effect** ownerSlot, ShotRecord* shot) {
    // One check guards both tables, as the same number indexes the models and the names. The type
    // is unsigned, so a -1 turned into it is refused as too large.
    if (objectType >= kMapObjectTypeCount) return nullptr;
    return SpawnDebris(TheTypeModels.objects[objectType], kMapObjectTypeNames[objectType], hitPoint, direction,
                       energy, placement, ownerSlot, shot);
}

DebrisObject* SpawnVehicleDebris(uint32_t vehicleType, const Vector3& hitPoint, const Vector3& direction,
                                 float energy, const Matrix4& placement, Effect** ownerSlot, ShotRecord* shot) {
    if (vehicleType >= kVehicleTypeCount) return nullptr;
    return SpawnDebris(TheTypeModels.vehicles[vehicleType], VehicleTypeName(vehicleType), hitPoint, direction,
                       energy, placement, ownerSlot, shot);
}
