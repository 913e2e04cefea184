// The drive model: the three controllers of the drive commands, the force
// model's step, the sprung body and the hull's alignment to the turret.
// Everything scales by the last frame's time; there is no fixed step.
#include <cmath>

#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

using namespace vehicle_motion;

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kStartTurnShare = 0.16666667f;  // what a tracked vehicle keeps of its turn as it starts
constexpr float kTrackTurnLoss = 0.6666667f;
constexpr float kSlipThreshold = 0.8f;
constexpr float kRockTime = 0.3f;
constexpr float kSuspensionStop = 0.03f;

// A speed that would change sign in one frame stops instead.
float WithoutReversal(float before, float after) {
    if ((before > 0.0f && after < 0.0f) || (before < 0.0f && after > 0.0f)) return 0.0f;
    return after;
}

// Friction and drag against a motion of that speed.
void Resistances(float speed, float frictionForce, float dragCoefficient, float& friction, float& drag) {
    friction = drag = 0.0f;
    if (speed > 0.0f) {
        friction = -frictionForce;
        drag = -(speed * speed) * dragCoefficient;
    } else if (speed < 0.0f) {
        friction = frictionForce;
        drag = speed * speed * dragCoefficient;
    }
}

// The parameters of one damped spring of the body.
struct Spring {
    float acceleration, velocityScale, rebound, settle, limitHigh, limitLow;
};

// One step toward the target; the branches are exclusive on the angle before
// the step, so an overshoot is damped in the next frame.
void StepSpring(float& angle, float& velocity, float target, const Spring& spring, float s) {
    if (angle < target) {
        velocity += s * spring.acceleration;
        angle += s * spring.velocityScale * velocity;
        if (angle > target) {
            velocity *= spring.rebound;
            if (std::fabs(angle - target) < spring.settle) {
                velocity = 0.0f;
                angle = target;
            }
        }
    } else if (angle > target) {
        velocity -= s * spring.acceleration;
        angle += s * spring.velocityScale * velocity;
        if (angle < target) {
            velocity *= spring.rebound;
            if (std::fabs(angle - target) < spring.settle) {
                velocity = 0.0f;
                angle = target;
            }
        }
    }
    const bool high = angle > spring.limitHigh;
    const bool low = angle < -spring.limitLow;
    if (high || low) {
        angle = high ? spring.limitHigh : -spring.limitLow;
        velocity = -spring.rebound * velocity;
        if (std::fabs(velocity) < kSuspensionStop) velocity = 0.0f;
    }
}

}  // namespace

// ---- The controllers ------------------------------------------------------

void Vehicle::UpdateDrivePower() {
    const PhysicsSet& p = PhysicsOf(*this);
    const float s = FrameSeconds();
    // Negative uphill when driving forward.
    float g = orientation.m[9] * kHalfPi * slopeFactor;
    if (forward && !back) {
        if (g > 0.0f) g = 0.0f;
        // The engine starts at least at the force that overcomes friction and
        // the climb.
        if (drivePower < frictionForce - g) drivePower = frictionForce - g;
        drivePower += s * p.AccelPotencia;
        if (drivePower > p.Potencia) drivePower = p.Potencia;
    } else if (back && !forward) {
        if (g < 0.0f) g = 0.0f;
        if (drivePower > -frictionForce - g) drivePower = -frictionForce - g;
        drivePower -= s * p.AccelPotencia;
        if (drivePower < -p.PotenciaBack) drivePower = -p.PotenciaBack;
    } else if (drivePower > 0.0f) {
        if (g * 1.2f <= -p.InclinacionCaida) drivePower = 0.3f;
        drivePower -= s * p.FrenoPotencia;
        if (drivePower < 0.0f) drivePower = 0.0f;
    } else if (drivePower < 0.0f) {
        if (g * 1.2f >= p.InclinacionCaida) drivePower = 0.3f;
        drivePower += s * p.FrenoPotencia;
        if (drivePower > 0.0f) drivePower = 0.0f;
    }
}

