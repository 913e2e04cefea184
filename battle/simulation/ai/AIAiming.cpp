// Aiming: the turret, gun, machine gun and artillery laid on a target, and
// the AI's fire with its aiming error.
#include <algorithm>
#include <cmath>

#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/AINodes.h"
#include "battle/simulation/common/ArtilleryTypes.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

using vehicle_motion::ClassOf;
using vehicle_motion::DetailedBinding;
using vehicle_motion::PhysicsOf;
using vehicle_motion::PlayerVehicle;

namespace {

// Both angle searches stop once the step is this small, in radians. From a quarter turn the step
// halves through 1.571, 0.785 and so on, and the last one tried is about 0.0015.
constexpr float kSearchEnd = 0.001f;
// A starting error that the first candidate normally beats. Errors are squared distances, so a
// candidate missing by 10000 units or more is not taken and the search keeps its default.
constexpr float kFirstError = 100000000.0f;
// Height above the target's origin that the elevation search aims at; the turret search ignores
// height.
constexpr float kAimPointRaise = 80.0f;
// Stands for "no lay" in place of an elevation. An arctangent stays within a quarter turn, so no
// real result can equal it, and AimArtilleryAt compares with == and needs exactly this value.
constexpr float kOutOfReach = 1000.0f;
constexpr float kMachineGunRate = 1.0f;  // rad/s
constexpr float kMachineGunSpread = 0.0016666667f;

// Without a generator each draw is 0, which gives the low end of a range and leaves signs
// unchanged.
uint16_t NextRandom() { return TheRandomGenerator ? TheRandomGenerator->Next() : 0; }

// Restores the world matrix on leaving.
class WorldMatrixGuard {
public:
    WorldMatrixGuard() { GetWorldMatrix(saved_); }
    ~WorldMatrixGuard() { SetWorldMatrix(saved_); }
    WorldMatrixGuard(const WorldMatrixGuard&) = delete;
    WorldMatrixGuard& operator=(const WorldMatrixGuard&) = delete;

private:
    Matrix4 saved_;
};

}  // namespace

// Reads the barrel from the pose the nodes have now, so the caller must pose turret and gun first.
// The node transform is applied on top of the vehicle's world matrix; the translation gives the
// position and the negated third axis the unit direction. False means no detailed model, a node
// index out of range or an axis without usable length, and then the outputs must not be used.
bool BarrelPose(const Vehicle& vehicle, int32_t node, Vector3& position, Vector3& direction) {
    ModelInstance* model = vehicle.detailedModel;
    if (!model || node < 0 || static_cast<uint32_t>(node) >= model->NodeCount()) return false;
    Matrix4 world;
    vehicle.GetWorldMatrix(world);
    // The node transform works on the global world matrix, so the guard must exist before the
    // matrix is replaced; it then restores it on each return below.
    WorldMatrixGuard guard;
    SetWorldMatrix(world);
    model->ApplyNodeTransform(node);
    Matrix4 placed;
    GetWorldMatrix(placed);
    position = {placed.m[12], placed.m[13], placed.m[14]};
    direction = {-placed.m[8], -placed.m[9], -placed.m[10]};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negation so that a NaN length fails as well.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    direction.Scale(1.0f / length);
    return true;
}

// Changes only the model's nodes, not mgRotation or mgElevation. The searches can thus try angles
// freely, but whoever runs one must pose the real angles again afterwards.
void Vehicle::PoseMachineGunNodes(float rotation, float elevation) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    PoseYawNode(detailedModel, nodes.mgMount, rotation);
    PosePitchNode(detailedModel, nodes.mgBase, elevation);
}

bool Vehicle::AimTurretAt(float angle) { return RotateTurretToward(WrapAngle(angle), 0); }

bool Vehicle::AimGunElevation(float angle) { return ElevateGunToward(WrapAngle(angle), 0); }

