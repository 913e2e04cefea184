// The system-memory render target on the OpenGL platform: the same frame
// reaches the screen whether it is copied by Blt or row by row.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

uint16_t Pattern(uint32_t x, uint32_t y) { return static_cast<uint16_t>((x * 0x0841u) ^ (y * 0x1003u)); }

// Draws the pattern into the render target, presents, and reads the back
// buffer the frame went to.
std::vector<uint16_t> PresentPattern() {
    void* bits = nullptr;
    int32_t pitch = 0;
    GetRenderTargetBits(&bits, &pitch);
    EXPECT_NE(bits, nullptr);
    if (!bits) return {};
    for (uint32_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch);
        for (uint32_t x = 0; x < kWidth; ++x) row[x] = Pattern(x, y);
    }
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(IsSurfaceLockHeld(), 0u);
    std::vector<uint16_t> frame;
    void* shown = nullptr;
    EXPECT_EQ(LockSurface(TheDisplay.back_buffer, &pitch, &shown), 1);
    if (!shown) return {};
    for (uint32_t y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(shown) + static_cast<size_t>(y) * pitch);
        frame.insert(frame.end(), row, row + kWidth);
    }
    UnlockSurface(TheDisplay.back_buffer);
    return frame;
}

TEST(DDrawPresent, SystemMemoryTargetGivesTheSameFrameByBltAndByRowCopy) {
    ASSERT_NE(test_support::HeadlessTestWindow(), nullptr);
    MainWindow = test_support::HeadlessTestWindow();
    std::vector<uint16_t> expected;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) expected.push_back(Pattern(x, y));
    }
    // Without a device the target is plain memory; with one, a framebuffer.
    for (uint32_t flags : {0x05u, 0x85u}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(InitDisplayDevice(nullptr), 1);
        ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
        ASSERT_EQ(SetDisplayMode(kWidth, kHeight, 16, 0), 1);
        ASSERT_EQ(CreateDisplaySurfaces(flags, nullptr, nullptr), 1);
        ASSERT_EQ(TheDisplay.system_memory_target.load(), 1u);
        TheDisplay.copy_method = CopyMethodBlt;
        const std::vector<uint16_t> by_blt = PresentPattern();
        ASSERT_EQ(FillRenderTarget(0), 1);
        ASSERT_EQ(PresentFrame(), 1);  // a black frame between the two
        TheDisplay.copy_method = CopyMethodRowCopy;
        const std::vector<uint16_t> by_rows = PresentPattern();
        EXPECT_EQ(by_blt, expected);
        EXPECT_EQ(by_rows, expected);
        ShutdownDisplayDevice();
    }
    MainWindow = nullptr;
}

}  // namespace
