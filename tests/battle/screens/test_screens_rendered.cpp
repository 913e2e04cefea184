// The battle's screens drawn headless on the OpenGL platform with the
// sample pictures of the game folder, read back and compared with the menu
// art's key colours. A failing case writes its frame as a TGA file beside
// the test's log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "MenuArt.h"
#include "MenuArtColours.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/mission/screens/LoadingScreens.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/TypeModels.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/dinput.h"
#include "platform/kernel.h"
#include "support/ScriptedInputDevice.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"
#include "support/ProgramRun.h"
#include "support/TextReadability.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

using test_support::FramePixels;

// Each channel within the tolerance of the colour's.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 10) {
    return test_support::NearColour(actual, expected, tolerance);
}

class BattleScreensRendered : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<test_support::LinkedGameFolder>();
        ASSERT_TRUE(folder_->Ok());
        start_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_->Game().c_str()), 0);
        MainWindow = test_support::HeadlessTestWindow();
        ASSERT_NE(MainWindow, nullptr);
        ResetBattleState();
        InitMouseInput();
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 2));
        SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        SetPerspective(std::numbers::pi_v<float> / 4, 16.0f, 16000.0f);
        SetRenderSwitch(RenderSwitchLighting, 0);
        SetRenderSwitch(RenderSwitchFog, 0);
        SetClearColor(0, 0, 0, 255);
        // As the level's render set-up leaves it.
        SetCullMode(CullClockwise);
        TheBattle.overlay = new OverlayScreen;
    }
    void TearDown() override {
        if (HasFailure()) WriteFrame();
        delete TheBattle.overlay;
        TheBattle.overlay = nullptr;
        ResetBattleState();
        FreeTextureCache();
        ShutdownDisplayDevice();
        MainWindow = nullptr;
        EXPECT_EQ(chdir(start_), 0);
        free(start_);
        folder_.reset();
    }

    static void ClearFrame() {
        ClearTargets(ClearTarget | ClearDepth);
    }

    FramePixels ReadBack() {
        last_ = test_support::ReadBackBuffer(kWidth, kHeight);
        return last_;
    }

    static void MovePointer(int32_t x, int32_t y) {
        EnterCriticalSection(&InputLock);
        InputEventRing.state.x = x;
        InputEventRing.state.y = y;
        LeaveCriticalSection(&InputLock);
    }

    void WriteFrame() const {
        if (last_.rgb.empty()) return;
        test_support::WriteFrameTga(last_, test_support::TestFramePath(start_));
    }

    std::unique_ptr<test_support::LinkedGameFolder> folder_;
    char* start_ = nullptr;
    FramePixels last_;
};

TEST_F(BattleScreensRendered, LoadingScreenShowsTheClosedDoorsTheFullBarAndTheButton) {
    using namespace menu_art;
    OverlayScreen& overlay = *TheBattle.overlay;
    overlay.ArmButton(1);
    MovePointer(600, 20);
    ClearFrame();
    DrawLoadingFrame(100, true);
    FramePixels frame = ReadBack();
    // The doors meet in the middle.
    EXPECT_TRUE(Near(frame.AtFraction(0.45f, 0.5f), kLeftDoor));
    EXPECT_TRUE(Near(frame.AtFraction(0.55f, 0.5f), kRightDoor));
    EXPECT_TRUE(Near(frame.AtFraction(0.05f, 0.5f), kFrameLeft));
    EXPECT_TRUE(Near(frame.AtFraction(0.95f, 0.5f), kFrameRight));
    // The bar at 100 % is 0.377 of the screen wide.
    const float bar_y = 0.0541f + 0.00625f, bar_end = 0.3127f + 0.377f;
    EXPECT_TRUE(Near(frame.AtFraction(0.32f, bar_y), kLoadingBar));
    EXPECT_TRUE(Near(frame.AtFraction(bar_end - 0.004f, bar_y), kLoadingBar));
    // Full, the bar reaches the end of the frame's track.
    EXPECT_TRUE(Near(frame.AtFraction(bar_end + 0.004f, bar_y), kProgressFrame));
    EXPECT_TRUE(Near(frame.AtFraction(0.5f, 0.02f), kProgressFrame));
    // The button's normal cell, then its pressed one.
    const float button_x = 0.4515f + 0.1031f * 0.07f, button_y = 0.9333f + 0.0541f * 0.5f;
    EXPECT_TRUE(Near(frame.AtFraction(button_x, button_y), kPlayButton));
    // The pointer, at the top right.
    EXPECT_TRUE(Near(frame.AtFraction((600 + 4) / 640.0f, (20 + 12) / 480.0f), kPointer));
    overlay.buttonPressed = 1;
    ClearFrame();
    DrawLoadingFrame(50, false);
    frame = ReadBack();
    EXPECT_TRUE(Near(frame.AtFraction(button_x, button_y), kPlayButtonPressed));
    EXPECT_TRUE(Near(frame.AtFraction(0.3127f + 0.1885f - 0.004f, bar_y), kLoadingBar));
    EXPECT_TRUE(Near(frame.AtFraction(0.3127f + 0.1885f + 0.004f, bar_y), kProgressTrack));
}

