// Particles drawn headless on the platform's GL device and read back: the
// three blends of the billboard flags, and the frame of an animated texture.
#include <filesystem>

#include <unistd.h>

#include "ImageWriters.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "effects_test_support.h"
#include "engine/images/TextureCache.h"
#include "engine/models/headless_display.h"

namespace effects_tests {
namespace {

// Particles 20 in front of the camera, 4 wide: 12.8 pixels of the 128-pixel
// viewport, centred on these columns of row 64.
constexpr float kDepth = 20.0f;
constexpr float kPlaces[3] = {-6.0f, 0.0f, 6.0f};
constexpr uint32_t kColumns[3] = {45, 64, 83};

class EffectRender : public HeadlessDisplay {
protected:
    void SetUp() override {
        ResetEffectsState();
        HeadlessDisplay::SetUp();  // its own camera: the origin looking along +z
        if (HasFatalFailure()) return;
        UseTrueColorTextureFormats();
        // The scene's states: camera-facing particles are pre-lit quads that
        // face the camera counter-clockwise.
        SetRenderSwitch(RenderSwitchLighting, 0);
        SetCullMode(CullClockwise);
        folder_ = std::filesystem::temp_directory_path() / ("effect_render_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // A white disc, opaque inside, and three frames of red, green, blue.
        WriteDisc("disco.tga", {255, 255, 255});
        WriteDisc("codigo0000.tga", {255, 0, 0});
        WriteDisc("codigo0001.tga", {0, 255, 0});
        WriteDisc("codigo0002.tga", {0, 0, 255});
        ASSERT_EQ(LoadSystemsText("clase Disco{Max_particles=3;Density=1000;Energy=0;Gravity=0;Radio=0;"
                                  "Expansive=0;Life_Initial=10000;Life_variation=0;initial_size=[4,4];"
                                  "final_size=[4,4];initial_alpha=0.5;final_alpha=0.5;textura=disco.tga;}"
                                  "clase Codigo{Clone=Disco;Max_particles=1;initial_alpha=1;final_alpha=1;"
                                  "textura=codigo;texfps=50;}"),
                  0);
    }
    void TearDown() override {
        if (HasFailure()) WriteFrame();
        ResetEffectsState();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        HeadlessDisplay::TearDown();
    }

    void WriteDisc(const std::string& name, Rgb colour) {
        image_writers::RgbPicture picture;
        picture.width = picture.height = 32;
        picture.bits = 32;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float u = (x + 0.5f) / 16.0f - 1.0f, v = (y + 0.5f) / 16.0f - 1.0f;
                const uint8_t alpha = u * u + v * v < 0.9f ? 255 : 0;
                for (int channel : {int(alpha), colour.r, colour.g, colour.b}) picture.pixels.push_back(uint8_t(channel));
            }
        }
        ASSERT_TRUE(image_writers::WriteFile((folder_ / name).string(), image_writers::WriteTga(picture)));
    }

    // An emitter of the system with its particles placed along row 64.
    std::unique_ptr<ParticleEmitter> Place(const char* system, uint32_t flags) {
        auto emitter = std::make_unique<ParticleEmitter>();
        emitter->InitFromDef(System(system), (folder_.string() + "/").c_str());
        EXPECT_GT(emitter->frameCount, 0);
        TheDisplay.frame_time = kFrameMs;  // the start emits as many as the pool holds
        EXPECT_EQ(emitter->Start({0.0f, 0.0f, kDepth}, {0.0f, 1.0f, 0.0f}), EmitterStarted);
        emitter->billboardFlags = flags;
        for (int i = 0; i < emitter->liveCount; ++i) emitter->particles[i].position = {kPlaces[i], 0.0f, kDepth};
        return emitter;
    }

    // One update of ms milliseconds drawn over a cleared frame.
    std::vector<Rgb> Draw(ParticleEmitter& emitter, Rgb background, uint32_t ms) {
        TheDisplay.frame_time = ms;
        Clear(background.r, background.g, background.b);
        EXPECT_TRUE(BeginScene());
        emitter.Update();
        EXPECT_TRUE(EndScene());  // flushes the draw queue
        frame_ = ReadBack();
        return frame_;
    }

    void WriteFrame() const {
        if (frame_.size() != kSize * kSize) return;
        image_writers::RgbPicture picture;
        picture.width = picture.height = kSize;
        for (const Rgb& p : frame_) {
            for (int channel : {p.r, p.g, p.b}) picture.pixels.push_back(uint8_t(channel));
        }
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string path = std::string(KORVALE_TEST_OUTPUT_DIR) + "/EffectRender." + test + ".tga";
        EXPECT_TRUE(image_writers::WriteFile(path, image_writers::WriteTga(picture))) << path;
        std::printf("frame written to %s\n", path.c_str());
    }

    std::filesystem::path folder_;
    std::vector<Rgb> frame_;
};

TEST_F(EffectRender, AddedParticlesShowTheirTextureOnBlack) {
    auto emitter = Place("Disco", 0);
    ASSERT_EQ(emitter->liveCount, 3);
    const std::vector<Rgb> frame = Draw(*emitter, {0, 0, 0}, 0);
    // One, One: the texture's colour whatever its alpha.
    for (uint32_t column : kColumns) ExpectColor(At(frame, column, 64), {255, 255, 255}, 8, "a particle");
    for (auto [x, y] : {std::pair{2u, 2u}, {125u, 2u}, {2u, 125u}, {125u, 125u}, {64u, 40u}}) {
        ExpectColor(At(frame, x, y), {0, 0, 0}, 2, "beside the particles");
    }
}

TEST_F(EffectRender, BlendedParticlesMixByTheirAlpha) {
    auto emitter = Place("Disco", 2);
    const std::vector<Rgb> frame = Draw(*emitter, {128, 128, 128}, 0);
    for (uint32_t column : kColumns) ExpectColor(At(frame, column, 64), {191, 191, 191}, 8, "half and half");
    ExpectColor(At(frame, 2, 2), {128, 128, 128}, 2, "the corner");
}

TEST_F(EffectRender, AlphaAddedParticlesAddHalfTheirColour) {
    auto emitter = Place("Disco", 6);
    const std::vector<Rgb> frame = Draw(*emitter, {64, 64, 64}, 0);
    for (uint32_t column : kColumns) ExpectColor(At(frame, column, 64), {191, 191, 191}, 8, "grey plus half");
    ExpectColor(At(frame, 125, 125), {64, 64, 64}, 2, "the corner");
}

TEST_F(EffectRender, TheAnimatedTextureShowsTheFrameOfTheParticlesAge) {
    auto emitter = Place("Codigo", 0);
    ASSERT_EQ(emitter->frameCount, 3);
    // 50 frames a second: one frame per 20 ms of age, the last one kept.
    const Rgb expected[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}};
    for (int n = 0; n < 4; ++n) {
        const std::vector<Rgb> frame = Draw(*emitter, {0, 0, 0}, n == 0 ? 0 : 20);
        ExpectColor(At(frame, kColumns[0], 64), expected[n], 8, ("after " + std::to_string(n) + " frames").c_str());
    }
}

}  // namespace
}  // namespace effects_tests
