// Stand-in bodies until the vehicle aiming and cameras land: the turret and
// gun turn at the type's speeds straight toward the target (without the
// limits, the turret sound or the hull alignment), the manual turns do
// nothing and the view stays as it is.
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

// Will turn the turret one step toward the target within the limits.
bool Vehicle::RotateTurretToward(float target, uint8_t snap) {
    const float step = vehicle_motion::PhysicsOf(*this).VelocidadTorreta * vehicle_motion::FrameSeconds();
    return StepToward(turretAngle, target, step, snap);
}

// Will add the delta to the turret angle within the limits.
void Vehicle::RotateTurretBy(float) {}

// Will move the gun one step toward the target elevation within the limits.
bool Vehicle::ElevateGunToward(float target, uint8_t snap) {
    const float step = vehicle_motion::PhysicsOf(*this).VelocidadCanyon * vehicle_motion::FrameSeconds();
    return StepToward(gunElevation, target, step, snap);
}

// Will turn and raise the machine gun within its limits.
void Vehicle::RotateMachineGunBy(float) {}
void Vehicle::ElevateMachineGunBy(float) {}

// Will change the zoom of the current camera mode.
void Vehicle::AdjustCameraZoom(float) {}

// Will set the view matrix for the camera mode.
void Vehicle::PlaceCamera(int32_t) {}
