// A level soldier's frame: run over, stopped by vehicles in his way,
// walking his path, throwing grenades at the player's vehicle, dying.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/infantry/SoldierAnimation.h"
#include "battle/simulation/infantry/SoldierRules.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

using vehicle_motion::PlayerVehicle;

namespace {

constexpr float kWalkSpeed = 100.0f;
constexpr float kLookAhead = 500.0f;
// Added to the look-ahead while he is already blocked.
constexpr float kBlockedLookAhead = 200.0f;
constexpr float kWayStep = 100.0f;
constexpr float kTinyDistance = 0.00001f;
constexpr int32_t kArrivalDistance = 100;
constexpr float kStandFacingDistance = 1000.0f;
constexpr float kGrenadeRange = 1500.0f;
constexpr float kGrenadeCooldownSeconds = 3.0f;
// Beyond both the facing and the grenade range, so without a player's vehicle he neither turns to
// it nor throws.
constexpr float kNoPlayerDistance = 1000000.0f;
// A thrown body slides its step once per 1/30 s of game time.
constexpr float kSlideStepsPerMs = 30.0f / 1000.0f;

// Walking runs until a waypoint is reached, then 11 picks the next one and goes back to 1, or to 0
// without a route. A throw goes 2, 3 and back to the remembered state; death goes 7, then 10 and
// stays there. The level file stores these numbers, so they must not be renumbered.
enum SoldierState : int32_t {
    kStanding = 0,
    kWalking = 1,
    kReadying = 2,
    kThrown = 3,
    kDying = 7,
    kDead = 10,
    kNextWaypoint = 11,
};

bool Frozen() { return TheMissionState.paused != 0 || SimulationSwitch == 0; }

float FrameSeconds() { return static_cast<float>(GetFrameTime()) / 1000.0f; }

// The first node is only the route's head; waypoints begin at the node after it.
bool HasWaypoints(const Route* path) { return path && path->next; }

// The route walked back: its nodes move into the reversed one.
Route* ReversedRoute(Route* path) { return Route::Reversed(std::unique_ptr<Route>(path)).release(); }

}  // namespace

// Only the ground plan counts: the second coordinate passed on is the world's z, and height is
// ignored.
bool VehicleCovers(const Vector3& point) {
    if (!TheObjectWorld) return false;
    return TheObjectWorld->vehicleEntries.AnyCovering(Vector2{point.x, point.z}) != 0;
}

// Reports the moment a vehicle comes onto him, not the time it stays there. While coverKnown is 0
// the call merely records the cover, so a soldier who starts under a vehicle is not run over until
// it has left and come back.
bool Soldier::TestRunOver() {
    const bool covered = VehicleCovers(position);
    const bool cameOnto = coverKnown && covered && !wasCovered;
    coverKnown = 1;
    wasCovered = covered ? 1 : 0;
    return hit == SoldierUnhurt && cameOnto;
}

// Without a random generator n is 0 and sample 9 is played.
void Soldier::Scream() {
    const uint16_t n = TheRandomGenerator ? TheRandomGenerator->Next() : 0;
    PlaySoldierSample(kScreamSample + n % 2, position);
}

float Soldier::DistanceToPlayer() const {
    const Vehicle* player = PlayerVehicle();
    if (!player) return kNoPlayerDistance;
    const float dx = player->x - position.x, dy = player->y - position.y, dz = player->z - position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Samples the line to the target every 100 units, from his own position to less than one step past
// the nearer of target and range. For a target 250 away on the same level the reach is 350, so the
// points at 0, 100, 200 and 300 are tested.
bool Soldier::IsWayClear(float range) const {
    const float dx = target.x - position.x, dy = target.y - position.y, dz = target.z - position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < kTinyDistance) return true;
    if (!(d == d)) return true;  // no way to test toward a point that is not one
    const float reach = std::fmin(d, range) + kWayStep;
    for (float along = 0.0f; along < reach; along += kWayStep) {
        const Vector3 point{position.x + dx / d * along, 0.0f, position.z + dz / d * along};
        if (VehicleCovers(point)) return false;
    }
    return true;
}

