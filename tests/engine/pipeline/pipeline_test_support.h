// Helpers of the transform, render-state and vertex-buffer tests: a fresh
// transform pipeline, and a display started on the recording fake.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "support/FakeDirectDraw.h"

// Every matrix the identity and the dirty word clear, as at start-up.
inline void ResetTransforms() {
    Transforms = TransformPipeline{};
    for (Matrix4* m : {&Transforms.World, &Transforms.View, &Transforms.Projection, &Transforms.Viewport,
                       &Transforms.ProjectionViewport, &Transforms.WorldView, &Transforms.Total,
                       &Transforms.CameraMatrix}) {
        SetIdentityMatrix(*m);
    }
}

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(actual.m[k], expected.m[k], tolerance) << "element " << k;
}

inline Matrix4 Identity() {
    Matrix4 m;
    return SetIdentityMatrix(m);
}

// A display with a device on the fake (640x480x16, two back buffers, a
// 16-bit z-buffer); tests look at the calls made after Mark().
class FakeDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDirectDraw::Install(&fake);
        ResetTransforms();
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;  // as at program start
        ASSERT_TRUE(InitDisplayDevice(nullptr) && SetExclusiveMode(nullptr) && SetDisplayMode(640, 480, 16, 0) &&
                    CreateDisplaySurfaces(0x92, nullptr, nullptr));
        ASSERT_NE(TheDisplay.device, nullptr);
        Mark();
    }

    void TearDown() override {
        ShutdownDisplayDevice();
        EXPECT_TRUE(fake.EverythingReleased());
        FakeDirectDraw::Install(nullptr);
    }

    void Mark() { first_ = fake.calls.size(); }

    // The calls made since Mark().
    std::vector<std::string> Calls() const {
        return std::vector<std::string>(fake.calls.begin() + static_cast<std::ptrdiff_t>(first_), fake.calls.end());
    }

    // The calls since Mark() that begin with the text.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : Calls()) {
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        }
        return found;
    }

    FakeDirectDraw fake;

private:
    size_t first_ = 0;
};
