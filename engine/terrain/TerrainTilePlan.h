// What a full-resolution tile draws on the software vertex path: the list of
// stitching fans along its coarse neighbours' edges and the strips of the
// remaining cell rows. A pure function of the tile's cell counts and which
// neighbours are coarse; TerrainGrid::DrawTile executes it.
#pragma once

#include <cstdint>
#include <vector>

// Which neighbours are drawn coarse.
enum TerrainNeighbour : uint32_t {
    TerrainNeighbourNorth = 1,
    TerrainNeighbourSouth = 2,
    TerrainNeighbourEast = 4,
    TerrainNeighbourWest = 8,
};

struct TerrainDrawEntry {
    enum Kind : uint8_t { Fan, Strip };
    Kind kind;
    uint32_t first_vertex;  // within the tile's vertices
    // Where the indices start: in TerrainCore::fans for a fan, in
    // TerrainCore::fine_strip for a strip.
    uint32_t index_offset;
    uint32_t index_count;
};

// True when the tile's cell counts allow coarse drawing and stitching: even
// and at least 4 along both axes.
bool TerrainTilesCanStitch(uint32_t tileCellsX, uint32_t tileCellsZ);

// The fans and strips of one full-resolution tile. With counts that cannot
// stitch the neighbours are ignored.
std::vector<TerrainDrawEntry> PlanFineTile(uint32_t tileCellsX, uint32_t tileCellsZ, uint32_t coarseNeighbours);

// A tile's flag for this frame: its view class, plus the coarse bit when its
// nearest depth lies beyond the threshold and the cell counts allow it.
uint8_t ClassifyTerrainTile(uint32_t viewClass, float nearestDepth, float threshold, bool canStitch);

// A neighbour counts as coarse for stitching when it is drawn coarse and
// visible.
inline bool TerrainTileIsCoarseNeighbour(uint8_t flag) { return (flag & 0x80) && (flag & 0x7F) != 0; }
