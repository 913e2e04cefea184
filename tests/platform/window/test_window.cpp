// The window layer with a real (offscreen) window on the test's first
// thread: the queue, desktop events through the translation, the cursor,
// metrics, the screen-saver switch and display modes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "input_devices.h"
#include "platform/window.h"
#include "window_internal.h"

namespace {

// Win32 leaves the numbers from 0x0400 up to the window classes, so this message cannot be
// mistaken for one of the system's, such as WM_CHAR.
constexpr UINT kUserMessage = 0x0400;

// The list lives in a function because the window procedure is a plain callback with no test
// object to write to. It has no lock: the tests fill and read it on the window's thread, and
// another thread looks at LastMoveDispatched instead.
std::vector<MSG>& Received() {
    static std::vector<MSG> received;
    return received;
}

// The last pointer move dispatched, for other threads to look at.
std::atomic<LPARAM> LastMoveDispatched{0};

// Records each message and handles none. It does not pass them on to DefWindowProcA, so a close
// request has no effect and the one window outlives the tests that send it.
LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) LastMoveDispatched = lParam;
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    Received().push_back(msg);
    return 0;
}

// Creates the window on the first call and returns the same one afterwards. The first call comes
// from SetUp, which makes the test's main thread the window's thread; the later calls from helper
// threads only read the handle.
HWND TestWindow() {
    static HWND window = [] {
        WNDCLASSA window_class{};
        window_class.style = CS_DBLCLKS;
        window_class.lpfnWndProc = TestWindowProc;
        window_class.lpszClassName = "platform test window";
        // The class must be registered before CreateWindowExA can find it by name. This is an
        // EXPECT because a fatal gtest assertion may only stand in a function that returns void,
        // and this lambda returns a handle.
        EXPECT_NE(RegisterClassA(&window_class), 0);
        return CreateWindowExA(0, "platform test window", "Platform Test", WS_POPUP | WS_VISIBLE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                               nullptr, nullptr);
    }();
    return window;
}

// SDL events name their window by this number, so each pushed event needs it to reach the test
// window.
Uint32 TestWindowId() { return SDL_GetWindowID(platform_internal::SdlWindowOf(TestWindow())); }

// Takes, translates and dispatches everything waiting.
void PumpAll() {
    // The null window filter takes messages for any window of this thread. The loop also runs
    // through whatever a message adds, such as the WM_CHAR that TranslateMessage queues, and ends
    // at the first empty look.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps until another thread that needs the window thread sets done.
void PumpUntil(const std::atomic<bool>& done) {
    // The loop sleeps instead of calling WaitMessage because setting done posts no message and so
    // would not end that wait.
    while (!done) {
        PumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The helper may have queued something after the loop's last pass and before it set done; this
    // takes that too.
    PumpAll();
}

// The tests share one window, one queue and one list of received messages. SetUp gives each a
// quiet start, and the Push helpers put raw SDL events in SDL's queue, where they stay until the
// test looks for messages.
class WindowTest : public ::testing::Test {
protected:
    // The order matters: creating the window and earlier tests may leave messages waiting, and
    // pumping them adds to the list. The list is therefore cleared last.
    void SetUp() override {
        ASSERT_NE(TestWindow(), nullptr);
        PumpAll();
        Received().clear();
    }

    // The key is reported with NumLock on, the state in which keypad digits stay digits.
    // SDL_PushEvent returns 1 when the event was queued and 0 when a filter dropped it, so the
    // check is for exactly 1.
    void PushKey(Uint32 type, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = TestWindowId();
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = KMOD_NUM;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    void PushWindowEvent(Uint8 which) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = TestWindowId();
        event.window.event = which;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // The position is in window pixels, as SDL reports it. Once a display mode is scaled to the
    // window this differs from the position the game sees.
    void PushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = TestWindowId();
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Leaves only the message numbers, so that a whole sequence can be compared at once, order and
    // count included.
    std::vector<UINT> ReceivedMessages() {
        std::vector<UINT> messages;
        for (const MSG& msg : Received()) messages.push_back(msg.message);
        return messages;
    }
};

}  // namespace

// The post comes 30 ms late, so that the window's thread has normally found its queue empty and
// gone to sleep in WaitMessage. If the post did not wake it, the test would hang.
TEST_F(WindowTest, APostFromAnotherThreadWakesWaitMessage) {
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(PostMessageA(TestWindow(), kUserMessage, 7, 8));
    });
    // WaitMessage may return for something other than the post, so the loop looks again after each
    // wake instead of trusting the first one.
    MSG msg;
    while (!PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE)) WaitMessage();
    poster.join();
    EXPECT_EQ(msg.message, kUserMessage);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, 8);
    EXPECT_EQ(msg.hwnd, TestWindow());
}

