// Stand-in bodies until the effects code lands.
#include "battle/simulation/effects/ParticleEmitter.h"

Effect::~Effect() {
    if (ownerSlot && *ownerSlot == this) *ownerSlot = nullptr;
}

ParticleEmitter::ParticleEmitter(Effect** ownerSlot, ShotRecord* shot) : Effect(EffectKindEmitter, ownerSlot, shot) {}

ParticleEmitter::~ParticleEmitter() = default;

int32_t ParticleEmitter::Update() { return 0; }

int32_t ParticleEmitter::Start(const Vector3& start, const Vector3& towards) {
    origin = start;
    direction = towards;
    return 0;
}
