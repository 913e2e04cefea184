/*
 * Turns an 8-bit heightmap into a terrain grid with one vertex per block of 5 x 5 pixels, split
 * into equal tiles. Build empties the object, checks the descriptor, filters the pixels to height
 * levels, and derives positions, normals, texture mapping, tile boxes and index lists from them.
 * The order matters: normals need all positions, and ComputeTileBox needs both the positions and
 * the cells per tile. A failed Build leaves the terrain empty, with only lod_threshold kept.
 */
#include "engine/terrain/TerrainCore.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr uint32_t kBlock = 5;  // heightmap pixels per vertex along each axis

// The kernel's weights summed in the order the filter applies them, and the
// reciprocal the filter multiplies by; false when the kernel cannot be used.
bool KernelReciprocal(const float kernel[25], float* reciprocal) {
    float sum = 0.0f;
    for (int k = 0; k < 25; ++k) {
        if (!std::isfinite(kernel[k])) return false;
        sum += kernel[k];
    }
    // Weights that cancel out, such as 1 and -1, have no reciprocal, so the sum is tested before
    // the division.
    if (sum == 0.0f || !std::isfinite(sum)) return false;
    *reciprocal = 1.0f / sum;
    return std::isfinite(*reciprocal);
}

// Truncation toward zero, clamped first so that no out-of-range float is
// ever converted (a negative lobe gives 0, not a wrapped spike).
uint8_t ToLevel(float value) {
    // The fraction is dropped, not rounded: 254.9 gives 254.
    if (!(value > 0.0f)) return 0;  // also NaN
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<int32_t>(value));
}

// A zero vector has no direction and is returned unchanged instead of being divided by zero.
Vector3 Unit(Vector3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f) v.Scale(1.0f / length);
    return v;
}

void AddScaled(Vector3& to, const Vector3& n, float k) {
    to.x += n.x * k;
    to.y += n.y * k;
    to.z += n.z * k;
}

// Pure checks of the descriptor against a heightmap of the given size.
bool WithinLimits(uint32_t width, uint32_t height, const TerrainDescriptor& d) {
    // Pixels beyond the last whole block are ignored: a width of 408 gives 81 columns, just as 405
    // does.
    uint32_t columns = width / kBlock, rows = height / kBlock;
    if (columns < 2 || rows < 2) return false;
    // A zero cell size puts every vertex on one point.
    if (d.Scale == 0) return false;
    uint32_t tilesX = d.XZRes[0], tilesZ = d.XZRes[1];
    if (tilesX == 0 || tilesZ == 0) return false;
    // Tiles must divide the cells evenly. 81 columns make 80 cells, so 4 tiles of 20 pass, while 3
    // tiles leave 2 cells over and are refused.
    if ((columns - 1) % tilesX != 0 || (rows - 1) % tilesZ != 0) return false;
    // The W and E fans reach index 2 * tileCellsX + 3 within a tile.
    uint32_t tileCellsX = (columns - 1) / tilesX;
    // Indices are 16-bit, so a tile can be at most 32766 cells wide. The strips fit as well, as
    // their highest index is 2 * tileCellsX + 1.
    if (2u * tileCellsX + 3u > 0xFFFFu) return false;
    uint32_t tilePixelsX = d.TexDims[0] / tilesX, tilePixelsZ = d.TexDims[1] / tilesZ;
    if (tilePixelsX == 0 || tilePixelsZ == 0) return false;
    // Keeps the unsigned subtractions for the texture origin in Build from wrapping, and rules out
    // a texture size of 0 as divisor.
    if (d.HWTexSize < tilePixelsX || d.HWTexSize < tilePixelsZ) return false;
    return true;
}

}  // namespace

void FilterHeightmap(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                     const float kernel[25], uint8_t* out) {
    // Stands in for a kernel with a non-finite weight or a zero sum. Only the first weight is set,
    // so each vertex takes the top-left pixel of its block.
    static const float kIdentity[25] = {1.0f};
    float reciprocal = 1.0f;
    if (!KernelReciprocal(kernel, &reciprocal)) kernel = kIdentity;
    uint32_t columns = width / kBlock, rows = height / kBlock;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            float sum = 0.0f;
            for (uint32_t i = 0; i < kBlock; ++i) {
                // Rows are pitch bytes apart, which may be more than the width. Block r = 2, c = 3
                // starts at pixel row 10, byte 15.
                const uint8_t* row = pixels + size_t(kBlock * r + i) * pitch + kBlock * c;
                for (uint32_t j = 0; j < kBlock; ++j) {
                    float product = kernel[i * kBlock + j] * float(row[j]);
                    sum += product;
                }
            }
            out[size_t(r) * columns + c] = ToLevel(sum * reciprocal);
        }
    }
}

