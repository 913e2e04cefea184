// Stand-in body until the vehicle alerts land.
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"

// Will restart the AI of every vehicle entry (level start).
void ObjectWorld::ResetVehicleAI() {}

// Will let every vehicle entry hear the shot, so that the AI turns toward it.
void ObjectWorld::NoiseAlert(float, float, float, Vehicle*) {}

// Will call the allies within reach to the target's position.
void Vehicle::CallForHelp() {}
