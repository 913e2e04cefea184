// The two "REDEFINE KEYS" pages of the control options: the labels, the
// bindings of each row, the selection of a row and the capture of its new
// key, button or wheel movement, and the page arrows.
#pragma once

#include <cstdint>

#include "frontend/menu/Menu.h"

constexpr uint32_t kKeyPageRowCount = 13;  // rows of the first page; the second shows 8
constexpr int32_t kFirstPageActions = 13;

// The top of each row, as a fraction of the screen.
extern const float KeyRowTops[kKeyPageRowCount];

constexpr const char* kKeyLabelsPage1 = "./fichas/txt/options/OP_CONTROLS_KEYS.txt";
constexpr const char* kKeyLabelsPage2 = "./fichas/txt/options/OP_CONTROLS_KEYS1.txt";

// The selected row's text and the title while a row waits for its key.
constexpr uint32_t kSelectedKeyColour = 0xFFF0F8A8;

// The first action and one past the last of a key page (0 or 1).
int32_t KeyPageFirstAction(int32_t page);
int32_t KeyPageLastAction(int32_t page);
