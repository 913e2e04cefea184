// Health lost and what follows from it: phosphorus damage spread over time,
// the destruction of a vehicle (explosion, blast, debris, the wreck, the
// score and the objectives), the smoke a damaged vehicle trails, the
// emitters that ride on the hull, and the water that sinks a vehicle.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/Blast.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/sound/SoundOutput.h"

using namespace vehicle_motion;

namespace {

constexpr float kIndestructible = -1.0f;
constexpr int32_t kSilentSample = -1;
constexpr int16_t kSampleVolume = 64;
constexpr float kBlastDelayScale = 1.0f;
constexpr int32_t kSmokeSystems = 5;
constexpr float kDeepWaterDamagePerMs = 10.0f;
constexpr float kDeepWaterDepth = 0.5f;     // of the model's height
constexpr float kShallowWaterDepth = 0.3f;
constexpr float kShallowWaterShare = 0.1f;  // of the health, per second
constexpr float kShallowWaterLeast = 50.0f;

const DamageBlock* DamageOf(const Vehicle& v) {
    return v.type < kVehicleTypeCount ? TheEffectDefinitions.vehicles[v.type].damage : nullptr;
}

VehicleEntry* EntryOf(const Vehicle& v) { return TheObjectWorld ? TheObjectWorld->FindEntryOfVehicle(&v) : nullptr; }

// The node's world placement: the vehicle's placement, then the node's
// transform on the posed detailed model. World is given back.
Matrix4 NodeWorldMatrix(const Vehicle& v, int32_t node) {
    Matrix4 placement;
    v.GetWorldMatrix(placement);
    PushMatrix(MatrixSlotWorld);
    SetWorldMatrix(placement);
    v.detailedModel->ApplyNodeTransform(node);
    Matrix4 out;
    ::GetWorldMatrix(out);
    PopMatrix(MatrixSlotWorld);
    return out;
}

Vector3 Row(const Matrix4& m, int row) { return {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]}; }

Vector3 TransformPoint(const Matrix4& m, const Vector3& p) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// The damage smoke for a health: none from 0.7 of full health up, the
// light smoke above 0.4 of it, the heavy one above 0; the player's vehicle
// has its own two. A type without a damage block, or an indestructible one,
// trails none.
const char* SmokeFor(const Vehicle& v, bool player) {
    const DamageBlock* damage = DamageOf(v);
    if (!damage || !(damage->vida > 0.0f)) return nullptr;
    const float full = damage->vida;
    if (v.health >= 0.7f * full) return nullptr;
    if (v.health > 0.4f * full) return player ? kEffectSoldierDamage1 : kEffectVehicleDamage1;
    if (v.health > 0.0f) return player ? kEffectSoldierDamage2 : kEffectVehicleDamage2;
    return nullptr;
}

bool SameName(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// The exhaust and dust emitters stay with the wreck but stop emitting;
// slots their emitters have left read null and are skipped.
void StopEmitting(std::vector<Effect*>& slots) {
    for (Effect* effect : slots) {
        if (!effect || effect->kind != EffectKindEmitter) continue;
        auto* emitter = static_cast<ParticleEmitter*>(effect);
        emitter->emissionFactor = 0.0f;
        emitter->autoDelete = 0;
    }
}

// A finished, unkept node leaves the chain; its emitter goes back to the
// effect list, which deletes it. A node whose emitter the list has already
// deleted (its slot reads null) goes too.
bool Spent(const EmitterChain& node) {
    const ParticleEmitter* emitter = node.GetEmitter();
    return !emitter || (emitter->finished && node.keep != 1);
}

void FreeNode(EmitterChain* node) {
    if (ParticleEmitter* emitter = node->GetEmitter()) {
        emitter->autoDelete = 1;
        if (emitter->ownerSlot == &node->emitter) emitter->Disown();
    }
    delete node;
}

}  // namespace

// Phosphorus burns on: what is still pending and the new amount are spread
// over the longer of the time left and this hit's time. False when the
// damage is to be taken at once instead: a share that is not positive and
// finite, a time below 1 ms (a share above 1000), or a vehicle without an
// entry to burn on (the rate would be infinite or undefined).
static bool SpreadDamage(Vehicle& v, float amount, float share) {
    if (!std::isfinite(share) || !(share > 0.0f)) return false;
    VehicleEntry* entry = EntryOf(v);
    if (!entry) return false;
    const int32_t time = FloatToInt(1000.0f / share);
    if (time < 1) return false;
    const uint32_t newTime = static_cast<uint32_t>(time);
    const float pending = static_cast<float>(entry->burnTime) * entry->burnRate + amount;
    if (newTime > entry->burnTime) entry->burnTime = newTime;
    entry->burnRate = pending / static_cast<float>(entry->burnTime);
    return true;
}

