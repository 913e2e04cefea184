// The main window procedure: mouse messages into the event ring and the
// mouse state, keys and characters into the keyboard ring, cursor requests,
// and the screen-saver switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/kernel.h"
#include "platform/window.h"

namespace {

// Sets up the globals that MainWindowProc writes to, the mouse ring and state and TheKeyboard, and
// calls the procedure directly, so most tests need no window or message loop.
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMouseInput();
        TheKeyboard = new Keyboard;
    }
    // Each InitMouseInput is matched by one deletion of InputLock, here or in Reset.
    void TearDown() override {
        delete TheKeyboard;
        TheKeyboard = nullptr;
        DeleteCriticalSection(&InputLock);
    }
    // Starts the mouse side afresh within a test, for loops whose cases must not see each other's
    // buttons. The old lock goes first because InitMouseInput sets it up again. The keyboard ring
    // is left as it is.
    void Reset() {
        DeleteCriticalSection(&InputLock);
        InitMouseInput();
    }
    // Each message sent this way must be answered with 0. The null window is enough for these
    // messages.
    void Send(UINT message, WPARAM wParam, LPARAM lParam = MAKELPARAM(10, 20)) {
        EXPECT_EQ(MainWindowProc(nullptr, message, wParam, lParam), 0);
    }
    // Empties the ring, oldest event first, so a second call returns only what was queued since.
    std::vector<MouseEvent> PopAll() {
        std::vector<MouseEvent> events;
        MouseEvent event;
        while (PopMouseEvent(&event)) events.push_back(event);
        return events;
    }
    MouseState State() {
        MouseState state;
        GetMouseState(&state);
        return state;
    }
    // Stops at the 0 that means an empty ring, and leaves the ring empty for the next check.
    std::vector<uint8_t> Characters() {
        std::vector<uint8_t> characters;
        while (uint8_t character = TheKeyboard->PopChar()) characters.push_back(character);
        return characters;
    }
};

// Brings the cursor's display count to 0.
void CursorCountToZero() {
    // ShowCursor only reports the count by changing it, so the first call may overshoot; the loops
    // then step it back to exactly 0 from either side.
    int count = ShowCursor(TRUE);
    while (count > 0) count = ShowCursor(FALSE);
    while (count < 0) count = ShowCursor(TRUE);
}

}  // namespace

TEST_F(WindowProcTest, ButtonMessagesQueueTheirCodesAndButtons) {
    struct Case {
        UINT message;
        WPARAM key_state;
        uint16_t code;
        uint8_t buttons;  // of the event
        uint8_t held;  // MouseState buttons after it, from none held
    };
    const WPARAM all = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_CONTROL | MK_SHIFT;
    // In the buttons, control is 1, shift 2, left 4, right 8 and middle 16. An event takes them
    // from the key state, so left with control gives 5, and all five give 31. A release leaves out
    // its own button: 31 - 4 is 27 for the left one. The held state changes only by the message's
    // own button, which is why a left press with everything down still gives 4.
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 1, 4, 4},
        {WM_LBUTTONDOWN, all, 1, 31, 4},
        {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, 8, 5, 4},
        {WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT, 256, 10, 0},
        {WM_LBUTTONUP, all, 256, 27, 0},  // a release never carries its own button
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, 2, 12, 8},
        {WM_RBUTTONDOWN, all, 2, 31, 8},
        {WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, 16, 10, 8},
        {WM_RBUTTONUP, MK_MBUTTON | MK_CONTROL, 512, 17, 0},
        {WM_RBUTTONUP, all, 512, 23, 0},
        {WM_MBUTTONDOWN, MK_MBUTTON | MK_RBUTTON, 4, 24, 16},
        {WM_MBUTTONDOWN, all, 4, 31, 16},
        {WM_MBUTTONDBLCLK, MK_MBUTTON, 32, 16, 16},
        {WM_MBUTTONUP, MK_LBUTTON | MK_SHIFT, 1024, 6, 0},
        {WM_MBUTTONUP, all, 1024, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << std::hex << c.message << " key state " << c.key_state);
        Reset();
        // Negative coordinates tell the two extensions apart: -5 becomes 65536 - 5 = 65531 in x,
        // while y stays -7.
        Send(c.message, c.key_state, MAKELPARAM(-5, -7));
        std::vector<MouseEvent> events = PopAll();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, c.code);
        EXPECT_EQ(events[0].buttons, c.buttons);
        EXPECT_EQ(events[0].x, 65531);  // the low word, zero-extended
        EXPECT_EQ(events[0].y, -7);  // the high word, sign-extended
        EXPECT_EQ(State().buttons, c.held);
    }
}

