// The AI's per-frame entry point, its state machine frame and the pieces the
// state behaviours share.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/simulation/ai/AIBehaviours.h"
#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/ArtilleryTypes.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainPolygon.h"

namespace {

using vehicle_motion::PlayerVehicle;

// A turret sweep position is held this long.
constexpr float kSweepHold = 2.0f;
// The sweep's side positions, and the search's period: 1.00 to 1.59 s.
constexpr float kSweepAngle = kAIPi / 4.0f;
constexpr float kSightingPeriod = 1.0f;
constexpr float kSightingSpread = 0.01f;
constexpr float kRestoreTurretDelay = 2.0f;
constexpr float kHelpCallDelay = 8.0f;
// The sighting timer's value that asks for an undelayed sighting message.
constexpr float kSearchAtOnce = -1.0f;

constexpr float kBrakeSpeed = 0.3f;
constexpr float kWaypointDetourDistance = 500.0f;

bool IsTowedGun(uint32_t type) { return type == 31 || type == 32; }
bool IsWreck(const Vehicle& v) { return v.state == kVehicleWreckState; }

// Counts a countdown that stops at 0.
void CountDownToZero(float& value, float seconds) {
    // Ends at exactly 0, which the turret sweep tests with ==; a value already negative, such as
    // kSearchAtOnce, is left as it is.
    if (value > 0.0f) {
        value -= seconds;
        if (value < 0.0f) value = 0.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

namespace ai_behaviour {

float FrameSeconds() { return static_cast<float>(GetFrameTime()) * 0.001f; }

uint16_t NextRandom() { return TheRandomGenerator ? TheRandomGenerator->Next() : 0; }

bool InsetBounds(float inset, float& minX, float& minZ, float& maxX, float& maxZ) {
    if (!BattleTerrain) return false;
    TerrainCutBounds(*BattleTerrain, &minX, &minZ, &maxX, &maxZ);
    minX += inset;
    minZ += inset;
    maxX -= inset;
    maxZ -= inset;
    return true;
}

void Brake(Vehicle& v) {
    if (v.speed > kBrakeSpeed) v.back = 1;
    else if (v.speed < -kBrakeSpeed) v.forward = 1;
}

bool PathHasWaypoints(const Vehicle& v) { return v.path && v.path->next; }

void FollowPath(Vehicle& v) {
    if (!PathHasWaypoints(v)) return;
    const Route& first = *v.path->next;
    if (v.DriveTo(first.x, first.z, -1.0f)) v.path->PopFront();
}

// Replaces the path by a route searched in world coordinates, without testing the goal's terrain
// type, and enters Destino with the goal kept.
void RouteDetour(Vehicle& v, float x, float z) {
    std::unique_ptr<Route> route = TheNavGrid.FindRoute(v.x, v.z, x, z, 0, 0);
    // No route is an empty path: "Destino" then decides again.
    delete v.path;
    v.path = route ? route.release() : new Route;
    v.ai.SetState(AIStateDestino);
    v.pathAnswersCall = 0;
    v.goalX = x;
    v.goalZ = z;
}

void WaypointDetour(Vehicle& v) {
    if (!v.currentWaypoint || v.usesPathfinding == 0) return;
    const Route& w = *v.currentWaypoint;
    if (Distance2D(v.x, v.z, w.x, w.z) > kWaypointDetourDistance) RouteDetour(v, w.x, w.z);
}

// Both timers must stand at exactly 0, so whatever counts them down has to stop there. The line of
// fire is tested last, once a shot is otherwise possible.
void FireWhenReady(Vehicle& v, uint8_t machineGun) {
    if (!v.target || v.gunTimer != 0.0f || v.aiShotTimer != 0.0f) return;
    if (!v.HasLineOfFire(*v.target, machineGun)) return;
    if (machineGun) v.AIFireMachineGun();
    else v.AIFireCannon();
}

// True when the target is getting away: it is farther off than its last known place, and the
// greater the distance, the less speed it needs. At 7000 units, 12 units moved in a 20 ms frame
// make 0.6 units per ms, above the 0.5 asked for there.
bool PursuitTest(const Vehicle& v) {
    if (!v.target) return false;
    const Vehicle& t = *v.target;
    if (!(v.chaseMode == 1 || (v.chaseMode == 2 && &t == PlayerVehicle()))) return false;
    const float d = Distance2D(v.x, v.z, t.x, t.z);
    const float d0 = Distance2D(v.x, v.z, v.lastKnownX, v.lastKnownZ);
    // Before the first frame has been timed the target's speed is unknown:
    // it counts as standing.
    const uint32_t ms = GetFrameTime();
    const float speed = ms > 0 ? Distance2D(v.lastKnownX, v.lastKnownZ, t.x, t.z) / static_cast<float>(ms) : 0.0f;
    return d0 < d && ((d > 6000.0f && speed > 0.5f) || (d > 8000.0f && speed > 0.3f) || d > 10000.0f);
}

void Chase(Vehicle& v) {
    if (v.target) v.DriveTo(v.target->x, v.target->z, -1.0f);
}

}  // namespace ai_behaviour

// ---------------------------------------------------------------- the frame

void AIController::Update() {
    if (!owner) return;
    Vehicle& v = *owner;
    const float dt = ai_behaviour::FrameSeconds();
    // A blinded crew does nothing at all; once it sees again it looks
    // around at once.
    if (v.blindTimer > 0.0f) {
        v.blindTimer -= dt;
        // A 0 here makes RunState search on the next frame, as this one ends below.
        if (v.blindTimer < 0.0f) v.sightingTimer = 0.0f;
        return;
    }
    const int32_t vehicleClass = vehicle_motion::ClassOf(v);
    if (vehicleClass == VehicleClassAircraft) {
        v.UpdateAircraft();
        return;
    }
    if (vehicleClass == VehicleClassBarge) return;

    AgeMessages();
    // Runs before the turret's rest because it clears turretRestored while the vehicle fights;
    // otherwise the rest would turn the turret off its target.
    RunState();

    // The turret's rest: forward, or the sweep ahead, right, ahead, left.
    if (!v.turretRestored) return;
    if (v.sweepsTurret == 0) {
        v.AimTurretAt(0.0f);
        v.AimGunElevation(0.0f);
        return;
    }
    if (v.sweepStep > 3) v.sweepStep = 0;
    // Kept within the turret's own range, since the sweep moves on only after AimTurretAt has
    // returned true for the angle.
    const float side = std::min(kSweepAngle, vehicle_motion::PhysicsOf(v).Canyon_maxrotation);
    const float angle = v.sweepStep == 1 ? side : (v.sweepStep == 3 ? -side : 0.0f);
    CountDownToZero(v.sweepTimer, dt);
    if (v.sweepTimer == 0.0f && v.AimTurretAt(angle)) {
        ++v.sweepStep;
        v.sweepTimer = kSweepHold;
    }
}

// One frame of the state machine: counts the timers, searches for an enemy, settles aimX and aimZ,
// runs the state's behaviour with them, then aims and fires. A dormant vehicle leaves before the
// behaviour and does not reach the end, where the last known position is stored.
void AIController::RunState() {
    if (!owner) return;
    Vehicle& v = *owner;
    const float dt = ai_behaviour::FrameSeconds();
    float aimX = v.lastKnownX;
    float aimZ = v.lastKnownZ;

    // Runs just below 0 and stops there, so the behaviours can read a negative timer as run out:
    // 0.01 less a frame of 0.02 s stays at -0.01.
    if (timer >= 0.0f) timer -= dt;
    if (auxTimer >= 0.0f) auxTimer -= dt;
    if (v.sightingTimer != kSearchAtOnce) CountDownToZero(v.sightingTimer, dt);

    // The initial state is entered once, as startTimer is then 0 and fails this test. While the
    // vehicle is dormant the start timer stands still.
    if (v.dormant == 0 && v.startTimer > 0.0f) {
        v.startTimer -= dt;
        if (v.startTimer <= 0.0f) {
            v.startTimer = 0.0f;
            SetState(static_cast<AIState>(v.initialState));
        }
    }

    // The turret returns forward a while after a skirmish ends.
    auto restoreTurretLater = [&] {
        // Reads skirmishing, so it has to be called before that is cleared. A restore message
        // already waiting is not posted again.
        if (v.skirmishing == 1 && !HasMessage(AIMessageRestauraTorreta) && v.turretRestored == 0)
            PostDelayed(AIMessageRestauraTorreta, kRestoreTurretDelay);
    };

    if (v.sightingTimer <= 0.0f) {
        // In Artilleria no search is made, and the else branch clears engaged and skirmishing each
        // time the timer runs out.
        if (state != AIStateArtilleria && v.SearchForEnemy()) {
            v.dormant = 0;
            if (!v.engaged) {
                // Right after a kill the next enemy is taken on at once.
                if (v.sightingTimer == kSearchAtOnce) PostDelayed(AIMessageTeVeo, 0.0f);
                else if (!HasMessage(AIMessageTeVeo)) PostDelayed(AIMessageTeVeo, ReactionDelay());
            }
        } else {
            restoreTurretLater();
            v.engaged = 0;
            v.skirmishing = 0;
        }
        // Also overwrites kSearchAtOnce, so the undelayed sighting holds for one search only.
        v.sightingTimer = kSightingPeriod + static_cast<float>(ai_behaviour::NextRandom() % 60) * kSightingSpread;
    }

    if (v.target && IsWreck(*v.target)) {
        restoreTurretLater();
        v.engaged = 0;
        v.skirmishing = 0;
        v.sightingTimer = kSearchAtOnce;
    }

    if (v.engaged) {
        // One call waits at a time, with its full delay of 8 seconds; when the engagement ends,
        // the waiting call is dropped below.
        if (v.callsForHelp && !HasMessage(AIMessagePideAyuda)) PostDelayed(AIMessagePideAyuda, kHelpCallDelay);
        if (v.target) {
            aimX = v.target->x;
            aimZ = v.target->z;
        } else {
            v.engaged = 0;
        }
    } else {
        DropMessages(AIMessagePideAyuda);
        v.aimMemory[0] = v.aimMemory[1] = -1.0f;
    }

    if (IsArtilleryType(v.type) && state != AIStateArtilleria) SetState(AIStateArtilleria);
    // A dormant vehicle only watches.
    if (v.dormant != 0) return;

    ai_behaviour::RunBehaviour(v, aimX, aimZ);

    if (v.skirmishing && v.target) {
        v.turretRestored = 0;
        const VehicleNodeBinding& nodes = vehicle_motion::DetailedBinding(v);
        // A gun goes before a machine gun: the latter is aimed and fired here only on a vehicle
        // without a gun.
        if (nodes.hasGun) {
            // Towed guns only fire from their own states.
            if (!IsTowedGun(v.type)) {
                v.AimGunAt(*v.target);
                ai_behaviour::FireWhenReady(v, 0);
            }
        } else if (nodes.hasMachineGun) {
            v.AimMachineGunAt(*v.target);
            ai_behaviour::FireWhenReady(v, 1);
        }
    }

    // Stored after the behaviours: PursuitTest takes the target's speed from last frame's position
    // to its current one, and would get 0 if this came first.
    v.lastKnownX = aimX;
    v.lastKnownZ = aimZ;
    v.engagedLastFrame = v.engaged ? 1.0f : 0.0f;
}
