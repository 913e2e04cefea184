// Shots in flight against the battlefield: each frame's stretch of a
// shell's or bullet's path is tested against the sea, the soldiers, the map
// objects, the vehicles and the ground; where it stops the impact is heard
// and seen, the target is damaged and the blast starts.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

class ParticleEmitter;
struct DamageBlock;
struct ParticleSystemDef;
struct PhysicsSet;
struct ShotRecord;

// What was fired; also the blast's kind (100 the explosion of a destroyed
// thing, which takes no kind factor).
enum ProjectileKind : uint32_t {
    ProjectileAP = 0,
    ProjectileHE = 1,
    ProjectilePH = 2,
    ProjectileHVAP = 3,
    ProjectileMachineGun = 4,
    ProjectileAircraftGun = 5,
    ProjectileArtillery = 6,
    ProjectileGrenade = 7,
};
constexpr uint32_t kProjectileKindCount = 8;
constexpr uint32_t kExplosionKind = 100;

// Which of a damage block's impact system groups a kind spawns.
enum ImpactGroup : uint32_t {
    ImpactGroupMachineGun = 0,  // "Sistema_Impacto_Metralla"
    ImpactGroupShellAP = 1,     // "Sistema_Impacto_Obus_AP"
    ImpactGroupShellHE = 2,     // "Sistema_Impacto_Obus_HE"
    ImpactGroupShellPH = 3,     // "Sistema_Impacto_Obus_PH"
};

struct ProjectileKindInfo {
    ImpactGroup impactGroup;
    int32_t terrainSound;         // a sample of the battle's bank
    const char* terrainSystem;    // "Impacto_tierra" and the kind's suffix
    float PhysicsSet::*blastRadius;  // the shooter's "Radio_Expansiva_*"
};

extern const ProjectileKindInfo kProjectileKinds[kProjectileKindCount];

// The blast radius of a shot without a shooter.
constexpr float kDefaultShotBlastRadius = 130.0f;
// The volume of every impact sound.
constexpr int16_t kImpactVolume = 64;
// Samples of the water: the shell's pair, then the bullet's.
constexpr int32_t kShellSplashSample = 66;
constexpr int32_t kBulletSplashSample = 64;
// The name of the sea model's water node.
constexpr const char* kSeaWaterNode = "agua";

// The physics set of the shot's shooter's type, or the default shooter's.
const PhysicsSet& ShooterPhysics(const ShotRecord& shot);
// The kind's radius in that set; 130 without a shooter, 0 for a kind out
// of range.
float ShotBlastRadius(const ShotRecord& shot);
// The block's five systems of the group (null entries included).
const ParticleSystemDef* const* ImpactSystems(const DamageBlock& block, ImpactGroup group);

// This frame's stretch of the carrier's projectile against the
// battlefield: 1 when the shot flies on (its position moves to the
// projectile's), 0 when it has ended there.
int32_t ResolveShot(ShotRecord& shot, ParticleEmitter& carrier);
// The segment from start by delta against the level's sea model: 1, with the
// splash (or, on another node of the model, the ground's impact) seen and
// heard, when it ends in the sea.
int32_t TestSeaImpact(const Vector3& start, const Vector3& delta, uint32_t kind);

// The block's bullet impact, shell impact or explosion sample at the point
// (volume 64); nothing for a null block or a sample of -1.
void PlayImpactSound(const Vector3& point, const DamageBlock* block);
void PlayShellImpactSound(const Vector3& point, const DamageBlock* block);
void PlayExplosionSound(const Vector3& point, const DamageBlock* block);
