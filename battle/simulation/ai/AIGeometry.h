// The small geometry of the AI: ground distances, angle wrapping and the
// bearing convention of the steering and sensing.
//
// A bearing b names the ground direction (cos b, -sin b) in world (x, z). A
// vehicle travels along minus row 2 of its orientation, -(sin h, cos h) for
// heading h, which is the bearing h + pi/2.
#pragma once

#include <cmath>

constexpr float kAIPi = 3.1415927f;
constexpr float kAITwoPi = 6.2831855f;
constexpr float kAIHalfPi = 1.5707964f;

// The ground-plane distance.
inline float Distance2D(float x1, float z1, float x2, float z2) {
    const float dx = x1 - x2;
    const float dz = z1 - z2;
    return std::sqrt(dx * dx + dz * dz);
}

// The angle moved by whole turns into [-pi, pi].
inline float WrapAngle(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    angle = std::fmod(angle, kAITwoPi);
    if (angle > kAIPi) angle -= kAITwoPi;
    else if (angle < -kAIPi) angle += kAITwoPi;
    return angle;
}

// The target moved by whole turns into [centre - pi, centre + pi].
inline float WrapNear(float target, float centre) { return centre + WrapAngle(target - centre); }

// The bearing of the point (x, z) seen from (fromX, fromZ) at distance d:
// acos of the x share, turned to 2 pi minus that when the z share is above
// 0. The acos argument is clamped: rounding can put it just outside [-1, 1].
inline float BearingOf(float fromX, float fromZ, float x, float z, float d) {
    float share = d > 0.0f ? (x - fromX) / d : 1.0f;
    if (!(share >= -1.0f)) share = -1.0f;
    if (share > 1.0f) share = 1.0f;
    float b = std::acos(share);
    if (d > 0.0f && (z - fromZ) / d > 0.0f) b = kAITwoPi - b;
    return b;
}

// Moves *angle toward *target by rate per second of the last frame; true
// (and the angle set to the target) when it reaches or passes it. The
// target is first moved by whole turns to within half a turn of the angle.
bool ApproachAngle(float* angle, float* target, float rate);
