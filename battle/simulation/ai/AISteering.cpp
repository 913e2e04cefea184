// Steering: the vehicle drives toward a point and around obstacles only by
// setting its four command bytes, which the drive model reads.
#include "battle/simulation/ai/AISteering.h"

#include <cmath>

#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/VehicleMotion.h"

using vehicle_motion::ClassOf;
using vehicle_motion::FrameSeconds;
using vehicle_motion::PlayerVehicle;

namespace {

constexpr float kReachedDistance = 250.0f;
constexpr float kProbeLength = 1500.0f;
constexpr float kProbeWidthFactor = 2.7f;
// A probe of 0.2 puts the first obstacle 0.8 of the way along the sweep, at 1200 of its 1500
// units; anything nearer counts as blocked.
constexpr float kClearProbe = 0.2f;
constexpr float kBearingStep = 0.3926991f;  // pi / 8

}  // namespace

ObstacleProbeFunction TheObstacleProbe = ObstacleProbe;

float ObstacleProbe(const Vehicle& vehicle, float bearing) {
    // Cleared before anything can return, so that a vehicle met by an earlier probe is not taken
    // for the one in the way now.
    TheObjectWorldState.blockingVehicle = nullptr;
    if (!TheObjectWorld) return 0.0f;
    const float width = kProbeWidthFactor * vehicle.hullBox.half_size[2];
    // The sweep gives 1 minus the travelled fraction at the first obstacle.
    return TheObjectWorld->SweepAhead(vehicle.x, vehicle.z, std::cos(bearing), -std::sin(bearing), width, kProbeLength,
                                      &vehicle);
}

bool ApproachAngle(float* angle, float* target, float rate) {
    *target = WrapNear(*target, *angle);
    const float step = rate * FrameSeconds();
    bool reached = false;
    if (*target >= *angle) {
        *angle += step;
        if (*angle >= *target) {
            *angle = *target;
            reached = true;
        }
        // Rising past a full turn starts again near 0: from 6.2 toward 6.4 with a step of 0.3,
        // *angle stops at 6.4 and is stored as about 0.117.
        if (*angle > kAITwoPi) *angle -= kAITwoPi;
    } else {
        *angle -= step;
        if (*angle <= *target) {
            *angle = *target;
            reached = true;
        }
    }
    return reached;
}

// DriveTo comes here only after finding b blocked, so b itself is not probed. The result is not
// wrapped into one turn, because DriveTo compares it with b to learn which side was chosen.
float ClearBearingAround(const Vehicle& vehicle, float b) {
    for (int k = 1; k <= 8; ++k) {
        const float up = b + static_cast<float>(k) * kBearingStep;
        if (TheObstacleProbe(vehicle, up) < kClearProbe) return up;
        const float down = b - static_cast<float>(k) * kBearingStep;
        if (TheObstacleProbe(vehicle, down) < kClearProbe) return down;
    }
    return b;
}

float ClearBearingFromSide(const Vehicle& vehicle, float hp, int side) {
    const float step = side == 1 ? kBearingStep : -kBearingStep;
    // Fifteen steps of pi/8 stop one short of a full turn; a sixteenth would probe hp again.
    for (int k = 1; k <= 15; ++k) {
        const float tried = hp + static_cast<float>(k) * step;
        if (TheObstacleProbe(vehicle, tried) < kClearProbe) return tried;
    }
    return hp;
}

float ClearBearingToward(const Vehicle& vehicle, float hp, float b, int side) {
    // b within one turn of hp, on the side back from the avoidance side.
    float goal = b;
    float step;
    if (side == 1) {
        // fmod leaves less than one turn, with the sign kept, and the next line moves the goal to
        // the walk's side. With hp 1 and b 2 on side 1, goal is first 2 and then 2 - 6.283 =
        // -4.283, reached by falling bearings.
        goal = hp - std::fmod(hp - goal, kAITwoPi);
        if (goal > hp) goal -= kAITwoPi;
        step = -kBearingStep;
    } else {
        goal = hp + std::fmod(goal - hp, kAITwoPi);
        if (goal < hp) goal += kAITwoPi;
        step = kBearingStep;
    }
    float current = hp;
    for (int k = 0; k < 17; ++k) {
        const float next = current + step;
        // Gives back b as it was passed, not the wrapped goal, because DriveTo ends the avoidance
        // on an exact a == B.
        if (side == 1 ? next <= goal : next >= goal) return b;
        if (TheObstacleProbe(vehicle, next) > kClearProbe) return current;
        current = next;
    }
    return b;
}

float Vehicle::TurnToHeading(float target) {
    const float h = heading;
    const float t = WrapNear(target, h);
    const float e = std::fabs(t - h);
    // The caps compare the size of the turn value, whichever way it turns,
    // so that a left turn eases off as a right one does.
    const float r = std::fabs(turnValue);
    // The turn is commanded only while the turn value is small for the angle left: at e 0.5 an r
    // of 0.3 still gives 1, while an r of 0.5 gives 0 and lets the turn ease off.
    const uint8_t c = (e > 2.0f || (e > 1.0f && r < 0.8f) || (e > 0.6f && r < 0.6f) || (e > 0.3f && r < 0.4f) ||
                       (e > 0.1f && r < 0.2f) || (e > 0.01f && r < 0.1f))
                          ? 1
                          : 0;
    // With r below 0.1, c is 0 only when e is at most 0.01, so the snap moves the heading by no
    // more than that.
    if (!c && r < 0.1f) {
        float snapped = std::fmod(t, kAITwoPi);
        if (snapped < 0.0f) snapped += kAITwoPi;
        heading = snapped;
        turnValue = 0.0f;
        instantTurn = 0.0f;
    }
    if (t > h) right = c;
    if (t < h) left = c;
    return t;
}