// Covers the rules around the queue: the quit message yields to posted messages and ignores the
// window filter, posts to bad targets fail without leaving anything behind, and each thread sees
// only its own queue.
TEST_F(WindowTest, QuitPassesAWindowFilterAndBadTargetsAreRefused) {
    PostMessageA(TestWindow(), kUserMessage, 1, 0);
    PostQuitMessage(3);
    MSG msg;
    // PM_NOREMOVE leaves the message in place, which is why the next call finds the same one and
    // only the third finds the quit.
    ASSERT_TRUE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kUserMessage);
    ASSERT_TRUE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE));
    // Quit was asked for with the filter set to the window, yet it comes through. It belongs to no
    // window, and its wParam is the 3 given to PostQuitMessage.
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE));

    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), kUserMessage, 0, 0));
    // In Win32 a null target means a message for the thread itself. This layer refuses it.
    EXPECT_FALSE(PostMessageA(nullptr, kUserMessage, 0, 0));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // nothing was queued

    PostMessageA(TestWindow(), kUserMessage, 2, 0);
    // Starts as TRUE so that the FALSE checked below can only have come from the call on the other
    // thread.
    BOOL elsewhere = TRUE;
    std::thread([&] { elsewhere = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); }).join();
    EXPECT_FALSE(elsewhere);  // no queue on that thread
    // The message that the other thread could not see is still here. Taking it also leaves the
    // queue empty.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, TranslatedCharacterComesBeforeAQueuedKeyUp) {
    // In lParam the low word is the repeat count, 1, and the next byte is the key's code, 0x1C,
    // which is the 28 of Enter. The key-up below adds the two top bits, which mark a key that was
    // down and is now released.
    PostMessageA(TestWindow(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(TestWindow(), WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    // TranslateMessage puts the character at the front of the queue. At the back it would arrive
    // after the key-up that is already waiting.
    EXPECT_TRUE(TranslateMessage(&msg));
    ASSERT_TRUE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, 13u);
    EXPECT_EQ(msg.lParam, 0x001C0001);
    ASSERT_TRUE(PeekMessageA(&msg, TestWindow(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYUP);

    // Only the message and key are changed; the window is still the one from the last message
    // taken. The messages are translated without being dispatched, so nothing but their characters
    // can reach the window.
    for (WPARAM key : {VK_BACK, VK_TAB, VK_ESCAPE}) {
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_TRUE(TranslateMessage(&msg));
    }
    // A letter gets its character from SDL's text event, so making one here as well would type it
    // twice.
    msg.wParam = 'A';
    EXPECT_FALSE(TranslateMessage(&msg));
    msg.message = WM_SYSKEYDOWN;
    msg.wParam = VK_RETURN;
    EXPECT_FALSE(TranslateMessage(&msg));
    PumpAll();
    // Each one went to the front, ahead of the one before.
    ASSERT_EQ(Received().size(), 3u);
    // The loop asked for 8, 9 and 27, so they come out reversed. The count of three also shows
    // that neither the letter nor the system key queued anything.
    EXPECT_EQ(Received()[0].wParam, 27u);
    EXPECT_EQ(Received()[1].wParam, 9u);
    EXPECT_EQ(Received()[2].wParam, 8u);
}

TEST_F(WindowTest, DesktopKeysAndTextBecomeMessages) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_PAGEUP);
    PushKey(SDL_KEYUP, SDL_SCANCODE_PAGEUP);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = TestWindowId();
    // The text is é as two UTF-8 bytes. It must arrive as one WM_CHAR with the single byte 0xE9.
    strcpy(text.text.text, "\xC3\xA9");
    SDL_PushEvent(&text);
    // Enter with Ctrl held types nothing, not even through TranslateMessage.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER);
    PumpAll();
    // Read against the pushes: Page Up down and up, the typed é, Ctrl down, Enter down and up with
    // no character between them, Ctrl up, then the keypad's Enter down followed by its character.
    const std::vector<UINT> expected = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_KEYDOWN, WM_KEYDOWN,
                                        WM_KEYUP,   WM_KEYUP, WM_KEYDOWN, WM_CHAR};
    ASSERT_EQ(ReceivedMessages(), expected);
    EXPECT_EQ(Received()[0].wParam, VK_PRIOR);
    // Page Up has code 201, or 0xC9. Its low seven bits, 0x49, go into the key-code byte and its
    // top bit becomes the extended-key flag, bit 24, which gives 0x01490001 with a repeat count of
    // 1.
    EXPECT_EQ(Received()[0].lParam, 0x01490001);
    EXPECT_EQ(Received()[2].wParam, 0xE9u);
    EXPECT_EQ(Received()[8].wParam, 13u);
    // Releases the key, so that it does not count as held in the tests that follow.
    PushKey(SDL_KEYUP, SDL_SCANCODE_KP_ENTER);
    PumpAll();
}

