// The soldiers' weapons: a grenade thrown at the player's vehicle, a
// bazooka man's anti-tank shell, and the line of sight both need.
#include <cmath>

#include "battle/simulation/ai/AISensing.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/infantry/SoldierRules.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

using vehicle_motion::PlayerVehicle;

namespace {

constexpr uint32_t kShellKind = 0;    // AP
constexpr uint32_t kGrenadeKind = 7;  // grenade
constexpr int32_t kAimSpread = 250;
constexpr float kAimHalfSpread = 125.0f;
constexpr float kOutOfReach = 1000.0f;
// The grenade's ballistics: launch speed 1000, gravity 682.
constexpr double kGrenadeSpeed = 1000.0;
constexpr double kGrenadeGravity = 682.0;

uint16_t NextRandom() { return TheRandomGenerator ? TheRandomGenerator->Next() : 0; }

// A point near the player's vehicle, 100 up, scattered by two draws.
Vector3 AimPoint(const Vehicle& player) {
    const float r1 = static_cast<float>(NextRandom() % kAimSpread);
    const float r2 = static_cast<float>(NextRandom() % kAimSpread);
    return {player.x - kAimHalfSpread + r1, player.y + kAimRaise, player.z - kAimHalfSpread + r2};
}

Vector3 Raised(const Vector3& p) { return {p.x, p.y + kSoldierRaise, p.z}; }

// The sight rule of the battlefield: the terrain, the map objects and the
// vehicles but the player's between the two points.
bool LineClear(const Vector3& from, const Vector3& to, const Vehicle& player) {
    return !SightSegmentBlocked(from, to, &player, nullptr);
}

ShotRecord* NewShot(uint32_t kind, const Vector3& from) {
    auto* shot = new ShotRecord;
    shot->kind = kind;
    shot->origin = from;
    shot->position = from;
    shot->shooter = nullptr;  // the default shooter's damage
    return shot;
}

}  // namespace

bool Soldier::HasLineToPlayer() const {
    const Vehicle* player = PlayerVehicle();
    if (!player) return false;
    const Vector3 aim = AimPoint(*player);
    return LineClear(Raised(position), aim, *player);
}

float Soldier::GrenadeElevation(const Vehicle& targetVehicle) const {
    const double dx = static_cast<double>(targetVehicle.x) - position.x;
    const double dz = static_cast<double>(targetVehicle.z) - position.z;
    const double d = std::sqrt(dx * dx + dz * dz);
    // Below one unit the formula divides by (almost) zero.
    if (!(d >= 1.0)) return kOutOfReach;
    const double h = (static_cast<double>(position.y) + kSoldierRaise) - (static_cast<double>(targetVehicle.y) + kAimRaise);
    const double d2 = d * d;
    const double v2 = kGrenadeSpeed * kGrenadeSpeed;
    const double X = d2 - (kGrenadeGravity * kGrenadeGravity) * d2 * d2 / (v2 * v2) + h * d2 * 2.0 * kGrenadeGravity / v2;
    if (!(X >= 0.0)) return kOutOfReach;
    return static_cast<float>(-std::atan((std::sqrt(X) - d) * v2 / (kGrenadeGravity * d2)));
}

void Soldier::ThrowGrenade() {
    const Vehicle* player = PlayerVehicle();
    if (!player) return;
    const Vector3 from = Raised(position);
    const Vector3 aim = AimPoint(*player);
    if (!LineClear(from, aim, *player)) return;
    float ux = player->x - position.x, uz = player->z - position.z;
    const float ground = std::sqrt(ux * ux + uz * uz);
    const float e = GrenadeElevation(*player);
    // Out of reach (or on top of him): he goes through the motions only.
    if (!(ground >= 1.0f) || e == kOutOfReach) return;
    ux /= ground, uz /= ground;
    // The elevation in radians stands as the vertical component.
    const float length = std::sqrt(ux * ux + e * e + uz * uz);
    const Vector3 direction{ux / length, e / length, uz / length};
    SpawnEffect(kEffectGrenade, 1, from, direction, nullptr, NewShot(kGrenadeKind, from), kKeepEnergy);
}

void Soldier::FireBazooka() {
    const Vehicle* player = PlayerVehicle();
    if (!player) return;
    const Vector3 muzzle = Raised(position);
    const Vector3 aim = AimPoint(*player);
    if (!LineClear(muzzle, aim, *player)) return;
    const Vector3 delta{aim.x - muzzle.x, aim.y - muzzle.y, aim.z - muzzle.z};
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    if (!(length > 0.0f)) return;
    PlaySoldierSample(kBazookaShotSample, muzzle);
    const Vector3 direction{delta.x / length, delta.y / length, delta.z / length};
    const float speed = GetVehicleType(0).physics.VelDisparoAP;
    SpawnEffect(kEffectSoldierShell, 1, muzzle, direction, nullptr, NewShot(kShellKind, muzzle), speed);
}
