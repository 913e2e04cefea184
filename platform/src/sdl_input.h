// The desktop's input events (SDL) as neutral input events.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <vector>

#include "input_event.h"

namespace platform_internal {

// The key code of a key position; 0 for keys without one.
uint8_t DikFromScancode(SDL_Scancode scancode);

class SdlInputAdapter {
public:
    // Appends the neutral events of one SDL event for the window, with the
    // given time. Events of other windows, and SDL_QUIT, give nothing.
    void Convert(const SDL_Event& event, Uint32 window_id, DWORD time, std::vector<InputEvent>* out);

    // The pointer was warped to this window pixel: the motion event that
    // echoes the warp is dropped.
    void ExpectWarpEcho(int32_t x, int32_t y);

private:
    void Motion(int32_t x, int32_t y, DWORD time, std::vector<InputEvent>* out);

    bool have_position_ = false;
    int32_t x_ = 0;
    int32_t y_ = 0;
    bool echo_pending_ = false;
    int32_t echo_x_ = 0;
    int32_t echo_y_ = 0;
};

}  // namespace platform_internal
