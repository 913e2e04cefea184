// Stand-in body until the vehicle's frame update lands.
#include "battle/simulation/vehicles/Vehicle.h"

// Will drive, follow the ground and handle contacts; the entry stays.
uint32_t Vehicle::Update() { return 0; }
