/*
 * Makes the drawing tests' window once per process: a function-local static keeps the first call's
 * result, null included, so a later call's size has no effect.
 */
#include "support/HeadlessWindow.h"

namespace test_support {

namespace {

LRESULT HeadlessTestWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

HWND MakeWindow(int width, int height) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = HeadlessTestWindowProc;
    window_class.lpszClassName = "headless test window";
    if (!RegisterClassA(&window_class)) return nullptr;
    // One side of 0 or less replaces both: 640 x 0 takes the screen's width as well.
    if (width <= 0 || height <= 0) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    return CreateWindowExA(0, "headless test window", "Headless Test", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

HWND HeadlessTestWindow(int width, int height) {
    static HWND window = MakeWindow(width, height);
    return window;
}

}  // namespace test_support
