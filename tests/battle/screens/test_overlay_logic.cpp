// The overlay's logic without a display: the fade, the loading screen's
// button and the in-game menu's choice.
#include <gtest/gtest.h>

#include <ostream>

#include "battle/main/battle_folder_test.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/shell/AppShell.h"

namespace {

// Both phases shrink by 0.0004 per millisecond: the doors from 0.5 in 1250 ms, then the frame from
// 0.2 in 500 ms. The frame must not move before the doors are fully open.
TEST(OverlayFade, DoorsOpenIn1250MsThenTheFrameSlidesOutIn500) {
    OverlayScreen overlay;
    EXPECT_EQ(overlay.doorPhase, 0.5f);
    EXPECT_EQ(overlay.framePhase, 0.2f);
    uint32_t elapsed = 0;
    // The times are totals since the start: elapsed lives outside the lambda, so each call goes on
    // from the last one in steps of 50 ms.
    auto run_until = [&](uint32_t ms) {
        for (; elapsed < ms; elapsed += 50) overlay.AdvanceFade(50);
    };
    // 24 steps take 0.48 off the door phase and leave 0.02, so the doors are still opening.
    run_until(1200);
    EXPECT_EQ(overlay.fadeState, FadeDoorsOpening);
    EXPECT_NEAR(overlay.doorPhase, 0.02f, 1e-5f);
    run_until(1250);
    EXPECT_EQ(overlay.fadeState, FadeFrameSliding);
    // An exact comparison: the phase has to end on 0 itself, not on what rounding leaves after 25
    // float steps.
    EXPECT_EQ(overlay.doorPhase, 0.0f);
    EXPECT_EQ(overlay.framePhase, 0.2f);
    // 450 ms into the slide, 0.02 of the frame phase is left.
    run_until(1700);
    EXPECT_EQ(overlay.fadeState, FadeFrameSliding);
    // The slide ends at 1750 ms by the arithmetic; one step more leaves room for float rounding.
    run_until(1800);
    EXPECT_EQ(overlay.fadeState, FadeDone);
    EXPECT_EQ(overlay.framePhase, 0.0f);
    // FadeDone is final: further time changes nothing.
    run_until(5000);
    EXPECT_EQ(overlay.fadeState, FadeDone);
}

class OverlayAndLevel : public BattleFolderTest {};

TEST_F(OverlayAndLevel, ARestartLeavesTheFadeAsItIs) {
    WriteCampaign("1", {"uno"});
    WriteLevel("uno", "");
    ASSERT_EQ(ReadLevelSetup(), "");
    OverlayScreen overlay;
    // Stops the fade midway, with the door phase near 0.26, so a reset to 0.5 or a jump to the end
    // would both be noticed.
    overlay.AdvanceFade(600);
    const float doors = overlay.doorPhase;
    StartLevel();
    EXPECT_EQ(overlay.doorPhase, doors);
    EXPECT_EQ(overlay.fadeState, FadeDoorsOpening);
}

// The button of rectangle 6: x 0.4515 .. 0.5546, y 0.9333 .. 0.9874.
constexpr float kInX = 0.5f, kInY = 0.96f, kOutX = 0.2f, kOutY = 0.5f;

// One call of HandleButtonEvent and its expected result. With event false it stands for a frame in
// which no mouse message came; 1 means that a full click was completed.
struct ButtonStep {
    bool event;
    uint16_t code;
    float x, y;
    int expected;
};

// The steps of a case run in order on one overlay, as each result depends on the presses before
// it. The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct ButtonCase {
    const char* name;
    std::vector<ButtonStep> steps;
};
// A case prints as its name: the test's listing then holds no addresses.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class LoadingButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(LoadingButton, CountsOnlyAPressAndReleaseInside) {
    OverlayScreen overlay;
    // Without arming, the button takes no press and every case would return 0.
    overlay.ArmButton(1);
    int step = 0;
    for (const ButtonStep& s : GetParam().steps) {
        EXPECT_EQ(overlay.HandleButtonEvent(s.event, s.code, s.x, s.y), s.expected) << "step " << step;
        ++step;
    }
}

