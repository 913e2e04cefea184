/*
 * Works out what a flying shot has struck since its last step, then plays the sounds, spawns the
 * particles and deals the blast and damage. ResolveShot spans a segment from the shot's stored
 * position to the carrier's first particle and offers it to the sea, the two infantry groups, and
 * then the nearest of map objects, vehicles and ground. The first test that reports a hit ends the
 * call with 0; a miss moves the stored position forward and returns 1. The object and vehicle
 * handlers share one order: effects, damage computed, exclusion written to TheObjectWorldState,
 * blast, damage applied.
 */
#include "battle/simulation/effects/ShotImpacts.h"

#include <cmath>
#include <cstring>

#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/Blast.h"
#include "battle/simulation/effects/DamageModel.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/sound/SoundOutput.h"
#include "engine/terrain/TerrainCore.h"

// Indexed directly by shot.kind, so the rows must stay in the order of the kind values. The last
// column is a pointer to member: it names which radius to read and is applied later to the
// shooter's own PhysicsSet.
const ProjectileKindInfo kProjectileKinds[kProjectileKindCount] = {
    {ImpactGroupShellAP, 6, kEffectGroundImpact, &PhysicsSet::Radio_Expansiva_AP},
    {ImpactGroupShellHE, 7, kEffectGroundImpactHE, &PhysicsSet::Radio_Expansiva_HE},
    {ImpactGroupShellPH, 8, kEffectGroundImpactPH, &PhysicsSet::Radio_Expansiva_PH},
    {ImpactGroupShellAP, 6, kEffectGroundImpact, &PhysicsSet::Radio_Expansiva_HVAP},
    {ImpactGroupMachineGun, 12, kEffectGroundImpactBullet, &PhysicsSet::Radio_Expansiva_Machinegun},
    {ImpactGroupShellHE, 7, kEffectGroundImpactAircraft, &PhysicsSet::Radio_Expansiva_Avion},
    {ImpactGroupShellHE, 7, kEffectGroundImpactHE, &PhysicsSet::Radio_Expansiva_Avion},
    {ImpactGroupShellAP, 6, kEffectGroundImpact, &PhysicsSet::Radio_Expansiva_Granada},
};

namespace {

// Also the number of entries read from each impact list of a DamageBlock, so those lists must hold
// at least this many.
constexpr int32_t kImpactSystems = 5;
constexpr float kShakeOnHit = 4.0f;
constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The unit direction of a segment; false for one of no or no finite length.
bool UnitOf(const Vector3& delta, Vector3& unit, float& length) {
    length = Length(delta);
    // Written as a negated test so that a NaN length fails too. On failure unit keeps whatever the
    // caller put in it.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    unit = {delta.x / length, delta.y / length, delta.z / length};
    return true;
}

// Null when the shot has no shooter or the shooter's type lies outside the vehicle table. Each
// caller picks its own fallback.
const PhysicsSet* ShooterSet(const ShotRecord& shot) {
    if (!shot.shooter || shot.shooter->type >= kVehicleTypeCount) return nullptr;
    return &GetVehicleType(shot.shooter->type).physics;
}

void PlayAt(const Vector3& point, int32_t sample) {
    PlaySampleAt(BattleSoundBank, sample, point.x, point.y, point.z, kImpactVolume);
}

// The five systems "<base>_1" to "<base>_5" at the point.
void SpawnNumbered(const char* base, const Vector3& point, const Vector3& direction) {
    for (int32_t n = 1; n <= kImpactSystems; ++n) SpawnEffect(base, n, point, direction, nullptr, nullptr, kKeepEnergy);
}

void PlayHitSound(const Vector3& point, const DamageBlock* block, uint32_t kind) {
    if (kind == ProjectileMachineGun) PlayImpactSound(point, block);
    else PlayShellImpactSound(point, block);
}

// Reads no target itself: callers that start a blast first set both excluded fields of
// TheObjectWorldState.
void StartShotBlast(const ShotRecord& shot, const Vector3& point) {
    Blast(0, point.x, point.y, point.z, 1.0f, ShotBlastRadius(shot), ShotDamage(shot, nullptr), shot.kind);
}

const ProjectileKindInfo* KindInfo(uint32_t kind) {
    // The kind is unsigned, so one comparison covers the whole range.
    return kind < kProjectileKindCount ? &kProjectileKinds[kind] : nullptr;
}

// A direction turned into the vehicle's frame (rotation only).
Vector3 DirectionToVehicle(const Vehicle& vehicle, const Vector3& direction) {
    // Dotting with each row applies the transpose, which undoes a pure rotation. With rows
    // (0,0,-1), (0,1,0) and (1,0,0), the world direction (1,0,0) becomes (0,0,1).
    const float* m = vehicle.orientation.m;
    return {Dot(direction, {m[0], m[1], m[2]}), Dot(direction, {m[4], m[5], m[6]}),
            Dot(direction, {m[8], m[9], m[10]})};
}

// A point in the vehicle's frame: its axes are the rows of
// its orientation, its position the origin.
Vector3 PointToVehicle(const Vehicle& vehicle, const Vector3& point) {
    // The position must come off before the rotation. With the rows of the example above and a
    // vehicle at (100,0,50), the point (103,2,50) gives rel (3,2,0) and the result (0,2,3).
    const Vector3 rel{point.x - vehicle.x, point.y - vehicle.y, point.z - vehicle.z};
    return DirectionToVehicle(vehicle, rel);
}

}  // namespace

