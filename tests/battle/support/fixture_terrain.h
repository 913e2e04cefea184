// The battle tests' ground: a terrain core of 17 by 17 vertices, Scale 250
// and YScale 8 (4000 to a side, centred on the origin, row 0 the north
// edge), from levels given by the test or all at one level; a level is 8
// units of height. Whether it is a bare core or a terrain grid that an
// object world can stand on is the caller's choice.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/terrain_fixtures.h"

namespace battle_support {

constexpr uint32_t kFixtureVertices = 17;
constexpr uint32_t kFixtureScale = 250;
constexpr uint32_t kFixtureYScale = 8;

// The core of the levels, kFixtureVertices squared, row by row from the
// north edge, with `tiles` tiles along each side.
inline bool BuildFixtureCore(TerrainCore& core, const std::vector<uint8_t>& levels, uint32_t tiles = 2) {
    return terrain_fixtures::BuildFromLevels(core, levels, kFixtureVertices, kFixtureVertices,
                                             terrain_fixtures::Descriptor(kFixtureScale, kFixtureYScale, tiles, tiles));
}

// Flat ground at `level` (height level * 8).
inline bool BuildFlatCore(TerrainCore& core, uint8_t level, uint32_t tiles = 2) {
    return BuildFixtureCore(core, terrain_fixtures::Flat(kFixtureVertices, kFixtureVertices, level), tiles);
}

}  // namespace battle_support
