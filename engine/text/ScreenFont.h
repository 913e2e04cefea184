// The screen font: one global font for simple printing at pixel positions
// of a virtual screen whose size is given when the font is made.
#pragma once

#include <cstdint>

// Replaces (and frees) any earlier screen font: glyph height 0.041, drawn at
// the projection's near distance, in the colour, with relative spacing -0.4.
void CreateScreenFont(uint32_t screen_width, uint32_t screen_height, uint32_t first_code, const char* name,
                      int32_t cell_height, uint32_t color);
// Sets the translucent texture states and draws the text with its top-left
// at (x, y) of the virtual screen; returns the end x as a fraction of the
// screen width. Nothing is drawn (and 0 returned) before CreateScreenFont.
float PrintScreenText(float x, float y, const char* text);
