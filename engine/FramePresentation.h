// Frame presentation and surface access.
#pragma once

#include <cstdint>

// Nonzero while a video surface is locked. Safe on any thread: the window
// thread asks it when the program loses the foreground.
uint32_t IsSurfaceLockHeld();
