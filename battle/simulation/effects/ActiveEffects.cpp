#include "battle/simulation/effects/ActiveEffects.h"

#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/effects/ShotImpacts.h"

ActiveEffectList TheActiveEffects;

namespace {
Effect* SharedEffectSlot = nullptr;
}

void ClearActiveEffects() {
    TheActiveEffects.slots.assign(kActiveEffectSlots, nullptr);
    TheActiveEffects.count = 0;
}

void AddActiveEffect(Effect* effect) {
    if (!effect) return;
    ActiveEffectList& list = TheActiveEffects;
    // The list grows where a fixed store would be overrun: effects end on
    // their own, so it stays bounded in play.
    if (list.count >= list.slots.size()) {
        list.slots.resize(list.slots.empty() ? kActiveEffectSlots : list.slots.size() * 2, nullptr);
    }
    list.slots[list.count++] = effect;
}

void RemoveActiveEffect(uint32_t slot) {
    ActiveEffectList& list = TheActiveEffects;
    if (slot >= list.count) return;
    Effect* effect = list.slots[slot];
    if (effect) {
        if (effect->shot && effect->shot->state == 0) {
            delete effect->shot;
            effect->shot = nullptr;
        }
        delete effect;
    }
    list.slots[slot] = list.slots[list.count - 1];
    list.slots[--list.count] = nullptr;
}

void RemoveAllActiveEffects() {
    while (TheActiveEffects.count > 0) RemoveActiveEffect(0);
}

void UpdateActiveEffects(uint8_t paused) {
    ActiveEffectList& list = TheActiveEffects;
    // By index: updates append secondaries while the walk runs, and the
    // store may move.
    uint32_t i = 0;
    while (i < list.count) {
        Effect* effect = list.slots[i];
        const bool shotInFlight = effect->shot && effect->shot->state == 0;
        if (paused && shotInFlight) {
            ++i;
            continue;
        }
        if (effect->Update() < 1) {
            if (effect->autoDelete) {
                RemoveActiveEffect(i);  // the entry moved into slot i comes next
                continue;
            }
            effect->finished = 1;
        } else if (shotInFlight) {
            // Only an emitter carries a projectile as its first particle.
            auto* carrier = dynamic_cast<ParticleEmitter*>(effect);
            if (carrier && !ResolveShot(*effect->shot, *carrier)) {
                // The shot ended: the carrier goes with it, and the entry
                // moved into slot i comes next.
                RemoveActiveEffect(i);
                continue;
            }
        }
        ++i;
    }
}

void ForgetShooter(const Vehicle* vehicle) {
    if (!vehicle) return;
    ActiveEffectList& list = TheActiveEffects;
    for (uint32_t i = 0; i < list.count; ++i) {
        ShotRecord* shot = list.slots[i] ? list.slots[i]->shot : nullptr;
        if (shot && shot->state == 0 && shot->shooter == vehicle) shot->shooter = nullptr;
    }
}

Effect** GetEffectSlot(int32_t) { return &SharedEffectSlot; }
