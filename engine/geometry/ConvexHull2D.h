// The convex hull of ground points by a Graham scan, for the outline of a
// box's shadow.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

// The hull's point count; outIndices (room for count entries) receives their
// indices, starting at the pivot (smallest y, then smallest x, then the first)
// and running counter-clockwise. Fewer than 4 points come back as they are;
// collinear hull points are dropped; a point that is not finite gives 0.
uint32_t ConvexHull2D(uint32_t count, const Vector2* points, uint32_t* outIndices);
