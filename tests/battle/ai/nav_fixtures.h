// Navigation grids for the tests: ASCII fixtures built from costs, an
// independent brute-force oracle of the least route cost, and small terrains
// with road images written by the GIF writer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/FloatToInt.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/terrain_fixtures.h"

namespace nav_fixtures {

struct CellXY {
    int32_t c = 0, r = 0;
    bool operator==(const CellXY&) const = default;
};

// A fixture drawn north up: the last line is row 0, each line holds the
// columns + 1 expandable cells. The border column and row take cost 1 and
// type 4. S and G mark the start and goal (fields).
struct AsciiGrid {
    int32_t columns = 0, rows = 0;
    std::vector<float> costs;
    std::vector<uint8_t> types;
    CellXY start, goal;
};

inline AsciiGrid ParseAscii(const std::vector<std::string>& lines) {
    AsciiGrid g;
    g.rows = static_cast<int32_t>(lines.size()) - 1;
    g.columns = static_cast<int32_t>(lines.front().size()) - 1;
    const size_t entries = size_t(g.columns + 2) * size_t(g.rows + 2);
    g.costs.assign(entries, 1.0f);
    g.types.assign(entries, 4);
    for (int32_t r = 0; r <= g.rows; ++r) {
        const std::string& line = lines[size_t(g.rows - r)];
        for (int32_t c = 0; c <= g.columns; ++c) {
            const size_t i = size_t(r) * size_t(g.columns + 2) + size_t(c);
            float cost = 1.0f;
            uint8_t type = 4;
            switch (line[size_t(c)]) {
                case '=': cost = 0.5f; type = 6; break;
                case ',': cost = 2.0f; type = 1; break;
                case '~': cost = 4.0f; type = 0; break;
                case '#': cost = 40.0f; break;
                case 'S': g.start = {c, r}; break;
                case 'G': g.goal = {c, r}; break;
                default: break;
            }
            g.costs[i] = cost;
            g.types[i] = type;
        }
    }
    return g;
}

inline void Build(NavGrid& grid, const AsciiGrid& g) { grid.BuildFromCosts(g.columns, g.rows, g.costs, g.types); }

// Plain relaxation over every expandable cell until nothing changes: the
// least cost of a chain from each cell to the target, where a chain pays,
// for every cell but its last, the weight of its step times the cell's cost.
// Cells marked blocked are never entered.
inline std::vector<double> Oracle(const NavGrid& grid, CellXY target, CellXY blocked = {-1, -1}) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> d(size_t(grid.columns + 2) * size_t(grid.rows + 2), inf);
    d[grid.Index(target.c, target.r)] = 0.0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t r = 0; r <= grid.rows; ++r)
            for (int32_t c = 0; c <= grid.columns; ++c) {
                if (CellXY{c, r} == blocked) continue;
                const size_t i = grid.Index(c, r);
                for (int code = 1; code <= 8; ++code) {
                    const int32_t nc = c + kNavSteps[code].dc, nr = r + kNavSteps[code].dr;
                    if (nc < 0 || nr < 0 || nc > grid.columns || nr > grid.rows) continue;
                    if (CellXY{nc, nr} == blocked) continue;
                    const double via = double(kNavSteps[code].weight) * grid.cost[i] + d[grid.Index(nc, nr)];
                    if (via < d[i] - 1e-9) {
                        d[i] = via;
                        changed = true;
                    }
                }
            }
    }
    return d;
}

inline std::vector<CellXY> CellsOf(const Route& route) {
    std::vector<CellXY> out;
    for (const Route* n = route.next; n; n = n->next) out.push_back({FloatToInt(n->x), FloatToInt(n->z)});
    return out;
}

// The cost of a chain as the oracle counts it; -1 when it is not 8-connected.
inline double ChainCost(const NavGrid& grid, const std::vector<CellXY>& chain) {
    double sum = 0.0;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const int32_t dc = chain[i + 1].c - chain[i].c, dr = chain[i + 1].r - chain[i].r;
        if (std::abs(dc) > 1 || std::abs(dr) > 1 || (dc == 0 && dr == 0)) return -1.0;
        sum += (dc != 0 && dr != 0 ? 1.41 : 1.0) * grid.cost[grid.Index(chain[i].c, chain[i].r)];
    }
    return sum;
}

inline double PolylineCost(const NavGrid& grid, const std::vector<CellXY>& points) {
    double sum = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        sum += grid.LineCost(float(points[i].c), float(points[i].r), float(points[i + 1].c), float(points[i + 1].r));
    return sum;
}

// The checks of every search that gives a route, on a grid of cell size 1
// at the origin: the route ends at the goal, stays in the grid, its raw
// chain is connected from start to goal and costs no less than the oracle's
// least, and the smoothing never raised the line cost.
inline void CheckRoute(NavGrid& grid, CellXY start, CellXY goal, const Route& route) {
    const std::vector<CellXY> smoothed = CellsOf(route);
    ASSERT_FALSE(smoothed.empty());
    EXPECT_EQ(smoothed.back(), goal);
    for (const CellXY& p : smoothed) {
        EXPECT_TRUE(p.c >= 0 && p.c <= grid.columns && p.r >= 0 && p.r <= grid.rows) << p.c << "," << p.r;
    }
    std::unique_ptr<Route> raw = grid.SearchCells(start.c, start.r, goal.c, goal.r);
    ASSERT_TRUE(raw);
    const std::vector<CellXY> chain = CellsOf(*raw);
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain.front(), start);
    EXPECT_EQ(chain.back(), goal);
    const double cost = ChainCost(grid, chain);
    ASSERT_GE(cost, 0.0) << "the raw route is not 8-connected";
    const std::vector<double> least = Oracle(grid, goal);
    EXPECT_GE(cost, least[grid.Index(start.c, start.r)] - 1e-6);
    std::vector<CellXY> withStart{start};
    withStart.insert(withStart.end(), smoothed.begin(), smoothed.end());
    EXPECT_LE(PolylineCost(grid, withStart), PolylineCost(grid, chain) + 1e-3);
}

inline bool Passes(const Route& raw, CellXY cell) {
    for (const CellXY& p : CellsOf(raw))
        if (p == cell) return true;
    return false;
}

// A scratch folder for written images, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/korvale_nav_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "/tmp";
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// An 8-bit GIF of the indices with a palette of distinct greys.
inline std::string WriteRoadGif(const ScratchFolder& folder, const std::string& name, uint32_t width, uint32_t height,
                                const std::vector<uint8_t>& indices) {
    image_writers::IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.indices = indices;
    for (uint32_t i = 0; i < 256; ++i) {
        picture.palette.push_back(uint8_t(i));
        picture.palette.push_back(uint8_t(255 - i));
        picture.palette.push_back(uint8_t(i * 7));
    }
    const std::string path = folder.File(name);
    EXPECT_TRUE(image_writers::WriteFile(path, image_writers::WriteGif(picture)));
    return path;
}

// A core of the levels (columns by rows vertices, Scale 250), centred on
// the origin.
inline bool Terrain(TerrainCore& core, const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                    uint32_t yScale = 8) {
    return terrain_fixtures::BuildFromLevels(core, levels, columns, rows,
                                             terrain_fixtures::Descriptor(250, yScale, 1, 1));
}

}  // namespace nav_fixtures
