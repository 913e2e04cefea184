// Sensing: the sight test, the enemy search and the line of fire.
#include "battle/simulation/ai/AISensing.h"

#include <algorithm>
#include <cmath>

#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/AINodes.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/terrain/TerrainCore.h"

using vehicle_motion::PhysicsOf;
using vehicle_motion::PlayerVehicle;

namespace {

constexpr float kSightRaise = 100.0f;
// Hits within this distance of the end do not block, since the segment ends at the other vehicle's
// own position.
constexpr float kSightEndMargin = 10.0f;
// Indexed by sightClass + 1, moved one down or up by the difficulty.
constexpr float kSightFactors[5] = {0.3f, 0.6f, 0.9f, 1.1f, 1.3f};

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// Projects the hit onto the segment, with t its share of the length. On a segment of 1000 a hit at
// 985 blocks and one at 995 does not.
bool SightBlockedAt(const Vector3& start, const Vector3& end, const Vector3& hit) {
    const Vector3 segment = Minus(end, start);
    const float lengthSquared = Dot(segment, segment);
    // Start and end coincide, so nothing can lie between them, and the division below would be by
    // 0.
    if (!(lengthSquared > 0.0f)) return false;
    const float length = std::sqrt(lengthSquared);
    const float t = Dot(Minus(hit, start), segment) / lengthSquared;
    return t > 0.0f && t * length < length - kSightEndMargin;
}

// Tests terrain, then map objects, then vehicles, and stops at the first that blocks. The vehicle
// skip is left out of the ray test, and a hit on other does not count as blocking.
bool SightSegmentBlocked(const Vector3& start, const Vector3& end, const void* skip, const void* other) {
    const Vector3 delta = Minus(end, start);
    if (BattleTerrain && !BattleTerrain->IsEmpty()) {
        Vector3 hit{};
        if (BattleTerrain->IntersectSegment(delta, start, &hit.x, &hit.y, &hit.z, nullptr, 0) &&
            SightBlockedAt(start, end, hit))
            return true;
    }
    if (!TheObjectWorld) return false;
    Vector3 hit{};
    if (TheObjectWorld->RayTestMapObjects(start, delta, &hit, nullptr) && SightBlockedAt(start, end, hit))
        return true;
    const VehicleEntry* entry =
        TheObjectWorld->RayTestVehicles(start, delta, &hit, nullptr, static_cast<const Vehicle*>(skip));
    if (entry && entry->vehicle != other && SightBlockedAt(start, end, hit)) return true;
    return false;
}

// g is the size of the angle in radians between the look direction and the other vehicle. Its
// bands end at about 23, 40 and 92 degrees, and the last one covers everything behind.
float Vehicle::ViewDistance(float g) const {
    const PhysicsSet& physics = PhysicsOf(*this);
    float distance;
    if (g < 0.4f) distance = physics.Distvista1;
    else if (g < 0.7f) distance = physics.Distvista2;
    else if (g < 1.6f) distance = physics.Distvista3;
    else distance = physics.Distvista4;
    distance = static_cast<float>(FloatToInt(distance));
    int64_t index = static_cast<int64_t>(sightClass) + 1;
    if (TheBattleSettings.difficulty == DifficultyEasy) index -= 1;
    else if (TheBattleSettings.difficulty >= DifficultyHard) index += 1;
    // With sightClass 1 at the middle difficulty the index is 2, so a distance of 1000 becomes
    // about 900. An index outside the table leaves the distance unscaled.
    if (index >= 0 && index <= 4) distance = static_cast<float>(FloatToInt(distance * kSightFactors[index]));
    return distance;
}

bool Vehicle::CanSee(const Vehicle& other) const {
    if (&other == this) return false;
    // The look direction is the turret's: the heading turned into a bearing, less the turret
    // angle.
    return CanSeeAlong(other, heading + kAIHalfPi - turretAngle);
}

bool Vehicle::CanSeeAlong(const Vehicle& other, float lookBearing) const {
    float d = Distance2D(x, z, other.x, other.z);
    if (d == 0.0f) d = 0.0001f;
    // Wrapping makes a difference of 350 degrees count as 10, so the view does not break where
    // bearings jump from a full turn to 0.
    const float g = std::fabs(WrapAngle(lookBearing - BearingOf(x, z, other.x, other.z, d)));
    // The distance test comes before the ray tests, so a vehicle out of range costs no tracing.
    if (!(ViewDistance(g) > d)) return false;
    const Vector3 start{x, y + kSightRaise, z};
    const Vector3 end{other.x, other.y, other.z};
    return !SightSegmentBlocked(start, end, this, &other);
}

bool Vehicle::SearchForEnemy() {
    if (!TheObjectWorld) return false;
    const Vehicle* player = PlayerVehicle();
    const int32_t ownSide = GetVehicleType(type).side;
    const float turretBearing = heading + kAIHalfPi - turretAngle;
    bool found = false;
    Vehicle* best = nullptr;
    int32_t bestScore = 0;
    for (VehicleEntry* entry = TheObjectWorld->vehicleEntries.head; entry; entry = entry->next) {
        Vehicle* candidate = entry->vehicle;
        if (!candidate || candidate == this || candidate->state == kVehicleWreckState) continue;
        const VehicleType& candidateType = GetVehicleType(candidate->type);
        bool enemy = candidateType.side != ownSide;
        // A player who drives a German vehicle passes among the Germans
        // until he gives himself away; the Allies never shoot at him.
        if (candidate == player && candidateType.side != 0)
            enemy = ownSide != 0 && candidate->revealed;
        // The sight test stands last because it is the costly one.
        if (!enemy || !CanSee(*candidate)) continue;
        found = true;
        const float d = Distance2D(x, z, candidate->x, candidate->z);
        const float g = WrapAngle(BearingOf(x, z, candidate->x, candidate->z, d) - turretBearing);
        // The present target gets 11 points instead of 1, which keeps the vehicle from changing
        // targets over small differences. Nearness adds up to 10: at a distance of 4000 the term
        // is 4 - 10 = -6, and subtracting it adds 6. Beyond 10000 distance makes no further
        // difference.
        const int32_t score = (candidate == target ? 11 : 1) + candidateType.targetValue -
                              FloatToInt(std::min(d, 10000.0f) * 0.001f - 10.0f) +
                              FloatToInt(10.0f - std::max(0.0f, g) * 10.0f / kAIPi);
        // On equal scores the earlier entry of the vehicle list wins.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    // When nothing is seen the old target is kept, so the return value, not target, tells whether
    // an enemy is in sight.
    if (found) target = best;
    return found;
}

// Follows the barrel's present direction, not the direct line to the target: a barrel that has not
// yet turned far enough gives false even with the target in the open.
bool Vehicle::HasLineOfFire(const Vehicle& targetVehicle, uint8_t machineGun) {
    const VehicleNodeBinding& nodes = GetVehicleType(type).nodes;
    const int32_t barrel = machineGun ? nodes.machineGun : nodes.gun;
    Vector3 position, direction;
    // BarrelPose must succeed before position and direction are read, as they are not set until
    // then.
    if (barrel < 0 || !BarrelPose(*this, barrel, position, direction) || !TheObjectWorld) return false;
    const float dx = targetVehicle.x - position.x, dy = targetVehicle.y - position.y, dz = targetVehicle.z - position.z;
    const float reach = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The direction has unit length, so the ray is as long as the distance from the barrel to the
    // target's position.
    const Vector3 delta{direction.x * reach, direction.y * reach, direction.z * reach};
    Vector3 hit{};
    const VehicleEntry* entry = TheObjectWorld->RayTestVehicles(position, delta, &hit, nullptr, this);
    // Another vehicle returned by the ray test gives false, so the shot is held back.
    return entry && entry->vehicle == &targetVehicle;
}