TEST_F(WindowTest, FocusAndMinimisingAreSentInsidePeekAndTheCloseRequestIsPosted) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    MSG msg;
    // Both events are handled inside this call, although it returns no message. Losing the focus
    // calls the window procedure directly, while minimising only changes the state that IsIconic
    // reads.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(ReceivedMessages(), std::vector<UINT>{WM_ACTIVATEAPP});
    EXPECT_EQ(Received()[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(platform_internal::InputDevicesForeground());
    EXPECT_TRUE(IsIconic(TestWindow()));
    // The window's thread is blocked in join during this call, so IsIconic has to answer without
    // any help from that thread.
    bool iconic_elsewhere = false;
    std::thread([&] { iconic_elsewhere = IsIconic(TestWindow()); }).join();
    EXPECT_TRUE(iconic_elsewhere);

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Queued, so that a loop can drop it; SDL_QUIT is ignored.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_SYSCOMMAND);
    EXPECT_EQ(msg.wParam, SC_CLOSE);
    EXPECT_EQ(msg.hwnd, TestWindow());
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(IsIconic(TestWindow()));
    EXPECT_TRUE(platform_internal::InputDevicesForeground());
    // The list still holds the message from losing the focus, so the new one is the second. The
    // close command is absent because it was taken from the queue but never dispatched.
    ASSERT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP}));
    EXPECT_EQ(Received()[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_FALSE(IsIconic(nullptr));
}

TEST_F(WindowTest, AltF4AndTheCloseCommandSendCloseAndClassesAreChecked) {
    // The two calls differ only in bit 29 of lParam, which says that Alt is held. Without it F4
    // does nothing; with it the close command follows.
    EXPECT_EQ(DefWindowProcA(TestWindow(), WM_SYSKEYDOWN, VK_F4, 0x003E0001), 0);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(DefWindowProcA(TestWindow(), WM_SYSKEYDOWN, VK_F4, 0x203E0001), 0);
    // Nothing was pumped, so DefWindowProcA must have called the window procedure directly rather
    // than posting.
    ASSERT_EQ(ReceivedMessages(), std::vector<UINT>{WM_SYSCOMMAND});
    EXPECT_EQ(Received()[0].wParam, SC_CLOSE);
    Received().clear();
    // A system command other than closing is swallowed: the window receives nothing for it.
    constexpr WPARAM kMinimizeCommand = 0xF020;
    EXPECT_EQ(DefWindowProcA(TestWindow(), WM_SYSCOMMAND, kMinimizeCommand, 0), 0);
    EXPECT_TRUE(Received().empty());
    // The low four bits are the system's own.
    EXPECT_EQ(DefWindowProcA(TestWindow(), WM_SYSCOMMAND, SC_CLOSE | 2, 0), 0);
    // SC_CLOSE with an extra low bit still counts as closing, so those bits are masked off before
    // the comparison. The test's window procedure ignores WM_CLOSE, which keeps the window for the
    // next tests.
    ASSERT_EQ(ReceivedMessages(), std::vector<UINT>{WM_CLOSE});

    WNDCLASSA window_class{};
    window_class.lpfnWndProc = TestWindowProc;
    window_class.lpszClassName = "PLATFORM TEST WINDOW";  // names ignore case
    EXPECT_EQ(RegisterClassA(&window_class), 0);
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
}

TEST_F(WindowTest, ShowCursorFromAnotherThreadRunsOnTheWindowThread) {
    // ShowCursor returns the count after its change, so one less is the count before it. The next
    // call takes the change back.
    const int start = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    // Bring the count to 0, visible.
    int count = start;
    while (count > 0) count = ShowCursor(FALSE);
    while (count < 0) count = ShowCursor(TRUE);
    // The pointer is visible whenever the count is 0 or more, and 0 is the edge that the checks
    // below cross.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    std::atomic<bool> done{false};
    int hidden = 0;
    std::thread hider([&] {
        hidden = ShowCursor(FALSE);
        done = true;
    });
    // The hiding has to run on the window's thread, which must therefore keep pumping. A plain
    // join here would leave both threads waiting for each other.
    PumpUntil(done);
    hider.join();
    EXPECT_EQ(hidden, -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // The count goes on below -1, so one ShowCursor(TRUE) is not enough: from -2 it gives -1,
    // still hidden, and only the second reaches 0.
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The move is dispatched by the time SetCursorPos returns on another thread,
// on the real clock too: a game that reads the pointer from its messages
// never reads the place it put the pointer away from.
TEST_F(WindowTest, SetCursorPosMovesAtOnceAndPostsOneMove) {
    std::atomic<bool> done{false};
    POINT seen{};
    LPARAM dispatched = 0;
    // Cleared first, so that a move left from an earlier test cannot pass for this one.
    LastMoveDispatched = 0;
    std::thread mover([&] {
        SetCursorPos(300, 200);
        // Read straight after SetCursorPos returns. It holds the new place only if the window
        // procedure has already run on the other thread.
        dispatched = LastMoveDispatched;
        GetCursorPos(&seen);
        done = true;
    });
    PumpUntil(done);
    mover.join();
    EXPECT_EQ(dispatched, MAKELPARAM(300, 200));
    EXPECT_EQ(seen.x, 300);
    EXPECT_EQ(seen.y, 200);
    // Another pass, so that a second message for the same warp, such as one made from SDL's own
    // motion event, would show up in the list below.
    PumpAll();
    ASSERT_EQ(ReceivedMessages(), std::vector<UINT>{WM_MOUSEMOVE});
    EXPECT_EQ(Received()[0].lParam, MAKELPARAM(300, 200));
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    // A real movement after the warp is still a move.
    PushMotion(310, 200);
    // The warp's move may be reported once only, but that must not swallow the next true movement,
    // to 310, 200.
    PumpAll();
    EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE}));
}

