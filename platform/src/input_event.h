// The neutral input events that both the desktop's events and the input
// script turn into, and that the input translator turns into window messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows_types.h"

namespace platform_internal {

enum class InputEventKind {
    KeyDown,  // dik, repeat, numlock_on
    KeyUp,  // dik
    Text,  // text (UTF-8)
    Pointer,  // x, y: window pixels, or client pixels when in_client_pixels
    ButtonDown,  // button
    ButtonUp,  // button
    Wheel,  // wheel: 1/120 notch, positive away from the user
    Focus,  // on: gained
    Minimize,  // on: minimised, else restored
    Close,  // the desktop asks the window to close
};

enum class PointerButton { Left, Right, Middle, X1 };

struct InputEvent {
    InputEventKind kind = InputEventKind::Close;
    DWORD time = 0;
    uint8_t dik = 0;
    bool repeat = false;
    bool numlock_on = true;
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    bool in_client_pixels = false;
    PointerButton button = PointerButton::Left;
    int32_t wheel = 0;
    bool on = false;
};

}  // namespace platform_internal
