// The display start-up of the programs on a recording fake, under the
// fixed frame clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "platform/clock.h"
#include "support/FakeDirectDraw.h"

class FakeDisplayTest : public ::testing::Test {
protected:
    static constexpr DWORD kClockStart = 100000;

    void SetUp() override {
        SetFixedClockForTesting(16, kClockStart);
        FakeDirectDraw::Install(&fake);
    }

    void TearDown() override {
        ShutdownDisplayDevice();
        EXPECT_TRUE(fake.EverythingReleased());
        FakeDirectDraw::Install(nullptr);
        SetFixedClockForTesting(0, 0);
    }

    // InitDisplayDevice, SetExclusiveMode, SetDisplayMode(640, 480, bits)
    // and CreateDisplaySurfaces(flags); the last result.
    int Start(uint32_t flags, uint32_t bits = 16) {
        if (!InitDisplayDevice(nullptr) || !SetExclusiveMode(nullptr) || !SetDisplayMode(640, 480, bits, 0)) return 0;
        return CreateDisplaySurfaces(flags, nullptr, nullptr);
    }

    // The calls recorded from position first on.
    std::vector<std::string> CallsFrom(size_t first) const {
        return std::vector<std::string>(fake.calls.begin() + static_cast<std::ptrdiff_t>(first), fake.calls.end());
    }

    FakeDirectDraw fake;
};
