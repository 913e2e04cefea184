// font_page_builder FACE NAME CELL_HEIGHT FIRST_CODE PAGE_SIZE SHADOW SPACING [RIM [WIDTH]]
//
// Renders the face's glyphs for the codes FIRST_CODE..255 into square pages
// of PAGE_SIZE pixels with cell rows of CELL_HEIGHT, a black shadow SHADOW
// pixels down and right (0 for none), a black rim round the ink (none when
// left out) of RIM pixels, or of AxR: A left and right, R up and down,
// letters narrowed to WIDTH of the face's (1 when left out), and boxes wide
// enough for text drawn with the relative SPACING; writes them as NAME.TGA,
// or NAME0000.TGA, ...
// On failure nothing of the font is left behind.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FontPageLayout.h"
#include "FontPageTga.h"
#include "FontRenderer.h"

namespace {

bool ParseUnsigned(const char* text, uint32_t* value) {
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || parsed > 0xFFFFFFFFul) return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// "R" or "AxR": the rim's pixels up and down, and left and right.
bool ParseRim(const char* text, FontRenderOptions* options) {
    const std::string rim = text;
    const size_t cross = rim.find('x');
    if (cross == std::string::npos) return ParseUnsigned(text, &options->rim);
    return ParseUnsigned(rim.substr(0, cross).c_str(), &options->rim_across) &&
           ParseUnsigned(rim.substr(cross + 1).c_str(), &options->rim);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "font_page_builder: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8 || argc > 10) {
        return Fail("usage: font_page_builder FACE NAME CELL_HEIGHT FIRST_CODE PAGE_SIZE SHADOW SPACING [RIM [WIDTH]]");
    }
    FontRenderOptions options;
    options.face_path = argv[1];
    const std::string name = argv[2];
    uint32_t page_size = 0;
    char* end = nullptr;
    options.relative_spacing = std::strtof(argv[7], &end);
    if (!ParseUnsigned(argv[3], &options.cell_height) || !ParseUnsigned(argv[4], &options.first_code) ||
        !ParseUnsigned(argv[5], &page_size) || !ParseUnsigned(argv[6], &options.shadow_offset) || end == argv[7] ||
        *end != '\0' || (argc >= 9 && !ParseRim(argv[8], &options))) {
        return Fail("the sizes, codes and offsets are whole numbers and the spacing a number");
    }
    if (argc == 10) {
        options.width_scale = std::strtof(argv[9], &end);
        if (end == argv[9] || *end != '\0') return Fail("the width is a number");
    }

    std::vector<GlyphImage> glyphs;
    FontRenderMetrics metrics;
    std::string error;
    if (!RenderFontGlyphs(options, &glyphs, &metrics, &error)) return Fail(error);
    std::vector<FontPage> pages;
    if (!LayoutFontPages(glyphs, {page_size, page_size, options.cell_height}, &pages, &error)) return Fail(error);

    // Stale pages of an earlier build under either naming would be read too.
    std::error_code ignored;
    std::filesystem::remove(name + ".TGA", ignored);
    for (const std::string& page_name : FontPageFileNames(name, 10000)) {
        if (!std::filesystem::remove(page_name, ignored)) break;
    }
    if (!WriteFontPages(name, pages, WriteFontPageTga, &error)) {
        for (const std::string& page_name : FontPageFileNames(name, pages.size())) {
            std::filesystem::remove(page_name, ignored);
        }
        return Fail(error);
    }
    return 0;
}
