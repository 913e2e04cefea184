/*
 * Answers the main window's messages and hands the input they carry to the game thread. Button
 * presses and releases go into a four-slot ring, moves and wheel turns only change the current
 * MouseState, and keys go to the Keyboard's own ring. InputLock guards the mouse data, so
 * InitMouseInput has to run before the first mouse message or read. In the other direction, cursor
 * requests reach the window procedure as posted messages. A close request either sets an atomic
 * flag or ends the process.
 */
#include "engine/shell/AppShell.h"

#include <atomic>
#include <cstring>

#include "engine/display/FramePresentation.h"
#include "engine/shell/Input.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"
#include "platform/window.h"

HWND MainWindow = nullptr;
HINSTANCE AppInstance = nullptr;
int AppExitCode = 0;
InputSystem* TheInputSystem = nullptr;
Keyboard* TheKeyboard = nullptr;
RandomGenerator* TheRandomGenerator = nullptr;
CRITICAL_SECTION InputLock = {};
MouseEventRing InputEventRing = {};

namespace {

constexpr char kLockedSurfaceText[] =
    "The application has detected a problem with DirectDraw\n"
    "and there is chance that if you return to the application\n"
    "it will hang the system.\n"
    "Continue at your own risk. Exit?";
constexpr char kLockedSurfaceCaption[] = "Error";

// Bits of the double-click set.
constexpr uint8_t kDoubleLeft = 1;
constexpr uint8_t kDoubleMiddle = 2;
constexpr uint8_t kDoubleRight = 4;

std::atomic<WindowCloseRule> CloseRule{WindowCloseRule::EndProcess};
std::atomic<bool> CloseNoted{false};

// Ends the process at once with 0, from the window thread while the game
// thread may still run: nothing it may use is freed first.
[[noreturn]] void QuitNow() {
    // The screen-saver setting is system-wide and outlives the process, so it is put back before
    // the exit.
    RestoreScreenSaver();
    ForceShowCursor();
    ExitProcess(0);
}

// Translates rather than copies, since the MK_ bits have other values: MK_SHIFT | MK_LBUTTON is 5
// and becomes 2 | 4 = 6.
uint8_t ButtonsFromKeyState(WPARAM key_state) {
    uint8_t buttons = 0;
    if (key_state & MK_CONTROL) buttons |= MouseButtonCtrl;
    if (key_state & MK_SHIFT) buttons |= MouseButtonShift;
    if (key_state & MK_LBUTTON) buttons |= MouseButtonLeft;
    if (key_state & MK_RBUTTON) buttons |= MouseButtonRight;
    if (key_state & MK_MBUTTON) buttons |= MouseButtonMiddle;
    return buttons;
}

// The low word zero-extended, the high word sign-extended, as the game has
// always read them.
int32_t PositionX(LPARAM lParam) { return static_cast<int32_t>(LOWORD(lParam)); }
// The same word 0xFFFF gives 65535 as x but -1 as y.
int32_t PositionY(LPARAM lParam) { return static_cast<int32_t>(static_cast<int16_t>(HIWORD(lParam))); }

// Under InputLock. A full ring drops the event only.
void QueueMouseEvent(LPARAM lParam, uint16_t code, uint8_t buttons) {
    MouseEventRing& ring = InputEventRing;
    // One slot stays empty, so that equal indexes can mean an empty ring. With read 0 and write 3
    // the next write would be 0, so the event is dropped.
    if (ring.read == static_cast<uint8_t>((ring.write + 1) % 4)) return;
    MouseEvent& slot = ring.slots[ring.write];
    ring.write = static_cast<uint8_t>((ring.write + 1) % 4);
    slot.x = PositionX(lParam);
    slot.y = PositionY(lParam);
    slot.code = code;
    slot.buttons = buttons;
}

// One row per button, as each button has a different bit in each set: the right one is 8 in
// MouseButtons, 2 in the MK_ bits and 4 in the double-click set.
struct ButtonMessages {
    UINT down;
    UINT up;
    UINT double_click;
    uint8_t button;  // MouseButtons bit
    WPARAM key_state_bit;  // MK_ bit
    uint8_t double_bit;  // bit of the double-click set
    uint16_t down_code;
    uint16_t up_code;
    uint16_t double_click_code;
    uint16_t up_after_double_code;
};

constexpr ButtonMessages kButtonMessages[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MouseButtonLeft, MK_LBUTTON, kDoubleLeft, MouseLeftDown,
     MouseLeftUp, MouseLeftDoubleClick, MouseLeftUpAfterDoubleClick},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MouseButtonRight, MK_RBUTTON, kDoubleRight, MouseRightDown,
     MouseRightUp, MouseRightDoubleClick, MouseRightUpAfterDoubleClick},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MouseButtonMiddle, MK_MBUTTON, kDoubleMiddle, MouseMiddleDown,
     MouseMiddleUp, MouseMiddleDoubleClick, MouseMiddleUpAfterDoubleClick},
};

