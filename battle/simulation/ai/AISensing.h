// The occlusion rule of every sight test of the battlefield (vehicles and
// soldiers alike).
#pragma once

#include "engine/geometry/MathTypes.h"

// True when a hit on the segment start -> end blocks the view: it lies after
// the start and more than 10 units before the end, measured by its parameter
// along the segment (so that a view along any axis is tested, and the
// ground at the other's own feet does not hide it).
bool SightBlockedAt(const Vector3& start, const Vector3& end, const Vector3& hit);

// The three occlusion tests along start -> end: terrain, map objects and
// vehicles (the vehicle skip is not tested, a hit on other does not count).
bool SightSegmentBlocked(const Vector3& start, const Vector3& end, const void* skip, const void* other);
