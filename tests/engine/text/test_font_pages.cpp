/*
 * Checks the font page format from both ends and the renderer that fills it. The FontPages tests
 * lay boxes out into pages, look at the marker pixels directly, then feed the page bytes to the
 * font's reader and compare the glyphs it records, so writer and reader must agree on where a box
 * ends. The FontRenderer tests render a real face and examine box widths, white ink, shadow and
 * rim. The two halves meet in the sample-face test, which sends rendered glyphs through layout and
 * reader. Glyph lists are indexed by code less 30, the first code the rendering helpers ask for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FontPageLayout.h"
#include "FontRenderer.h"
#include "engine/text/Font.h"
#include "text_test_support.h"

namespace {

// Distinct non-null values for comparing, not surfaces to be used. Callers number from 1, since 0
// would give the null pointer that marks a glyph no page has filled.
IDirectDrawSurface7* FakeTexture(uintptr_t n) { return reinterpret_cast<IDirectDrawSurface7*>(n * 16); }

// The check is an EXPECT because an ASSERT cannot stand in a function that returns a value. After
// a failure the test goes on with whatever pages there are.
std::vector<FontPage> LayOut(const std::vector<GlyphImage>& glyphs, uint32_t width, uint32_t height, uint32_t cell) {
    std::vector<FontPage> pages;
    std::string error;
    EXPECT_TRUE(LayoutFontPages(glyphs, {width, height, cell}, &pages, &error)) << error;
    return pages;
}

// Reads the pages as the font reader does, from the first code on.
uint32_t Scan(Font& font, const std::vector<FontPage>& pages, uint32_t first_code) {
    // The code runs on from page to page: each call returns the next one to fill, so the result is
    // one past the last glyph read. The caller must set font.cell_height first, as the reader
    // finds its rows by it.
    uint32_t code = first_code;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<uint8_t> bytes = PageBytes(pages[i]);
        code = AddPageGlyphs(font, bytes.data(), pages[i].width, pages[i].height, FakeTexture(i + 1), code);
    }
    return code;
}

// `top` is the pixel row where a row of cells begins. Besides collecting the markers this checks
// that the rest of that row is wholly zero, so ink straying into it fails the test even when the
// markers are right.
std::vector<uint32_t> MarkerColumns(const FontPage& page, uint32_t top) {
    std::vector<uint32_t> columns;
    for (uint32_t x = 0; x < page.width; ++x) {
        uint32_t pixel = page.argb[static_cast<size_t>(top) * page.width + x];
        if (pixel == kFontMarkerArgb) columns.push_back(x);
        else EXPECT_EQ(pixel, 0u) << "marker row " << top << " column " << x;
    }
    return columns;
}

// Compares exactly, without a tolerance, so expected values are written as one division of pixels
// by page size. A code no page reached is expected as all zeros with a null texture.
void ExpectGlyph(const Font& font, unsigned code, float u, float v, float width, IDirectDrawSurface7* texture) {
    const Glyph& g = font.glyphs[code];
    EXPECT_EQ(g.u, u) << code;
    EXPECT_EQ(g.v, v) << code;
    EXPECT_EQ(g.width, width) << code;
    EXPECT_EQ(g.texture, texture) << code;
}

}  // namespace

TEST(FontPages, MarkersDelimitKnownBoxes) {
    std::vector<FontPage> pages = LayOut(EmptyBoxes({5, 3, 1, 7}), 64, 32, 8);
    ASSERT_EQ(pages.size(), 1u);
    // A marker stands in the first column after its box, so the columns are running sums: 5, 5+3,
    // 8+1, 9+7. The first box needs no marker before it, and a width is the distance between
    // neighbouring markers.
    EXPECT_EQ(MarkerColumns(pages[0], 0), (std::vector<uint32_t>{5, 8, 9, 16}));
    EXPECT_TRUE(MarkerColumns(pages[0], 8).empty());
    Font font;
    font.cell_height = 8;
    // Four boxes from code 30 leave 34 as the next code. Codes 29 and 34 are checked below to show
    // that nothing is written on either side.
    EXPECT_EQ(Scan(font, pages, 30), 34u);
    ExpectGlyph(font, 29, 0, 0, 0, nullptr);
    ExpectGlyph(font, 30, 0.0f, 0.0f, 5 / 64.0f, FakeTexture(1));
    ExpectGlyph(font, 31, 5 / 64.0f, 0.0f, 3 / 64.0f, FakeTexture(1));
    ExpectGlyph(font, 32, 8 / 64.0f, 0.0f, 1 / 64.0f, FakeTexture(1));
    ExpectGlyph(font, 33, 9 / 64.0f, 0.0f, 7 / 64.0f, FakeTexture(1));
    ExpectGlyph(font, 34, 0, 0, 0, nullptr);
}

TEST(FontPages, CodesContinueAcrossRowsAndPages) {
    // Two boxes of 6 and the end marker fill 13 of 16 columns; two rows of
    // 8 to a page.
    std::vector<FontPage> pages = LayOut(EmptyBoxes(std::vector<uint32_t>(10, 6)), 16, 16, 8);
    // Four boxes fit a page, so ten take 4 + 4 + 2. The last two fill the upper row of the third
    // page, which leaves its lower row without markers.
    ASSERT_EQ(pages.size(), 3u);
    for (const FontPage& page : pages) {
        EXPECT_EQ(page.width, 16u);
        EXPECT_EQ(page.height, 16u);
    }
    EXPECT_EQ(MarkerColumns(pages[0], 0), (std::vector<uint32_t>{6, 12}));
    EXPECT_EQ(MarkerColumns(pages[0], 8), (std::vector<uint32_t>{6, 12}));
    EXPECT_EQ(MarkerColumns(pages[2], 8), std::vector<uint32_t>{});
    Font font;
    font.cell_height = 8;
    EXPECT_EQ(Scan(font, pages, 100), 110u);
    for (unsigned i = 0; i < 10; ++i) {
        // Two boxes a row and two rows a page: i = 7 gives page 1, row 1, column 1, hence u = 6/16
        // and v = 0.5.
        unsigned page = i / 4, row = (i / 2) % 2, column = i % 2;
        ExpectGlyph(font, 100 + i, column * 6 / 16.0f, row * 0.5f, 6 / 16.0f, FakeTexture(page + 1));
    }
}

TEST(FontPages, InkSitsBelowTheMarkerRowAtTheBoxEdge) {
    std::vector<GlyphImage> glyphs = EmptyBoxes({4, 5});
    glyphs[1].width = 2;
    glyphs[1].height = 2;
    // Pixels go row by row, so the third value is the left one of the second row. All four differ,
    // which shows a swap of rows or columns as well as any change to alpha or colour.
    glyphs[1].argb = {0x11FFFFFFu, 0x22FFFFFFu, 0x33000000u, 0x44FFFFFFu};
    std::vector<FontPage> pages = LayOut(glyphs, 16, 8, 4);
    const FontPage& page = pages[0];
    auto at = [&](uint32_t x, uint32_t y) { return page.argb[static_cast<size_t>(y) * page.width + x]; };
    EXPECT_EQ(at(4, 0), kFontMarkerArgb);
    EXPECT_EQ(at(9, 0), kFontMarkerArgb);
    // The second box begins at column 4, the very column of the marker that ends the first. Ink
    // can start there because it lies from the row below the marker on.
    EXPECT_EQ(at(4, 1), 0x11FFFFFFu);
    EXPECT_EQ(at(5, 1), 0x22FFFFFFu);
    EXPECT_EQ(at(4, 2), 0x33000000u);
    EXPECT_EQ(at(5, 2), 0x44FFFFFFu);
    // Right of the 2 x 2 ink and below it the cell stays zero.
    EXPECT_EQ(at(6, 1), 0u);
    EXPECT_EQ(at(4, 3), 0u);
}

TEST(FontPages, ReaderTakesColumnZeroMarkersAndEndsRowsAtTheLastMarker) {
    // Hand-made 12 x 6 page, cells of 3: row 0 has markers at 0, 3 and 7
    // (two boxes, then an unmarked tail), row 1 none. Markers count whatever
    // their alpha.
    const uint32_t width = 12, height = 6;
    // Four bytes a pixel, alpha first and then the three colours, rows from the top without
    // padding.
    std::vector<uint8_t> bytes(width * height * 4, 0);
    auto mark = [&](uint32_t x, uint32_t y, uint8_t alpha) {
        uint8_t* p = &bytes[(y * width + x) * 4];
        p[0] = alpha;
        p[1] = 0;
        p[2] = 255;
        p[3] = 0;
    };
    // A marker in column 0 closes no box and uses up no code. Were it counted, the box from 0 to 3
    // would land on code 41 instead of 40.
    mark(0, 0, 0);
    mark(3, 0, 255);
    mark(7, 0, 9);
    mark(5, 1, 0);  // below the marker row: ink, not a marker
    // Near misses are no markers.
    bytes[(10 * 4) + 2] = 254;
    // Column 11 is off by one in its second byte, as column 10 is in its third. If either passed
    // for a marker, the tail after column 7 would become a third box and the reader would return
    // more than 42.
    bytes[(11 * 4) + 1] = 1;
    bytes[(11 * 4) + 2] = 255;
    Font font;
    font.cell_height = 3;
    EXPECT_EQ(AddPageGlyphs(font, bytes.data(), width, height, FakeTexture(1), 40), 42u);
    ExpectGlyph(font, 40, 0.0f, 0.0f, 3 / 12.0f, FakeTexture(1));
    ExpectGlyph(font, 41, 3 / 12.0f, 0.0f, 4 / 12.0f, FakeTexture(1));
    ExpectGlyph(font, 42, 0, 0, 0, nullptr);

    // A cell height of zero, below zero or above the page's 6 rows gives no row to read, so the
    // starting code comes back unchanged.
    for (int32_t cell : {0, -3, 7}) {
        Font none;
        none.cell_height = cell;
        EXPECT_EQ(AddPageGlyphs(none, bytes.data(), width, height, FakeTexture(1), 40), 40u) << cell;
    }
}

TEST(FontPages, CodesStopAt255) {
    std::vector<FontPage> pages = LayOut(EmptyBoxes(std::vector<uint32_t>(10, 2)), 32, 8, 8);
    Font font;
    font.cell_height = 8;
    // Ten boxes from 250 would run to 259. The first six take 250 to 255, the other four are
    // dropped, and the result stops at 256, the end of the glyph table.
    EXPECT_EQ(Scan(font, pages, 250), 256u);
    EXPECT_EQ(font.glyphs[255].width, 2 / 32.0f);
    EXPECT_EQ(font.glyphs[249].width, 0.0f);
    Font late;
    late.cell_height = 8;
    // A start already past the table is returned as it came, not pulled back to 256.
    EXPECT_EQ(Scan(late, pages, 300), 300u);
}

TEST(FontPages, LayoutRefusesWhatCannotBeRead) {
    GlyphImage wide_ink;
    wide_ink.box_width = 2;
    wide_ink.width = 3;
    wide_ink.height = 1;
    wide_ink.argb.assign(3, 0xFFFFFFFFu);
    GlyphImage tall_ink;
    tall_ink.box_width = 2;
    tall_ink.width = 1;
    // As tall as the whole 8-pixel cell, which leaves no room for the marker row above the ink.
    tall_ink.height = 8;
    tall_ink.argb.assign(8, 0xFFFFFFFFu);
    GlyphImage short_pixels;
    short_pixels.box_width = 2;
    short_pixels.width = 2;
    short_pixels.height = 2;
    // Three pixels where 2 x 2 ink needs four.
    short_pixels.argb.assign(3, 0);
    // In order: a cell with room for the marker row alone, a cell taller than the page, a box of
    // no width, a box that leaves no column for the end marker, no glyphs at all, then the three
    // bad inks. The UINT32_MAX box guards the width check against wrapping: adding one for the
    // marker in 32 bits would give 0 and seem to fit.
    const struct {
        std::vector<GlyphImage> glyphs;
        FontPageSize size;
    } cases[] = {
        {EmptyBoxes({1}), {16, 16, 1}},   {EmptyBoxes({1}), {16, 16, 17}}, {EmptyBoxes({0}), {16, 16, 8}},
        {EmptyBoxes({16}), {16, 16, 8}},  {EmptyBoxes({}), {16, 16, 8}},  {{wide_ink}, {16, 16, 8}},
        {{tall_ink}, {16, 16, 8}},        {{short_pixels}, {16, 16, 8}},
        {EmptyBoxes({UINT32_MAX}), {16, 16, 8}},
    };
    for (const auto& c : cases) {
        // Starts with a page in it, so that the empty result below proves a refusal clears the
        // output.
        std::vector<FontPage> pages(1);
        std::string error;
        EXPECT_FALSE(LayoutFontPages(c.glyphs, c.size, &pages, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(pages.empty());
    }
    // A box as wide as the page less the end marker fits.
    EXPECT_EQ(LayOut(EmptyBoxes({15}), 16, 16, 8).size(), 1u);
    // Three 1-pixel boxes to a page of one row: 30003 need 10001 pages,
    // more than four digits can number.
    std::vector<FontPage> pages;
    std::string error;
    EXPECT_TRUE(LayoutFontPages(EmptyBoxes(std::vector<uint32_t>(30000, 1)), {4, 2, 2}, &pages, &error));
    // 30000 boxes at three a page use up the numbers 0000 to 9999 exactly.
    EXPECT_EQ(pages.size(), 10000u);
    // One box more opens a page of its own and the whole layout is refused. The 10000 pages left
    // from the call above must be gone afterwards.
    EXPECT_FALSE(LayoutFontPages(EmptyBoxes(std::vector<uint32_t>(30001, 1)), {4, 2, 2}, &pages, &error));
    EXPECT_TRUE(pages.empty());
}

TEST(FontPages, FileNamesAndTheWriter) {
    // A single page carries no number; numbering from 0000 starts with the second page. The reader
    // looks for the same names.
    EXPECT_EQ(FontPageFileNames("miscelanea/fuente con sombra", 1),
              std::vector<std::string>{"miscelanea/fuente con sombra.TGA"});
    EXPECT_EQ(FontPageFileNames("f", 3), (std::vector<std::string>{"f0000.TGA", "f0001.TGA", "f0002.TGA"}));
    std::vector<FontPage> pages(3);
    std::vector<std::string> written;
    auto writer = [&](const std::string& path, const FontPage&, std::string* error) {
        written.push_back(path);
        // Fails on the second of three pages, after noting its path. The list therefore shows both
        // that the failing page was tried and that the third was not, and the writer's own message
        // must reach the caller.
        if (written.size() == 2) *error = "disk full";
        return written.size() < 2;
    };
    std::string error;
    EXPECT_FALSE(WriteFontPages("f", pages, writer, &error));
    EXPECT_EQ(written, (std::vector<std::string>{"f0000.TGA", "f0001.TGA"}));
    EXPECT_EQ(error, "disk full");
}

TEST(FontRenderer, CodePageCharacters) {
    // The codes are those of Windows-1252, and 0 means no character: controls, 127, the unassigned
    // codes such as 0x81, and anything above 255. From 0xA0 to 0xFF code and character are equal,
    // while 0x80 to 0x9F need a table, as 0x80 is the euro sign, 0x20AC.
    const struct {
        uint32_t code, character;
    } cases[] = {{0, 0},          {30, 0},         {31, 0},         {32, 32},      {65, 65},
                 {126, 126},      {127, 0},        {0x80, 0x20AC},  {0x81, 0},     {0x8A, 0x160},
                 {0x8D, 0},       {0x8F, 0},       {0x90, 0},       {0x92, 0x2019}, {0x9D, 0},
                 {0x9F, 0x178},   {0xA0, 0xA0},    {0xBF, 0xBF},    {0xF1, 0xF1},  {0xFF, 0xFF},
                 {256, 0}};
    for (const auto& c : cases) EXPECT_EQ(CodePageCharacter(c.code), c.character) << c.code;
}

namespace {

// Renders codes 30 to 255, which makes 226 glyphs with code c at index c - 30. No glyph may be cut
// to fit its cell, with or without a shadow.
std::vector<GlyphImage> Render(uint32_t shadow, float spacing, const char* face = KORVALE_TEST_FONT_SANS) {
    FontRenderOptions options;
    options.face_path = face;
    options.cell_height = 22;
    options.first_code = 30;
    options.shadow_offset = shadow;
    options.relative_spacing = spacing;
    std::vector<GlyphImage> glyphs;
    FontRenderMetrics metrics;
    std::string error;
    EXPECT_TRUE(RenderFontGlyphs(options, &glyphs, &metrics, &error)) << error;
    EXPECT_GT(metrics.pixel_size, 10u);
    EXPECT_EQ(metrics.cut_glyphs, 0u) << face << " shadow " << shadow;
    EXPECT_EQ(glyphs.size(), 226u);
    return glyphs;
}

// Goes by alpha alone, so a black shadow counts as ink too. A glyph without pixels has none.
bool HasInk(const GlyphImage& glyph) {
    for (uint32_t pixel : glyph.argb) {
        if ((pixel >> 24) != 0) return true;
    }
    return false;
}

}  // namespace

TEST(FontRenderer, WhiteInkBlackShadowAndPlaceholderBoxes) {
    std::vector<GlyphImage> plain = Render(0, -0.4f);
    std::vector<GlyphImage> shadowed = Render(1, -0.4f);
    // Codes without a character still get a box, one pixel wide. The reader tells codes apart by
    // counting boxes, so leaving one out would shift every later code, and the layout refuses a
    // box of width 0.
    for (uint32_t code : {30u, 31u, 127u, 0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) {
        const GlyphImage& glyph = plain[code - 30];
        EXPECT_EQ(glyph.box_width, 1u) << code;
        EXPECT_FALSE(HasInk(glyph)) << code;
    }
    for (uint32_t code = 33; code <= 126; ++code) EXPECT_TRUE(HasInk(plain[code - 30])) << code;
    // Accented letters and the opening Spanish marks, which lie above ASCII.
    for (uint32_t code : {0xE1u, 0xE9u, 0xEDu, 0xF3u, 0xFAu, 0xF1u, 0xD1u, 0xFCu, 0xBFu, 0xA1u}) {
        EXPECT_TRUE(HasInk(shadowed[code - 30])) << code;
    }
    size_t shadow_pixels = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        for (uint32_t pixel : plain[i].argb) {
            // Plain ink varies in alpha while its colour stays pure white, and a clear pixel is
            // zero in colour as well.
            if ((pixel >> 24) != 0) EXPECT_EQ(pixel & 0xFFFFFFu, 0xFFFFFFu);
            else EXPECT_EQ(pixel, 0u);
        }
        for (uint32_t pixel : shadowed[i].argb) {
            // Counts fully opaque black; softer shadow edges are left out of the sum.
            if (pixel == 0xFF000000u) ++shadow_pixels;
        }
        // The layout refuses ink wider than its box, and ink taller than 21 rows would not fit a
        // 22-pixel cell below the marker row.
        EXPECT_LE(plain[i].width, plain[i].box_width);
        EXPECT_LE(shadowed[i].width, shadowed[i].box_width);
        EXPECT_LE(plain[i].height, 21u);
    }
    EXPECT_GT(shadow_pixels, 100u);
}

TEST(FontRenderer, BoxesAllowForTheSpacing) {
    // A blank has no ink, so its box is exactly its advance at spacing 0.
    std::vector<GlyphImage> unspaced = Render(0, 0.0f);
    std::vector<GlyphImage> spaced = Render(0, -0.4f);
    const uint32_t blank = unspaced[32 - 30].box_width;
    EXPECT_GT(blank, 2u);
    // Drawing at spacing -0.4 moves the pen by six tenths of a box, so the box is widened to keep
    // the advance: a blank of 6 gets 10, and 7 gets 12 after rounding up. The 1e-4 keeps a tiny
    // floating-point excess from adding a column to a whole result.
    EXPECT_EQ(spaced[32 - 30].box_width, static_cast<uint32_t>(std::ceil(blank / 0.6 - 1e-4)));
    for (size_t i = 0; i < spaced.size(); ++i) {
        EXPECT_GE(spaced[i].box_width, unspaced[i].box_width) << i;
    }
}

TEST(FontRenderer, FailsOnMissingFacesAndTinyCells) {
    FontRenderOptions options;
    options.face_path = "/nonexistent/face.ttf";
    std::vector<GlyphImage> glyphs;
    FontRenderMetrics metrics;
    std::string error;
    EXPECT_FALSE(RenderFontGlyphs(options, &glyphs, &metrics, &error));
    EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos) << error;
    options.face_path = KORVALE_TEST_FONT_SANS;
    options.cell_height = 3;
    // The marker row and a shadow offset of 2 use up all three rows of the cell.
    options.shadow_offset = 2;
    EXPECT_FALSE(RenderFontGlyphs(options, &glyphs, &metrics, &error));
    EXPECT_NE(error.find("too small"), std::string::npos) << error;
    // Back to a usable cell, so that the refusal below comes from the spacing. At -1 the pen would
    // not move at all, and no box width could make up for that.
    options.cell_height = 22;
    options.relative_spacing = -1.0f;
    EXPECT_FALSE(RenderFontGlyphs(options, &glyphs, &metrics, &error));
}

TEST(FontRenderer, BothSampleFacesFillOneSquarePageForEveryCode) {
    // As the build makes them: the plain face with a 1-pixel shadow, the
    // bold one without.
    for (const char* face : {KORVALE_TEST_FONT_SANS, KORVALE_TEST_FONT_SANS_BOLD}) {
        // Converting one side to std::string compares the paths by content rather than by pointer.
        const uint32_t shadow = face == std::string(KORVALE_TEST_FONT_SANS) ? 1 : 0;
        std::vector<FontPage> pages = LayOut(Render(shadow, -0.4f, face), 512, 512, 22);
        ASSERT_EQ(pages.size(), 1u) << face;
        Font font;
        font.cell_height = 22;
        // All 226 codes must be read back from the one page, placeholders included; a box lost on
        // the way would end the scan below 256.
        EXPECT_EQ(Scan(font, pages, 30), 256u) << face;
        for (unsigned code = 30; code < 256; ++code) EXPECT_GT(font.glyphs[code].width, 0.0f) << code;
    }
}

namespace {

// `rim_across` is the rim's reach to the sides and `rim` its reach up and down. Mind the order of
// these two when calling, as both are plain integers.
std::vector<GlyphImage> RenderBold(uint32_t rim_across, uint32_t rim, float width_scale) {
    FontRenderOptions options;
    options.face_path = KORVALE_TEST_FONT_SANS_BOLD;
    options.cell_height = 22;
    options.first_code = 30;
    options.relative_spacing = -0.4f;
    options.rim = rim;
    options.rim_across = rim_across;
    options.width_scale = width_scale;
    std::vector<GlyphImage> glyphs;
    FontRenderMetrics metrics;
    std::string error;
    EXPECT_TRUE(RenderFontGlyphs(options, &glyphs, &metrics, &error)) << error;
    // A rimmed face is sized by its ASCII letters, and the tops of its
    // accented capitals are cut.
    if (rim == 0) {
        EXPECT_EQ(metrics.cut_glyphs, 0u);
    }
    EXPECT_EQ(glyphs.size(), 226u);
    return glyphs;
}

// Anything outside the ink picture reads as clear, negative positions included, so tests can probe
// past an edge without checking bounds themselves.
uint32_t Alpha(const GlyphImage& glyph, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(glyph.width) || y >= static_cast<int32_t>(glyph.height)) return 0;
    return glyph.argb[static_cast<size_t>(y) * glyph.width + static_cast<size_t>(x)] >> 24;
}

// The white ink's share of a texel, 0..255.
uint32_t Ink(const GlyphImage& glyph, int32_t x, int32_t y) {
    // This also guards the index below, since Alpha gives 0 for positions outside the picture.
    if (Alpha(glyph, x, y) == 0) return 0;
    const uint32_t pixel = glyph.argb[static_cast<size_t>(y) * glyph.width + static_cast<size_t>(x)];
    // Alpha tells how much of the texel is covered and the red channel how much of that is white
    // rather than black rim, so their product is the white share. Opaque black gives 0; alpha 255
    // with red 128 gives 128, as does alpha 128 with red 255. Adding 127 rounds to the nearest.
    return ((pixel >> 24) * ((pixel >> 16) & 0xFFu) + 127) / 255;
}

// Both ends are inclusive, and -1 means that no such ink was found.
struct InkSpan {
    int32_t first = -1, last = -1;        // any ink
    int32_t solid_first = -1, solid_last = -1;  // full ink
};

// The ink along `count` texels, the i-th of them at ink_at(i).
template <typename InkAt>
InkSpan InkAlong(int32_t count, InkAt ink_at) {
    // Holes are not seen: ink at 2 and at 9 gives the span 2 to 9. A texel counts as full from 250
    // on, which leaves a little room for rounding.
    InkSpan span;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t ink = ink_at(i);
        if (ink > 0 && span.first < 0) span.first = i;
        if (ink > 0) span.last = i;
        if (ink >= 250 && span.solid_first < 0) span.solid_first = i;
        if (ink >= 250) span.solid_last = i;
    }
    return span;
}

InkSpan RowInk(const GlyphImage& glyph, int32_t y) {
    return InkAlong(static_cast<int32_t>(glyph.width), [&](int32_t x) { return Ink(glyph, x, y); });
}

InkSpan ColumnInk(const GlyphImage& glyph, int32_t x) {
    return InkAlong(static_cast<int32_t>(glyph.height), [&](int32_t y) { return Ink(glyph, x, y); });
}

}  // namespace

TEST(FontRenderer, TheRimReachesItsOwnWayAcrossAndUpAndDown) {
    // An 'l' is one upright stroke: right of its middle the rim is black
    // `across` texels out from the full ink and clear one further out from
    // any ink; above and below its middle column likewise `up` texels. Left
    // of it the rim reaches as far, or to the box's first column where the
    // face's own bearing leaves less room.
    const std::vector<GlyphImage> glyphs = RenderBold(3, 2, 1.0f);
    const GlyphImage& l = glyphs['l' - 30];
    // Takes the column after the first one with full ink, one step into the stroke and off its
    // left edge. It is -1 when no column has any, which the assertion below catches.
    const int32_t stroke_x = [&] {
        for (int32_t x = 0; x < static_cast<int32_t>(l.width); ++x) {
            if (ColumnInk(l, x).solid_first >= 0) return x + 1;
        }
        return -1;
    }();
    ASSERT_GT(stroke_x, 0);
    const InkSpan column = ColumnInk(l, stroke_x);
    ASSERT_GE(column.solid_first, 0);
    // Halfway down the stroke, far from its ends, so that the row shows the sideways rim by
    // itself.
    const int32_t middle = (column.solid_first + column.solid_last) / 2;
    const InkSpan row = RowInk(l, middle);
    ASSERT_GE(row.solid_first, 0);
    // Begins no further left than column 1, because column 0 is kept clear in every box. With full
    // ink from column 2, for example, just column 1 is looked at.
    for (int32_t x = std::max(1, row.solid_first - 3); x < row.solid_first; ++x) {
        EXPECT_GE(Alpha(l, x, middle), 250u) << "column " << x;
    }
    EXPECT_GE(Alpha(l, row.solid_last + 3, middle), 250u);
    // Opaque rim is measured from the full ink and clear texels from the faintest ink, because the
    // soft edge between them also throws a rim. Should the probe fall left of the picture, it
    // reads as clear.
    EXPECT_EQ(Alpha(l, row.first - 4, middle), 0u);
    EXPECT_EQ(Alpha(l, row.last + 4, middle), 0u);
    EXPECT_GE(Alpha(l, stroke_x, column.solid_first - 2), 250u);
    EXPECT_GE(Alpha(l, stroke_x, column.solid_last + 2), 250u);
    EXPECT_EQ(Alpha(l, stroke_x, column.first - 3), 0u);
    EXPECT_EQ(Alpha(l, stroke_x, column.last + 3), 0u);
    // The box's first column is clear in every box, so that the box before
    // it in the page takes none of the rim into its filtered edge.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        for (int32_t y = 0; y < static_cast<int32_t>(glyphs[i].height); ++y) {
            ASSERT_EQ(Alpha(glyphs[i], 0, y), 0u) << "code " << i + 30 << " row " << y;
        }
    }
}

TEST(FontRenderer, ANarrowedFaceKeepsItsHeightAndNarrowsItsLettersAndAdvances) {
    const std::vector<GlyphImage> full = RenderBold(0, 0, 1.0f);
    const std::vector<GlyphImage> narrowed = RenderBold(0, 0, 0.9f);
    uint32_t full_boxes = 0, narrowed_boxes = 0;
    int32_t full_ink = 0, narrowed_ink = 0;
    for (uint32_t code = 'A'; code <= 'Z'; ++code) {
        full_boxes += full[code - 30].box_width;
        narrowed_boxes += narrowed[code - 30].box_width;
        const GlyphImage& wide = full[code - 30];
        const GlyphImage& narrow = narrowed[code - 30];
        int32_t wide_ink = 0, narrow_ink = 0;
        for (int32_t y = 0; y < static_cast<int32_t>(wide.height); ++y) {
            // Both glyphs are read over the same rows. If the narrowed one is shorter, its missing
            // rows read as empty and show up as a mismatch where the full one has ink.
            const InkSpan a = RowInk(wide, y), b = RowInk(narrow, y);
            // A letter's ink width is that of its widest row, from first to last ink with any gap
            // included.
            if (a.first >= 0) wide_ink = std::max(wide_ink, a.last - a.first + 1);
            if (b.first >= 0) narrow_ink = std::max(narrow_ink, b.last - b.first + 1);
            // The rows the ink takes are the same.
            EXPECT_EQ(a.first >= 0, b.first >= 0) << static_cast<char>(code) << " row " << y;
        }
        EXPECT_LE(narrow_ink, wide_ink) << static_cast<char>(code);
        EXPECT_LE(narrow.box_width, wide.box_width) << static_cast<char>(code);
        // Summed over the alphabet because single letters round to whole texels: one of 9 should
        // shrink to 8.1 but can come out as 8 or 9. The totals can be held to between 85 and 95
        // percent.
        full_ink += wide_ink;
        narrowed_ink += narrow_ink;
    }
    // The capitals' ink and boxes take about nine tenths of their room.
    EXPECT_GE(narrowed_ink, full_ink * 85 / 100);
    EXPECT_LE(narrowed_ink, full_ink * 95 / 100);
    EXPECT_GE(narrowed_boxes, full_boxes * 85 / 100);
    EXPECT_LE(narrowed_boxes, full_boxes * 95 / 100);
    // Nothing is widened, and nothing is narrowed to nothing.
    FontRenderOptions options;
    options.face_path = KORVALE_TEST_FONT_SANS_BOLD;
    std::vector<GlyphImage> glyphs;
    FontRenderMetrics metrics;
    std::string error;
    // The accepted range leaves out 0 and ends at 1. The message must name the width, which shows
    // that the refusal is for this reason and not another.
    for (float width : {0.0f, -0.5f, 1.1f}) {
        options.width_scale = width;
        EXPECT_FALSE(RenderFontGlyphs(options, &glyphs, &metrics, &error)) << width;
        EXPECT_NE(error.find("width"), std::string::npos) << error;
    }
}

TEST(FontRenderer, TheNextLettersRimLeavesTheInkBeforeItWhole) {
    // Text draws a glyph at a time, each box at the pen the one before it
    // moved on (six tenths of its box at spacing -0.4), so a letter's rim
    // lies over whatever of the letter before it reaches under it: "Score"
    // would read "Sccre" when the r's rim covered the o's right stroke.
    const std::vector<GlyphImage> glyphs = RenderBold(3, 2, 0.9f);
    // The leftmost column any printable character's rim reaches. Using this worst case for every
    // letter covers all pairs without trying each one.
    int32_t first_rim = INT32_MAX;
    for (uint32_t code = 33; code <= 126; ++code) {
        const GlyphImage& next = glyphs[code - 30];
        for (int32_t x = 0; x < static_cast<int32_t>(next.width) && x < first_rim; ++x) {
            for (int32_t y = 0; y < static_cast<int32_t>(next.height); ++y) {
                if (Alpha(next, x, y) > 0) first_rim = std::min(first_rim, x);
            }
        }
    }
    // Without a rim the limit below would be so large that every letter passed.
    ASSERT_LT(first_rim, INT32_MAX);
    for (uint32_t code = 33; code <= 126; ++code) {
        const GlyphImage& glyph = glyphs[code - 30];
        // One past the last white column. The letter's own black rim is left out, since the next
        // letter may cover that.
        int32_t ink_end = 0;
        for (int32_t y = 0; y < static_cast<int32_t>(glyph.height); ++y) {
            const InkSpan row = RowInk(glyph, y);
            if (row.last >= 0) ink_end = std::max(ink_end, row.last + 1);
        }
        // Where the next box starts, unrounded. A 20-wide box puts it at 12; if the rims begin at
        // column 1, the ink has to end by 13.
        const double pen = 0.6 * glyph.box_width;
        EXPECT_LE(ink_end, pen + first_rim) << static_cast<char>(code) << ": ink to " << ink_end << ", next box at "
                                            << pen << ", its rim from " << first_rim;
    }
}
