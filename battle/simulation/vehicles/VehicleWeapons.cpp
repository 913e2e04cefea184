// Stand-in bodies until the vehicle weapons land: no shot leaves.
#include "battle/simulation/vehicles/Vehicle.h"

// Will fire the selected shell when the gun is loaded and the vehicle is no
// wreck.
void Vehicle::FireCannon() {}

// Will fire one machine-gun round when the machine gun is ready.
void Vehicle::FireMachineGun() {}
