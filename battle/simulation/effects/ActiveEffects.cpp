// Stand-in bodies until the active effects land.
#include "battle/simulation/effects/ActiveEffects.h"

ActiveEffectList TheActiveEffects;

void ClearActiveEffects() {
    TheActiveEffects.slots.clear();
    TheActiveEffects.count = 0;
}

void AddActiveEffect(Effect* effect) {
    if (!effect) return;
    TheActiveEffects.slots.push_back(effect);
    TheActiveEffects.count = static_cast<uint32_t>(TheActiveEffects.slots.size());
}

void RemoveAllActiveEffects() {
    for (Effect* effect : TheActiveEffects.slots) delete effect;
    ClearActiveEffects();
}
