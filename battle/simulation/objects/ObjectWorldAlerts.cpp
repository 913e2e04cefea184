// Stand-in body until the vehicle alerts land.
#include "battle/simulation/objects/ObjectWorld.h"

// Will restart the AI of every vehicle entry (level start).
void ObjectWorld::ResetVehicleAI() {}
