// The terrain drawn headless on the OpenGL device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/AppShell.h"
#include "engine/DisplayDevice.h"
#include "engine/FramePresentation.h"
#include "engine/RenderStateCache.h"
#include "engine/TerrainGrid.h"
#include "engine/TextureCache.h"
#include "engine/TransformPipeline.h"
#include "platform/window.h"
#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

LRESULT TestWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

HWND TestWindow() {
    static HWND window = [] {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = TestWindowProc;
        window_class.lpszClassName = "terrain render test window";
        if (!RegisterClassA(&window_class)) return static_cast<HWND>(nullptr);
        return CreateWindowExA(0, "terrain render test window", "Terrain", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120,
                               nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

constexpr uint32_t kWidth = 160, kHeight = 120;

struct Frame {
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * kWidth + x] & 0xFFFFFFu; }
};

// 65 x 65 vertices, 8 x 8 tiles of 8 x 8 cells, Scale 100: a gentle slope
// whose odd vertices sit well below the line of their even neighbours, so
// that a missing stitch opens a gap the camera looks through.
class TerrainRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(TestWindow(), nullptr);
        MainWindow = TestWindow();
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;
        ASSERT_EQ(InitDisplayDevice(nullptr), 1);
        ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
        ASSERT_EQ(SetDisplayMode(kWidth, kHeight, 32, 0), 1);
        ASSERT_EQ(CreateDisplaySurfaces(0x80 | DisplayDepth32 | 1, nullptr, nullptr), 1);
        UseTrueColorTextureFormats();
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
        ShutdownDisplayDevice();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    // The camera above the south edge, looking north and steeply down.
    void SetScene() {
        ASSERT_EQ(SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f), 1);
        SetPerspective(float(M_PI / 4), 16.0f, 16000.0f);
        Vector3 eye = {0, 2600, -2900}, target = {0, 0, -1500}, up = {0, 1, 0};
        ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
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

    Frame Render(TerrainGrid& grid) {
        SetScene();
        SetClearColor(255, 0, 255, 255);
        EXPECT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
        EXPECT_EQ(BeginScene(), 1);
        grid.Draw();
        EXPECT_EQ(EndScene(), 1);
        EXPECT_EQ(PresentFrame(), 1);
        Frame frame;
        int32_t pitch = 0;
        void* bits = nullptr;
        EXPECT_EQ(LockSurface(TheDisplay.back_buffer, &pitch, &bits), 1);
        if (!bits) return frame;
        for (uint32_t y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(bits) + size_t(y) * pitch);
            frame.pixels.insert(frame.pixels.end(), row, row + kWidth);
        }
        UnlockSurface(TheDisplay.back_buffer);
        return frame;
    }

    static int Magenta(const Frame& frame) {
        int count = 0;
        for (uint32_t p : frame.pixels) count += (p & 0xFFFFFFu) == 0xFF00FFu;
        return count;
    }

    std::filesystem::path folder_;
    std::string heightmap_, texture_;
    TerrainDescriptor descriptor_;
    int32_t lighting_ = 0;
};

}  // namespace

TEST_F(TerrainRender, NoCracksOnEitherPathAndTheSoftwareFrameMatchesTheHardwareOne) {
    TerrainGrid hardware(&descriptor_, 0);
    ASSERT_FALSE(hardware.IsEmpty());
    ASSERT_EQ(hardware.HardwareTnL(), 1);
    Frame hw = Render(hardware);
    ASSERT_EQ(hw.pixels.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(Magenta(hw), 0);

    RenderStates.switch_values &= ~(1u << RenderSwitchAllowHardwareTnL);
    TerrainGrid software(&descriptor_, 0);
    ASSERT_EQ(software.HardwareTnL(), 0);
    software.SetLodThreshold(1.0f);
    Frame sw = Render(software);
    ASSERT_EQ(sw.pixels.size(), hw.pixels.size());
    int differing = 0;
    for (size_t k = 0; k < sw.pixels.size(); ++k) {
        for (int shift : {0, 8, 16}) {
            int a = int((sw.pixels[k] >> shift) & 0xFF), b = int((hw.pixels[k] >> shift) & 0xFF);
            if (std::abs(a - b) > 8) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LE(differing, int(sw.pixels.size() / 200)) << "pixels differing between the paths";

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
    Frame mixed = Render(software);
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
