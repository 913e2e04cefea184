// The frame loop's own steps: the input read from the devices (Escape, the
// menu's cooldown, the typed keys and mouse events), Ctrl+R, the mission
// clock and the menu's pause.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "battle/frame/frame_test_support.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/dinput.h"
#include "platform/kernel.h"
#include "support/ScriptedInputDevice.h"

namespace {

using FakeDevice = test_support::ScriptedInputDevice;

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBattleState();
        savedKeyboard_ = TheKeyboard;
        TheKeyboard = &keyboard_;
        InitMouseInput();
        TheDisplay.frame_time = 100;
    }
    void TearDown() override {
        keyboard_.device = nullptr;
        mouse_.device = nullptr;
        TheKeyboard = savedKeyboard_;
        TheDisplay.frame_time = 0;
        DeleteCriticalSection(&InputLock);
        ResetBattleState();
    }

    Keyboard keyboard_;
    Mouse mouse_;
    Keyboard* savedKeyboard_ = nullptr;
};

TEST_F(FrameLoop, EscapeHeldOpensTheMenuOnceAndTheFrameWaitsForItsRelease) {
    FakeDevice device([](int read, void* data) {
        if (read < 40) static_cast<uint8_t*>(data)[DIK_ESCAPE] = 0x80;
    });
    keyboard_.device = &device;
    TheMenuState.leftReleased = 1;
    ReadFrameInput();
    EXPECT_EQ(TheMissionState.menuOpen, 1);
    // The first read saw it, and the wait read on until it was let go.
    EXPECT_EQ(device.reads, 41);
    EXPECT_EQ(TheMenuState.leftReleased, 0);
    // Open, the menu is not opened again, and the keyboard is left to it.
    TheMenuState.leftReleased = 1;
    ReadFrameInput();
    EXPECT_EQ(device.reads, 41);
    EXPECT_EQ(TheMenuState.leftReleased, 1);
}

TEST_F(FrameLoop, AfterTheMenuAHeldClickDoesNotCountForHalfASecond) {
    FakeDevice device([](int, void* data) { static_cast<DIMOUSESTATE*>(data)->rgbButtons[0] = 0x80; });
    mouse_.device = &device;
    TheBattle.mouse = &mouse_;
    TheMissionState.menuOpen = 1;
    ApplyMenuChoice(MenuContinue);
    EXPECT_EQ(TheMissionState.menuOpen, 0);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(ReadFrameInput().motion.buttons, 0u) << frame;
    }
    EXPECT_EQ(TheMissionState.menuCooldown, 0);
    EXPECT_EQ(ReadFrameInput().motion.buttons, kLeftButtonBit);
    TheBattle.mouse = nullptr;
}

TEST_F(FrameLoop, TheInputTakesEveryTypedKeyAndMouseEvent) {
    for (uint8_t c : {uint8_t('p'), uint8_t(KeyInsert), uint8_t(' ')}) keyboard_.PushChar(c);
    EnterCriticalSection(&InputLock);
    InputEventRing.slots[0] = MouseEvent{10, 20, MouseLeftDown, MouseButtonLeft};
    InputEventRing.slots[1] = MouseEvent{11, 21, MouseLeftUp, 0};
    InputEventRing.write = 2;
    InputEventRing.state.x = 300;
    InputEventRing.state.y = 200;
    LeaveCriticalSection(&InputLock);
    const FrameInput input = ReadFrameInput();
    EXPECT_EQ(input.typed, (std::vector<uint8_t>{'p', KeyInsert, ' '}));
    ASSERT_EQ(input.events.size(), 2u);
    EXPECT_EQ(input.events[0].code, MouseLeftDown);
    EXPECT_EQ(input.events[1].x, 11);
    EXPECT_EQ(input.cursor.x, 300);
    EXPECT_EQ(input.cursor.y, 200);
    // A failed mouse read gives no motion.
    EXPECT_EQ(input.motion.buttons, 0u);
    EXPECT_EQ(keyboard_.PopChar(), 0);
}

