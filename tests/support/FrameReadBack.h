// The display a headless render test draws on, the frame it drew, read back
// from the display's back buffer (32 bits a pixel), and frames written as TGA
// files for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ImageWriters.h"
#include "engine/display/DisplayDevice.h"
#include "support/FramePixels.h"

namespace test_support {

// The display on the window at width x height, 32 bits a pixel, with the
// surfaces CreateDisplaySurfaces' flags name and true-colour texture
// formats. Its checks are fatal: call it through ASSERT_NO_FATAL_FAILURE.
inline void OpenHeadlessDisplay(HWND window, uint32_t width, uint32_t height, uint32_t surfaces) {
    ASSERT_EQ(InitDisplayDevice(nullptr), 1);
    ASSERT_EQ(SetExclusiveMode(window), 1);
    ASSERT_EQ(SetDisplayMode(width, height, 32, 0), 1);
    ASSERT_EQ(CreateDisplaySurfaces(surfaces, nullptr, nullptr), 1);
    UseTrueColorTextureFormats();
}

// The back buffer's top-left width x height pixels; empty when it cannot be
// locked.
inline FramePixels ReadBackBuffer(uint32_t width, uint32_t height) {
    FramePixels frame;
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(LockSurface(TheDisplay.back_buffer, &pitch, &bits), 1);
    if (!bits) return frame;
    frame.width = width;
    frame.height = height;
    frame.rgb.reserve(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint8_t*>(bits) + size_t(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            frame.rgb.push_back(uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4]);
        }
    }
    UnlockSurface(TheDisplay.back_buffer);
    return frame;
}

// The frame as a 24-bit TGA file; false when it cannot be written.
inline bool WriteFrameTga(const FramePixels& frame, const std::string& path,
                          const image_writers::TgaOptions& options = {}) {
    image_writers::RgbPicture picture;
    picture.width = frame.width;
    picture.height = frame.height;
    for (uint32_t c : frame.rgb) {
        for (int shift : {16, 8, 0}) picture.pixels.push_back(uint8_t(c >> shift));
    }
    return image_writers::WriteFile(path, image_writers::WriteTga(picture, options));
}

// "<folder>/<suite>.<test><suffix>.tga" for the running test's frames.
inline std::string TestFramePath(const std::string& folder, const std::string& suffix = "") {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return folder + "/" + info->test_suite_name() + "." + info->name() + suffix + ".tga";
}

}  // namespace test_support
