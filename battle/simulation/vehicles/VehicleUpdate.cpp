// Stand-in body until the vehicle's frame update lands.
#include "battle/simulation/vehicles/Vehicle.h"

// Will restore the detailed model's turret and gun-base nodes and turn them
// by the angles.
void Vehicle::PoseTurretNodes(float, float) {}
