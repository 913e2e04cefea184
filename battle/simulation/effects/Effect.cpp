// Stand-in bodies until the effects code lands.
#include "battle/simulation/effects/ParticleEmitter.h"

Effect::~Effect() {
    if (ownerSlot && *ownerSlot == this) *ownerSlot = nullptr;
}

ParticleEmitter::ParticleEmitter(Effect** ownerSlot, ShotRecord* shot) : Effect(EffectKindEmitter, ownerSlot, shot) {}

ParticleEmitter::~ParticleEmitter() = default;

int32_t ParticleEmitter::Update() { return 0; }
