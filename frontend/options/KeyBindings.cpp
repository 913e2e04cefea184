/*
 * Parses bindings from text, keeps them in a table of two device and code pairs per action, and
 * decides which input of a frame becomes a new pair. Loading and resetting share one parser, which
 * writes only the fields it can read, so a load leaves earlier values standing where the settings
 * file gives none. A rebind runs in a fixed order: FindKeyCapture picks the input, UnbindKey takes
 * it from its holder, AssignKeyBinding stores it. The free functions work on the table they are
 * given; the session's methods pass in its own and look after the selected row.
 */
#include "frontend/options/KeyBindings.h"

#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "frontend/options/OptionValues.h"
#include "platform/profile.h"

// The index is the action's number, and a page row finds its action by adding the page's first
// index. The label texts are read from files by row, so reordering entries would put bindings
// beside the wrong labels. One-key defaults still spell out "0,0", because a reset must also empty
// a second place filled since.
const KeyAction KeyActions[kKeyBindingCount] = {
    {"MoveForward", "1,200,1,17"},      // Up, W
    {"MoveBackward", "1,208,1,31"},     // Down, S
    {"TurnLeft", "1,203,1,30"},         // Left, A
    {"TurnRight", "1,205,1,32"},        // Right, D
    {"Shoot", "2,1,1,157"},             // Mouse1, RControl
    {"PreviousShellType", "1,201,2,3"}, // Prior, MWheel Up
    {"NextShellType", "1,209,2,4"},     // Next, MWheel Down
    {"MachineGunToggle", "1,54,1,57"},  // RShift, Space
    {"AirRaid", "1,28,1,19"},           // Return, R
    {"CannonUp", "1,23,1,72"},          // I, Numpad8
    {"CannonDown", "1,37,1,80"},        // K, Numpad2
    {"TurretLeft", "1,36,1,75"},        // J, Numpad4
    {"TurretRight", "1,38,1,77"},       // L, Numpad6
    {"APShell", "1,2,0,0"},             // 1
    {"HEShell", "1,3,0,0"},             // 2
    {"PHShell", "1,4,0,0"},             // 3
    {"HVAPShell", "1,5,0,0"},           // 4
    {"CameraViewToggle", "1,46,1,82"},  // C, Numpad0
    {"CenterTankView", "2,2,1,58"},     // Mouse2, CapsLock
    {"QuickSave", "1,63,0,0"},          // F5
    {"QuickLoad", "1,67,0,0"},          // F9
};

namespace {

constexpr uint32_t kFirstCapturedKey = 2;  // Escape (1) deselects instead
// The last code that KeyNames has an entry for, so a captured key stays inside the name table.
constexpr uint32_t kLastCapturedKey = 254;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One field at *text; false, with *text unchanged, when it holds no number.
bool ParseField(const char** text, uint32_t* value) {
    const char* p = *text;
    while (IsWhiteSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // A sign with no digit after it fails too, and neither output has been touched by then.
    if (!IsDigit(*p)) return false;
    // Unsigned arithmetic lets a long number wrap instead of overflowing: "4294967297" gives 1 and
    // "-1" gives 4294967295.
    uint32_t number = 0;
    for (; IsDigit(*p); ++p) number = number * 10u + static_cast<uint32_t>(*p - '0');
    *value = negative ? 0u - number : number;
    *text = p;
    return true;
}

bool Holds(uint32_t device, uint32_t code, uint32_t want_device, uint32_t want_code) {
    return device == want_device && code == want_code;
}

// The action already holds the mouse code (device 2 only: a keyboard code of
// the same number is another key).
bool HoldsMouseCode(const KeyBinding& b, uint32_t code) {
    return Holds(b.device1, b.code1, kDeviceMouse, code) || Holds(b.device2, b.code2, kDeviceMouse, code);
}

KeyCapture Binding(uint32_t device, uint32_t code) { return {KeyCaptureKind::Bind, device, code}; }

}  // namespace

// With "1,200,x" the record gets device1 = 1 and code1 = 200 and keeps its second pair. With "1
// ,200" only device1 is stored, since the comma must follow the digits directly.
void ParseKeyBinding(const char* text, KeyBinding* binding) {
    if (!text || !binding) return;
    uint32_t* fields[4] = {&binding->device1, &binding->code1, &binding->device2, &binding->code2};
    for (uint32_t k = 0; k < 4; ++k) {
        if (k > 0) {
            if (*text != ',') return;
            ++text;
        }
        uint32_t value = 0;
        if (!ParseField(&text, &value)) return;
        *fields[k] = value;
    }
}

void LoadKeyBindings(KeyBinding* table) {
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) {
        char value[kKeyBindingValueSize] = {};
        GetPrivateProfileStringA(kKeyBindingSection, KeyActions[a].key, "", value, sizeof(value), kSettingsFile);
        ParseKeyBinding(value, &table[a]);
    }
}