// Falls back to the catalogue's default set, so callers get a usable reference even for a shot
// without a shooter.
const PhysicsSet& ShooterPhysics(const ShotRecord& shot) {
    const PhysicsSet* set = ShooterSet(shot);
    return set ? *set : TheVehicleCatalogue.DefaultShooterPhysics;
}

// An unknown kind gives 0. A known kind without a usable shooter gives the fixed default radius,
// not one from the catalogue's default set.
float ShotBlastRadius(const ShotRecord& shot) {
    const ProjectileKindInfo* info = KindInfo(shot.kind);
    if (!info) return 0.0f;
    const PhysicsSet* set = ShooterSet(shot);
    // Kind 3, for example, reads Radio_Expansiva_HVAP from the shooter's set.
    return set ? set->*(info->blastRadius) : kDefaultShotBlastRadius;
}

const ParticleSystemDef* const* ImpactSystems(const DamageBlock& block, ImpactGroup group) {
    switch (group) {
    case ImpactGroupMachineGun: return block.sistemaImpactoMetralla;
    case ImpactGroupShellAP: return block.sistemaImpactoObusAP;
    case ImpactGroupShellHE: return block.sistemaImpactoObusHE;
    case ImpactGroupShellPH: return block.sistemaImpactoObusPH;
    }
    // Reached only by a value outside the enumerators. Keeping it out of the switch, with no
    // default label, lets a compiler warn when a new group is left unhandled.
    return block.sistemaImpactoObusAP;
}

// Silent without a damage block or when the sample is -1, the mark for no sound. The two functions
// below follow the same rule.
void PlayImpactSound(const Vector3& point, const DamageBlock* block) {
    if (block && block->sampleImpactoMetralla != -1) PlayAt(point, block->sampleImpactoMetralla);
}

void PlayShellImpactSound(const Vector3& point, const DamageBlock* block) {
    if (block && block->sampleImpactoObus != -1) PlayAt(point, block->sampleImpactoObus);
}

void PlayExplosionSound(const Vector3& point, const DamageBlock* block) {
    if (block && block->sampleExplosion != -1) PlayAt(point, block->sampleExplosion);
}

// Returns 1 once the sea model is struck and its effects are started, else 0. A sea hit starts no
// blast and deals no damage. ResolveShot asks this first, so a hit here is not weighed against the
// distance of other targets.
int32_t TestSeaImpact(const Vector3& start, const Vector3& delta, uint32_t kind) {
    const ProjectileKindInfo* info = KindInfo(kind);
    Model* sea = TheTypeModels.sea;
    if (!info || !sea || !sea->root) return 0;
    // A carrier that did not move has no direction to test along.
    Vector3 direction;
    float length;
    if (!UnitOf(delta, direction, length) || !Finite(start)) return 0;
    ModelNode* node = nullptr;
    float t = 0.0f;
    {
        Matrix4 placement;
        SetIdentityMatrix(placement);
        // Element 13 is the vertical translation, so the identity matrix becomes a plain lift to
        // the level's sea height.
        placement.m[13] = static_cast<float>(TheLevel.seaLevel);
        // Lives only as long as the ray test: the inner block closes before any effect is spawned.
        WorldMatrixScope scope(placement);
        node = sea->RayTest(start, direction, t);
    }
    // The direction is a unit vector, so t is a distance and can be compared with the length of
    // this step. After a step of 30, a hit at t = 45 is still ahead and is left to a later step.
    // The negated test also turns away a NaN.
    if (!node || !(t >= 0.0f) || t > length) return 0;
    const Vector3 point{start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t};
    const char* name = node->GetName();
    // The sea model may hold nodes other than the water. Those get the shot kind's terrain
    // particles and no splash sound.
    if (name && std::strcmp(name, kSeaWaterNode) == 0) {
        const bool bullet = kind == ProjectileMachineGun;
        // The low random bit picks one of two neighbouring samples, so the two splash variants
        // must sit next to each other in the bank.
        const int32_t bit = TheRandomGenerator->Next() & 1;
        PlayAt(point, (bullet ? kBulletSplashSample : kShellSplashSample) + bit);
        SpawnNumbered(bullet ? kEffectWaterImpactBullet : kEffectWaterImpact, point, kUp);
    } else {
        SpawnNumbered(info->terrainSystem, point, kUp);
    }
    return 1;
}

