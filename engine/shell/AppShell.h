// The application shell: the process entry of a game program. The window
// thread (the process's first thread) owns the main window and pumps its
// messages; the application's AppMain runs on the game thread. Mouse events
// and typed keys pass from the one to the other through two locked rings,
// cursor requests through posted messages.
#pragma once

#include <cstdint>

#include "platform/windows_types.h"

class InputSystem;
class Keyboard;
class RandomGenerator;

// Supplied by the application, never by the engine: its main function (its
// result is the process exit code) and the main window's caption.
int AppMain();
extern const char* AppWindowCaption;

// Bits of MouseEvent::buttons and MouseState::buttons.
enum MouseButtons : uint8_t {
    MouseButtonCtrl = 1,
    MouseButtonShift = 2,
    MouseButtonLeft = 4,
    MouseButtonRight = 8,
    MouseButtonMiddle = 16,
};

enum MouseEventCode : uint16_t {
    MouseLeftDown = 1,
    MouseRightDown = 2,
    MouseMiddleDown = 4,
    MouseLeftDoubleClick = 8,
    MouseRightDoubleClick = 16,
    MouseMiddleDoubleClick = 32,
    MouseLeftUp = 256,
    MouseRightUp = 512,
    MouseMiddleUp = 1024,
    // A release while the button's last press was a double click.
    MouseLeftUpAfterDoubleClick = 2048,
    MouseRightUpAfterDoubleClick = 4096,
    MouseMiddleUpAfterDoubleClick = 8192,
};

// What the window procedure puts into the Keyboard's character ring for a
// key of WM_KEYDOWN. None is 8, 9, 13 or 27, the characters Backspace, Tab,
// Enter and Escape that share the ring.
enum SpecialKeyCode : uint8_t {
    KeyInsert = 1,
    KeyDelete = 2,
    KeyPageUp = 3,
    KeyPageDown = 4,
    KeyHome = 5,
    KeyEnd = 6,
    KeyF1 = 14,
    KeyF2 = 15,
    KeyF3 = 16,
    KeyF4 = 17,
    KeyF5 = 18,
    KeyF6 = 19,
    KeyF7 = 20,
    KeyF8 = 21,
    KeyF9 = 22,
    KeyF11 = 24,
    KeyF12 = 25,
    KeyUp = 26,
    KeyLeft = 28,
    KeyRight = 29,
    KeyDown = 30,
};

struct MouseEvent {
    int32_t x;  // the low 16 bits of the message's position, zero-extended
    int32_t y;  // the high 16 bits, sign-extended
    uint16_t code;  // MouseEventCode
    uint8_t buttons;  // MouseButtons at the time of the event
};

struct MouseState {
    int32_t x;  // of the last mouse-move or wheel message
    int32_t y;
    int32_t wheel;  // the sum of every wheel delta since start, never reset
    uint8_t buttons;  // MouseButtons held now
};

// Four slots, so at most three events wait; read and write count modulo 4.
struct MouseEventRing {
    MouseEvent slots[4];
    uint8_t read;
    uint8_t write;
    MouseState state;
    // 1 left, 2 middle, 4 right: that button's last press was a double click.
    uint8_t doubleClicks;
};

constexpr uint32_t kRandomStartSeed = 881557300u;

extern HWND MainWindow;
extern HINSTANCE AppInstance;
extern int AppExitCode;
extern InputSystem* TheInputSystem;
extern Keyboard* TheKeyboard;
extern RandomGenerator* TheRandomGenerator;
// Guards InputEventRing, its MouseState included.
extern CRITICAL_SECTION InputLock;
extern MouseEventRing InputEventRing;
// Nonzero when the screen saver was on at start and has been switched off.
extern uint32_t ScreenSaverWasActive;

// How the main window answers the desktop's request to close it (its close
// button, or Alt+F4).
enum class WindowCloseRule : uint8_t {
    // The process ends at once with 0, wherever the game thread stands.
    EndProcess,
    // The request is only noted: the game thread asks WindowCloseRequested
    // and ends AppMain itself, so that it can keep what it must first.
    TellGameThread,
};
// EndProcess until the application asks for another. Setting a rule forgets
// a request already noted.
void SetWindowCloseRule(WindowCloseRule rule);
// Any thread: whether a close has been noted under TellGameThread.
bool WindowCloseRequested();

// The game thread's body: AppMain, then the display's teardown, then the
// WM_CLOSE that ends the window thread's loop.
DWORD GameThreadMain(LPVOID parameter);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Clears the mouse state and the ring, takes the cursor position and
// initialises InputLock (a step of the start-up of its own).
void InitMouseInput();

// 1 and the oldest event; 0 and an all-zero record when none waits.
uint32_t PopMouseEvent(MouseEvent* out);
// The same, but out is left as it was when none waits: a caller that reads
// into one record every frame keeps seeing the last event it took.
uint32_t PopMouseEventKeepingRecord(MouseEvent* out);
void GetMouseState(MouseState* out);

// The cursor's display count belongs to the window thread: the game thread
// asks it to hide or show the cursor with these.
BOOL RequestHideCursor();
BOOL RequestShowCursor();
// Show or hide until the display count says so; they return the count.
int ForceShowCursor();
int ForceHideCursor();

void DisableScreenSaver();
void RestoreScreenSaver();
uint32_t HasTimeStampCounter();