// PressFramesRelease shows what a press survives: frames without an event, even with the pointer
// outside, and a right click. Its last release gives 0 because the one before used up the press. A
// release outside also uses it up, so coming back inside doesn't count.
const ButtonCase kButtonCases[] = {
    {"PressOutsideReleaseInside", {{true, MouseLeftDown, kOutX, kOutY, 0}, {true, MouseLeftUp, kInX, kInY, 0}}},
    {"PressFramesRelease",
     {{true, MouseLeftDown, kInX, kInY, 0},
      {false, 0, kInX, kInY, 0},
      {false, 0, kOutX, kOutY, 0},
      {true, MouseRightDown, kInX, kInY, 0},
      {true, MouseLeftUp, kInX, kInY, 1},
      {true, MouseLeftUp, kInX, kInY, 0}}},
    {"ReleaseOutsideCancels",
     {{true, MouseLeftDown, kInX, kInY, 0}, {true, MouseLeftUp, kOutX, kOutY, 0}, {true, MouseLeftUp, kInX, kInY, 0}}},
    {"DoubleClickInside",
     {{true, MouseLeftDoubleClick, kInX, kInY, 0}, {true, MouseLeftUpAfterDoubleClick, kInX, kInY, 1}}},
    // Strictly inside: the edge is outside.
    {"OnTheEdge", {{true, MouseLeftDown, 0.4515f, kInY, 0}, {true, MouseLeftUp, 0.4515f, kInY, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadingButton, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST(LoadingButtonArming, AnUnarmedButtonTakesNoPress) {
    OverlayScreen overlay;
    EXPECT_EQ(overlay.HandleButtonEvent(true, MouseLeftDown, kInX, kInY), 0);
    // The press must not even be remembered, or the release that follows could complete a click.
    EXPECT_EQ(overlay.buttonPressed, 0);
    EXPECT_EQ(overlay.HandleButtonEvent(true, MouseLeftUp, kInX, kInY), 0);
}

// The row centres of the menu and a point off it.
constexpr float kRowX = 0.5f;
// Rows are 0.05416 high and start at 0.3584, so the centres are about 0.3855, 0.4396 and 0.4938.
float RowY(int row) { return 0.3584f + 0.05416f * (static_cast<float>(row) + 0.5f); }

// An input with nothing pressed. Tests also use it as the frame in which a key or button is let
// go.
MenuInput Pointer(float x, float y) {
    MenuInput input;
    input.pointerX = x;
    input.pointerY = y;
    return input;
}

TEST(InGameMenu, RowsAreHitStrictlyInside) {
    EXPECT_EQ(MenuRowAt(kRowX, RowY(0)), 0);
    EXPECT_EQ(MenuRowAt(kRowX, RowY(1)), 1);
    EXPECT_EQ(MenuRowAt(kRowX, RowY(2)), 2);
    // Half a row below the last one, which ends near 0.5209.
    EXPECT_EQ(MenuRowAt(kRowX, 0.3584f + 0.05416f * 3.5f), -1);
    EXPECT_EQ(MenuRowAt(0.2718f, RowY(1)), -1);
    EXPECT_EQ(MenuRowAt(0.7233f, RowY(1)), -1);
    EXPECT_EQ(MenuRowAt(0.2719f, RowY(1)), 1);
    // The top edge itself belongs to no row, just as the side edges don't.
    EXPECT_EQ(MenuRowAt(kRowX, 0.3584f), -1);
    // The screen's centre lies on the quit row.
    EXPECT_EQ(MenuRowAt(0.5f, 0.5f), 2);
}

// The pointer rests at (0.1, 0.1), off every row, so only the keys change the selection. The first
// press selects row 0, and each further move needs a frame with the arrow released in between.
TEST(InGameMenu, AHeldArrowMovesOneRow) {
    MenuState state;
    MenuInput down = Pointer(0.1f, 0.1f);
    down.down = true;
    for (int frame = 0; frame < 20; ++frame) EXPECT_EQ(StepMenu(state, down), MenuNothing);
    EXPECT_EQ(state.selection, 0);
    StepMenu(state, Pointer(0.1f, 0.1f));
    for (int frame = 0; frame < 5; ++frame) StepMenu(state, down);
    EXPECT_EQ(state.selection, 1);
    StepMenu(state, Pointer(0.1f, 0.1f));
    StepMenu(state, down);
    StepMenu(state, Pointer(0.1f, 0.1f));
    StepMenu(state, down);
    EXPECT_EQ(state.selection, 2);  // not past the last row
    MenuInput up = Pointer(0.1f, 0.1f);
    up.up = true;
    StepMenu(state, Pointer(0.1f, 0.1f));
    StepMenu(state, up);
    EXPECT_EQ(state.selection, 1);
    MenuInput enter = Pointer(0.1f, 0.1f);
    enter.enter = true;
    // The keyboard's selection is row 1, and Return gives that row's choice.
    EXPECT_EQ(StepMenu(state, enter), MenuRestart);
}

TEST(InGameMenu, OnlyAPointerMoveInBothAxesLeavesKeyboardMode) {
    MenuState state;
    MenuInput down = Pointer(0.5f, RowY(0));
    down.down = true;
    StepMenu(state, down);
    ASSERT_EQ(state.keyboardMode, 1);
    ASSERT_EQ(state.selection, 0);
    // Along x only, then along y only: still the keyboard's selection.
    StepMenu(state, Pointer(0.52f, RowY(0)));
    // Each step is compared with the pointer of the step before: first only x changes, then only
    // y. Row 2 is now under the pointer, yet row 0 stays selected.
    StepMenu(state, Pointer(0.52f, RowY(2)));
    EXPECT_EQ(state.keyboardMode, 1);
    EXPECT_EQ(state.selection, 0);
    // Both at once: the row under the pointer.
    StepMenu(state, Pointer(0.5f, RowY(1)));
    // From (0.52, row 2) to (0.5, row 1) both axes differ, which hands the selection back to the
    // pointer.
    EXPECT_EQ(state.keyboardMode, 0);
    EXPECT_EQ(state.selection, 1);
    MenuInput enter = Pointer(0.5f, RowY(1));
    enter.enter = true;
    EXPECT_EQ(StepMenu(state, enter), MenuNothing);  // Return counts in keyboard mode only
}

TEST(InGameMenu, TheLeftButtonChoosesTheRowOnceReleasedAfterOpening) {
    MenuState state;
    // A new MenuState has seen no release yet, so a button that is already down can't choose the
    // row it happens to be on.
    MenuInput held = Pointer(0.5f, RowY(2));
    held.leftHeld = true;
    // Still held from the battle: ignored until let go.
    EXPECT_EQ(StepMenu(state, held), MenuNothing);
    EXPECT_EQ(StepMenu(state, held), MenuNothing);
    // This frame with the button up is what arms it; the next press on row 2 then quits.
    EXPECT_EQ(StepMenu(state, Pointer(0.5f, RowY(2))), MenuNothing);
    EXPECT_EQ(StepMenu(state, held), MenuQuit);
    // Off the rows the button gives -1.
    held.pointerY = 0.9f;
    EXPECT_EQ(StepMenu(state, held), MenuNothing);
    // Opening the menu again asks for a release again.
    state.leftReleased = 0;
    held.pointerY = RowY(0);
    // The pointer is on a row again, so only the cleared leftReleased keeps the button from
    // choosing it.
    EXPECT_EQ(StepMenu(state, held), MenuNothing);
}

TEST(InGameMenu, EscapeAsksForContinueOnceReleased) {
    MenuState state;
    MenuInput escape = Pointer(0.1f, 0.1f);
    escape.escape = true;
    EXPECT_EQ(StepMenu(state, escape), MenuEscape);
}

class MenuChoices : public BattleFolderTest {};

TEST_F(MenuChoices, ContinueRestoresTheModesAndQuitKeepsThePause) {
    WriteCampaign("1", {"uno"});
    WriteLevel("uno", "Time=30\n");
    ASSERT_EQ(ReadLevelSetup(), "");
    MissionState& s = TheMissionState;
    s.menuOpen = 1;
    s.paused = 1;
    // These stand for what a pause keeps. Continue copies them back to the current camera mode and
    // return mode.
    s.savedCameraMode = 3;
    s.savedReturnMode = 2;
    // MenuNothing is the result of most frames and has to leave the menu open.
    ApplyMenuChoice(MenuNothing);
    EXPECT_EQ(s.menuOpen, 1);
    ApplyMenuChoice(MenuContinue);
    EXPECT_EQ(s.menuOpen, 0);
    EXPECT_EQ(s.paused, 0);
    EXPECT_EQ(s.cameraMode, 3);
    EXPECT_EQ(s.machineGunReturnMode, 2);
    EXPECT_EQ(s.menuCooldown, kMenuCooldownMs);
    // A locked pause outlasts the menu.
    s.menuOpen = s.paused = s.pauseLock = 1;
    // The menu still closes on a locked pause, but the mission doesn't resume.
    ApplyMenuChoice(MenuContinue);
    EXPECT_EQ(s.paused, 1);
    // Restart starts the level again.
    s.menuOpen = 1;
    // A changed limit that only a real restart puts right: the level's file says 30. The restart
    // also lifts the pause that was locked just above.
    s.timeLimit = 3;
    ApplyMenuChoice(MenuRestart);
    EXPECT_EQ(s.timeLimit, 30);
    EXPECT_EQ(s.paused, 0);
    s.menuOpen = 1;
    s.paused = 1;
    // Quitting sets the quit flag and closes the menu but leaves the mission paused, so it doesn't
    // run on.
    ApplyMenuChoice(MenuQuit);
    EXPECT_EQ(s.quit, 1);
    EXPECT_EQ(s.menuOpen, 0);
    EXPECT_EQ(s.paused, 1);
}

}  // namespace
