// COM start-up and shut-down: nothing to do here; both report success.
#pragma once

#include "platform/windows_types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
