// The key-binding table of the two "REDEFINE KEYS" pages: 21 player actions
// with up to two bindings each, read from section "DEFKEYS" of the settings
// file (nothing writes it), reset to built-in defaults, and rebound by a key,
// a mouse button or the wheel. The bindings live as long as the menu
// session and have no effect outside it.
#pragma once

#include <cstdint>

#include "frontend/menu/Menu.h"

constexpr const char* kKeyBindingSection = "DEFKEYS";
// The read keeps at most 24 characters of a value.
constexpr uint32_t kKeyBindingValueSize = 25;

constexpr uint32_t kDeviceNone = 0;
constexpr uint32_t kDeviceKeyboard = 1;
constexpr uint32_t kDeviceMouse = 2;

constexpr uint32_t kMouseButton1 = 1;
constexpr uint32_t kMouseButton2 = 2;
constexpr uint32_t kMouseWheelUp = 3;
constexpr uint32_t kMouseWheelDown = 4;

// The wheel's movement for one notch.
constexpr int64_t kWheelNotch = 120;

// One action: its "DEFKEYS" key and its default value.
struct KeyAction {
    const char* key;
    const char* default_value;
};
extern const KeyAction KeyActions[kKeyBindingCount];

// Up to four unsigned decimal fields, device1, code1, device2, code2, each
// after optional white space and an optional sign, taken modulo 2^32 (a "-"
// negates), a "," right after each number but the last. The first field
// that fails stops the parse: the fields before it are stored, the others
// keep the record's values; anything after the fourth is ignored.
void ParseKeyBinding(const char* text, KeyBinding* binding);

// Each action's "DEFKEYS" value parsed into its record (a missing key
// changes nothing).
void LoadKeyBindings(KeyBinding* table);
// Each action's default parsed into its record.
void ResetKeyBindings(KeyBinding* table);

// Takes the pair from the first action that holds it, the primary pair
// tested first; false when none does.
bool UnbindKey(KeyBinding* table, uint32_t device, uint32_t code);
// The pair into the first free place, or second with the secondary moved to
// the primary's place (the old primary is dropped).
void AssignKeyBinding(KeyBinding& binding, uint32_t device, uint32_t code);

// The wheel's movement from one total to another. The total wraps rather
// than overflows, so the difference is taken modulo 2^32.
int64_t WheelMovement(int32_t total_now, int32_t total_then);

// What one frame of capture sees and finds.
struct KeyCaptureInput {
    const uint8_t* keys;      // the 256-byte keyboard state, a key down when its top bit is set
    bool took_event;          // a mouse event was taken in this frame
    uint16_t event_code;      // its MouseEventCode
    int64_t wheel_movement;   // the wheel's movement since the row was selected
};

enum class KeyCaptureKind { Nothing, ClearOnly, Bind };

struct KeyCapture {
    KeyCaptureKind kind = KeyCaptureKind::Nothing;
    uint32_t device = 0;
    uint32_t code = 0;
};

// The first of: the lowest key down from 2 to 254 (Escape, 1, is never
// taken), a left release, a right release, a wheel notch up or down. The
// wheel only clears the selection when the action already holds the
// opposite wheel direction.
KeyCapture FindKeyCapture(const KeyCaptureInput& input, const KeyBinding& action);
