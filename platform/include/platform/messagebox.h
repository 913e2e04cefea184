// Message boxes. Always printed to standard error; a headless or scripted run
// gets the default button without waiting.
#pragma once

#include "platform/windows_types.h"

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
