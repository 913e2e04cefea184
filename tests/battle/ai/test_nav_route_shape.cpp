// What shapes a route search beyond the cells' costs: every change of
// direction costs the search 1.0, so that of the routes of least cost it
// takes one that turns once; and the open list rebuilt into a heap every
// sixth step keeps the search near best-first, so that it takes few nodes on
// open ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav_fixtures.h"

namespace {

using nav_fixtures::CellXY;

class NavRouteShape : public ::testing::Test {
protected:
    void TearDown() override { grid_.Free(); }
    NavGrid grid_;
};

// The number of changes of direction along a chain of cells.
int Turns(const std::vector<CellXY>& chain) {
    int turns = 0;
    for (size_t i = 2; i < chain.size(); ++i) {
        const int32_t dc = chain[i].c - chain[i - 1].c, dr = chain[i].r - chain[i - 1].r;
        const int32_t pdc = chain[i - 1].c - chain[i - 2].c, pdr = chain[i - 1].r - chain[i - 2].r;
        turns += dc != pdc || dr != pdr;
    }
    return turns;
}

// On level ground of one cost every route of least cost mixes diagonal and
// straight steps; the search's route takes them in two runs, a single turn,
// where a zigzag of the same cost would do.
TEST_F(NavRouteShape, OnOpenGroundTheRouteTurnsOnce) {
    const std::vector<std::string> field(21, std::string(21, '.'));
    nav_fixtures::Build(grid_, nav_fixtures::ParseAscii(field));
    const CellXY start{10, 10};
    const CellXY goals[] = {{0, 12}, {3, 12}, {6, 12}, {12, 16}, {12, 20}, {18, 20}, {3, 20}, {0, 16}};
    for (const CellXY& goal : goals) {
        SCOPED_TRACE(::testing::Message() << "to " << goal.c << "," << goal.r);
        std::unique_ptr<Route> raw = grid_.SearchCells(start.c, start.r, goal.c, goal.r);
        ASSERT_TRUE(raw);
        const std::vector<CellXY> chain = nav_fixtures::CellsOf(*raw);
        ASSERT_EQ(chain.front(), start);
        ASSERT_EQ(chain.back(), goal);
        EXPECT_EQ(Turns(chain), 1);
        // Still a route of least cost: the straight and diagonal steps the
        // offset needs, no more.
        const int32_t dc = std::abs(goal.c - start.c), dr = std::abs(goal.r - start.r);
        const double least = 1.41 * std::min(dc, dr) + std::abs(dc - dr);
        EXPECT_NEAR(nav_fixtures::ChainCost(grid_, chain), least, 1e-4);
    }
}

// On open ground the search pops about one node per cell of the way; pushes
// that are never sifted would leave it taking nodes far off the line.
TEST_F(NavRouteShape, OnOpenGroundTheSearchPopsFewNodes) {
    const std::vector<std::string> field(41, std::string(41, '.'));
    nav_fixtures::Build(grid_, nav_fixtures::ParseAscii(field));
    const struct {
        CellXY start, goal;
    } cases[] = {
        {{2, 2}, {38, 37}},   // diagonal
        {{1, 20}, {39, 20}},  // east
        {{20, 38}, {21, 2}},  // south
        {{35, 5}, {4, 30}},   // north-west
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start.c << "," << c.start.r << " -> " << c.goal.c << "," << c.goal.r);
        ASSERT_TRUE(grid_.FindRoute(float(c.start.c), float(c.start.r), float(c.goal.c), float(c.goal.r), 1, 0));
        const uint32_t way = uint32_t(std::max(std::abs(c.goal.c - c.start.c), std::abs(c.goal.r - c.start.r)));
        EXPECT_LE(grid_.lastSearch.popped, 2 * way) << "popped " << grid_.lastSearch.popped << " for " << way;
    }
}

}  // namespace
