// One frame of a vehicle: its engine sound, the AI's commands and the
// controllers of the vehicles the player does not drive, the turret's pose,
// the drive step, the map's border, the wheels and tracks, the ground under
// the hull, the contacts, the dust and the objective hooks.
#include <algorithm>
#include <cmath>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

using namespace vehicle_motion;

namespace {

// Distance kept between the vehicle's centre and each edge of the terrain's cut bounds.
constexpr float kBorderInset = 350.0f;
// Compared with the distance rolled in one frame, so the speed needed depends on the frame time:
// at 16 ms it must exceed 0.5625.
constexpr float kTrackMovingThreshold = 9.0f;
// Pi / 10 radians, 18 degrees, for one frame in either direction.
constexpr float kMaxWheelStep = 0.31415927f;
constexpr float kMaxTrackValue = 3.5f;
// One 6000th: an aircraftTurn of 1800 banks by 0.3 radians, and from 3600 on the 0.6 limit holds.
constexpr float kAircraftBankPerTurn = 0.00016666666f;
constexpr float kMaxAircraftBank = 0.6f;
constexpr float kAircraftLeaveDistance = 20000.0f;
// The front wheels yaw by -turnValue, so the steering wheel turns eight times as far in the same
// sense: a turnValue of 0.25 gives -2 radians.
constexpr float kSteeringWheelTurns = -8.0f;

bool TerrainPresent() { return BattleTerrain && !BattleTerrain->IsEmpty(); }

// A track offset back into [-1, 1]: by whole turns of 1.0, as the scroll
// repeats; a value far outside is brought near first.
float WrapTrackOffset(float offset) {
    // fmod keeps the sign, so 2.5 becomes 0.5 and -2.5 becomes -0.5. Without this step a very
    // large offset would loop for ever, since subtracting 1 from it no longer changes a float. Up
    // to 2 the loops below need at most one pass.
    if (std::fabs(offset) > 2.0f) offset = std::fmod(offset, 1.0f);
    while (offset > 1.0f) offset -= 1.0f;
    while (offset < -1.0f) offset += 1.0f;
    return offset;
}

// Gives an angle in [0, 2 pi): -0.1 becomes about 6.183. Adding a full turn to a tiny negative
// angle can round to exactly 2 pi, which the last line turns into 0.
float WrapAngle(float angle) {
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0f) angle += kTwoPi;
    return angle >= kTwoPi ? 0.0f : angle;
}

// Newell's normal of the closed polygon, pointing up; straight up for a
// polygon with no area.
Vector3 UpwardNormal(const Vector3 corners[4]) {
    // The sum is left unnormalised; for a flat polygon its length is twice the area. Corners
    // (-2,0,-3), (-2,0,3), (2,2,3), (2,2,-3) give (-24,48,0), which leans away from the higher
    // side.
    Vector3 n{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[(i + 1) % 4];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    // The sign of the sum depends on which way round the corners run; flipping it lets callers
    // pass either order.
    if (n.y < 0.0f) n = {-n.x, -n.y, -n.z};
    // Written as a negated test so that a NaN in y also falls back to straight up, as does a
    // vertical polygon.
    if (!(n.y > 0.0f) || !std::isfinite(n.x) || !std::isfinite(n.z)) return {0.0f, 1.0f, 0.0f};
    return n;
}

// The wheel's turn by this frame's track value, at most a fifth of a
// half-turn.
float WheelStep(float value, float spinFactor) { return Clamp(value * spinFactor, -kMaxWheelStep, kMaxWheelStep); }

// Adds this frame's step to whatever rotation each node already holds, so the roll builds up in
// the node matrices. The low-detail wheels are paired by index and take the detailed wheel's
// angle; a low-detail model with fewer wheels just stops earlier.
void SpinWheels(const WheelFamily& wheels, const WheelFamily& lowWheels, uint32_t first, float value,
                ModelInstance* detailed, ModelInstance* lowDetail) {
    for (uint32_t i = first; i < wheels.count && i < wheels.nodes.size() && i < wheels.spinFactors.size(); ++i) {
        const float angle = WheelStep(value, wheels.spinFactors[i]);
        if (ModelNode* node = NodeOf(detailed, wheels.nodes[i])) RotateMatrixX(node->local_matrix, angle);
        if (i < lowWheels.count && i < lowWheels.nodes.size()) {
            if (ModelNode* node = NodeOf(lowDetail, lowWheels.nodes[i])) RotateMatrixX(node->local_matrix, angle);
        }
    }
}

// Each offset is kept from frame to frame and advanced by its own factor; the loop ends at the
// shortest of the count and the two lists.
void ScrollTrack(const TrackFamily& track, std::vector<float>& offsets, float value) {
    for (size_t i = 0; i < track.count && i < offsets.size() && i < track.scrollFactors.size(); ++i) {
        offsets[i] = WrapTrackOffset(offsets[i] + value * track.scrollFactors[i]);
    }
}

}  // namespace

