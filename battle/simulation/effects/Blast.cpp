#include "battle/simulation/effects/Blast.h"

#include <cmath>

#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/ObjectWorld.h"

void Blast(uint32_t, float x, float y, float z, float delayScale, float radius, float amount, uint32_t kind) {
    // A radius of 0 would divide 0 by 0 at the centre; a negative amount
    // would heal what it reaches.
    if (!(radius > 0.0f) || !std::isfinite(radius) || amount < 0.0f) return;
    const float radiusSquared = radius * radius;
    TheLevelSoldiers.ApplyBlast(x, y, z, radiusSquared);
    TheBazookaMen.ApplyBlast(x, y, z, radiusSquared);
    if (ObjectWorld* world = TheObjectWorld) {
        world->ApplyBlast(Vector3{x, y, z}, radiusSquared, amount, delayScale, static_cast<int32_t>(kind));
    }
}