bool Vehicle::DriveTo(float px, float pz, float speedCap) {
    const int32_t vehicleClass = ClassOf(*this);
    if (vehicleClass == 0) return false;
    const float d = Distance2D(x, z, px, pz);
    if (d < kReachedDistance) return true;
    // The goal's own closeness on the probe's scale: at 600 units s is 0.6, and an obstacle at
    // 900, which probes as 0.4, lies behind the goal and starts no avoidance.
    const float s = d <= kProbeLength ? 1.0f - d / kProbeLength : 0.0f;
    const float B = BearingOf(x, z, px, pz, d);
    float hp = heading + kAIHalfPi;
    if (hp > kAITwoPi) hp -= kAITwoPi;

    // blockingVehicle has to be read right after this probe; the one toward B overwrites it.
    const float p0 = TheObstacleProbe(*this, hp);
    const Vehicle* player = PlayerVehicle();
    if (p0 > 0.05f && !passesPlayer && player && TheObjectWorldState.blockingVehicle == player &&
        GetVehicleType(player->type).side == GetVehicleType(type).side)
        return false;  // waits for the player to get out of the way

    const float pB = TheObstacleProbe(*this, B);
    float a = B;
    // avoidMode outlasts the frame: 0 drives straight for the point, 1 goes round by larger
    // bearings, 2 by smaller ones. The side is kept until the way to the point is clear again.
    if (avoidMode == 0) {
        if (pB > kClearProbe && pB > s) {
            a = ClearBearingAround(*this, B);
            avoidMode = a > B ? 1 : (a < B ? 2 : 0);
        }
    } else if (pB < kClearProbe || pB < s) {
        avoidMode = 0;
        a = B;
    } else if (p0 > kClearProbe && p0 > s) {
        a = ClearBearingFromSide(*this, hp, avoidMode);
    } else {
        a = ClearBearingToward(*this, hp, B, avoidMode);
        if (a == B) avoidMode = 0;
    }

    const float headingBefore = heading;
    const float t = TurnToHeading(a - kAIHalfPi);
    const bool turning = (t > headingBefore && right) || (t < headingBefore && left);
    const float e = std::fabs(WrapAngle(t - heading));
    if (e < 1.0f && (p0 < 0.5f || e < 0.2f)) forward = 1;

    float pR = 0.0f;
    if (vehicleClass == VehicleClassWheeled && turning) {
        // A wheeled vehicle cannot turn on the spot: it rolls forward, or
        // backs up with the wheels turned the other way.
        bool reverse = false;
        if (p0 < 0.7f) {
            forward = 1;
        } else if (speed > 0.0f && p0 < 0.85f) {
            forward = 1;
        } else {
            pR = TheObstacleProbe(*this, hp + kAIPi);
            // Going on backward needs more than 225 units free behind; otherwise it backs up
            // unless the rear is the more closely blocked. At rest with p0 0.9, a pR of 0.3
            // reverses and a pR of 0.95 goes forward.
            if ((speed < 0.0f && pR < 0.85f) || !(pR > p0)) reverse = true;
            else forward = 1;
        }
        if (reverse) {
            forward = 0;
            back = 1;
            const uint8_t wasLeft = left;
            left = right;
            right = wasLeft;
        }
        const bool steeringAgainst = (turnValue > 0.0f && left) || (turnValue < 0.0f && right);
        if (forward && (speed < 0.0f || steeringAgainst)) forward = 0;
        if (back && (speed > 0.0f || steeringAgainst)) back = 0;
    }

    if (forward) {
        // Nearer obstacles allow less speed: at p0 0.65 forward is dropped above 0.3, at p0 0.95
        // above 0.05. A speedCap of -1 means no cap, and busy lifts the cruise limit alone.
        if ((!busy && speed > cruiseSpeed) || (speedCap != -1.0f && speed > speedCap) ||
            (p0 > 0.5f && speed > 0.4f) || (p0 > 0.6f && speed > 0.3f) || (p0 > 0.7f && speed > 0.2f) ||
            (p0 > 0.8f && speed > 0.1f) || (p0 > 0.9f && speed > 0.05f) || (d < 1000.0f && speed > 0.5f) ||
            (d < 500.0f && speed > 0.3f))
            forward = 0;
    }
    if (back) {
        if ((!busy && speed > cruiseSpeed) || (pR > 0.5f && speed < -0.5f) || (pR > 0.7f && speed < -0.3f) ||
            (d < 1000.0f && speed < -0.5f) || (d < 500.0f && speed < -0.3f))
            back = 0;
    }
    return false;
}
