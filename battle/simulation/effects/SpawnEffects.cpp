// Stand-in bodies until the emitters land.
#include "battle/simulation/effects/SpawnEffects.h"

int32_t InitEmitterByName(const LinkedList<ParticleSystemDef>&, ParticleEmitter*, const char*, const char*) {
    return -1;
}