// Searches by posing the model: each candidate angle is posed, and the point on the barrel line at
// the target's distance is compared with the target on the ground plane. The first round tries 0,
// 1, 2 and 3 quarter turns; each later round covers one old step either side of the best with half
// the step. If the best is a quarter turn, the next round tries 0 to 180 degrees in steps of 45.
// The nodes are left at the last candidate, not at the result.
float Vehicle::SolveTurretAngle(const Vehicle& targetVehicle, uint8_t machineGun) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    const int32_t barrel = machineGun ? nodes.machineGun : nodes.gun;
    const float reach = Distance2D(x, z, targetVehicle.x, targetVehicle.z);
    float low = 0.0f, high = 3.0f * kAIHalfPi, step = kAIHalfPi;
    float best = 0.0f, bestError = kFirstError;
    for (;;) {
        for (int k = 0;; ++k) {
            const float angle = low + static_cast<float>(k) * step;
            // The small slack keeps rounding from dropping the last candidate of the round.
            if (angle > high + step * 0.001f) break;
            if (machineGun) PoseMachineGunNodes(angle, mgElevation);
            else PoseTurretNodes(angle, gunElevation);
            Vector3 position, direction;
            if (!BarrelPose(*this, barrel, position, direction)) return 0.0f;
            const float ex = position.x + direction.x * reach - targetVehicle.x;
            const float ez = position.z + direction.z * reach - targetVehicle.z;
            const float error = ex * ex + ez * ez;
            if (error < bestError) {
                bestError = error;
                best = angle;
            }
        }
        low = best - step;
        high = best + step;
        step *= 0.5f;
        if (step <= kSearchEnd) break;
    }
    return best;
}

// Works like the turret search, but compares only heights, at the straight-line distance to the
// raised aim point. The turret must already be posed at its solved angle, since on a tilted hull
// the barrel's height depends on it. Leaves the gun node at the last candidate.
float Vehicle::SolveGunElevation(const Vehicle& targetVehicle, uint8_t machineGun) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    const PhysicsSet& physics = PhysicsOf(*this);
    const int32_t pitchNode = machineGun ? nodes.mgBase : nodes.gunBase;
    const int32_t barrel = machineGun ? nodes.machineGun : nodes.gun;
    if (!machineGun && pitchNode < 0) return 0.0f;
    float low = machineGun ? physics.MachineGun_minelevation : physics.Canyon_minelevation;
    float high = machineGun ? physics.MachineGun_maxelevation : physics.Canyon_maxelevation;
    float step = (high - low) * 0.25f;
    const Vector3 aim{targetVehicle.x, targetVehicle.y + kAimPointRaise, targetVehicle.z};
    const float dx = aim.x - x, dy = aim.y - y, dz = aim.z - z;
    const float reach = std::sqrt(dx * dx + dy * dy + dz * dz);
    float best = low, bestError = kFirstError;
    while (step > kSearchEnd) {
        // Both ends are left out. With limits 0 and 1 the first round tries 0.25, 0.5 and 0.75; if
        // 0.75 wins, the next tries 0.625, 0.75 and 0.875. The halving steps add up to less than
        // the first one, so a winner never reaches a limit.
        for (int k = 1;; ++k) {
            const float value = low + static_cast<float>(k) * step;
            if (!(value < high)) break;
            PosePitchNode(detailedModel, pitchNode, value);
            Vector3 position, direction;
            if (!BarrelPose(*this, barrel, position, direction)) return best;
            const float ey = aim.y - (position.y + direction.y * reach);
            const float error = ey * ey;
            if (error < bestError) {
                bestError = error;
                best = value;
            }
        }
        low = best - step;
        high = best + step;
        step *= 0.5f;
    }
    return best;
}