// The columns, on one row of the frame, where the scene shows (its colour
// within 10): the first and the last, and whether all between them do.
struct SceneSpan {
    int first = -1, last = -1;
    bool whole = false;
};
SceneSpan SceneShowing(const FramePixels& frame, float fy, uint32_t scene) {
    SceneSpan span;
    const uint32_t y = uint32_t(fy * float(frame.height));
    for (uint32_t x = 0; x < frame.width; ++x) {
        if (!Near(frame.At(x, y), scene)) continue;
        if (span.first < 0) span.first = int(x);
        span.last = int(x);
    }
    span.whole = span.first >= 0;
    for (int x = span.first; span.whole && x <= span.last; ++x) span.whole = Near(frame.At(uint32_t(x), y), scene);
    return span;
}

TEST_F(BattleScreensRendered, OpenDoorsAndSlidFrameLeaveTheSceneShowing) {
    OverlayScreen& overlay = *TheBattle.overlay;
    // A white scene, which no part of the frame is near.
    constexpr uint32_t kScene = 0xFFFFFF;
    SetClearColor(255, 255, 255, 255);
    // At rest the borders' opaque parts end at x 0.1 and 0.9 of the screen,
    // where the closed doors (0.4 wide, meeting in the middle) begin, so that
    // the texts over the doors lie clear of them: with the doors open the
    // scene shows right up to them, and between them all of it. Read from
    // the picture on rows across the screen: within a pixel and a half of
    // the magnified texture's filtered edge.
    constexpr float kEdge = 1.5f;
    overlay.AdvanceFade(1300);  // doors open, the frame still in
    ClearFrame();
    BeginScene();
    overlay.Draw();
    EndScene();
    FramePixels frame = ReadBack();
    for (const float y : {0.3f, 0.5f, 0.7f}) {
        SCOPED_TRACE("at rest, row " + std::to_string(y));
        const SceneSpan span = SceneShowing(frame, y, kScene);
        EXPECT_TRUE(span.whole);
        EXPECT_NEAR(span.first, 0.1f * kWidth, kEdge);
        EXPECT_NEAR(span.last + 1, 0.9f * kWidth, kEdge);
    }
    EXPECT_TRUE(Near(frame.AtFraction(0.05f, 0.5f), menu_art::kFrameLeft));
    EXPECT_TRUE(Near(frame.AtFraction(0.95f, 0.5f), menu_art::kFrameRight));
    // Slid out by 0.04, the borders end 0.04 nearer the screen's sides.
    overlay.AdvanceFade(100);
    ClearFrame();
    BeginScene();
    overlay.Draw();
    EndScene();
    frame = ReadBack();
    const SceneSpan span = SceneShowing(frame, 0.5f, kScene);
    EXPECT_TRUE(span.whole);
    EXPECT_NEAR(span.first, 0.06f * kWidth, kEdge);
    EXPECT_NEAR(span.last + 1, 0.94f * kWidth, kEdge);
    EXPECT_TRUE(Near(frame.AtFraction(0.03f, 0.5f), menu_art::kFrameLeft));
}

