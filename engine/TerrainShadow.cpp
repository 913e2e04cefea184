/*
 * Turns a box into a ground shadow of four textured triangles. ShadowBoxCorners numbers the
 * corners by sign bits; once they are projected, ShadowHexagon finds their outline on the x-z
 * plane and looks it up in a table by the set of corners on it. Both functions must keep the same
 * corner numbering, since the table's masks and indices rest on it.
 */
#include "engine/TerrainShadow.h"

#include <cmath>

#include "engine/ConvexHull2D.h"

namespace {

// Bit k of the mask means corner k is on the outline. Each mask leaves out two diagonally opposite
// corners, k and 7 - k: 0x7E lacks 0 and 7.
struct Hexagon {
    uint32_t mask;
    uint8_t side[2][3];     // the corners of u = 0 and u = 1: first, middle, last
    uint8_t triangle[4][3];
};

const Hexagon kHexagons[] = {
    {0x7E, {{4, 5, 1}, {6, 2, 3}}, {{6, 4, 5}, {1, 3, 2}, {5, 1, 6}, {1, 2, 6}}},
    {0xBD, {{5, 4, 0}, {7, 3, 2}}, {{0, 3, 2}, {4, 5, 7}, {4, 0, 3}, {4, 7, 3}}},
    {0xDB, {{4, 0, 1}, {6, 7, 3}}, {{4, 6, 7}, {0, 1, 3}, {0, 7, 3}, {0, 4, 7}}},
    {0xE7, {{5, 1, 0}, {7, 6, 2}}, {{2, 0, 1}, {5, 7, 6}, {1, 5, 2}, {5, 6, 2}}},
};

double Distance(const Vector3& a, const Vector3& b) {
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void ShadowBoxCorners(const OrientedBox& box, Vector3 out[8]) {
    for (uint32_t k = 0; k < 8; ++k) {
        // Bit 1 drives axis 2 and bit 2 drives axis 1. Corner 5 is therefore plus on axes 0 and 1
        // and minus on axis 2.
        float s0 = (k & 1) ? 1.0f : -1.0f, s2 = (k & 2) ? 1.0f : -1.0f, s1 = (k & 4) ? 1.0f : -1.0f;
        const float s[3] = {s0, s1, s2};
        Vector3 p = box.centre;
        for (int a = 0; a < 3; ++a) {
            float h = s[a] * box.half_size[a];
            p.x += h * box.axis[a].x;
            p.y += h * box.axis[a].y;
            p.z += h * box.axis[a].z;
        }
        out[k] = p;
    }
}

uint32_t ShadowHexagon(const Vector3 projected[8], ShadowTriangle out[4], uint32_t* outMask) {
    Vector2 ground[8];
    for (int k = 0; k < 8; ++k) ground[k] = {projected[k].x, projected[k].z};
    uint32_t indices[8];
    uint32_t count = ConvexHull2D(8, ground, indices);
    uint32_t mask = 0;
    for (uint32_t k = 0; k < count; ++k) mask |= 1u << indices[k];
    if (outMask) *outMask = mask;
    for (const Hexagon& h : kHexagons) {
        if (h.mask != mask) continue;
        float u[8] = {}, v[8] = {};
        for (int side = 0; side < 2; ++side) {
            const uint8_t* c = h.side[side];
            double d1 = Distance(projected[c[1]], projected[c[0]]), d2 = Distance(projected[c[1]], projected[c[2]]);
            for (int k = 0; k < 3; ++k) u[c[k]] = float(side);
            v[c[0]] = 0.0f;
            // v follows the length along the side: edges of 3 and 1 put the middle corner at 0.75.
            // Two zero-length edges would divide by zero, so they give 0.5.
            v[c[1]] = d1 + d2 > 0.0 ? float(d1 / (d1 + d2)) : 0.5f;
            v[c[2]] = 1.0f;
        }
        for (int t = 0; t < 4; ++t) {
            for (int k = 0; k < 3; ++k) {
                uint8_t c = h.triangle[t][k];
                out[t].corner[k] = {projected[c].x, projected[c].z, u[c], v[c]};
            }
        }
        return 4;
    }
    // An outline other than the four hexagons, such as a plain quadrilateral, yields no triangles
    // and leaves out untouched; the mask is still reported.
    return 0;
}
