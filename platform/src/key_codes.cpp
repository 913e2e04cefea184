/*
 * Translates between key codes, key names and virtual keys with one table, and converts typed
 * UTF-8 text to Windows-1252 bytes. Key lookups scan the table from the start and answer 0 when
 * nothing fits, so 0 is no valid key code here. Text goes through two steps, decoding one code
 * point and then finding its byte; whatever fails either step is left out and the conversion goes
 * on. Nothing here keeps state between calls.
 */
#include "key_codes.h"

#include <cctype>

namespace platform_internal {

namespace {

// Names in the table must be upper case, because the comparison raises only the other side. A code
// must be unique and not 0, or lookups would miss its entry.
struct KeyInfo {
    uint8_t dik;
    const char* name;
    uint8_t vk;  // 0: no virtual key
    uint8_t vk_numlock_off;  // keypad keys only; 0: same as vk
};

// Letter and digit keys take the US layout's virtual key by key position.
constexpr KeyInfo kKeys[] = {
    {0x01, "ESCAPE", 0x1B, 0},
    {0x02, "1", '1', 0},
    {0x03, "2", '2', 0},
    {0x04, "3", '3', 0},
    {0x05, "4", '4', 0},
    {0x06, "5", '5', 0},
    {0x07, "6", '6', 0},
    {0x08, "7", '7', 0},
    {0x09, "8", '8', 0},
    {0x0A, "9", '9', 0},
    {0x0B, "0", '0', 0},
    {0x0C, "MINUS", 0xBD, 0},
    {0x0D, "EQUALS", 0xBB, 0},
    {0x0E, "BACK", 0x08, 0},
    {0x0F, "TAB", 0x09, 0},
    {0x10, "Q", 'Q', 0},
    {0x11, "W", 'W', 0},
    {0x12, "E", 'E', 0},
    {0x13, "R", 'R', 0},
    {0x14, "T", 'T', 0},
    {0x15, "Y", 'Y', 0},
    {0x16, "U", 'U', 0},
    {0x17, "I", 'I', 0},
    {0x18, "O", 'O', 0},
    {0x19, "P", 'P', 0},
    {0x1A, "LBRACKET", 0xDB, 0},
    {0x1B, "RBRACKET", 0xDD, 0},
    {0x1C, "RETURN", 0x0D, 0},
    {0x1D, "LCONTROL", 0x11, 0},
    {0x1E, "A", 'A', 0},
    {0x1F, "S", 'S', 0},
    {0x20, "D", 'D', 0},
    {0x21, "F", 'F', 0},
    {0x22, "G", 'G', 0},
    {0x23, "H", 'H', 0},
    {0x24, "J", 'J', 0},
    {0x25, "K", 'K', 0},
    {0x26, "L", 'L', 0},
    {0x27, "SEMICOLON", 0xBA, 0},
    {0x28, "APOSTROPHE", 0xDE, 0},
    {0x29, "GRAVE", 0xC0, 0},
    {0x2A, "LSHIFT", 0x10, 0},
    {0x2B, "BACKSLASH", 0xDC, 0},
    {0x2C, "Z", 'Z', 0},
    {0x2D, "X", 'X', 0},
    {0x2E, "C", 'C', 0},
    {0x2F, "V", 'V', 0},
    {0x30, "B", 'B', 0},
    {0x31, "N", 'N', 0},
    {0x32, "M", 'M', 0},
    {0x33, "COMMA", 0xBC, 0},
    {0x34, "PERIOD", 0xBE, 0},
    {0x35, "SLASH", 0xBF, 0},
    {0x36, "RSHIFT", 0x10, 0},
    {0x37, "MULTIPLY", 0x6A, 0},
    {0x38, "LMENU", 0x12, 0},
    {0x39, "SPACE", 0x20, 0},
    {0x3A, "CAPITAL", 0x14, 0},
    {0x3B, "F1", 0x70, 0},
    {0x3C, "F2", 0x71, 0},
    {0x3D, "F3", 0x72, 0},
    {0x3E, "F4", 0x73, 0},
    {0x3F, "F5", 0x74, 0},
    {0x40, "F6", 0x75, 0},
    {0x41, "F7", 0x76, 0},
    {0x42, "F8", 0x77, 0},
    {0x43, "F9", 0x78, 0},
    {0x44, "F10", 0x79, 0},
    {0x45, "NUMLOCK", 0x90, 0},
    {0x46, "SCROLL", 0x91, 0},
    {0x47, "NUMPAD7", 0x67, 0x24},
    {0x48, "NUMPAD8", 0x68, 0x26},
    {0x49, "NUMPAD9", 0x69, 0x21},
    {0x4A, "SUBTRACT", 0x6D, 0},
    {0x4B, "NUMPAD4", 0x64, 0x25},
    {0x4C, "NUMPAD5", 0x65, 0x0C},
    {0x4D, "NUMPAD6", 0x66, 0x27},
    {0x4E, "ADD", 0x6B, 0},
    {0x4F, "NUMPAD1", 0x61, 0x23},
    {0x50, "NUMPAD2", 0x62, 0x28},
    {0x51, "NUMPAD3", 0x63, 0x22},
    {0x52, "NUMPAD0", 0x60, 0x2D},
    {0x53, "DECIMAL", 0x6E, 0x2E},
    {0x56, "OEM_102", 0xE2, 0},
    {0x57, "F11", 0x7A, 0},
    {0x58, "F12", 0x7B, 0},
    {0x64, "F13", 0x7C, 0},
    {0x65, "F14", 0x7D, 0},
    {0x66, "F15", 0x7E, 0},
    {0x70, "KANA", 0x15, 0},
    {0x79, "CONVERT", 0x1C, 0},
    {0x7B, "NOCONVERT", 0x1D, 0},
    {0x7D, "YEN", 0, 0},
    {0x8D, "NUMPADEQUALS", 0, 0},
    // Japanese keyboard keys: they keep their codes, though no key of this
    // platform's keyboards produces them.
    {0x90, "CIRCUMFLEX", 0, 0},
    {0x91, "AT", 0, 0},
    {0x92, "COLON", 0, 0},
    {0x93, "UNDERLINE", 0, 0},
    {0x94, "KANJI", 0, 0},
    {0x95, "STOP", 0, 0},
    {0x96, "AX", 0, 0},
    {0x97, "UNLABELED", 0, 0},
    {0x9C, "NUMPADENTER", 0x0D, 0},
    {0x9D, "RCONTROL", 0x11, 0},
    {0xB3, "NUMPADCOMMA", 0, 0},
    {0xB5, "DIVIDE", 0x6F, 0},
    {0xB7, "SYSRQ", 0x2C, 0},
    {0xB8, "RMENU", 0x12, 0},
    {0xC5, "PAUSE", 0x13, 0},
    {0xC7, "HOME", 0x24, 0},
    {0xC8, "UP", 0x26, 0},
    {0xC9, "PRIOR", 0x21, 0},
    {0xCB, "LEFT", 0x25, 0},
    {0xCD, "RIGHT", 0x27, 0},
    {0xCF, "END", 0x23, 0},
    {0xD0, "DOWN", 0x28, 0},
    {0xD1, "NEXT", 0x22, 0},
    {0xD2, "INSERT", 0x2D, 0},
    {0xD3, "DELETE", 0x2E, 0},
    {0xDB, "LWIN", 0x5B, 0},
    {0xDC, "RWIN", 0x5C, 0},
    {0xDD, "APPS", 0x5D, 0},
};

// Returns null for codes that fall in the table's gaps, such as 0x54.
const KeyInfo* FindKey(uint8_t dik) {
    for (const KeyInfo& key : kKeys) {
        if (key.dik == dik) return &key;
    }
    return nullptr;
}

bool SameNameIgnoringCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    }
    // Both must end together, otherwise "F1" would match "F10".
    return i == a.size() && b[i] == '\0';
}