bool TerrainCore::Build(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                        const TerrainDescriptor& d) {
    // Clear zeroes the threshold too, so it is carried across by hand, here and after a failed
    // allocation.
    float threshold = lod_threshold;
    Clear();
    lod_threshold = threshold;
    // Tested after Clear, so refused input also discards the terrain built before.
    if (pixels == nullptr || !WithinLimits(width, height, d) || pitch < width) return false;
    try {
        uint32_t columns = width / kBlock, rows = height / kBlock;
        std::vector<uint8_t> levels(size_t(columns) * rows);
        FilterHeightmap(pixels, width, height, pitch, d.Filter, levels.data());

        // Positions, centred on the origin for any size.
        float westX = -float(columns - 1) * float(d.Scale) / 2.0f;
        // Row 0 is the north edge and z falls as rows go on: 81 rows at a Scale of 10 run from 400
        // down to -400.
        float northZ = float(rows - 1) * float(d.Scale) / 2.0f;
        float scale = float(d.Scale), yScale = float(d.YScale);
        positions.resize(size_t(columns) * rows);
        normals.assign(positions.size(), Vector3{0.0f, 0.0f, 0.0f});
        cell_size = d.Scale;
        cells_per_unit = 1.0f / scale;
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < columns; ++c) {
                size_t k = size_t(r) * columns + c;
                positions[k] = {westX + float(c) * scale, float(levels[k]) * yScale, northZ - float(r) * scale};
            }
        }
        // The bounds hold the north-west corner, then the south-east one, so the first z is the
        // larger. Their heights span all possible levels, not those present.
        const Vector3& last = positions.back();
        bounds[0] = westX;
        bounds[1] = 0.0f;
        bounds[2] = northZ;
        bounds[3] = last.x;
        bounds[4] = 255.0f * yScale;
        bounds[5] = last.z;

        // Normals: each cell split along b-d; the corner opposite the diagonal
        // takes a triangle's normal whole, the diagonal's ends half of it.
        for (uint32_t r = 0; r + 1 < rows; ++r) {
            for (uint32_t c = 0; c + 1 < columns; ++c) {
                // a is the north-west corner, b north-east, dd south-west and e south-east.
                size_t a = size_t(r) * columns + c, b = a + 1, dd = a + columns, e = dd + 1;
                Vector3 u, v, n;
                positions[b].Minus(u, positions[a]);
                positions[dd].Minus(v, positions[a]);
                // Made unit length before it is added, so that a large, steep triangle counts no
                // more than a flat one.
                n = Unit(*u.Cross(&n, v));
                AddScaled(normals[a], n, 1.0f);
                AddScaled(normals[b], n, 0.5f);
                AddScaled(normals[dd], n, 0.5f);
                // The edges now start at e and turn the same way round as before, so both normals
                // face the same side. Over the two triangles each corner collects a total weight
                // of 1.
                positions[dd].Minus(u, positions[e]);
                positions[b].Minus(v, positions[e]);
                n = Unit(*u.Cross(&n, v));
                AddScaled(normals[e], n, 1.0f);
                AddScaled(normals[b], n, 0.5f);
                AddScaled(normals[dd], n, 0.5f);
            }
        }
        for (Vector3& n : normals) n = Unit(n);

        tilesX = d.XZRes[0];
        tilesZ = d.XZRes[1];
        tileCellsX = (columns - 1) / tilesX;
        tileCellsZ = (rows - 1) / tilesZ;
        cellsX = tileCellsX * tilesX;
        cellsZ = tileCellsZ * tilesZ;

        // Each tile's pixels sit in the middle of its square texture.
        uint32_t tilePixelsX = d.TexDims[0] / tilesX, tilePixelsZ = d.TexDims[1] / tilesZ;
        // The margin on one side as a fraction of the texture. With 200 pixels in a 256 texture it
        // is 56 / 512 = 0.109375, leaving 0.78125 for the tile's cells, or 0.0390625 a step for 20
        // cells.
        tex_origin_u = float(d.HWTexSize - tilePixelsX) / float(2u * d.HWTexSize);
        tex_origin_v = float(d.HWTexSize - tilePixelsZ) / float(2u * d.HWTexSize);
        tex_step_u = (1.0f - 2.0f * tex_origin_u) / float(tileCellsX);
        tex_step_v = (1.0f - 2.0f * tex_origin_v) / float(tileCellsZ);

        tile_boxes.resize(size_t(tilesX) * tilesZ);
        for (uint32_t tz = 0; tz < tilesZ; ++tz) {
            for (uint32_t tx = 0; tx < tilesX; ++tx) ComputeTileBox(tx, tz, &tile_boxes[size_t(tz) * tilesX + tx]);
        }
        tile_flags.assign(tile_boxes.size(), 0);

        // Zigzags between two rows of n + 1 vertices: for n = 4 the strip is 0, 5, 1, 6, 2, 7, 3,
        // 8, 4, 9.
        uint32_t n = tileCellsX;
        for (uint32_t i = 0; i <= n; ++i) {
            fine_strip.push_back(uint16_t(i));
            fine_strip.push_back(uint16_t(n + 1 + i));
        }
        // The same over every second column. The indices expect rows packed to half + 1 vertices:
        // for n = 4 they are 0, 3, 1, 4, 2, 5.
        uint32_t half = n >> 1;
        for (uint32_t i = 0; i <= half; ++i) {
            coarse_strip.push_back(uint16_t(i));
            coarse_strip.push_back(uint16_t(half + 1 + i));
        }
        // Column i, row j in rows of n + 1 vertices; WithinLimits has made sure that the largest,
        // V(1, 2) = 2n + 3, fits 16 bits.
        auto V = [n](uint32_t i, uint32_t j) { return uint16_t(j * (n + 1) + i); };
        // Each fan has one side two cells long that skips the vertex in its middle: N goes from
        // (2, 0) straight to (0, 0), past (1, 0). That side can meet a neighbour of half the
        // density without a gap. The second fan of each pair leaves out one more vertex, as Ne
        // does with (2, 1).
        const uint16_t table[kTerrainFanIndices] = {
            V(1, 1), V(2, 1), V(2, 0), V(0, 0), V(0, 1),  // N
            V(1, 1), V(2, 0), V(0, 0), V(0, 1),           // Ne
            V(1, 0), V(0, 0), V(0, 1), V(2, 1), V(2, 0),  // S
            V(1, 0), V(0, 1), V(2, 1), V(2, 0),           // Sw
            V(1, 1), V(1, 0), V(0, 0), V(0, 2), V(1, 2),  // W
            V(1, 1), V(0, 0), V(0, 2), V(1, 2),           // Wn
            V(0, 1), V(0, 2), V(1, 2), V(1, 0), V(0, 0),  // E
            V(0, 1), V(1, 2), V(1, 0), V(0, 0),           // Es
        };
        std::copy(std::begin(table), std::end(table), fans);
    } catch (const std::bad_alloc&) {
        // Whatever was filled before memory ran out is dropped, so no half-built terrain remains.
        Clear();
        lod_threshold = threshold;
        return false;
    }
    return true;
}

