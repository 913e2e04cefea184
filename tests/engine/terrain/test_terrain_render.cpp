// The terrain drawn headless on the OpenGL device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Image.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "engine/text/FlatPrimitives.h"
#include "ImageWriters.h"
#include "platform/window.h"
#include "terrain_fixtures.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"

using namespace terrain_fixtures;

namespace {

constexpr uint32_t kWidth = 160, kHeight = 120;

using Frame = test_support::FramePixels;

// 65 x 65 vertices, 8 x 8 tiles of 8 x 8 cells, Scale 100: a gentle slope
// whose odd vertices sit well below the line of their even neighbours, so
// that a missing stitch opens a gap the camera looks through.
class TerrainRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test_support::HeadlessTestWindow(160, 120), nullptr);
        MainWindow = test_support::HeadlessTestWindow(160, 120);
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 1));
        folder_ = std::filesystem::temp_directory_path() /
                  ("terrain_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
        heightmap_ = (folder_ / "ridges.gif").string();
        texture_ = (folder_ / "grey.tga").string();
        std::vector<uint8_t> levels(65 * 65);
        for (uint32_t r = 0; r < 65; ++r) {
            for (uint32_t c = 0; c < 65; ++c) levels[r * 65 + c] = uint8_t(60 + r / 2 - ((r | c) & 1 ? 40 : 0));
        }
        ASSERT_TRUE(terrain_set::WriteHeightmapGif(heightmap_, levels, 65, 65));
        ASSERT_TRUE(terrain_set::WriteTextureTga(texture_, std::vector<uint8_t>(128 * 128 * 3, 160), 128, 128));
        descriptor_ = Descriptor(100, 8, 8, 8);
        descriptor_.HMap = heightmap_.c_str();
        descriptor_.Texture = texture_.c_str();
        descriptor_.TexDims[0] = descriptor_.TexDims[1] = 128;
        descriptor_.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque32];
    }

    void TearDown() override {
        if (HasFailure()) WriteFrames();
        ShutdownDisplayDevice();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    // The camera, by default above the south edge, looking north and steeply down.
    void SetScene() {
        ASSERT_EQ(SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f), 1);
        SetPerspective(float(M_PI / 4), 16.0f, 16000.0f);
        ASSERT_EQ(SetLookAtView(&eye_, &target_, &up_), 1);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = {1, 1, 1, 1};
        light.dvDirection = {0.3f, -1.0f, 0.4f};
        SetLight(0, light);
        EnableLight(0, 1);
        D3DMATERIAL7 material{};
        material.diffuse = material.ambient = {1, 1, 1, 1};
        SetMaterial(material);
        // White ambient: the frame shows geometry and texture, whatever each
        // path makes of the directional light.
        SetAmbientLight(0xFFFFFFFFu);
        SetRenderSwitch(RenderSwitchLighting, lighting_);
        SetCullMode(CullClockwise);
    }

    // The terrain, then whatever the caller draws over it; the frame is kept
    // under its name for a failing test to write.
    template <typename Over = void (*)()>
    Frame Render(TerrainGrid& grid, const std::string& name, Over over = [] {}) {
        SetScene();
        SetClearColor(255, 0, 255, 255);
        EXPECT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
        EXPECT_EQ(BeginScene(), 1);
        grid.Draw();
        over();
        EXPECT_EQ(EndScene(), 1);
        EXPECT_EQ(PresentFrame(), 1);
        const Frame frame = test_support::ReadBackBuffer(kWidth, kHeight);
        frames_.emplace_back(name, frame);
        return frame;
    }

    // Every frame of the test as a 24-bit TGA in the test's build folder,
    // where CTest runs it and keeps its log.
    void WriteFrames() const {
        for (const auto& [name, frame] : frames_) {
            if (!frame.Ok()) continue;
            const std::string path = test_support::TestFramePath(KORVALE_TEST_OUTPUT_DIR, "." + name);
            EXPECT_TRUE(test_support::WriteFrameTga(frame, path)) << path;
            std::printf("frame written to %s\n", path.c_str());
        }
    }

    // The camera straight above (x, z), with north up the frame.
    void LookDownAt(float x, float z, float height) {
        eye_ = {x, height, z};
        target_ = {x, 0, z};
        up_ = {0, 0, 1};
    }

    void UseHardwarePath(bool hardware) {
        if (hardware) {
            RenderStates.switch_values |= 1u << RenderSwitchAllowHardwareTnL;
        } else {
            RenderStates.switch_values &= ~(1u << RenderSwitchAllowHardwareTnL);
        }
    }

    static int Magenta(const Frame& frame) {
        return test_support::CountPixels(frame, [](uint32_t c) { return c == 0xFF00FFu; });
    }

    std::filesystem::path folder_;
    std::string heightmap_, texture_;
    TerrainDescriptor descriptor_;
    int32_t lighting_ = 0;
    Vector3 eye_ = {0, 2600, -2900}, target_ = {0, 0, -1500}, up_ = {0, 1, 0};
    std::vector<std::pair<std::string, Frame>> frames_;
};

