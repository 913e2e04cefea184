#include "battle/simulation/effects/DamageModel.h"

#include <cmath>

#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

namespace {

constexpr float kIndestructible = -1.0f;
constexpr float kNoCollisionDamage = -1.0f;
constexpr float kArmourFactor = 5000.0f;
constexpr float kDecrementScale = 0.01f;
constexpr uint32_t kBlindMinMs = 9000;
constexpr uint32_t kBlindMaxMs = 11500;

float Distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Armour by side: front, back, both sides, top; below has none.
float ArmourOn(const PhysicsSet& set, uint32_t side, uint32_t turret) {
    switch (side) {
    case 0: return turret ? set.ArmaduraTorretaFrontal : set.ArmaduraBaseFrontal;
    case 1: return turret ? set.ArmaduraTorretaTras : set.ArmaduraBaseTras;
    case 2:
    case 3: return turret ? set.ArmaduraTorretaLateral : set.ArmaduraBaseLateral;
    case 4: return turret ? set.ArmaduraTorretaSuperior : set.ArmaduraBaseSuperior;
    default: return 0.0f;
    }
}

}  // namespace

float ShotDamage(const ShotRecord& shot, const DamageBlock* block) {
    const PhysicsSet& s = ShooterPhysics(shot);
    const float flown = Distance(shot.position, shot.origin);
    float raw = 0.0f;
    float factor = 1.0f;
    switch (shot.kind) {
    case ProjectileAP:
        raw = s.DanyoAP - flown * s.decrementoAP * kDecrementScale;
        if (block) factor = block->afectaAP;
        break;
    case ProjectileHE:
        raw = s.DanyoHE;
        if (block) factor = block->afectaHE;
        break;
    case ProjectilePH:
        raw = s.DanyoPH;
        if (block) factor = block->afectaPH;
        break;
    case ProjectileHVAP:
        raw = s.DanyoHVAP - flown * s.decrementoHVAP * kDecrementScale;
        if (block) factor = block->afectaAP;
        break;
    case ProjectileMachineGun:
        raw = s.DanyoMachinegun;
        if (block) factor = block->afectaMetralleta;
        break;
    case ProjectileAircraftGun:
    case ProjectileArtillery:
        raw = s.DanyoAvion;
        if (block) factor = block->afectaAvion;
        break;
    case ProjectileGrenade:
        raw = s.DanyoGranada;
        if (block) factor = block->afectaAP;
        break;
    default:
        return 0.0f;
    }
    return block ? raw * factor : raw;
}

const DamageBlock* ObjectDamageBlock(uint32_t objectClass, uint32_t index) {
    if (objectClass > 0xFFFFu || index > 0xFFFFu) return nullptr;
    const ObjectId id = MakeObjectId(objectClass, index);
    if (!IsValidObjectId(id)) return nullptr;
    return TheEffectDefinitions.objects[ObjectTypeIndex(id)].damage;
}

float ObjectShotDamage(uint32_t objectClass, uint32_t index, const ShotRecord& shot, float* phShare) {
    if (phShare) *phShare = 0.0f;
    const DamageBlock* block = ObjectDamageBlock(objectClass, index);
    if (block && block->vida == kIndestructible) return 0.0f;
    if (phShare && shot.kind == ProjectilePH) *phShare = ShooterPhysics(shot).PorcentajePH;
    const float damage = ShotDamage(shot, block);
    // Also catches NaN: no damage rather than a poisoned health.
    return damage > 0.0f ? damage : 0.0f;
}

float VehicleShotDamage(Vehicle& vehicle, const ShotRecord& shot, uint32_t side, uint32_t turret, float* phShare) {
    if (phShare) *phShare = 0.0f;
    if (vehicle.type >= kVehicleTypeCount) return 0.0f;
    const DamageBlock* block = TheEffectDefinitions.vehicles[vehicle.type].damage;
    if (block && block->vida == kIndestructible) return 0.0f;
    float damage = ShotDamage(shot, block);
    if (shot.kind == ProjectilePH) {
        if (phShare) *phShare = ShooterPhysics(shot).PorcentajePH;
        vehicle.blindTimer = static_cast<float>(TheRandomGenerator->Range(kBlindMinMs, kBlindMaxMs)) * 0.001f;
    }
    if (shot.kind != ProjectileHE && shot.kind != ProjectilePH) {
        damage -= ArmourOn(GetVehicleType(vehicle.type).physics, side, turret) * kArmourFactor;
    }
    return damage > 0.0f ? damage : 0.0f;
}

float GetObjectHealth(uint32_t objectClass, uint32_t index) {
    const DamageBlock* block = ObjectDamageBlock(objectClass, index);
    return block ? block->vida : 0.0f;
}

float GetObjectCollisionResistance(uint32_t objectClass, uint32_t index) {
    const DamageBlock* block = ObjectDamageBlock(objectClass, index);
    return block ? block->resistenciaColision : 0.0f;
}

float CollisionDamage(uint32_t objectClass, uint32_t index, Vehicle* vehicle) {
    if (!vehicle || vehicle->type >= kVehicleTypeCount) return 0.0f;
    const float resistance = GetObjectCollisionResistance(objectClass, index);
    if (GetObjectHealth(objectClass, index) == kIndestructible || resistance == kNoCollisionDamage) return 0.0f;
    const PhysicsSet& set = GetVehicleType(vehicle->type).physics;
    if (resistance > set.UmbralColision) return 0.0f;
    float v = vehicle->speed;
    if (set.Vehiculo == VehicleClassTracked) v += set.VelocidadRotacion * vehicle->turnValue;
    const float ms = static_cast<float>(GetFrameTime());
    // The speed in km/h (3.6 x 0.0146627575 x 1000 per unit/ms), by the frame
    // time and the type's collision damage, in the order the figures chain.
    return std::fabs(v) * 3.6f * 0.0146627575f * 1000.0f * ms * set.DanyoColision * 0.001f;
}
