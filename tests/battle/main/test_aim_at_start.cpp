// The aim at every start of the level, and the in-game menu opened on
// "continue", played in process on the sample campaign's missions through
// the frame loop's own steps.
#include <gtest/gtest.h>

#include "PlayedViews.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "platform/dinput.h"

namespace {

using namespace played_views;

class AimAtStart : public PlayedViews {};

}  // namespace

// The night run lost by its time, and tried again with Space once the
// failure screen has waited, the pointer moved about meanwhile (nothing puts
// it back while the game stands): the new attempt starts with the aim level
// and ahead, and it stays there.
TEST_F(AimAtStart, TheAttemptThatSpaceStartsAfterAFailureAimsLevelAndAhead) {
    ASSERT_NO_FATAL_FAILURE(Start(4));
    // Its 30 s limit but for the last second.
    TheMissionState.timeLimit = 1;
    Play(kFramesPerSecond + 2);
    ASSERT_EQ(TheMissionState.failed, 1);
    ASSERT_EQ(TheMissionState.paused, 1);
    // The failure waits two seconds before Space counts.
    Play(2 * kFramesPerSecond);
    MovePointer(330, 470);
    Play(1);
    Type(' ');
    Play(1);
    ASSERT_EQ(TheMissionState.paused, 0) << "a new attempt";
    ASSERT_EQ(TheMissionState.endReached, 0);
    for (int frame = 0; frame < kFramesPerSecond; ++frame) {
        Play(1);
        EXPECT_EQ(TheMissionState.aimYaw, 0.0f) << "frame " << frame;
        EXPECT_EQ(TheMissionState.aimPitch, 0.0f) << "frame " << frame;
    }
    EXPECT_EQ(Player().gunElevation, 0.0f);
}

// Escape opens the menu with the pointer in the middle of the screen, which
// lies in the quit row: the menu puts the pointer on "CONTINUE", so that the
// row highlighted is continue and a click without a move keeps the mission,
// the aim as it was. Opened again after the arrows chose a row, the menu
// keeps the arrows' row: putting the pointer there is no move of the
// player's.
TEST_F(AimAtStart, TheMenuOpensOnContinueAndAClickThereKeepsTheMission) {
    Play(kFramesPerSecond);
    const Aim before = CurrentAim(Player());
    PressEscape();
    Play(1);
    ASSERT_EQ(TheMissionState.menuOpen, 1);
    EXPECT_EQ(TheMenuState.selection, MenuContinue);
    EXPECT_EQ(TheMenuState.keyboardMode, 0);
    SetButtons(MouseButtonLeft);
    Play(1);
    SetButtons(0);
    EXPECT_EQ(TheMissionState.menuOpen, 0);
    EXPECT_EQ(TheMissionState.quit, 0);
    EXPECT_EQ(TheMissionState.paused, 0);
    for (int frame = 0; frame < kFramesPerSecond; ++frame) {
        Play(1);
        EXPECT_TRUE(SameAim(CurrentAim(Player()), before)) << "frame " << frame;
    }

    // The pointer moved onto the first row, then the down arrow: restart,
    // chosen by the keys; Escape leaves the menu.
    PressEscape();
    Play(1);
    MovePointer(330, 190);
    Play(1);
    held_ = {DIK_DOWN};
    Play(1);
    held_.clear();
    ASSERT_EQ(TheMenuState.keyboardMode, 1);
    ASSERT_EQ(TheMenuState.selection, MenuRestart);
    PressEscape();
    Play(1);
    ASSERT_EQ(TheMissionState.menuOpen, 0);
    Play(kFramesPerSecond);
    PressEscape();
    Play(1);
    ASSERT_EQ(TheMissionState.menuOpen, 1);
    EXPECT_EQ(TheMenuState.keyboardMode, 1);
    EXPECT_EQ(TheMenuState.selection, MenuRestart);
}
