#include "platform/com.h"

// Nothing in this platform needs COM's apartments; callers only check the result.
HRESULT CoInitialize(LPVOID) { return S_OK; }

void CoUninitialize() {}

const IID IID_IUnknown = {0x4B560000u, 0x0000, 0x0000, {'U', 'N', 'K', 'N', 'O', 'W', 'N', 0}};
