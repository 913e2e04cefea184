// A map object's damage: shots, blasts and burning take its health; a
// phosphorus share spreads the damage over a burn time instead; at 0 the
// object explodes and is destroyed, and a building below half health
// catches fire.
#include <algorithm>
#include <cmath>

#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/Blast.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/sound/SoundOutput.h"

namespace {

// BlastDamage in MapObjectList.cpp compares vida with the same value as a literal, so the two have
// to change together.
constexpr float kIndestructible = -1.0f;
constexpr int32_t kFireSystems = 3;
constexpr int16_t kFireVolume = 64;

// The matrices hold their translation in elements 12 to 14, and RowOne returns elements 4 to 6,
// the placed Y axis, which the effects take as their direction.
Vector3 Translation(const Matrix4& m) { return {m.m[12], m.m[13], m.m[14]}; }
Vector3 RowOne(const Matrix4& m) { return {m.m[4], m.m[5], m.m[6]}; }

// The node placed by the matrix (the World slot is given back).
Matrix4 PlacedNode(Model& model, int32_t node, const Matrix4& placement) {
    Matrix4 placed;
    WorldMatrixScope scope(placement);
    model.ApplyNodeTransform(node);
    // The result has to be copied out here, before scope ends and gives the World slot back.
    GetWorldMatrix(placed);
    return placed;
}

}  // namespace

void MapObject::TakeDamage(float amount, const Vector3& point, const Vector3& direction, float energy, float phShare,
                           uint32_t) {
    // Further damage to a wreck would bring its health to 0 again and run Explode a second time,
    // adding its score twice.
    if (IsDestroyed()) return;
    // The block may be null. Such an object still loses health and can be destroyed, but it has no
    // blast, score or fire.
    const DamageBlock* block = Definition();
    // Indestructible against everything: its health starts at -1, already
    // "spent", so any damage would destroy it.
    if (block && block->vida == kIndestructible) return;
    if (phShare != 0.0f) {
        // The phosphorus burns for 1000 / share ms. A share for which that
        // is no time at all (or not a number) burns at once instead.
        const int32_t burn = std::isfinite(phShare) && phShare > 0.0f ? FloatToInt(1000.0f / phShare) : 0;
        // A share of 0.5 burns for 2000 ms, while a share of 4000 gives 0.25 ms, which counts as
        // no time, so the damage falls through to the immediate path below.
        if (burn >= 1) {
            const uint32_t newTime = std::max(burnTime, static_cast<uint32_t>(burn));
            // Damage still owed from an earlier burn is kept and spread over the longer of the two
            // times. With 1000 ms left at 0.02 per ms (20 points), a new 40 points over 2000 ms
            // gives (20 + 40) / 2000 = 0.03 per ms. The old burnTime is needed here, so it is
            // replaced afterwards.
            burnRate = (static_cast<float>(burnTime) * burnRate + amount) / static_cast<float>(newTime);
            burnTime = newTime;
            return;
        }
    }
    const float oldHealth = health;
    health -= amount;
    if (health <= 0.0f) {
        health = 0.0f;
        Explode(point, direction, energy);
        return;
    }
    // The fire starts on the hit that crosses half health, not on later ones. With vida 200, going
    // from 120 to 90 lights it and 90 to 60 does not. Landing on exactly 100 does not light it,
    // but the next hit does. A blow that takes the last health has already returned through
    // Explode.
    if (block && ObjectClass() == MapObjectClassBuilding && health < block->vida * 0.5f &&
        block->vida * 0.5f <= oldHealth) {
        CatchFire();
    }
}

void MapObject::Explode(const Vector3& point, const Vector3& direction, float energy) {
    const DamageBlock* block = Definition();
    Vector3 way = direction;
    float push = energy;
    if (block) {
        if (block->radioExpansiva > 0.0f) {
            // ApplyBlast passes over excludedObject, so a value left by an earlier blast would
            // wrongly spare that object from this one.
            TheObjectWorldState.excludedObject = nullptr;
            TheObjectWorldState.excludedEntry = nullptr;
            Blast(0, position.x, position.y, position.z, 1.0f, block->radioExpansiva, block->danyoExpansiva,
                  kExplosionKind);
        }
        PlayExplosionSound(point, block);
        for (const ParticleSystemDef* system : block->sistemaExplosion) {
            SpawnEffectFromDef(system, position, RowOne(matrix), nullptr, nullptr, kKeepEnergy);
        }
        TheMissionState.score += static_cast<uint32_t>(block->puntuacion);
        // A non-zero energiaExpansiva replaces the push of the hit, so the object is thrown
        // straight up whatever direction the shot came from.
        if (block->energiaExpansiva != 0.0f) {
            way = Vector3{0.0f, 1.0f, 0.0f};
            push = block->energiaExpansiva;
        }
    }
    Destroy(point, way, push);
}

void MapObject::CatchFire() {
    const int32_t sample = TheRandomGenerator->Next() & 1;
    PlaySampleAt(BattleSoundBank, sample, position.x, position.y, position.z, kFireVolume);
    // The id is checked before it indexes the type tables. The sound has played by then, so an
    // object without a usable model is heard but gets no smoke.
    if (!IsValidObjectId(objectId)) return;
    Model* model = TheTypeModels.objects[TypeIndex()].detailed;
    if (!model) return;
    Matrix4 own;
    SetIdentityMatrix(own);
    for (int32_t node : TheVehicleCatalogue.objectSmoke[TypeIndex()].smokeNodes) {
        if (node < 0 || static_cast<uint32_t>(node) >= model->NodeCount()) continue;
        // The node is placed twice: with the object's matrix for the world spot where the emitters
        // start, and with the identity for the object's own coordinates, which the chain stores.
        const Matrix4 placed = PlacedNode(*model, node, matrix);
        const Matrix4 local = PlacedNode(*model, node, own);
        const Vector3 p = Translation(local);
        const Vector3 up = RowOne(local);
        // q lies one row length below p along the node's Y axis: p (2, 5, 1) with row (0, 1, 0)
        // gives (2, 4, 1).
        const Vector3 q{p.x - up.x, p.y - up.y, p.z - up.z};
        for (int32_t n = 1; n <= kFireSystems; ++n) {
            ParticleEmitter* emitter = SpawnEffect(kEffectBurningHouseSmoke, n, Translation(placed), RowOne(placed),
                                                   nullptr, nullptr, kKeepEnergy);
            // Push gets the present chain and its result is stored back, so links already in smoke
            // stay owned by the object.
            smoke = EmitterChain::Push(smoke, emitter, p, q, 1);
        }
    }
}