// Moves him on the ground plane only; Place sets the height afterwards. The walk mode turns the
// unit direction: from (1, 0), mode 1 gives (0, 1), mode 2 gives (0, -1) and mode 3 gives (-1, 0).
// With a speed of 0 he stays put but is still turned to suit the camera.
void Soldier::WalkTowardTarget() {
    if (!SimulationSwitch) return;
    float ux = target.x - position.x, uz = target.z - position.z;
    const float length = std::sqrt(ux * ux + uz * uz);
    // Written as a negation so that a NaN length leaves here too, before the division.
    if (!(length >= kTinyDistance)) return;
    ux /= length, uz /= length;
    if (walkMode == 1) {
        const float t = ux;
        ux = -uz, uz = t;
    } else if (walkMode == 2) {
        const float t = ux;
        ux = uz, uz = -t;
    } else if (walkMode == 3) {
        ux = -ux, uz = -uz;
    }
    const float step = speed * FrameSeconds();
    const Vector3 move{ux * step, 0.0f, uz * step};
    position.x += move.x, position.z += move.z;
    // Kept from the last real step, because FallDown needs a direction when the target gives none.
    if (move.x != 0.0f || move.z != 0.0f) facing = move;
    FaceInView(ux, uz);
}

void Soldier::FaceInView(float ux, float uz) {
    // The sprite's view: which way he walks as the camera sees it.
    Matrix4 view;
    // Only the rotation part of the view is applied, as this is a direction and not a point. With
    // an identity view, (0, 1) walks away from the camera and (1, 0) goes sideways to the right,
    // which mirrors the side picture. Equal parts count as toward or away.
    GetViewMatrix(view);
    const float vx = ux * view.m[0] + uz * view.m[8];
    const float vz = ux * view.m[2] + uz * view.m[10];
    int32_t standing, walking, dying;
    if (std::fabs(vz) >= std::fabs(vx)) {
        mirrored = 0;
        if (vz > 0.0f) standing = kAnimStandAway, walking = kAnimWalkAway, dying = kAnimDieAway;
        else standing = kAnimStandToward, walking = kAnimWalkToward, dying = kAnimDieToward;
    } else {
        mirrored = vx > 0.0f ? 1 : 0;
        standing = kAnimStandSide, walking = kAnimWalkSide, dying = kAnimDieSide;
    }
    // Other states choose their animation in Update, so for them only the mirroring changes here.
    if (state == kStanding) animation = standing;
    else if (state == kWalking) animation = walking;
    else if (state == kDying) animation = dying;
}

void Soldier::FallDown() {
    // Set before FaceInView, which picks the dying animation by this state.
    state = kDying;
    Scream();
    reverse = 0;
    // His dying animation at once: a vehicle over him blocks his way, and
    // the walk, which picks it otherwise, does not run then.
    float ux = target.x - position.x, uz = target.z - position.z;
    if (!(std::sqrt(ux * ux + uz * uz) >= kTinyDistance)) ux = facing.x, uz = facing.z;
    FaceInView(ux, uz);
}

// Makes him begin his route anew. The reversal here is cancelled by the one TakeNextWaypoint does
// when it finds no current node: A B C becomes C B A here and A B C again there, so he starts at
// A.
void Soldier::RestartPath() {
    state = kNextWaypoint;
    if (HasWaypoints(path) && loops == 0) path = ReversedRoute(path);
    pathNode = nullptr;
}

// A lift of 0 means he stands on the terrain. Otherwise the height is built afresh from base and
// lift on each call, and the slide is added unless the game is frozen. A frame of 100 ms makes 3
// steps, so a slide of 10 moves him 30.
void Soldier::Place() {
    if (lift == 0.0f) {
        position.y = BattleTerrainHeight(position.x, position.z);
        return;
    }
    position.y = liftBase + lift;
    if (Frozen()) return;
    const float steps = static_cast<float>(GetFrameTime()) * kSlideStepsPerMs;
    position.x += slide.x * steps;
    position.y += slide.y * steps;
    position.z += slide.z * steps;
}

bool Soldier::MayThrowGrenade() {
    // The line test comes last, so it is not run for a player out of range or during the cooldown.
    return DistanceToPlayer() <= kGrenadeRange && !grenadeCooldown && HasLineToPlayer();
}

