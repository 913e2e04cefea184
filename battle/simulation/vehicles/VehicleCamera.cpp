// The player's view from the vehicle: each camera placement's node on the
// detailed model, the fall-backs of a model that lacks it, the eased free
// distance that keeps walls and vehicles out of the view, and the per-mode
// zoom.
//
// The placements, by number (CameraPlacementOf gives the one of each of the
// mission's camera modes):
//   0 "camaraprimaria" posed at the aim, behind the node, eased (zoom slot 0)
//   1 "camaratorreta", at the node, looking 500 along its axis
//   2 "camaraconductor", at the node, looking 1 along its axis
//   3 "camaramachinegun", at the node, looking 500 along its axis
//   4 "camarapower", behind the node, eased (slot 1)
//   5 "camarapower" posed at the aim, behind the node, eased (slot 2)
//   6 "camarafija" orbiting the vehicle by the fifth slot, eased (slot 3)
// and any other index the chase view behind the vehicle. A camera node
// looks along its row 0 with row 1 up.
#include <algorithm>
#include <cmath>

#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"

using vehicle_motion::DetailedBinding;
using vehicle_motion::FrameMs;
using vehicle_motion::NodeOf;

namespace {

constexpr float kCameraReach = 500.0f;   // the length of a camera's axis
constexpr float kDriverReach = 1.0f;     // the driver's view: just ahead
constexpr float kEasePerMs = 0.0025f;    // the free distance's easing
constexpr int32_t kOrbitSlot = 4;
constexpr int32_t kPlacementCount = 7;
const Vector3 kChaseEye{0.0f, 300.0f, 600.0f};
const Vector3 kChaseTarget{0.0f, 200.0f, -100.0f};

// The zoom slot of a placement whose distance is eased, else -1.
int32_t ZoomSlotOf(int32_t placement) {
    switch (placement) {
    case 0: return 0;
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    default: return -1;
    }
}

struct CameraFrame {
    Vector3 axis, up, position;  // rows 0, 1 and 3
};

CameraFrame FrameOf(const Matrix4& m) {
    return {{m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[12], m.m[13], m.m[14]}};
}

Vector3 Along(const Vector3& from, const Vector3& axis, float amount) {
    return {from.x + axis.x * amount, from.y + axis.y * amount, from.z + axis.z * amount};
}

// The node's matrix under World = placement (the vehicle's world matrix, or
// the identity for model space), on the detailed model; false when the
// model lacks the node (a binding index outside its node array included).
bool NodeMatrix(const Vehicle& vehicle, int32_t node, const Matrix4& placement, Matrix4& out) {
    if (!NodeOf(vehicle.detailedModel, node)) return false;
    PushMatrix(MatrixSlotWorld);
    SetWorldMatrix(placement);
    vehicle.detailedModel->ApplyNodeTransform(node);
    GetWorldMatrix(out);
    PopMatrix(MatrixSlotWorld);
    return true;
}

// Up for the views that have no node of their own: halfway between the
// hull's up and the world's, so that a tilted hull tilts the view less.
Vector3 SoftenedUp(const Matrix4& world) {
    return {world.m[4] * 0.5f, (world.m[5] + 1.0f) * 0.5f, world.m[6] * 0.5f};
}

}  // namespace

int32_t CameraPlacementOf(int32_t cameraMode) {
    switch (cameraMode) {
    case CameraVehicle5: return 5;
    case CameraVehicle6: return 6;
    default: return static_cast<int32_t>(static_cast<int64_t>(cameraMode) - 1);
    }
}

void Vehicle::AdjustCameraZoom(float delta) {
    if (!std::isfinite(delta)) return;
    const int32_t slot = ZoomSlotOf(static_cast<int32_t>(std::min<uint32_t>(cameraMode, kPlacementCount)));
    if (slot < 0) return;
    const float half = std::max(-1.0f, std::min(1.0f, delta)) * 0.5f;
    cameraZoom[slot] = std::max(-1.0f, std::min(1.0f, cameraZoom[slot] + half));
}

