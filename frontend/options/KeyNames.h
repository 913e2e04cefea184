// The names the key pages show for the bound keys and mouse buttons.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/menu/Menu.h"

constexpr uint32_t kKeyNameCount = 255;   // keyboard codes 0..254
constexpr uint32_t kMouseNameCount = 5;   // mouse codes 0..4

// By DirectInput keyboard code; codes without a key name are empty.
extern const char* const KeyNames[kKeyNameCount];
// By mouse code: none, the two buttons, the wheel up and down.
extern const char* const MouseNames[kMouseNameCount];

// The name of a keyboard or mouse code; empty outside its table.
const char* KeyName(uint32_t code);
const char* MouseName(uint32_t code);

// The text of one action's row: "<", the name, "> " for each bound pair, in
// order; a pair of device 0 (or of an unknown device) adds nothing.
std::string KeyBindingText(const KeyBinding& binding);
