// The navigation grid: cell costs from slopes and road types, the route
// search with its open list, the line costs and the smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "battle/simulation/ai/NavGrid.h"
#include "engine/images/Image.h"
#include "nav_fixtures.h"

namespace {

using nav_fixtures::AsciiGrid;
using nav_fixtures::CellXY;

// ---------------------------------------------------------------- cell costs

class NavGridCost : public ::testing::Test {
protected:
    // Free runs after each test body, including one left early by a failed ASSERT.
    void TearDown() override { grid_.Free(); }

    // An 11 x 11 vertex terrain (10 x 10 cells of 250, x and z from -1250 to
    // 1250) and a 55 x 55 road image, built through the real Build.
    void BuildOn(const std::vector<uint8_t>& levels, const std::vector<uint8_t>& road, uint32_t yScale = 8) {
        // The ASSERT macros return from the enclosing function, so this helper has to return void.
        // Build takes the road image as a file path, which is why the pixels are first written out
        // as a GIF in the scratch folder.
        ASSERT_TRUE(nav_fixtures::Terrain(terrain_, levels, 11, 11, yScale));
        const std::string path = nav_fixtures::WriteRoadGif(scratch_, "road.gif", 55, 55, road);
        grid_.Build(250, path.c_str(), &terrain_);
        ASSERT_TRUE(grid_.built);
        ASSERT_EQ(grid_.columns, 10);
        ASSERT_EQ(grid_.rows, 10);
    }
    // One index over the whole image gives the cells one road type; a test then overwrites single
    // pixels through PixelOf to give chosen cells another type.
    static std::vector<uint8_t> RoadOf(uint8_t index) { return std::vector<uint8_t>(55 * 55, index); }
    // The road image's pixel that the cell reads.
    static size_t PixelOf(int32_t c, int32_t r) { return size_t(55 - 5 * r + 2) * 55 + size_t(5 * c + 4); }

