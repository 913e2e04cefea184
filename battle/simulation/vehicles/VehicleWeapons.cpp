// Stand-in bodies until the vehicle weapons land: no shot leaves, and the
// recoil and the reload and firing timers stay as they are.
#include "battle/simulation/vehicles/Vehicle.h"

// Will return the gun and the machine guns from their recoil and run the
// reload and firing timers down.
void Vehicle::UpdateRecoilAndTimers() {}

// Will fire the selected shell when the gun is loaded and the vehicle is no
// wreck.
void Vehicle::FireCannon() {}

// Will fire one machine-gun round when the machine gun is ready.
void Vehicle::FireMachineGun() {}
