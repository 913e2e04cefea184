// Terrain cores for the tests, built from the terrain-set generator's
// functions or from levels given by the test.
#pragma once

#include <cstdint>
#include <vector>

#include "TerrainSet.h"
#include "engine/terrain/TerrainCore.h"

namespace terrain_fixtures {

// A descriptor whose texture layout fits any tile count: one 16-pixel tile
// area per tile in a 16-pixel texture.
inline TerrainDescriptor Descriptor(uint32_t scale, uint32_t yScale, uint32_t tilesX, uint32_t tilesZ) {
    TerrainDescriptor d;
    d.Scale = scale;
    d.YScale = yScale;
    d.XZRes[0] = tilesX;
    d.XZRes[1] = tilesZ;
    d.TexDims[0] = 16 * tilesX;
    d.TexDims[1] = 16 * tilesZ;
    d.HWTexSize = 16;
    d.Filter[0] = 1.0f;
    return d;
}

// A core whose vertex levels are exactly the given ones.
inline bool BuildFromLevels(TerrainCore& core, const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                            const TerrainDescriptor& d) {
    std::vector<uint8_t> pixels = terrain_set::ExpandHeightmap(levels, columns, rows);
    return core.Build(pixels.data(), columns * terrain_set::kBlock, rows * terrain_set::kBlock,
                      columns * terrain_set::kBlock, d);
}

inline std::vector<uint8_t> Flat(uint32_t columns, uint32_t rows, uint8_t level) {
    return std::vector<uint8_t>(size_t(columns) * rows, level);
}

// Levels from a small linear congruential generator, so that every cell is
// bent: no two neighbouring triangles share a plane.
inline std::vector<uint8_t> Bumpy(uint32_t columns, uint32_t rows, uint32_t seed, uint32_t range = 120) {
    std::vector<uint8_t> levels(size_t(columns) * rows);
    uint32_t state = seed;
    for (uint8_t& level : levels) {
        state = state * 1664525u + 1013904223u;
        level = uint8_t((state >> 24) % range);
    }
    return levels;
}

// The default-size terrain: 129 x 257 vertices, Scale 250, YScale 8, 8 x 16 tiles.
inline TerrainDescriptor DefaultDescriptor() {
    TerrainDescriptor d;
    d.Filter[0] = 1.0f;
    return d;
}

}  // namespace terrain_fixtures
