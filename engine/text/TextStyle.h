// How a run of text looks: alignment, colour, line spacing, glyph height and
// the horizontal scale and spacing that follow from the font's page. Copied
// freely; markup changes a copy.
#pragma once

#include <cstdint>

enum TextAlignment : uint32_t {
    TextAlignLeft = 0,
    TextAlignRight = 1,
    TextAlignCenter = 2,
    TextAlignJustified = 3,
};

struct TextStyle {
    uint32_t alignment;      // a TextAlignment
    uint32_t color;          // ARGB
    float interline;         // line spacing, a multiple of the height
    float height;            // glyph height, a fraction of the screen height
    float width_scale;       // screen width of a glyph per unit of its page width
    float spacing;           // extra advance per unit of glyph width (width units)
    float relative_spacing;  // spacing as a fraction of the width scale

    // Left, white, interline 1, relative spacing 0, height 0 (no page yet).
    TextStyle();
    TextStyle(const TextStyle& other) { CopyConstruct(other); }
    TextStyle& operator=(const TextStyle& other) { return Assign(other); }

    void CopyConstruct(const TextStyle& other);
    TextStyle& Assign(const TextStyle& other);

    // The width scale is height * 3 / (cell fraction * 4): a glyph keeps its
    // shape on a square page shown on a 4:3 screen. A cell fraction that is
    // not above 0 (a font without pages) gives a scale of 0, so that such a
    // font draws and measures nothing instead of producing NaN.
    void SetHeight(float new_height, float cell_fraction);
    void SetSpacing(float new_relative_spacing);
};
