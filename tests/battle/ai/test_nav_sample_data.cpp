// The navigation grid of the sample terrain with the road map of the game
// folder: its size, its costs, its types and routes between dry points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "TerrainSet.h"
#include "battle/simulation/ai/NavGrid.h"
#include "engine/images/Image.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"
#include "engine/terrain/terrain_fixtures.h"

namespace {

// Builds a navigation grid from the sample heights and the road map image, then checks the grid's
// own arrays and the routes it finds. The fixture builds the terrain first, because the grid is
// built from a pointer to it, and frees the grid after each test. The route test draws random
// points, asks the grid for their terrain type and compares each route's last waypoint with the
// goal's cell.
const std::string kRoadMap = std::string(KORVALE_GAME_FOLDER) + "/TerrainData/carretera.gif";

class NavGridSampleData : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> pixels =
            terrain_set::ExpandHeightmap(terrain_set::Heights(), terrain_set::kColumns, terrain_set::kRows);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs and
        // frees a grid that was not built.
        ASSERT_TRUE(terrain_.Build(pixels.data(), terrain_set::kColumns * terrain_set::kBlock,
                                   terrain_set::kRows * terrain_set::kBlock, terrain_set::kColumns * terrain_set::kBlock,
                                   terrain_fixtures::DefaultDescriptor()));
        grid_.Build(terrain_set::kScale, kRoadMap.c_str(), &terrain_);
    }
    void TearDown() override { grid_.Free(); }
    TerrainCore terrain_;
    NavGrid grid_;
};

TEST_F(NavGridSampleData, SizeCostsAndTypes) {
    ASSERT_TRUE(grid_.typeImage && grid_.typeImage->GetPixels());
    uint32_t width = 0, height = 0;
    grid_.typeImage->GetSize(&width, &height);
    // 645 is 5 * (128 + 1) and 1285 is 5 * (256 + 1), with the columns and rows checked below.
    EXPECT_EQ(width, 645u);
    EXPECT_EQ(height, 1285u);
    EXPECT_EQ(grid_.typeImage->GetBitsPerPixel(), 8);
    EXPECT_EQ(grid_.columns, 128);
    EXPECT_EQ(grid_.rows, 256);
    // One border cell on each side: 130 is 128 + 2 and 258 is 256 + 2, so the loops run from 0 to
    // columns + 1.
    EXPECT_EQ(grid_.cost.size(), 130u * 258u);
    std::set<int> types;
    for (int32_t r = 0; r <= grid_.rows + 1; ++r)
        for (int32_t c = 0; c <= grid_.columns + 1; ++c) {
            const float cost = grid_.cost[grid_.Index(c, r)];
            ASSERT_TRUE(std::isfinite(cost)) << c << "," << r;
            ASSERT_GE(cost, 0.5f) << c << "," << r;
            types.insert(grid_.TerrainTypeAt(c, r));
        }
    for (int type : {0, 1, 2, 4, 6}) EXPECT_TRUE(types.count(type)) << "type " << type;
}

TEST_F(NavGridSampleData, RoutesBetweenDryPoints) {
    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(terrain_, &minX, &minZ, &maxX, &maxZ);
    std::mt19937 random(26);
    std::uniform_real_distribution<float> xs(minX + 100, maxX - 100), zs(minZ + 100, maxZ - 100);
    auto dry = [&](float x, float z) {
        const uint8_t type = grid_.TerrainTypeAt(grid_.CellOfX(x), grid_.CellOfZ(z));
        return type != 0 && type != 1;
    };
    int routes = 0;
    while (routes < 50) {
        const float sx = xs(random), sz = zs(random), gx = xs(random), gz = zs(random);
        // A rejected pair is drawn again without being counted, so the loop ends once 50 pairs
        // have two dry ends at least 2000 apart.
        if (!dry(sx, sz) || !dry(gx, gz) || std::hypot(gx - sx, gz - sz) < 2000.0f) continue;
        SCOPED_TRACE(::testing::Message() << sx << "," << sz << " -> " << gx << "," << gz);
        std::unique_ptr<Route> route = grid_.FindRoute(sx, sz, gx, gz, 0, 1);
        ASSERT_TRUE(route);
        // The route ends on the grid point of the goal's cell, not on the goal itself: for cell 10
        // that is minX + 2500.
        EXPECT_FLOAT_EQ(route->LastX(), minX + 250.0f * float(grid_.CellOfX(gx)));
        EXPECT_FLOAT_EQ(route->LastZ(), minZ + 250.0f * float(grid_.CellOfZ(gz)));
        for (const Route* n = route->next; n; n = n->next) {
            EXPECT_TRUE(n->x >= minX && n->x <= maxX && n->z >= minZ && n->z <= maxZ) << n->x << "," << n->z;
        }
        ++routes;
    }
}

}  // namespace
