// The engine's display started headless on the platform's GL device (the
// offscreen driver), with a small viewport in the top-left corner of the
// render target, and the frame read back by locking the render target.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/display/DisplayDevice.h"
#include "engine/models/DrawQueue.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

// Gives tests a running display without a visible window and the means to check what was drawn.
// SetUp builds the device, an empty draw queue and a simple camera at the origin; a test then
// clears, draws, and either reads the viewport's pixels back or asks the device for a render
// state. TearDown empties the queue before the device goes.
struct Rgb {
    int r, g, b;
};

class HeadlessDisplay : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 128;  // the viewport, square

    void SetUp() override {
        ASSERT_NE(test_support::HeadlessTestWindow(640, 480), nullptr);
        // The switches are global and keep what an earlier test set, so they are put back before
        // the device starts.
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;  // as at program start
        ASSERT_TRUE(InitDisplayDevice(nullptr));
        ASSERT_TRUE(SetExclusiveMode(test_support::HeadlessTestWindow(640, 480)));
        ASSERT_TRUE(SetDisplayMode(640, 480, 32, 0));
        ASSERT_TRUE(CreateDisplaySurfaces(DisplayDirect3D | DisplayDepth32 | DisplayDepth24 | 1, nullptr, nullptr));
        ASSERT_NE(TheDisplay.device, nullptr);
        InitDrawQueue();
        ASSERT_TRUE(SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f));
        // At 90 degrees a point with x equal to z lands on the viewport's edge.
        SetPerspective(static_cast<float>(M_PI / 2), 1.0f, 100.0f);  // a focal length of one half viewport
        Matrix4 identity{};
        identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
        SetWorldMatrix(identity);
        SetViewMatrix(identity);
        SetDepthMode(DepthModeZBuffer);
    }

    void TearDown() override {
        // Items still queued are drawn and freed while there is a device to draw them on.
        DrawQueuedItems();
        ShutdownDisplayDevice();
    }

    void Clear(uint32_t r, uint32_t g, uint32_t b) {
        SetClearColor(r, g, b, 255);
        SetClearDepth(1.0f);
        ASSERT_TRUE(ClearTargets(ClearTarget | ClearDepth));
    }

    // The viewport's pixels, top row first.
    std::vector<Rgb> ReadBack() {
        std::vector<Rgb> pixels;
        IDirectDrawSurface7* target = GetRenderTargetSurface();
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        // The descriptor starts zeroed, so a failed lock shows as a null pointer and gives an
        // empty list, which At must not index.
        if (!desc.lpSurface) return pixels;
        for (uint32_t y = 0; y < kSize; ++y) {
            // Steps by the pitch, since a row of the 640-pixel target is longer than the
            // viewport's 128 pixels.
            const auto* row = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch;
            // The bytes of a pixel lie in the order blue, green, red.
            for (uint32_t x = 0; x < kSize; ++x) pixels.push_back({row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
        }
        target->Unlock(nullptr);
        return pixels;
    }

    // Pixel (3, 2) is entry 2 * 128 + 3 = 259. Neither coordinate is checked.
    static Rgb At(const std::vector<Rgb>& pixels, uint32_t x, uint32_t y) { return pixels[y * kSize + x]; }

    DWORD DeviceState(D3DRENDERSTATETYPE state) {
        // Preset to a value that cannot pass for a 0 or 1 if the call writes nothing.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(TheDisplay.device->GetRenderState(state, &value), D3D_OK);
        return value;
    }
};

inline void ExpectColor(Rgb actual, Rgb expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}
