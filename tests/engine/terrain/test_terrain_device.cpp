/*
 * These tests build a TerrainGrid on a fake Direct3D device that records calls as text, then check
 * the recorded buffer creations, locks, transforms and draws. The fixture writes a heightmap and a
 * texture to disk and fills a descriptor that points to them. A second fixture adds a camera, so
 * that Draw() can classify the tiles itself instead of using flags set by hand. The hardware or
 * software path is selected through a bit in RenderStates, which the tests set before they
 * construct the grid. Mark() starts a new stretch of the record, so calls made while loading do
 * not count among those made while drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/terrain/GroundPieceList.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/TerrainTilePlan.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/pipeline_test_support.h"
#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

constexpr uint32_t kStripType = 5, kFanType = 6;  // the device's triangle strip and fan

// A display on the recording fake, and a 13 x 13 vertex terrain of 3 x 3
// tiles of 4 x 4 cells written to a scratch folder.
class TerrainDevice : public FakeDeviceTest {
protected:
    // The base set-up runs first because the descriptor below takes a texture slot from
    // TheDisplay. The folder name joins the random seed and the test name, so tests of one run do
    // not share files.
    void SetUp() override {
        FakeDeviceTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  ("terrain_device_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        heightmap_ = (folder_ / "hmap.gif").string();
        texture_ = (folder_ / "texture.tga").string();
        std::vector<uint8_t> levels = Bumpy(13, 13, 5);
        ASSERT_TRUE(terrain_set::WriteHeightmapGif(heightmap_, levels, 13, 13));
        ASSERT_TRUE(terrain_set::WriteTextureTga(texture_, terrain_set::TexturePixels(levels, 13, 13, 48, 48), 48, 48));
        descriptor_ = Descriptor(100, 8, 3, 3);
        // The descriptor stores raw pointers into the two path strings, so heightmap_ and texture_
        // must stay unchanged for as long as descriptor_ or a copy of it is used.
        descriptor_.HMap = heightmap_.c_str();
        descriptor_.Texture = texture_.c_str();
        descriptor_.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque16];
        Mark();
    }

    void TearDown() override {
        std::error_code error;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not stop the base tear-down from running. Grids are locals of the test bodies and are
        // already destroyed here.
        std::filesystem::remove_all(folder_, error);
        FakeDeviceTest::TearDown();
    }

    // Every draw of a vertex buffer since Mark(), as "type buffer first count indices".
    std::vector<std::string> Draws() const {
        std::vector<std::string> draws;
        // The prefix, with its closing space, is 30 characters long, so the cut leaves only the
        // arguments. A change to the prefix needs a matching change to the number.
        for (const std::string& call : CallsStartingWith("Device.DrawIndexedPrimitiveVB ")) draws.push_back(call.substr(30));
        return draws;
    }

    std::filesystem::path folder_;
    std::string heightmap_, texture_;
    TerrainDescriptor descriptor_;
};

// Call this before constructing the grid: the tests expect the choice to show in the buffers made
// at load.
void SoftwarePath() { RenderStates.switch_values &= ~(1u << RenderSwitchAllowHardwareTnL); }

}  // namespace

// Border vertices are stored once per tile: the terrain has 13 x 13 = 169 vertices, but nine tiles
// of 5 x 5 need 225 records. A draw can then address a tile as one contiguous run of the buffer.
TEST_F(TerrainDevice, HardwarePathKeepsEveryTileInOneOptimisedBuffer) {
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_FALSE(grid.IsEmpty());
    EXPECT_EQ(grid.HardwareTnL(), 1);
    EXPECT_EQ(grid.lod_threshold, 0.5f);
    std::vector<std::string> created = CallsStartingWith("Direct3D.CreateVertexBuffer");
    ASSERT_EQ(created.size(), 1u);
    // 9 tiles of 25 vertices, Unlit (0x112), write-only.
    EXPECT_EQ(created[0], "Direct3D.CreateVertexBuffer 0x112 225 caps 0x10000");
    EXPECT_FALSE(CallsStartingWith("vertexbuffer.Optimize").empty());
    EXPECT_EQ(grid.TileTextures().size(), 9u);
    for (IDirectDrawSurface7* t : grid.TileTextures()) EXPECT_NE(t, nullptr);
}

// The fake numbers buffers in order of creation, so later tests know these four as vertexbuffer,
// vertexbuffer2, vertexbuffer3 and vertexbuffer4. Fine tiles go through the first pair, one tile
// at a time. Coarse tiles are read from the third, which holds all 9 x 9 = 81 records, and
// transformed into the fourth.
TEST_F(TerrainDevice, SoftwarePathMakesFourSystemMemoryBuffers) {
    SoftwarePath();
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_FALSE(grid.IsEmpty());
    EXPECT_EQ(grid.HardwareTnL(), 0);
    std::vector<std::string> created = CallsStartingWith("Direct3D.CreateVertexBuffer");
    ASSERT_EQ(created.size(), 4u);
    EXPECT_NE(created[0].find("0x112 25 "), std::string::npos) << created[0];   // one tile
    EXPECT_NE(created[1].find("0x1c4 25 "), std::string::npos) << created[1];   // its transformed copy
    EXPECT_NE(created[2].find("0x112 81 "), std::string::npos) << created[2];   // every tile's 9 coarse
    EXPECT_NE(created[3].find("0x1c4 9 "), std::string::npos) << created[3];    // one tile's coarse copy
    // Only the coarse records are optimised.
    EXPECT_EQ(CallsStartingWith("vertexbuffer3.Optimize").size(), 1u);
    EXPECT_TRUE(CallsStartingWith("vertexbuffer.Optimize").empty());
}

// Each case breaks one thing that loading needs, either a device call or a descriptor field, and
// expects the same empty state. The last case passes the existing TGA file as the heightmap, so
// the file opens but has the wrong kind of content.
TEST_F(TerrainDevice, FailuresAtLoadLeaveAnEmptyTerrain) {
    struct Case {
        const char* name;
        std::function<void(FakeDirectDraw&, TerrainDescriptor&)> change;
    };
    const Case cases[] = {
        {"buffer", [](FakeDirectDraw& f, TerrainDescriptor&) { f.failing_calls = {"Direct3D.CreateVertexBuffer"}; }},
        {"lock", [](FakeDirectDraw& f, TerrainDescriptor&) { f.failing_calls = {"vertexbuffer.Lock"}; }},
        {"no texture format", [](FakeDirectDraw&, TerrainDescriptor& d) { d.texture_format = nullptr; }},
        {"no texture image", [](FakeDirectDraw&, TerrainDescriptor& d) { d.Texture = "missing.tga"; }},
        {"no heightmap", [](FakeDirectDraw&, TerrainDescriptor& d) { d.HMap = "missing.gif"; }},
        {"true-colour heightmap", [this](FakeDirectDraw&, TerrainDescriptor& d) { d.HMap = texture_.c_str(); }},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, and the failing calls are cleared before the change, so
        // one case cannot influence the next.
        TerrainDescriptor d = descriptor_;
        fake.failing_calls.clear();
        c.change(fake, d);
        TerrainGrid grid(&d, 0);
        EXPECT_TRUE(grid.IsEmpty()) << c.name;
        EXPECT_EQ(grid.tilesX, 0u) << c.name;
        // A successful first load gives 0.5, so zero shows that a failed load does not leave the
        // default threshold behind.
        EXPECT_EQ(grid.lod_threshold, 0.0f) << c.name;
        EXPECT_TRUE(grid.TileTextures().empty()) << c.name;
        EXPECT_EQ(grid.FullBuffer(), nullptr) << c.name;
        grid.Draw();  // draws nothing
    }
    fake.failing_calls.clear();
}

// Loading over a loaded grid keeps a threshold the caller has set, here 0.25 instead of the
// default 0.5. Release() is what resets it, to zero, and the grid can be loaded again afterwards.
TEST_F(TerrainDevice, ReloadKeepsTheThresholdAndReleasesEverything) {
    TerrainGrid grid(&descriptor_, 0);
    grid.SetLodThreshold(0.25f);
    grid.Load(&descriptor_, 0);
    EXPECT_FALSE(grid.IsEmpty());
    EXPECT_EQ(grid.lod_threshold, 0.25f);
    grid.Release();
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(grid.lod_threshold, 0.0f);
    grid.Load(&descriptor_, 0);
    EXPECT_FALSE(grid.IsEmpty());
    // The fixture's tear-down checks that every surface and buffer is released.
}

TEST(TerrainBuildDevice, TileTextureRectanglesStartAtMinusTheBorder) {
    TerrainDescriptor d;  // the defaults: tile pixels 250, border 3
    int64_t x, y;
    TerrainTileTextureOrigin(d, 0, 0, &x, &y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, -3);
    TerrainTileTextureOrigin(d, 7, 15, &x, &y);
    EXPECT_EQ(x, -3 + 250 * 7);
    EXPECT_EQ(y, -3 + 250 * 15);
    // The expected step is 126, which is the 128 pixel texture less one border pixel on each side.
    // Tile (2, 1) therefore starts at x = 10 - 1 + 252 = 261 and y = -1 + 126 = 125.
    d.TexDims[0] = 1008;
    d.TexDims[1] = 2016;
    d.HWTexSize = 128;
    d.TexOrigin[0] = 10;
    TerrainTileTextureOrigin(d, 2, 1, &x, &y);
    EXPECT_EQ(x, 10 - 1 + 126 * 2);
    EXPECT_EQ(y, -1 + 126);
}

TEST(TerrainBuildDevice, VertexRecordsCarryTheTilePattern) {
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, Bumpy(9, 9, 3), 9, 9, Descriptor(250, 8, 2, 2)));
    // Both values are exact binary fractions, 3/256 and 125/2048, so origin + i * step has no
    // rounding for i up to 4 and can be compared for equality. For i = 4 the result is
    // 0.255859375.
    core.tex_origin_u = 0.01171875f;  // the defaults' layout
    core.tex_step_u = 0.06103515625f;
    std::vector<UnlitVertex> fine(25), coarse(9);
    WriteFineTileVertices(core, 1, 1, fine.data());
    WriteCoarseTileVertices(core, 1, 1, coarse.data());
    // Tile (1, 1) begins at row 4, column 4 of the 9 x 9 grid. The loops include 4 because four
    // cells have five vertices a side; row 4 and column 4 of the tile are the terrain's own edge.
    for (uint32_t j = 0; j <= 4; ++j) {
        for (uint32_t i = 0; i <= 4; ++i) {
            const UnlitVertex& v = fine[j * 5 + i];
            const Vector3& p = core.Position(4 + j, 4 + i);
            const Vector3& n = core.normals[(4 + j) * 9 + 4 + i];
            EXPECT_EQ(v.x, p.x);
            EXPECT_EQ(v.y, p.y);
            EXPECT_EQ(v.z, p.z);
            EXPECT_EQ(v.nx, n.x);
            EXPECT_EQ(v.ny, n.y);
            EXPECT_EQ(v.u, 0.01171875f + float(i) * 0.06103515625f);
            EXPECT_EQ(v.v, core.tex_origin_v + float(j) * core.tex_step_v);
        }
    }
    // Coarse records take every second vertex in both directions. Coarse vertex (1, 1) has index 4
    // and must match core vertex (6, 6), which is fine record 2 * 5 + 2 = 12.
    for (uint32_t j = 0; j <= 2; ++j) {
        for (uint32_t i = 0; i <= 2; ++i) {
            const UnlitVertex& v = coarse[j * 3 + i];
            EXPECT_EQ(v.x, core.Position(4 + 2 * j, 4 + 2 * i).x);
            EXPECT_EQ(v.z, core.Position(4 + 2 * j, 4 + 2 * i).z);
            EXPECT_EQ(v.u, fine[2 * j * 5 + 2 * i].u);
            EXPECT_EQ(v.v, fine[2 * j * 5 + 2 * i].v);
        }
    }
    // In the software path the transform does not copy vertex data, so texture coordinates are
    // written to the transformed records by separate functions. They must follow the same order as
    // the source records, index by index.
    std::vector<TLVertex> tl(25), tlCoarse(9);
    WriteFineTileTexCoords(core, tl.data());
    WriteCoarseTileTexCoords(core, tlCoarse.data());
    for (size_t k = 0; k < 25; ++k) EXPECT_EQ(tl[k].u, fine[k].u);
    for (size_t k = 0; k < 9; ++k) EXPECT_EQ(tlCoarse[k].v, coarse[k].v);
}

TEST_F(TerrainDevice, AFineTileWithFourCoarseNeighboursDrawsFanRingsAndShortStrips) {
    SoftwarePath();
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_FALSE(grid.IsEmpty());
    // DrawTile() works from the stored flags, so the test sets them directly and needs no camera.
    // 0x81 is the coarse bit 0x80 with class 1, and tile (1, 1) is index 1 * 3 + 1 = 4.
    for (uint8_t& flag : grid.tile_flags) flag = 0x81;
    grid.tile_flags[4] = 1;  // the centre, fine and inside
    // Without this mark, locks made while loading would be counted with the single lock expected
    // from the draw.
    Mark();
    grid.DrawTile(1, 1);
    // Locked with write-only and discard, transformed with lighting and
    // extents (0x409) and without copying, then 8 fans and 2 strips.
    EXPECT_EQ(CallsStartingWith("vertexbuffer.Lock").size(), 1u);
    EXPECT_EQ(CallsStartingWith("vertexbuffer.Lock")[0], "vertexbuffer.Lock 0x2021");  // wait, write-only, discard
    std::vector<std::string> processed = CallsStartingWith("vertexbuffer2.ProcessVertices");
    ASSERT_EQ(processed.size(), 1u);
    EXPECT_EQ(processed[0].rfind("vertexbuffer2.ProcessVertices 0x409 0 25 vertexbuffer 0 0x1", 0), 0u) << processed[0];
    std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 10u);
    // 4 x 4 cells: two blocks a side, both corner blocks, so all fans have 4 indices.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(draws[k].rfind(std::to_string(kFanType) + " vertexbuffer2 ", 0), 0u) << draws[k];
        // The space in the compared text matters: a count of 14 would end in the same digit but
        // not in the same two characters.
        EXPECT_EQ(draws[k].substr(draws[k].size() - 2), " 4") << draws[k];
    }
    // The fans cover the outer ring of cells, leaving rows 1 and 2 to the strips. Row j starts at
    // vertex 5 * j and its range runs to the end of the tile, so row 1 has 25 - 5 = 20 vertices. A
    // full row has 10 indices; dropping one cell at each end leaves 6.
    EXPECT_EQ(draws[8], std::to_string(kStripType) + " vertexbuffer2 5 20 6");
    EXPECT_EQ(draws[9], std::to_string(kStripType) + " vertexbuffer2 10 15 6");
}

TEST_F(TerrainDevice, CoarseTilesAndTheHardwarePath) {
    SoftwarePath();
    {
        // The inner scope destroys this grid before the switch changes, so each grid is used only
        // under the setting it was built with.
        TerrainGrid grid(&descriptor_, 0);
        grid.tile_flags[0] = 0x82;  // coarse and crossing: clipping too (0x40d)
        Mark();
        grid.DrawTile(0, 0);
        std::vector<std::string> processed = CallsStartingWith("vertexbuffer4.ProcessVertices");
        ASSERT_EQ(processed.size(), 1u);
        // The source offset is 0 because tile 0 comes first in the shared coarse buffer. The
        // operation differs from 0x409 only by bit 4, which asks for clipping.
        EXPECT_EQ(processed[0].rfind("vertexbuffer4.ProcessVertices 0x40d 0 9 vertexbuffer3 0 0x1", 0), 0u)
            << processed[0];
        std::vector<std::string> draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        // A coarse tile is 3 vertices wide, so a strip has 2 * 3 = 6 indices, and row 1 starts at
        // vertex 3 with 9 - 3 = 6 vertices left.
        EXPECT_EQ(draws[0], std::to_string(kStripType) + " vertexbuffer4 0 9 6");
        EXPECT_EQ(draws[1], std::to_string(kStripType) + " vertexbuffer4 3 6 6");
        Mark();
        grid.DrawTile(3, 0);  // outside the grid
        EXPECT_TRUE(Calls().empty());
    }
    // The new grid's only buffer is vertexbuffer5, as the fake goes on counting after the four
    // buffers of the first grid.
    RenderStates.switch_values |= 1u << RenderSwitchAllowHardwareTnL;
    TerrainGrid grid(&descriptor_, 0);
    for (uint8_t& flag : grid.tile_flags) flag = 0x81;
    Mark();
    grid.DrawTile(2, 1);  // tile 5: every row a full strip, coarse bit or not
    std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 4u);
    for (uint32_t j = 0; j < 4; ++j) {
        // Tiles lie one after another with 25 vertices each, so tile 5 occupies 125 to 149. Row 1
        // starts at 130 and leaves 150 - 130 = 20 vertices in the range.
        uint32_t first = 5 * 25 + j * 5;
        EXPECT_EQ(draws[j], std::to_string(kStripType) + " vertexbuffer5 " + std::to_string(first) + " " +
                                std::to_string(6 * 25 - first) + " 10");
    }
}

namespace {

// A 12000-unit terrain (Scale 1000, tiles of 4000) seen by a camera at
// (0, 2500, -3000) looking north and down, with the perspective the level
// set-up uses.
class TerrainDeviceView : public TerrainDevice {
protected:
    // The base set-up fills descriptor_, so the scale can only be changed after it. The grid is
    // built later, in each test, and then uses the new scale.
    void SetUp() override {
        TerrainDevice::SetUp();
        descriptor_.Scale = 1000;
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        SetPerspective(float(M_PI / 4), 16.0f, 16000.0f);
        Vector3 eye = {0, 2500, -3000}, target = {0, 0, 3000}, up = {0, 1, 0};
        ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
    }

    // The tile's flag as the draw pass must compute it from its box.
    static bool BeyondThreshold(const AxisBox& box, float threshold) {
        AxisBox view;
        TransformBoxToViewSpace(box, view);
        return GetNormalizedDepth(view.min_z) > threshold;
    }

    // The space closing the prefix keeps state 1 from matching state 13. The 99 returned when the
    // state was never set differs from the values the tests expect, so a missing call fails the
    // check.
    uint32_t LastStageState(uint32_t state) const {
        std::string prefix = "Device.SetTextureStageState 0 " + std::to_string(state) + " ";
        std::vector<std::string> calls = CallsStartingWith(prefix);
        return calls.empty() ? 99u : uint32_t(std::stoul(calls.back().substr(prefix.size())));
    }

    uint32_t LastRenderState(uint32_t state) const {
        std::string prefix = "Device.SetRenderState " + std::to_string(state) + " ";
        std::vector<std::string> calls = CallsStartingWith(prefix);
        return calls.empty() ? 99u : uint32_t(std::stoul(calls.back().substr(prefix.size())));
    }
};

}  // namespace

TEST_F(TerrainDeviceView, ThresholdsDecideWhichVisibleTilesAreCoarse) {
    SoftwarePath();
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_FALSE(grid.IsEmpty());
    // The farthest ground corner is about 11000 units from the camera and the far plane is at
    // 16000, so no tile's depth exceeds 1 and all stay fine.
    grid.SetLodThreshold(1.0f);
    grid.Draw();
    for (uint8_t flag : grid.tile_flags) EXPECT_FALSE(flag & kTileCoarse);

    grid.SetLodThreshold(0.25f);
    Mark();
    grid.Draw();
    int coarse = 0, fine = 0, behind = 0, crossing = 0;
    for (size_t t = 0; t < grid.tile_flags.size(); ++t) {
        uint8_t flag = grid.tile_flags[t];
        // This holds for tiles behind the camera as well: they may carry the coarse bit, but a
        // neighbour must not stitch to them.
        EXPECT_EQ(bool(flag & kTileCoarse), BeyondThreshold(grid.tile_boxes[t], 0.25f)) << t;
        if ((flag & kTileClassMask) == 0) {
            ++behind;
            EXPECT_FALSE(TerrainTileIsCoarseNeighbour(flag));
        } else {
            (flag & kTileCoarse) ? ++coarse : ++fine;
        }
        // Crossing tiles are also counted as coarse or fine above, so the four counts overlap.
        // Requiring each to be above zero proves that this camera really exercises every kind.
        if ((flag & kTileClassMask) == 2) ++crossing;
    }
    // The southern row lies behind the camera, the middle one crosses the
    // near planes, the northern one is far.
    EXPECT_GT(coarse, 0);
    EXPECT_GT(fine, 0);
    EXPECT_GT(behind, 0);
    EXPECT_GT(crossing, 0);
    // Wrap and clipping on afterwards.
    EXPECT_EQ(LastStageState(D3DTSS_ADDRESS), 1u);
    EXPECT_EQ(LastRenderState(D3DRENDERSTATE_CLIPPING), 1u);
    // A tile outside the view draws nothing: one texture per drawn tile.
    int drawn = 0;
    for (uint8_t flag : grid.tile_flags) drawn += (flag & kTileClassMask) != 0;
    EXPECT_LE(int(CallsStartingWith("Device.SetTexture 0").size()), drawn);
}

// The low threshold would make far tiles coarse in software, but here it must not alter the draws.
// Each visible tile gives four strips of 2 * 5 = 10 indices, and no vertices are processed on the
// side.
TEST_F(TerrainDeviceView, TheHardwarePathDrawsEveryVisibleTileWhole) {
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_EQ(grid.HardwareTnL(), 1);
    grid.SetLodThreshold(0.25f);
    Mark();
    grid.Draw();
    int visible = 0;
    for (uint8_t flag : grid.tile_flags) visible += (flag & kTileClassMask) != 0;
    std::vector<std::string> draws = Draws();
    EXPECT_EQ(int(draws.size()), 4 * visible);  // a strip per cell row, coarse or not
    for (const std::string& d : draws) EXPECT_EQ(d.substr(d.size() - 3), " 10") << d;
    EXPECT_TRUE(CallsStartingWith("vertexbuffer.ProcessVertices").empty());
    EXPECT_EQ(LastStageState(D3DTSS_ADDRESS), 1u);
}
