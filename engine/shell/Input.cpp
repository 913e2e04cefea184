#include "engine/shell/Input.h"

#include <cstring>

#include "platform/kernel.h"

HWND InputWindow = nullptr;
HINSTANCE InputInstance = nullptr;
IDirectInputA* DirectInputInterface = nullptr;

namespace {

constexpr DWORD kCooperativeLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

// Makes, sets up and acquires a device. A device that only could not be
// acquired because the program is in the background is kept: the frame's
// reads acquire it later, so a player who switched away while loading still
// has the device.
int CreateDevice(REFGUID guid, const DIDATAFORMAT* format, IDirectInputDeviceA** device) {
    if (!DirectInputInterface) return 0;
    if (DirectInputInterface->CreateDevice(guid, device, nullptr) < 0 || !*device) {
        *device = nullptr;
        return 0;
    }
    HRESULT result = (*device)->SetDataFormat(format);
    if (result >= 0) result = (*device)->SetCooperativeLevel(InputWindow, kCooperativeLevel);
    if (result >= 0) {
        result = (*device)->Acquire();
        if (result == DIERR_OTHERAPPHASPRIO) return 1;
    }
    if (result < 0) {
        (*device)->Release();
        *device = nullptr;
        return 0;
    }
    return 1;
}

void ReleaseDevice(IDirectInputDeviceA** device) {
    if (!*device) return;
    (*device)->Unacquire();
    (*device)->Release();
    *device = nullptr;
}

}  // namespace

// --- InputSystem ---

InputSystem::InputSystem(HWND window, HINSTANCE instance) {
    if (DirectInputInterface) return;
    InputWindow = window;
    InputInstance = instance;
    if (DirectInputCreateA(instance, DIRECTINPUT_VERSION, &DirectInputInterface, nullptr) < 0) {
        DirectInputInterface = nullptr;
    }
}

InputSystem::~InputSystem() { ReleaseInterface(); }

void InputSystem::ReleaseInterface() {
    if (!DirectInputInterface) return;
    DirectInputInterface->Release();
    DirectInputInterface = nullptr;
}

// --- Keyboard ---

Keyboard::Keyboard() : ring{}, keyState{}, readIndex(0), writeIndex(0), count(0), lock{}, device(nullptr) {
    InitializeCriticalSection(&lock);
}

// The lock is left before it is deleted: deleting a held lock is undefined.
Keyboard::~Keyboard() {
    EnterCriticalSection(&lock);
    Release();
    LeaveCriticalSection(&lock);
    DeleteCriticalSection(&lock);
}

void Keyboard::PushChar(uint8_t character) {
    EnterCriticalSection(&lock);
    if (count < kKeyboardRingSize) {
        ring[writeIndex] = character;
        writeIndex = (writeIndex + 1) % kKeyboardRingSize;
        ++count;
    }
    LeaveCriticalSection(&lock);
}

uint8_t Keyboard::PopChar() {
    EnterCriticalSection(&lock);
    uint8_t character = 0;
    if (count > 0) {
        character = ring[readIndex];
        readIndex = (readIndex + 1) % kKeyboardRingSize;
        --count;
    }
    LeaveCriticalSection(&lock);
    return character;
}

void Keyboard::ClearChars() {
    EnterCriticalSection(&lock);
    readIndex = 0;
    writeIndex = 0;
    count = 0;
    LeaveCriticalSection(&lock);
}

int Keyboard::Create() {
    memset(keyState, 0, sizeof(keyState));
    Release();
    return CreateDevice(GUID_SysKeyboard, &c_dfDIKeyboard, &device);
}

int Keyboard::Acquire() {
    if (!device) return 0;
    const HRESULT result = device->Acquire();
    return result == DI_OK || result == S_FALSE ? 1 : 0;
}

void Keyboard::Release() { ReleaseDevice(&device); }

int Keyboard::Update() {
    if (device) {
        if (device->GetDeviceState(sizeof(keyState), keyState) >= 0) return 1;
        // The program may have lost the foreground: acquire again.
        if (Acquire() && device->GetDeviceState(sizeof(keyState), keyState) >= 0) return 1;
    }
    // No fresh state: every key reads as up rather than stuck as last seen.
    memset(keyState, 0, sizeof(keyState));
    return 0;
}

int Keyboard::IsKeyDown(uint32_t code) const {
    if (code >= sizeof(keyState)) return 0;  // codes come from stored bindings
    return (keyState[code] & 0x80) ? 1 : 0;
}

// --- Mouse ---

Mouse::Mouse() : device(nullptr) { Create(); }

Mouse::~Mouse() { Release(); }

int Mouse::Create() {
    Release();
    return CreateDevice(GUID_SysMouse, &c_dfDIMouse, &device);
}

int Mouse::ReadState(MouseMotion* out) {
    if (!device) return 0;
    DIMOUSESTATE state;
    HRESULT result = device->GetDeviceState(sizeof(state), &state);
    // Lost is reported once, not-acquired after it: both mean acquire again,
    // or the mouse would stay dead after a read in the background.
    if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
        if (device->Acquire() < 0) return 0;
        result = device->GetDeviceState(sizeof(state), &state);
    }
    if (result < 0) return 0;
    out->x = state.lX;
    out->y = state.lY;
    out->wheel = state.lZ;
    out->buttons = 0;
    for (uint32_t button = 0; button < 4; ++button) {
        if (state.rgbButtons[button] & 0x80) out->buttons |= 1u << button;
    }
    return 1;
}

void Mouse::Release() { ReleaseDevice(&device); }
