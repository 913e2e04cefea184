/*
 * Runs one particle emitter: it gives birth to particles in a fixed pool at a set rate, moves and
 * ages them, and queues the ones in view as billboards. InitFromDef comes first, then Start, then
 * one Update per frame, which emits before it moves and draws. A particle may tow a secondary
 * emitter; the parent steers it through a slot, while the active effect list updates and deletes
 * it. Whichever side ends first must cut that link: the secondary's destructor clears the slot,
 * and the parent disowns the secondary when the particle or the parent itself goes.
 */
#include "battle/simulation/effects/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/text/FlatPrimitives.h"
#include "platform/crt.h"

namespace {

// Billboard flag outside the engine's modes: the particle's position is the
// middle of the bottom edge, so it is lifted by half its height.
constexpr uint32_t kBillboardLiftHalfHeight = 8;

// Draws from 0 to 32767 map to 0 to 1 with both ends included, so the "r - 0.5" terms below span
// -0.5 to 0.5.
float Random01() { return static_cast<float>(crt::rand()) / 32767.0f; }

// The unit vector, or zero for a zero (or not finite) one: a particle then
// starts at rest instead of at NaN.
Vector3 Unit(const Vector3& v) {
    // Squared in double: a component of 1e30 gives 1e60, which would overflow a float.
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    // Written as a negated comparison so that a NaN length is caught as well as zero.
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
}

// v * k, a zero component staying zero whatever k is (no 0 x infinity).
Vector3 Scaled(const Vector3& v, float k) {
    return {v.x == 0.0f ? 0.0f : v.x * k, v.y == 0.0f ? 0.0f : v.y * k, v.z == 0.0f ? 0.0f : v.z * k};
}

}  // namespace

ParticleEmitter::ParticleEmitter(Effect** ownerSlot, ShotRecord* shot) : Effect(EffectKindEmitter, ownerSlot, shot) {
    // Holds for an emitter that gets no definition; InitFromDef replaces the whole set of values,
    // this one included.
    values.texfps = 15;
    // 0 is a valid slot, so "no secondary" needs -1.
    for (Particle& particle : particles) particle.secondarySlot = -1;
}

// The secondaries outlive the parent: stopped, they bear nothing more, and the list removes them
// when their last particles are gone. Disowning is essential, since their destructors would
// otherwise write to slots inside this freed object.
ParticleEmitter::~ParticleEmitter() {
    for (Effect*& slot : secondaries) {
        if (!slot) continue;
        ParticleEmitter* secondary = static_cast<ParticleEmitter*>(slot);
        secondary->stopped = 1;
        secondary->Disown();
        slot = nullptr;
    }
}

void ParticleEmitter::InitFromDef(const ParticleSystemDef* def, const char* folder) {
    if (!def) return;
    // Copies only the numeric base part, so changes made by Start stay in this emitter and do not
    // reach the shared definition.
    values = *def;
    billboardFlags = static_cast<uint32_t>(values.billboardType);
    // A negative total time means that nothing is emitted, so such a secondary is not worth
    // creating.
    hasSecondary = def->secondary && def->secondary->totalTime >= 0 ? 1 : 0;
    textureName = def->textura;
    textureFolder = folder ? folder : "";
    LoadFrames();
    definition = def;
    // A raw pointer that takes no share in the ownership: the definitions must stay loaded as long
    // as this emitter can bear particles.
    secondaryDefinition = def->secondary.get();
}

// Tries the name as it stands first, for a still image, and then as the stem of an animation. With
// neither, frameCount stays 0 and the particles are queued without a texture.
void ParticleEmitter::LoadFrames() {
    frameCount = 0;
    std::fill(std::begin(frames), std::end(frames), nullptr);
    if (textureName.empty()) return;
    const char* folder = textureFolder.c_str();
    if (IDirectDrawSurface7* texture = LoadTexture(folder, textureName.c_str(), nullptr, 0)) {
        frames[frameCount++] = texture;
        return;
    }
    // Numbered frames as long as they load; more than the array holds are
    // left out.
    while (frameCount < kMaxTextureFrames) {
        char number[16];
        // The stem "fire" gives "fire0000.TGA", "fire0001.TGA" and so on. The first number that
        // fails to load ends the animation, even if later ones exist.
        std::snprintf(number, sizeof number, "%04u.TGA", static_cast<unsigned>(frameCount));
        const std::string name = textureName + number;
        IDirectDrawSurface7* texture = LoadTexture(folder, name.c_str(), nullptr, 0);
        if (!texture) break;
        frames[frameCount++] = texture;
    }
}

