/*
 * Checks that the sample terrain files on disk agree with the terrain_set code that describes
 * them. The filter text is compared with a computed kernel, then the heightmap and texture go
 * through a TerrainDescriptor into a TerrainGrid, whose vertex heights are compared with levels
 * computed in memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/terrain/TerrainGrid.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/pipeline_test_support.h"
#include "terrain_fixtures.h"

namespace {

std::string GamePath(const char* name) { return std::string(KORVALE_GAME_FOLDER) + "/" + name; }

using TerrainSampleData = FakeDeviceTest;

}  // namespace

TEST_F(TerrainSampleData, TheBuiltSetLoadsWithItsKeys) {
    // The filter file as the level set-up reads it: 25 "%f" values.
    TerrainDescriptor d;
    FILE* filter = std::fopen(GamePath(terrain_set::kFilterName).c_str(), "r");
    ASSERT_NE(filter, nullptr);
    for (float& w : d.Filter) ASSERT_EQ(std::fscanf(filter, "%f", &w), 1);
    std::fclose(filter);
    std::vector<float> binomial = terrain_set::BinomialKernel();
    for (int k = 0; k < 25; ++k) EXPECT_EQ(d.Filter[k], binomial[k]);

    // Named strings, because the descriptor holds only the c_str() pointers and these must stay
    // valid while the grid loads.
    std::string heightmap = GamePath(terrain_set::kHeightmapName), texture = GamePath(terrain_set::kTextureName);
    d.HMap = heightmap.c_str();
    d.Texture = texture.c_str();
    d.Scale = terrain_set::kScale;
    d.YScale = terrain_set::kYScale;
    d.TexDims[0] = terrain_set::kTextureWidth;
    d.TexDims[1] = terrain_set::kTextureHeight;
    d.XZRes[0] = terrain_set::kTilesX;
    d.XZRes[1] = terrain_set::kTilesZ;
    d.HWTexSize = terrain_set::kHardwareTextureSize;
    d.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque16];
    TerrainGrid grid(&d, 0);
    ASSERT_FALSE(grid.IsEmpty());
    EXPECT_EQ(grid.positions.size(), 129u * 257u);
    EXPECT_EQ(grid.tile_boxes.size(), 128u);
    EXPECT_EQ(grid.TileTextures().size(), 128u);
    // 126 pixels a tile in a 128 square: u, v start on the border's texel edge.
    EXPECT_EQ(grid.tex_origin_u, 1.0f / 128.0f);
    std::vector<uint8_t> levels = terrain_set::Heights();
    int below = 0;
    for (uint32_t r = 0; r < 257; ++r) {
        for (uint32_t c = 0; c < 129; ++c) {
            const Vector3& p = grid.Position(r, c);
            // An exact comparison works because 8 times an 8-bit level needs no rounding: level 25
            // gives 200.
            ASSERT_EQ(grid.GetHeight(p.x, p.z, nullptr), 8.0 * levels[r * 129 + c]) << r << "," << c;
            below += levels[r * 129 + c] < 25;
            // For c = 0 the index r * 129 - 1 would be the last vertex of the row before, so the
            // slope check starts at the second column.
            if (c > 0) {
                EXPECT_LE(std::abs(int(levels[r * 129 + c]) - int(levels[r * 129 + c - 1])), 6);
            }
        }
    }
    // Mostly above the default sea level, with some low ground under it.
    EXPECT_GT(below, 0);
    // A fifth of the 33153 vertices is 6630.
    EXPECT_LT(below, 129 * 257 / 5);
}
