/*
 * These tests expand the draw plan of a fine tile into triangles and check its geometry, without
 * drawing anything. A plan combines fans along edges next to coarse tiles with strips for the
 * remaining rows, and must cover the tile once with no crack at a coarse edge. Other tests fix the
 * exact layout for four coarse neighbours, the fallback for tiles that cannot stitch, and the flag
 * bits that decide which tiles are coarse.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/terrain/TerrainTilePlan.h"
#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

// Tile vertex (i, j) seen from above: x = i, z = -j.
struct P {
    double x, z;
};

// The vertex numbers are kept beside the positions so that a test can tell which tile edge a
// corner lies on.
struct Tri {
    P a, b, c;
    uint32_t v[3];
};

// The area is signed and positive for counter-clockwise corners. For (0, 0), (0, -1), (1, 0) it is
// 0.5; swapping two corners makes it -0.5.
double Area(const Tri& t) { return ((t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.b.z - t.a.z) * (t.c.x - t.a.x)) / 2.0; }

// Works for counter-clockwise triangles only. The comparisons are strict, so a point on an edge is
// in neither neighbour, and samples must stay off the edges.
bool Inside(const Tri& t, double x, double z) {
    auto side = [&](const P& p, const P& q) { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
    return side(t.a, t.b) > 0 && side(t.b, t.c) > 0 && side(t.c, t.a) > 0;
}

// The triangles a device makes of the plan's fans and strips.
std::vector<Tri> Triangles(const TerrainCore& core, const std::vector<TerrainDrawEntry>& plan) {
    uint32_t stride = core.tileCellsX + 1;
    // Vertices are numbered row by row. With a stride of 5, vertex 7 is at x = 2, z = -1.
    auto vertex = [&](uint32_t v) { return P{double(v % stride), -double(v / stride)}; };
    std::vector<Tri> out;
    for (const TerrainDrawEntry& e : plan) {
        const uint16_t* idx = e.kind == TerrainDrawEntry::Fan ? core.fans + e.index_offset
                                                              : core.fine_strip.data() + e.index_offset;
        // A run of n indices gives n - 2 triangles. Adding 2 to k, instead of subtracting it from
        // the unsigned count, avoids wrapping when the count is below 2.
        for (uint32_t k = 0; k + 2 < e.index_count; ++k) {
            uint32_t a, b, c;
            if (e.kind == TerrainDrawEntry::Fan) {
                a = idx[0];
                b = idx[k + 1];
                c = idx[k + 2];
            } else if (k % 2 == 0) {
                a = idx[k];
                b = idx[k + 1];
                c = idx[k + 2];
            } else {
                // Every second strip triangle comes out with reversed winding, so its first two
                // indices are swapped to keep all triangles facing the same way.
                a = idx[k + 1];
                b = idx[k];
                c = idx[k + 2];
            }
            // The tables hold indices relative to a base vertex, which lets one table serve every
            // row or block of the tile.
            a += e.first_vertex;
            b += e.first_vertex;
            c += e.first_vertex;
            out.push_back({vertex(a), vertex(b), vertex(c), {a, b, c}});
        }
    }
    return out;
}

}  // namespace

TEST(TerrainDraw, TilePlansCoverTheTileOnceCounterClockwiseForEveryNeighbourCombination) {
    const std::pair<uint32_t, uint32_t> sizes[] = {{4, 4}, {6, 4}, {8, 8}, {16, 8}, {16, 16}};
    for (auto [n, m] : sizes) {
        TerrainCore core;
        ASSERT_TRUE(BuildFromLevels(core, Flat(n + 1, m + 1, 1), n + 1, m + 1, Descriptor(100, 1, 1, 1)));
        // Each of the four low bits stands for one side, so 0 to 15 covers all combinations.
        for (uint32_t coarse = 0; coarse < 16; ++coarse) {
            SCOPED_TRACE(testing::Message() << n << "x" << m << " neighbours " << coarse);
            std::vector<Tri> tris = Triangles(core, PlanFineTile(n, m, coarse));
            double area = 0.0;
            for (const Tri& t : tris) {
                EXPECT_GT(Area(t), 0.0);
                area += Area(t);
                for (uint32_t v : t.v) {
                    uint32_t i = v % (n + 1), j = v / (n + 1);
                    ASSERT_LE(j, m);
                    // A coarse neighbour has only the even vertices of the shared edge. Using an
                    // odd one here could open a crack, since the neighbour draws a straight line
                    // past it.
                    bool oddOnCoarseEdge = ((coarse & TerrainNeighbourWest) && i == 0 && j % 2) ||
                                           ((coarse & TerrainNeighbourEast) && i == n && j % 2) ||
                                           ((coarse & TerrainNeighbourNorth) && j == 0 && i % 2) ||
                                           ((coarse & TerrainNeighbourSouth) && j == m && i % 2);
                    EXPECT_FALSE(oddOnCoarseEdge) << i << "," << j;
                }
            }
            EXPECT_DOUBLE_EQ(area, double(n * m));
            // Points off every possible edge, in each cell: each covered once.
            const P samples[] = {{0.1234, 0.3719}, {0.6181, 0.2113}, {0.8377, 0.9041}, {0.2971, 0.7713}};
            // The total area alone would miss an overlap balanced by a gap of equal size, so
            // single points are tested as well.
            for (uint32_t j = 0; j < m; ++j) {
                for (uint32_t i = 0; i < n; ++i) {
                    for (const P& s : samples) {
                        double x = i + s.x, z = -(j + s.z);
                        int covered = 0;
                        for (const Tri& t : tris) covered += Inside(t, x, z);
                        ASSERT_EQ(covered, 1) << "cell " << i << "," << j;
                    }
                }
            }
        }
    }
}

TEST(TerrainDraw, FourCoarseNeighboursGiveFourFanRingsAndShortStrips) {
    std::vector<TerrainDrawEntry> plan = PlanFineTile(16, 16, 15);
    std::vector<TerrainDrawEntry> fans, strips;
    for (const TerrainDrawEntry& e : plan) (e.kind == TerrainDrawEntry::Fan ? fans : strips).push_back(e);
    ASSERT_EQ(fans.size(), 32u);
    // West ring: Wn first, W with 4 last; east: E with 4 first, Es last; south:
    // Sw first, S with 4 last; north: N with 4 first, Ne last.
    const struct {
        // A row has 17 vertices and a fan block is two cells long, so the last block of a side
        // starts 14 rows or columns after the first. The south ring starts at 15 * 17 = 255 and
        // ends at 269.
        uint32_t first, firstTable, lastTable, firstVertex, lastVertex;
    } rings[] = {
        {0, TerrainFanWn, TerrainFanW, 0, 14 * 17},
        {8, TerrainFanE, TerrainFanEs, 15, 15 + 14 * 17},
        {16, TerrainFanSw, TerrainFanS, 15 * 17, 15 * 17 + 14},
        {24, TerrainFanN, TerrainFanNe, 0, 14},
    };
    for (const auto& r : rings) {
        EXPECT_EQ(fans[r.first].index_offset, r.firstTable);
        EXPECT_EQ(fans[r.first].index_count, 4u);
        EXPECT_EQ(fans[r.first].first_vertex, r.firstVertex);
        EXPECT_EQ(fans[r.first + 7].index_offset, r.lastTable);
        EXPECT_EQ(fans[r.first + 7].index_count, 4u);
        EXPECT_EQ(fans[r.first + 7].first_vertex, r.lastVertex);
        // A middle fan has 5 indices and so 3 triangles. The end fans have one triangle less,
        // because the corner cell is shared with the ring of the adjoining side.
        for (uint32_t k = 1; k < 7; ++k) EXPECT_EQ(fans[r.first + k].index_count, 5u);
    }
    ASSERT_EQ(strips.size(), 14u);
    for (uint32_t k = 0; k < 14; ++k) {
        // Rows 1 to 14 remain between the rings. Starting at index 2 skips the first cell, and 30
        // of the 34 indices leave out the last one too, giving 28 triangles for 14 cells.
        EXPECT_EQ(strips[k].first_vertex, (k + 1) * 17);
        EXPECT_EQ(strips[k].index_offset, 2u);
        EXPECT_EQ(strips[k].index_count, 34u - 4u);
    }
}

TEST(TerrainDraw, OddOrSmallTilesNeverStitch) {
    for (auto [n, m] : {std::pair{5u, 4u}, std::pair{4u, 2u}, std::pair{2u, 2u}, std::pair{4u, 7u}}) {
        EXPECT_FALSE(TerrainTilesCanStitch(n, m));
        // All four neighbours are passed as coarse, yet the plan must be one full strip per row,
        // with 12 indices for n = 5.
        std::vector<TerrainDrawEntry> plan = PlanFineTile(n, m, 15);
        ASSERT_EQ(plan.size(), m);
        for (const TerrainDrawEntry& e : plan) {
            EXPECT_EQ(e.kind, TerrainDrawEntry::Strip);
            EXPECT_EQ(e.index_count, 2 * n + 2);
        }
        // The depth is well beyond the threshold, but with the last argument false the coarse bit
        // stays clear and only the class remains.
        EXPECT_EQ(ClassifyTerrainTile(1, 0.9f, 0.25f, false), 1);
    }
    EXPECT_TRUE(TerrainTilesCanStitch(4, 4));
}

TEST(TerrainDraw, TileFlagsHoldTheClassAndTheCoarseBit) {
    EXPECT_EQ(ClassifyTerrainTile(1, 0.3f, 0.25f, true), 0x81);
    EXPECT_EQ(ClassifyTerrainTile(2, 0.25f, 0.25f, true), 2);  // not beyond
    EXPECT_EQ(ClassifyTerrainTile(1, 1.0f, 1.0f, true), 1);
    // Behind the camera the tile may carry the bit, but draws nothing and
    // does not count as a coarse neighbour.
    uint8_t behind = ClassifyTerrainTile(0, 1.5f, 0.5f, true);
    EXPECT_EQ(behind & kTileClassMask, 0);
    // A coarse neighbour needs both the bit and a class other than 0, as the two checks below also
    // show: 0x82 has both, 0x02 lacks the bit.
    EXPECT_FALSE(TerrainTileIsCoarseNeighbour(behind));
    EXPECT_TRUE(TerrainTileIsCoarseNeighbour(0x82));
    EXPECT_FALSE(TerrainTileIsCoarseNeighbour(0x02));
}
