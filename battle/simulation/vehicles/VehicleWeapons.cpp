// Stand-in body until the vehicle weapons land: the recoil of the gun and the
// machine guns will return and the reload and firing timers run down.
#include "battle/simulation/vehicles/Vehicle.h"

void Vehicle::UpdateRecoilAndTimers() {}

// Will fire the selected shell when the gun is loaded and the vehicle is no
// wreck.
void Vehicle::FireCannon() {}

// Will fire one machine-gun round when the machine gun is ready.
void Vehicle::FireMachineGun() {}
