#include <new>

#include "battle/simulation/effects/ParticleEmitter.h"

EmitterChain* EmitterChain::Push(EmitterChain* chain, ParticleEmitter* emitter, const Vector3& p, const Vector3& q,
                                 uint8_t keep) {
    if (!emitter) return chain;
    EmitterChain* node = new EmitterChain;
    node->emitter = emitter;
    node->next = chain;
    node->p = p;
    node->q = q;
    node->keep = keep;
    emitter->autoDelete = 0;
    // The list still deletes the emitter when everything is removed at
    // once; the node then hears of it instead of keeping a freed pointer.
    if (!emitter->ownerSlot) emitter->ownerSlot = &node->emitter;
    return node;
}

void EmitterChain::Stop(EmitterChain*& chain) {
    while (chain) {
        EmitterChain* node = chain;
        chain = node->next;
        if (ParticleEmitter* emitter = node->GetEmitter()) {
            emitter->autoDelete = 1;
            emitter->emissionFactor = 0.0f;
            if (emitter->ownerSlot == &node->emitter) emitter->Disown();
        }
        delete node;
    }
}
