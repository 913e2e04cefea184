// Stand-in bodies until the vehicle's damage and destruction land.
#include "battle/simulation/vehicles/Vehicle.h"

// Will take health, renew the damage smoke and destroy the vehicle at 0.
void Vehicle::TakeDamage(float, float, uint8_t) {}

// Will sink a vehicle that stands below the water level.
void Vehicle::CheckDrowning(float) {}
