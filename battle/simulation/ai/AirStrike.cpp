// The air-strike aircraft: instead of the AI, each frame an aircraft flies on
// at full power, keeps a safe height over the ground ahead of it and fires
// its strafing run, one shot straight down for every 1000 units flown from
// 2000 to 7000 past the point where it was placed. It never turns: the run
// lies along the course it was given. Also the program-wide shooter record
// of those shots.
#include <cmath>

#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/FramePresentation.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

namespace {

// The height kept over the ground, and the least safe height.
constexpr float kAircraftClearance = 1000.0f;
constexpr float kLeastSafeHeight = 1000.0f;
// The ground ahead that the safe height looks at: a sample every 200 units
// from the aircraft itself to 2000 ahead.
constexpr float kLookAheadStep = 200.0f;
constexpr int32_t kLookAheadSamples = 11;
// Above this margin over the safe height the aircraft sinks.
constexpr float kSinkMargin = 500.0f;
// The climb rate's limit and its changes, units per second per second.
constexpr float kMaxClimbRate = 3000.0f;
constexpr float kSinkAcceleration = 1000.0f;
constexpr float kClimbAcceleration = 2000.0f;
constexpr float kLevelOffRate = 5000.0f;
// The strafing run: a shot per 1000 units flown, from the second thousand,
// six in all.
constexpr float kShotSpacing = 1000.0f;
constexpr int32_t kRunShots = 6;
constexpr int32_t kAircraftGunEffectIndex = 1;

struct GroundBounds {
    bool present = false;
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;

    bool Contains(float x, float z) const {
        return present && x >= minX && x <= maxX && z >= minZ && z <= maxZ;
    }
};

GroundBounds BattleGroundBounds() {
    GroundBounds bounds;
    if (!BattleTerrain || BattleTerrain->IsEmpty()) return bounds;
    bounds.present = true;
    TerrainCutBounds(*BattleTerrain, &bounds.minX, &bounds.minZ, &bounds.maxX, &bounds.maxZ);
    return bounds;
}

}  // namespace

Vehicle& AirStrikeShooter() {
    if (!TheAIGlobals.airStrikeShooter) {
        auto* shooter = new Vehicle();
        shooter->type = kAirStrikeVehicleType;
        shooter->ai.Clear();
        TheAIGlobals.airStrikeShooter = shooter;
    }
    return *TheAIGlobals.airStrikeShooter;
}

namespace {

// The highest of the terrain plus clearance over the samples ahead, from
// 1000; the samples stop at the first that lies off the terrain. An aircraft
// that is itself off the terrain keeps the sea level plus clearance.
float SafeHeight(const Vehicle& aircraft) {
    const GroundBounds bounds = BattleGroundBounds();
    if (!bounds.Contains(aircraft.x, aircraft.z))
        return static_cast<float>(TheLevel.seaLevel) + aircraft.clearance;
    // Forward is minus the third axis; a banked aircraft's axis stays level,
    // but the step is made a unit one so that the samples lie s units ahead.
    float dirX = -aircraft.orientation.m[8];
    float dirZ = -aircraft.orientation.m[10];
    const float length = std::sqrt(dirX * dirX + dirZ * dirZ);
    if (length > 0.0f) {
        dirX /= length;
        dirZ /= length;
    }
    float height = kLeastSafeHeight;
    for (int32_t i = 0; i < kLookAheadSamples; ++i) {
        const float s = kLookAheadStep * static_cast<float>(i);
        const float px = aircraft.x + dirX * s;
        const float pz = aircraft.z + dirZ * s;
        if (!bounds.Contains(px, pz)) break;
        height = std::fmax(height, BattleTerrainHeight(px, pz) + aircraft.clearance);
    }
    return height;
}

// Sinks when well above the safe height, climbs when below it (never past
// it), and otherwise levels off. The climb rate keeps its momentum between
// the three bands, so the height itself is held: a sink that comes into the
// band above the safe height levels off on it rather than carrying on below
// it, and an aircraft below its safe height (a ridge has come into view
// while it was sinking) sinks no further while its rate turns round.
// Without those two limits a sink from the top of a ridge overshoots to a
// few units above the plain behind it.
void ControlHeight(Vehicle& aircraft, float safe, float dt) {
    if (aircraft.y > safe + kSinkMargin) {
        if (aircraft.climbRate > -kMaxClimbRate)
            aircraft.climbRate = std::fmax(aircraft.climbRate - kSinkAcceleration * dt, -kMaxClimbRate);
        aircraft.y = std::fmax(aircraft.y + aircraft.climbRate * dt, safe);
    } else if (aircraft.y < safe) {
        if (aircraft.climbRate < kMaxClimbRate)
            aircraft.climbRate = std::fmin(aircraft.climbRate + kClimbAcceleration * dt, kMaxClimbRate);
        const float climbed = std::fmax(aircraft.y + aircraft.climbRate * dt, aircraft.y);
        aircraft.y = std::fmin(climbed, safe);
    } else {
        const float step = kLevelOffRate * dt;
        if (aircraft.climbRate > 0.0f) aircraft.climbRate = std::fmax(aircraft.climbRate - step, 0.0f);
        else if (aircraft.climbRate < 0.0f) aircraft.climbRate = std::fmin(aircraft.climbRate + step, 0.0f);
        aircraft.y = std::fmax(aircraft.y + aircraft.climbRate * dt, safe);
    }
}

// The shots owed by the distance flown from the home point: none in the
// first 2000, one more for each 1000 after, none at all past 8000 (shots
// still owed then are never fired).
int32_t ShotsOwed(const Vehicle& aircraft) {
    const float flown = Distance2D(aircraft.x, aircraft.z, aircraft.homeX, aircraft.homeZ);
    const int32_t owed = FloatToInt(flown / kShotSpacing) - 1;
    return owed > kRunShots ? 0 : owed;
}

// One shot straight down from the aircraft, with no speed of its own: the
// effect's gravity brings it down. It is the shooter record's, not the
// aircraft's (the shot's flight lets aircraft-gun shots pass through
// aircraft), and raises no noise alert.
void FireAircraftGun(const Vehicle& aircraft) {
    const Vector3 position{aircraft.x, aircraft.y, aircraft.z};
    auto* shot = new ShotRecord;
    shot->state = 0;
    shot->kind = ProjectileAircraftGun;
    shot->origin = position;
    shot->position = position;
    shot->shooter = &AirStrikeShooter();
    SpawnEffect(kEffectAircraftBullet, kAircraftGunEffectIndex, position, Vector3{0.0f, -1.0f, 0.0f}, nullptr, shot,
                0.0f);
}

}  // namespace

void Vehicle::UpdateAircraft() {
    const float dt = static_cast<float>(GetFrameTime()) * 0.001f;
    forward = 1;
    clearance = kAircraftClearance;
    ControlHeight(*this, SafeHeight(*this), dt);
    if (shotsFired < ShotsOwed(*this) && !TheMissionState.paused) {
        ++shotsFired;
        FireAircraftGun(*this);
    }
}