void ResetKeyBindings(KeyBinding* table) {
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) ParseKeyBinding(KeyActions[a].default_value, &table[a]);
}

bool UnbindKey(KeyBinding* table, uint32_t device, uint32_t code) {
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) {
        KeyBinding& b = table[a];
        if (Holds(b.device1, b.code1, device, code)) {
            // Both halves go to 0 because AssignKeyBinding recognises a free place by its device
            // alone. The secondary pair is not moved up: 1,200,1,17 without Up becomes 0,0,1,17,
            // and the next key fills the first place.
            b.device1 = b.code1 = 0;
            return true;
        }
        if (Holds(b.device2, b.code2, device, code)) {
            b.device2 = b.code2 = 0;
            return true;
        }
    }
    return false;
}

// With both places taken, adding T (1,20) to 1,200,1,17 gives 1,17,1,20.
void AssignKeyBinding(KeyBinding& b, uint32_t device, uint32_t code) {
    if (b.device1 == kDeviceNone) {
        b.device1 = device;
        b.code1 = code;
    } else if (b.device2 == kDeviceNone) {
        b.device2 = device;
        b.code2 = code;
    } else {
        // The secondary must be copied before it is overwritten, or both places would end up with
        // the new pair.
        b.device1 = b.device2;
        b.code1 = b.code2;
        b.device2 = device;
        b.code2 = code;
    }
}

int64_t WheelMovement(int32_t total_now, int32_t total_then) {
    // For a total that wraps from 2147483600 to -2147483576 the unsigned difference is 120, still
    // one notch forward; a signed subtraction would overflow here.
    return static_cast<int32_t>(static_cast<uint32_t>(total_now) - static_cast<uint32_t>(total_then));
}

KeyCapture FindKeyCapture(const KeyCaptureInput& input, const KeyBinding& action) {
    // A null keyboard state skips the keys, and the mouse can still bind.
    if (input.keys) {
        for (uint32_t code = kFirstCapturedKey; code <= kLastCapturedKey; ++code) {
            if (input.keys[code] & 0x80) return Binding(kDeviceKeyboard, code);
        }
    }
    if (input.took_event && input.event_code == MouseLeftUp) return Binding(kDeviceMouse, kMouseButton1);
    if (input.took_event && input.event_code == MouseRightUp) return Binding(kDeviceMouse, kMouseButton2);
    // The movement is summed since the selection, not per frame, so three small steps of 40 also
    // make a notch.
    if (input.wheel_movement >= kWheelNotch) {
        // PreviousShellType holds wheel up by default, so scrolling down on its row ends the
        // selection and leaves its bindings as they were. This keeps one action from getting both
        // directions.
        if (HoldsMouseCode(action, kMouseWheelDown)) return {KeyCaptureKind::ClearOnly, 0, 0};
        return Binding(kDeviceMouse, kMouseWheelUp);
    }
    if (input.wheel_movement <= -kWheelNotch) {
        if (HoldsMouseCode(action, kMouseWheelUp)) return {KeyCaptureKind::ClearOnly, 0, 0};
        return Binding(kDeviceMouse, kMouseWheelDown);
    }
    return {};
}

// --- The session's own ---

void MenuSession::LoadKeyBindings() { ::LoadKeyBindings(KeyBindings); }

// The leading :: is needed: inside the class the plain name finds the member, which hides the free
// function.
void MenuSession::ResetKeyBindings() { ::ResetKeyBindings(KeyBindings); }

void MenuSession::UnbindKey(uint32_t device, uint32_t code) { ::UnbindKey(KeyBindings, device, code); }

void MenuSession::AssignKeyBinding(int32_t first, uint32_t device, uint32_t code) {
    // Widened to 64 bits so that the sum cannot overflow before the range test.
    const int64_t action = static_cast<int64_t>(first) + SelectedKeyRow;
    if (SelectedKeyRow >= 0 && action >= 0 && action < kKeyBindingCount) {
        ::AssignKeyBinding(KeyBindings[action], device, code);
    }
    // Cleared even when nothing was stored, since SelectKeyBindingRow takes no new row until this
    // is -1.
    SelectedKeyRow = -1;
}