// Checks the values before anything is emitted. A variation no larger than the life keeps the
// shortest life at half the nominal one or more: 3000 with a variation of 3000 gives 1500 to 4500.
int32_t ParticleEmitter::Start(const Vector3& startOrigin, const Vector3& startDirection) {
    origin = startOrigin;
    direction = Unit(startDirection);
    int32_t result = EmitterStarted;
    if (values.maxParticles < 0) {
        result = EmitterNegativeMaxParticles;
    } else if (values.lifeInitial < 0) {
        result = EmitterNegativeLife;
    } else if (values.lifeVariation > values.lifeInitial) {
        result = EmitterVariationAboveLife;
    } else if (values.loop != 0 && values.loop != 1) {
        result = EmitterBadLoop;
    }
    if (result != EmitterStarted) {
        // It never emits, so it leaves the list at its first update.
        stopped = 1;
        return result;
    }
    if (values.maxParticles > kEmitterPoolSize) values.maxParticles = kMaxParticlesPerStep;
    elapsed = 0.0f;
    // Starts with one full interval in hand, so that the first particle need not wait: a density
    // of 2 gives 500 ms, which pays for one birth in the Emit call below when emissionFactor is 1.
    emissionAccumulator = values.density > 0.0f ? 1000.0f / values.density : 0.0f;
    stopped = 0;
    liveCount = 0;
    Emit();
    return EmitterStarted;
}

void ParticleEmitter::Emit() {
    if (values.totalTime < 0 || values.maxParticles == 0 || stopped) return;
    if (values.totalTime != 0 && elapsed > static_cast<float>(values.totalTime)) return;
    // A density of 0 or less never emits (its interval would be infinite).
    if (!(values.density > 0.0f)) return;
    emissionAccumulator += static_cast<float>(GetFrameTime());
    // Turns the saved time into whole particles and later takes off only the time they cost. At
    // density 100 and factor 1, 23 ms make 2 particles costing 10 ms apiece, and 3 ms are carried
    // to the next frame.
    int32_t count = FloatToInt(static_cast<float>(FloatToInt(emissionAccumulator * values.density * 0.001f)) *
                               emissionFactor);
    // The cost per particle divides by the factor, so a factor of 0 would leave NaN in the
    // accumulator. Clearing it also avoids a burst if emission is turned on again.
    if (emissionFactor == 0.0f) {
        emissionAccumulator = 0.0f;
    } else {
        emissionAccumulator -= static_cast<float>(count) * (1000.0f / values.density / emissionFactor);
    }
    // The limits apply after the time was charged, so births that do not fit are dropped and not
    // made up for later.
    count = std::min({count, values.maxParticles - liveCount, kMaxParticlesPerStep});
    // Kept across the loop: slots passed once are known to be taken, so the pool is scanned at
    // most once per call.
    int32_t search = 0;
    for (int32_t k = 0; k < count; ++k) {
        while (search < kEmitterPoolSize && alive[search]) ++search;
        if (search >= kEmitterPoolSize) break;
        BornParticle(search++);
    }
}

// The random numbers go into named values first, because C++ does not fix the order in which the
// operands of an expression are evaluated, and the use of the shared random sequence would then
// depend on it.
void ParticleEmitter::BornParticle(int32_t slot) {
    // Drawn in this order: life, position, spread, spin.
    const float rLife = Random01();
    const float r1 = Random01(), r2 = Random01(), r3 = Random01();
    const float r4 = Random01(), r5 = Random01(), r6 = Random01();
    const float r7 = Random01();
    // 3000 with a variation of 100 gives lives from 2950 to 3050; Update holds back those above
    // 3000.
    lives[slot] = FloatToInt(static_cast<float>(values.lifeInitial) +
                             static_cast<float>(values.lifeVariation) * (rLife - 0.5f));
    const Vector3& d = direction;
    Particle& particle = particles[slot];
    // Each axis is scattered by the other two parts of the direction, which spreads the births
    // across the line of flight. Straight up, (0, 1, 0), with a radius of 10 gives up to 5 either
    // way in x and z and nothing in y.
    particle.position = {origin.x + (d.y + d.z) * values.radio * (r1 - 0.5f),
                         origin.y + (d.z + d.x) * values.radio * (r2 - 0.5f),
                         origin.z + (d.y + d.x) * values.radio * (r3 - 0.5f)};
    const Vector3 spread{d.x + values.expansive * (r4 - 0.5f), d.y + values.expansive * (r5 - 0.5f),
                         d.z + values.expansive * (r6 - 0.5f)};
    // Brought back to unit length after the spread, so the starting speed is the energy whatever
    // the spread did.
    particle.velocity = Scaled(Unit(spread), values.energy);
    particle.angle = 0.0f;
    particle.spin = values.rotationVelocity + r7 * values.rotationIncrem;
    particle.secondarySlot = -1;
    alive[slot] = 1;
    // Needs the position and velocity set above, and must follow the reset of secondarySlot, which
    // would otherwise erase the slot it assigns.
    if (hasSecondary) StartSecondary(slot);
    ++liveCount;
}

