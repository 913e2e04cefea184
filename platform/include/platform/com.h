// COM's shapes: GUIDs, the IUnknown base of the DirectX interfaces, and
// COM start-up and shut-down (nothing to do here; both report success).
#pragma once

#include <cstring>

#include "platform/windows_types.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef const GUID& REFGUID;
typedef GUID IID;
typedef const IID& REFIID;
typedef const GUID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

extern const IID IID_IUnknown;

// Reference-counted interfaces: the last Release destroys the object.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
