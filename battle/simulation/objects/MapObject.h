// One placed thing of the battlefield that is not a vehicle or a soldier:
// a building, wall, prop, tree, pick-up item or bush.
//
// Stand-in until the map objects land: the fields the frame reads (the
// placement point and the box in the world) and the editor's two moves.
#pragma once

#include <cstdint>

#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

struct MapObject {
    Vector3 position{};
    float heading = 0.0f;
    OrientedBox worldBox{};

    // Moves the position; will also update the placement (mission editor).
    void MoveBy(float dx, float dy, float dz);
    // Will turn the object by 0.00085 rad per frame millisecond, a tenth of
    // it for steps -1 and 1, up for 1 or more (mission editor).
    void Rotate(int32_t step);
};
