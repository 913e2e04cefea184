// The launcher: a black window over the whole screen, and a process machine
// that runs the front end and the battle program as child processes, one at
// a time, choosing the next one by the exit code of the last.
#pragma once

#include <cstdint>

#include "platform/windows_types.h"

// The values of LauncherState.
enum LauncherStateValue : uint32_t {
    StartFrontEnd = 0,  // nothing runs yet; the next step starts the front end with "intro"
    FrontEndRunning = 1,  // the front end is (or was last) started and is polled
    BattleRunning = 2,  // the battle program is (or was last) started and is polled
    ErrorStop = 3,  // a start or a status query failed
    NormalStop = 4,  // the front end ended with 0
};

// The programs that the launcher alternates.
enum class LauncherChild : uint8_t { None, FrontEnd, Battle };

extern uint32_t LauncherState;
// The last child started; each start overwrites it.
extern PROCESS_INFORMATION LastChild;
// Zeroed once at start-up, with only its size set, and given to every start.
extern STARTUPINFOA ChildStartup;
// Owns every message box.
extern HWND LauncherWindow;
// The program whose last child ended with -1, its start-up failure; None
// once a child ends with any other code.
extern LauncherChild LastFailedChild;

// The program's entry: start-up, the message loop and the stop. Returns 1
// when the window class cannot be registered; otherwise the process ends
// with 0.
int LauncherMain(HINSTANCE instance);
// Start-up and the message loop, without the stop: returns 1 when the window
// class cannot be registered, and 0 when the loop has stopped.
int RunLauncher(HINSTANCE instance);
// Restores what start-up changed: the screen saver, the cursor and the
// display mode.
void RestoreDesktop();
// RestoreDesktop, then the end of the process with 0. A child that still
// runs is left running.
[[noreturn]] void StopLauncher();

// One step of the process machine; the loop runs it whenever the message
// queue is empty.
void LauncherStep();
LRESULT LauncherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