// Solves the quadratic for the tangent of the elevation directly instead of searching. At equal
// height and d = 7000, X is 49000000 - 9000000 = 40000000, its root 6324.6, the tangent 0.225 and
// the elevation about 0.22 rad.
float Vehicle::ArtilleryElevation(const Vehicle& targetVehicle) const {
    const double d = Distance2D(x, z, targetVehicle.x, targetVehicle.z);
    // Below one unit the formula divides 0 by 0: no lay is possible.
    if (d < 1.0) return kOutOfReach;
    const double h = static_cast<double>(y) - targetVehicle.y;
    const double d2 = d * d;
    const double X = d2 - 9000000.0 * d2 * d2 / (7000.0 * 7000.0 * 7000.0 * 7000.0) + h * d2 * 6000.0 / 49000000.0;
    // No real root means that no elevation reaches the target. At equal height this starts at
    // about 16333 units; standing higher than the target extends it.
    if (X < 0.0) return kOutOfReach;
    // Takes the smaller of the two roots, which is the flatter trajectory.
    return static_cast<float>(-std::atan((std::sqrt(X) - d) * 49000000.0 / (3000.0 * d2)));
}

void Vehicle::AimGunAt(const Vehicle& targetVehicle) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    if (nodes.turret < 0 || nodes.gun < 0) return;
    const PhysicsSet& physics = PhysicsOf(*this);
    const float a = SolveTurretAngle(targetVehicle, 0);
    PoseTurretNodes(a, gunElevation);
    const float e = SolveGunElevation(targetVehicle, 0);
    // Decided anew on each call; Attack and DefendZone read it on the next frame, before they aim
    // again.
    mustCloseIn = 0;
    const float limit = std::fabs(physics.Canyon_maxrotation);
    if (!(std::fabs(a) > limit)) {
        // The gun starts to rise only when the turret reports that it is on its angle, and the
        // line of fire is tested only when both are.
        if (AimTurretAt(a) && AimGunElevation(e)) {
            // The searches left trial angles on the nodes, so the real ones must be posed before
            // the line of fire is tested.
            PoseTurretNodes(turretAngle, gunElevation);
            if (!HasLineOfFire(targetVehicle, 0)) mustCloseIn = 1;
        }
    } else if (!skirmishing && ClassOf(*this) != 0) {
        // The turret cannot reach the angle, so the hull turns by it instead. A positive turret
        // angle means a smaller heading.
        TurnToHeading(heading - a);
    } else {
        AimTurretAt(WrapAngle(a) < 0.0f ? -limit : limit);
        AimGunElevation(e);
    }
    PoseTurretNodes(turretAngle, gunElevation);
}

void Vehicle::AimMachineGunAt(const Vehicle& targetVehicle) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    if (nodes.mgMount < 0 || nodes.machineGun < 0) return;
    const PhysicsSet& physics = PhysicsOf(*this);
    float a = SolveTurretAngle(targetVehicle, 1);
    PoseMachineGunNodes(a, mgElevation);
    float e = SolveGunElevation(targetVehicle, 1);
    const float limit = std::fabs(physics.MachineGun_maxrotation);
    if (std::fabs(a) > limit) {
        a = WrapAngle(a) < 0.0f ? -limit : limit;
        mustCloseIn = 1;
    }
    // Both results are stored before they are tested, so the two axes move on the same frame;
    // joined directly with && the mount would wait for the elevation.
    const bool raised = ApproachAngle(&mgElevation, &e, kMachineGunRate);
    const bool turned = ApproachAngle(&mgRotation, &a, kMachineGunRate);
    PoseMachineGunNodes(mgRotation, mgElevation);
    if (raised && turned && !HasLineOfFire(targetVehicle, 1)) mustCloseIn = 1;
    PoseMachineGunNodes(mgRotation, mgElevation);
}

