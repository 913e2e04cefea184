// The base of everything that lives on the active effect list: particle
// emitters (which also carry the shots in flight) and debris objects.
#pragma once

#include <cstdint>

struct ShotRecord;

enum EffectKind : uint32_t {
    EffectKindEmitter = 0,
    EffectKindDebris = 1,
};

class Effect {
public:
    // ownerSlot is the field of an owner that points to this effect, or null;
    // shot is the projectile the effect carries, or null.
    Effect(uint32_t kind, Effect** ownerSlot, ShotRecord* shot) : kind(kind), ownerSlot(ownerSlot), shot(shot) {}
    // Clears the owner slot, when it still points to this effect: the list
    // deletes auto-delete effects on its own, and the owner's field must not
    // keep a freed effect. The shot is the list's to free.
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One frame: the number of live particles or pieces; below 1 the effect
    // has ended.
    virtual int32_t Update() = 0;

    // For an owner that frees its field before the effect ends: the effect
    // no longer writes to it.
    void Disown() { ownerSlot = nullptr; }

    uint32_t kind;
    uint8_t finished = 0;    // set by the list when it ended without auto-delete
    uint8_t autoDelete = 1;  // the list deletes the effect when it ends
    Effect** ownerSlot;
    ShotRecord* shot;
};
