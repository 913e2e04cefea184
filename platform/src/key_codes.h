// Key codes and text: DirectInput key codes (PC set-1 scan codes), their
// virtual keys and names, and the conversion of typed text to the game's
// single-byte character set (Windows-1252).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform_internal {

constexpr uint8_t kDikLeftControl = 0x1D;
constexpr uint8_t kDikLeftShift = 0x2A;
constexpr uint8_t kDikRightShift = 0x36;
constexpr uint8_t kDikLeftAlt = 0x38;
constexpr uint8_t kDikF10 = 0x44;
constexpr uint8_t kDikNumLock = 0x45;
constexpr uint8_t kDikRightControl = 0x9D;
constexpr uint8_t kDikRightAlt = 0xB8;

// The virtual key of a DirectInput key code, 0 for a key without one. Keypad
// keys give their NumLock-dependent keys.
uint8_t VirtualKeyFromDik(uint8_t dik, bool numlock_on);

// The code of a key name without its "DIK_" prefix, in any case; 0 when the
// name is unknown.
uint8_t DikFromName(std::string_view name);

// Printable characters that have a Windows-1252 byte, in order. Characters
// without one, control characters, DEL and invalid UTF-8 are dropped.
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace platform_internal