// The pointer's travel that the desktop reported before a warp, not yet
// translated when the warp comes, leaves the pointer where the warp put it:
// the move that the window reports last is the warp's.
TEST_F(WindowTest, MotionReportedBeforeAWarpIsNotTakenAfterIt) {
    PushMotion(340, 465);
    PushMotion(330, 470);
    SetCursorPos(300, 200);
    PumpAll();
    // Whether the two older movements are reported at all is left open. Only the last message and
    // the final position are fixed.
    ASSERT_FALSE(Received().empty());
    EXPECT_EQ(Received().back().message, WM_MOUSEMOVE);
    EXPECT_EQ(Received().back().lParam, MAKELPARAM(300, 200));
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 300);
    EXPECT_EQ(cursor.y, 200);
}

TEST_F(WindowTest, MetricsAndTheScreenSaverSwitch) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);  // the offscreen desktop
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), 4);
    EXPECT_EQ(GetSystemMetrics(2), 0);
    int elsewhere = 0;
    // Answered while the window's thread is blocked in join, so the call cannot depend on that
    // thread pumping.
    std::thread([&] { elsewhere = GetSystemMetrics(SM_CYSCREEN); }).join();
    EXPECT_EQ(elsewhere, 768);

    // 2 is neither TRUE nor FALSE, so the checks below fail unless the call really writes its
    // answer.
    BOOL active = 2;
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_EQ(active, FALSE);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // Besides testing the other direction, this leaves the screen saver enabled again for the
    // tests that follow.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_EQ(active, TRUE);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // Only 0 and 1 are accepted for the switch. The two calls after it show that a null place for
    // the answer and an action outside the pair above are refused too.
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 2, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x0071, 0, &active, 0));
}