// Returns 1 only from the aircraft distance test at the end. A pause, a wreck and a contact that
// stops the frame all return 0.
uint32_t Vehicle::Update() {
    const PhysicsSet& p = PhysicsOf(*this);
    const int32_t vehicleClass = p.Vehiculo;
    const bool aircraft = vehicleClass == VehicleClassAircraft;
    // Heading, turret and aim are captured before the hull alignment and the AI run, so
    // ResolveContact gets the values the frame began with. The position is captured again just
    // before Drive.
    FrameStart old{TheMissionState.aimYaw, turretAngle, heading, x, y, z};
    UpdateEngineSound();
    // Tested after the engine sound, which therefore is still updated while the game is paused.
    if (TheMissionState.paused) return 0;
    if (alignToTurret != 0) AlignHullToTurret();
    UpdateAttachedEffects();
    // A wreck still gets its sound, hull alignment and attached effects, but no AI, timers,
    // driving or contacts.
    if (state == kVehicleWreckState) {
        speed = 0.0f;
        return 0;
    }
    Vehicle* player = PlayerVehicle();
    if (PlayerVehicleEntry && player != this) {
        // The commands are cleared first, so one given by the AI in an earlier frame does not stay
        // pressed.
        forward = back = left = right = 0;
        ai.Update();
        UpdateDrivePower();
        UpdateInstantTurn();
        UpdateHullTurn();
    }
    PoseTurretNodes(turretAngle, gunElevation);
    UpdateRecoilAndTimers();

    old.x = x;
    old.y = y;
    old.z = z;
    Drive();
    // The bounds call dereferences the terrain, hence the presence test. The clamp comes before
    // the height lookup, so the ground is sampled at the corrected position. On a map narrower
    // than twice the inset the upper limit wins, being tested last.
    if (!aircraft && TerrainPresent()) {
        float minX, minZ, maxX, maxZ;
        TerrainCutBounds(*BattleTerrain, &minX, &minZ, &maxX, &maxZ);
        if (x < minX + kBorderInset) x = minX + kBorderInset;
        if (x > maxX - kBorderInset) x = maxX - kBorderInset;
        if (z < minZ + kBorderInset) z = minZ + kBorderInset;
        if (z > maxZ - kBorderInset) z = maxZ - kBorderInset;
    }
    float rightValue, leftValue;
    ComputeTrackValues(rightValue, leftValue);
    // Passed by reference: the values come back clamped, and the dust below uses those.
    AnimateWheelsAndTracks(rightValue, leftValue);
    // Corrects by one turn at most, so it relies on the heading straying less than a full turn
    // beyond the range in a frame.
    if (heading > kTwoPi) heading -= kTwoPi;
    else if (heading < 0.0f) heading += kTwoPi;
    if (!aircraft) y = BattleTerrainHeight(x, z);
    // A barge rides on the water where the ground lies below it; on dry
    // ground it stands like any other vehicle.
    if (vehicleClass == VehicleClassBarge) y = std::max(y, static_cast<float>(TheLevel.seaLevel));
    FollowGround(old.heading);

    // Every way out from here to the matching pop must restore the matrix stack, including the
    // early return after a contact.
    PushMatrix(MatrixSlotWorld);
    Matrix4 world;
    GetWorldMatrix(world);
    SetWorldMatrix(world);
    repulsionSpeed = TowardZero(repulsionSpeed, FrameSeconds() * p.RozamientoRepulsion);
    // Compared after the border clamp and FollowGround's pivot shift, so a vehicle held in place
    // by the border and not turning is not probed.
    const bool moved = x != old.x || y != old.y || z != old.z || heading != old.heading;
    if (moved && !aircraft) {
        // The record belongs to this block, which deletes it once resolved; null means no contact.
        if (ContactRecord* contact = ProbeContacts()) {
            const bool goesOn = ResolveContact(*contact, old);
            delete contact;
            if (!goesOn) {
                PopMatrix(MatrixSlotWorld);
                return 0;
            }
        }
    }
    // Cleared only after FollowGround has used it: the turn counts for one frame.
    hullTurn = 0.0f;
    UpdateTrackDust(rightValue, leftValue);
    PopMatrix(MatrixSlotWorld);

    // Side 0 reports to the zone objectives and side 1 to the defended zones; side 2, the
    // aircraft, reports to neither.
    const int32_t side = GetVehicleType(type).side;
    if (side == 0) TheBattleEvents().OnZoneReached(TheMissionState.currentGroup, x, y, z, this);
    else if (side == 1) TheBattleEvents().OnDefendZoneEntered(TheMissionState.currentGroup, x, y, z);

    // An aircraft that has flown far from the player leaves the battle.
    if (aircraft && player && GroundDistance(*player, x, z) > kAircraftLeaveDistance) return 1;
    return 0;
}