// The ring holds three events. A fourth is dropped, but the state is updated regardless: the
// middle press takes it from 8 to 8 + 16 = 24 although its event is lost.
TEST_F(WindowProcTest, FourClicksThreeWaitAndTheStateFollowsAll) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_EQ(State().buttons, 4);
    Send(WM_LBUTTONUP, 0);
    EXPECT_EQ(State().buttons, 0);
    Send(WM_RBUTTONDOWN, MK_RBUTTON);
    EXPECT_EQ(State().buttons, 8);
    Send(WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON);  // the ring is full: dropped
    EXPECT_EQ(State().buttons, 24);
    std::vector<MouseEvent> events = PopAll();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, 1);
    EXPECT_EQ(events[1].code, 256);
    EXPECT_EQ(events[2].code, 2);
    // Room again.
    Send(WM_MBUTTONUP, MK_RBUTTON);
    events = PopAll();
    ASSERT_EQ(events.size(), 1u);
    // The release clears only the middle bit, 24 - 16 = 8, so the right button stays held.
    EXPECT_EQ(events[0].code, 1024);
    EXPECT_EQ(State().buttons, 8);
}

// A double click changes the code of that button's releases, and the change lasts over repeated
// releases until a single press ends it. For the left button the sequence is 1, 256, 8, 2048,
// 2048, 1, 256.
TEST_F(WindowProcTest, ReleasesAfterADoubleClickUntilTheNextSinglePress) {
    struct Case {
        UINT down, up, double_click;
        WPARAM own;
        uint16_t down_code, up_code, double_code, up_after_double_code;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, 1, 256, 8, 2048},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, 2, 512, 16, 4096},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, 4, 1024, 32, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.down_code);
        std::vector<uint16_t> codes;
        // Drains the ring after each message, since the seven events of a case would not fit in it
        // together.
        auto send = [&](UINT message, WPARAM key_state) {
            Send(message, key_state);
            for (const MouseEvent& event : PopAll()) codes.push_back(event.code);
        };
        send(c.down, c.own);
        send(c.up, 0);
        send(c.double_click, c.own);
        send(c.up, 0);
        send(c.up, 0);
        send(c.down, c.own);
        send(c.up, 0);
        const std::vector<uint16_t> expected = {c.down_code,           c.up_code, c.double_code, c.up_after_double_code,
                                                c.up_after_double_code, c.down_code, c.up_code};
        EXPECT_EQ(codes, expected);
    }
    // A double click of one button leaves the others' releases alone.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON);
    // The right button's last press was a single one, so its release must still be 512 and not
    // 4096.
    Send(WM_RBUTTONUP, MK_LBUTTON);
    std::vector<MouseEvent> events = PopAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, 512);
}

TEST_F(WindowProcTest, AnEmptyRingGivesZeroAndAZeroRecord) {
    MouseEvent event;
    // Filled with a nonzero pattern, so the comparison proves that the entire record was cleared,
    // padding included.
    memset(&event, 0x5A, sizeof(event));
    EXPECT_EQ(PopMouseEvent(&event), 0u);
    MouseEvent zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&event, &zero, sizeof(event)), 0);
}

