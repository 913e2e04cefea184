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

// Whether SDL_QUIT (SIGINT or SIGTERM) is posted as WM_CLOSE to the last
// window made, or ignored. Set before the window layer starts.
void SetQuitPostsClose(bool post_close);

}  // namespace platform_internal
