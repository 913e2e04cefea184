// Stand-in bodies until the vehicle aiming and cameras land: the turret and
// gun do not move and report the aim reached; the view stays as it is.
#include "battle/simulation/vehicles/Vehicle.h"

// Will turn the turret one step toward the target.
bool Vehicle::RotateTurretToward(float, uint8_t) { return true; }

// Will add the delta to the turret angle within the limits.
void Vehicle::RotateTurretBy(float) {}

// Will move the gun one step toward the target elevation.
bool Vehicle::ElevateGunToward(float, uint8_t) { return true; }

// Will turn and raise the machine gun within its limits.
void Vehicle::RotateMachineGunBy(float) {}
void Vehicle::ElevateMachineGunBy(float) {}

// Will change the zoom of the current camera mode.
void Vehicle::AdjustCameraZoom(float) {}

// Will set the view matrix for the camera mode.
void Vehicle::PlaceCamera(int32_t) {}
