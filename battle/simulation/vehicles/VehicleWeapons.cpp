// Stand-in body until the vehicle weapons land: the recoil of the gun and the
// machine guns will return and the reload and firing timers run down.
#include "battle/simulation/vehicles/Vehicle.h"

void Vehicle::UpdateRecoilAndTimers() {}
