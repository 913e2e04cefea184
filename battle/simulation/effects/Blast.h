// Blasts: the shock that reaches soldiers at once and map objects and
// vehicles as delayed damage, later the farther they are.
#pragma once

#include <cstdint>

// A blast at the centre of that radius and amount; the kind is the
// projectile kind, 100 for an explosion. Soldiers within the radius are
// blown up at once, then every map object and vehicle within it gets its
// share of the amount after radius-relative distance x delay scale seconds.
// A radius that is not positive and finite, or a negative amount, does
// nothing at all. The first word is not used.
void Blast(uint32_t unused, float x, float y, float z, float delayScale, float radius, float amount, uint32_t kind);
