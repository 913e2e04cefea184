#include "engine/DisplayDevice.h"

// Filled in with the display device; until then there is never a device.
int EvictManagedTextures() { return 0; }

int SetNormalMode(HWND) { return 1; }

void ShutdownDisplayDevice() {}
