// The geometry of a box's blob shadow on the ground: the box's corners, and,
// once they are flattened along the light, the hexagon of the silhouette
// spread over the shadow texture as four triangles.
#pragma once

#include <cstdint>

#include "engine/geometry/Collision.h"
#include "engine/terrain/TerrainPolygon.h"

// Corner k = centre +- h0 axis 0 +- h1 axis 1 +- h2 axis 2, plus where bit 0 of
// k sets axis 0, bit 1 axis 2 and bit 2 axis 1.
void ShadowBoxCorners(const OrientedBox& box, Vector3 out[8]);

struct ShadowTriangle {
    GroundCorner corner[3];
};

// The silhouette of eight flattened corners as a mask of hull corners. Only
// the four hexagons a box casts with two opposite corners inside (0x7E, 0xBD,
// 0xDB, 0xE7) make triangles: the result is 4 for those, else 0.
uint32_t ShadowHexagon(const Vector3 projected[8], ShadowTriangle out[4], uint32_t* outMask);