// Searches the slots in a ring from the one after the last given out. If they are all taken, the
// particle simply flies without a secondary.
void ParticleEmitter::StartSecondary(int32_t index) {
    int32_t slot = -1;
    for (int32_t k = 0; k < kSecondarySlots; ++k) {
        const int32_t candidate = (nextSecondarySlot + k) % kSecondarySlots;
        if (!secondaries[candidate]) {
            slot = candidate;
            break;
        }
    }
    if (slot < 0) return;
    // A secondary that died out before its particle left the particle
    // pointing at a slot that is now given away.
    for (int32_t i = 0; i < kEmitterPoolSize; ++i) {
        if (particles[i].secondarySlot == slot) particles[i].secondarySlot = -1;
    }
    nextSecondarySlot = (slot + 1) % kSecondarySlots;
    Particle& particle = particles[index];
    // Passing the slot's address lets the secondary's destructor clear it when the list deletes
    // the secondary.
    ParticleEmitter* secondary = new ParticleEmitter(&secondaries[slot], nullptr);
    secondaries[slot] = secondary;
    secondary->InitFromDef(secondaryDefinition, kSecondaryTextureFolder);
    // Start reduces the direction to unit length, so only the sign of trailFactor matters here:
    // negative points the trail backwards. If Start refuses the values, the secondary is left
    // stopped and ends by itself.
    secondary->Start(particle.position, Scaled(particle.velocity, static_cast<float>(trailFactor)));
    AddActiveEffect(secondary);
    particle.secondarySlot = slot;
}

// Lets go of the secondary without deleting it: its remaining particles play out on the list,
// while the slot is free at once. The slot may already be empty if the secondary ended before the
// particle.
void ParticleEmitter::EndSecondary(int32_t index) {
    const int32_t slot = particles[index].secondarySlot;
    particles[index].secondarySlot = -1;
    if (slot < 0 || !secondaries[slot]) return;
    ParticleEmitter* secondary = static_cast<ParticleEmitter*>(secondaries[slot]);
    secondary->stopped = 1;
    secondary->Disown();
    secondaries[slot] = nullptr;
}

int32_t ParticleEmitter::Update() {
    const uint32_t ms = GetFrameTime();
    const float dt = static_cast<float>(ms) * 0.001f;
    elapsed += static_cast<float>(ms);
    Emit();
    for (int32_t i = 0; i < kEmitterPoolSize; ++i) {
        if (!alive[i]) continue;
        // Until then its age would be negative. Born with 3050 of 3000 at 16 ms a frame, it waits
        // four frames, down to 2986, and still counts as live.
        if (lives[i] > values.lifeInitial) {
            // Born above its life: it waits, unseen, until the rest is left.
            lives[i] -= static_cast<int32_t>(ms);
            continue;
        }
        // MoveParticle only lets the life drop below 0; the slot is released here, one update
        // later, so the particle's last frame still gets drawn.
        if (lives[i] < 0) {
            alive[i] = 0;
            --liveCount;
            EndSecondary(i);
            continue;
        }
        MoveParticle(i, ms, dt);
    }
    return liveCount;
}

void ParticleEmitter::MoveParticle(int32_t i, uint32_t ms, float dt) {
    Particle& particle = particles[i];
    Vector3& v = particle.velocity;
    // A loss of 0.5 over a 0.02 s frame takes 1 percent: a speed of 100 becomes 99.
    if (values.energyLost != 0.0f) {
        v.x -= values.energyLost * v.x * dt;
        v.y -= values.energyLost * v.y * dt;
        v.z -= values.energyLost * v.z * dt;
    }
    // Gravity is added as written, so a positive value lifts the particle and a negative one pulls
    // it down.
    const Vector3 a{extraAcceleration.x, extraAcceleration.y + values.gravity, extraAcceleration.z};
    const float half_dt2 = 0.5f * dt * dt;
    // Uses the velocity from before this frame's acceleration, so it has to come before the
    // velocity update. With v.y 10, a.y -10 and 0.1 s the particle rises 0.95, and v.y then
    // becomes 9.
    const Vector3 displacement{v.x * dt + a.x * half_dt2, v.y * dt + a.y * half_dt2, v.z * dt + a.z * half_dt2};
    particle.position.x += displacement.x;
    particle.position.y += displacement.y;
    particle.position.z += displacement.z;
    v.x += a.x * dt;
    v.y += a.y * dt;
    v.z += a.z * dt;
    particle.angle += particle.spin * dt;
    // One correction per frame is enough as long as the spin stays below a full turn per frame.
    if (particle.angle > 2.0f * kPi) {
        particle.angle -= 2.0f * kPi;
    } else if (particle.angle < 0.0f) {
        particle.angle += 2.0f * kPi;
    }
    // Only this copy is shifted by the camera; the stored position stays relative, and the floor
    // test below works on that one.
    Vector3 drawn = particle.position;
    if (cameraRelative) {
        Vector3 camera;
        GetCameraPosition(camera);
        drawn = {drawn.x + camera.x, drawn.y + camera.y, drawn.z + camera.z};
    }
    if (!(particle.position.y > kParticleFloor)) {
        lives[i] = -1;
    } else {
        if (particle.secondarySlot >= 0) {
            if (Effect* slot = secondaries[particle.secondarySlot]) {
                ParticleEmitter* secondary = static_cast<ParticleEmitter*>(slot);
                // Has the secondary emit from where its particle now is, along or against this
                // frame's movement depending on the sign of trailFactor.
                secondary->origin = particle.position;
                secondary->direction = Scaled(displacement, static_cast<float>(trailFactor));
            }
        }
        lives[i] -= static_cast<int32_t>(ms);
    }
    QueueParticle(i, drawn);
}

