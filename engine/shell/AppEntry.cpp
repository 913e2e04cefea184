// The process entry of a program built on the engine: WinMain on the window
// thread and GameThreadMain on the game thread. Kept apart from the rest of
// the shell because both need the application's AppMain and caption.
#include <cstddef>
#include <new>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/DrawQueue.h"
#include "engine/shell/Input.h"
#include "engine/shell/Random.h"
#include "engine/images/TextureCache.h"
#include "platform/com.h"
#include "platform/entry.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"
#include "platform/window.h"

namespace {

constexpr char kWindowClassName[] = "KESTRAVON GAME";
constexpr char kProcessorText[] = "This program requires a Pentium processor or higher";
constexpr char kProcessorCaption[] = "Error in processor type";

void PumpMessages() {
    MSG msg;
    for (;;) {
        if (!PeekMessageA(&msg, MainWindow, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_CLOSE) return;  // the game thread's last act
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

[[noreturn]] void TearDown() {
    RestoreScreenSaver();
    delete TheKeyboard;
    TheKeyboard = nullptr;
    // The interface is a global: released even without the object.
    InputSystem::ReleaseInterface();
    delete TheInputSystem;
    TheInputSystem = nullptr;
    delete TheRandomGenerator;
    TheRandomGenerator = nullptr;
    ForceShowCursor();
    EnterCriticalSection(&InputLock);
    LeaveCriticalSection(&InputLock);
    DeleteCriticalSection(&InputLock);
    // The window and the video system stay until the process ends: taking
    // them down unloads the GL driver under the sanitizers' leak check.
    ExitProcess(static_cast<UINT>(AppExitCode));
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    AppInstance = instance;
    WNDCLASSA window_class{};
    window_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_PARENTDC;
    window_class.lpfnWndProc = MainWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = kWindowClassName;
    // Start-up failures end with -1; the platform has said why.
    if (!RegisterClassA(&window_class)) return -1;

    MainWindow = CreateWindowExA(0, kWindowClassName, AppWindowCaption, WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                 instance, nullptr);
    if (!MainWindow) return -1;

    if (!HasTimeStampCounter()) {
        MessageBoxA(MainWindow, kProcessorText, kProcessorCaption, MB_OK);
        ExitProcess(0);
    }
    DisableScreenSaver();
    TheInputSystem = new (std::nothrow) InputSystem(MainWindow, instance);
    TheKeyboard = new (std::nothrow) Keyboard;
    TheRandomGenerator = new (std::nothrow) RandomGenerator(kRandomStartSeed);
    if (TheRandomGenerator) TheRandomGenerator->SeedFromClock();
    InitMouseInput();
    InitDrawQueue();

    HANDLE game_thread = CreateThread(nullptr, 0, GameThreadMain, nullptr, 0, nullptr);
    if (!game_thread) {
        RestoreScreenSaver();
        ExitProcess(static_cast<UINT>(-1));
    }
    PumpMessages();
    // The game thread has just posted its WM_CLOSE; nothing is freed while
    // it still runs.
    WaitForSingleObject(game_thread, INFINITE);
    TearDown();
}

DWORD GameThreadMain(LPVOID) {
    CoInitialize(nullptr);
    AppExitCode = AppMain();
    EvictManagedTextures();
    FreeTextureCache();
    SetNormalMode(MainWindow);
    ShutdownDisplayDevice();
    CoUninitialize();
    PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    return 0;
}