static void Destroy(Vehicle& v) {
    PushMatrix(MatrixSlotWorld);
    Matrix4 placement;
    v.GetWorldMatrix(placement);
    SetWorldMatrix(placement);
    const Vector3 position{v.x, v.y, v.z};
    const DamageBlock* damage = DamageOf(v);
    if (damage) {
        if (damage->sampleExplosion != kSilentSample)
            PlaySampleAt(BattleSoundBank, damage->sampleExplosion, v.x, v.y, v.z, kSampleVolume);
        Vector3 blastAt = position;
        const int32_t centre = DetailedBinding(v).centre;
        if (NodeOf(v.detailedModel, centre)) {
            const Matrix4 cm = NodeWorldMatrix(v, centre);
            blastAt = Row(cm, 3);
            for (const ParticleSystemDef* system : damage->sistemaExplosion)
                SpawnEffectFromDef(system, blastAt, Row(cm, 1), nullptr, nullptr, kKeepEnergy);
        }
        TheObjectWorldState.excludedObject = nullptr;
        TheObjectWorldState.excludedEntry = nullptr;
        Blast(0, blastAt.x, blastAt.y, blastAt.z, kBlastDelayScale, damage->radioExpansiva, damage->danyoExpansiva,
              kExplosionKind);
        SpawnVehicleDebris(v.type, position, Vector3{0.0f, 1.0f, 0.0f}, damage->energiaExpansiva, placement, nullptr,
                           nullptr);
    }
    v.state = kVehicleWreckState;
    if (v.engineSoundChannel >= 0) StopSample(v.engineSoundChannel);
    if (v.turretSoundChannel >= 0) StopSample(v.turretSoundChannel);
    v.engineSoundChannel = -1;
    v.turretSoundChannel = -1;
    const VehicleEntry* entry = EntryOf(v);
    TheBattleEvents().OnVehicleDestroyed(entry);
    EmitterChain::Stop(v.attachedEffects);
    if (damage) TheMissionState.score += static_cast<uint32_t>(damage->puntuacion);
    TheBattleEvents().RemoveObjectiveTarget(entry);
    StopEmitting(v.exhaustEmitters);
    StopEmitting(v.leftDustEmitters);
    StopEmitting(v.rightDustEmitters);
    PopMatrix(MatrixSlotWorld);
}

void Vehicle::TakeDamage(float amount, float phShare, uint8_t /*byPlayer*/) {
    // An indestructible type starts at -1 health: any damage would destroy it.
    const DamageBlock* damage = DamageOf(*this);
    if (damage && damage->vida == kIndestructible) return;
    // An undefined amount would leave the health undefined for good.
    if (std::isnan(amount)) return;
    if (phShare != 0.0f && SpreadDamage(*this, amount, phShare)) return;
    health -= amount;
    if (health < 0.0f) {
        health = 0.0f;
        // A wreck is destroyed once: it never scores or explodes again.
        if (state != kVehicleWreckState) Destroy(*this);
    }
    UpdateDamageSmoke();
}

void Vehicle::UpdateDamageSmoke() {
    const char* name = SmokeFor(*this, this == PlayerVehicle());
    // Burning and shallow water change the health every frame: renewing the
    // smoke each time would start five emitters a frame.
    if (SameName(name, damageSmoke)) return;
    for (EmitterChain* node = attachedEffects; node; node = node->next) {
        if (node->keep != 1) continue;
        node->keep = 0;
        if (ParticleEmitter* emitter = node->GetEmitter()) emitter->emissionFactor = 0.0f;
    }
    damageSmoke = name;
    const int32_t centre = DetailedBinding(*this).centre;
    if (!name || !NodeOf(detailedModel, centre)) return;
    const Matrix4 cm = NodeWorldMatrix(*this, centre);
    const Vector3 origin = Row(cm, 3);
    const Vector3 direction{cm.m[4], -cm.m[5], cm.m[6]};
    // q lies behind p by the direction, so that W p - W q is the direction
    // turned with the hull, wherever the vehicle stands.
    Vector3 p = origin;
    Vector3 q{origin.x - direction.x, origin.y - direction.y, origin.z - direction.z};
    WorldToLocal(p, q);
    for (int32_t n = 1; n <= kSmokeSystems; ++n) {
        ParticleEmitter* emitter = SpawnEffect(name, n, origin, direction, nullptr, nullptr, kKeepEnergy);
        attachedEffects = EmitterChain::Push(attachedEffects, emitter, p, q, 1);
    }
}

void Vehicle::UpdateAttachedEffects() {
    Matrix4 world;
    GetWorldMatrix(world);
    for (EmitterChain* node = attachedEffects; node; node = node->next) {
        ParticleEmitter* emitter = node->GetEmitter();
        if (!emitter) continue;
        const Vector3 p = TransformPoint(world, node->p);
        const Vector3 q = TransformPoint(world, node->q);
        emitter->origin = p;
        emitter->direction = {p.x - q.x, p.y - q.y, p.z - q.z};
    }
    if (!attachedEffects) return;
    for (EmitterChain* before = attachedEffects; before->next;) {
        EmitterChain* node = before->next;
        if (Spent(*node)) {
            before->next = node->next;
            FreeNode(node);
        } else {
            before = node;
        }
    }
    if (Spent(*attachedEffects)) {
        EmitterChain* head = attachedEffects;
        attachedEffects = head->next;
        FreeNode(head);
    }
}

void Vehicle::CheckDrowning(float waterLevel) {
    // A paused game, and the success countdown that pauses it, must not lose
    // the player's vehicle.
    if (TheMissionState.paused) return;
    // A barge floats: the water that drowns every other vehicle carries it.
    if (ClassOf(*this) == VehicleClassBarge) return;
    const float height = modelBounds.max_y - modelBounds.min_y;
    const float ms = static_cast<float>(FrameMs());
    if (y + kDeepWaterDepth * height < waterLevel) {
        TakeDamage(ms * kDeepWaterDamagePerMs, 0.0f);
    } else if (y + kShallowWaterDepth * height < waterLevel) {
        const float perSecond = std::max(kShallowWaterShare * health, kShallowWaterLeast);
        TakeDamage(ms * perSecond * 0.001f, 0.0f);
    }
}

void Vehicle::WorldToLocal(Vector3& point, Vector3& second) const {
    Vector3* points[2] = {&point, &second};
    for (Vector3* p : points) {
        const Vector3 rel{p->x - x, p->y - y, p->z - z};
        const float* m = orientation.m;
        *p = {rel.x * m[0] + rel.y * m[1] + rel.z * m[2], rel.x * m[4] + rel.y * m[5] + rel.z * m[6],
              rel.x * m[8] + rel.y * m[9] + rel.z * m[10]};
    }
}
