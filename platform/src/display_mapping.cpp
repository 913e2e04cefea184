/*
 * Converts points between window pixels and pixels of the displayed mode, and works out where the
 * mode's frame sits in a window. IdentityMapping or ScaledMapping builds the mapping, which the
 * two conversions then only read. They round in opposite directions, down towards the client and
 * up towards the window, so that a point survives the round trip when the frame is not smaller
 * than the mode.
 */
#include "display_mapping.h"

namespace platform_internal {

namespace {

// Integer division truncates towards zero, which would put a point just left of the frame on
// client pixel 0. Here -1 / 2 gives 0 with a remainder, corrected to -1.
int64_t FloorDivide(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

int64_t CeilDivide(int64_t numerator, int64_t denominator) { return -FloorDivide(-numerator, denominator); }

int32_t Scale(int64_t offset, int32_t to, int32_t from) {
    // With no usable size the offset passes through unscaled, which also avoids dividing by zero.
    if (from <= 0 || to <= 0) return static_cast<int32_t>(offset);
    return static_cast<int32_t>(FloorDivide(offset * to, from));
}

}  // namespace

void DisplayMapping::WindowToClient(int32_t window_x, int32_t window_y, int32_t* client_x,
                                    int32_t* client_y) const {
    *client_x = Scale(static_cast<int64_t>(window_x) - frame_x, client_width, frame_width);
    *client_y = Scale(static_cast<int64_t>(window_y) - frame_y, client_height, frame_height);
}

// With a 640 wide mode in a 960 wide frame, client 1 lies at 1.5 and rounds up to 2, and
// WindowToClient turns 2 back into 1. Rounding down would give 1, which maps back to 0.
void DisplayMapping::ClientToWindow(int32_t client_x, int32_t client_y, int32_t* window_x,
                                    int32_t* window_y) const {
    if (client_width <= 0 || client_height <= 0 || frame_width <= 0 || frame_height <= 0) {
        *window_x = client_x + frame_x;
        *window_y = client_y + frame_y;
        return;
    }
    *window_x = static_cast<int32_t>(frame_x + CeilDivide(static_cast<int64_t>(client_x) * frame_width, client_width));
    *window_y =
        static_cast<int32_t>(frame_y + CeilDivide(static_cast<int64_t>(client_y) * frame_height, client_height));
}

DisplayMapping IdentityMapping(int32_t width, int32_t height) {
    DisplayMapping mapping;
    mapping.client_width = mapping.frame_width = width;
    mapping.client_height = mapping.frame_height = height;
    return mapping;
}

DisplayMapping ScaledMapping(int32_t width, int32_t height, int32_t window_width, int32_t window_height) {
    DisplayMapping mapping = IdentityMapping(width, height);
    if (width <= 0 || height <= 0 || window_width <= 0 || window_height <= 0) return mapping;
    // The side that fills the window decides the scale; the other is centred.
    if (static_cast<int64_t>(window_width) * height <= static_cast<int64_t>(window_height) * width) {
        mapping.frame_width = window_width;
        // Adding half the divisor rounds to the nearest pixel.
        mapping.frame_height = static_cast<int32_t>((static_cast<int64_t>(window_width) * height + width / 2) / width);
    } else {
        // For 640x480 in a 1920x1080 window, 921600 exceeds 691200, so the height fills: the frame
        // is 1440x1080 at x 240, y 0.
        mapping.frame_height = window_height;
        mapping.frame_width = static_cast<int32_t>((static_cast<int64_t>(window_height) * width + height / 2) / height);
    }
    mapping.frame_x = (window_width - mapping.frame_width) / 2;
    mapping.frame_y = (window_height - mapping.frame_height) / 2;
    return mapping;
}

}  // namespace platform_internal