TEST_F(WindowProcTest, MovesAndWheelTurnsSetTheState) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    // The left press left 4 in the state, but the move's key state has no left button, so the 4
    // disappears: moves replace the buttons, while presses and releases change one bit.
    Send(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(3, 4));
    MouseState state = State();
    EXPECT_EQ(state.x, 3);
    EXPECT_EQ(state.y, 4);
    EXPECT_EQ(state.buttons, 8 | 1 | 2);  // rebuilt from the message
    EXPECT_EQ(state.wheel, 0);
    // The wheel message carries the keys in the low word and the signed turn in the high word. The
    // x of 70000 does not fit in 16 bits and arrives as 70000 - 65536 = 4464.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_MBUTTON, -WHEEL_DELTA), MAKELPARAM(70000, -2));
    state = State();
    EXPECT_EQ(state.wheel, -120);  // one notch toward the user
    EXPECT_EQ(state.x, 70000 & 0xFFFF);
    EXPECT_EQ(state.y, -2);
    EXPECT_EQ(state.buttons, 16);
    // Two notches the other way: -120 + 240 = 120, and the move after it must not disturb the
    // total.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA));
    Send(WM_MOUSEMOVE, 0);
    EXPECT_EQ(State().wheel, 120);  // a total, never reset
    EXPECT_EQ(PopAll().size(), 1u);  // moves and wheel turns queue nothing
}

TEST_F(WindowProcTest, KeysAndCharactersIntoTheKeyboardRing) {
    // A letter queues nothing on its key message; its character arrives separately as WM_CHAR.
    Send(WM_KEYDOWN, 'A', 0x001E0001);
    EXPECT_TRUE(Characters().empty());
    struct Case {
        WPARAM key;
        uint8_t code;
    };
    // Function keys map to 13 plus their number, so F5 is 18. None of these codes is 8, 13 or 27,
    // which the ring receives as characters for backspace, return and escape. F10 is absent
    // because it carries the cursor requests.
    const Case cases[] = {
        {VK_INSERT, 1}, {VK_DELETE, 2}, {VK_PRIOR, 3}, {VK_NEXT, 4}, {VK_HOME, 5},  {VK_END, 6},
        {VK_F1, 14},    {VK_F2, 15},    {VK_F5, 18},   {VK_F9, 22},  {VK_F11, 24},  {VK_F12, 25},
        {VK_UP, 26},    {VK_LEFT, 28},  {VK_RIGHT, 29}, {VK_DOWN, 30},
    };
    for (const Case& c : cases) {
        Send(WM_KEYDOWN, c.key, 0x00010001);
        EXPECT_EQ(Characters(), std::vector<uint8_t>{c.code}) << "virtual key " << c.key;
    }
    // Return, backspace, escape and space also produce WM_CHAR, so queueing them here would
    // deliver them twice.
    for (WPARAM key : {VK_RETURN, VK_BACK, VK_ESCAPE, VK_SPACE, VK_NUMPAD0, VK_F13, VK_SHIFT}) {
        Send(WM_KEYDOWN, key, 0x00010001);
    }
    // F1 pressed with Alt arrives as a system key and must not queue the code 14.
    Send(WM_SYSKEYDOWN, VK_F1, 0x203B0001);
    EXPECT_TRUE(Characters().empty());
    for (WPARAM character : {8, 13, 27, 99, 233}) Send(WM_CHAR, character, 1);
    EXPECT_EQ(Characters(), (std::vector<uint8_t>{8, 13, 27, 99, 233}));
}

// An F10 key message with lParam 0 asks to hide the cursor and any other value used here, 1, to
// show it. Both change the count at least once, even when it is already on the wanted side.
TEST_F(WindowProcTest, CursorRequestsHideUntilBelowZeroAndShowUntilZero) {
    CursorCountToZero();
    Send(WM_KEYDOWN, VK_F10, 0);
    Send(WM_KEYDOWN, VK_F10, 0);
    EXPECT_TRUE(Characters().empty());
    // Each probe changes the count by one and the next call undoes it, so the requests are
    // measured without disturbing them.
    EXPECT_EQ(ShowCursor(TRUE), -1);  // two hide requests from 0 left -2
    EXPECT_EQ(ShowCursor(FALSE), -2);
    Send(WM_KEYDOWN, VK_F10, 1);
    EXPECT_EQ(ShowCursor(FALSE), -1);  // one show request brought it to 0
    EXPECT_EQ(ShowCursor(TRUE), 0);

    EXPECT_EQ(ForceHideCursor(), -1);
    EXPECT_EQ(ForceShowCursor(), 0);
    ShowCursor(TRUE);
    ShowCursor(TRUE);
    EXPECT_EQ(ForceShowCursor(), 3);  // always at least once
    // Counts down 3, 2, 1, 0, -1: one call hides the cursor however often it was shown.
    EXPECT_EQ(ForceHideCursor(), -1);
    EXPECT_EQ(ForceShowCursor(), 0);
}

