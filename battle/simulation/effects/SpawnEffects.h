// Spawning effects by name or definition. Everything spawned goes on the
// active effect list.
//
// Stand-in until the emitters land: no system is ever found.
#pragma once

#include <cstdint>

#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"

// Will initialise the emitter from the system of that name with the folder:
// 1, or -1 when there is no such system (the emitter is left as it was).
int32_t InitEmitterByName(const LinkedList<ParticleSystemDef>& list, ParticleEmitter* emitter, const char* name,
                          const char* folder);
