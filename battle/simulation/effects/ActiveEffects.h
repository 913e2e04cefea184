// The active effect list: every effect of the battle and every shot in
// flight, updated once a frame. The list owns its effects.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/simulation/effects/Effect.h"
#include "engine/geometry/MathTypes.h"

struct Vehicle;

// A projectile in flight, carried by an emitter whose first particle it is.
struct ShotRecord {
    uint32_t state = 0;  // 0 while in flight
    uint32_t kind = 0;   // ProjectileKind
    Vector3 origin{};    // where it was fired from
    Vector3 position{};  // where it was at the end of the previous frame
    Vehicle* shooter = nullptr;  // null: the default shooter values
};

// The slots a level begins with; the store grows past them.
constexpr uint32_t kActiveEffectSlots = 4096;

struct ActiveEffectList {
    // slots[0 .. count) are the live entries, in no particular order.
    std::vector<Effect*> slots;
    uint32_t count = 0;
};

extern ActiveEffectList TheActiveEffects;

// Empties the list without deleting anything (the level's setup).
void ClearActiveEffects();
void AddActiveEffect(Effect* effect);
// Frees the effect's shot while it is in flight, deletes the effect and
// moves the last entry into its slot.
void RemoveActiveEffect(uint32_t slot);
// Removes every entry (a restart).
void RemoveAllActiveEffects();
// Runs every effect's update. While paused, effects that carry a shot in
// flight stand still. An ended effect is removed when it has auto-delete,
// else marked finished. A shot that flies on is resolved against the
// battlefield, and its carrier removed when it ends there.
void UpdateActiveEffects(uint8_t paused);
// The vehicle is going away: its shots in flight fly on without a shooter
// (the default shooter's values).
void ForgetShooter(const Vehicle* vehicle);
// One shared scratch word, the owner slot of effects whose owner keeps no
// field for them. Every index gives the same word.
Effect** GetEffectSlot(int32_t index);
