#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

void ExpectEmpty(const TerrainCore& core) {
    EXPECT_TRUE(core.IsEmpty());
    EXPECT_EQ(core.cellsX, 0u);
    EXPECT_EQ(core.cellsZ, 0u);
    EXPECT_EQ(core.tilesX, 0u);
    EXPECT_EQ(core.tilesZ, 0u);
    EXPECT_EQ(core.tileCellsX, 0u);
    EXPECT_EQ(core.tileCellsZ, 0u);
    EXPECT_TRUE(core.positions.empty());
    EXPECT_TRUE(core.normals.empty());
    EXPECT_TRUE(core.fine_strip.empty());
    EXPECT_TRUE(core.coarse_strip.empty());
    EXPECT_TRUE(core.tile_boxes.empty());
    EXPECT_TRUE(core.tile_flags.empty());
}

// The level of vertex (0, 0) of a 2 x 2 grid whose pixels are all v.
uint8_t FlatLevel(const float kernel[25], uint8_t v) {
    uint8_t pixels[10 * 10];
    std::fill(std::begin(pixels), std::end(pixels), v);
    uint8_t out[4];
    FilterHeightmap(pixels, 10, 10, 10, kernel, out);
    return out[0];
}

}  // namespace

TEST(TerrainBuild, DefaultSizeGivesTheGridTilesBoundsAndTextureSteps) {
    std::vector<uint8_t> levels = terrain_set::Heights();
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, levels, 129, 257, DefaultDescriptor()));
    EXPECT_EQ(core.positions.size(), 129u * 257u);
    EXPECT_EQ(core.cellsX, 128u);
    EXPECT_EQ(core.cellsZ, 256u);
    EXPECT_EQ(core.tileCellsX, 16u);
    EXPECT_EQ(core.tileCellsZ, 16u);
    uint32_t tilesX = 0, tilesZ = 0;
    core.GetTileCounts(&tilesX, &tilesZ);
    EXPECT_EQ(tilesX, 8u);
    EXPECT_EQ(tilesZ, 16u);
    const float expected[6] = {-16000, 0, 32000, 16000, 2040, -32000};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(core.bounds[k], expected[k]) << k;
    EXPECT_EQ(core.cell_size, 250u);
    EXPECT_EQ(core.cells_per_unit, 1.0f / 250.0f);
    EXPECT_EQ(core.tex_origin_u, 0.01171875f);
    EXPECT_EQ(core.tex_origin_v, 0.01171875f);
    EXPECT_EQ(core.tex_step_u, 0.06103515625f);
    EXPECT_EQ(core.tex_step_v, 0.06103515625f);
    // Vertex (r, c) at (west + 250c, 8 level, north - 250r).
    for (uint32_t r : {0u, 1u, 100u, 256u}) {
        for (uint32_t c : {0u, 7u, 128u}) {
            const Vector3& p = core.Position(r, c);
            EXPECT_EQ(p.x, -16000.0f + 250.0f * c);
            EXPECT_EQ(p.z, 32000.0f - 250.0f * r);
            EXPECT_EQ(p.y, 8.0f * levels[r * 129 + c]);
        }
    }
    EXPECT_EQ(core.tile_flags.size(), 128u);
}

TEST(TerrainBuild, FirstEntryKernelTakesPixelOfEachBlockAndDropsTheRemainder) {
    // 13 x 17 pixels: 2 columns and 3 rows, the last 3 pixel columns and 2
    // pixel rows left out.
    const uint32_t width = 13, height = 17;
    std::vector<uint8_t> pixels = Bumpy(width, height, 7, 256);
    TerrainCore core;
    ASSERT_TRUE(core.Build(pixels.data(), width, height, width, Descriptor(100, 1, 1, 2)));
    EXPECT_EQ(core.cellsX + 1, 2u);
    EXPECT_EQ(core.cellsZ + 1, 3u);
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 2; ++c) EXPECT_EQ(core.Position(r, c).y, float(pixels[5 * r * width + 5 * c]));
    }
    // A pitch wider than the width skips the padding of each row.
    std::vector<uint8_t> padded(size_t(16) * height, 255);
    for (uint32_t y = 0; y < height; ++y) std::copy_n(&pixels[y * width], width, &padded[y * 16]);
    TerrainCore paddedCore;
    ASSERT_TRUE(paddedCore.Build(padded.data(), width, height, 16, Descriptor(100, 1, 1, 2)));
    for (size_t k = 0; k < core.positions.size(); ++k) EXPECT_EQ(paddedCore.positions[k].y, core.positions[k].y);
}