void Vehicle::PlaceCamera(int32_t mode) {
    // A new mode starts from its own zoom; the fall-backs below that write
    // the mode make the next frame start again.
    if (static_cast<int64_t>(mode) != static_cast<int64_t>(cameraMode)) {
        const int32_t slot = ZoomSlotOf(mode);
        cameraDistance = slot >= 0 ? cameraZoom[slot] : 0.0f;
    }
    cameraMode = static_cast<uint32_t>(mode);

    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    Matrix4 world;
    GetWorldMatrix(world);
    const float ms = static_cast<float>(FrameMs());

    // The free distance along the camera's axis, eased toward what the probe
    // finds clear, never past it; then the eye behind the node by it.
    const auto easedEye = [&](int32_t placement, const Vector3& position, const Vector3& axis) {
        const float zoom = cameraZoom[ZoomSlotOf(placement)];
        const Vector3 reach{axis.x * kCameraReach, axis.y * kCameraReach, axis.z * kCameraReach};
        const float clear = TheObjectWorld ? TheObjectWorld->ProbeSegment(this, zoom, position, reach) : zoom;
        const float step = kEasePerMs * ms;
        if (cameraDistance < clear) cameraDistance = std::min(clear, cameraDistance + step);
        else if (cameraDistance > clear) cameraDistance = std::max(clear, cameraDistance - step);
    };
    // Placements 0 and 5 look along the aim: the turret and gun are posed
    // at it for the node, then put back where they stand.
    const auto aimedNode = [&](int32_t node, Matrix4& out) {
        if (!NodeOf(detailedModel, node)) return false;
        PoseTurretNodes(TheMissionState.aimYaw, TheMissionState.aimPitch);
        NodeMatrix(*this, node, world, out);
        PoseTurretNodes(turretAngle, gunElevation);
        return true;
    };

    Vector3 eye{}, target{}, up{};
    Matrix4 m;
    int32_t placement = mode;
    for (;;) {
        bool found = false;
        float look = kCameraReach;  // placements at the node
        switch (placement) {
        case 0:
            found = aimedNode(nodes.cameraPrimary, m);
            if (!found) {
                cameraMode = 4;
                placement = 1;
            }
            break;
        case 1:
            found = NodeMatrix(*this, nodes.cameraTurret, world, m);
            if (!found) placement = 2;
            break;
        case 2:
            found = NodeMatrix(*this, nodes.cameraDriver, world, m);
            look = kDriverReach;
            if (!found) placement = 3;
            break;
        case 3:
            found = NodeMatrix(*this, nodes.cameraMachineGun, world, m);
            if (!found) {
                cameraMode = 6;
                placement = 4;
            }
            break;
        case 4:
            found = NodeMatrix(*this, nodes.cameraPower, world, m);
            if (!found) placement = 5;
            break;
        case 5:
            found = aimedNode(nodes.cameraPower, m);
            if (!found) {
                cameraMode = 4;
                placement = 6;
            }
            break;
        case 6: {
            Matrix4 identity;
            SetIdentityMatrix(identity);
            found = NodeMatrix(*this, nodes.cameraFixed, identity, m);
            if (!found) {
                placement = -1;
                break;
            }
            // The fixed camera circles the vehicle by the orbit angle; its
            // eye and target are found in model space and placed with the
            // vehicle, and the probe looks at the placed segment.
            RotateMatrixWorldY(m, cameraZoom[kOrbitSlot]);
            const CameraFrame local = FrameOf(m);
            Vector3 placedPosition, placedAxis;
            ApplyMatrixToPoint(placedPosition, world, local.position.x, local.position.y, local.position.z);
            ApplyMatrixToDirection(placedAxis, world, local.axis.x, local.axis.y, local.axis.z);
            easedEye(placement, placedPosition, placedAxis);
            const Vector3 localEye = Along(local.position, local.axis, -cameraDistance * kCameraReach);
            const Vector3 localTarget = Along(localEye, local.axis, kCameraReach);
            ApplyMatrixToPoint(eye, world, localEye.x, localEye.y, localEye.z);
            ApplyMatrixToPoint(target, world, localTarget.x, localTarget.y, localTarget.z);
            up = SoftenedUp(world);
            SetLookAtView(&eye, &target, &up);
            return;
        }
        default:
            ApplyMatrixToPoint(eye, world, kChaseEye.x, kChaseEye.y, kChaseEye.z);
            ApplyMatrixToPoint(target, world, kChaseTarget.x, kChaseTarget.y, kChaseTarget.z);
            up = SoftenedUp(world);
            SetLookAtView(&eye, &target, &up);
            return;
        }
        if (!found) continue;
        const CameraFrame node = FrameOf(m);
        up = node.up;
        if (ZoomSlotOf(placement) >= 0) {
            easedEye(placement, node.position, node.axis);
            eye = Along(node.position, node.axis, -cameraDistance * kCameraReach);
            look = kCameraReach;
        } else {
            eye = node.position;
        }
        target = Along(eye, node.axis, look);
        SetLookAtView(&eye, &target, &up);
        return;
    }
}
