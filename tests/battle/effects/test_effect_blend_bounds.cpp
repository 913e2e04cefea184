// Every sample effect texture drawn as a particle billboard over a flat
// background, headless on the platform's GL device in the battle's scene
// states (lighting on, with the sun and the world's ambient light, fog on),
// and read back. A blend by the particle's alpha lies, channel by channel,
// between the background and the texture's colour times the particle's
// colour; an added particle never darkens the background, nor adds more
// than its colour.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "EffectTextures.h"
#include "ImageWriters.h"
#include "effects_test_support.h"
#include "engine/images/TextureCache.h"
#include "engine/models/headless_display.h"

namespace effects_tests {
namespace {

// The billboard stands 20 in front of the camera, 32 wide: 102.4 pixels of
// the 128-pixel viewport, from 12.8 to 115.2 in both directions.
constexpr float kDepth = 20.0f;
constexpr float kSide = 32.0f;
constexpr float kLeft = 12.8f, kScreenSide = 102.4f;
constexpr int kTolerance = 6;
// The fixture's viewport, square.
constexpr uint32_t kViewport = 128;

struct Blend {
    const char* name;
    uint32_t flags;  // the billboard's
};
const Blend kBlends[] = {
    {"blended by its alpha", kBillboardAlphaBlend},
    {"its alpha added", kBillboardAlphaBlend | kBillboardAdditiveAlpha},
    {"added", 0},
};

const Rgb kBackgrounds[] = {{226, 222, 210}, {40, 58, 30}};

struct Tint {
    const char* name;
    float r, g, b, a;
};
const Tint kTints[] = {{"white", 1.0f, 1.0f, 1.0f, 1.0f}, {"tinted", 1.0f, 0.8f, 0.55f, 0.7f}};

class EffectBlendBounds : public HeadlessDisplay {
protected:
    static_assert(kSize == kViewport);
    void SetUp() override {
        ResetEffectsState();
        HeadlessDisplay::SetUp();  // its own camera: the origin looking along +z
        if (HasFatalFailure()) return;
        UseTrueColorTextureFormats();
        SetSceneStates();
        folder_ = std::filesystem::temp_directory_path() / ("effect_blend_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        for (const effect_textures::EffectTexture& texture : effect_textures::EffectTextures()) {
            ASSERT_TRUE(image_writers::WriteFile((folder_ / texture.name).string(),
                                                 image_writers::WriteTga(texture.picture)));
        }
    }
    void TearDown() override {
        ResetEffectsState();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        HeadlessDisplay::TearDown();
    }

    // As the battle's world pass leaves them when the effects are drawn.
    static void SetSceneStates() {
        SetRenderSwitch(RenderSwitchLighting, 1);
        SetCullMode(CullClockwise);
        D3DLIGHT7 sun{};
        sun.dltType = D3DLIGHT_DIRECTIONAL;
        sun.dcvDiffuse = {0.85f, 0.85f, 0.82f, 1.0f};
        sun.dcvAmbient = {0.44f, 0.44f, 0.44f, 1.0f};
        sun.dvDirection = {0.9f, -0.42f, 0.9f};
        SetLight(0, sun);
        EnableLight(0, 1);
        SetAmbientLight(0xFF404040u);
        // Fog on, starting beyond the particle, so that it changes nothing.
        SetRenderSwitch(RenderSwitchFog, 1);
        SetFogMode(FogLinear);
        SetFogRange(1000.0f, 5000.0f);
        SetFogColor(0xFFD0D4D8u);
    }

    // The billboard drawn over a cleared frame, as the draw queue draws a
    // particle.
    std::vector<Rgb> Draw(const std::string& texture_name, const Blend& blend, const Tint& tint, Rgb background) {
        IDirectDrawSurface7* texture = LoadTexture((folder_.string() + "/").c_str(), texture_name.c_str(), nullptr, 0);
        EXPECT_NE(texture, nullptr) << texture_name;
        Billboard billboard{};
        billboard.flags = blend.flags;
        billboard.position = {0.0f, 0.0f, kDepth};
        billboard.width = billboard.height = kSide;
        const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(std::begin(u), std::end(u), billboard.u);
        std::copy(std::begin(v), std::end(v), billboard.v);
        D3DMATERIAL7 material{};
        material.diffuse = {tint.r, tint.g, tint.b, tint.a};
        Clear(background.r, background.g, background.b);
        EXPECT_TRUE(BeginScene());
        QueueBillboard(billboard, texture, material);
        EXPECT_TRUE(EndScene());  // flushes the draw queue
        return ReadBack();
    }

