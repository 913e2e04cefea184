// Blasts: the shock that reaches soldiers at once and map objects and
// vehicles as delayed damage.
//
// Stand-in until the blasts land.
#pragma once

#include <cstdint>

// A blast at the centre of that radius and amount; the kind is the
// projectile kind, 100 for an explosion. The first word is not used.
// Stand-in: nothing happens.
void Blast(uint32_t unused, float x, float y, float z, float delayScale, float radius, float amount, uint32_t kind);
