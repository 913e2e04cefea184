/*
 * Packs glyph images into fixed-size pages and names and writes the pages. LayoutFontPages checks
 * the sizes and glyphs before it draws, then has a LayoutCursor make room for and place each glyph
 * in turn, and closes the last row at the end. The markers are the sole record of box widths in
 * the pages, so their positions must be exact. WriteFontPages pairs pages with file names and
 * leaves the file format to the caller's writer.
 */
#include "FontPageLayout.h"

#include <cstdio>

namespace {

// Pages are numbered with four digits.
constexpr size_t kMaxPages = 10000;

// Borrows the page list and the size, which must outlive it. Drawing goes to the last page, so
// NewPage must run before anything else. Between calls column stays below the page width, which
// leaves a pixel for the end marker.
struct LayoutCursor {
    std::vector<FontPage>* pages;
    const FontPageSize& size;
    uint32_t column = 0;  // where the next box of the current row starts
    uint32_t top = 0;     // the current cell row

    void Set(uint32_t x, uint32_t y, uint32_t argb) {
        FontPage& page = pages->back();
        page.argb[static_cast<size_t>(y) * page.width + x] = argb;
    }

    void NewPage() {
        FontPage page;
        page.width = size.width;
        page.height = size.height;
        page.argb.assign(static_cast<size_t>(size.width) * size.height, 0u);
        pages->push_back(std::move(page));
        column = 0;
        top = 0;
    }

    // The marker after the row's last box.
    void EndRow() {
        // A row without boxes gets no marker.
        if (column > 0) Set(column, top, kFontMarkerArgb);
        column = 0;
    }

    // Moves to the next row (and page) when the box and its end marker do
    // not fit after the current one.
    bool MakeRoom(uint32_t box_width) {
        // The extra 1 is the end marker's column. On a 512-pixel page at column 500, a box of 11
        // still fits and one of 12 moves on.
        if (column + box_width + 1 <= size.width) return true;
        EndRow();
        top += size.cell_height;
        // A part row is never begun: cells of 22 on a 512-pixel page give 23 rows and leave the
        // last 6 pixel rows empty.
        if (top + size.cell_height > size.height) {
            if (pages->size() == kMaxPages) return false;
            NewPage();
        }
        return true;
    }

    void Place(const GlyphImage& glyph) {
        // One marker both ends the box before and starts this one.
        if (column > 0) Set(column, top, kFontMarkerArgb);
        for (uint32_t y = 0; y < glyph.height; ++y) {
            for (uint32_t x = 0; x < glyph.width; ++x) {
                Set(column + x, top + 1 + y, glyph.argb[static_cast<size_t>(y) * glyph.width + x]);
            }
        }
        // Advances by the box, not the ink; the columns between them stay transparent from the
        // page's initial fill.
        column += glyph.box_width;
    }
};

bool Fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

bool CheckGlyph(const GlyphImage& glyph, size_t index, const FontPageSize& size, std::string* error) {
    const std::string which = "glyph " + std::to_string(index);
    if (glyph.box_width == 0) return Fail(error, which + " has a box of width 0");
    // A box as wide as the page is refused too, since its end marker would fall outside. MakeRoom
    // relies on this, as it does not test the width again on a fresh row.
    if (glyph.box_width >= size.width) return Fail(error, which + " is wider than a page");
    if (glyph.width > glyph.box_width) return Fail(error, which + "'s ink is wider than its box");
    if (glyph.height > size.cell_height - 1) return Fail(error, which + "'s ink is taller than its cell");
    if (glyph.argb.size() != static_cast<size_t>(glyph.width) * glyph.height) {
        return Fail(error, which + "'s ink is not width x height pixels");
    }
    return true;
}

}  // namespace

bool LayoutFontPages(const std::vector<GlyphImage>& glyphs, const FontPageSize& size, std::vector<FontPage>* pages,
                     std::string* error) {
    pages->clear();
    // Comes before the glyph checks, where cell_height - 1 would wrap round for a height of 0.
    if (size.cell_height < 2) return Fail(error, "a cell needs a marker row and at least one row of ink");
    if (size.cell_height > size.height) return Fail(error, "the cell is taller than the page");
    if (glyphs.empty()) return Fail(error, "no glyphs to lay out");
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (!CheckGlyph(glyphs[i], i, size, error)) return false;
    }
    LayoutCursor cursor{pages, size};
    cursor.NewPage();
    for (const GlyphImage& glyph : glyphs) {
        if (!cursor.MakeRoom(glyph.box_width)) {
            pages->clear();
            return Fail(error, "the glyphs need more pages than file names allow");
        }
        cursor.Place(glyph);
    }
    // MakeRoom closes a row only when another box follows, so the last one is closed here.
    cursor.EndRow();
    return true;
}

std::vector<std::string> FontPageFileNames(const std::string& name, size_t page_count) {
    std::vector<std::string> names;
    if (page_count == 1) {
        names.push_back(name + ".TGA");
        return names;
    }
    for (size_t i = 0; i < page_count; ++i) {
        char number[24];
        // Four digits are a minimum, not a limit; the buffer holds the longest 64-bit number.
        std::snprintf(number, sizeof number, "%04zu", i);
        names.push_back(name + number + ".TGA");
    }
    return names;
}

bool WriteFontPages(const std::string& name, const std::vector<FontPage>& pages, const FontPageWriter& write,
                    std::string* error) {
    std::vector<std::string> names = FontPageFileNames(name, pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        // Pages already written stay on disk after a failure, for the caller to remove.
        if (!write(names[i], pages[i], error)) return false;
    }
    return true;
}
