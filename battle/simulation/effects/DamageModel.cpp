// Stand-in body until the damage model lands: it will weigh the vehicle's
// speed and turn against the object's collision resistance and the type's
// collision threshold and damage.
#include "battle/simulation/effects/DamageModel.h"

float CollisionDamage(uint32_t, uint32_t, Vehicle*) { return 0.0f; }