TEST(TerrainBuild, FilterArithmeticIsSinglePrecision) {
    float ones[25];
    std::fill(std::begin(ones), std::end(ones), 1.0f);
    int loweredInDouble = 0;
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(FlatLevel(ones, uint8_t(v)), v);
        // The same sum in double precision, times the f32 reciprocal 1/25,
        // falls just below v for many levels and truncates to v - 1.
        double wide = 25.0 * v * double(1.0f / 25.0f);
        if (int(wide) == v - 1) ++loweredInDouble;
    }
    EXPECT_GT(loweredInDouble, 0);

    // The binomial kernel and any other power-of-two sum keep a flat level.
    std::vector<float> binomial = terrain_set::BinomialKernel();
    for (int v : {0, 1, 25, 128, 254, 255}) EXPECT_EQ(FlatLevel(binomial.data(), uint8_t(v)), v);
}

TEST(TerrainBuild, UnusableKernelsActAsIdentityAndNegativeLobesClamp) {
    // Distinct pixels in the block so that the identity is visible.
    uint8_t pixels[10 * 10];
    for (int k = 0; k < 100; ++k) pixels[k] = uint8_t(k * 2 + 1);
    struct Case {
        const char* name;
        float kernel[25];
    };
    Case cases[] = {
        {"zero", {}},
        {"zero sum", {1.0f, -1.0f}},
        {"NaN", {1.0f, kNaNf}},
        {"infinite", {std::numeric_limits<float>::infinity()}},
        {"overflowing sum", {3e38f, 3e38f}},
    };
    for (const Case& c : cases) {
        uint8_t out[4];
        FilterHeightmap(pixels, 10, 10, 10, c.kernel, out);
        EXPECT_EQ(out[0], pixels[0]) << c.name;
        EXPECT_EQ(out[1], pixels[5]) << c.name;
        EXPECT_EQ(out[2], pixels[50]) << c.name;
        EXPECT_EQ(out[3], pixels[55]) << c.name;
    }
    // A sharpening kernel: centre 2, one neighbour -1, sum 1. Beside a dark
    // pixel it overshoots above 255; beside a bright one it goes below 0.
    float sharpen[25] = {};
    sharpen[12] = 2.0f;
    sharpen[13] = -1.0f;
    uint8_t block[10 * 10] = {};
    block[2 * 10 + 2] = 200;  // first block: 2 * 200 - 0 -> 255
    block[2 * 10 + 7] = 10;   // second block: 2 * 10 - 250 -> 0
    block[2 * 10 + 8] = 250;
    uint8_t out[4];
    FilterHeightmap(block, 10, 10, 10, sharpen, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
}

TEST(TerrainBuild, NormalsAreUnitUpAndExactOnAPlanarSlope) {
    TerrainCore bumpy;
    ASSERT_TRUE(BuildFromLevels(bumpy, Bumpy(17, 9, 3), 17, 9, Descriptor(250, 8, 4, 2)));
    for (const Vector3& n : bumpy.normals) {
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6);
        EXPECT_GT(n.y, 0.0f);
    }
    // Levels rising by 3 per column: y = x * 24 / 100 + const, so every
    // normal is (-0.24, 1, 0) normalised.
    std::vector<uint8_t> levels(9 * 5);
    for (uint32_t r = 0; r < 5; ++r) {
        for (uint32_t c = 0; c < 9; ++c) levels[r * 9 + c] = uint8_t(3 * c + 10);
    }
    TerrainCore slope;
    ASSERT_TRUE(BuildFromLevels(slope, levels, 9, 5, Descriptor(100, 8, 2, 2)));
    double length = std::sqrt(0.24 * 0.24 + 1.0);
    for (const Vector3& n : slope.normals) {
        EXPECT_NEAR(n.x, -0.24 / length, 1e-6);
        EXPECT_NEAR(n.y, 1.0 / length, 1e-6);
        EXPECT_NEAR(n.z, 0.0, 1e-6);
    }
}