    std::filesystem::path folder_;
};

// What a pixel may show of the texture: the least and the most of each
// channel (0..255), and the most of each channel times the texel's alpha,
// over the texel its centre falls on and the ones beside it, so that the
// rasteriser's rounding at texel edges and at the billboard's edges cannot
// matter. Nothing where no rounding brings the billboard.
struct TexelRange {
    bool under = false;
    float least[3] = {255, 255, 255};
    float most[3] = {0, 0, 0};
    float mostWeighted[3] = {0, 0, 0};
};

std::vector<TexelRange> TexelRanges(const image_writers::RgbPicture& picture) {
    std::vector<TexelRange> ranges(size_t{kViewport} * kViewport);
    const float margin = 1.0f / kScreenSide;  // a pixel
    for (uint32_t y = 0; y < kViewport; ++y) {
        for (uint32_t x = 0; x < kViewport; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - kLeft) / kScreenSide;
            const float v = (static_cast<float>(y) + 0.5f - kLeft) / kScreenSide;
            if (u < -margin || u >= 1.0f + margin || v < -margin || v >= 1.0f + margin) continue;
            TexelRange& range = ranges[y * kViewport + x];
            range.under = true;
            const int tx = static_cast<int>(std::clamp(u, 0.0f, 0.999f) * static_cast<float>(picture.width));
            const int ty = static_cast<int>(std::clamp(v, 0.0f, 0.999f) * static_cast<float>(picture.height));
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = std::clamp(tx + dx, 0, int(picture.width) - 1);
                    const int py = std::clamp(ty + dy, 0, int(picture.height) - 1);
                    const uint8_t* p = picture.pixels.data() + (size_t(py) * picture.width + size_t(px)) * 4;
                    const float alpha = float(p[0]) / 255.0f;
                    for (int c = 0; c < 3; ++c) {
                        const float colour = float(p[1 + c]);
                        range.least[c] = std::min(range.least[c], colour);
                        range.most[c] = std::max(range.most[c], colour);
                        range.mostWeighted[c] = std::max(range.mostWeighted[c], colour * alpha);
                    }
                }
            }
        }
    }
    return ranges;
}

// The bound of one channel of a pixel, of 0..255: between the scene and the
// colour for a blend by the alpha; from the scene to the scene plus what is
// added for the added kinds.
struct Bound {
    float low, high;
};

Bound ChannelBound(const Blend& blend, const TexelRange& range, float scene, const Tint& tint, int c) {
    if (!range.under) return {scene, scene};
    const float tints[3] = {tint.r, tint.g, tint.b};
    if (blend.flags == kBillboardAlphaBlend) {
        return {std::min(scene, range.least[c] * tints[c]), std::max(scene, range.most[c] * tints[c])};
    }
    const float added = (blend.flags & kBillboardAdditiveAlpha) ? range.mostWeighted[c] * tints[c] * tint.a
                                                                 : range.most[c] * tints[c];
    return {scene, std::min(255.0f, scene + added)};
}

TEST_F(EffectBlendBounds, EverySampleTextureLiesBetweenTheSceneAndItsColour) {
    for (const effect_textures::EffectTexture& texture : effect_textures::EffectTextures()) {
        const std::vector<TexelRange> ranges = TexelRanges(texture.picture);
        for (const Blend& blend : kBlends) {
            for (const Tint& tint : kTints) {
                for (const Rgb& background : kBackgrounds) {
                    SCOPED_TRACE(texture.name + ", " + blend.name + ", " + tint.name + ", background " +
                                 std::to_string(background.r) + "," + std::to_string(background.g) + "," +
                                 std::to_string(background.b));
                    const std::vector<Rgb> frame = Draw(texture.name, blend, tint, background);
                    ASSERT_EQ(frame.size(), size_t{kViewport} * kViewport);
                    const float scene[3] = {float(background.r), float(background.g), float(background.b)};
                    int outside = 0;
                    std::string first;
                    for (uint32_t y = 0; y < kViewport; ++y) {
                        for (uint32_t x = 0; x < kViewport; ++x) {
                            const Rgb p = At(frame, x, y);
                            const int got[3] = {p.r, p.g, p.b};
                            for (int c = 0; c < 3; ++c) {
                                const Bound b = ChannelBound(blend, ranges[y * kViewport + x], scene[c], tint, c);
                                if (got[c] >= b.low - kTolerance && got[c] <= b.high + kTolerance) continue;
                                if (outside++ == 0) {
                                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") channel " +
                                            std::to_string(c) + ": " + std::to_string(got[c]) + " outside " +
                                            std::to_string(int(b.low)) + ".." + std::to_string(int(b.high));
                                }
                            }
                        }
                    }
                    EXPECT_EQ(outside, 0) << "first at " << first;
                }
            }
        }
    }
}

}  // namespace
}  // namespace effects_tests
