// A ground triangle cut along the terrain's cells and cell triangles, each
// piece lifted onto the relief: the blob shadows and ground rectangles that
// must follow the ground.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/geometry/MathTypes.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/pipeline/VertexBuffers.h"

class GroundPieceList;

// A corner given on the ground: position x, z and texture u, v.
struct GroundCorner {
    float x, z, u, v;
};

// One corner of a cut piece, laid out as an unlit vertex: position, normal,
// u, v. The normal is the ground plane's, pointing down.
struct TerrainPieceVertex {
    Vector3 position;
    Vector3 normal;
    float u, v;
};
static_assert(sizeof(TerrainPieceVertex) == 32);

// The corners of a polygon clipped to one cell triangle, in boundary order.
struct TerrainRing {
    static constexpr uint32_t kMaxCorners = 6;  // a triangle cut by three half-planes
    uint32_t count = 0;
    std::array<float, kMaxCorners> x{}, z{};
};

class TerrainPolygon {
public:
    explicit TerrainPolygon(const TerrainCore* terrain) : terrain_(terrain) {}

    // The three-corner ring from the records' x, z, u and v (heights from
    // the terrain), then the texture planes; the ring is made
    // counter-clockwise seen from above.
    void Init(const LitVertex* a, const LitVertex* b, const LitVertex* c);
    void InitCorners(const GroundCorner& a, const GroundCorner& b, const GroundCorner& c);
    // The affine maps that give the ring's corners these u, v; afterwards the
    // first and third corners' x, z swap when the ring runs clockwise.
    void ComputeTexturePlanes(float au, float av, float bu, float bv, float cu, float cv);
    // u (which 0) or v (which 1) at (x, z).
    double TexCoord(uint32_t which, float x, float z) const;
    // On or inside every edge; an empty ring contains everything.
    bool ContainsPoint(float x, float z) const;
    bool HasVertexAt(float x, float z) const;
    // The polygon clipped to triangle 1 (min x, max z), (max x, max z),
    // (min x, min z) or triangle 2 (max x, max z), (max x, min z), (min x,
    // min z) of a cell, in the ring's own orientation, with repeated corners
    // dropped.
    TerrainRing ClipToCellTriangle(float minX, float minZ, float maxX, float maxZ, uint32_t which) const;

    // Every piece of the polygon over the cells of the grid rectangle, each
    // corner lifted by offset along the ground's upward normal; sink receives
    // each piece of 3 or more corners. A degenerate or non-finite polygon
    // gives none.
    using PieceSink = std::function<void(const TerrainPieceVertex* vertices, uint32_t count)>;
    void CutOnTerrain(float gridMinX, float gridMinZ, float gridMaxX, float gridMaxZ, float cellSize, float offset,
                      const PieceSink& sink) const;

    // The pieces drawn at once as fans with the current states, or appended
    // to the list as new arrays (key 0). The pieces keep the ring's winding.
    void DrawOnTerrain(float gridMinX, float gridMinZ, float gridMaxX, float gridMaxZ, float cellSize,
                       float offset) const;
    void CollectOnTerrain(float gridMinX, float gridMinZ, float gridMaxX, float gridMaxZ, float cellSize,
                          float offset, GroundPieceList* into) const;

    struct Node {
        float x, y, z;
    };
    const std::vector<Node>& Ring() const { return ring_; }

private:
    struct TexturePlane {
        float p, q, r, inverse_s;
    };
    bool Usable() const;

    const TerrainCore* terrain_;
    std::vector<Node> ring_;
    TexturePlane planes_[2] = {};
};

// The grid rectangle the cutter works over: the smaller and larger of the
// terrain's west and east x, of its north and south z.
void TerrainCutBounds(const TerrainCore& terrain, float* minX, float* minZ, float* maxX, float* maxZ);