TEST_F(FrameLoop, TheMenuKeepsTheViewsOfAPauseThatCameFirst) {
    MissionState& s = TheMissionState;
    // Paused by "P" in view 3; the paused frames orbit in view 1.
    s.cameraMode = CameraVehicle3;
    s.paused = 1;
    s.savedCameraMode = CameraVehicle3;
    s.cameraMode = CameraVehicle1;
    s.menuOpen = 1;
    for (int frame = 0; frame < 3; ++frame) PauseForMenu(s);
    ApplyMenuChoice(MenuContinue);
    EXPECT_EQ(s.cameraMode, CameraVehicle3);
    EXPECT_EQ(s.paused, 0);
    // Opened on a running game in the machine-gun view: its views are kept
    // on the first frame, whatever the orbit does to the mode after.
    s.cameraMode = CameraMachineGun;
    s.machineGunReturnMode = CameraVehicle2;
    s.menuOpen = 1;
    PauseForMenu(s);
    EXPECT_EQ(s.paused, 1);
    s.cameraMode = CameraVehicle1;
    s.machineGunReturnMode = 0;
    PauseForMenu(s);
    PauseForMenu(s);
    ApplyMenuChoice(MenuContinue);
    EXPECT_EQ(s.cameraMode, CameraMachineGun);
    EXPECT_EQ(s.machineGunReturnMode, CameraVehicle2);
    EXPECT_EQ(s.paused, 0);
    // After a mission's end the menu's continue leaves the game paused.
    s.paused = s.pauseLock = 1;
    s.menuOpen = 1;
    PauseForMenu(s);
    ApplyMenuChoice(MenuContinue);
    EXPECT_EQ(s.paused, 1);
    EXPECT_EQ(s.menuCooldown, kMenuCooldownMs);
}

TEST_F(FrameLoop, AMinuteAndAHalfRunsOutAfterNinetySecondsOfPlayButNotWhilePaused) {
    MissionState& s = TheMissionState;
    s.timeLimit = 90;
    s.timePool = 1000;
    int frames = 0;
    while (s.timeLimit > 0 && frames < 2000) {
        RunMissionClock(s, 100);
        ++frames;
        if (frames == 100) {
            // Paused for a minute: the clock stands.
            s.paused = 1;
            for (int paused = 0; paused < 600; ++paused) RunMissionClock(s, 100);
            s.paused = 0;
            EXPECT_EQ(s.timeLimit, 81);
        }
    }
    // The pool must go below 0 for the last second to go: 90 s and one frame.
    EXPECT_EQ(frames, 901);
    EXPECT_EQ(s.timeLimit, 0);
    RunMissionClock(s, 100);
    EXPECT_EQ(s.timeLimit, 0);
}

TEST_F(FrameLoop, TheClockTakesWholeSecondsAndNeverGoesBelowZero) {
    struct Case {
        int32_t limit, pool, dt, limitAfter, poolAfter;
    };
    const Case cases[] = {
        {10, 50, 100, 9, 950},     {10, 0, 1, 9, 999},       {10, 1000, 100, 10, 900},
        {-1, 1000, 100, -1, 1000},  // no limit
        {-5, 1000, 1001, 0, 999},  // below -1 runs the clock to 0
        {-2147483647 - 1, 0, 5, 0, 995}, {0, 0, 100, 0, 900},
    };
    for (const Case& c : cases) {
        MissionState s;
        s.timeLimit = c.limit;
        s.timePool = c.pool;
        RunMissionClock(s, c.dt);
        EXPECT_EQ(s.timeLimit, c.limitAfter) << c.limit << " " << c.pool;
        EXPECT_EQ(s.timePool, c.poolAfter) << c.limit << " " << c.pool;
    }
}

class FrameSteps : public frame_test::PlayerFrameTest {};

TEST_F(FrameSteps, CtrlRRestartsTheLevelOnEveryUnpausedFrameItIsHeld) {
    const FrameInput input = frame_test::CentredInput({DIK_LCONTROL, DIK_R});
    RunFrameSteps(input);
    EXPECT_EQ(sink_.restarts, 1);
    // The level without objectives is won in the first frame: paused now,
    // and held Ctrl+R waits.
    ASSERT_EQ(TheMissionState.paused, 1);
    RunFrameSteps(input);
    EXPECT_EQ(sink_.restarts, 1);
    TheMissionState.paused = 0;
    RunFrameSteps(input);
    EXPECT_EQ(sink_.restarts, 2);
    TheMissionState.paused = 0;
    RunFrameSteps(frame_test::CentredInput({DIK_R}));
    EXPECT_EQ(sink_.restarts, 2);
}

TEST_F(FrameSteps, AFrameWithAPlayersVehicleRunsItsControlsAndTheTypedKeys) {
    Vehicle* tank = AddVehicle(frame_test::kTank);
    FrameInput input = frame_test::CentredInput({DIK_UP});
    input.typed = {'2'};
    RunFrameSteps(input);
    EXPECT_EQ(tank->forward, 1);
    EXPECT_EQ(tank->shellKind, 1);
    EXPECT_EQ(sink_.cursorCentred, 1);
    // The mission logic ran: no objectives, so the mission is won.
    EXPECT_EQ(TheMissionState.outcome, OutcomeAccomplished);
    EXPECT_TRUE(sink_.Drew("MISSION ACCOMPLISHED"));
}

}  // namespace