// Windows-1252 bytes 0x80..0x9F; 0 where the byte is unassigned.
constexpr char32_t kHighControlsBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

// The byte of a code point, 0 when Windows-1252 has none or it is a control.
uint8_t Windows1252Byte(char32_t code_point) {
    // In these two ranges the byte equals the code point. Tab, newline and DEL lie outside them
    // and end up as 0.
    if ((code_point >= 0x20 && code_point <= 0x7E) || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return static_cast<uint8_t>(code_point);
    }
    for (int i = 0; i < 32; ++i) {
        // The first test skips unassigned slots; without it, code point 0 would match the slot for
        // 0x81. For example, 0x2019 is found at index 18 and gives byte 0x92.
        if (kHighControlsBlock[i] != 0 && kHighControlsBlock[i] == code_point) return static_cast<uint8_t>(0x80 + i);
    }
    return 0;
}

// Decodes one well-formed UTF-8 sequence at text[at]; returns its length, or
// 0 for a byte that does not start one (overlong forms and surrogates count
// as malformed).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t* code_point) {
    // The caller must ensure that at is inside the text.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    char32_t value;
    // The smallest value that needs this many bytes; anything below it is an overlong form. C0 80
    // decodes to 0, which is under 0x80, and is refused.
    char32_t minimum;
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed. This also keeps the loop below
    // within bounds.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        value = (value << 6) | (next & 0x3F);
    }
    // A four-byte lead can carry values up to 0x1FFFFF, beyond the last code point, so the upper
    // limit needs its own test.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code_point = value;
    return length;
}

}  // namespace

// Code 0x47 gives 0x67 with NumLock on and 0x24 (Home) with it off. ADD has no second value and
// stays 0x6B either way. An unknown code and a key without a virtual key both give 0.
uint8_t VirtualKeyFromDik(uint8_t dik, bool numlock_on) {
    const KeyInfo* key = FindKey(dik);
    if (!key) return 0;
    if (!numlock_on && key->vk_numlock_off) return key->vk_numlock_off;
    return key->vk;
}

// Returns the key's position code, not its character: "1" gives 0x02. An empty name matches
// nothing.
uint8_t DikFromName(std::string_view name) {
    for (const KeyInfo& key : kKeys) {
        if (SameNameIgnoringCase(name, key.name)) return key.dik;
    }
    return 0;
}

// The result can be shorter than the input, or empty, since characters without a Windows-1252 byte
// are dropped without a replacement.
std::string Utf8ToWindows1252(std::string_view text) {
    std::string bytes;
    size_t at = 0;
    while (at < text.size()) {
        char32_t code_point = 0;
        size_t length = DecodeUtf8(text, at, &code_point);
        if (length == 0) {
            // For E2 41 only E2 is skipped, and the "A" after it is decoded next. Advancing is
            // also what keeps the loop from standing still.
            ++at;  // a bad byte is dropped alone; the rest is still typed
            continue;
        }
        // A valid character is passed over whole, even when it has no byte, so its continuation
        // bytes are not looked at again.
        at += length;
        if (uint8_t byte = Windows1252Byte(code_point)) bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

}  // namespace platform_internal
