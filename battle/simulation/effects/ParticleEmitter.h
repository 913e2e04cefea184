// Particle emitters and the chains in which owners keep their long-lived
// emitters.
//
// Stand-in until the effects code lands: an emitter holds only what the
// vehicles read and write (origin, direction, stopped, emission factor) and
// emits nothing; the chain works as it will.
#pragma once

#include <cstdint>

#include "battle/simulation/effects/Effect.h"
#include "engine/geometry/MathTypes.h"

class ParticleEmitter : public Effect {
public:
    explicit ParticleEmitter(Effect** ownerSlot = nullptr, ShotRecord* shot = nullptr);
    ~ParticleEmitter() override;

    // Emits nothing yet: 0, so an emitter on the list ends at once.
    int32_t Update() override;
    // Will check the values and run the first emission; EmitterStarted (0).
    int32_t Start(const Vector3& origin, const Vector3& direction);

    Vector3 origin{};
    Vector3 direction{};
    uint8_t stopped = 0;          // no further emission
    float emissionFactor = 1.0f;  // 0 stops emission
    uint8_t cameraRelative = 0;   // particles drawn around the camera
};

// One node of an owner's chain of long-lived emitters, newest first.
struct EmitterChain {
    Effect* emitter = nullptr;
    EmitterChain* next = nullptr;
    Vector3 p{};  // two points in the owner's frame
    Vector3 q{};
    uint8_t keep = 0;

    ParticleEmitter* GetEmitter() const { return static_cast<ParticleEmitter*>(emitter); }

    // Nothing for a null emitter (the chain is returned). Otherwise the owner
    // keeps the emitter: its auto-delete goes off and a new node goes at the
    // front. The new head.
    static EmitterChain* Push(EmitterChain* chain, ParticleEmitter* emitter, const Vector3& p, const Vector3& q,
                              uint8_t keep);
    // Hands every emitter back to the list to die out (auto-delete on,
    // emission factor 0), frees the nodes and empties the chain.
    static void Stop(EmitterChain*& chain);
};