// Takes the angles as arguments rather than reading the fields, and poses the detailed instance
// only.
void Vehicle::PoseTurretNodes(float turret, float elevation) {
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    PoseYawNode(detailedModel, nodes.turret, turret);
    PosePitchNode(detailedModel, nodes.gunBase, elevation);
}

// ---- Tracks and wheels ----------------------------------------------------

void Vehicle::ComputeTrackValues(float& rightValue, float& leftValue) {
    const int32_t vehicleClass = ClassOf(*this);
    const float ms = static_cast<float>(FrameMs());
    // On wheels turnValue serves as the steering angle, and only the part of the speed along the
    // hull rolls them.
    const float rolling = vehicleClass == VehicleClassWheeled ? speed * std::cos(turnValue) : speed;
    // Forward motion gives a negative value: speed 0.6 over 16 ms, without repulsion, gives -9.6,
    // which passes the moving threshold; speed 0.5 gives -8, which does not.
    const float v = -(rolling + repulsionSpeed) * ms;
    const uint8_t moving = std::fabs(v) > kTrackMovingThreshold ? 1 : 0;
    rightTrackMoving = leftTrackMoving = moving;
    rightValue = leftValue = v;
    if (vehicleClass == VehicleClassTracked) {
        if (speed == 0.0f) {
            // Turning on the spot: the tracks run against each other.
            if (alignToTurret != 0) {
                // Equal and opposite: an alignToTurret of 1 over 20 ms gives 1.4 on the right and
                // -1.4 on the left. Alignment takes precedence over turnValue.
                rightValue = ms * static_cast<float>(alignToTurret) * 0.07f;
                leftValue = -ms * static_cast<float>(alignToTurret) * 0.07f;
            } else {
                rightValue = ms * turnValue * 0.1f;
                leftValue = -ms * turnValue * 0.1f;
            }
        } else if (turnValue != 0.0f) {
            // The inner track slows.
            const float inner = (1.0f - std::fabs(turnValue)) * v;
            // Equal signs make the right track the inner one; reversing with the same turnValue
            // makes it the left.
            if ((speed > 0.0f) == (turnValue > 0.0f)) {
                rightValue = inner;
                rightTrackMoving = 0;
            } else {
                leftValue = inner;
                leftTrackMoving = 0;
            }
        }
    } else if (vehicleClass == VehicleClassWheeled && speed == 0.0f) {
        // A standing wheeled vehicle does not roll its wheels, even while repulsion pushes it.
        rightValue = leftValue = 0.0f;
    }
}

void Vehicle::AnimateWheelsAndTracks(float& rightValue, float& leftValue) {
    const bool wheeled = ClassOf(*this) == VehicleClassWheeled;
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    const VehicleNodeBinding& low = LowDetailBinding(*this);
    if (wheeled && nodes.frontLeftWheel >= 0 && nodes.frontRightWheel >= 0) {
        // The front wheels steer, then roll by their own spin.
        const float spinFactor = nodes.leftWheels.spinFactors.empty() ? 0.0f : nodes.leftWheels.spinFactors[0];
        // Both front wheels share one spin, driven by the left value and the left family's first
        // factor.
        frontWheelSpin = WrapAngle(frontWheelSpin + WheelStep(leftValue, spinFactor));
        const std::pair<ModelInstance*, const VehicleNodeBinding*> models[2] = {{detailedModel, &nodes},
                                                                                {lowDetailModel, &low}};
        for (const auto& [instance, binding] : models) {
            for (int32_t wheel : {binding->frontLeftWheel, binding->frontRightWheel}) {
                ModelNode* node = NodeOf(instance, wheel);
                if (!node) continue;
                // A yaw pose of -turnValue: the wheels steer into the turn.
                PoseYawNode(instance, wheel, -turnValue);
                // Applies the whole accumulated angle, unlike SpinWheels, which adds one frame's
                // step.
                RotateMatrixX(node->local_matrix, frontWheelSpin);
            }
        }
    }
    if (wheeled) PoseYawNode(detailedModel, nodes.steeringWheel, turnValue * kSteeringWheelTurns);
    // Entry 0 of each family is skipped on wheeled vehicles, whose front wheels are handled above.
    const uint32_t first = wheeled ? 1 : 0;
    SpinWheels(nodes.leftWheels, low.leftWheels, first, leftValue, detailedModel, lowDetailModel);
    SpinWheels(nodes.rightWheels, low.rightWheels, first, rightValue, detailedModel, lowDetailModel);
    // Clamped only after the wheels have used the full values: -8 rolls the wheels but scrolls the
    // tracks by -3.5.
    rightValue = Clamp(rightValue, -kMaxTrackValue, kMaxTrackValue);
    leftValue = Clamp(leftValue, -kMaxTrackValue, kMaxTrackValue);
    ScrollTrack(nodes.leftTrack, leftTrackOffsets, leftValue);
    ScrollTrack(nodes.rightTrack, rightTrackOffsets, rightValue);
}