// At the end of the route a loops value of 0 turns it round, so he walks back and forth; another
// value starts again from the first waypoint. The old node is already null when the route is
// reversed, so nothing points into the list while it is rebuilt.
void Soldier::TakeNextWaypoint() {
    state = kWalking;
    speed = kWalkSpeed;
    pathNode = pathNode ? pathNode->next : nullptr;
    if (!pathNode && HasWaypoints(path)) {
        if (loops == 0) path = ReversedRoute(path);
        pathNode = path->next;
    }
    walkMode = 0;
    if (!pathNode) {
        state = kStanding;
        return;
    }
    target = {pathNode->x, 0.0f, pathNode->z};
}

// The order matters: injury first, then the walk, the animation step, arrival and the state's own
// action. Place comes last because the ground height depends on the final x and z. A frozen game
// does nothing but Place.
int32_t Soldier::Update() {
    if (Frozen()) {
        Place();
        return 1;
    }
    const bool runOver = TestRunOver();
    if (hit != SoldierUnhurt || runOver) {
        hit = SoldierHitByBullet;
        // The hit stays set, so this branch runs again on later frames; the state check keeps him
        // from falling and screaming more than once.
        if (state != kDying && state != kDead) FallDown();
    }
    // Looks 500 ahead while free and 700 once blocked, so he does not start and stop at the edge
    // of one distance.
    if (!IsWayClear(kLookAhead + kBlockedLookAhead * static_cast<float>(blockedRange))) {
        speed = 0.0f;
        blockedRange = 1;
        // Only the picture changes: he stays in the walking state and goes on when the way is
        // clear.
        if (state == kWalking) animation = kAnimStandToward;
    } else {
        blockedRange = 0;
        WalkTowardTarget();
    }
    // Must follow the walk, whose FaceInView would replace this animation.
    if (state == kStanding && DistanceToPlayer() <= kStandFacingDistance) animation = kAnimStandToward;
    StepAnimation();
    // The differences in 64 bits: positions read from a file may convert to
    // the ends of the 32-bit range.
    if (state == kWalking &&
        std::llabs(int64_t{FloatToInt(position.x)} - FloatToInt(target.x)) < kArrivalDistance &&
        std::llabs(int64_t{FloatToInt(position.z)} - FloatToInt(target.z)) < kArrivalDistance) {
        // Arrival is a square, less than 100 on each axis. The switch below sees the new state and
        // takes the next waypoint in this same frame.
        state = kNextWaypoint;
        speed = 0.0f;
    }
    // Outside the switch, so the cooldown runs on in whatever state he is.
    if (grenadeCooldown) {
        cooldownTime += FrameSeconds();
        if (cooldownTime >= kGrenadeCooldownSeconds) grenadeCooldown = 0, cooldownTime = 0.0f;
    }
    switch (state) {
    case kStanding:
    case kWalking:
        if (state == kStanding) {
            speed = 0.0f;
        } else {
            speed = kWalkSpeed;
            walkMode = 0;
        }
        if (MayThrowGrenade()) {
            returnState = state;
            state = kReadying;
        }
        break;
    case kReadying:
        speed = 0.0f;
        animation = kAnimReadyGrenade;
        if (AnimationDone()) {
            state = kThrown;
            // Called once, on the change of state; kThrown only plays the rest of the movement.
            ThrowGrenade();
        }
        break;
    case kThrown:
        speed = 0.0f;
        animation = kAnimThrowGrenade;
        if (AnimationDone()) {
            // The three seconds count from the end of the throw, not from its start.
            grenadeCooldown = 1;
            state = returnState;
            reverse = 0;
        }
        break;
    case kDying:
        speed = 0.0f;
        if (AnimationDone()) {
            state = kDead;
            animation = kAnimDead;
        }
        break;
    case kDead:
        speed = 0.0f;
        // Cleared on each frame, so that Place cannot push a dead body along.
        slide = {};
        animClock = 0;
        animation = kAnimDead;
        position.y = BattleTerrainHeight(position.x, position.z);
        break;
    case kNextWaypoint:
        TakeNextWaypoint();
        break;
    default:
        break;  // other states do nothing
    }
    Place();
    return 1;
}
