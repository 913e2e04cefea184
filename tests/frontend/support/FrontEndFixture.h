// The in-process fixture of the front end's tests: the menus' display
// started headless at 640 x 480 x 16 as the front end starts it, the input
// objects, the sound on a manual device (a played sample is a playing
// channel of the mixer), the fixed frame clock of 41 ms, and a fresh folder
// of links to the game folder as the working directory. Every global of the
// front end starts as in a fresh process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu/Menu.h"
#include "support/ProgramRun.h"

namespace front_end_test {

struct Rgb {
    int r, g, b;
};

// A frame read back from the render target, top row first.
struct Frame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgb> pixels;
    Rgb At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The pixel at screen fractions.
    Rgb AtFraction(float fx, float fy) const;
    bool Empty() const { return pixels.empty(); }
};

// Within the 16 or so per channel that 16-bit textures and targets keep.
constexpr int kColourTolerance = 16;
Rgb RgbOf(uint32_t argb);
::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = kColourTolerance);
::testing::AssertionResult Near(Rgb actual, uint32_t argb, int tolerance = kColourTolerance);
bool IsBlack(Rgb colour);

class FrontEndTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override;
    void TearDown() override;

    // The session, its art loaded from the working folder.
    void MakeSession();
    // Changes the working directory (a folder made by the test).
    void EnterFolder(const std::string& path);

    // Input, as a player's arrives: through the window procedure.
    void MoveTo(float fx, float fy);
    void PressLeft();
    void ReleaseLeft();
    void SetKey(uint8_t code, bool down);

    // One menu frame: BeginMenuFrame, BeginMenuDrawing(255), the widget,
    // EndMenuDrawing, the read-back (when asked), EndMenuFrame.
    Frame RunFrame(const std::function<void()>& widget, bool read_back = true);
    static Frame ReadRenderTarget();
    // Effect channels of the mixer that play.
    static int PlayingChannels();
    static void StopAllChannels();

    std::unique_ptr<test_support::LinkedGameFolder> folder;
    std::unique_ptr<MenuSession> session;

private:
    WPARAM HeldButtons() const;
    bool left_held_ = false;
    float x_ = 0.0f, y_ = 0.0f;
    std::string old_dir_;
};

}  // namespace front_end_test
