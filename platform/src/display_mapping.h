// How the game's client pixels (the display mode being shown) sit in the
// window: the mode is scaled into a rectangle of the window.
#pragma once

#include <cstdint>

namespace platform_internal {

struct DisplayMapping {
    // The mode's size.
    int32_t client_width = 0;
    int32_t client_height = 0;
    // The rectangle of the window the frame is scaled into.
    int32_t frame_x = 0;
    int32_t frame_y = 0;
    int32_t frame_width = 0;
    int32_t frame_height = 0;

    // One window pixel to the client pixel it shows; points outside the
    // frame map beyond 0..size-1.
    void WindowToClient(int32_t window_x, int32_t window_y, int32_t* client_x, int32_t* client_y) const;
    // The first window pixel that shows a client pixel; WindowToClient gives
    // the client pixel back whenever the frame is not smaller than the mode.
    void ClientToWindow(int32_t client_x, int32_t client_y, int32_t* window_x, int32_t* window_y) const;
};

// Pixels map one to one: the window shows the mode unscaled.
DisplayMapping IdentityMapping(int32_t width, int32_t height);
// The mode scaled, keeping its shape, into the largest centred rectangle of a
// window of the given size.
DisplayMapping ScaledMapping(int32_t width, int32_t height, int32_t window_width, int32_t window_height);

}  // namespace platform_internal