void TerrainCore::Clear() {
    positions = {};
    normals = {};
    fine_strip = {};
    coarse_strip = {};
    tile_boxes = {};
    tile_flags = {};
    tilesX = tilesZ = tileCellsX = tileCellsZ = cellsX = cellsZ = 0;
    cell_size = 0;
    cells_per_unit = 0.0f;
    std::fill(std::begin(bounds), std::end(bounds), 0.0f);
    tex_origin_u = tex_origin_v = tex_step_u = tex_step_v = 0.0f;
    lod_threshold = 0.0f;
    std::fill(std::begin(fans), std::end(fans), uint16_t(0));
}

// Either pointer may be null. Both counts are 0 while no terrain is built.
void TerrainCore::GetTileCounts(uint32_t* outTilesX, uint32_t* outTilesZ) const {
    if (outTilesX) *outTilesX = tilesX;
    if (outTilesZ) *outTilesZ = tilesZ;
}

// The tile must exist and its positions be filled. As in bounds, the north z comes before the
// smaller south z, and the top is 1000 above the highest vertex.
void TerrainCore::ComputeTileBox(uint32_t tileX, uint32_t tileZ, AxisBox* out) const {
    uint32_t firstColumn = tileX * tileCellsX, firstRow = tileZ * tileCellsZ;
    const Vector3& nw = Position(firstRow, firstColumn);
    const Vector3& se = Position(firstRow + tileCellsZ, firstColumn + tileCellsX);
    float low = nw.y, high = nw.y;
    // Both ends are included, since neighbouring tiles share their border vertices.
    for (uint32_t r = firstRow; r <= firstRow + tileCellsZ; ++r) {
        for (uint32_t c = firstColumn; c <= firstColumn + tileCellsX; ++c) {
            low = std::min(low, Position(r, c).y);
            high = std::max(high, Position(r, c).y);
        }
    }
    *out = {nw.x, low, nw.z, se.x, high + 1000.0f, se.z};
}
