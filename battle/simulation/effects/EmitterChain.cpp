#include "battle/simulation/effects/ParticleEmitter.h"

EmitterChain* EmitterChain::Push(EmitterChain* chain, ParticleEmitter* emitter, const Vector3& p, const Vector3& q,
                                 uint8_t keep) {
    if (!emitter) return chain;
    emitter->autoDelete = 0;
    auto* node = new EmitterChain;
    node->emitter = emitter;
    node->next = chain;
    node->p = p;
    node->q = q;
    node->keep = keep;
    return node;
}

void EmitterChain::Stop(EmitterChain*& chain) {
    while (chain) {
        EmitterChain* next = chain->next;
        if (chain->emitter) {
            chain->emitter->autoDelete = 1;
            if (chain->emitter->kind == EffectKindEmitter) chain->GetEmitter()->emissionFactor = 0.0f;
        }
        delete chain;
        chain = next;
    }
}