namespace {

// The upward normal of the plane with these slopes of height along +x and
// +z: (-dh/dx, 1, -dh/dz), not normalised.
struct Normal {
    double x, y, z;
};
Normal FromSlopes(double along_x, double along_z) { return {-along_x, 1.0, -along_z}; }

// The vertex normals of a grid of heights h[r][c] (rows toward -z, cells of
// side s), worked vertex by vertex from the planes of the triangles around
// each one. Every cell is cut along its b-d diagonal into (a, b, d) and
// (e, b, d); a vertex takes a triangle's unit normal whole where it is the
// corner a or e, and half of it where it is an end of the diagonal.
std::vector<Normal> WeightedNormals(const std::vector<double>& h, uint32_t columns, uint32_t rows, double s) {
    auto height = [&](uint32_t r, uint32_t c) { return h[size_t(r) * columns + c]; };
    auto unit = [](Normal n) {
        double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return Normal{n.x / length, n.y / length, n.z / length};
    };
    // a = (r, c) with b east of it and d south (at -z): the height rises by
    // h(b) - h(a) along +x and by h(a) - h(d) along +z.
    auto first = [&](uint32_t r, uint32_t c) {
        return unit(FromSlopes((height(r, c + 1) - height(r, c)) / s, (height(r, c) - height(r + 1, c)) / s));
    };
    // e = (r + 1, c + 1) with d west of it and b north.
    auto second = [&](uint32_t r, uint32_t c) {
        return unit(FromSlopes((height(r + 1, c + 1) - height(r + 1, c)) / s,
                               (height(r, c + 1) - height(r + 1, c + 1)) / s));
    };
    std::vector<Normal> normals;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            Normal sum{0, 0, 0};
            auto add = [&](Normal n, double weight) {
                sum.x += weight * n.x;
                sum.y += weight * n.y;
                sum.z += weight * n.z;
            };
            const bool east = c + 1 < columns, west = c > 0, south = r + 1 < rows, north = r > 0;
            if (east && south) add(first(r, c), 1.0);                    // a of its own cell
            if (north && west) add(second(r - 1, c - 1), 1.0);          // e of the cell north-west
            if (south && west) {                                         // b of the cell to the west
                add(first(r, c - 1), 0.5);
                add(second(r, c - 1), 0.5);
            }
            if (north && east) {                                         // d of the cell to the north
                add(first(r - 1, c), 0.5);
                add(second(r - 1, c), 0.5);
            }
            normals.push_back(unit(sum));
        }
    }
    return normals;
}

}  // namespace

TEST(TerrainBuild, NormalsOfABumpyGridWeighTheCornersOppositeTheDiagonalWhole) {
    const uint32_t columns = 5, rows = 5;
    const std::vector<uint8_t> levels = Bumpy(columns, rows, 7, 60);
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, levels, columns, rows, Descriptor(250, 8, 2, 2)));
    std::vector<double> heights;
    for (uint8_t level : levels) heights.push_back(8.0 * level);
    const std::vector<Normal> expected = WeightedNormals(heights, columns, rows, 250.0);
    ASSERT_EQ(core.normals.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const Vector3& n = core.normals[k];
        EXPECT_NEAR(n.x, expected[k].x, 1e-5);
        EXPECT_NEAR(n.y, expected[k].y, 1e-5);
        EXPECT_NEAR(n.z, expected[k].z, 1e-5);
    }
}

TEST(TerrainBuild, TileBoxesRunNorthToSouthAndReachAThousandAboveTheTop) {
    std::vector<uint8_t> levels = Bumpy(9, 5, 11);
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, levels, 9, 5, Descriptor(100, 2, 2, 2)));
    ASSERT_EQ(core.tile_boxes.size(), 4u);
    // Tile (1, 1): columns 4..8, rows 2..4.
    const AxisBox& box = core.tile_boxes[1 * 2 + 1];
    float low = 1e9f, high = -1e9f;
    for (uint32_t r = 2; r <= 4; ++r) {
        for (uint32_t c = 4; c <= 8; ++c) {
            low = std::min(low, 2.0f * levels[r * 9 + c]);
            high = std::max(high, 2.0f * levels[r * 9 + c]);
        }
    }
    EXPECT_EQ(box.min_x, 0.0f);
    EXPECT_EQ(box.max_x, 400.0f);
    EXPECT_EQ(box.min_z, 0.0f);  // north edge of tile row 1
    EXPECT_EQ(box.max_z, -200.0f);
    EXPECT_GT(box.min_z, box.max_z);
    EXPECT_EQ(box.min_y, low);
    EXPECT_EQ(box.max_y, high + 1000.0f);
    for (uint8_t flag : core.tile_flags) EXPECT_EQ(flag, 0);
}

