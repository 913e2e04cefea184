// One frame's input, read once from the devices (a player's, or an input
// script's under the fixed clock) and then consumed by the control steps, so
// that tests can drive the controls without a device.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"

// Bits of FrameInput::motion.buttons.
constexpr uint32_t kLeftButtonBit = 1;
constexpr uint32_t kRightButtonBit = 2;

struct FrameInput {
    // The mouse's motion since the last read; all zero when the read fails.
    // The wheel moves 120 a notch, positive away from the user.
    MouseMotion motion{};
    // The keyboard state: bit 7 of a scan code's byte while it is held.
    uint8_t keys[256] = {};
    // The pointer, in pixels of the display.
    MouseState cursor{};
    // The typed characters and special key codes, oldest first.
    std::vector<uint8_t> typed;
    // The queued mouse events, oldest first.
    std::vector<MouseEvent> events;

    bool KeyDown(uint32_t code) const { return code < 256 && (keys[code] & 0x80) != 0; }
    void SetKey(uint32_t code, bool down) {
        if (code < 256) keys[code] = down ? 0x80 : 0;
    }
};
