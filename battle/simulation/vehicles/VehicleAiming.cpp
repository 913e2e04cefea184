// Pointing the vehicle's weapons: the turret and the gun travel toward the
// wanted angles at the type's speeds and within its limits, the short way
// round; the manual turns of the turret and the machine gun.
//
// Every node is posed on the detailed and on the low-detail instance, each
// through its own binding, and a model that lacks the node is skipped. Yaw
// nodes go through PoseYawNode, so the drawn turret points where the shot
// goes.
#include <algorithm>
#include <cmath>

#include "battle/simulation/common/Pi.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/VehicleMotion.h"

using vehicle_motion::DetailedBinding;
using vehicle_motion::FrameMs;
using vehicle_motion::kTwoPi;
using vehicle_motion::LowDetailBinding;
using vehicle_motion::PhysicsOf;

namespace {

// Angles beyond this many radians are taken as garbage: the wrap loops
// below would otherwise run for a very long time on a huge value.
constexpr float kLargestAngle = 1000.0f;

bool IsWreck(const Vehicle& vehicle) { return vehicle.state == kVehicleWreckState; }

bool UsableAngle(float angle) { return std::isfinite(angle) && std::fabs(angle) <= kLargestAngle; }

// A min above its max gives the min: never an empty range.
float Limit(float value, float low, float high) { return std::max(low, std::min(high, value)); }

// Into [-pi, pi].
float Normalised(float angle) {
    while (angle > kPi) angle -= kTwoPi;
    while (angle < -kPi) angle += kTwoPi;
    return angle;
}

// Out of (-2 pi, 2 pi) by one turn, as the turret's angle is kept.
float WrappedOnce(float angle) {
    if (angle >= kTwoPi) return angle - kTwoPi;
    if (angle <= -kTwoPi) return angle + kTwoPi;
    return angle;
}

// One frame's step from `from` toward `to` at `speed` rad/s: the short way
// when the difference is more than half a turn. The difference is wrapped
// into [-pi, pi], which is "flip the direction and go 2 pi - distance" for
// every difference up to a whole turn, and stays a short step beyond one.
float StepToward(float from, float to, float speed) {
    const float shortWay = Normalised(to - from);
    const float distance = std::fabs(shortWay);
    const float step = std::min(static_cast<float>(FrameMs()) * speed * 0.001f, distance);
    return shortWay < 0.0f ? -step : step;
}

// The turret's traverse limit: none for a full-traverse turret, whose angle
// the normalisation already keeps in range. A negative limit counts by its
// size, as the AI's aiming takes it.
float TraverseLimited(float angle, float maxRotation) {
    const float limit = std::fabs(maxRotation);
    if (limit >= kPi) return angle;
    return Limit(angle, -limit, limit);
}

void PoseTurret(Vehicle& vehicle) {
    PoseYawNode(vehicle.detailedModel, DetailedBinding(vehicle).turret, vehicle.turretAngle);
    PoseYawNode(vehicle.lowDetailModel, LowDetailBinding(vehicle).turret, vehicle.turretAngle);
}

}  // namespace

bool Vehicle::RotateTurretToward(float target, uint8_t snap) {
    if (IsWreck(*this)) return true;
    if (!UsableAngle(target) || !UsableAngle(turretAngle)) return false;
    const PhysicsSet& physics = PhysicsOf(*this);
    turretAngle = WrappedOnce(turretAngle + StepToward(turretAngle, target, physics.VelocidadTorreta));
    turretAngle = TraverseLimited(turretAngle, physics.Canyon_maxrotation);
    PoseTurret(*this);
    // Snap takes effect after the pose: the nodes show it from the next pose.
    turretAngle = Normalised(turretAngle);
    const float wanted = Normalised(target);
    if (snap) turretAngle = wanted;
    return turretAngle == wanted;
}

void Vehicle::RotateTurretBy(float delta) {
    if (IsWreck(*this) || !UsableAngle(delta) || !UsableAngle(turretAngle)) return;
    turretAngle = WrappedOnce(turretAngle + delta);
    turretAngle = TraverseLimited(turretAngle, PhysicsOf(*this).Canyon_maxrotation);
    PoseTurret(*this);
    turretAngle = WrappedOnce(turretAngle);
}

bool Vehicle::ElevateGunToward(float target, uint8_t snap) {
    if (IsWreck(*this)) return true;
    if (!UsableAngle(target) || !UsableAngle(gunElevation)) return false;
    const PhysicsSet& physics = PhysicsOf(*this);
    gunElevation += StepToward(gunElevation, target, physics.VelocidadCanyon);
    gunElevation = Limit(gunElevation, physics.Canyon_minelevation, physics.Canyon_maxelevation);
    PosePitchNode(detailedModel, DetailedBinding(*this).gunBase, gunElevation);
    PosePitchNode(lowDetailModel, LowDetailBinding(*this).gunBase, gunElevation);
    if (snap) gunElevation = target;
    return gunElevation == target;
}

void Vehicle::RotateMachineGunBy(float delta) {
    if (IsWreck(*this) || !UsableAngle(delta) || !UsableAngle(mgRotation)) return;
    const float limit = std::fabs(PhysicsOf(*this).MachineGun_maxrotation);
    mgRotation = Limit(mgRotation + delta, -limit, limit);
    PoseYawNode(detailedModel, DetailedBinding(*this).mgMount, mgRotation);
    PoseYawNode(lowDetailModel, LowDetailBinding(*this).mgMount, mgRotation);
}

void Vehicle::ElevateMachineGunBy(float delta) {
    if (IsWreck(*this) || !UsableAngle(delta) || !UsableAngle(mgElevation)) return;
    const PhysicsSet& physics = PhysicsOf(*this);
    mgElevation = Limit(mgElevation + delta, physics.MachineGun_minelevation, physics.MachineGun_maxelevation);
    PosePitchNode(detailedModel, DetailedBinding(*this).mgBase, mgElevation);
    PosePitchNode(lowDetailModel, LowDetailBinding(*this).mgBase, mgElevation);
}