// A press or double click carries its own button, a release the buttons
// still held after it.
bool HandleButtonMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const ButtonMessages& entry : kButtonMessages) {
        if (message != entry.down && message != entry.up && message != entry.double_click) continue;
        // The button's own bit is masked out here and added again for a press only. A left press
        // with Shift held gives others = 2 and queues 6.
        const uint8_t others = ButtonsFromKeyState(wParam & ~entry.key_state_bit);
        MouseEventRing& ring = InputEventRing;
        EnterCriticalSection(&InputLock);
        if (message == entry.up) {
            // Only this button's bit changes. The position and the Ctrl and Shift bits wait for
            // the next move or wheel message, and the bit is right even when the ring drops the
            // event.
            ring.state.buttons &= static_cast<uint8_t>(~entry.button);
            // The release leaves the double-click bit set; the next single press of the button
            // clears it.
            const bool after_double = (ring.doubleClicks & entry.double_bit) != 0;
            QueueMouseEvent(lParam, after_double ? entry.up_after_double_code : entry.up_code, others);
        } else {
            ring.state.buttons |= entry.button;
            const bool double_click = message == entry.double_click;
            if (double_click) {
                ring.doubleClicks |= entry.double_bit;
            } else {
                ring.doubleClicks &= static_cast<uint8_t>(~entry.double_bit);
            }
            QueueMouseEvent(lParam, double_click ? entry.double_click_code : entry.down_code,
                            static_cast<uint8_t>(others | entry.button));
        }
        LeaveCriticalSection(&InputLock);
        return true;
    }
    return false;
}

// Nothing is queued here: a later move overwrites an earlier one, and readers see the latest
// through GetMouseState.
void HandlePointerMessage(WPARAM wParam, LPARAM lParam, bool wheel) {
    MouseState& state = InputEventRing.state;
    EnterCriticalSection(&InputLock);
    state.x = PositionX(lParam);
    state.y = PositionY(lParam);
    // A wheel message has its delta in the high word; the MK_ bits tested lie in the low word, so
    // wParam can be passed whole.
    state.buttons = ButtonsFromKeyState(wParam);
    if (wheel) {
        // The total is never reset; it wraps rather than overflows.
        const int32_t delta = GET_WHEEL_DELTA_WPARAM(wParam);
        state.wheel = static_cast<int32_t>(static_cast<uint32_t>(state.wheel) + static_cast<uint32_t>(delta));
    }
    LeaveCriticalSection(&InputLock);
}

// 0 for keys outside the table.
uint8_t SpecialKeyOf(WPARAM key) {
    switch (key) {
        case VK_INSERT: return KeyInsert;
        case VK_DELETE: return KeyDelete;
        case VK_PRIOR: return KeyPageUp;
        case VK_NEXT: return KeyPageDown;
        case VK_HOME: return KeyHome;
        case VK_END: return KeyEnd;
        case VK_F11: return KeyF11;
        case VK_F12: return KeyF12;
        case VK_UP: return KeyUp;
        case VK_LEFT: return KeyLeft;
        case VK_RIGHT: return KeyRight;
        case VK_DOWN: return KeyDown;
        default: break;
    }
    // Both sets of codes are consecutive here: VK_F5 gives 14 + 4 = 18, KeyF5. F10 has no code,
    // because the window procedure uses it for cursor requests.
    if (key >= VK_F1 && key <= VK_F9) return static_cast<uint8_t>(KeyF1 + (key - VK_F1));
    return 0;
}

void PushToKeyboard(uint8_t character) {
    // Keys that arrive before a Keyboard exists are dropped. PushChar takes the Keyboard's own
    // lock, not InputLock.
    if (TheKeyboard) TheKeyboard->PushChar(character);
}

