// The page-button bar: four slots of buttons along the top and the bottom of
// every page, their hover and press, and Escape. The page arrows share the
// bar's left-button latch.
#pragma once

#include <cstdint>

#include "frontend/menu/MainMenuButtons.h"

constexpr uint32_t kPageButtonSlots = 4;
constexpr int32_t kPageButtonIdCount = 17;

// The latches, clear at process start.
struct PageButtonLatches {
    uint8_t LeftButton = 0;  // set when a press acted; clear while the button is up
    uint8_t Escape = 0;
};
extern PageButtonLatches PageButtonLatch;
void ResetPageButtonLatches();

// The slots' rectangles (x, y, width, height) and plate cells.
struct PageButtonSlot {
    float x, y, width, height;
    TextureCell plate;
};
extern const PageButtonSlot PageButtonSlots[kPageButtonSlots];

// An id's cell in "botones interior alpha.tga", and its hover cell.
TextureCell PageButtonCell(int32_t id);
TextureCell PageButtonHoverCell(int32_t id);

// Strictly inside the rectangle.
bool IsStrictlyInside(float px, float py, float x, float y, float width, float height);
