// The state behind the DirectInput devices. The window thread's input
// translator feeds it; the devices copy from it under the same lock.
#pragma once

#include <cstdint>

namespace platform_internal {

// The window starts in the foreground. Losing it unacquires every device,
// releases every key and button and drops the motion not yet read.
void InputDevicesSetForeground(bool foreground);
bool InputDevicesForeground();

void InputDevicesSetKey(uint8_t dik, bool down);
// 0 left, 1 right, 2 middle, 3 the first extra button.
void InputDevicesSetButton(int button, bool down);
// Pointer movement in client pixels and wheel movement, added for every
// acquired mouse device.
void InputDevicesAddMotion(int32_t dx, int32_t dy, int32_t dz);

}  // namespace platform_internal