void Vehicle::UpdateHullTurn() {
    const PhysicsSet& p = PhysicsOf(*this);
    const float s = FrameSeconds();
    const int32_t vehicleClass = p.Vehiculo;
    float limit = p.MaxPorcentajeRotacion;
    if (vehicleClass == VehicleClassWheeled) {
        // Faster wheels turn less, but never below the floor.
        limit = (p.MaxPorcentajeRotacion - std::fabs(speed) * p.PerdidaPorcentajeRotacion) * kDegree;
        const float floor = p.MaximaPerdidaPorcentajeRotacion * kDegree;
        if (limit < floor) limit = floor;
    }
    const float before = turnValue;
    const bool turnLeft = left && !right;
    const bool turnRight = right && !left;
    if (turnLeft || turnRight) {
        const float sign = turnRight ? 1.0f : -1.0f;
        float bound = limit;
        bool bounded = true;
        if (speed == 0.0f) {
            turnValue += sign * s * p.AccelRotacionParado;
            if (vehicleClass == VehicleClassTracked) bound = 1.0f;
            else if (vehicleClass != VehicleClassWheeled) bounded = false;
        } else {
            // A tracked vehicle turning the other way starts its turn afresh.
            if (vehicleClass == VehicleClassTracked && turnValue * sign < 0.0f) turnValue = 0.0f;
            turnValue += sign * s * p.AccelRotacion;
        }
        if (bounded && turnValue * sign > bound) turnValue = sign * bound;
    } else {
        turnValue = TowardZero(turnValue, s * (speed == 0.0f ? p.AccelRotacionParado : p.FrenoRotacion));
    }
    rollTarget = (turnValue - before) * p.giroSuspFuerza * speed * 10.0f;
}

void Vehicle::UpdateInstantTurn() {
    const PhysicsSet& p = PhysicsOf(*this);
    const float a = std::fabs(turnValue);
    if (left && !right) {
        instantTurn = (1.0f - a) * (-p.VelRotInstantanea * (p.MaxPorcentajeRotacion - a) * std::fabs(speed));
    } else if (right && !left) {
        instantTurn = (1.0f - a) * (p.VelRotInstantanea * (p.MaxPorcentajeRotacion - a) * std::fabs(speed));
    } else {
        instantTurn = TowardZero(instantTurn, FrameSeconds() * p.AccRotacionInstantanea);
        if (speed == 0.0f) instantTurn = 0.0f;
    }
}

// ---- The drive step -------------------------------------------------------

void Vehicle::Drive() {
    const PhysicsSet& p = PhysicsOf(*this);
    const int32_t vehicleClass = p.Vehiculo;
    const float ms = static_cast<float>(FrameMs());
    const float f = orientation.m[9] * kHalfPi;  // about the pitch angle
    const float r = orientation.m[1] * kHalfPi;  // about the roll angle

    // 1. The slope's force.
    float g = f * slopeFactor;
    if (std::fabs(f) >= p.InclinacionCaida) {
        // Too steep to hold: full throttle against the slope gives out.
        if (g * drivePower < 0.0f && (drivePower == p.Potencia || drivePower == -p.PotenciaBack)) drivePower = 0.0f;
    } else if (std::fabs(drivePower) < std::fabs(g)) {
        // On a gentle slope gravity never exceeds the engine's force.
        g = f < 0.0f ? -std::fabs(drivePower) : std::fabs(drivePower);
    }

    // 2 to 5. Turn loss, resistances and the new speed.
    float q = std::fabs(turnValue) * p.PotenciaPerdidaGiro;
    if (q > p.MaxPotenciaPerdidaGiro) q = p.MaxPotenciaPerdidaGiro;
    float friction, drag;
    Resistances(speed, frictionForce, dragCoefficient, friction, drag);
    const float loss = speed > 0.0f ? -q : (speed < 0.0f ? q : 0.0f);
    float force = g + drivePower + drag + friction;
    if (vehicleClass == VehicleClassWheeled && std::fabs(speed) > 0.5f) force += loss;
    // A set without mass would divide by zero: it does not accelerate.
    const float acceleration = p.Masa > 0.0f ? force / p.Masa : 0.0f;
    const float before = speed;
    speed = WithoutReversal(before, speed + ms * acceleration);
    if (before == 0.0f && speed != 0.0f && vehicleClass == VehicleClassTracked) turnValue *= kStartTurnShare;

    UpdatePitchSuspension(acceleration);

    // 7. The sideways slip on a side slope.
    Resistances(lateralSpeed, frictionForce, dragCoefficient, friction, drag);
    const float sideForce = std::fabs(r) >= kSlipThreshold ? r * 0.5f : 0.0f;
    if (p.Masa > 0.0f) {
        lateralSpeed = WithoutReversal(lateralSpeed, lateralSpeed + ms * (sideForce + drag + friction) / p.Masa);
    }

    UpdateRollSuspension();

    // 9 and 10. The move along the forward axis (minus row 2) and sideways.
    float d = 0.0f;
    if (vehicleClass == VehicleClassTracked) {
        d = ((1.0f - std::fabs(turnValue) * kTrackTurnLoss) * speed + repulsionSpeed) * ms;
    } else if (vehicleClass == VehicleClassWheeled) {
        d = (std::cos(turnValue) * speed + repulsionSpeed) * ms;
    } else if (vehicleClass == VehicleClassAircraft) {
        d = (repulsionSpeed + speed) * ms;
    }
    z -= d * orientation.m[10];
    x -= d * orientation.m[8];
    z -= ms * lateralSpeed * orientation.m[2];
    x -= ms * lateralSpeed * orientation.m[0];

    // 11. A standing vehicle that slips rocks from side to side; one branch
    // a frame.
    if (speed == 0.0f) {
        if (lateralSpeed != 0.0f) {
            const float s = FrameSeconds();
            if (rockTimer == 0.0f) {
                const uint16_t bits = TheRandomGenerator ? TheRandomGenerator->Next() : 0;
                rockTimer = (bits >> 15) ? kRockTime : -kRockTime;
            }
            if (rockTimer < 0.0f) {
                AddHullTurn(lateralSpeed * -2.0f);
                rockTimer += s;
                if (rockTimer > 0.0f) rockTimer = 0.5f;
            } else if (rockTimer > 0.0f) {
                AddHullTurn(lateralSpeed * 2.0f);
                rockTimer -= s;
                if (rockTimer < 0.0f) rockTimer = -0.5f;
            }
        }
    } else {
        AddHullTurn(lateralSpeed * speed * -4.0f);
    }

    // 12. The steering's yaw.
    if (vehicleClass == VehicleClassTracked) {
        AddHullTurn(speed != 0.0f ? turnValue * 1.5f : turnValue);
    } else if (vehicleClass == VehicleClassWheeled && speed != 0.0f && p.VelocidadRotacion != 0.0f) {
        AddHullTurn(std::sin(turnValue) * speed * 3.0f / p.VelocidadRotacion);
    }

    heading += hullTurn;
}

