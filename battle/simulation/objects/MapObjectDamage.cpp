// Stand-in body until the damage model lands.
#include "battle/simulation/objects/MapObject.h"

// Will take the health (or spread a phosphorus share over a burn time) and
// destroy the object at 0.
void MapObject::TakeDamage(float, const Vector3&, const Vector3&, float, float, uint32_t) {}
