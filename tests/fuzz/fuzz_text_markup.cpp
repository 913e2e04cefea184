// Texts with markup on any bytes: every command applied, the line-break walk
// and the text box layout. The first two bytes give the box's width and the
// line height, so that zero, negative and huge values are reached too. Each
// walk must end, every line must lie inside the text, and a line of more
// than one character must fit the box.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/text/Font.h"
#include "engine/text/TextMarkup.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "fuzz_text_markup: %s\n", what);
    abort();
}

float Pick(uint8_t byte) {
    static const float kValues[] = {0.0f, -1.0f, NAN, INFINITY, 1e30f, 1e-30f, 0.25f, 0.5f, 1.0f, 0.03f};
    return byte < 10 ? kValues[byte] : static_cast<float>(byte) / 64.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Font font;
    font.cell_fraction = 0.75f;
    font.style.SetHeight(Pick(data[1]) / 10.0f, font.cell_fraction);
    for (unsigned code = 32; code < kFontGlyphCount; ++code) {
        font.glyphs[code] = {0.0f, 0.0f, static_cast<float>(code % 7) / 64.0f, nullptr};
    }
    const float width = Pick(data[0]);
    // The text in a block of exactly its length and the zero.
    std::vector<char> text(data + 2, data + size);
    text.push_back('\0');
    const char* begin = text.data();
    const char* end = begin + text.size() - 1;

    TextStyle style(font.style);
    for (const char* p = begin; p < end; ++p) {
        const char* close = ApplyMarkupCommand(p, style, font.cell_fraction);
        Check(close == nullptr || (close > p && close < end && *close == '}'), "a command's end outside the text");
    }
    font.MeasureText(begin, font.style);
    size_t lines = 0;
    font.LayoutTextBox(begin, 0.0f, 0.0f, width, 1.0f, [&](const TextBoxLine& line, TextStyle& working) {
        Check(line.start >= begin && line.start + line.length <= end, "a line outside the text");
        Check(++lines <= text.size(), "more lines than characters");
        const float measured = font.MeasureText(line.start, working, line.length);
        size_t glyphs = 0;
        TextStyle scratch(working);
        for (const char* p = line.start; p < line.start + line.length;) {
            const char* close = font.ApplyMarkup(p, scratch);
            if (close == nullptr) ++glyphs;
            p = close != nullptr ? close + 1 : p + 1;
        }
        Check(glyphs <= 1 || !(measured > width), "a line of several characters wider than the box");
        for (const char* p = line.start; p < line.start + line.length;) {
            const char* close = font.ApplyMarkup(p, working);
            p = close != nullptr ? close + 1 : p + 1;
        }
    });
    return 0;
}
