// Stand-in bodies until the map objects land.
#include "battle/simulation/objects/MapObject.h"

void MapObject::MoveBy(float dx, float dy, float dz) {
    position.x += dx;
    position.y += dy;
    position.z += dz;
}

void MapObject::Rotate(int32_t) {}
