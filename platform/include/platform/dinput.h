// DirectInput 7: the keyboard and mouse devices the game reads once a frame,
// non-exclusive and foreground, in immediate mode. The states come from the
// window thread's input; the devices are used on one other thread.
#pragma once

#include "platform/com.h"
#include "platform/windows_types.h"

constexpr DWORD DIRECTINPUT_VERSION = 0x0700;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);

constexpr DWORD DISCL_EXCLUSIVE = 1;
constexpr DWORD DISCL_NONEXCLUSIVE = 2;
constexpr DWORD DISCL_FOREGROUND = 4;
constexpr DWORD DISCL_BACKGROUND = 8;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// Only the two formats below exist; a device accepts the one of its kind.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

// Movement since the device's previous successful read; buttons 0 left,
// 1 right, 2 middle, 3 first extra button, 0x80 while held.
struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16, "DIMOUSESTATE keeps its 16 bytes");

class IDirectInputDeviceA {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // Only DISCL_NONEXCLUSIVE | DISCL_FOREGROUND with a window.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DIERR_OTHERAPPHASPRIO while the window is in the background, S_FALSE
    // when already acquired, DIERR_INVALIDPARAM before a data format is set.
    virtual HRESULT Acquire() = 0;
    // DI_NOEFFECT when the device was not acquired.
    virtual HRESULT Unacquire() = 0;
    // The first read after the focus was lost reports DIERR_INPUTLOST, later
    // ones DIERR_NOTACQUIRED until the device is acquired again. A failed
    // read leaves the buffer untouched.
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;

protected:
    virtual ~IDirectInputDeviceA() = default;
};
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICEA;

class IDirectInputA {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // GUID_SysKeyboard or GUID_SysMouse.
    virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, void* outer) = 0;

protected:
    virtual ~IDirectInputA() = default;
};
typedef IDirectInputA* LPDIRECTINPUTA;

// Versions above DIRECTINPUT_VERSION give DIERR_OLDDIRECTINPUTVERSION.
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out, void* outer);
