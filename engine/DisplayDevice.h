// The display device: start-up, display modes and surfaces.
#pragma once

#include "platform/windows_types.h"

// 1 on success, 0 on failure or without Direct3D.
int EvictManagedTextures();
// The normal cooperative level; 1 on success and without DirectDraw.
int SetNormalMode(HWND window);
// Frees everything the device holds.
void ShutdownDisplayDevice();
