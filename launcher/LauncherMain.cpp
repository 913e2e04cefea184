// The launcher's start-up, window procedure, message loop and stop.
#include <cstring>

#include "engine/shell/AppShell.h"
#include "launcher/Launcher.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"
#include "platform/window.h"

uint32_t LauncherState = StartFrontEnd;
PROCESS_INFORMATION LastChild = {};
STARTUPINFOA ChildStartup = {};
HWND LauncherWindow = nullptr;

namespace {

constexpr char kClassName[] = "LAUNCHER";
constexpr char kCaption[] = "KORVALE";
constexpr char kProcessorText[] = "This program requires a Pentium processor or higher";
constexpr char kProcessorCaption[] = "Error in processor type";
// The size of the start-up record on the system the game was made for.
constexpr DWORD kStartupRecordSize = 68;
// How long the loop waits on the running child when the queue is empty: the
// child's end is seen at once, window messages wait at most this long.
constexpr DWORD kChildPollMs = 10;

bool RegisterLauncherClass(HINSTANCE instance) {
    WNDCLASSA window_class{};
    window_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_PARENTDC;
    window_class.lpfnWndProc = LauncherWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = kClassName;
    return RegisterClassA(&window_class) != 0;
}

// Alt combinations and the desktop's close request (which is what Alt+F4
// becomes under a window manager) must have no effect, so they never reach
// the default handling, which would close the window.
bool IsDropped(const MSG& msg) {
    return msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP ||
           (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE);
}

bool Stopped() { return LauncherState == ErrorStop || LauncherState == NormalStop; }

// Runs until WM_QUIT or until the process machine stops.
void RunMessageLoop() {
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, LauncherWindow, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            if (IsDropped(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        LauncherStep();
        if (Stopped()) return;
        WaitForSingleObject(LastChild.hProcess, kChildPollMs);
    }
}

}  // namespace

int RunLauncher(HINSTANCE instance) {
    if (!RegisterLauncherClass(instance)) return 1;
    LauncherWindow = CreateWindowExA(0, kClassName, kCaption, WS_POPUP | WS_VISIBLE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                     instance, nullptr);
    if (!HasTimeStampCounter()) {
        MessageBoxA(LauncherWindow, kProcessorText, kProcessorCaption, MB_OK);
        ExitProcess(0);
    }
    ShowCursor(FALSE);
    DisableScreenSaver();
    LauncherState = StartFrontEnd;
    memset(&ChildStartup, 0, sizeof(ChildStartup));
    ChildStartup.cb = kStartupRecordSize;
    RunMessageLoop();
    return 0;
}

void RestoreDesktop() {
    RestoreScreenSaver();
    ShowCursor(TRUE);
    ChangeDisplaySettingsA(nullptr, 0);
}

void StopLauncher() {
    RestoreDesktop();
    ExitProcess(0);
}

int LauncherMain(HINSTANCE instance) {
    if (RunLauncher(instance) != 0) return 1;
    StopLauncher();
}

LRESULT LauncherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            PostMessageA(window, WM_DESTROY, 0, 0);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
