/*
 * Holds the shared soldier lists and works out what shots and blasts do to the soldiers on them.
 * SpawnSoldier puts a soldier on a list, which TestShot and ApplyBlast then walk from the head.
 * The outcome is kept in hit, which works as a latch: once it is no longer SoldierUnhurt, later
 * shots and blasts pass the soldier by. The per-frame update reads hit to choose what he does
 * next.
 */
#include "battle/simulation/infantry/Soldier.h"

#include <cmath>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "engine/geometry/Collision.h"
#include "engine/sound/SoundOutput.h"
#include "platform/crt.h"

InfantryState TheInfantry;
// These are second names for the lists inside TheInfantry, not lists of their own, so
// ResetInfantry empties them too.
SoldierList& TheLevelSoldiers = TheInfantry.levelSoldiers;
SoldierList& TheBazookaMen = TheInfantry.bazookaMen;

namespace {

constexpr uint32_t kMachineGunKind = 4;
constexpr float kLookDistance = 450.0f;
constexpr float kLookStep = 0.0628318530717958f;
constexpr float kHalfPi = 0.5f * kPi;
constexpr float kThrowLift = 5.0f;
constexpr float kThrowLiftSpeed = 4.9f;
constexpr float kThrowSlide = 5.0f;
constexpr int32_t kBloodSystems = 5;
constexpr int16_t kSoldierVolume = 64;

// Straight up, then tilted up toward +x, -x, +z and -z.
constexpr float kTilt = 0.70710678f;
constexpr Vector3 kBloodDirections[kBloodSystems] = {
    {0.0f, 1.0f, 0.0f}, {kTilt, kTilt, 0.0f}, {-kTilt, kTilt, 0.0f}, {0.0f, kTilt, kTilt}, {0.0f, kTilt, -kTilt},
};

}  // namespace

OrientedBox SoldierHitBox(const Soldier& soldier) {
    OrientedBox box{};
    box.centre = {soldier.position.x, soldier.position.y + 0.4f * soldier.height, soldier.position.z};
    box.axis[0] = {1.0f, 0.0f, 0.0f};
    box.axis[1] = {0.0f, 1.0f, 0.0f};
    box.axis[2] = {0.0f, 0.0f, 1.0f};
    box.half_size[0] = 0.15f * soldier.width;
    box.half_size[1] = 0.4f * soldier.height;
    box.half_size[2] = 0.15f * soldier.width;
    return box;
}

void ResetInfantry() {
    TheInfantry.levelSoldiers.DeleteAll();
    TheInfantry.bazookaMen.DeleteAll();
    TheInfantry.playSample = nullptr;
}

int32_t PlaySoldierSample(int32_t sample, const Vector3& at) {
    if (TheInfantry.playSample) return TheInfantry.playSample(sample, at);
    return PlaySampleAt(BattleSoundBank, sample, at.x, at.y, at.z, kSoldierVolume);
}

Soldier::Soldier(const Vector3& at, int32_t walk, const Vector3& walkTarget, MapObject* ownerObject)
    : position(at), startPoint(at), owner(ownerObject) {
    // One draw sets both, so the sprite is square, 142 to 149 units a side.
    width = height = 142.0f + static_cast<float>(crt::rand() % 8);
    // With any other walk flag walkTarget is ignored, and target stays at zero.
    if (walk == 0) {
        animation = kBazookaRunAnimation;
        speed = kBazookaRunSpeed;
        target = walkTarget;
    }
    // The step is a hundredth of a full turn, so the 100 possible draws go once round the circle.
    // Draw 0 looks along +z and draw 25 along +x.
    const float a = static_cast<float>(crt::rand() % 100) * kLookStep - kHalfPi;
    lookVector = {kLookDistance * std::cos(a), 0.0f, -kLookDistance * std::sin(a)};
}

// The mission may hold the soldier (the editor's selection): it hears of
// his removal first.
Soldier::~Soldier() {
    TheBattleEvents().OnRemoved(this);
    delete path;
}

bool Soldier::TestShotHit(const Vector3& start, const Vector3& end, uint32_t kind) {
    if (hit != SoldierUnhurt) return false;
    const Vector3 delta{end.x - start.x, end.y - start.y, end.z - start.z};
    const OrientedBox box = SoldierHitBox(*this);
    float t = 0.0f;
    if (!RayHitsOrientedBox(start.x, start.y, start.z, delta.x, delta.y, delta.z, &box, &t)) return false;
    // t is the fraction of this segment, so a box further along the line is no hit yet. Written as
    // a negation, the test also turns away a NaN.
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    hit = kind == kMachineGunKind ? SoldierHitByBullet : SoldierHitByShot;
    const Vector3 at{start.x + delta.x * t, start.y + delta.y * t, start.z + delta.z * t};
    for (int32_t i = 0; i < kBloodSystems; ++i) {
        SpawnEffect(kEffectSoldierBlood, i + 1, at, kBloodDirections[i], nullptr, nullptr, kKeepEnergy);
    }
    // A shell marks the soldier but returns false, so TestShot goes on and the same shell can hit
    // others on the list.
    return kind == kMachineGunKind;
}

void Soldier::BlastShock(float x, float y, float z, float radiusSquared) {
    if (hit != SoldierUnhurt) return;
    const float dx = position.x - x;
    const float dy = position.y - y;
    const float dz = position.z - z;
    // The caller passes the radius squared, which saves a root: a radius of 10 comes in as 100,
    // and a soldier at exactly 10 is spared.
    if (!(dx * dx + dy * dy + dz * dz < radiusSquared)) return;
    hit = SoldierBlownUp;
    liftBase = BattleTerrainHeight(position.x, position.z);
    lift += kThrowLift;
    liftSpeed = kThrowLiftSpeed;
    // With the ground at 20 and no lift before, he starts the throw at 25.
    position.y = liftBase + lift;
    blastCentre = {x, y, z};
    // Straight below the centre there is no way "away": the soldier is
    // thrown up without sliding.
    const float ground = std::sqrt(dx * dx + dz * dz);
    // The offset is scaled to a length of 5 whatever the distance: 30 and 40 away along x and z
    // gives a slide of 3 and 4.
    slide = ground > 0.0f ? Vector3{dx / ground * kThrowSlide, 0.0f, dz / ground * kThrowSlide} : Vector3{};
}

// The order of the list decides, not the distance along the path: a bullet that crosses two unhurt
// soldiers hits the one nearer the head.
bool SoldierList::TestShot(const Vector3& start, const Vector3& delta, uint32_t kind) {
    const Vector3 end{start.x + delta.x, start.y + delta.y, start.z + delta.z};
    for (Soldier* soldier = head; soldier; soldier = soldier->next) {
        if (soldier->TestShotHit(start, end, kind)) return true;
    }
    return false;
}

void SoldierList::ApplyBlast(float x, float y, float z, float radiusSquared) {
    for (Soldier* soldier = head; soldier; soldier = soldier->next) soldier->BlastShock(x, y, z, radiusSquared);
}

// The list owns the soldier, and the returned pointer is good until he is removed. Being put at
// the head, he is not met by a walk of the list already under way.
Soldier* SpawnSoldier(SoldierList& list, const Vector3& position, int32_t walk, const Vector3& target,
                      MapObject* owner) {
    auto* soldier = new Soldier(position, walk, target, owner);
    soldier->next = list.head;
    list.head = soldier;
    ++list.count;
    return soldier;
}