// ---- The sprung body ------------------------------------------------------

void Vehicle::UpdatePitchSuspension(float acceleration) {
    const PhysicsSet& p = PhysicsOf(*this);
    ModelNode* nodes[2] = {NodeOf(detailedModel, DetailedBinding(*this).base),
                           NodeOf(lowDetailModel, LowDetailBinding(*this).base)};
    for (ModelNode* node : nodes) {
        if (node) node->RestoreLocalMatrix();
    }
    const float target = acceleration * p.accSuspFuerza + p.pendSuspFuerzaFrontal * orientation.m[9];
    const Spring spring{p.AccSuspFron, p.velSuspFron, p.rebSuspFrontal, p.rebSuspSensposFron, p.maxSuspDetras,
                        p.maxSuspDelante};
    StepSpring(pitch, pitchVelocity, target, spring, FrameSeconds());
    for (ModelNode* node : nodes) {
        if (node) RotateMatrixZ(node->local_matrix, pitch);
    }
}

// Turns the matrix the pitch step left; only that step restores it.
void Vehicle::UpdateRollSuspension() {
    const PhysicsSet& p = PhysicsOf(*this);
    const float target = rollTarget - p.pendSuspFuerzaLateral * orientation.m[1];
    const Spring spring{p.AccSuspLat, p.velSuspLat, p.rebSuspLateral, p.rebSuspSensposLat, p.maxSuspLateral,
                        p.maxSuspLateral};
    StepSpring(roll, rollVelocity, target, spring, FrameSeconds());
    ModelNode* nodes[2] = {NodeOf(detailedModel, DetailedBinding(*this).base),
                           NodeOf(lowDetailModel, LowDetailBinding(*this).base)};
    for (ModelNode* node : nodes) {
        if (node) RotateMatrixX(node->local_matrix, roll);
    }
}

// ---- Turning --------------------------------------------------------------

void Vehicle::AddHullTurn(float amount) {
    if (state == kVehicleWreckState) return;
    hullTurn += FrameSeconds() * PhysicsOf(*this).VelocidadRotacion * amount;
}

void Vehicle::AlignHullToTurret() {
    if (ClassOf(*this) != VehicleClassTracked || state == kVehicleWreckState) return;
    // The turret's bearing from the hull, in [0, 2 pi).
    float a = std::fmod(-turretAngle, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    // The short way round.
    const bool positive = a <= kPi;
    const float remaining = positive ? a : kTwoPi - a;
    float step = FrameSeconds() * PhysicsOf(*this).VelocidadRotacion;
    if (step > remaining) step = remaining;
    if (!positive) step = -step;
    hullTurn += step;
    turretAngle += step;
    TheMissionState.aimYaw += step;
    alignToTurret = step > 0.0f ? 1 : (step < 0.0f ? -1 : 0);
}