void Vehicle::AimArtilleryAt(const Vehicle& targetVehicle) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    if (nodes.turret < 0 || nodes.gun < 0) return;
    const PhysicsSet& physics = PhysicsOf(*this);
    mustCloseIn = 0;
    float a = SolveTurretAngle(targetVehicle, 0);
    PoseTurretNodes(a, gunElevation);
    const float e = ArtilleryElevation(targetVehicle);
    a = WrapAngle(a);
    if (e == kOutOfReach) mustCloseIn = 1;
    if (!(std::fabs(a) > std::fabs(physics.Canyon_maxrotation))) {
        // Here mustCloseIn also means "not laid yet": Bombard fires only when it is 0, so it stays
        // set while turret or gun is still moving.
        const bool laid = AimTurretAt(a) && AimGunElevation(e);
        if (!laid) mustCloseIn = 1;
    } else {
        mustCloseIn = 1;
        TurnToHeading(heading - a);
    }
    PoseTurretNodes(turretAngle, gunElevation);
}

// Turns the node pose away from the true lay by a random error on each axis. turretAngle and
// gunElevation stay untouched, so AIFireCannon can restore the pose after the shot.
void Vehicle::ApplyAimError() {
    const PhysicsSet& physics = PhysicsOf(*this);
    const Vehicle* player = PlayerVehicle();
    const float toPlayer = player ? Distance2D(x, z, player->x, player->z) : 0.0f;
    // The error shrinks with the distance to the player, whoever the target is: 0.3 of it is left
    // at 10000 units and none beyond about 14300.
    const float f = std::max(0.0f, 1.0f - 0.00007f * toPlayer);
    // Counts as "has moved" when there is no earlier shot to compare with, so the first shot gets
    // the full error range.
    float moved = 10000.0f;
    if (aimMemory[0] != -1.0f && player) moved = Distance2D(aimMemory[0], aimMemory[1], player->x, player->z);
    const float factor = ai.AimErrorFactor();
    float errors[2];
    for (int axis = 0; axis < 2; ++axis) {
        float low, high;
        if (moved < 1000.0f) {
            // A target that keeps still: the error shrinks from the last one.
            low = 0.0f;
            high = factor * lastAimError[axis];
        } else {
            low = factor * physics.ErrorDisparoMin;
            high = factor * physics.ErrorDisparoMax;
        }
        const uint16_t n = NextRandom();
        // Twenty even steps from the low end to 95 percent of the way up. With f = 0.5, low = 0.02
        // and high = 0.04 the error lies between 0.01 and 0.0195.
        errors[axis] = f * low + (f * high - f * low) * 0.05f * static_cast<float>(n % 20);
    }
    for (float& error : errors)
        if (NextRandom() & 1u) error = -error;
    PoseTurretNodes(turretAngle + errors[0], gunElevation + errors[1]);
    lastAimError[0] = errors[0];
    lastAimError[1] = errors[1];
}

void Vehicle::AIFireCannon() {
    if (DetailedBinding(*this).gun < 0) return;
    // Must come right before the shot, because the error exists only in the node pose. Artillery
    // fires without it.
    if (!IsArtilleryType(type)) ApplyAimError();
    shellKind = target && GetVehicleType(target->type).targetValue == 10 ? 0 : 1;  // AP, else HE
    FireCannon();
    // Remembers where the player stood at this shot, even when the target is another vehicle; the
    // next ApplyAimError measures the movement from here.
    if (const Vehicle* player = PlayerVehicle()) {
        aimMemory[0] = player->x;
        aimMemory[1] = player->z;
    }
    PoseTurretNodes(turretAngle, gunElevation);
}

void Vehicle::AIFireMachineGun() {
    const uint16_t r = NextRandom();
    const uint16_t r2 = NextRandom();
    // Adds 0 to 29 steps to each angle, at most about 0.048 rad, on the nodes only; the true pose
    // returns after the shot.
    PoseMachineGunNodes(mgRotation + static_cast<float>(r % 30) * kMachineGunSpread,
                        mgElevation + static_cast<float>(r2 % 30) * kMachineGunSpread);
    FireMachineGun();
    PoseMachineGunNodes(mgRotation, mgElevation);
}
