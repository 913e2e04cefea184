/*
 * Turns device and code pairs into the text of a key page's row. Both name tables are indexed
 * directly by code, and KeyName and MouseName check the range first, because a binding read from
 * the settings file can hold any 32-bit number. KeyBindingText sends its two pairs through
 * AppendPair, which picks the table by device.
 */
#include "frontend/options/KeyNames.h"

// The DirectInput keyboard codes, as the key pages spell them (the spellings
// "Semicolor" and "SCroll" are the pages' own). Empty: a key without a name.
const char* const KeyNames[kKeyNameCount] = {
    /*   0 */ "", "Escape", "1", "2", "3", "4", "5", "6",
    /*   8 */ "7", "8", "9", "0", "Minus", "Equals", "Back", "Tab",
    /*  16 */ "Q", "W", "E", "R", "T", "Y", "U", "I",
    /*  24 */ "O", "P", "LBracket", "RBracket", "Return", "LControl", "A", "S",
    /*  32 */ "D", "F", "G", "H", "J", "K", "L", "Semicolor",
    /*  40 */ "Apostrophe", "Grave", "LShift", "Backslash", "Z", "X", "C", "V",
    /*  48 */ "B", "N", "M", "Comma", "Period", "Slash", "RShift", "Multiply",
    /*  56 */ "LMenu", "Space", "CapsLock", "F1", "F2", "F3", "F4", "F5",
    /*  64 */ "F6", "F7", "F8", "F9", "F10", "NumLock", "SCroll", "Numpad7",
    /*  72 */ "Numpad8", "Numpad9", "Subtract", "Numpad4", "Numpad5", "Numpad6", "Add", "Numpad1",
    /*  80 */ "Numpad2", "Numpad3", "Numpad0", "Decimal", "", "", "", "F11",
    /*  88 */ "F12", "", "", "", "", "", "", "",
    /*  96 */ "", "", "", "", "F13", "F14", "F15", "",
    /* 104 */ "", "", "", "", "", "", "", "",
    /* 112 */ "Dik_kana", "", "", "", "", "", "", "",
    /* 120 */ "", "Convert", "", "NoConvert", "", "Yen", "", "",
    /* 128 */ "", "", "", "", "", "", "", "",
    /* 136 */ "", "", "", "", "", "NumpadEquals", "", "",
    /* 144 */ "Circumflex", "At", "Colon", "Underline", "Kanji", "Stop", "Ax", "Unlabeled",
    /* 152 */ "", "", "", "", "NumpadEnter", "RControl", "", "",
    /* 160 */ "", "", "", "", "", "", "", "",
    /* 168 */ "", "", "", "", "", "", "", "",
    /* 176 */ "", "", "", "NumpadComma", "", "Divide", "", "SysRQ",
    /* 184 */ "RMenu", "", "", "", "", "", "", "",
    /* 192 */ "", "", "", "", "", "", "", "Home",
    /* 200 */ "Up", "Prior", "", "Left", "", "Right", "", "End",
    /* 208 */ "Down", "Next", "Insert", "Delete", "", "", "", "",
    /* 216 */ "", "", "", "LWin", "RWin", "Apps", "", "",
    /* 224 */ "", "", "", "", "", "", "", "",
    /* 232 */ "", "", "", "", "", "", "", "",
    /* 240 */ "", "", "", "", "", "", "", "",
    /* 248 */ "", "", "", "", "", "", "",
};

// The order follows the mouse codes of KeyBindings.h, so code 3 gives "MWheel Up"; entry 0 only
// fills the unused code.
const char* const MouseNames[kMouseNameCount] = {"", "Mouse1", "Mouse2", "MWheel Up", "MWheel Down"};

namespace {

// These repeat the device numbers of KeyBindings.h, which is not included here, and must stay
// equal to them, or rows would lose names or take them from the wrong table.
constexpr uint32_t kDeviceKeyboard = 1;
constexpr uint32_t kDeviceMouse = 2;

void AppendPair(std::string* text, uint32_t device, uint32_t code) {
    // Null means an unknown device. A known device with a nameless code yields an empty name
    // instead, so the pair still shows, as "<> ".
    const char* name = nullptr;
    if (device == kDeviceKeyboard) name = KeyName(code);
    if (device == kDeviceMouse) name = MouseName(code);
    if (!name) return;  // no binding, or a device the pages do not know
    *text += "<";
    *text += name;
    *text += "> ";
}

}  // namespace

// The code is unsigned, so one comparison covers the whole range. The result is never null and
// points to static text that the caller must not free.
const char* KeyName(uint32_t code) { return code < kKeyNameCount ? KeyNames[code] : ""; }

const char* MouseName(uint32_t code) { return code < kMouseNameCount ? MouseNames[code] : ""; }

// TurnLeft's default 1,203,1,30 gives "<Left> <A> ", with the trailing space. If the first pair
// has been cleared, the second simply comes first, and an action without bindings gives an empty
// text.
std::string KeyBindingText(const KeyBinding& binding) {
    std::string text;
    AppendPair(&text, binding.device1, binding.code1);
    AppendPair(&text, binding.device2, binding.code2);
    return text;
}