int32_t ParticleEmitter::FrameOf(int32_t i) const {
    if (frameCount <= 1) return 0;
    const float age = static_cast<float>(int64_t{values.lifeInitial} - lives[i]);
    // At 15 frames per second an age of 230 ms gives step 3. With three textures that is past the
    // end: the last one, 2, is held, or with texloop it wraps to 0.
    const int32_t step = FloatToInt(age * static_cast<float>(values.texfps) * 0.001f);
    if (step < 0) return 0;
    if (!values.texloop && step >= frameCount) return frameCount - 1;
    return step % frameCount;
}

void ParticleEmitter::QueueParticle(int32_t i, const Vector3& drawn) {
    const float age = static_cast<float>(int64_t{values.lifeInitial} - lives[i]);
    // A life of 0 or less counts as over at once. A particle whose life runs
    // out in this frame is drawn once more, up to a frame's milliseconds past
    // its end: it keeps its final look, since an alpha carried on below the
    // final one would turn negative and wrap round to opaque.
    const float f = values.lifeInitial > 0 ? std::min(age / static_cast<float>(values.lifeInitial), 1.0f) : 1.0f;
    // The growth is made whole before the initial size is added: from 10 to 20 at f 0.33 it is 3,
    // giving 13.
    const int32_t width = FloatToInt(
        static_cast<float>(FloatToInt((values.finalSize[0] - values.initialSize[0]) * f)) + values.initialSize[0]);
    const int32_t height = FloatToInt(
        static_cast<float>(FloatToInt((values.finalSize[1] - values.initialSize[1]) * f)) + values.initialSize[1]);
    // The box reaches the full longer side in each direction, not half of it, which leaves room
    // for rotation: the corner of a turned square lies about 0.71 of a side from the middle.
    const float half = static_cast<float>(std::max(width, height));
    const AxisBox box{drawn.x - half, drawn.y - half, drawn.z - half, drawn.x + half, drawn.y + half, drawn.z + half};
    AxisBox inView;
    TransformBoxToViewSpace(box, inView);
    // Skips the drawing alone; the particle has already moved and aged, so it is in the right
    // state when it comes back into view.
    if (ClassifyViewBox(inView) == FrustumOutside) return;

    Billboard billboard{};
    billboard.flags = billboardFlags;
    billboard.position = drawn;
    if (billboardFlags & kBillboardLiftHalfHeight) billboard.position.y += static_cast<float>(height) / 2.0f;
    billboard.width = static_cast<float>(width);
    billboard.height = static_cast<float>(height);
    billboard.angle = particles[i].angle;
    const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(std::begin(u), std::end(u), billboard.u);
    std::copy(std::begin(v), std::end(v), billboard.v);
    billboard.axis = {0.0f, 1.0f, 0.0f};
    billboard.normal = {0.0f, 0.0f, 1.0f};
    D3DMATERIAL7 material{};
    // Colour and alpha run linearly with f: an alpha from 1 to 0 is 0.75 after a quarter of the
    // life.
    material.diffuse = {values.colorInicial[0] + (values.colorFinal[0] - values.colorInicial[0]) * f,
                        values.colorInicial[1] + (values.colorFinal[1] - values.colorInicial[1]) * f,
                        values.colorInicial[2] + (values.colorFinal[2] - values.colorInicial[2]) * f,
                        values.initialAlpha + (values.finalAlpha - values.initialAlpha) * f};
    IDirectDrawSurface7* texture = frameCount > 0 ? frames[FrameOf(i)] : nullptr;
    QueueBillboard(billboard, texture, material);
}

// Births stop at once, the living particles play out, and then the list deletes the emitter. The
// owner slot stays linked, so an owner's field is cleared at that moment; a pointer kept elsewhere
// is not.
void FadeOutEmitter(ParticleEmitter* emitter) {
    if (!emitter) return;
    emitter->autoDelete = 1;
    emitter->emissionFactor = 0.0f;
}
