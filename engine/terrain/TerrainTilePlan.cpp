/*
 * Plans how a terrain tile is drawn beside coarser neighbours: strips for the ordinary cell rows
 * and, along each coarse side, a ring of fans in place of the outermost cells. PlanFineTile drops
 * the coarse sides when the tile size cannot be stitched, then has Planner append the fans first
 * and the strips last. ClassifyTerrainTile separately decides whether a tile is itself flagged
 * coarse.
 */
#include "engine/terrain/TerrainTilePlan.h"

#include "engine/terrain/TerrainCore.h"

namespace {

struct Planner {
    uint32_t n, m;  // cells per tile along x and z
    uint32_t coarse;
    std::vector<TerrainDrawEntry> entries;

    bool Is(uint32_t side) const { return (coarse & side) != 0; }

    void Fan(uint32_t first, uint32_t table, uint32_t count) {
        entries.push_back({TerrainDrawEntry::Fan, first, table, count});
    }

    // A ring of fans along one edge: blocks k = 0 .. blocks - 1, the first and
    // last with their own table and count.
    void Ring(uint32_t blocks, uint32_t firstVertex, uint32_t vertexStep, uint32_t table, uint32_t firstTable,
              uint32_t firstCount, uint32_t lastTable, uint32_t lastCount) {
        // The first block is tested before the last, so a ring needs at least two blocks to use
        // both end tables; the minimum of 4 cells per side ensures that.
        for (uint32_t k = 0; k < blocks; ++k) {
            uint32_t first = firstVertex + k * vertexStep;
            if (k == 0) Fan(first, firstTable, firstCount);
            else if (k + 1 == blocks) Fan(first, lastTable, lastCount);
            else Fan(first, table, 5);
        }
    }

    void Plan() {
        bool north = Is(TerrainNeighbourNorth), south = Is(TerrainNeighbourSouth);
        bool east = Is(TerrainNeighbourEast), west = Is(TerrainNeighbourWest);
        uint32_t rowStride = n + 1;
        if (west) {
            // Each block spans two cells along the edge: with n = m = 8 the west fans start at
            // vertices 0, 18, 36 and 54. Where two coarse sides meet, the end fans of both drop
            // from 5 to 4.
            Ring(m / 2, 0, 2 * rowStride, TerrainFanW, north ? TerrainFanWn : TerrainFanW, north ? 4 : 5,
                 TerrainFanW, south ? 4 : 5);
        }
        if (east) {
            Ring(m / 2, n - 1, 2 * rowStride, TerrainFanE, TerrainFanE, north ? 4 : 5,
                 south ? TerrainFanEs : TerrainFanE, south ? 4 : 5);
        }
        if (south) {
            Ring(n / 2, (m - 1) * rowStride, 2, TerrainFanS, west ? TerrainFanSw : TerrainFanS, west ? 4 : 5,
                 TerrainFanS, east ? 4 : 5);
        }
        if (north) {
            Ring(n / 2, 0, 2, TerrainFanN, TerrainFanN, west ? 4 : 5, east ? TerrainFanNe : TerrainFanN,
                 east ? 4 : 5);
        }
        uint32_t firstRow = north ? 1 : 0;
        uint32_t lastRow = south ? m - 2 : m - 1;
        uint32_t offset = west ? 2 : 0;
        // Each skipped cell column saves two indices: n = 8 with only west coarse gives offset 2
        // and count 16 instead of 18.
        uint32_t count = 2 * n + 2 - (west ? 2 : 0) - (east ? 2 : 0);
        for (uint32_t row = firstRow; row <= lastRow; ++row) {
            entries.push_back({TerrainDrawEntry::Strip, row * rowStride, offset, count});
        }
    }
};

}  // namespace

bool TerrainTilesCanStitch(uint32_t tileCellsX, uint32_t tileCellsZ) {
    return tileCellsX >= 4 && tileCellsZ >= 4 && tileCellsX % 2 == 0 && tileCellsZ % 2 == 0;
}

std::vector<TerrainDrawEntry> PlanFineTile(uint32_t tileCellsX, uint32_t tileCellsZ, uint32_t coarseNeighbours) {
    Planner planner{tileCellsX, tileCellsZ, coarseNeighbours, {}};
    // Clearing the sides also keeps m - 2 from wrapping when m is 1.
    if (!TerrainTilesCanStitch(tileCellsX, tileCellsZ)) planner.coarse = 0;
    // Must come before Plan, where m = 0 would wrap m - 1 to a huge last row.
    if (tileCellsX == 0 || tileCellsZ == 0) return {};
    planner.Plan();
    return planner.entries;
}

uint8_t ClassifyTerrainTile(uint32_t viewClass, float nearestDepth, float threshold, bool canStitch) {
    uint8_t flag = uint8_t(viewClass & kTileClassMask);
    // A depth equal to the threshold, or NaN, leaves the tile fine.
    if (canStitch && nearestDepth > threshold) flag |= kTileCoarse;
    return flag;
}
