// Shared helpers of the text tests: texts in buffers of exactly their
// length (so that AddressSanitizer catches a read past the zero) and fonts
// with known glyph widths.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "FontPageLayout.h"

// The text in a heap block of exactly its length plus the zero.
class ExactText {
public:
    explicit ExactText(const std::string& text) : bytes_(new char[text.size() + 1]) {
        std::memcpy(bytes_.get(), text.c_str(), text.size() + 1);
    }
    const char* c_str() const { return bytes_.get(); }
    operator const char*() const { return bytes_.get(); }

private:
    std::unique_ptr<char[]> bytes_;
};

// Width scale 1 and glyphs of 1/16 for every code from 32 on, so that each
// character advances exactly 1/16 and a box of width 1 holds 16 of them.
inline Font MakeSixteenthFont() {
    Font font;
    font.cell_fraction = 0.75f;
    font.style.SetHeight(1.0f, font.cell_fraction);
    for (unsigned code = 32; code < kFontGlyphCount; ++code) font.glyphs[code] = {0.0f, 0.0f, 1.0f / 16, nullptr};
    return font;
}

// A page's pixels as the bytes the font reader takes: alpha, red, green, blue.
inline std::vector<uint8_t> PageBytes(const FontPage& page) {
    std::vector<uint8_t> bytes;
    bytes.reserve(page.argb.size() * 4);
    for (uint32_t argb : page.argb) {
        bytes.push_back(static_cast<uint8_t>(argb >> 24));
        bytes.push_back(static_cast<uint8_t>(argb >> 16));
        bytes.push_back(static_cast<uint8_t>(argb >> 8));
        bytes.push_back(static_cast<uint8_t>(argb));
    }
    return bytes;
}

// Boxes of the given widths, without ink.
inline std::vector<GlyphImage> EmptyBoxes(const std::vector<uint32_t>& widths) {
    std::vector<GlyphImage> glyphs;
    for (uint32_t width : widths) {
        GlyphImage glyph;
        glyph.box_width = width;
        glyphs.push_back(glyph);
    }
    return glyphs;
}
