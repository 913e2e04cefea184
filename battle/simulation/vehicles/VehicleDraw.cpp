// Stand-in body until the vehicle rendering lands.
#include "battle/simulation/vehicles/Vehicle.h"

// Will draw the vehicle's near or far model, its wreck and its shadow.
void Vehicle::Draw() {}
