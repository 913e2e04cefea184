// The mission editor's tree line: a row of planted hedges along a ground
// line, one every 1600 units.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

// The spacing of the planted objects, and of the height samples under each.
constexpr float kTreeLineSpacing = 1600.0f;
constexpr float kTreeLineSampleStep = 20.0f;
// How far below the lowest ground sample the object stands, and the height
// of one with no sample on the terrain.
constexpr float kTreeLineSink = 10.0f;
constexpr float kTreeLineOffTerrain = 10000.0f;

// Plants the line from first to second (heights ignored) in the object
// world: for s = 0, 1600, ... below its length, a tree-line object at
// first + u s facing (u.z, -u.x), at the lowest terrain sample from s to
// s + 1600 less 10. The number of objects planted.
uint32_t PlaceTreeLine(const Vector3& first, const Vector3& second);
