// The level's trigger zones: rectangles on the ground that react to the
// vehicles inside them, and the targets of Go To and Defend objectives.
//
// Stand-in until the trigger zones land: the box the objective marker
// stands above.
#pragma once

#include "engine/geometry/Collision.h"

struct TriggerZone {
    // Centre at terrain height, the rectangle's axes and half sizes.
    OrientedBox box{};
};