// The bar of the row under the pointer is drawn under the menu's picture,
// whose rows are a veil: over a black and over a white battlefield the bar
// shows through it, apart from the rows beside it, and the rows' light
// labels read over every row's ground, even leaving their dark rims aside.
TEST_F(BattleScreensRendered, MenuShowsItsPictureAndTheHighlightBarOfTheRowUnderThePointer) {
    using namespace menu_art;
    using test_support::SourceOver;
    TheTypeModels.menuExit = LoadTexture("Fichas/TEXMENU/", "menu5 exit game.tga", nullptr, 0);
    ASSERT_NE(TheTypeModels.menuExit, nullptr);
    auto row_top = [](int row) { return 0.3584f + 0.05416f * float(row); };
    // Below the capitals and their rims, inside the row (the bar reaches
    // a little into the next row).
    auto ground_of = [&](const FramePixels& frame, int row) { return frame.AtFraction(0.5f, row_top(row) + 0.046f); };
    const double label = test_support::RelativeLuminance(kMenuLabel & 0xFFFFFF);
    for (const uint32_t battlefield : {0x000000u, 0xFFFFFFu}) {
        SCOPED_TRACE(battlefield == 0 ? "over black" : "over white");
        SetClearColor(uint8_t(battlefield >> 16), uint8_t(battlefield >> 8), uint8_t(battlefield), 255);
        MovePointer(320, int32_t((row_top(1) + 0.027f) * kHeight));
        ClearFrame();
        EXPECT_EQ(TheBattle.overlay->RunMenu(), MenuNothing);
        EXPECT_EQ(TheMenuState.selection, 1);
        FramePixels frame = ReadBack();
        // The bar's quad colour has alpha 0: it shows by its texture's
        // alpha, under the veil.
        const uint32_t veiled = SourceOver(kMenuRowVeil, battlefield);
        const uint32_t veiled_bar = SourceOver(kMenuRowVeil, SourceOver(kHighlightBar, battlefield));
        EXPECT_TRUE(Near(ground_of(frame, 1), veiled_bar, 14));
        EXPECT_TRUE(Near(frame.AtFraction(0.3f, 0.3121f + 0.012f), kMenuPanel));
        for (int row : {0, 2}) {
            EXPECT_TRUE(Near(ground_of(frame, row), veiled, 10)) << "row " << row;
            EXPECT_GE(test_support::LargestChannelDifference(ground_of(frame, 1), ground_of(frame, row)), 24)
                << "the bar hardly shows beside row " << row;
        }
        for (int row = 0; row < 3; ++row) {
            const double ground = test_support::RelativeLuminance(ground_of(frame, row));
            EXPECT_GE(test_support::ContrastRatio(label, ground), 3.0) << "row " << row;
        }
        // The rows' labels.
        int letters = 0;
        for (float x = 0.28f; x < 0.71f; x += 1.0f / kWidth) {
            letters += Near(frame.AtFraction(x, row_top(1) + 0.027f), kMenuLabel, 30) ? 1 : 0;
        }
        EXPECT_GT(letters, 5);
    }
}

// Escape in the open menu asks to continue, but only once it is let go: the
// menu reads the keyboard on until then, so the frame loop does not take the
// held key for a new press.
TEST_F(BattleScreensRendered, EscapeInTheMenuContinuesOnceItIsReleased) {
    test_support::ScriptedInputDevice device([](int read, void* data) {
        if (read < 25) static_cast<uint8_t*>(data)[DIK_ESCAPE] = 0x80;
    });
    Keyboard keyboard;
    keyboard.device = &device;
    Keyboard* saved = TheKeyboard;
    TheKeyboard = &keyboard;
    ClearFrame();
    EXPECT_EQ(TheBattle.overlay->RunMenu(), MenuContinue);
    // The menu's own read saw it held; the wait read until the 26th read
    // found it up.
    EXPECT_EQ(device.reads, 26);
    EXPECT_EQ(TheBattle.overlay->RunMenu(), MenuNothing);
    EXPECT_EQ(device.reads, 27);
    keyboard.device = nullptr;
    TheKeyboard = saved;
}

TEST_F(BattleScreensRendered, PointerDrawsAtTheLastMousePosition) {
    MovePointer(200, 150);
    ClearFrame();
    TheBattle.overlay->DrawCursor();
    FramePixels frame = ReadBack();
    EXPECT_TRUE(Near(frame.AtFraction((200 + 4) / 640.0f, (150 + 12) / 480.0f), menu_art::kPointer));
    EXPECT_TRUE(Near(frame.AtFraction((200 - 4) / 640.0f, (150 + 12) / 480.0f), 0x000000));
    EXPECT_TRUE(Near(frame.AtFraction((200 + 40) / 640.0f, (150 + 4) / 480.0f), 0x000000));
}

TEST_F(BattleScreensRendered, LieutenantsMedalIsSmallAndInTheMiddle) {
    ClearFrame();
    DrawPromotionFrame(2);
    FramePixels frame = ReadBack();
    const float x = 0.48281f, y = 0.4416f, w = 0.05156f, h = 0.13542f;
    EXPECT_TRUE(Near(frame.AtFraction(x + w * 0.5f, y + h * 0.65f), menu_art::kMedals[2]));
    // Just beside it, the closed doors.
    EXPECT_TRUE(Near(frame.AtFraction(x - 0.01f, y + h * 0.65f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(frame.AtFraction(x + w + 0.01f, y + h * 0.65f), menu_art::kRightDoor));
}

}  // namespace
