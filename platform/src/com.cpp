#include "platform/com.h"

// Nothing in this platform needs COM's apartments; callers only check the result.
HRESULT CoInitialize(LPVOID) { return S_OK; }

void CoUninitialize() {}
