// The active effect list: every effect of the battle and every shot in
// flight, updated once a frame. The list owns its effects.
//
// Stand-in until the active effects land: the list only holds what is added
// and deletes it on removal; nothing updates it yet.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/simulation/effects/Effect.h"

struct ActiveEffectList {
    std::vector<Effect*> slots;
    uint32_t count = 0;
};

extern ActiveEffectList TheActiveEffects;

// Empties the list without deleting anything (the level's setup).
void ClearActiveEffects();
void AddActiveEffect(Effect* effect);
// Removes and deletes every entry (a restart).
void RemoveAllActiveEffects();
