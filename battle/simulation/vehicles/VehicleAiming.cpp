// Stand-in bodies until the vehicle aiming lands: the turret and gun turn at
// the type's speeds straight toward the target, without the limits, the
// turret sound or the hull alignment that the full aiming adds.
#include <cmath>

#include "battle/simulation/vehicles/VehicleMotion.h"

namespace {

// Moves value toward target by at most step; true once it stands there.
bool StepToward(float& value, float target, float step, uint8_t snap) {
    if (snap || std::fabs(target - value) <= step) {
        value = target;
        return true;
    }
    value += target > value ? step : -step;
    return false;
}

}  // namespace

bool Vehicle::RotateTurretToward(float target, uint8_t snap) {
    const float step = vehicle_motion::PhysicsOf(*this).VelocidadTorreta * vehicle_motion::FrameSeconds();
    return StepToward(turretAngle, target, step, snap);
}

bool Vehicle::ElevateGunToward(float target, uint8_t snap) {
    const float step = vehicle_motion::PhysicsOf(*this).VelocidadCanyon * vehicle_motion::FrameSeconds();
    return StepToward(gunElevation, target, step, snap);
}
