// Textures and materials drawn headless on the OpenGL platform and read
// back: opaque 24-bit textures, alpha images, alpha-tested mip levels and
// scrolling, at 16 and 32 bits.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Material.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/VertexBuffers.h"
#include "image_test_support.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

namespace image_tests {
namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
// Pure blue lies much further than the comparison tolerance from the red and green used below, so
// a pixel can match at most one of the three.
constexpr int kBackground[3] = {0, 0, 255};

// Builds a picture of equal vertical bands, one per entry of columns, which must not be empty. The
// band is x * count / width: with 8 pixels and two colours, x 0 to 3 gives entry 0 and x 4 to 7
// gives entry 1.
RgbPicture Solid(uint32_t width, uint32_t height, const std::vector<std::array<uint8_t, 3>>& columns) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto& rgb = columns[x * columns.size() / width];
            picture.pixels.insert(picture.pixels.end(), rgb.begin(), rgb.end());
        }
    }
    return picture;
}

// The parameter is the display depth in bits. It picks the display mode, the texture formats and
// the way Pixel unpacks what was drawn.
class RenderedTextures : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests within one process reuse the name, since TearDown removes the folder.
        folder_ = std::filesystem::temp_directory_path() / ("rendered_textures_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        ASSERT_NE(test_support::HeadlessTestWindow(kWidth, kHeight), nullptr);
        MainWindow = test_support::HeadlessTestWindow(kWidth, kHeight);
        ASSERT_EQ(InitDisplayDevice(nullptr), 1);
        ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
        ASSERT_EQ(SetDisplayMode(kWidth, kHeight, GetParam(), 0), 1);
        ASSERT_EQ(CreateDisplaySurfaces(DisplayDirect3D | DisplayDepth16 | 1, nullptr, nullptr), 1);
        // This has to come before any texture is loaded: the first test expects a texture's depth
        // to equal the display's.
        if (GetParam() == 32) UseTrueColorTextureFormats();
    }
    // Textures are freed while the display device still exists, and the working directory is
    // restored before the folder it pointed to is deleted. It also runs when an assertion ends
    // SetUp early.
    void TearDown() override {
        FreeTextureCache();
        ShutdownDisplayDevice();
        MainWindow = nullptr;
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
    }

    // A failed assertion here returns from Write alone; the calling test is marked as failed but
    // carries on.
    static void Write(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(image_writers::WriteFile(name, bytes));
    }

    // Clears to the background, lets the caller set its states, and draws a
    // size x size quad at the top left with the texture's full range.
    void Draw(uint32_t size, const std::function<void()>& states) {
        ASSERT_EQ(BeginScene(), 1);
        SetClearColor(kBackground[0], kBackground[1], kBackground[2], 255);
        ASSERT_EQ(ClearTargets(ClearTarget), 1);
        SetDepthMode(DepthModeOff);
        SetRenderSwitch(RenderSwitchLighting, 0);
        SetCullMode(CullNone);
        // The caller's states come after the defaults above, so they can override them, and before
        // the quad is drawn.
        states();
        const float s = static_cast<float>(size);
        // Corners are given directly in pixels. White vertices leave a texel unchanged where a
        // pass multiplies by the vertex colour. With size 32, one texel of an 8 x 8 texture covers
        // 4 x 4 pixels.
        const TLVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {s, 0, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                                  {0, s, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1},
                                  {s, s, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        ASSERT_EQ(DrawTLTriangles(quad, 4, indices, 6), 1);
        ASSERT_EQ(EndScene(), 1);
    }

    // The render target's pixel as 8-bit RGB.
    std::array<int, 3> Pixel(uint32_t x, uint32_t y) {
        void* bits = nullptr;
        int32_t pitch = 0;
        GetRenderTargetBits(&bits, &pitch);
        std::array<int, 3> rgb{-1, -1, -1};
        // Without a pointer the result stays at -1. That is within tolerance of a 0 channel, but
        // each colour tested has at least one channel far above it, so the comparison still fails.
        if (!bits) return rgb;
        // Rows are pitch bytes apart, which may be more than the visible width takes up.
        const uint8_t* at = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch;
        if (GetParam() == 16) {
            uint16_t texel = 0;
            memcpy(&texel, at + 2 * x, 2);
            // Unpacks 5-6-5 bits and leaves the lost low bits at zero. 200 comes back as 200 (25
            // << 3), but 255 in blue comes back as 248 (31 << 3).
            rgb = {(texel >> 11) << 3, ((texel >> 5) & 63) << 2, (texel & 31) << 3};
        } else {
            uint32_t texel = 0;
            memcpy(&texel, at + 4 * x, 4);
            rgb = {static_cast<int>((texel >> 16) & 255), static_cast<int>((texel >> 8) & 255),
                   static_cast<int>(texel & 255)};
        }
        UnlockRenderTarget();
        return rgb;
    }

    // The tolerance is inclusive and applies per channel. The default of 8 covers the 16-bit loss,
    // where blue 255 reads as 248, a difference of 7.
    bool IsColour(uint32_t x, uint32_t y, const int* rgb, int tolerance = 8) {
        const auto pixel = Pixel(x, y);
        for (int c = 0; c < 3; ++c) {
            if (std::abs(pixel[c] - rgb[c]) > tolerance) return false;
        }
        return true;
    }

    std::filesystem::path start_, folder_;
};

const int kRed[3] = {200, 40, 40};
const int kGreen[3] = {40, 200, 40};

TEST_P(RenderedTextures, TwentyFourBitTexturesAreOpaque) {
    Write("WALL.TGA", image_writers::WriteTga(Solid(8, 8, {{200, 40, 40}})));
    IDirectDrawSurface7* texture = LoadTexture(nullptr, "wall.tga", nullptr, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetSurfaceBitDepth(texture), GetParam());
    Draw(32, [&] {
        SetTexture(texture, 0);
        // Colour and alpha are both taken from the texture alone, so the blend below depends on
        // the alpha the loader gave a 24-bit image. An alpha of 0 would leave the background
        // showing.
        SetColorStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
        SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
        SetRenderSwitch(RenderSwitchAlphaBlend, 1);
        SetSrcBlend(BlendSrcAlpha);
        SetDestBlend(BlendInvSrcAlpha);
    });
    EXPECT_TRUE(IsColour(16, 16, kRed));  // alpha 1: none of the background
    // Column 40 is outside the 32-pixel quad, which shows that the clear worked and the quad did
    // not spill over.
    EXPECT_TRUE(IsColour(40, 16, kBackground));
}

TEST_P(RenderedTextures, AKindTwoMaterialShowsTheBackgroundWhereTheAlphaIsZero) {
    Write("LEAF.TGA", image_writers::WriteTga(Solid(8, 8, {{40, 200, 40}})));
    Bytes alpha(64, 0);
    // The left four columns are transparent and the right four opaque. Drawn at 32 pixels, column
    // 8 falls in texel 2 (alpha 0) and column 24 in texel 6 (alpha 255).
    for (int i = 0; i < 64; ++i) alpha[i] = i % 8 >= 4 ? 255 : 0;
    Write("LEAF_A.PCX", image_writers::WritePcx(image_writers::GreyPicture(8, 8, alpha)));
    Material material;
    // Slot 1 takes the colour image and slot 6 the alpha image. Each buffer holds exactly the name
    // and its terminator, so a longer name needs a larger allocation.
    material.slot_name[1] = new char[9];
    strcpy(material.slot_name[1], "leaf.tga");
    material.slot_name[6] = new char[11];
    strcpy(material.slot_name[6], "leaf_a.pcx");
    material.LoadTextures(nullptr, 0);
    ASSERT_EQ(material.blend_kind, 2u);
    // Draw sets no texture or blend states itself, so the result rests on what ApplyPass sets up
    // for this blend kind.
    Draw(32, [&] { material.ApplyPass(0, 255); });
    EXPECT_TRUE(IsColour(8, 16, kBackground));
    EXPECT_TRUE(IsColour(24, 16, kGreen));
}

// Each mip level gets the alpha image's halving, so a minified alpha-tested
// quad keeps its holes instead of vanishing.
TEST_P(RenderedTextures, MinifiedAlphaTestedQuadsKeepTheirHoles) {
    Write("NET.TGA", image_writers::WriteTga(Solid(64, 64, {{40, 200, 40}})));
    Bytes alpha(64 * 64);
    // A checkerboard of 8 x 8 texel cells, starting with a hole at the top left: texel (0, 0)
    // gives 0 and texel (8, 0) gives 255.
    for (int i = 0; i < 64 * 64; ++i) alpha[i] = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 255 : 0;
    Write("NET_A.PCX", image_writers::WritePcx(image_writers::GreyPicture(64, 64, alpha)));
    Material material;
    material.slot_name[1] = new char[8];
    strcpy(material.slot_name[1], "net.tga");
    material.slot_name[6] = new char[10];
    strcpy(material.slot_name[6], "net_a.pcx");
    material.LoadTextures(nullptr, TextureMipMap);
    Draw(16, [&] {
        material.ApplyPass(0, 255);
        // Set after ApplyPass so that these filters are the ones in force. Point sampling within
        // and between levels keeps neighbouring texels from mixing. At 64 texels over 16 pixels
        // the matching level is 16 x 16, where a cell is 2 x 2 texels.
        SetTextureFilter(FilterMinMag, FilterPoint, 0);
        SetTextureFilter(FilterMip, FilterPoint, 0);
    });
    int holes = 0, covered = 0;
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            holes += IsColour(x, y, kBackground);
            covered += IsColour(x, y, kGreen);
        }
    }
    // An even checkerboard would give 128 pixels of each kind, so 64 leaves room for sampling
    // differences. The exact sum of 256 allows no pixel of an in-between colour.
    EXPECT_GT(holes, 64);
    EXPECT_GT(covered, 64);
    EXPECT_EQ(holes + covered, 256);
}

TEST_P(RenderedTextures, ATextureOffsetOfHalfShiftsByHalfTheWidth) {
    Write("TRACK.TGA", image_writers::WriteTga(Solid(8, 8, {{200, 40, 40}, {40, 200, 40}})));
    Material material;
    material.slot_name[1] = new char[10];
    strcpy(material.slot_name[1], "track.tga");
    material.LoadTextures(nullptr, 0);
    Draw(32, [&] { material.ApplyPass(0, 255); });
    EXPECT_TRUE(IsColour(8, 16, kRed));
    EXPECT_TRUE(IsColour(24, 16, kGreen));
    // The offset is changed on the loaded material without loading again. Column 8 moves from u of
    // about 0.25 to 0.75, which is green; column 24 moves from about 0.75 to 1.25 and has to wrap
    // round to 0.25 to be red.
    material.SetTextureOffset(0.5f, 0);
    Draw(32, [&] { material.ApplyPass(0, 255); });
    EXPECT_TRUE(IsColour(8, 16, kGreen));
    EXPECT_TRUE(IsColour(24, 16, kRed));
}

INSTANTIATE_TEST_SUITE_P(Depths, RenderedTextures, ::testing::Values(16u, 32u));

}  // namespace
}  // namespace image_tests