TEST(TerrainBuild, IndexListsAndFansForSixteenCellTiles) {
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, Flat(33, 17, 4), 33, 17, Descriptor(250, 8, 2, 1)));
    ASSERT_EQ(core.tileCellsX, 16u);
    ASSERT_EQ(core.fine_strip.size(), 34u);
    for (uint32_t i = 0; i <= 16; ++i) {
        EXPECT_EQ(core.fine_strip[2 * i], i);
        EXPECT_EQ(core.fine_strip[2 * i + 1], 17 + i);
    }
    ASSERT_EQ(core.coarse_strip.size(), 18u);
    for (uint32_t i = 0; i <= 8; ++i) {
        EXPECT_EQ(core.coarse_strip[2 * i], i);
        EXPECT_EQ(core.coarse_strip[2 * i + 1], 9 + i);
    }
    const uint16_t fans[36] = {18, 19, 2,  0,  17, 18, 2,  0,  17, 1,  0,  17, 19, 2,  1,  17, 19, 2,
                               18, 1,  0,  34, 35, 18, 0,  34, 35, 17, 34, 35, 1,  0,  17, 35, 1,  0};
    for (int k = 0; k < 36; ++k) EXPECT_EQ(core.fans[k], fans[k]) << k;
    EXPECT_EQ(core.fans[TerrainFanW], 18);
    EXPECT_EQ(core.fans[TerrainFanEs + 3], 0);
}

TEST(TerrainBuild, HeightmapsAndLayoutsBreakingTheLimitsGiveAnEmptyTerrain) {
    struct Case {
        const char* name;
        uint32_t width, height;
        TerrainDescriptor d;
    };
    auto with = [](auto change) {
        TerrainDescriptor d = Descriptor(100, 8, 2, 2);
        change(d);
        return d;
    };
    auto same = [](TerrainDescriptor&) {};
    std::vector<Case> cases = {
        {"one column", 9, 25, Descriptor(100, 8, 1, 1)},
        {"one row", 25, 9, Descriptor(100, 8, 1, 1)},
        {"no tiles along x", 25, 25, with([](TerrainDescriptor& d) { d.XZRes[0] = 0; })},
        {"no tiles along z", 25, 25, with([](TerrainDescriptor& d) { d.XZRes[1] = 0; })},
        {"columns - 1 not a multiple of tilesX", 30, 25, with(same)},
        {"rows - 1 not a multiple of tilesZ", 25, 20, with(same)},
        {"no tile pixels along x", 25, 25, with([](TerrainDescriptor& d) { d.TexDims[0] = 1; })},
        {"no tile pixels along z", 25, 25, with([](TerrainDescriptor& d) { d.TexDims[1] = 0; })},
        {"texture smaller than the tile pixels", 25, 25, with([](TerrainDescriptor& d) { d.HWTexSize = 15; })},
        {"zero cell size", 25, 25, with([](TerrainDescriptor& d) { d.Scale = 0; })},
        // 32767 cells per tile put the W and E fans' index 2n + 3 past 16 bits.
        {"tile too wide for 16-bit indices", 5 * 32768, 10, Descriptor(1, 1, 1, 1)},
    };
    for (Case& c : cases) {
        std::vector<uint8_t> pixels(size_t(c.width) * c.height, 9);
        TerrainCore core;
        core.lod_threshold = 0.5f;
        EXPECT_FALSE(core.Build(pixels.data(), c.width, c.height, c.width, c.d)) << c.name;
        ExpectEmpty(core);
    }
    // The widest tile that still fits: 32766 cells.
    TerrainCore wide;
    std::vector<uint8_t> pixels(size_t(5 * 32767) * 10, 3);
    EXPECT_TRUE(wide.Build(pixels.data(), 5 * 32767, 10, 5 * 32767, Descriptor(1, 1, 1, 1)));
    EXPECT_EQ(wide.tileCellsX, 32766u);
    // A failed rebuild empties a built core.
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, Flat(5, 5, 1), 5, 5, Descriptor(100, 8, 2, 2)));
    EXPECT_FALSE(core.Build(nullptr, 25, 25, 25, Descriptor(100, 8, 2, 2)));
    ExpectEmpty(core);
}

TEST(TerrainBuild, ClearZeroesTheThresholdAndARebuildKeepsIt) {
    TerrainCore core;
    core.lod_threshold = 0.25f;
    ASSERT_TRUE(BuildFromLevels(core, Flat(5, 5, 1), 5, 5, Descriptor(100, 8, 2, 2)));
    EXPECT_EQ(core.lod_threshold, 0.25f);
    ASSERT_TRUE(BuildFromLevels(core, Flat(9, 9, 2), 9, 9, Descriptor(100, 8, 2, 2)));
    EXPECT_EQ(core.lod_threshold, 0.25f);
    EXPECT_EQ(core.cellsX, 8u);
    core.Clear();
    EXPECT_EQ(core.lod_threshold, 0.0f);
    ExpectEmpty(core);
}
