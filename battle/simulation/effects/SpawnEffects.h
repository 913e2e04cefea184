// Spawning effects by name or definition, and the debris of destroyed types.
// Everything spawned goes on the active effect list.
#pragma once

#include <cstdint>

#include "battle/simulation/effects/DebrisObject.h"
#include "battle/simulation/effects/ParticleEmitter.h"

// energy -1 keeps the definition's "Energy".
constexpr float kKeepEnergy = -1.0f;
// index -1 takes the base name as it is.
constexpr int32_t kNoEffectIndex = -1;

// An emitter of the system "<base>_<index>" (or "<base>" for index -1), with
// the texture folder of the loaded definitions, "Energy" replaced unless
// energy is -1, started and listed. An unknown name still gives a listed
// emitter with the constructor's values.
ParticleEmitter* SpawnEffect(const char* baseName, int32_t index, const Vector3& origin, const Vector3& direction,
                             Effect** ownerSlot, ShotRecord* shot, float energy);
// The same from a definition; nothing, and null, for a null one.
ParticleEmitter* SpawnEffectFromDef(const ParticleSystemDef* def, const Vector3& origin, const Vector3& direction,
                                    Effect** ownerSlot, ShotRecord* shot, float energy);
// The debris of a map-object type (its destroyed model) or a vehicle type
// (its wreck model): null, with nothing left behind, when the type has no
// such model or no destruction definition.
DebrisObject* SpawnObjectDebris(uint32_t objectType, const Vector3& hitPoint, const Vector3& direction, float energy,
                                const Matrix4& placement, Effect** ownerSlot, ShotRecord* shot);
DebrisObject* SpawnVehicleDebris(uint32_t vehicleType, const Vector3& hitPoint, const Vector3& direction,
                                 float energy, const Matrix4& placement, Effect** ownerSlot, ShotRecord* shot);
// Initialises the emitter from the system of that name with the folder: 1,
// or -1 when there is no such system (the emitter is left as it was).
int32_t InitEmitterByName(const LinkedList<ParticleSystemDef>& list, ParticleEmitter* emitter, const char* name,
                          const char* folder);