// DisableScreenSaver records the setting before switching it off, and RestoreScreenSaver acts on
// that record, so the two must be called in this order. Both starting settings are tried.
TEST_F(WindowProcTest, ScreenSaverIsSwitchedOffOnlyWhenItWasOn) {
    BOOL active = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0));
    DisableScreenSaver();
    EXPECT_EQ(ScreenSaverWasActive, 1u);
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_FALSE(active);
    RestoreScreenSaver();
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_TRUE(active);

    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0));
    DisableScreenSaver();
    EXPECT_EQ(ScreenSaverWasActive, 0u);
    RestoreScreenSaver();
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_FALSE(active);  // it was off: it stays off
}

TEST_F(WindowProcTest, CursorRequestsArePostedToTheMainWindow) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = MainWindowProc;
    window_class.lpszClassName = "engine shell test window";
    ASSERT_NE(RegisterClassA(&window_class), 0);
    MainWindow = CreateWindowExA(0, "engine shell test window", "Engine Shell Test", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(MainWindow, nullptr);
    MSG msg;
    // Removes whatever creating the window has queued, so that the next two messages are the
    // requests, in the order they were made.
    while (PeekMessageA(&msg, MainWindow, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(RequestHideCursor());
    EXPECT_TRUE(RequestShowCursor());
    // The messages are taken out but not dispatched, so MainWindowProc does not act on them and
    // the cursor count stays as it was.
    ASSERT_TRUE(PeekMessageA(&msg, MainWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, VK_F10);
    EXPECT_EQ(msg.lParam, 0);
    ASSERT_TRUE(PeekMessageA(&msg, MainWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 1);
    // Clears the global so that later tests do not post to this window.
    MainWindow = nullptr;
}

// Every x86-64 processor, the only kind this is built for, has the counter:
// the start-up probe must always pass, so that no machine is ever refused.
TEST(ShellStart, TheTimeStampCounterIsAlwaysThere) { EXPECT_EQ(HasTimeStampCounter(), 1u); }

namespace {

constexpr char kLockedSurfaceQuestion[] =
    "Error: The application has detected a problem with DirectDraw\n"
    "and there is chance that if you return to the application\n"
    "it will hang the system.\n"
    "Continue at your own risk. Exit?\n";

// The tests hold a surface lock on the display's render target; it is let
// go at the end.
class ActivationQuestion : public ::testing::Test {
protected:
    // TheDisplay is global, and this runs even when a test fails, so a lock flag cannot leak into
    // the next test.
    void TearDown() override { TheDisplay.render_target_locked = 0; }
};

}  // namespace

TEST_F(ActivationQuestion, OnlyALeaveWhileASurfaceIsLockedAsksIt) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MainWindowProc(nullptr, WM_ACTIVATEAPP, FALSE, 0), 0);  // no lock held
    TheDisplay.render_target_locked = 1;
    // The lock is held now, but activation alone must not ask; the question needs both a held lock
    // and a leave.
    EXPECT_EQ(MainWindowProc(nullptr, WM_ACTIVATEAPP, TRUE, 0), 0);  // coming back
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Nobody can answer headless, so the box takes its default button, Yes:
// the program ends at once with exit code 0.
TEST_F(ActivationQuestion, LeavingWithALockHeldAsksAndTheDefaultYesQuits) {
    // In this style the child process runs the test again from its start, so the lock set on the
    // next line is also held there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TheDisplay.render_target_locked = 1;
    EXPECT_EXIT(
        {
            MainWindowProc(nullptr, WM_ACTIVATEAPP, FALSE, 0);
            fputs("still running\n", stderr);
            _exit(1);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr(kLockedSurfaceQuestion),
                         ::testing::Not(::testing::HasSubstr("still running"))));
}