// A texture surface of one colour, released with its owner.
struct FlatTexture {
    IDirectDrawSurface7* surface = nullptr;
    FlatTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> bgr;
        for (int k = 0; k < 16 * 16; ++k) bgr.insert(bgr.end(), {b, g, r});
        if (!terrain_set::WriteTextureTga(path, bgr, 16, 16)) return;
        std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
        if (image) image->CreateTexture(&surface, TheDisplay.texture_slots[TextureSlotOpaque32], 0, 0, 0, 0, 0);
    }
    ~FlatTexture() {
        if (surface) surface->Release();
    }
};

bool Near(uint32_t pixel, uint32_t expected, int tolerance) {
    return test_support::ChannelsNear(pixel, expected, tolerance);
}

}  // namespace

TEST_F(TerrainRender, NoCracksOnEitherPathAndTheSoftwareFrameMatchesTheHardwareOne) {
    TerrainGrid hardware(&descriptor_, 0);
    ASSERT_FALSE(hardware.IsEmpty());
    ASSERT_EQ(hardware.HardwareTnL(), 1);
    Frame hw = Render(hardware, "hardware");
    ASSERT_EQ(hw.rgb.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(Magenta(hw), 0);

    RenderStates.switch_values &= ~(1u << RenderSwitchAllowHardwareTnL);
    TerrainGrid software(&descriptor_, 0);
    ASSERT_EQ(software.HardwareTnL(), 0);
    software.SetLodThreshold(1.0f);
    Frame sw = Render(software, "software");
    ASSERT_EQ(sw.rgb.size(), hw.rgb.size());
    const int differing = test_support::CountDiffering(sw, hw, 8);
    EXPECT_LE(differing, int(sw.rgb.size() / 200)) << "pixels differing between the paths";

    // A threshold inside the view, halfway between the nearest depths of the
    // visible tiles: fine tiles next to coarse ones, and no gap.
    SetScene();
    float nearest = 1.0f, farthest = 0.0f;
    for (size_t t = 0; t < software.tile_boxes.size(); ++t) {
        if (!(software.tile_flags[t] & kTileClassMask)) continue;
        AxisBox view;
        TransformBoxToViewSpace(software.tile_boxes[t], view);
        float depth = GetNormalizedDepth(view.min_z);
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    ASSERT_LT(nearest, farthest);
    software.SetLodThreshold((nearest + farthest) / 2.0f);
    Frame mixed = Render(software, "mixed");
    bool fineBesideCoarse = false;
    for (uint32_t tz = 0; tz < 8; ++tz) {
        for (uint32_t tx = 0; tx + 1 < 8; ++tx) {
            uint8_t a = software.tile_flags[tz * 8 + tx], b = software.tile_flags[tz * 8 + tx + 1];
            for (uint8_t n : {b, uint8_t(tz + 1 < 8 ? software.tile_flags[(tz + 1) * 8 + tx] : 0)}) {
                if ((a & kTileClassMask) && (n & kTileClassMask) && ((a ^ n) & kTileCoarse)) fineBesideCoarse = true;
            }
        }
    }
    EXPECT_TRUE(fineBesideCoarse);
    EXPECT_EQ(Magenta(mixed), 0);
}

TEST_F(TerrainRender, EachTileShowsItsOwnTextureAreaAtItsProjectedCentre) {
    // Tile (tx, tz) owns the 16 x 16 texture area at (16 tx, 16 tz): red
    // counts the tile columns, green the tile rows.
    auto tileColor = [](uint32_t tx, uint32_t tz) { return (40 + 24 * tx) << 16 | (40 + 24 * tz) << 8 | 96; };
    std::vector<uint8_t> bgr;
    for (uint32_t y = 0; y < 128; ++y) {
        for (uint32_t x = 0; x < 128; ++x) {
            const uint32_t c = tileColor(x / 16, y / 16);
            bgr.insert(bgr.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        }
    }
    const std::string tiles = (folder_ / "tiles.tga").string();
    ASSERT_TRUE(terrain_set::WriteTextureTga(tiles, bgr, 128, 128));
    descriptor_.Texture = tiles.c_str();
    // High enough that the whole grid, 6400 units square, lies in the frame.
    LookDownAt(0, 0, 9000);
    for (bool hardwarePath : {true, false}) {
        SCOPED_TRACE(hardwarePath ? "hardware path" : "software path");
        UseHardwarePath(hardwarePath);
        TerrainGrid grid(&descriptor_, 0);
        ASSERT_FALSE(grid.IsEmpty());
        ASSERT_EQ(grid.HardwareTnL(), int32_t(hardwarePath));
        Frame frame = Render(grid, hardwarePath ? "tiles_hardware" : "tiles_software");
        ASSERT_EQ(frame.rgb.size(), size_t(kWidth * kHeight));
        for (uint32_t tz = 0; tz < 8; ++tz) {
            for (uint32_t tx = 0; tx < 8; ++tx) {
                // The middle vertex of the tile, an even one of the ridges.
                const Vector3& centre = grid.Position(8 * tz + 4, 8 * tx + 4);
                float screen[4];
                ProjectPoint(screen, centre.x, centre.y, centre.z);
                const int x = int(std::floor(screen[0])), y = int(std::floor(screen[1]));
                ASSERT_TRUE(x >= 0 && x < int(kWidth) && y >= 0 && y < int(kHeight)) << tx << ", " << tz;
                EXPECT_TRUE(Near(frame.At(x, y), tileColor(tx, tz), 8))
                    << "tile " << tx << ", " << tz << " at pixel " << x << ", " << y << ": " << std::hex
                    << frame.At(x, y) << " instead of " << tileColor(tx, tz);
            }
        }
    }
}

// The terrain sets the states it draws with: after a blended, alpha-tested
// draw that leaves the texture wrapping and transformed, its coordinates
// generated, nothing written to depth and a blend that keeps the screen, the
// ground looks as it does from a clean device. A screen-wide quad drawn
// behind it afterwards stays hidden wherever the ground wrote its depth.
TEST_F(TerrainRender, TheGroundLooksTheSameAfterADrawThatLeftOtherStates) {
    std::vector<uint8_t> bgr;
    for (uint32_t y = 0; y < 128; ++y) {
        for (uint32_t x = 0; x < 128; ++x) {
            const bool light = ((x / 4) + (y / 4)) % 2 == 0;
            bgr.insert(bgr.end(), {uint8_t(light ? 200 : 40), uint8_t(light ? 160 : 80), uint8_t(x * 2)});
        }
    }
    const std::string pattern = (folder_ / "pattern.tga").string();
    ASSERT_TRUE(terrain_set::WriteTextureTga(pattern, bgr, 128, 128));
    descriptor_.Texture = pattern.c_str();
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_FALSE(grid.IsEmpty());
    const auto behind = [] {
        SetTexture(nullptr, 0);
        const ScreenQuad quad = {0, 0, 1, 1, 15000.0f, {0, 1, 0, 1}, {0, 0, 1, 1}};
        DrawScreenQuad(quad, 0xFF00FF00u);
    };
    Frame clean = Render(grid, "clean", behind);
    ASSERT_EQ(clean.rgb.size(), size_t(kWidth * kHeight));

    SetTextureAddress(0, 1);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetSrcBlend(BlendZero);
    SetDestBlend(BlendOne);
    SetRenderSwitch(RenderSwitchAlphaTest, 1);
    SetAlphaFunc(D3DCMP_LESS);
    SetAlphaRef(128);
    SetRenderSwitch(RenderSwitchDepthWrite, 0);
    Matrix4 stretch{};
    stretch.m[0] = 3.0f;
    stretch.m[5] = 3.0f;
    stretch.m[8] = 0.37f;
    stretch.m[9] = 0.21f;
    stretch.m[10] = stretch.m[15] = 1.0f;
    SetTextureTransform(0, stretch);
    SetTextureTransformFlags(0, D3DTTFF_COUNT2);
    SetTexCoordSource(0, TexCoordCameraPosition);
    ASSERT_EQ(BeginScene(), 1);
    const ScreenQuad small = {0.4f, 0.4f, 0.2f, 0.2f, 100.0f, {0, 1, 0, 1}, {0, 0, 1, 1}};
    DrawScreenQuad(small, 0x80FFFFFFu);
    ASSERT_EQ(EndScene(), 1);

    Frame after = Render(grid, "after", behind);
    ASSERT_EQ(after.rgb.size(), clean.rgb.size());
    const int differing = test_support::CountDiffering(after, clean, 8);
    EXPECT_LE(differing, int(clean.rgb.size() / 200)) << "pixels differing from the clean device's frame";
    // The frame shows ground, not only the quad behind it.
    const int green = test_support::CountPixels(clean, [](uint32_t c) { return Near(c, 0x00FF00u, 8); });
    EXPECT_LT(green, int(clean.rgb.size() / 2));
}

// The distance from (px, py) to the segment a-b.
double SegmentDistance(double px, double py, const double a[2], const double b[2]) {
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double length2 = ex * ex + ey * ey;
    const double t = length2 > 0 ? std::clamp(((px - a[0]) * ex + (py - a[1]) * ey) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - a[0] - t * ex, py - a[1] - t * ey);
}

// Even-odd rule over the closed outline.
bool InsideOutline(double px, double py, const std::vector<std::array<double, 2>>& outline) {
    bool inside = false;
    for (size_t k = 0, j = outline.size() - 1; k < outline.size(); j = k++) {
        const auto& a = outline[k];
        const auto& b = outline[j];
        if ((a[1] > py) != (b[1] > py) && px < a[0] + (py - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) inside = !inside;
    }
    return inside;
}

TEST_F(TerrainRender, AGroundQuadCoversItsFootprintOverBumpyCells) {
    // Every cell bent, with slopes of up to about 40 degrees, and a quad
    // turned against the cell lines, seen from above.
    std::vector<uint8_t> levels = Bumpy(65, 65, 5, 8);
    for (uint8_t& level : levels) level = uint8_t(level + 60);
    const std::string bumps = (folder_ / "bumps.gif").string();
    ASSERT_TRUE(terrain_set::WriteHeightmapGif(bumps, levels, 65, 65));
    descriptor_.HMap = bumps.c_str();
    LookDownAt(0, 0, 2000);
    TerrainGrid grid(&descriptor_, 0);
    ASSERT_FALSE(grid.IsEmpty());
    FlatTexture blue((folder_ / "blue.tga").string(), 0, 0, 255);
    ASSERT_NE(blue.surface, nullptr);
    const float angle = 0.35f, half = 420.0f, cx = 30.0f, cz = 55.0f;
    float corners[8];
    const float sides[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};  // strip order
    for (int k = 0; k < 4; ++k) {
        const float u = sides[k][0] * half, v = sides[k][1] * half;
        corners[2 * k] = cx + u * std::cos(angle) - v * std::sin(angle);
        corners[2 * k + 1] = cz + u * std::sin(angle) + v * std::cos(angle);
    }
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    Frame frame = Render(grid, "ground_quad", [&] {
        SetCullMode(CullClockwise);
        SetRenderSwitch(RenderSwitchAlphaBlend, 0);
        SetTexture(blue.surface, 0);
        grid.DrawGroundQuad(corners, uv, 2.0f);
        SetTexture(nullptr, 0);
    });
    ASSERT_EQ(frame.rgb.size(), size_t(kWidth * kHeight));

    // The footprint: the quad's sides followed over the ground, projected.
    std::vector<std::array<double, 2>> outline;
    const int ring[4] = {0, 1, 3, 2};
    constexpr int kSteps = 100;
    for (int k = 0; k < 4; ++k) {
        const float* a = corners + 2 * ring[k];
        const float* b = corners + 2 * ring[(k + 1) % 4];
        for (int step = 0; step < kSteps; ++step) {
            const float t = float(step) / kSteps;
            const float x = a[0] + t * (b[0] - a[0]), z = a[1] + t * (b[1] - a[1]);
            float screen[4];
            ProjectPoint(screen, x, float(grid.GetHeight(x, z, nullptr)), z);
            outline.push_back({screen[0], screen[1]});
        }
    }
    int inside = 0, wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!InsideOutline(px, py, outline)) continue;
            bool inset = true;
            for (size_t k = 0; k < outline.size() && inset; ++k) {
                inset = SegmentDistance(px, py, outline[k].data(), outline[(k + 1) % outline.size()].data()) >= 2.0;
            }
            if (!inset) continue;
            ++inside;
            if (!Near(frame.At(x, y), 0x0000FF, 24) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << frame.At(x, y);
            }
        }
    }
    EXPECT_GT(inside, 60 * 60) << "the footprint should be large on the screen";
    EXPECT_EQ(wrong, 0) << "of " << inside << " pixels inside the footprint";
}
