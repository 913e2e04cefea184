// The one window that a headless drawing test (or benchmark) shows its display in.
#pragma once

#include "platform/window.h"

namespace test_support {

// Registers a class of its own and makes a visible full-screen pop-up of
// width x height (the screen's size when either is 0) on the first call;
// every later call returns the same window. Null when either step fails.
HWND HeadlessTestWindow(int width = 0, int height = 0);

}  // namespace test_support
