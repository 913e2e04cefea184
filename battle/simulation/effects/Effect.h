// The base of everything that lives on the active effect list.
//
// Stand-in until the effects code lands: the fields that the vehicles read
// and write, with the ownership rule of the owner slot.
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
    // Clears the owner slot when it still points to this effect, so that the
    // owner's field never keeps a freed effect.
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One frame: the number of live particles or pieces; below 1 the effect
    // has ended.
    virtual int32_t Update() = 0;

    // For an owner that frees its field before the effect ends.
    void Disown() { ownerSlot = nullptr; }

    uint32_t kind;
    uint8_t finished = 0;    // set by the list when it ended without auto-delete
    uint8_t autoDelete = 1;  // the list deletes the effect when it ends
    Effect** ownerSlot;
    ShotRecord* shot;
};
