#include "engine/Font.h"

#include "engine/TextMarkup.h"

namespace {

// How far a glyph moves the pen; MeasureText, the line-break walk and
// drawing all use this one expression, so that their widths agree.
float GlyphAdvance(const TextStyle& style, const Glyph& glyph) {
    return style.width_scale * glyph.width + style.spacing * glyph.width;
}

bool IsMarkerPixel(const uint8_t* pixel) {
    return pixel[1] == kMarkerRed && pixel[2] == kMarkerGreen && pixel[3] == kMarkerBlue;
}

}  // namespace

const char* Font::ApplyMarkup(const char* text, TextStyle& run_style) const {
    return ApplyMarkupCommand(text, run_style, cell_fraction);
}

float Font::MeasureText(const char* text, const TextStyle& run_style, size_t length) const {
    TextStyle scratch(run_style);
    float width = 0.0f;
    const char* end = length == SIZE_MAX ? nullptr : text + length;
    for (const char* p = text; p != end && *p != '\0';) {
        if (const char* close = ApplyMarkup(p, scratch)) {
            p = close + 1;
            continue;
        }
        width += GlyphAdvance(scratch, GetGlyph(*p));
        ++p;
    }
    return width;
}

// The width grows character by character while it stays below the box
// width. Each first blank after a word is the latest word end; when the box
// is full the line goes back to it. A word with no end before the box is
// full breaks at its last character that still fits, keeping at least one
// character, so that every line makes progress.
TextLineBreak Font::FindLineBreak(const char* line, const TextStyle& run_style, float box_width) const {
    TextStyle scratch(run_style);
    float width = 0.0f;
    uint32_t blanks = 0;
    bool after_word = false;
    bool have_word_end = false;
    TextLineBreak word_end{0, 0, true};
    size_t glyphs_before = 0;  // characters other than markup so far
    const char* p = line;
    for (;;) {
        if (*p == '\0' || *p == '\n') return {static_cast<size_t>(p - line), blanks, false};
        if (const char* close = ApplyMarkup(p, scratch)) {
            p = close + 1;
            continue;
        }
        if (*p == ' ') {
            if (after_word) {
                have_word_end = true;
                word_end = {static_cast<size_t>(p - line), blanks, true};
            }
            after_word = false;
            ++blanks;
        } else {
            after_word = true;
        }
        const char* here = p;
        width += GlyphAdvance(scratch, GetGlyph(*p));
        ++p;
        ++glyphs_before;
        if (width < box_width) continue;
        if (have_word_end) return word_end;
        // The character fits when the width is at most the box's.
        bool fits = width <= box_width;
        if (fits || glyphs_before == 1) return {static_cast<size_t>(p - line), blanks, true};
        return {static_cast<size_t>(here - line), blanks - (*here == ' ' ? 1u : 0u), true};
    }
}

float Font::LayoutTextBox(const char* text, float x, float y, float width, float height,
                          const std::function<void(const TextBoxLine&, TextStyle&)>& draw_line) const {
    TextStyle working(style);
    const float bottom = y + height;
    const char* p = text;
    // The fit check uses the style as it stands before the line's markup.
    while (*p != '\0' && y + working.height * working.interline <= bottom) {
        for (;;) {
            if (*p == ' ') {
                ++p;
            } else if (const char* close = ApplyMarkup(p, working)) {
                p = close + 1;
            } else {
                break;
            }
        }
        if (*p == '\0') break;

        TextLineBreak line = FindLineBreak(p, working, width);
        float measured = MeasureText(p, working, line.length);
        TextBoxLine placed{p, line.length, x, y, 0.0f};
        switch (working.alignment) {
            case TextAlignRight:
                placed.x = x + (width - measured);
                break;
            case TextAlignCenter:
                placed.x = x + (width - measured) / 2.0f;
                break;
            case TextAlignJustified:
                if (line.for_width && line.blanks > 0) {
                    placed.extra_per_blank = (width - measured) / static_cast<float>(line.blanks);
                }
                break;
            default:
                break;
        }
        draw_line(placed, working);

        p += line.length;
        if (*p == '\n') ++p;
        y += working.height * working.interline;
    }
    return y;
}

// A box starts at the row's left edge or at a marker and ends just before
// the next marker; what follows the last marker is no glyph. A marker in
// column 0 only starts the first box.
uint32_t AddPageGlyphs(Font& font, const uint8_t* pixels, uint32_t width, uint32_t height,
                       IDirectDrawSurface7* texture, uint32_t next_code) {
    if (font.cell_height <= 0 || pixels == nullptr || width == 0) return next_code;
    const uint32_t cell = static_cast<uint32_t>(font.cell_height);
    const float page_width = static_cast<float>(width);
    const float page_height = static_cast<float>(height);
    for (uint32_t top = 0; cell <= height && top <= height - cell; top += cell) {
        const uint8_t* row = pixels + static_cast<size_t>(top) * width * 4;
        uint32_t box_start = 0;
        for (uint32_t column = 0; column < width; ++column) {
            if (!IsMarkerPixel(row + static_cast<size_t>(column) * 4)) continue;
            if (column > 0) {
                if (next_code >= kFontGlyphCount) return next_code;
                font.glyphs[next_code] = {static_cast<float>(box_start) / page_width,
                                          static_cast<float>(top) / page_height,
                                          static_cast<float>(column - box_start) / page_width, texture};
                if (++next_code == kFontGlyphCount) return next_code;
            }
            box_start = column;
        }
    }
    return next_code;
}
