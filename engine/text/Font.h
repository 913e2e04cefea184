// Bitmap fonts: glyphs cut from 32-bit pages by marker pixels, drawn one
// textured screen quad per character, with inline markup (TextMarkup.h) and
// word-wrapped text boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/text/TextStyle.h"
#include "platform/ddraw.h"

// One character's box on its page, in fractions of the page. A character
// without a box keeps all four at zero, so it draws and advances nothing.
struct Glyph {
    float u;       // left edge
    float v;       // top of its cell row
    float width;   // a fraction of the page width
    IDirectDrawSurface7* texture;  // the page, owned by the texture cache
};

constexpr uint32_t kFontGlyphCount = 256;
// The marker that delimits glyph boxes in the top pixel row of a cell row;
// its alpha does not matter.
constexpr uint8_t kMarkerRed = 0, kMarkerGreen = 255, kMarkerBlue = 0;

// Where a text box line ends (step 3 of the box walk).
struct TextLineBreak {
    size_t length;    // characters from the line's start to the break
    uint32_t blanks;  // blanks among them
    bool for_width;   // the box was full, rather than a newline or the end
};

// One line of a text box, as a run of the text that is drawn in place.
struct TextBoxLine {
    const char* start;
    size_t length;
    float x, y;
    float extra_per_blank;
};

class Font {
public:
    int32_t cell_height = 0;  // pixels
    TextStyle style;
    float cell_fraction = 0.0f;  // cell height / page height, of the last page read
    float depth = 0.0f;          // view depth of the glyph quads
    Glyph glyphs[kFontGlyphCount] = {};

    // A font without pages: every character draws and advances nothing.
    Font() = default;
    // Reads the pages "NAME0000.TGA", "NAME0001.TGA", ... while the next one
    // exists, when the first does, else the single page "NAME.TGA"; glyphs
    // from first_code on, then the style's height. Each page's texture comes
    // from the texture cache.
    Font(const char* name, uint32_t first_code, int32_t cell_height_pixels, float height, float glyph_depth);

    // Text bytes index glyphs unsigned: 0xE9 is glyph 233, never -23.
    const Glyph& GetGlyph(char c) const { return glyphs[static_cast<unsigned char>(c)]; }

    // Applies the command at text ("{\...}") to the style; returns its "}",
    // or null, changing nothing, when text starts no command.
    const char* ApplyMarkup(const char* text, TextStyle& style) const;

    // The width of the run: each glyph's advance (width scale plus spacing,
    // times the glyph width), with markup applied to a copy of the style.
    // A run ends at the text's zero or after length characters.
    float MeasureText(const char* text, const TextStyle& style, size_t length = SIZE_MAX) const;

    // Draws the text on one line with a copy of the style; the x after the
    // last glyph.
    float DrawText(const char* text, float x, float y) const;
    // Draws one run: a textured quad per glyph at the font's depth, in the
    // style's colour, which the run's markup changes; a blank advances by
    // extra_per_blank more. Returns the final x.
    float DrawStyledText(const char* text, float x, float y, TextStyle& run_style, float extra_per_blank,
                         size_t length = SIZE_MAX) const;
    // Word-wraps the text into the box and draws each line that fits, with
    // a working copy of the style; the y at which a next line would start.
    float DrawTextBox(const char* text, float x, float y, float width, float height) const;

    // The break of the line starting at line, for a box of that width.
    TextLineBreak FindLineBreak(const char* line, const TextStyle& style, float box_width) const;

    // The text box walk without drawing: for each line that fits the box,
    // draw_line gets the line and the working style (which drawing updates
    // with the line's markup). Returns the y at which a next line would start.
    float LayoutTextBox(const char* text, float x, float y, float width, float height,
                        const std::function<void(const TextBoxLine&, TextStyle&)>& draw_line) const;
};

// Cuts the glyph boxes of one page. pixels are width x height pixels of 4
// bytes (alpha, red, green, blue), top row first. Boxes are given to the
// codes from next_code on, up to 255; returns the next code to give (256 once
// code 255 has its box).
uint32_t AddPageGlyphs(Font& font, const uint8_t* pixels, uint32_t width, uint32_t height,
                       IDirectDrawSurface7* texture, uint32_t next_code);