TEST_F(WindowTest, DisplayModesMapThePointerWindowedAndScaled) {
    SDL_Window* sdl = platform_internal::SdlWindowOf(TestWindow());
    RECT frame{};
    // In windowed use the window takes the size of the mode, so the picture fills it and starts at
    // 0, 0 with no scaling.
    ASSERT_TRUE(ShowDisplayMode(640, 480, FALSE, &frame));
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 640);
    EXPECT_EQ(frame.bottom, 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // Full screen, asked for from another thread.
    std::atomic<bool> done{false};
    BOOL shown = FALSE;
    std::thread changer([&] {
        // The frame is written on the helper thread. Reading it below is in order because join
        // comes first.
        shown = ShowDisplayMode(640, 400, TRUE, &frame);
        done = true;
    });
    PumpUntil(done);
    changer.join();
    ASSERT_TRUE(shown);
    // The 640 x 400 mode is enlarged by 1024 / 640 = 1.6, which makes it 1024 x 640 on the 1024 x
    // 768 desktop. The 128 rows left over are split evenly, so the picture runs from 64 to 704.
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 64);
    EXPECT_EQ(frame.right, 1024);
    EXPECT_EQ(frame.bottom, 704);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 400);

    // Window pixels map onto the mode, and the cursor maps the other way.
    PumpAll();
    // Drops whatever the mode changes themselves sent, so that the two moves below can be counted
    // exactly.
    Received().clear();
    PushMotion(1023, 703);
    PushMotion(512, 0);
    PumpAll();
    ASSERT_EQ(Received().size(), 2u);
    // 1023 / 1.6 and (703 - 64) / 1.6 are both cut down, to 639 and 399: the picture's last pixel
    // is the mode's last pixel.
    EXPECT_EQ(Received()[0].lParam, MAKELPARAM(639, 399));
    EXPECT_EQ(LOWORD(Received()[1].lParam), 320);
    // Row 0 lies in the bar above the picture: (0 - 64) / 1.6 = -40. The position is not clamped,
    // and HIWORD is unsigned, so the cast is needed to get the sign back.
    EXPECT_EQ(static_cast<int16_t>(HIWORD(Received()[1].lParam)), -40);
    SetCursorPos(320, 200);
    PumpAll();
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    // The way back: 320 * 1.6 = 512, and 200 * 1.6 + 64 = 384.
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 320);
    EXPECT_EQ(cursor.y, 200);

    EXPECT_FALSE(ShowDisplayMode(0, 480, FALSE, nullptr));
    // The size is global to the window layer, and MetricsAndTheScreenSaverSwitch requires 1024 x
    // 768 whichever test ran before it. The null frame shows that the caller may leave the
    // rectangle out.
    ASSERT_TRUE(ShowDisplayMode(1024, 768, FALSE, nullptr));  // as the other tests expect
    PumpAll();
}
