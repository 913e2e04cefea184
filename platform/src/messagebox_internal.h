// The hook through which the window layer shows the boxes that a window
// owns: SDL wants such a box shown from its parent window's thread.
#pragma once

#include <functional>

#include "platform/windows_types.h"

struct SDL_Window;

namespace platform_internal {

// Calls show with the owner's SDL window as the parent, on the owner's
// thread, and returns its button.
typedef int (*OwnedMessageBoxRouter)(HWND owner, const std::function<int(SDL_Window* parent)>& show);
void SetOwnedMessageBoxRouter(OwnedMessageBoxRouter router);

}  // namespace platform_internal
