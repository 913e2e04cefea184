#include "engine/text/Font.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/text/FlatPrimitives.h"
#include "engine/images/Image.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/text/TextMarkup.h"
#include "engine/images/TextureCache.h"
#include "platform/crt.h"

namespace {

// How far a glyph moves the pen; MeasureText, the line-break walk and
// drawing all use this one expression, so that their widths agree.
float GlyphAdvance(const TextStyle& style, const Glyph& glyph) {
    return style.width_scale * glyph.width + style.spacing * glyph.width;
}

bool IsMarkerPixel(const uint8_t* pixel) {
    return pixel[1] == kMarkerRed && pixel[2] == kMarkerGreen && pixel[3] == kMarkerBlue;
}

// Page existence goes through the file-name resolver, as opening does.
bool PageExists(const std::string& name) {
    struct ::stat status;
    return crt::stat(name.c_str(), &status) == 0;
}

// Numbered pages stop at the last four-digit number.
constexpr uint32_t kLastPageNumber = 9999;

// A page is read as an image first; only a 32-bit one is asked of the
// texture cache and cut into glyphs. False ends the reading.
bool ReadPage(Font& font, const std::string& name, uint32_t* next_code) {
    std::unique_ptr<Image> image(Image::FromFile(name.c_str()));
    if (!image || image->GetBitsPerPixel() != 32) return false;
    uint32_t width = 0, height = 0;
    image->GetSize(&width, &height);
    IDirectDrawSurface7* texture = GetCachedTexture(name.c_str(), nullptr, 0);
    *next_code = AddPageGlyphs(font, image->GetPixels(), width, height, texture, *next_code);
    font.cell_fraction = static_cast<float>(font.cell_height) / static_cast<float>(height);
    return true;
}

}  // namespace

Font::Font(const char* name, uint32_t first_code, int32_t cell_height_pixels, float height, float glyph_depth)
    : cell_height(cell_height_pixels), depth(glyph_depth) {
    const std::string base(name);
    uint32_t next_code = first_code;
    if (PageExists(base + "0000.TGA")) {
        for (uint32_t page = 0; page <= kLastPageNumber && next_code < kFontGlyphCount; ++page) {
            char number[8];
            std::snprintf(number, sizeof number, "%04u", page);
            const std::string page_name = base + number + ".TGA";
            if (page > 0 && !PageExists(page_name)) break;
            if (!ReadPage(*this, page_name, &next_code)) break;
        }
    } else {
        ReadPage(*this, base + ".TGA", &next_code);
    }
    style.SetHeight(height, cell_fraction);
}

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

float Font::DrawStyledText(const char* text, float x, float y, TextStyle& run_style, float extra_per_blank,
                           size_t length) const {
    const char* end = length == SIZE_MAX ? nullptr : text + length;
    for (const char* p = text; p != end && *p != '\0';) {
        if (const char* close = ApplyMarkup(p, run_style)) {
            p = close + 1;
            continue;
        }
        const Glyph& glyph = GetGlyph(*p);
        const float quad_width = run_style.width_scale * glyph.width;
        // A character without a box draws nothing.
        if (glyph.width > 0.0f) {
            SetTexture(glyph.texture, 0);
            const float u0 = glyph.u, u1 = glyph.u + glyph.width;
            const float v0 = glyph.v, v1 = glyph.v + cell_fraction;
            const ScreenQuad quad{x, y, quad_width, run_style.height, depth, {u0, u1, u0, u1}, {v0, v0, v1, v1}};
            DrawScreenQuad(quad, run_style.color);
        }
        x += GlyphAdvance(run_style, glyph);
        if (*p == ' ') x += extra_per_blank;
        ++p;
    }
    return x;
}

float Font::DrawText(const char* text, float x, float y) const {
    TextStyle copy(style);
    return DrawStyledText(text, x, y, copy, 0.0f);
}

float Font::DrawTextBox(const char* text, float x, float y, float width, float height) const {
    return LayoutTextBox(text, x, y, width, height, [this](const TextBoxLine& line, TextStyle& working) {
        DrawStyledText(line.start, line.x, line.y, working, line.extra_per_blank, line.length);
    });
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
