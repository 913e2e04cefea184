// What a vehicle does in each AI state, one frame at a time.
#include "battle/simulation/ai/AIBehaviours.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/vehicles/VehicleMotion.h"

namespace ai_behaviour {

namespace {

using vehicle_motion::PlayerVehicle;

// The cap given to DriveTo when the speed is not to be limited. Real caps must therefore not be
// negative.
constexpr float kNoCap = -1.0f;
// A follower or an ambulance closes up to this distance of its partner.
constexpr float kPartnerCloseDistance = 500.0f;
// The point it drives to lies this far from the partner, along +(sin h, cos h).
constexpr float kPartnerOffset = 350.0f;
// A follower this close to its leader keeps to the leader's speed.
constexpr float kConvoyCapDistance = 2000.0f;
// Lets a follower go slightly faster than its leader, so that the gap can close.
constexpr float kConvoySpeedMargin = 0.1f;
constexpr float kHomeDistance = 500.0f;
constexpr float kHomeHeadingTolerance = 0.2f;
constexpr float kRepairHealthBelow = 70.0f;
// A machine-gun attacker farther than this from its target closes in.
constexpr float kMachineGunReach = 3000.0f;
constexpr float kLookAngle = kAIPi / 3.0f;

// The wandering: tries a frame, the spread of a goal and its margin.
constexpr int kWanderTries = 101;
// A draw modulo this, less the half span, moves each coordinate by -5000 to 4999.
constexpr uint16_t kWanderSpan = 10000;
constexpr float kWanderHalfSpan = 5000.0f;
constexpr float kWanderInset = 2000.0f;

// The flight: the distance of its goal, the margin, the shortest goal.
constexpr float kFleeDistance = 5000.0f;
constexpr float kFleeInset = 1000.0f;
// When the map's edge cuts the flight shorter than this, the vehicle runs the other way.
constexpr float kFleeShortest = 2000.0f;
constexpr float kFleeContactTimer = 15.0f;
constexpr float kFleeReplanTimer = 15.0f;
constexpr float kFleeWaitTimer = 20.0f;
// A threat closer than this has no direction of its own.
constexpr float kFleeSameSpot = 1.0f;

bool IsWreck(const Vehicle& v) { return v.state == kVehicleWreckState; }

// If the bounds are crossed, the high one wins.
float Clamped(float value, float low, float high) { return std::min(std::max(value, low), high); }

// The route's head is no waypoint itself; the first one follows it.
Route* FirstWaypoint(const Vehicle& v) { return v.patrolRoute ? v.patrolRoute->next : nullptr; }

uint32_t WaypointCount(const Vehicle& v) { return v.patrolRoute ? v.patrolRoute->Count() : 0; }

// Waypoint k of the patrol route, counted from 1.
Route* Waypoint(const Vehicle& v, uint32_t k) { return v.patrolRoute ? v.patrolRoute->Advance(k) : nullptr; }

// Mode 1 searches for any lost target, mode 2 only for the player; with other values the vehicle
// gives up and decides anew.
bool LostContactGoesSearching(const Vehicle& v) {
    return v.searchMode == 1 || (v.searchMode == 2 && v.target == PlayerVehicle());
}

// Drives to the point beside the partner where a column's next vehicle (or
// an ambulance) belongs.
void DriveBehindPartner(Vehicle& v, const Vehicle& partner, float cap) {
    // Vehicles travel along -(sin h, cos h), so the plus sign puts the point behind the partner.
    // At heading 0 the partner drives towards -z and the point lies 350 units towards +z.
    v.DriveTo(partner.x + kPartnerOffset * std::sin(partner.heading),
              partner.z + kPartnerOffset * std::cos(partner.heading), cap);
}

// ---------------------------------------------------------------- patrols

void Patrol(Vehicle& v) {
    // Modes 0 and 1 walk the list, mode 2 draws any waypoint, and mode 3 alternates between the
    // first one and a random other. An empty currentWaypoint means the patrol begins or the list
    // has run out; that frame only picks the waypoint, and DriveTo starts on the next.
    const int32_t mode = v.patrolMode;
    if (mode < 0 || mode > 3) return;
    if (!v.currentWaypoint) {
        // Reversing at each restart makes mode 1 go back and forth: a route A, B, C is driven as
        // C, B, A, then A, B, C, and so on.
        if (mode == 1 && FirstWaypoint(v)) {
            // The vehicle owns its route through a raw pointer, so ownership passes through
            // Reversed and the result must be stored back.
            std::unique_ptr<Route> route(v.patrolRoute);
            v.patrolRoute = Route::Reversed(std::move(route)).release();
        }
        v.currentWaypoint = FirstWaypoint(v);
        if (!v.currentWaypoint) {
            v.ai.SetState(AIStateParado);
            return;
        }
    } else if (v.DriveTo(v.currentWaypoint->x, v.currentWaypoint->z, kNoCap)) {
        bool leftFirst = false;
        const uint32_t count = WaypointCount(v);
        switch (mode) {
            case 0:
            case 1:
                v.currentWaypoint = v.currentWaypoint->next;
                break;
            case 2:
                // Waypoints count from 1, hence the + 1. The draw may give the present waypoint
                // again.
                v.currentWaypoint = Waypoint(v, NextRandom() % count + 1);
                break;
            default:
                if (v.currentWaypoint == FirstWaypoint(v)) {
                    leftFirst = true;
                    // With one waypoint there is nothing to draw: it stays
                    // the next one.
                    if (count > 1) v.currentWaypoint = Waypoint(v, NextRandom() % (count - 1) + 2);
                } else {
                    v.currentWaypoint = FirstWaypoint(v);
                }
                break;
        }
        // A waypointPause of 0 turns off all waiting, homePause included.
        if (v.waypointPause > 0) {
            v.ai.SetState(AIStateEspera);
            // Written after SetState so that a timer set on entering the state cannot replace it.
            v.ai.timer = static_cast<float>(leftFirst ? v.homePause : v.waypointPause);
        }
    }
    // A vehicle that has just stopped to wait keeps waiting.
    if (v.ai.state == AIStatePatrulla) WaypointDetour(v);
}

// Drives the waypoints once, in order, and stops after the last; unlike Patrol it does not start
// over.
void GoToWaypoints(Vehicle& v) {
    if (!v.currentWaypoint) {
        v.ai.SetState(AIStateParado);
        return;
    }
    if (v.DriveTo(v.currentWaypoint->x, v.currentWaypoint->z, kNoCap)) v.currentWaypoint = v.currentWaypoint->next;
    else WaypointDetour(v);
}

// Stands by until the vehicle is engaged, then runs to one waypoint and stands by again, so each
// new contact moves it one waypoint along. fleeRunActive keeps the run going when contact is lost
// on the way. After the last waypoint the next run begins again with the first.
void FleeToNextWaypoint(Vehicle& v) {
    v.busy = 1;
    if (v.engaged) v.fleeRunActive = 1;
    if (v.fleeRunActive == 0) return;
    if (!v.currentWaypoint) {
        v.currentWaypoint = FirstWaypoint(v);
        if (!v.currentWaypoint) {
            v.ai.SetState(AIStateParado);
            return;
        }
    } else if (v.DriveTo(v.currentWaypoint->x, v.currentWaypoint->z, kNoCap)) {
        v.fleeRunActive = 0;
        v.currentWaypoint = v.currentWaypoint->next;
    }
    // Skipped on the frame of arrival, when the run has just ended.
    if (v.fleeRunActive == 1) WaypointDetour(v);
}

// ---------------------------------------------------------------- columns

// The follower takes the wrecked leader's place at the head of the column.
void TakeOverFromLeader(Vehicle& v, Vehicle& leader) {
    v.initialState = leader.initialState;
    v.ai.SetState(static_cast<AIState>(v.initialState));
    // The routes are moved, not copied: the follower frees its own, takes the leader's and leaves
    // the wreck an empty one, so each route keeps a single owner. currentWaypoint points into the
    // route and has to move with it.
    delete v.patrolRoute;
    v.patrolRoute = leader.patrolRoute;
    leader.patrolRoute = new Route;
    v.currentWaypoint = leader.currentWaypoint;
    leader.currentWaypoint = nullptr;
    v.waypointPause = leader.waypointPause;
    v.homePause = leader.homePause;
    v.patrolMode = leader.patrolMode;
    // If the wreck was itself following a vehicle, the follower now links to that one and the
    // column stays joined.
    v.linkedVehicle = leader.linkedVehicle;
    v.partner = v.linkedVehicle;
}

void FollowLeader(Vehicle& v) {
    if (!v.partner) {
        if (!v.linkedVehicle) {
            // With nobody to follow, initialState changes as well; otherwise Decide would send the
            // vehicle back to following.
            v.initialState = AIStateParado;
            v.ai.SetState(AIStateParado);
            return;
        }
        v.partner = v.linkedVehicle;
    }
    Vehicle& leader = *v.partner;
    if (IsWreck(leader)) {
        TakeOverFromLeader(v, leader);
        return;
    }
    const float d = Distance2D(v.x, v.z, leader.x, leader.z);
    if (d <= kPartnerCloseDistance) return;
    // Within 2000 units a leader at speed 2 gives a cap of 2.1; farther back there is no cap, so a
    // straggler can catch up. A reversing leader is left out because its speed would make a
    // negative cap.
    const bool keepPace = d < kConvoyCapDistance && leader.speed >= 0.0f;
    DriveBehindPartner(v, leader, keepPace ? leader.speed + kConvoySpeedMargin : kNoCap);
}

// ---------------------------------------------------------------- fighting

// "Ataque" and "AtacaMetralleta".
void Attack(Vehicle& v, uint8_t machineGun) {
    // Fires, moves and then aims, in that order, so the shot and mustCloseIn both rest on the lay
    // of the frame before. Without a target it decides anew; with a target but no contact it may
    // search first.
    if (!v.target) {
        v.ai.SetState(AIStateDecide);
        return;
    }
    if (!v.engaged) {
        v.ai.SetState(LostContactGoesSearching(v) ? AIStateBuscaAtaque : AIStateDecide);
        return;
    }
    FireWhenReady(v, machineGun);
    const Vehicle& t = *v.target;
    const bool outOfReach = machineGun && Distance2D(v.x, v.z, t.x, t.z) > kMachineGunReach;
    if (v.mustCloseIn || outOfReach) Chase(v);
    else if (v.engagedLastFrame == 0.0f) Brake(v);
    else if (PursuitTest(v)) Chase(v);
    else Brake(v);
    if (machineGun) v.AimMachineGunAt(t);
    else v.AimGunAt(t);
}

void SearchForAttacker(Vehicle& v) {
    if (!v.target || IsWreck(*v.target)) {
        v.ai.SetState(AIStateDecide);
        return;
    }
    // Goes to where the target was last known to be and looks around once there.
    if (v.DriveTo(v.lastKnownX, v.lastKnownZ, kNoCap)) v.ai.SetState(AIStateVistazo);
}

void LookAround(Vehicle& v) {
    Brake(v);
    // Step 1 looks to one side of glanceBase, step 2 to the other and step 3 back at the base;
    // past 3 the glance is over. The step advances only when the turret has arrived.
    if (v.glanceStep > 3) {
        v.ai.SetState(AIStateDecide);
        return;
    }
    // Sixty degrees, or less where the turret cannot turn that far; a larger angle might never be
    // reached and the glance would not end.
    const float side = std::min(kLookAngle, vehicle_motion::PhysicsOf(v).Canyon_maxrotation);
    const float angle = v.glanceStep == 1 ? side : (v.glanceStep == 2 ? -side : 0.0f);
    if (v.AimTurretAt(angle + v.glanceBase)) ++v.glanceStep;
}

void DefendZone(Vehicle& v) {
    if (!v.target) {
        v.ai.SetState(AIStateDecide);
        return;
    }
    const Vehicle& t = *v.target;
    const float leash = static_cast<float>(v.leashRadius);
    if (!v.CanSee(t)) {
        // With the target out of sight the leash is measured from home to the last known position:
        // a point beyond it is not driven to, and the vehicle only looks around.
        if (Distance2D(v.lastKnownX, v.lastKnownZ, v.homeX, v.homeZ) > leash) v.ai.SetState(AIStateVistazo);
        else if (v.DriveTo(v.lastKnownX, v.lastKnownZ, kNoCap)) v.ai.SetState(AIStateVistazo);
        return;
    }
    FireWhenReady(v, 0);
    if (v.mustCloseIn) {
        // With the target in sight the vehicle's own distance from home counts, so a chase ends
        // once it has left the zone.
        if (Distance2D(v.x, v.z, v.homeX, v.homeZ) > leash) v.ai.SetState(AIStateDecide);
        else Chase(v);
    } else {
        Brake(v);
    }
    v.AimGunAt(t);
}

void Bombard(Vehicle& v) {
    v.turretRestored = 0;
    if (v.target) {
        // Aims before it fires, unlike Attack, because mustCloseIn has to tell whether the gun is
        // laid on this very frame.
        v.AimArtilleryAt(*v.target);
        if (v.gunTimer == 0.0f && v.aiShotTimer == 0.0f && v.mustCloseIn == 0) v.AIFireCannon();
    }
    // Only a trigger zone that keeps firing gives the gun its target.
    v.target = nullptr;
}

// ---------------------------------------------------------------- moving about

void Decide(Vehicle& v) {
    // The tests run from left to right, so an ambulance is called only for a vehicle that wants
    // repair and is below 70 health. If none comes, the vehicle goes on as usual.
    if (v.wantsRepair && v.health < kRepairHealthBelow && v.CallAmbulance()) {
        v.ai.SetState(AIStateEsperaAmbulancia);
        return;
    }
    const int32_t next = v.initialState;
    // Vehicles that stand still or serve as ambulances drive home first; GoHome then enters
    // initialState itself. Others resume their initial state at once.
    v.ai.SetState(next == AIStateParado || next == AIStateAmbulancia ? AIStateVuelveAinicio
                                                                      : static_cast<AIState>(next));
}

// Follows the present path to its end, then draws random goals until one has a route. If all tries
// fail, the old path stays and the next frame tries again.
void Wander(Vehicle& v) {
    if (PathHasWaypoints(v)) {
        FollowPath(v);
        return;
    }
    float minX, minZ, maxX, maxZ;
    if (!InsetBounds(kWanderInset, minX, minZ, maxX, maxZ)) return;
    for (int i = 0; i < kWanderTries; ++i) {
        // From x = 1000 a draw of 9000 gives 5000; a goal outside the inset map is moved to its
        // border.
        const float gx = Clamped(v.x + static_cast<float>(NextRandom() % kWanderSpan) - kWanderHalfSpan, minX, maxX);
        const float gz = Clamped(v.z + static_cast<float>(NextRandom() % kWanderSpan) - kWanderHalfSpan, minZ, maxZ);
        std::unique_ptr<Route> route = TheNavGrid.FindRoute(v.x, v.z, gx, gz, 0, 1);
        if (!route || !route->next) continue;
        // The old path is freed only when a new one is in hand.
        delete v.path;
        v.path = route.release();
        v.goalX = gx;
        v.goalZ = gz;
        return;
    }
}

// Goes through its stages in order, one per frame: drive to within 500 units, brake to a full
// stop, turn to the home heading, then enter the initial state.
void GoHome(Vehicle& v) {
    if (Distance2D(v.x, v.z, v.homeX, v.homeZ) > kHomeDistance) {
        RouteDetour(v, v.homeX, v.homeZ);
        return;
    }
    if (v.speed != 0.0f) {
        Brake(v);
        return;
    }
    const bool tracked = vehicle_motion::ClassOf(v) == VehicleClassTracked;
    // The difference is wrapped, so headings of 6.2 and 0.1 count as about 0.18 apart, not 6.1.
    // Vehicles that are not tracked keep the heading they arrive with.
    if (tracked && std::fabs(WrapAngle(v.heading - v.homeHeading)) > kHomeHeadingTolerance) {
        v.TurnToHeading(v.homeHeading);
        return;
    }
    v.ai.SetState(static_cast<AIState>(v.initialState));
}

// Plans a route 5000 units directly away from the threat at (fx, fz). The unit vector points
// towards the threat, so sign -1 flees and +1 runs at it.
void PlanFlight(Vehicle& v, float fx, float fz) {
    float ux = fx - v.x;
    float uz = fz - v.z;
    const float d = std::sqrt(ux * ux + uz * uz);
    if (d < kFleeSameSpot) {
        // A threat on the vehicle itself has no direction: flee straight on,
        // along the direction of travel -(sin h, cos h).
        ux = std::sin(v.heading);
        uz = std::cos(v.heading);
    } else {
        ux /= d;
        uz /= d;
    }
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    const bool bounded = InsetBounds(kFleeInset, minX, minZ, maxX, maxZ);
    auto goal = [&](float sign, float& tx, float& tz) {
        tx = v.x + sign * kFleeDistance * ux;
        tz = v.z + sign * kFleeDistance * uz;
        if (bounded) {
            tx = Clamped(tx, minX, maxX);
            tz = Clamped(tz, minZ, maxZ);
        }
    };
    float tx, tz;
    goal(-1.0f, tx, tz);
    // With the border at x = 1000, the vehicle at 2500 and the threat on its right, the goal of
    // -2500 is moved to 1000. That is only 1500 units away, so the vehicle breaks out to 7500
    // instead.
    if (Distance2D(v.x, v.z, tx, tz) < kFleeShortest) goal(1.0f, tx, tz);
    std::unique_ptr<Route> route = TheNavGrid.FindRoute(v.x, v.z, tx, tz, 0, 0);
    delete v.path;
    // Without a route the path becomes an empty one, which makes Flee plan again on the next
    // frame.
    v.path = route ? route.release() : new Route;
    v.goalX = tx;
    v.goalZ = tz;
    v.ai.auxTimer = kFleeReplanTimer;
}

// Contact keeps setting the timer back to 15, so the flight ends 15 s after the last contact.
// Meanwhile the path is followed until it runs out or auxTimer falls below zero, and then a new
// one is planned from the latest aim point.
void Flee(Vehicle& v, float aimX, float aimZ) {
    // While engaged the aim point is the target's position, else lastKnown.
    if (v.engaged) v.ai.timer = kFleeContactTimer;
    if (v.ai.timer < 0.0f) {
        v.ai.SetState(AIStateEspera);
        v.busy = 0;
        v.ai.timer = kFleeWaitTimer;
    }
    if (v.ai.auxTimer >= 0.0f && PathHasWaypoints(v)) FollowPath(v);
    else PlanFlight(v, aimX, aimZ);
}

// ---------------------------------------------------------------- ambulances

void AwaitPatient(Vehicle& v) {
    // Stands until a patient is found, then sets both vehicles' states: the ambulance drives while
    // the patient waits. ReachPatient and Repair carry on only as long as the patient stays in
    // that waiting state.
    Brake(v);
    Vehicle* patient = v.FindPatient();
    if (!patient) return;
    v.ai.SetState(AIStateAmbulanciaGoto);
    v.partner = patient;
    patient->ai.SetState(AIStateEsperaAmbulancia);
}

void ReachPatient(Vehicle& v) {
    if (!v.partner) {
        v.ai.SetState(AIStateDecide);
        return;
    }
    const Vehicle& patient = *v.partner;
    // The patient may be destroyed or leave its waiting state on the way; the ambulance then drops
    // it and decides anew.
    if (IsWreck(patient) || patient.ai.state != AIStateEsperaAmbulancia) {
        v.partner = nullptr;
        v.ai.SetState(AIStateDecide);
        return;
    }
    if (Distance2D(v.x, v.z, patient.x, patient.z) > kPartnerCloseDistance) DriveBehindPartner(v, patient, kNoCap);
    else v.ai.SetState(AIStateAmbulanciaRepara);
}

void Repair(Vehicle& v) {
    Vehicle* patient = v.partner;
    if (!patient || IsWreck(*patient) || patient->ai.state != AIStateEsperaAmbulancia) {
        v.ai.SetState(AIStateDecide);
        return;
    }
    // The repair takes the entry's 10 s; leaving the run then releases the
    // patient, and "Decide" sends the ambulance home.
    if (v.ai.timer < 0.0f) {
        // Health returns all at once when the timer runs out; a patient lost before that gets
        // nothing.
        patient->health = patient->StartingHealth();
        v.ai.SetState(AIStateDecide);
    }
}

}  // namespace

// Runs the one behaviour that belongs to the state on entry. A state set inside it gets its own
// behaviour with the next call. The aim point matters only to the flight.
void RunBehaviour(Vehicle& v, float aimX, float aimZ) {
    switch (v.ai.state) {
        case AIStateParado: Brake(v); break;
        case AIStatePatrulla: Patrol(v); break;
        case AIStateDestino:
            FollowPath(v);
            // Tested after the driving, so the vehicle decides on the same frame in which the last
            // waypoint is used up, and also when the path was empty from the start.
            if (!PathHasWaypoints(v)) v.ai.SetState(AIStateDecide);
            break;
        case AIStateDecide: Decide(v); break;
        case AIStateSeguimiento: FollowLeader(v); break;
        case AIStateAtaque: Attack(v, 0); break;
        case AIStateDeambula: Wander(v); break;
        case AIStateBuscaAtaque: SearchForAttacker(v); break;
        case AIStateVistazo: LookAround(v); break;
        case AIStateDefiendeZona: DefendZone(v); break;
        case AIStateVuelveAinicio: GoHome(v); break;
        case AIStateEscapa: Flee(v, aimX, aimZ); break;
        case AIStateEspera:
            if (v.ai.timer < 0.0f) v.ai.SetState(AIStateDecide);
            break;
        case AIStateRecogeTropas: LoadTroops(v); break;
        case AIStateDeployTropas: DeployTroops(v); break;
        case AIStateGoto: GoToWaypoints(v); break;
        case AIStateSoldtransport: CarryTroops(v); break;
        case AIStateAmbulancia: AwaitPatient(v); break;
        case AIStateEsperaAmbulancia: Brake(v); break;
        case AIStateAmbulanciaGoto: ReachPatient(v); break;
        case AIStateAmbulanciaRepara: Repair(v); break;
        case AIStateAtacaMetralleta: Attack(v, 1); break;
        case AIStateArtilleria: Bombard(v); break;
        case AIStateEscapaPatrulla: FleeToNextWaypoint(v); break;
        default: break;  // a state outside the table has no behaviour
    }
}

}  // namespace ai_behaviour