namespace {

// At most one of object, entry and ground is set when NearestHit returns; all unset means a miss.
struct SegmentHits {
    MapObject* object = nullptr;
    ModelNode* objectNode = nullptr;
    Vector3 objectPoint{};
    VehicleEntry* entry = nullptr;
    ModelNode* entryNode = nullptr;
    Vector3 entryPoint{};
    bool ground = false;
    Vector3 groundPoint{};
};

// The nearest of the map objects, the vehicles and the ground: a map object
// first; a vehicle only when strictly nearer; the ground only when strictly
// nearer than either.
// An aircraft gun fires from inside its own aircraft, which may sink onto
// the falling shot, and the shot names the air strikes' shooter record, not
// the aircraft that fired it: so no aircraft-gun shot strikes an aircraft.
bool PassesThrough(const ShotRecord& shot, const Vehicle& vehicle) {
    // The type is checked against the table size before it is used as an index.
    return shot.kind == ProjectileAircraftGun && vehicle.type < kVehicleTypeCount &&
           GetVehicleType(vehicle.type).physics.Vehiculo == VehicleClassAircraft;
}

// With an object at 40, a vehicle at 40 loses the tie, one at 35 replaces the object, and ground
// at 30 then replaces the vehicle. best means nothing until any is true.
SegmentHits NearestHit(const ShotRecord& shot, const Vector3& start, const Vector3& delta) {
    SegmentHits hits;
    float best = 0.0f;
    bool any = false;
    if (ObjectWorld* world = TheObjectWorld) {
        Vector3 point;
        ModelNode* node = nullptr;
        if (MapObject* object = world->RayTestMapObjects(start, delta, &point, &node)) {
            hits.object = object;
            hits.objectNode = node;
            hits.objectPoint = point;
            best = Length(Sub(point, start));
            any = true;
        }
        node = nullptr;
        if (VehicleEntry* entry = world->RayTestVehicles(start, delta, &point, &node, shot.shooter)) {
            const float distance = Length(Sub(point, start));
            if (entry->vehicle && !PassesThrough(shot, *entry->vehicle) && (!any || distance < best)) {
                // Clears the farther object. ResolveShot looks at object before entry, so a
                // leftover would win over the nearer vehicle.
                hits = SegmentHits{};
                hits.entry = entry;
                hits.entryNode = node;
                hits.entryPoint = point;
                best = distance;
                any = true;
            }
        }
    }
    if (BattleTerrain && !BattleTerrain->IsEmpty()) {
        Vector3 point;
        // Takes delta before start, the reverse of the ray tests above.
        if (BattleTerrain->IntersectSegment(delta, start, &point.x, &point.y, &point.z, nullptr, 1)) {
            const float distance = Length(Sub(point, start));
            if (!any || distance < best) {
                hits = SegmentHits{};
                hits.ground = true;
                hits.groundPoint = point;
            }
        }
    }
    return hits;
}

// Without a damage block there is no sound and there are no particles, but the blast and the
// damage still follow.
void HitMapObject(ShotRecord& shot, ParticleEmitter& carrier, MapObject& object, const Vector3& point,
                  const Vector3& delta) {
    const ProjectileKindInfo& info = kProjectileKinds[shot.kind];
    const DamageBlock* block = object.Definition();
    if (block) {
        PlayHitSound(point, block, shot.kind);
        const ParticleSystemDef* const* systems = ImpactSystems(*block, info.impactGroup);
        for (int32_t i = 0; i < kImpactSystems; ++i) {
            SpawnEffectFromDef(systems[i], point, delta, nullptr, nullptr, kKeepEnergy);
        }
    }
    float phShare = 0.0f;
    // Computed before the blast starts and applied after it. The call also fills phShare, which is
    // passed on to TakeDamage.
    const float damage = ObjectShotDamage(object.ObjectClass(), ObjectIdIndex(object.objectId), shot, &phShare);
    // Both fields are written each time so that the target of an earlier hit does not stay
    // excluded.
    TheObjectWorldState.excludedEntry = nullptr;
    TheObjectWorldState.excludedObject = &object;
    StartShotBlast(shot, point);
    if (damage > 0.0f) {
        object.TakeDamage(damage, carrier.origin, carrier.direction, Length(carrier.direction), phShare, 0);
    }
}

// Needs entry.vehicle to be set, which NearestHit has checked before it reports an entry.
void HitVehicle(ShotRecord& shot, VehicleEntry& entry, ModelNode* node, const Vector3& point,
                const Vector3& delta) {
    Vehicle& vehicle = *entry.vehicle;
    // Only the player's own vehicle shakes the view targets, and machine-gun hits are left out.
    if (&entry == PlayerVehicleEntry && shot.kind != ProjectileMachineGun) {
        TheMissionState.shakeATarget = kShakeOnHit;
        TheMissionState.shakeBTarget = kShakeOnHit;
    }
    uint32_t turret = 0;
    // Yields the side struck and fills turret; both feed the damage calculation below.
    const uint32_t side = entry.GetHitSide(&turret, node, point);
    const DamageBlock* block =
        vehicle.type < kVehicleTypeCount ? TheEffectDefinitions.vehicles[vehicle.type].damage : nullptr;
    if (block) {
        PlayHitSound(point, block, shot.kind);
        // Born along the shot's travel, the systems then ride on the hull.
        Vector3 unit{};
        float length;
        // The result can be ignored: unit starts at zero and stays so on failure, which makes q
        // equal to p.
        UnitOf(delta, unit, length);
        const Vector3 p = PointToVehicle(vehicle, point);
        const Vector3 turned = DirectionToVehicle(vehicle, unit);
        // One unit back along the shot's path, so p minus q keeps the direction of travel in the
        // hull's frame as the vehicle turns. With p (0,2,3) and turned (0,0,1), q is (0,2,2).
        const Vector3 q = Sub(p, turned);
        const ParticleSystemDef* const* systems = ImpactSystems(*block, kProjectileKinds[shot.kind].impactGroup);
        for (int32_t i = 0; i < kImpactSystems; ++i) {
            ParticleEmitter* emitter = SpawnEffectFromDef(systems[i], point, delta, nullptr, nullptr, kKeepEnergy);
            // Push returns the new head, which must be stored back or the node is lost. A spawn
            // that gave null leaves the chain as it was.
            vehicle.attachedEffects = EmitterChain::Push(vehicle.attachedEffects, emitter, p, q, 0);
        }
    }
    float phShare = 0.0f;
    const float damage = VehicleShotDamage(vehicle, shot, side, turret, &phShare);
    TheObjectWorldState.excludedObject = nullptr;
    TheObjectWorldState.excludedEntry = &entry;
    StartShotBlast(shot, point);
    if (damage > 0.0f) {
        // The null check on the shooter matters: without it, a shot with no shooter would match a
        // player entry that has no vehicle.
        const bool byPlayer = PlayerVehicleEntry && shot.shooter && shot.shooter == PlayerVehicleEntry->vehicle;
        vehicle.TakeDamage(damage, phShare, byPlayer ? 1 : 0);
    }
}

// Machine-gun rounds make the sound and particles but no blast.
void HitGround(const ShotRecord& shot, const Vector3& point) {
    const ProjectileKindInfo& info = kProjectileKinds[shot.kind];
    if (shot.kind != ProjectileMachineGun) {
        // Ground is no target, so both exclusions are cleared before the blast.
        TheObjectWorldState.excludedObject = nullptr;
        TheObjectWorldState.excludedEntry = nullptr;
        StartShotBlast(shot, point);
    }
    PlayAt(point, info.terrainSound);
    SpawnNumbered(info.terrainSystem, point, kUp);
}

}  // namespace

