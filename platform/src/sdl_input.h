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

    // The pointer is being warped to this window pixel. Until EndWarp, the
    // events converted are those the desktop queued up to the warp: their
    // motion, the warp's own among it, is dropped, and their button presses
    // leave the pointer where the warp put it. A motion event to that pixel
    // after the warp, the warp's own come late, is no move either.
    void BeginWarp(int32_t x, int32_t y);
    void EndWarp() { warping_ = false; }

private:
    void Motion(int32_t x, int32_t y, DWORD time, std::vector<InputEvent>* out);

    bool have_position_ = false;
    int32_t x_ = 0;
    int32_t y_ = 0;
    bool warping_ = false;
};

}  // namespace platform_internal
