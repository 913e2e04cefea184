// Keyboard and mouse: the DirectInput devices read once a frame, and the
// Keyboard's ring of typed characters and special keys, which the window
// procedure fills on the window thread.
#pragma once

#include <cstdint>

#include "platform/dinput.h"
#include "platform/windows_types.h"

// The globals the InputSystem owns: the handles it was given, and the
// DirectInput interface, null when DirectInput could not be created.
extern HWND InputWindow;
extern HINSTANCE InputInstance;
extern IDirectInputA* DirectInputInterface;

class InputSystem {
public:
    // Creates the interface unless it exists already.
    InputSystem(HWND window, HINSTANCE instance);
    ~InputSystem();

    // Releases the interface, if any, and nulls it.
    static void ReleaseInterface();
};

constexpr uint32_t kKeyboardRingSize = 32;

class Keyboard {
public:
    Keyboard();
    ~Keyboard();

    // Window thread: appends unless 32 characters wait.
    void PushChar(uint8_t character);
    // Game thread: the oldest character, 0 when none waits.
    uint8_t PopChar();
    // Game thread: drops every waiting character.
    void ClearChars();

    // 1 once the device exists (it may still have to be acquired, when the
    // program is in the background); 0 without DirectInput or on failure.
    int Create();
    int Acquire();
    void Release();
    // 1 when the key state is fresh; 0 with every key up otherwise.
    int Update();
    // 1 while the key is down; 0 for codes beyond the 256 keys.
    int IsKeyDown(uint32_t code) const;

    uint8_t ring[kKeyboardRingSize];
    uint8_t keyState[256];
    uint32_t readIndex;
    uint32_t writeIndex;
    uint32_t count;
    CRITICAL_SECTION lock;
    IDirectInputDeviceA* device;
};

struct MouseMotion {
    int32_t x;  // movement since the previous read, client pixels
    int32_t y;  // grows downward
    int32_t wheel;  // 120 per notch, positive away from the user
    uint32_t buttons;  // bit n: button n (0 left, 1 right, 2 middle, 3 extra)
};

class Mouse {
public:
    Mouse();
    ~Mouse();

    int Create();
    // 1 and the motion since the previous read; 0 leaves out untouched.
    int ReadState(MouseMotion* out);
    void Release();

    IDirectInputDeviceA* device;
};
