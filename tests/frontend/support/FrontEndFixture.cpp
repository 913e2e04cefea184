/*
 * Runs the front end inside a test, with a headless window, a fixed clock and a sound device under
 * the test's control. SetUp enters a game folder of the test's own and starts input, display and
 * audio; TearDown takes them down and restores the working directory and the globals. Pointer
 * actions go through the real window procedure, and RunFrame then draws one menu frame around a
 * widget and can return its pixels. A test has to call MakeSession before RunFrame, which uses the
 * session unchecked.
 */
#include "frontend/support/FrontEndFixture.h"

#include <unistd.h>

#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/FrontEndMain.h"
#include "frontend/widgets/MenuDrawing.h"
#include "input_devices.h"
#include "platform/clock.h"
#include "platform/dsound_testing.h"
#include "platform/kernel.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

namespace front_end_test {

// Fractions off the screen give the nearest edge pixel: 1.0 of 640 would be 640 and becomes 639.
// The frame must have pixels, because a size of 0 has no last pixel to fall back on.
Rgb Frame::AtFraction(float fx, float fy) const {
    auto clamp = [](float f, uint32_t size) {
        const auto p = static_cast<int64_t>(f * static_cast<float>(size));
        return static_cast<uint32_t>(p < 0 ? 0 : (p >= size ? size - 1 : p));
    };
    return At(clamp(fx, width), clamp(fy, height));
}

Rgb RgbOf(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance) {
    // Each channel is compared by itself, and a difference equal to the tolerance still passes.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") is not within " << tolerance << " of (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ")";
}

::testing::AssertionResult Near(Rgb actual, uint32_t argb, int tolerance) {
    // The alpha byte of the expected colour takes no part in the comparison.
    return Near(actual, RgbOf(argb), tolerance);
}

// In a 16-bit frame the smallest step of red or blue reads back as 255 / 31 = 8 and is no longer
// black, while one step of green, 255 / 63 = 4, still is.
bool IsBlack(Rgb colour) { return colour.r < 8 && colour.g < 8 && colour.b < 8; }

void FrontEndTest::SetUp() {
    ResetAllFrontEndGlobals();
    // Given no buffer, getcwd allocates one, which is freed after the copy.
    char* cwd = getcwd(nullptr, 0);
    old_dir_ = cwd ? cwd : ".";
    free(cwd);
    folder = std::make_unique<test_support::LinkedGameFolder>(std::set<std::string>{"conf.ini"});
    ASSERT_TRUE(folder->Ok());
    EnterFolder(folder->Game());

    // The window comes before input, display and audio, which all take it.
    MainWindow = test_support::HeadlessTestWindow(kWidth, kHeight);
    ASSERT_NE(MainWindow, nullptr);
    InitMouseInput();
    TheInputSystem = new InputSystem(MainWindow, nullptr);
    TheKeyboard = new Keyboard;
    SetFixedClockForTesting(41, 100000);
    RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;  // as at program start
    ASSERT_EQ(StartFrontEndDisplay(), 0);
    ASSERT_EQ(FrontEnd.ScreenWidth, kWidth);
    // The manual device has to be chosen before audio starts, and is given up after audio has shut
    // down.
    dsound_testing::UseManualDevice(true);
    ASSERT_EQ(InitAudio(MainWindow), 0);
}

void FrontEndTest::TearDown() {
    // The session goes first, while the display and audio are still up, and the textures go before
    // the display device.
    session.reset();
    FreeTextureCache();
    StopAudio();
    ShutdownAudio();
    dsound_testing::UseManualDevice(false);
    ShutdownDisplayDevice();
    delete TheKeyboard;
    TheKeyboard = nullptr;
    InputSystem::ReleaseInterface();
    delete TheInputSystem;
    TheInputSystem = nullptr;
    DeleteCriticalSection(&InputLock);
    // Button and key states are held by the platform layer and not by the objects deleted above,
    // so a key left down would carry over into the next test.
    platform_internal::InputDevicesSetButton(0, false);
    for (int code = 0; code < 256; ++code) platform_internal::InputDevicesSetKey(static_cast<uint8_t>(code), false);
    SetFixedClockForTesting(0, 0);
    // Leaves the game folder before it is released, so that the process does not stay in a folder
    // that is gone.
    EXPECT_EQ(chdir(old_dir_.c_str()), 0);
    folder.reset();
    ResetAllFrontEndGlobals();
}

void FrontEndTest::MakeSession() { session = std::make_unique<MenuSession>(); }

// A failed ASSERT ends just this helper, so SetUp would continue in the old directory with the
// test marked as failed.
void FrontEndTest::EnterFolder(const std::string& path) { ASSERT_EQ(chdir(path.c_str()), 0) << path; }

WPARAM FrontEndTest::HeldButtons() const { return left_held_ ? MK_LBUTTON : 0; }

// The position is remembered as a fraction, because a press or a release is sent from the place of
// the last move.
void FrontEndTest::MoveTo(float fx, float fy) {
    x_ = fx;
    y_ = fy;
    const auto x = static_cast<int>(fx * kWidth), y = static_cast<int>(fy * kHeight);
    MainWindowProc(MainWindow, WM_MOUSEMOVE, HeldButtons(), MAKELPARAM(x, y));
}

void FrontEndTest::PressLeft() {
    // Set before the message is built: as in Windows, a button-down message counts its own button
    // as held, and the button-up message does not.
    left_held_ = true;
    const auto x = static_cast<int>(x_ * kWidth), y = static_cast<int>(y_ * kHeight);
    MainWindowProc(MainWindow, WM_LBUTTONDOWN, HeldButtons(), MAKELPARAM(x, y));
}

void FrontEndTest::ReleaseLeft() {
    left_held_ = false;
    const auto x = static_cast<int>(x_ * kWidth), y = static_cast<int>(y_ * kHeight);
    MainWindowProc(MainWindow, WM_LBUTTONUP, HeldButtons(), MAKELPARAM(x, y));
}

void FrontEndTest::SetKey(uint8_t code, bool down) { platform_internal::InputDevicesSetKey(code, down); }

Frame FrontEndTest::RunFrame(const std::function<void()>& widget, bool read_back) {
    session->BeginMenuFrame();
    BeginMenuDrawing(255.0f);
    widget();
    EndMenuDrawing();
    Frame frame;
    // Read once the drawing has ended and before the menu frame is closed. Without read_back the
    // caller gets an empty frame.
    if (read_back) frame = ReadRenderTarget();
    session->EndMenuFrame();
    return frame;
}

// Without a render target or a lock the frame comes back empty, so callers check Empty() before
// looking at pixels.
Frame FrontEndTest::ReadRenderTarget() {
    Frame frame;
    IDirectDrawSurface7* target = GetRenderTargetSurface();
    if (!target) return frame;
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!LockSurface(target, &pitch, &bits) || !bits) return frame;
    const uint32_t depth = GetSurfaceBitDepth(target);
    frame.width = TheDisplay.width;
    frame.height = TheDisplay.height;
    frame.pixels.reserve(static_cast<size_t>(frame.width) * frame.height);
    for (uint32_t y = 0; y < frame.height; ++y) {
        // Rows are found by the pitch, which can be larger than the width times the pixel size.
        const auto* row = static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (uint32_t x = 0; x < frame.width; ++x) {
            if (depth == 16) {
                // Low byte first, with five bits of red, six of green and five of blue, each
                // stretched to 0 to 255: 0xF800 has red 31, and 31 * 255 / 31 = 255.
                const uint32_t p = row[x * 2] | (static_cast<uint32_t>(row[x * 2 + 1]) << 8);
                frame.pixels.push_back({static_cast<int>(((p >> 11) & 31) * 255 / 31),
                                        static_cast<int>(((p >> 5) & 63) * 255 / 63),
                                        static_cast<int>((p & 31) * 255 / 31)});
            } else {
                // Other depths are read as four bytes a pixel in the order blue, green, red, with
                // the fourth ignored.
                frame.pixels.push_back({row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
            }
        }
    }
    UnlockSurface(target);
    return frame;
}

// Counts over all the mixer's channels, and gives 0 when audio has no mixer.
int FrontEndTest::PlayingChannels() {
    if (!Audio.mixer) return 0;
    int playing = 0;
    for (uint32_t c = 0; c < Audio.mixer->channel_count; ++c) {
        if (Audio.mixer->channels[c].flags.load() & kChannelPlaying) ++playing;
    }
    return playing;
}

// Stops the effect channels alone, so PlayingChannels can still count a mixer channel beyond them.
void FrontEndTest::StopAllChannels() {
    for (uint32_t c = 0; c < kEffectChannels; ++c) StopSample(static_cast<int32_t>(c));
}

}  // namespace front_end_test
