// Key codes as the game's stored bindings and controls know them, and the
// typed text's single-byte characters.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "key_codes.h"
#include "platform/window.h"
#include "sdl_input.h"

using namespace platform_internal;

namespace {

// One row drives up to three lookups: the name as written, the name in lower case, and the key
// position unless that is SDL_SCANCODE_UNKNOWN. The row for 29, for instance, expects 29 from
// "LCONTROL", from "lcontrol" and from SDL_SCANCODE_LCTRL.
struct KnownKey {
    int code;  // decimal, as the key-binding names and the controls give them
    const char* name;
    SDL_Scancode scancode;  // SDL_SCANCODE_UNKNOWN: no key position gives it
};

// Every code of the front end's key-name table, which includes every key the
// battle program's controls read.
constexpr KnownKey kKnownKeys[] = {
    {1, "ESCAPE", SDL_SCANCODE_ESCAPE},
    {2, "1", SDL_SCANCODE_1},
    {3, "2", SDL_SCANCODE_2},
    {4, "3", SDL_SCANCODE_3},
    {5, "4", SDL_SCANCODE_4},
    {6, "5", SDL_SCANCODE_5},
    {7, "6", SDL_SCANCODE_6},
    {8, "7", SDL_SCANCODE_7},
    {9, "8", SDL_SCANCODE_8},
    {10, "9", SDL_SCANCODE_9},
    {11, "0", SDL_SCANCODE_0},
    {12, "MINUS", SDL_SCANCODE_MINUS},
    {13, "EQUALS", SDL_SCANCODE_EQUALS},
    {14, "BACK", SDL_SCANCODE_BACKSPACE},
    {15, "TAB", SDL_SCANCODE_TAB},
    {16, "Q", SDL_SCANCODE_Q},
    {17, "W", SDL_SCANCODE_W},
    {18, "E", SDL_SCANCODE_E},
    {19, "R", SDL_SCANCODE_R},
    {20, "T", SDL_SCANCODE_T},
    {21, "Y", SDL_SCANCODE_Y},
    {22, "U", SDL_SCANCODE_U},
    {23, "I", SDL_SCANCODE_I},
    {24, "O", SDL_SCANCODE_O},
    {25, "P", SDL_SCANCODE_P},
    {26, "LBRACKET", SDL_SCANCODE_LEFTBRACKET},
    {27, "RBRACKET", SDL_SCANCODE_RIGHTBRACKET},
    {28, "RETURN", SDL_SCANCODE_RETURN},
    {29, "LCONTROL", SDL_SCANCODE_LCTRL},
    {30, "A", SDL_SCANCODE_A},
    {31, "S", SDL_SCANCODE_S},
    {32, "D", SDL_SCANCODE_D},
    {33, "F", SDL_SCANCODE_F},
    {34, "G", SDL_SCANCODE_G},
    {35, "H", SDL_SCANCODE_H},
    {36, "J", SDL_SCANCODE_J},
    {37, "K", SDL_SCANCODE_K},
    {38, "L", SDL_SCANCODE_L},
    {39, "SEMICOLON", SDL_SCANCODE_SEMICOLON},
    {40, "APOSTROPHE", SDL_SCANCODE_APOSTROPHE},
    {41, "GRAVE", SDL_SCANCODE_GRAVE},
    {42, "LSHIFT", SDL_SCANCODE_LSHIFT},
    {43, "BACKSLASH", SDL_SCANCODE_BACKSLASH},
    {44, "Z", SDL_SCANCODE_Z},
    {45, "X", SDL_SCANCODE_X},
    {46, "C", SDL_SCANCODE_C},
    {47, "V", SDL_SCANCODE_V},
    {48, "B", SDL_SCANCODE_B},
    {49, "N", SDL_SCANCODE_N},
    {50, "M", SDL_SCANCODE_M},
    {51, "COMMA", SDL_SCANCODE_COMMA},
    {52, "PERIOD", SDL_SCANCODE_PERIOD},
    {53, "SLASH", SDL_SCANCODE_SLASH},
    {54, "RSHIFT", SDL_SCANCODE_RSHIFT},
    {55, "MULTIPLY", SDL_SCANCODE_KP_MULTIPLY},
    {56, "LMENU", SDL_SCANCODE_LALT},
    {57, "SPACE", SDL_SCANCODE_SPACE},
    {58, "CAPITAL", SDL_SCANCODE_CAPSLOCK},
    {59, "F1", SDL_SCANCODE_F1},
    {60, "F2", SDL_SCANCODE_F2},
    {61, "F3", SDL_SCANCODE_F3},
    {62, "F4", SDL_SCANCODE_F4},
    {63, "F5", SDL_SCANCODE_F5},
    {64, "F6", SDL_SCANCODE_F6},
    {65, "F7", SDL_SCANCODE_F7},
    {66, "F8", SDL_SCANCODE_F8},
    {67, "F9", SDL_SCANCODE_F9},
    {68, "F10", SDL_SCANCODE_F10},
    {69, "NUMLOCK", SDL_SCANCODE_NUMLOCKCLEAR},
    {70, "SCROLL", SDL_SCANCODE_SCROLLLOCK},
    {71, "NUMPAD7", SDL_SCANCODE_KP_7},
    {72, "NUMPAD8", SDL_SCANCODE_KP_8},
    {73, "NUMPAD9", SDL_SCANCODE_KP_9},
    {74, "SUBTRACT", SDL_SCANCODE_KP_MINUS},
    {75, "NUMPAD4", SDL_SCANCODE_KP_4},
    {76, "NUMPAD5", SDL_SCANCODE_KP_5},
    {77, "NUMPAD6", SDL_SCANCODE_KP_6},
    {78, "ADD", SDL_SCANCODE_KP_PLUS},
    {79, "NUMPAD1", SDL_SCANCODE_KP_1},
    {80, "NUMPAD2", SDL_SCANCODE_KP_2},
    {81, "NUMPAD3", SDL_SCANCODE_KP_3},
    {82, "NUMPAD0", SDL_SCANCODE_KP_0},
    {83, "DECIMAL", SDL_SCANCODE_KP_PERIOD},
    {87, "F11", SDL_SCANCODE_F11},
    {88, "F12", SDL_SCANCODE_F12},
    {100, "F13", SDL_SCANCODE_F13},
    {101, "F14", SDL_SCANCODE_F14},
    {102, "F15", SDL_SCANCODE_F15},
    {112, "KANA", SDL_SCANCODE_INTERNATIONAL2},
    {121, "CONVERT", SDL_SCANCODE_INTERNATIONAL4},
    {123, "NOCONVERT", SDL_SCANCODE_INTERNATIONAL5},
    {125, "YEN", SDL_SCANCODE_INTERNATIONAL3},
    {141, "NUMPADEQUALS", SDL_SCANCODE_KP_EQUALS},
    {144, "CIRCUMFLEX", SDL_SCANCODE_UNKNOWN},
    {145, "AT", SDL_SCANCODE_UNKNOWN},
    {146, "COLON", SDL_SCANCODE_UNKNOWN},
    {147, "UNDERLINE", SDL_SCANCODE_UNKNOWN},
    {148, "KANJI", SDL_SCANCODE_UNKNOWN},
    {149, "STOP", SDL_SCANCODE_UNKNOWN},
    {150, "AX", SDL_SCANCODE_UNKNOWN},
    {151, "UNLABELED", SDL_SCANCODE_UNKNOWN},
    {156, "NUMPADENTER", SDL_SCANCODE_KP_ENTER},
    {157, "RCONTROL", SDL_SCANCODE_RCTRL},
    {179, "NUMPADCOMMA", SDL_SCANCODE_KP_COMMA},
    {181, "DIVIDE", SDL_SCANCODE_KP_DIVIDE},
    {183, "SYSRQ", SDL_SCANCODE_PRINTSCREEN},
    {184, "RMENU", SDL_SCANCODE_RALT},
    {199, "HOME", SDL_SCANCODE_HOME},
    {200, "UP", SDL_SCANCODE_UP},
    {201, "PRIOR", SDL_SCANCODE_PAGEUP},
    {203, "LEFT", SDL_SCANCODE_LEFT},
    {205, "RIGHT", SDL_SCANCODE_RIGHT},
    {207, "END", SDL_SCANCODE_END},
    {208, "DOWN", SDL_SCANCODE_DOWN},
    {209, "NEXT", SDL_SCANCODE_PAGEDOWN},
    {210, "INSERT", SDL_SCANCODE_INSERT},
    {211, "DELETE", SDL_SCANCODE_DELETE},
    {219, "LWIN", SDL_SCANCODE_LGUI},
    {220, "RWIN", SDL_SCANCODE_RGUI},
    {221, "APPS", SDL_SCANCODE_APPLICATION},
};

// Gives the names in a second spelling, so that one table can show that letter case does not
// matter to the lookup. Digits pass through unchanged, so "NUMPAD7" becomes "numpad7".
std::string Lower(const char* text) {
    std::string lower(text);
    // tolower takes an int that must be EOF or fit an unsigned char. A plain char can be negative,
    // so it is cast before the call.
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

// Walks the whole table, then checks three keys that have a position and a code but no row above:
// the non-US hash key, the key beside the left Shift, and Pause.
TEST(KeyCodes, EveryBindableCodeByNameAndByKeyPosition) {
    for (const KnownKey& key : kKnownKeys) {
        // The checks in the loop are the same source lines for each row, so the trace is what
        // tells which key a failure belongs to.
        SCOPED_TRACE(key.name);
        EXPECT_EQ(DikFromName(key.name), key.code);
        EXPECT_EQ(DikFromName(Lower(key.name)), key.code);
        // The rows from 144 to 151 have no key position. Without this test they would look up
        // SDL_SCANCODE_UNKNOWN and expect 144 and so on, while the next test requires 0 for that
        // scancode.
        if (key.scancode != SDL_SCANCODE_UNKNOWN) {
            EXPECT_EQ(DikFromScancode(key.scancode), key.code);
        }
    }
    // The non-US keys: the hash key shares the backslash's code; the key
    // beside the left Shift has one of its own.
    EXPECT_EQ(DikFromScancode(SDL_SCANCODE_NONUSHASH), 43);
    // 86 falls in the table's gap between 83 (DECIMAL) and 87 (F11), so this position is checked
    // here on its own.
    EXPECT_EQ(DikFromScancode(SDL_SCANCODE_NONUSBACKSLASH), 86);
    EXPECT_EQ(DikFromScancode(SDL_SCANCODE_PAUSE), 197);
}

// 0 is the answer for "no such key" in both directions. It cannot be mistaken for a key, since the
// table's codes start at 1.
TEST(KeyCodes, KeysWithoutACodeAndUnknownNames) {
    // The function keys with a code stop at F15 (102), so F16 and F24 stand for those above it.
    // SDL_SCANCODE_UNKNOWN must give 0 as well, like the media and language keys.
    for (SDL_Scancode scancode : {SDL_SCANCODE_AUDIONEXT, SDL_SCANCODE_MUTE, SDL_SCANCODE_LANG1, SDL_SCANCODE_LANG2,
                                  SDL_SCANCODE_F16, SDL_SCANCODE_F24, SDL_SCANCODE_UNKNOWN}) {
        EXPECT_EQ(DikFromScancode(scancode), 0) << SDL_GetScancodeName(scancode);
    }
    // Names are looked up without a prefix: "A" gives 30, while "DIK_A" is not found.
    EXPECT_EQ(DikFromName("DIK_A"), 0);
    EXPECT_EQ(DikFromName(""), 0);
    // The table's word for this key is "PRIOR", with code 201. The name by which SDL knows the key
    // is not accepted as a second spelling.
    EXPECT_EQ(DikFromName("PAGEUP"), 0);
    EXPECT_EQ(DikFromName("F16"), 0);
}

// Turns key codes into the virtual keys that window messages carry. NumLock is an argument of its
// own because the keypad's digit and decimal keys change with it.
TEST(KeyCodes, VirtualKeys) {
    struct Case {
        int dik;
        bool numlock_on;
        WPARAM vk;
    };
    // Several codes may share one virtual key: 28 and 156 both give VK_RETURN, and 29 and 157 both
    // give VK_CONTROL, so the way back is not unique. Code 82 shows the NumLock rule: VK_NUMPAD0
    // with it on, VK_INSERT with it off. A virtual key of 0 means there is none, as for 125, which
    // is a real key, and for 0 and 255, which are in no table row.
    const Case cases[] = {
        {1, true, VK_ESCAPE},    {2, true, '1'},          {11, true, '0'},        {30, true, 'A'},
        {14, true, VK_BACK},     {28, true, VK_RETURN},   {156, true, VK_RETURN}, {29, true, VK_CONTROL},
        {157, true, VK_CONTROL}, {56, true, VK_MENU},     {184, true, VK_MENU},   {42, true, VK_SHIFT},
        {54, true, VK_SHIFT},    {68, true, VK_F10},      {87, true, VK_F11},     {102, true, VK_F15},
        {201, true, VK_PRIOR},   {209, true, VK_NEXT},    {200, true, VK_UP},     {203, true, VK_LEFT},
        {210, true, VK_INSERT},  {211, true, VK_DELETE},  {181, true, VK_DIVIDE}, {55, true, VK_MULTIPLY},
        {78, true, VK_ADD},      {74, true, VK_SUBTRACT}, {86, true, VK_OEM_102}, {197, true, VK_PAUSE},
        // The keypad follows NumLock.
        {82, true, VK_NUMPAD0},  {82, false, VK_INSERT},  {83, true, VK_DECIMAL}, {83, false, VK_DELETE},
        {71, true, VK_NUMPAD7},  {71, false, VK_HOME},    {72, false, VK_UP},     {73, false, VK_PRIOR},
        {75, false, VK_LEFT},    {76, false, VK_CLEAR},   {77, false, VK_RIGHT},  {79, false, VK_END},
        {80, false, VK_DOWN},    {81, false, VK_NEXT},    {81, true, VK_NUMPAD3},
        // Keys without a virtual key.
        {125, true, 0},          {141, true, 0},          {179, true, 0},         {144, true, 0},
        {0, true, 0},            {255, true, 0},
    };
    for (const Case& c : cases) {
        // The function takes a single byte. The cast loses nothing here, as the largest code in
        // the cases is 255.
        EXPECT_EQ(VirtualKeyFromDik(static_cast<uint8_t>(c.dik), c.numlock_on), c.vk)
            << "code " << c.dik << (c.numlock_on ? " NumLock on" : " NumLock off");
    }
}

// Each case gives UTF-8 text and the exact bytes expected. Characters that have no byte are
// dropped rather than replaced by a question mark, so the result may be empty.
TEST(Windows1252, TypedTextBecomesSingleBytes) {
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    // The euro sign shows the mapping: three UTF-8 bytes give U+20AC, which is the single byte
    // 0x80, while é (U+00E9) keeps its value as 0xE9. Broken input must not swallow what follows:
    // after the lone lead byte 0xC3 the "(" is still typed. Some literals are split in two because
    // a hex escape takes in each hex digit after it, so "\xFF" directly followed by b would be
    // read as one longer escape.
    const Case cases[] = {
        {"abc ~", "abc ~"},
        {"\xC3\xA9", "\xE9"},  // é
        {"\xE2\x82\xAC", "\x80"},  // €
        {"\xC5\xBD", "\x8E"},  // Ž
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},  // no-break space, ÿ
        {"\xE2\x80\x9A\xE2\x84\xA2\xC5\xB8\xC5\x93", "\x82\x99\x9F\x9C"},  // ‚ ™ Ÿ œ
        {"\xD0\x96", ""},  // Ж has no byte
        {"\xC3\xA9\xE2\x82\xAC\xD0\x96", "\xE9\x80"},  // é€Ж
        {"\xF0\x9F\x98\x80x", "x"},  // outside the basic plane
        // Controls never become characters: C0, DEL, C1 (including the
        // code points of the unassigned bytes).
        {"\t\r\n\x1B\x7F", ""},
        {"\xC2\x85\xC2\x81\xC2\x8D", ""},
        // Invalid UTF-8: the bad bytes go, the rest is typed.
        {"a\xFF"
         "b",
         "ab"},
        {"\xC3", ""},
        {"\xC3(", "("},
        {"\xC0\xAF" "z", "z"},  // overlong
        {"\xED\xA0\x80" "z", "z"},  // surrogate
        {"\xE2\x82", ""},
    };
    for (const Case& c : cases) {
        // The failure text prints the input as it stands, so for the invalid cases the test log
        // itself holds invalid UTF-8.
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << "text \"" << c.utf8 << "\"";
    }
}