// Returns 1 while the shot flies on and 0 once it has struck something. The handlers index
// kProjectileKinds without a check of their own and rely on the test made here.
int32_t ResolveShot(ShotRecord& shot, ParticleEmitter& carrier) {
    // A kind no table knows would index past it: such a shot just flies.
    if (!KindInfo(shot.kind) || !carrier.alive[0]) return 1;
    const Vector3 start = shot.position;
    const Vector3 end = carrier.particles[0].position;
    // A projectile gone non-finite hits nothing; its particle dies below
    // the floor and takes the carrier off the list.
    if (!Finite(start) || !Finite(end)) return 1;
    const Vector3 delta = Sub(end, start);
    if (TestSeaImpact(start, delta, shot.kind)) return 0;
    // Infantry is tested only for shots that carry a shooter; the others go straight on to
    // objects, vehicles and ground.
    if (shot.shooter) {
        if (TheLevelSoldiers.TestShot(start, delta, shot.kind)) return 0;
        if (TheBazookaMen.TestShot(start, delta, shot.kind)) return 0;
    }
    const SegmentHits hits = NearestHit(shot, start, delta);
    if (hits.object) {
        HitMapObject(shot, carrier, *hits.object, hits.objectPoint, delta);
        return 0;
    }
    if (hits.entry) {
        HitVehicle(shot, *hits.entry, hits.entryNode, hits.entryPoint, delta);
        return 0;
    }
    if (hits.ground) {
        HitGround(shot, hits.groundPoint);
        return 0;
    }
    // The next segment starts where this one ended, so the steps join without a gap. Only a full
    // miss gets here.
    shot.position = end;
    return 1;
}
