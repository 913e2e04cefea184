// What the window layer offers the rest of the platform.
#pragma once

#include <functional>

#include "platform/windows_types.h"

struct SDL_Window;

namespace platform_internal {

// True on the window thread once the window layer has started there.
bool OnWindowThread();

// Runs the work on the window thread and waits for it; runs it at once on
// the window thread itself or before the window layer has started. Returns
// false, without running it, when the window thread has left its message
// loop.
bool RunOnWindowThread(const std::function<void()>& work);

// The SDL window behind a window handle, or null. Window thread only.
SDL_Window* SdlWindowOf(HWND window);

// The process's main window (the last one made) and its SDL window, or null
// and null. Any thread: a window lives as long as the process. Only the
// thread that owns the display's OpenGL context draws into it.
HWND MainWindowHandle(SDL_Window** sdl_window);

// The display takes the window over: the window thread stops painting its
// background and lets go of the GL context it painted with, so that the
// display's own context can be made current on the window from its thread.
// Waits until that is done.
void HandWindowToDisplay(HWND window);

// Whether SDL_QUIT (SIGINT or SIGTERM) is posted as WM_CLOSE to the last
// window made, or ignored. Set before the window layer starts.
void SetQuitPostsClose(bool post_close);

}  // namespace platform_internal
