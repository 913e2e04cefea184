// The terrain's ground without any display device: the vertex grid built from
// an 8-bit heightmap, its normals, tiles, tile boxes, the shared index lists
// and the stitching fans, and the exact queries on it (height and ground
// plane under a point, cell corners, the first crossing of a segment or ray).
// TerrainGrid adds the vertex buffers and tile textures on top of it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/MathTypes.h"
#include "engine/terrain/TerrainDescriptor.h"

// Where each stitching fan starts in TerrainCore::fans; the tables lie in
// this order, each of 5 or 4 entries.
enum TerrainFan : uint32_t {
    TerrainFanN = 0,
    TerrainFanNe = 5,
    TerrainFanS = 9,
    TerrainFanSw = 14,
    TerrainFanW = 18,
    TerrainFanWn = 23,
    TerrainFanE = 27,
    TerrainFanEs = 32,
};
constexpr uint32_t kTerrainFanIndices = 36;

// Tile flag: bits 0-6 the tile's view class (0 outside, 1 inside, 2
// crossing), bit 7 drawn coarse.
constexpr uint8_t kTileClassMask = 0x7F;
constexpr uint8_t kTileCoarse = 0x80;

// Output level (r, c) of a (width / 5) by (height / 5) map: the kernel applied
// to the 5x5 block of pixels at (5r, 5c), divided by the kernel's sum, in f32
// and row-major order, truncated and clamped to 0..255. A kernel whose sum is
// zero or that holds a value that is not finite acts as the identity (its
// first entry 1). pitch is the distance in bytes between pixel rows.
void FilterHeightmap(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                     const float kernel[25], uint8_t* out);

// (p - q, p x q): the direction and moment of the line through q and p.
void MakePluckerLine(double out[6], const Vector3d& p, const Vector3d& q);
// 1 when the line L passes through the triangle downward, from above the
// surface to below it, edges and corners included; else 0.
int32_t LineCrossesTriangle(const double L[6], const Vector3d& p1, const Vector3d& p2, const Vector3d& p3);

struct TerrainCore {
    std::vector<Vector3> positions;  // (cellsX + 1) * (cellsZ + 1), row-major, row 0 north
    std::vector<Vector3> normals;    // unit, pointing up, same order
    uint32_t tilesX = 0, tilesZ = 0;
    uint32_t tileCellsX = 0, tileCellsZ = 0;
    uint32_t cellsX = 0, cellsZ = 0;
    uint32_t cell_size = 0;
    float cells_per_unit = 0.0f;
    // west x, 0, north z, east x, 255 * YScale, south z
    float bounds[6] = {};
    // Where a tile's own pixels begin inside its texture, and the step per cell.
    float tex_origin_u = 0.0f, tex_origin_v = 0.0f;
    float tex_step_u = 0.0f, tex_step_v = 0.0f;
    float lod_threshold = 0.0f;
    std::vector<uint16_t> fine_strip;    // one cell row of a tile as a strip
    std::vector<uint16_t> coarse_strip;  // one row of 2x2-cell blocks
    uint16_t fans[kTerrainFanIndices] = {};
    std::vector<AxisBox> tile_boxes;  // row-major by tile row
    std::vector<uint8_t> tile_flags;

    // Builds the grid from a heightmap of width by height pixels. Returns
    // false, leaving the core empty, when the heightmap or the descriptor
    // break the limits (too small, tiles that do not divide the grid, a tile
    // too large for 16-bit indices, a texture layout with no room) or memory
    // runs out. The LOD threshold is left as it is.
    bool Build(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
               const TerrainDescriptor& descriptor);
    // Frees everything and zeroes the counts and the threshold.
    void Clear();
    bool IsEmpty() const { return cellsX == 0; }

    void GetTileCounts(uint32_t* outTilesX, uint32_t* outTilesZ) const;
    // The positions of (row, column), (row, column + 1), (row + 1, column) and
    // (row + 1, column + 1) of the cell under (x, z); points outside the grid
    // use the nearest edge cell.
    void GetCellCorners(float x, float z, float out[12]) const;
    // The ground height at (x, z) and the plane of the ground triangle there
    // (b = -Scale^2: it points down). out may be null.
    double GetHeight(float x, float z, PlaneEquation* out) const;
    // The first place where the segment start -> start + delta (lengthFactor
    // > 0: only within lengthFactor * |delta| of start) or the ray through it
    // (lengthFactor 0) passes down through the ground. 1 with the hit, else 0
    // and the hit untouched. A non-null placement places the segment; the hit
    // is given in the terrain's frame.
    int32_t IntersectSegment(Vector3 delta, Vector3 start, float* hitX, float* hitY, float* hitZ,
                             const Matrix4* placement, int32_t lengthFactor) const;

    // x over the tile's columns, z over its rows with min z the northern value,
    // y from the lowest vertex to the highest + 1000.
    void ComputeTileBox(uint32_t tileX, uint32_t tileZ, AxisBox* out) const;

    const Vector3& Position(uint32_t row, uint32_t column) const { return positions[row * (cellsX + 1) + column]; }
};
