// A real display on the OpenGL platform, headless, for drawing with the
// engine and reading the frame back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

namespace gl_text {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

struct Rgb {
    int r, g, b;
    bool Lit() const { return r > 8 || g > 8 || b > 8; }
};

// 640 x 480 x 32 with a back buffer, a depth buffer and a device; the
// battle program's viewport and projection; lighting off, no culling,
// black clear colour.
class GlTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test_support::HeadlessTestWindow(), nullptr);
        MainWindow = test_support::HeadlessTestWindow();
        ASSERT_EQ(InitDisplayDevice(nullptr), 1);
        ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
        ASSERT_EQ(SetDisplayMode(kWidth, kHeight, 32, 0), 1);
        ASSERT_EQ(CreateDisplaySurfaces(DisplayDirect3D | DisplayDepth24 | DisplayDepth32 | 1, nullptr, nullptr), 1);
        ASSERT_NE(TheDisplay.device, nullptr);
        SetViewportTransform(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        SetPerspective(std::numbers::pi_v<float> / 4, 16.0f, 16000.0f);
        SetRenderSwitch(RenderSwitchLighting, 0);
        SetRenderSwitch(RenderSwitchAlphaBlend, 0);
        SetRenderSwitch(RenderSwitchFog, 0);
        SetCullMode(CullNone);
        SetDepthMode(DepthModeZBuffer);
        SetDepthFunc(CompareLessEqual);
        SetClearColor(0, 0, 0, 255);
        SetClearDepth(1.0f);
    }
    void TearDown() override {
        FreeTextureCache();
        ShutdownDisplayDevice();
        MainWindow = nullptr;
    }

    void BeginFrame() {
        ASSERT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
        ASSERT_EQ(BeginScene(), 1);
    }

    // Ends the scene and reads the back buffer.
    std::vector<Rgb> EndFrame() {
        EXPECT_EQ(EndScene(), 1);
        std::vector<Rgb> frame;
        void* bits = nullptr;
        int32_t pitch = 0;
        EXPECT_EQ(LockSurface(TheDisplay.back_buffer, &pitch, &bits), 1);
        if (!bits) return frame;
        frame.reserve(kWidth * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y) {
            const auto* row = static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * pitch;
            for (uint32_t x = 0; x < kWidth; ++x) frame.push_back({row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
        }
        UnlockSurface(TheDisplay.back_buffer);
        return frame;
    }

    static Rgb At(const std::vector<Rgb>& frame, int x, int y) {
        return frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    }

    // The frame as a 24-bit TGA file, for a reviewer to look at.
    static void WriteFrame(const std::vector<Rgb>& frame, const std::string& path) {
        image_writers::RgbPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.bits = 24;
        for (const Rgb& p : frame) {
            picture.pixels.push_back(static_cast<uint8_t>(p.r));
            picture.pixels.push_back(static_cast<uint8_t>(p.g));
            picture.pixels.push_back(static_cast<uint8_t>(p.b));
        }
        EXPECT_TRUE(image_writers::WriteFile(path, image_writers::WriteTga(picture))) << path;
    }
};

}  // namespace gl_text