    nav_fixtures::ScratchFolder scratch_;
    TerrainCore terrain_;
    // Declared after terrain_ and so destroyed before it, since Build receives a pointer to that
    // terrain.
    NavGrid grid_;
};

// On flat ground the slope adds nothing, so the cost of a cell is its road type's multiplier
// alone.
TEST_F(NavGridCost, LevelGroundTakesTheTypeMultiplier) {
    std::vector<uint8_t> road = RoadOf(5);
    // Gives cells 0 to 7 of row 3 the types 0 to 7. Row 3 reads image row 55 - 15 + 2 = 42, at
    // columns 4, 9 and so on up to 39.
    for (int32_t c = 0; c < 8; ++c) road[PixelOf(c, 3)] = uint8_t(c);
    BuildOn(terrain_fixtures::Flat(11, 11, 10), road);
    // Indexed by road type: type 0 costs four times the base, type 6 half of it.
    const float expected[8] = {4.0f, 2.0f, 1.5f, 1.5f, 1.0f, 1.0f, 0.5f, 1.0f};
    for (int32_t c = 0; c < 8; ++c) {
        EXPECT_EQ(grid_.TerrainTypeAt(c, 3), c);
        EXPECT_FLOAT_EQ(grid_.CellCost(c, 3), expected[c]) << "type " << c;
        // The stored array has to agree with what CellCost computes for the same cell.
        EXPECT_FLOAT_EQ(grid_.cost[grid_.Index(c, 3)], expected[c]);
    }
    // Row 0 reads past the image's end: type 0, four times the cost.
    for (int32_t c = 0; c <= 11; ++c) EXPECT_FLOAT_EQ(grid_.cost[grid_.Index(c, 0)], 4.0f) << c;
    // A cell the loop above did not touch keeps type 5 and its multiplier of 1.
    EXPECT_FLOAT_EQ(grid_.cost[grid_.Index(5, 5)], 1.0f);
}

// Slope and road type multiply: the same ramp is measured under types 5, 6 and 0.
TEST_F(NavGridCost, SlopesRaiseTheCost) {
    // A ramp rising 250 (one cell) per cell southward: a 45 degree slope.
    std::vector<uint8_t> levels(11 * 11);
    // Levels go up by 10 a row and the scale is 25, so each row rises 10 * 25 = 250, the width of
    // a cell. The highest level is 10 + 10 * 10 = 110, which fits a byte.
    for (uint32_t r = 0; r < 11; ++r)
        for (uint32_t c = 0; c < 11; ++c) levels[r * 11 + c] = uint8_t(10 + 10 * r);
    std::vector<uint8_t> road = RoadOf(5);
    // Type 6 halves the cost, so (4, 5) should cost half of its neighbour (3, 5) on the same
    // slope.
    road[PixelOf(4, 5)] = 6;
    BuildOn(levels, road, 25);
    EXPECT_NEAR(grid_.CellCost(3, 5), 15.6446609f, 1e-3);
    EXPECT_NEAR(grid_.CellCost(4, 5), 15.6446609f * 0.5f, 1e-3);
    // Row 0 reads type 0, hence the factor 4; the tolerance grows by the same factor.
    EXPECT_NEAR(grid_.CellCost(3, 0), 15.6446609f * 4.0f, 4e-3);
}

TEST_F(NavGridCost, ATwistedCellAndNoNaN) {
    // One vertex 250 above the others: every cell round it is a twisted
    // quadrilateral with corner heights 0, 0, 0, 250.
    std::vector<uint8_t> levels = terrain_fixtures::Flat(11, 11, 0);
    // Level 25 at scale 10 gives the height of 250. This is the middle vertex, shared by four
    // cells.
    levels[5 * 11 + 5] = 25;
    BuildOn(levels, RoadOf(5), 10);
    uint32_t twisted = 0;
    // Starts at row 1 because row 0 reads type 0 and would cost 4 even where it is flat. The upper
    // bounds go past the ten columns and rows, so the border entries of the cost array are checked
    // for NaN too.
    for (int32_t r = 1; r <= 11; ++r)
        for (int32_t c = 0; c <= 11; ++c) {
            const float cost = grid_.cost[grid_.Index(c, r)];
            ASSERT_FALSE(std::isnan(cost));
            // Flat cells of type 5 cost 1. One that differs must be twisted, and the cost has to
            // be the same whichever of its corners is the raised one.
            if (std::fabs(cost - 1.0f) > 1e-4f) {
                EXPECT_NEAR(cost, 10.175f, 1e-3) << c << "," << r;
                ++twisted;
            }
        }
    // Without this the test would pass on a grid whose cells all came out flat.
    EXPECT_GE(twisted, 1u);
}

// Needs no terrain and no Build: TerrainTypeAt works from typeImage alone.
TEST(NavGridTypes, PixelIndexAndRange) {
    NavGrid grid;
    // 15 x 15 distinct indices; the grid reads pixel (5c + 4, H - 5r + 2).
    auto* image = new Image;
    ASSERT_TRUE(image->Allocate(15, 15, 8));
    // Values run from 1 to 225, so they fit a byte and 0 is left to mean that no pixel was read.
    for (uint32_t i = 0; i < 225; ++i) image->GetPixels()[i] = uint8_t(i + 1);
    grid.typeImage = image;
    // The range check applies to the linear pixel index, not to the column. Cell (3, 1) has column
    // 19 in a 15 wide image and so reads index 12 * 15 + 19 = 199, in the next row, with value
    // 200. Cell (-1, 3) reads index 29, the end of the row before. Cell (40, 3) gives index 234,
    // past the last one, 224, and reads 0.
    struct Case {
        int32_t c, r;
        int expected;
    } cases[] = {
        {0, 1, 12 * 15 + 4 + 1},  {2, 1, 12 * 15 + 14 + 1}, {3, 1, 12 * 15 + 19 + 1},  // the next image row
        {0, 3, 2 * 15 + 4 + 1},   {0, 0, 0},                {0, 4, 0},  // past either end
        {40, 3, 0},               {-1, 3, 2 * 15 - 1 + 1},
    };
    for (const Case& k : cases) EXPECT_EQ(grid.TerrainTypeAt(k.c, k.r), k.expected) << k.c << "," << k.r;
    // Huge cells stay inside 64-bit arithmetic and read 0.
    EXPECT_EQ(grid.TerrainTypeAt(INT32_MAX, INT32_MIN), 0);
    // The test does not delete the image itself; after Free the pointer is null and type lookups
    // fall back to 0.
    grid.Free();
    EXPECT_EQ(grid.typeImage, nullptr);
    EXPECT_EQ(grid.TerrainTypeAt(0, 1), 0);
}

// A road image that cannot be loaded does not fail the build: cells read type 0 and flat ground
// costs 4.
TEST_F(NavGridCost, MissingRoadImageReadsTypeZero) {
    ASSERT_TRUE(nav_fixtures::Terrain(terrain_, terrain_fixtures::Flat(11, 11, 10), 11, 11));
    grid_.Build(250, scratch_.File("missing.gif").c_str(), &terrain_);
    EXPECT_TRUE(grid_.built);
    EXPECT_FLOAT_EQ(grid_.cost[grid_.Index(4, 4)], 4.0f);
    // With the last argument at 1 the goal's type is tested, and type 0 is refused. With 0, as in
    // the next call, the same goal is accepted.
    EXPECT_EQ(grid_.FindRoute(0, 0, 500, 500, 0, 1), nullptr);  // every goal refused
    EXPECT_NE(grid_.FindRoute(0, 0, 500, 500, 0, 0), nullptr);
}

// Expected points follow from the cell size: x = 875 lies in column (875 + 1250) / 250 = 8.5, cut
// to 8, and the corner of column 8 is 8 * 250 - 1250 = 750.
TEST_F(NavGridCost, WorldRoutesEndOnTheCellCorner) {
    BuildOn(terrain_fixtures::Flat(11, 11, 10), RoadOf(5));
    struct Case {
        float sx, sz, gx, gz, wx, wz;
    } cases[] = {
        {-875, 125, 875, 125, 750, 0},
        {875, 125, -875, 125, -1000, 0},
        {-875, -875, 875, 875, 750, 750},
    };
    for (const Case& k : cases) {
        std::unique_ptr<Route> route = grid_.FindRoute(k.sx, k.sz, k.gx, k.gz, 0, 0);
        ASSERT_TRUE(route);
        // The start is not part of the returned route, and a straight way is smoothed down to its
        // end, so a single point is left.
        ASSERT_EQ(route->Count(), 1u);
        EXPECT_FLOAT_EQ(route->next->x, k.wx);
        EXPECT_FLOAT_EQ(route->next->z, k.wz);
    }
    // Along row 0 every cell costs 4.
    EXPECT_FLOAT_EQ(grid_.LineCost(0, 0, 3, 0), 12.0f);
    // An empty terrain builds an empty grid that gives no route.
    TerrainCore empty;
    // Rebuilds the grid in place over the earlier one; the route search must then return null
    // instead of using the old cells.
    grid_.Build(250, "", &empty);
    EXPECT_EQ(grid_.FindRoute(0, 0, 500, 500, 0, 0), nullptr);
}

// ---------------------------------------------------------------- the search

const std::vector<std::string> kOpen = {
    "...........", "...........", "...........", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........", "...........",
};

// Takes the lines by value, so the caller's fixture stays as it was and calls can be chained.
std::vector<std::string> With(std::vector<std::string> lines, int32_t c, int32_t r, char mark) {
    // Row 0 is the last string: in an 11 line field, row 8 is lines[2].
    lines[lines.size() - 1 - size_t(r)][size_t(c)] = mark;
    return lines;
}

// A wall along column 5 with one gap at (5, 8), well off the straight way between the start and
// goal in row 3.
std::vector<std::string> WallFixture() {
    std::vector<std::string> lines = kOpen;
    for (int32_t r = 0; r <= 10; ++r)
        if (r != 8) lines = With(lines, 5, r, '#');
    return lines;
}

std::vector<std::string> PocketFixture() {
    // A ring of steep banks round the goal (7, 5), open on the east at (8, 5).
    std::vector<std::string> lines = kOpen;
    // Visits the nine cells of the block and marks seven, leaving out the goal and the opening.
    // The start lies on the closed side, so the route has to go round to (8, 5).
    for (int32_t c = 6; c <= 8; ++c)
        for (int32_t r = 4; r <= 6; ++r)
            if (!(c == 7 && r == 5) && !(c == 8 && r == 5)) lines = With(lines, c, r, '#');
    return lines;
}

// One row of the route table. A case that expects no route ends at the null check, so its exact
// and passes are not looked at.
struct RouteCase {
    const char* name;
    std::vector<std::string> fixture;
    CellXY start, goal;
    uint8_t testGoal;
    bool expectRoute;
    std::vector<CellXY> exact;  // empty: not checked
    // A cell the unsmoothed route must go through; a negative column means there is none, so most
    // cases can leave it out.
    CellXY passes{-1, -1};
};

class NavGridRoute : public ::testing::Test {
protected:
    void TearDown() override { grid_.Free(); }
    NavGrid grid_;
};

TEST_F(NavGridRoute, Table) {
    // The goal marked '~' appears twice, refused with testGoal 1 and reached with 0, which shows
    // that the flag decides and not the cell alone. A start equal to the goal gives null, not an
    // empty route.
    const std::vector<RouteCase> cases = {
        {"open east", kOpen, {1, 5}, {8, 5}, 0, true, {{8, 5}}},
        {"open west", kOpen, {8, 5}, {1, 5}, 0, true, {{1, 5}}},
        {"diagonal", kOpen, {1, 1}, {8, 8}, 0, true, {{8, 8}}},
        {"one cell", kOpen, {4, 4}, {4, 4}, 0, false, {}},
        {"water refused", With(kOpen, 8, 5, '~'), {1, 5}, {8, 5}, 1, false, {}},
        {"bank refused", With(kOpen, 8, 5, ','), {1, 5}, {8, 5}, 1, false, {}},
        {"water untested", With(kOpen, 8, 5, '~'), {1, 5}, {8, 5}, 0, true, {}},
        {"road accepted", With(kOpen, 8, 5, '='), {1, 5}, {8, 5}, 1, true, {}},
        {"wall gap", WallFixture(), {2, 3}, {8, 3}, 0, true, {}, {5, 8}},
        {"pocket", PocketFixture(), {1, 5}, {7, 5}, 0, true, {}, {8, 5}},
    };
    for (const RouteCase& k : cases) {
        SCOPED_TRACE(k.name);
        AsciiGrid ascii = nav_fixtures::ParseAscii(k.fixture);
        nav_fixtures::Build(grid_, ascii);
        std::unique_ptr<Route> route = grid_.FindRoute(float(k.start.c), float(k.start.r), float(k.goal.c),
                                                       float(k.goal.r), 1, k.testGoal);
        if (!k.expectRoute) {
            EXPECT_EQ(route, nullptr);
            if (k.testGoal) {
                // The goal is refused before the search takes a single node.
                EXPECT_EQ(grid_.lastSearch.popped, 0u);
            }
            continue;
        }
        ASSERT_TRUE(route);
        if (!k.exact.empty()) {
            EXPECT_EQ(nav_fixtures::CellsOf(*route), k.exact);
        }
        nav_fixtures::CheckRoute(grid_, k.start, k.goal, *route);
        if (k.passes.c >= 0) {
            // Looks at the cell chain straight from the search, because smoothing may delete or
            // move the very point that is being checked.
            std::unique_ptr<Route> raw = grid_.SearchCells(k.start.c, k.start.r, k.goal.c, k.goal.r);
            ASSERT_TRUE(raw);
            EXPECT_TRUE(nav_fixtures::Passes(*raw, k.passes));
            // The fixture is honest: the way through the cell is cheaper
            // than every way that avoids it.
            const double through = nav_fixtures::Oracle(grid_, k.passes)[grid_.Index(k.start.c, k.start.r)] +
                                   nav_fixtures::Oracle(grid_, k.goal)[grid_.Index(k.passes.c, k.passes.r)];
            // The third argument closes the cell to the oracle, giving the least cost of a way
            // round it.
            const double avoiding =
                nav_fixtures::Oracle(grid_, k.goal, k.passes)[grid_.Index(k.start.c, k.start.r)];
            EXPECT_LT(through, avoiding);
        }
    }
}

TEST_F(NavGridRoute, StartsBeyondTheGridAreClamped) {
    nav_fixtures::Build(grid_, nav_fixtures::ParseAscii(kOpen));
    // The field is 11 cells wide, so a start at 500 becomes column 10, and the check below starts
    // from (10, 3).
    std::unique_ptr<Route> route = grid_.FindRoute(500.0f, 3.0f, 2.0f, 3.0f, 0, 0);
    ASSERT_TRUE(route);
    EXPECT_EQ(nav_fixtures::CellsOf(*route).back(), (CellXY{2, 3}));
    nav_fixtures::CheckRoute(grid_, {10, 3}, {2, 3}, *route);
    // Values no integer can hold, and NaN, become cells of the grid.
    route = grid_.FindRoute(NAN, -1e30f, 1e30f, INFINITY, 0, 0);
    // A route exists, so the start made from NaN and -1e30 became a cell other than (10, 10);
    // equal cells would have given null.
    ASSERT_TRUE(route);
    EXPECT_EQ(nav_fixtures::CellsOf(*route).back(), (CellXY{10, 10}));
}

TEST_F(NavGridRoute, FullOpenListsAndUnbuiltGrids) {
    EXPECT_EQ(grid_.FindRoute(1, 1, 5, 5, 1, 0), nullptr);  // not built
    std::vector<std::string> field(41, std::string(41, '.'));
    nav_fixtures::Build(grid_, nav_fixtures::ParseAscii(field));
    ASSERT_TRUE(grid_.FindRoute(2, 2, 38, 37, 1, 0));  // a full search leaves its step codes behind
    // Shows that this search needs more than two open nodes, so the capacity of 2 set below really
    // limits it.
    EXPECT_GT(grid_.lastSearch.openPeak, 2u);
    grid_.SetOpenListCapacity(0);
    // With no room even for the start node the search has to fail, and must not build a route from
    // the step codes of the search before.
    EXPECT_EQ(grid_.FindRoute(2, 2, 38, 37, 1, 0), nullptr);
    grid_.SetOpenListCapacity(2);
    // With two open nodes a search may or may not reach the goal, so both outcomes pass. What must
    // hold is that the list stays within its capacity and that any route returned is a valid one.
    for (const CellXY start : {CellXY{2, 2}, CellXY{3, 30}, CellXY{37, 36}}) {
        std::unique_ptr<Route> route = grid_.FindRoute(float(start.c), float(start.r), 38, 37, 1, 0);
        EXPECT_LE(grid_.lastSearch.openPeak, 2u);
        if (route) nav_fixtures::CheckRoute(grid_, start, {38, 37}, *route);
    }
    // Next to the goal a search of two open nodes still succeeds.
    EXPECT_TRUE(grid_.FindRoute(37, 36, 38, 37, 1, 0));
    grid_.SetOpenListCapacity(OpenList::kGameCapacity);
}

TEST_F(NavGridRoute, SeededGridsAgainstTheOracle) {
    const float kCosts[6] = {0.5f, 1.0f, 1.5f, 2.0f, 4.0f, 40.0f};
    // A fixed seed, with the raw output reduced by modulo instead of a distribution, gives the
    // same grids and pairs on every standard library.
    std::mt19937 random(20261216);
    for (int g = 0; g < 3; ++g) {
        // The array has two more entries each way than the 11 columns and rows. The loop fills 0
        // to 11, the range the starts and goals are drawn from; row and column 12 stay at 1.
        std::vector<float> costs(13 * 13, 1.0f);
        for (int32_t r = 0; r <= 11; ++r)
            for (int32_t c = 0; c <= 11; ++c) costs[size_t(r) * 13 + size_t(c)] = kCosts[random() % 6];
        grid_.BuildFromCosts(11, 11, costs, std::vector<uint8_t>(13 * 13, 4));
        for (int pair = 0; pair < 100; ++pair) {
            // Braces evaluate their items left to right, so the first draw is the column and the
            // second the row.
            const CellXY start{int32_t(random() % 12), int32_t(random() % 12)};
            const CellXY goal{int32_t(random() % 12), int32_t(random() % 12)};
            std::unique_ptr<Route> route =
                grid_.FindRoute(float(start.c), float(start.r), float(goal.c), float(goal.r), 1, 0);
            // Two draws can hit the same cell, which has no route to check.
            if (start == goal) {
                EXPECT_EQ(route, nullptr);
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "grid " << g << " " << start.c << "," << start.r << " -> "
                                              << goal.c << "," << goal.r);
            ASSERT_TRUE(route);
            nav_fixtures::CheckRoute(grid_, start, goal, *route);
        }
    }
}

// ---------------------------------------------------------------- lines and smoothing

class NavGridLines : public ::testing::Test {
protected:
    // Ten columns and rows need 12 * 12 costs. The type list is left empty, as line costs and
    // smoothing run on the costs.
    void SetUp() override { grid_.BuildFromCosts(10, 10, std::vector<float>(12 * 12, 1.0f), {}); }
    void TearDown() override { grid_.Free(); }
    // Unlike the routes FindRoute returns, the points here include the start. SmoothRoute changes
    // the route in place.
    std::vector<CellXY> Smoothed(const std::vector<CellXY>& points) {
        Route route;
        for (const CellXY& p : points) route.Append(float(p.c), float(p.r));
        grid_.SmoothRoute(route);
        return nav_fixtures::CellsOf(route);
    }
    NavGrid grid_;
};

TEST_F(NavGridLines, LineCostsOnUniformCost) {
    EXPECT_FLOAT_EQ(grid_.LineCost(0, 1, 3, 1), 3.0f);
    // Two diagonal steps of 1.44 each.
    EXPECT_FLOAT_EQ(grid_.LineCost(1, 1, 3, 3), 2.88f);
    // One diagonal and one straight step, 1.44 + 1 = 2.44; the next line shows that the reverse
    // direction costs the same.
    EXPECT_FLOAT_EQ(grid_.LineCost(1, 1, 3, 2), 2.44f);
    EXPECT_FLOAT_EQ(grid_.LineCost(3, 2, 1, 1), 2.44f);
    EXPECT_FLOAT_EQ(grid_.LineCost(2, 2, 2, 2), 0.0f);
    // Truncated to cells.
    EXPECT_FLOAT_EQ(grid_.LineCost(0.9f, 1.5f, 3.2f, 1.9f), 3.0f);
}

TEST_F(NavGridLines, SmoothingTable) {
    EXPECT_EQ(Smoothed({{1, 5}, {2, 5}, {3, 5}}), (std::vector<CellXY>{{1, 5}, {3, 5}}));
    // The two legs take four straight steps, cost 4, while the direct diagonal costs 2 * 1.44 =
    // 2.88, so the corner goes.
    EXPECT_EQ(Smoothed({{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}), (std::vector<CellXY>{{1, 1}, {3, 3}}));
    // Here the direct line, like the chain, takes two diagonal and two straight steps, so a line
    // that is no cheaper still replaces the points between.
    EXPECT_EQ(Smoothed({{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}}), (std::vector<CellXY>{{1, 1}, {5, 3}}));
    // With two points there is nothing between the ends to remove.
    EXPECT_EQ(Smoothed({{1, 1}, {4, 2}}), (std::vector<CellXY>{{1, 1}, {4, 2}}));
}

TEST_F(NavGridLines, SmoothingMovesACornerOffExpensiveGround) {
    // The direct line from (1, 1) to (5, 5) crosses costly cells; the corner
    // moves to a cheaper point instead of being deleted.
    std::vector<float> costs(12 * 12, 1.0f);
    // Puts cost 40 on (2, 2), (3, 3) and (4, 4), the cells of the direct diagonal.
    for (int32_t i = 2; i <= 4; ++i) costs[size_t(i) * 12 + size_t(i)] = 40.0f;
    grid_.BuildFromCosts(10, 10, costs, {});
    const std::vector<CellXY> result = Smoothed({{1, 1}, {5, 1}, {5, 5}});
    // Three points mean that the corner survived. Where it moved to is left open; just the two
    // ends are fixed.
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result.front(), (CellXY{1, 1}));
    EXPECT_EQ(result.back(), (CellXY{5, 5}));
}

// ---------------------------------------------------------------- the open list

TEST(OpenList, PushDoesNotSiftAndPopTakesSlotOne) {
    // Pushes of f 5, 1 and 3 stay in that order in slots 1 to 3. The first pop therefore returns
    // 5, and the sift that follows brings 1 to slot 1 for the second.
    OpenList list(8);
    SearchNode a{0, 5}, b{0, 1}, c{0, 3};
    ASSERT_TRUE(list.Push(new SearchNode(a)));
    ASSERT_TRUE(list.Push(new SearchNode(b)));
    ASSERT_TRUE(list.Push(new SearchNode(c)));
    // PopMin hands the node over to the caller, who has to delete it.
    std::unique_ptr<SearchNode> first(list.PopMin());
    EXPECT_EQ(first->f, 5.0f);  // slot 1, not the smallest
    std::unique_ptr<SearchNode> second(list.PopMin());
    EXPECT_EQ(second->f, 1.0f);  // the sift after the pop restored the order
    EXPECT_EQ(list.Count(), 1u);
    OpenList full(1);
    EXPECT_TRUE(full.Push(new SearchNode{}));
    auto* extra = new SearchNode{};
    // A refused push does not take the node, so the caller still owns it and deletes it.
    EXPECT_FALSE(full.Push(extra));
    delete extra;
}

TEST(OpenList, SiftDownTieRules) {
    // The f values by slot before and after one SiftDown. In {3, 2, 1} the right child is strictly
    // smaller, so 1 rises to slot 1 and 3 sinks to slot 3.
    struct Case {
        float root, left, right;
        float slot1, slot2, slot3;
    } cases[] = {
        {2, 2, 2, 2, 2, 2},  // equal: nothing moves
        {3, 1, 1, 1, 3, 1},  // equal children: the left one
        {3, 2, 1, 1, 2, 3},  // the right only when strictly smaller
        {1, 2, 3, 1, 2, 3},
    };
    for (const Case& k : cases) {
        OpenList list(4);
        // Push does not sift, so the three nodes land in slots 1, 2 and 3 as the case lists them.
        // The last value, c, marks each node by its first slot.
        list.Push(new SearchNode{0, k.root, 1});
        list.Push(new SearchNode{0, k.left, 2});
        list.Push(new SearchNode{0, k.right, 3});
        list.SiftDown(1);
        EXPECT_EQ(list.Slot(1)->f, k.slot1);
        EXPECT_EQ(list.Slot(2)->f, k.slot2);
        EXPECT_EQ(list.Slot(3)->f, k.slot3);
        if (k.root == k.left && k.left == k.right) {
            // With equal f values only the mark can tell whether the root stayed in place.
            EXPECT_EQ(list.Slot(1)->c, 1);
        }
        if (k.left == k.right && k.root > k.left) {
            // The mark confirms that the left node itself rose, not the right one with the same f.
            EXPECT_EQ(list.Slot(1)->c, 2);
        }
    }
}

TEST(OpenList, HeapifyGivesAHeap) {
    std::mt19937 random(7);
    for (int run = 0; run < 1000; ++run) {
        OpenList list(64);
        // At most 63 nodes for a capacity of 64, so no push is refused; 0 is possible and covers
        // Heapify on an empty list.
        const uint32_t n = random() % 64;
        // Just 20 different values, so larger lists are full of ties.
        for (uint32_t i = 0; i < n; ++i) list.Push(new SearchNode{0, float(random() % 20)});
        list.Heapify();
        // Slots count from 1 and the children of i are 2i and 2i + 1. Each is tested on its own
        // because the last parent may have a left child alone: with 6 nodes, slot 3 has child 6
        // but no 7.
        for (uint32_t i = 1; i <= list.Count(); ++i) {
            if (2 * i <= list.Count()) {
                ASSERT_LE(list.Slot(i)->f, list.Slot(2 * i)->f) << run;
            }
            if (2 * i + 1 <= list.Count()) {
                ASSERT_LE(list.Slot(i)->f, list.Slot(2 * i + 1)->f) << run;
            }
        }
    }
}

}  // namespace
