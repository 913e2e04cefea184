// Stand-in bodies until the drive model lands: the command bytes move
// nothing.
#include "battle/simulation/vehicles/Vehicle.h"

// Will turn the forward and back commands into drive power.
void Vehicle::UpdateDrivePower() {}

// Will update the instantaneous turn from the turn value.
void Vehicle::UpdateInstantTurn() {}

// Will turn the left and right commands into the hull's turn value.
void Vehicle::UpdateHullTurn() {}
