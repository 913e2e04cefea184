// Stand-in body until the vehicle alerts land.
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"

// Will restart the AI of every vehicle entry (level start).
void ObjectWorld::ResetVehicleAI() {}

// Will call the allies within reach to the target's position.
void Vehicle::CallForHelp() {}

// Will ask the entries in list order for an ambulance of the same side.
bool Vehicle::CallAmbulance() { return false; }

// Will find the most damaged vehicle of the ambulance's side.
Vehicle* Vehicle::FindPatient() { return nullptr; }

// Will fly the aircraft over the terrain at a safe height and strafe its run.
void Vehicle::UpdateAircraft() {}