LRESULT HandleActivation(WPARAM active) {
    if (active) return 0;
    // The box appears only when the program is left while a surface lock is held; any answer but
    // Yes carries on.
    if (IsSurfaceLockHeld() &&
        MessageBoxA(MainWindow, kLockedSurfaceText, kLockedSurfaceCaption, MB_YESNO) == IDYES) {
        QuitNow();
    }
    return 0;
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleButtonMessage(message, wParam, lParam)) return 0;
    switch (message) {
        case WM_MOUSEMOVE: HandlePointerMessage(wParam, lParam, false); return 0;
        case WM_MOUSEWHEEL: HandlePointerMessage(wParam, lParam, true); return 0;
        case WM_KEYDOWN:
            // Windows normally reports a real F10 press as WM_SYSKEYDOWN, which leaves this
            // message free for RequestHideCursor (lParam 0) and RequestShowCursor (1).
            if (wParam == VK_F10) {  // the game thread's cursor request
                if (lParam == 0) {
                    ForceHideCursor();
                } else {
                    ForceShowCursor();
                }
                return 0;
            }
            // Keys without a special code go on to the default procedure; their characters arrive
            // separately as WM_CHAR.
            if (uint8_t code = SpecialKeyOf(wParam)) {
                PushToKeyboard(code);
                return 0;
            }
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_CHAR: PushToKeyboard(static_cast<uint8_t>(wParam)); return 0;
        case WM_ACTIVATEAPP: return HandleActivation(wParam);
        // The game thread's WM_CLOSE is taken by the loop, so one that
        // reaches the procedure comes from the desktop. Letting the window go
        // would leave the game thread running in a windowless process.
        case WM_CLOSE:
            if (CloseRule.load() == WindowCloseRule::TellGameThread) {
                // Returning without DefWindowProcA keeps the window alive. The flag stays set
                // until the next SetWindowCloseRule.
                CloseNoted.store(true);
                return 0;
            }
            // Does not return, so control never falls into the default case.
            QuitNow();
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void SetWindowCloseRule(WindowCloseRule rule) {
    // Cleared before the rule is stored: the other way round, a close noted just after the new
    // rule took effect would be lost.
    CloseNoted.store(false);
    CloseRule.store(rule);
}

bool WindowCloseRequested() { return CloseNoted.load(); }

// Writes the ring without the lock, which is initialised last, so no other thread may use the
// mouse data yet.
void InitMouseInput() {
    memset(&InputEventRing, 0, sizeof(InputEventRing));
    POINT cursor{};
    GetCursorPos(&cursor);
    InputEventRing.state.x = cursor.x;
    InputEventRing.state.y = cursor.y;
    InitializeCriticalSection(&InputLock);
}

// Takes one event a call, so a caller empties the ring by repeating until it gets 0.
uint32_t PopMouseEvent(MouseEvent* out) {
    MouseEventRing& ring = InputEventRing;
    EnterCriticalSection(&InputLock);
    uint32_t taken = 0;
    if (ring.read != ring.write) {
        *out = ring.slots[ring.read];
        ring.read = static_cast<uint8_t>((ring.read + 1) % 4);
        taken = 1;
    } else {
        memset(out, 0, sizeof(*out));
    }
    LeaveCriticalSection(&InputLock);
    return taken;
}

// Shares the read index with PopMouseEvent: an event taken by either is gone for both.
uint32_t PopMouseEventKeepingRecord(MouseEvent* out) {
    MouseEventRing& ring = InputEventRing;
    EnterCriticalSection(&InputLock);
    uint32_t taken = 0;
    if (ring.read != ring.write) {
        *out = ring.slots[ring.read];
        ring.read = static_cast<uint8_t>((ring.read + 1) % 4);
        taken = 1;
    }
    LeaveCriticalSection(&InputLock);
    return taken;
}

// Copies under the lock, so that x and y come from the same message.
void GetMouseState(MouseState* out) {
    EnterCriticalSection(&InputLock);
    *out = InputEventRing.state;
    LeaveCriticalSection(&InputLock);
}

// Nonzero means only that the message was posted; the cursor changes later, when the window thread
// handles it.
BOOL RequestHideCursor() { return PostMessageA(MainWindow, WM_KEYDOWN, VK_F10, 0); }

BOOL RequestShowCursor() { return PostMessageA(MainWindow, WM_KEYDOWN, VK_F10, 1); }

// Calls ShowCursor at least once: a count of -3 ends at 0, but 0 ends at 1.
int ForceShowCursor() {
    int count;
    do {
        count = ShowCursor(TRUE);
    } while (count < 0);
    return count;
}

// Undoes any number of shows: a count of 2 goes through 1 and 0 to -1, the first at which the
// cursor is hidden.
int ForceHideCursor() {
    int count;
    do {
        count = ShowCursor(FALSE);
    } while (count >= 0);
    return count;
}
