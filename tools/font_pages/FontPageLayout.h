// The layout of bitmap-font pages, as the engine's font reader cuts them:
// cell rows of the cell height from the top; in the top pixel row of each,
// a marker at the first column of every box but the row's first and one
// after its last box; the ink below, from the cell's second row on. This
// part knows nothing of FreeType, so tests can lay out boxes of any width.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Transparent: alpha 0, green 255, so that no blending shows it.
constexpr uint32_t kFontMarkerArgb = 0x0000FF00u;

// One character's box and its ink, an ARGB image of at most the box width
// and the cell height less the marker row, put at the box's left edge on
// the cell's second row.
struct GlyphImage {
    uint32_t box_width = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;  // width x height, top row first
};

struct FontPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;  // width x height, top row first; 0 is transparent
};

struct FontPageSize {
    uint32_t width = 512;
    uint32_t height = 512;
    uint32_t cell_height = 22;
};

// Lays out the glyphs in order: left to right, a box that does not fit (with
// the end marker after it) on the next row, a full page continued on the
// next, every page of the same size. False with a message when the sizes do
// not allow it (a cell without room for ink, a box wider than a page, ink
// larger than its box or cell, too many pages for the reader's numbering).
bool LayoutFontPages(const std::vector<GlyphImage>& glyphs, const FontPageSize& size, std::vector<FontPage>* pages,
                     std::string* error);

// "NAME.TGA" for a single page, "NAME0000.TGA", "NAME0001.TGA", ... for
// several: the names the reader looks for.
std::vector<std::string> FontPageFileNames(const std::string& name, size_t page_count);

// Writes one page as a 32-bit image file; false with a message on failure.
using FontPageWriter = std::function<bool(const std::string& path, const FontPage& page, std::string* error)>;

// Every page under its file name, through the writer.
bool WriteFontPages(const std::string& name, const std::vector<FontPage>& pages, const FontPageWriter& write,
                    std::string* error);
