// The particle emitter: runs one particle system, a pool of up to 400
// billboard particles that live, move, grow, fade and animate, each of which
// may trail a secondary emitter of its own. The first particle of a shot's
// carrier is the projectile. Also the emitter chain, the list of long-lived
// emitters that a vehicle or a building keeps.
#pragma once

#include <cstdint>
#include <string>

#include "battle/simulation/effects/Effect.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "engine/geometry/MathTypes.h"
#include "platform/ddraw.h"

constexpr int32_t kEmitterPoolSize = 400;
// The most particles one emission step makes, and what a larger
// "Max_particles" than the pool becomes.
constexpr int32_t kMaxParticlesPerStep = 399;
constexpr int32_t kMaxTextureFrames = 80;
constexpr int32_t kSecondarySlots = 10;
// The folder that secondaries load their textures from.
constexpr const char* kSecondaryTextureFolder = "Textures/";
// At or below this height a particle dies.
constexpr float kParticleFloor = -1000.0f;

// Start's results.
enum EmitterStartResult : int32_t {
    EmitterStarted = 0,
    EmitterNegativeMaxParticles = -2,
    EmitterNegativeLife = -3,
    EmitterVariationAboveLife = -4,
    EmitterBadLoop = -5,
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float angle;
    float spin;
    int32_t secondarySlot;  // -1: none
};

class ParticleEmitter : public Effect {
public:
    // The definition defaults but texfps 15, no texture, auto-delete on.
    explicit ParticleEmitter(Effect** ownerSlot = nullptr, ShotRecord* shot = nullptr);
    // Stops and disowns the secondaries; the base clears the owner slot.
    ~ParticleEmitter() override;

    // Emits, then moves, ages and queues the particles: the live count.
    int32_t Update() override;

    // Copies every value of the definition and its texture name, keeps the
    // folder, loads the frames and remembers the definition (and its
    // secondary, which a particle trails when its "Total_Time" is not
    // negative).
    void InitFromDef(const ParticleSystemDef* def, const char* folder);
    // The texture as named (one frame), else "<name>%04u.TGA" from 0000 while
    // they load, at most 80.
    void LoadFrames();
    // Checks the values, resets the clock and the pool and runs the first
    // emission: EmitterStarted or the failure, after which the emitter never
    // emits and leaves the list at its first update.
    int32_t Start(const Vector3& origin, const Vector3& direction);

    // The numbers of the definition in use.
    ParticleSystemValues values;
    std::string textureName;
    std::string textureFolder;
    Vector3 origin{};
    Vector3 direction{};          // unit, or zero
    Vector3 extraAcceleration{};  // added to (0, "Gravity", 0)
    int32_t frameCount = 0;
    IDirectDrawSurface7* frames[kMaxTextureFrames] = {};
    float elapsed = 0.0f;                // ms since Start
    float emissionAccumulator = 0.0f;    // ms
    uint32_t billboardFlags = 6;
    uint32_t hasSecondary = 0;
    // The owner slots of the secondaries, and where the search begins.
    Effect* secondaries[kSecondarySlots] = {};
    int32_t nextSecondarySlot = 0;
    uint8_t stopped = 0;         // no further emission
    uint8_t cameraRelative = 0;  // particles drawn around the camera
    int32_t trailFactor = -1;    // scales a particle's displacement into its secondary's direction
    float emissionFactor = 1.0f; // 0 stops emission
    int32_t liveCount = 0;
    Particle particles[kEmitterPoolSize] = {};
    int32_t lives[kEmitterPoolSize] = {};  // ms
    uint8_t alive[kEmitterPoolSize] = {};
    const ParticleSystemDef* definition = nullptr;
    const ParticleSystemDef* secondaryDefinition = nullptr;

private:
    void Emit();
    void BornParticle(int32_t slot);
    void StartSecondary(int32_t particle);
    void EndSecondary(int32_t particle);
    void MoveParticle(int32_t index, uint32_t ms, float dt);
    void QueueParticle(int32_t index, const Vector3& drawn);
    int32_t FrameOf(int32_t index) const;
};

// Lets an emitter die out: it stops emitting, and the list deletes it once
// its particles are gone.
void FadeOutEmitter(ParticleEmitter* emitter);

// One node of an owner's chain of long-lived emitters, newest first.
struct EmitterChain {
    // The emitter; also its owner slot when it came without one, so that it
    // reads null once the list has deleted the emitter.
    Effect* emitter = nullptr;
    EmitterChain* next = nullptr;
    Vector3 p{};  // two points in the owner's frame
    Vector3 q{};
    uint8_t keep = 0;

    ParticleEmitter* GetEmitter() const { return static_cast<ParticleEmitter*>(emitter); }

    // Nothing for a null emitter (the chain is returned). Otherwise the
    // owner keeps the emitter: its auto-delete goes off, an emitter without
    // an owner slot gets the node's as its slot, and a new node goes at the
    // front. The new head.
    static EmitterChain* Push(EmitterChain* chain, ParticleEmitter* emitter, const Vector3& p, const Vector3& q,
                              uint8_t keep);
    // Hands every emitter back to the list to die out (auto-delete on,
    // emission factor 0), frees the nodes and empties the chain.
    static void Stop(EmitterChain*& chain);
};