// ---- The ground under the hull ----------------------------------------------

void Vehicle::FollowGround(float oldHeading) {
    const int32_t vehicleClass = ClassOf(*this);
    const bool aircraft = vehicleClass == VehicleClassAircraft;
    Matrix4 placement;
    SetIdentityMatrix(placement);
    // A moving vehicle that is neither wheeled nor an aircraft is placed from its old heading plus
    // hullTurn; the others use the current heading directly.
    if (speed != 0.0f && vehicleClass != VehicleClassWheeled && !aircraft) {
        RotateMatrixWorldY(placement, oldHeading);
        if (hullTurn != 0.0f) {
            // Pivot about the inner track: the right one for a right turn.
            const float h = hullBox.half_size[0];
            const float side = hullTurn > 0.0f ? -h : h;
            // The pivot's offset from the centre, along the hull's own x axis in world space.
            const Vector3 o{placement.m[0] * side, placement.m[1] * side, placement.m[2] * side};
            Matrix4 turn;
            SetIdentityMatrix(turn);
            RotateMatrixWorldY(turn, hullTurn);
            Vector3 turned;
            RotateVectorByMatrix(turned, turn, o.x, o.y, o.z);
            // Moves the centre so that the pivot stays where it was. With a half-width of 10 and a
            // hullTurn of 0.1 the centre shifts by about 1.0.
            x += o.x - turned.x;
            z += o.z - turned.z;
        }
        RotateMatrixWorldY(placement, hullTurn);
    } else {
        RotateMatrixWorldY(placement, heading);
    }

    // The corners of the bounds on the ground, in cyclic order; only their
    // heights relative to the vehicle matter to the normal.
    const AxisBox& b = modelBounds;
    const float cornersXZ[4][2] = {{b.min_x, b.min_z}, {b.min_x, b.max_z}, {b.max_x, b.max_z}, {b.max_x, b.min_z}};
    Vector3 corners[4];
    for (int i = 0; i < 4; ++i) {
        Vector3 offset;
        RotateVectorByMatrix(offset, placement, cornersXZ[i][0], 0.0f, cornersXZ[i][1]);
        // An aircraft's four corners share its own height, so its normal is straight up and the
        // ground below never tilts it.
        float height = aircraft ? y : BattleTerrainHeight(x + offset.x, z + offset.z);
        // The water under a barge is level.
        if (vehicleClass == VehicleClassBarge) height = std::max(height, static_cast<float>(TheLevel.seaLevel));
        corners[i] = {offset.x, height - y, offset.z};
    }
    const Vector3 up = UpwardNormal(corners);
    BuildMatrixFromAxes(orientation, up, {std::sin(heading), 0.0f, std::cos(heading)}, 9);

    if (aircraft) {
        // The bank of the turn.
        const float bank = Clamp(aircraftTurn * kAircraftBankPerTurn, -kMaxAircraftBank, kMaxAircraftBank);
        const int32_t bases[2] = {DetailedBinding(*this).base, LowDetailBinding(*this).base};
        ModelInstance* instances[2] = {detailedModel, lowDetailModel};
        for (int i = 0; i < 2; ++i) {
            if (ModelNode* node = NodeOf(instances[i], bases[i])) {
                // Restoring first makes the bank absolute; otherwise it would add up frame after
                // frame.
                node->RestoreLocalMatrix();
                RotateMatrixZ(node->local_matrix, bank);
            }
        }
    }
}
