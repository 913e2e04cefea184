/*
 * Flattens an oriented box along a light onto a ground plane and lays the resulting hexagon over
 * the terrain as textured pieces; a plain textured quad can be laid the same way. DrawShadow takes
 * the box corners through the current world matrix and the flattening matrix, finds their bounds,
 * and has ShadowHexagon turn the silhouette into triangles with texture coordinates.
 * TerrainPolygon then cuts each triangle along the cells and either draws it or appends it to a
 * list. The matrix stack is shared state, so each push here is popped before the function can
 * return.
 */
#include "engine/terrain/TerrainShadow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/geometry/ConvexHull2D.h"
#include "engine/terrain/GroundPieceList.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// A silhouette is recognised by its mask: 0x7E has bits 1 to 6 set, so corners 0 and 7, the two
// ends of a box diagonal, lie inside the hull. The side and triangle entries may name only corners
// in the mask, because no others are given texture coordinates.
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
        // For k = 5, bits 0 and 2 are set, so axes 0 and 1 are added and axis 2 is subtracted. The
        // corner numbers in kHexagons rely on this order, so the two must change together.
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

// out is filled only when the mask matches a table row, whereas outMask, if given, is set in
// either case.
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
            // The middle corner gets v from its share of the path along both edges: d1 = 3 and d2
            // = 1 give 0.75. When both edges have no length the quotient would be 0 / 0, so 0.5
            // stands in.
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
    return 0;
}

// ---- Drawing on the terrain ----------------------------------------------

void TerrainGrid::DrawGroundQuad(const float corners[8], const float uv[8], float offset) {
    LitVertex quad[4];
    for (int k = 0; k < 4; ++k) {
        // The height can stay 0 because Init takes the heights from the terrain.
        quad[k] = {corners[2 * k], 0.0f, corners[2 * k + 1], 0, 0xFFFFFFFFu, 0xFFFFFFFFu, uv[2 * k], uv[2 * k + 1]};
    }
    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(*this, &minX, &minZ, &maxX, &maxZ);
    // The triangles share the edge between corners 1 and 2, so corners 0 and 3 must lie on
    // opposite sides of it for the two to form the quad.
    const int triangles[2][3] = {{0, 2, 1}, {2, 3, 1}};
    for (const auto& t : triangles) {
        TerrainPolygon polygon(this);
        polygon.Init(&quad[t[0]], &quad[t[1]], &quad[t[2]]);
        polygon.DrawOnTerrain(minX, minZ, maxX, maxZ, float(cell_size), offset);
    }
}

// With drawNow set the result is always nullptr. Otherwise the caller receives a newly allocated
// list, possibly empty, and nullptr means only that the allocation failed.
GroundPieceList* TerrainGrid::DrawShadow(Vector3 light, OrientedBox box, PlaneEquation ground, float /*heading*/,
                                         float offset, int32_t drawNow, AxisBox* outBounds) {
    SetRenderSwitch(RenderSwitchClipping, 1);
    Vector3 corners[8];
    ShadowBoxCorners(box, corners);

    // World, then flattened onto the ground plane along the light.
    Matrix4 shadow, total;
    // The world slot is used as scratch space to combine the matrices, so the caller's world
    // matrix must already place the box; the pop restores it once the product has been read.
    PushMatrix(MatrixSlotWorld);
    BuildShadowMatrix(shadow, PlaneEquation{float(ground.a), float(ground.b), float(ground.c), float(ground.d)},
                      PlaneEquation{light.x, light.y, light.z, 0.0});
    PostMultiplyMatrix(shadow, MatrixSlotWorld);
    GetWorldMatrix(total);
    PopMatrix(MatrixSlotWorld);
    Vector3 projected[8];
    bool degenerate = false;
    for (int k = 0; k < 8; ++k) {
        float p[4];
        TransformPoint4(p, total, corners[k].x, corners[k].y, corners[k].z);
        // Written as a negated comparison so that a NaN w is rejected along with one too close to
        // zero to divide by.
        if (!(std::fabs(p[3]) >= 1e-6f)) {
            degenerate = true;
            break;
        }
        projected[k] = {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
        if (!std::isfinite(projected[k].x) || !std::isfinite(projected[k].y) || !std::isfinite(projected[k].z))
            degenerate = true;
    }
    if (degenerate) {
        // A light parallel to the ground casts nothing that can be cut.
        if (outBounds) *outBounds = AxisBox{};
        if (drawNow) return nullptr;
        GroundPieceList* empty = new (std::nothrow) GroundPieceList;
        if (empty) empty->owns_vertices = 1;
        return empty;
    }

    AxisBox bounds = {projected[0].x, projected[0].y, projected[0].z, projected[0].x, projected[0].y, projected[0].z};
    for (int k = 1; k < 8; ++k) {
        bounds.min_x = std::min(bounds.min_x, projected[k].x);
        bounds.min_y = std::min(bounds.min_y, projected[k].y);
        bounds.min_z = std::min(bounds.min_z, projected[k].z);
        bounds.max_x = std::max(bounds.max_x, projected[k].x);
        bounds.max_y = std::max(bounds.max_y, projected[k].y);
        bounds.max_z = std::max(bounds.max_z, projected[k].z);
    }
    // These bounds enclose the flat shadow on the plane, before the pieces are lifted onto the
    // relief.
    if (outBounds) *outBounds = bounds;
    // The projected corners are already in world space, so the caller's world matrix would be
    // applied twice if it were not replaced by identity here.
    PushMatrix(MatrixSlotWorld);
    LoadIdentityMatrix(MatrixSlotWorld);
    AxisBox view;
    TransformBoxToViewSpace(bounds, view);
    PopMatrix(MatrixSlotWorld);
    // Only immediate drawing is skipped by view; a collected list is built wherever the shadow
    // falls.
    if (drawNow && ClassifyViewBox(view) == FrustumOutside) return nullptr;

    ShadowTriangle triangles[4];
    // made is 0 or 4. With 0 the loop below never reads the unset triangles, and a collecting
    // caller gets an empty list.
    uint32_t made = ShadowHexagon(projected, triangles, nullptr);
    GroundPieceList* list = nullptr;
    if (!drawNow) {
        list = new (std::nothrow) GroundPieceList;
        if (!list) return nullptr;
        list->owns_vertices = 1;
    }
    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(*this, &minX, &minZ, &maxX, &maxZ);
    PushMatrix(MatrixSlotWorld);
    LoadIdentityMatrix(MatrixSlotWorld);
    for (uint32_t t = 0; t < made; ++t) {
        TerrainPolygon polygon(this);
        polygon.InitCorners(triangles[t].corner[0], triangles[t].corner[1], triangles[t].corner[2]);
        if (list) polygon.CollectOnTerrain(minX, minZ, maxX, maxZ, float(cell_size), offset, list);
        else polygon.DrawOnTerrain(minX, minZ, maxX, maxZ, float(cell_size), offset);
    }
    PopMatrix(MatrixSlotWorld);
    return list;
}
