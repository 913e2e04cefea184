// Fonts read from pages made by the builder's layout, and their text drawn
// on the recording device: glyph boxes, markup, text boxes and the screen
// font, seen through the quads they send.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "FontPageLayout.h"
#include "FontPageTga.h"
#include "ImageWriters.h"
#include "engine/shell/FileHelpers.h"
#include "engine/text/Font.h"
#include "engine/text/ScreenFont.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "engine/pipeline/pipeline_test_support.h"
#include "text_test_support.h"

namespace {

// One glyph quad as drawn: its corners in pixels, colour and texture range.
struct DrawnQuad {
    float left, top, right, bottom;
    uint32_t color;
    float u0, v0, u1, v1;
};

class FontDrawing : public FakeDeviceTest {
protected:
    void SetUp() override {
        FakeDeviceTest::SetUp();
        start_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("font_drawing_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        SetPerspective(std::numbers::pi_v<float> / 4, 16.0f, 16000.0f);
        Device()->drawn.clear();
    }
    void TearDown() override {
        FreeTextureCache();
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
        FakeDeviceTest::TearDown();
    }

    FakeDevice* Device() { return fake.Device(); }

    // Pages of boxes of the given widths, each with a little ink, written
    // under the font's name as the builder names them.
    static void WritePages(const std::string& name, const std::vector<uint32_t>& widths, uint32_t page_size,
                           uint32_t cell) {
        std::vector<GlyphImage> glyphs = EmptyBoxes(widths);
        for (GlyphImage& glyph : glyphs) {
            glyph.width = 1;
            glyph.height = 1;
            glyph.argb = {0xFFFFFFFFu};
        }
        std::vector<FontPage> pages;
        std::string error;
        ASSERT_TRUE(LayoutFontPages(glyphs, {page_size, page_size, cell}, &pages, &error)) << error;
        ASSERT_TRUE(WriteFontPages(name, pages, WriteFontPageTga, &error)) << error;
    }

    std::vector<DrawnQuad> Quads() {
        std::vector<DrawnQuad> quads;
        for (const auto& primitive : Device()->drawn) {
            EXPECT_EQ(primitive.type, D3DPT_TRIANGLESTRIP);
            EXPECT_EQ(primitive.vertex_format, kTLVertexFormat);
            if (primitive.VertexCount(sizeof(TLVertex)) != 4) continue;
            const TLVertex bottom_right = primitive.At<TLVertex>(1);
            const TLVertex top_left = primitive.At<TLVertex>(2);
            quads.push_back({top_left.x, top_left.y, bottom_right.x, bottom_right.y, top_left.diffuse, top_left.u,
                             top_left.v, bottom_right.u, bottom_right.v});
        }
        Device()->drawn.clear();
        return quads;
    }

    std::filesystem::path start_, folder_;
};

// 16 pixels a box on a 64-pixel page with 16-pixel cells: height 0.04 gives
// a width scale of 0.04 * 3 / (0.25 * 4) = 0.12, so a box is 0.03 of the
// screen width wide.
Font MakeFixtureFont(const char* name) { return Font(name, 65, 16, 0.04f, 16.0f); }

}  // namespace

TEST_F(FontDrawing, GlyphBoxesContinueAcrossRowsAndNumberedPages) {
    // 64-pixel pages with 32-pixel cells, two rows a page: 10 and 20 fill
    // a row that 40 more (and the end marker) would overflow; 40 and 30 do
    // not share a row either, so 30 starts the second page.
    WritePages("pages", {10, 20, 40, 30, 10, 20}, 64, 32);
    ASSERT_TRUE(std::filesystem::exists("pages0000.TGA"));
    ASSERT_TRUE(std::filesystem::exists("pages0001.TGA"));
    Font font("pages", 100, 32, 0.05f, 16.0f);
    const struct {
        unsigned code;
        float u, v, width;
        int page;
    } expected[] = {
        {100, 0, 0, 10, 0}, {101, 10, 0, 20, 0}, {102, 0, 32, 40, 0},
        {103, 0, 0, 30, 1}, {104, 30, 0, 10, 1}, {105, 40, 0, 20, 1},
    };
    for (const auto& e : expected) {
        const Glyph& glyph = font.glyphs[e.code];
        EXPECT_EQ(glyph.u, e.u / 64.0f) << e.code;
        EXPECT_EQ(glyph.v, e.v / 64.0f) << e.code;
        EXPECT_EQ(glyph.width, e.width / 64.0f) << e.code;
        EXPECT_NE(glyph.texture, nullptr) << e.code;
        EXPECT_EQ(glyph.texture, font.glyphs[e.page == 0 ? 100 : 103].texture) << e.code;
    }
    EXPECT_NE(font.glyphs[100].texture, font.glyphs[103].texture);
    EXPECT_EQ(font.glyphs[99].width, 0.0f);
    EXPECT_EQ(font.glyphs[106].width, 0.0f);
    EXPECT_EQ(font.cell_fraction, 0.5f);
    EXPECT_EQ(font.cell_height, 32);
    EXPECT_EQ(font.depth, 16.0f);
    EXPECT_FLOAT_EQ(font.style.width_scale, 0.05f * 3.0f / (0.5f * 4.0f));
    // The pages were asked of the texture cache under their own names.
    EXPECT_NE(GetCachedTexture("pages0001.TGA", nullptr, 0), nullptr);
    EXPECT_EQ(GetCachedTexture("pages0001.TGA", nullptr, 0), font.glyphs[103].texture);
}

TEST_F(FontDrawing, PageReadingStopsAtGapsAndAtPagesThatAreNot32Bit) {
    // Without page 0000 the single page is read, even when 0001 exists.
    WritePages("single", {8, 8}, 32, 16);
    WritePages("tail", {8, 8, 8, 8, 8, 8, 8, 8}, 32, 16);  // two pages
    std::filesystem::rename("tail0001.TGA", "single0001.TGA");
    Font single("single", 65, 16, 0.04f, 16.0f);
    EXPECT_GT(single.glyphs[66].width, 0.0f);
    EXPECT_EQ(single.glyphs[67].width, 0.0f);

    // A gap in the numbers ends the pages.
    std::filesystem::copy_file("tail0000.TGA", "gap0000.TGA");
    std::filesystem::copy_file("single0001.TGA", "gap0002.TGA");
    Font gap("gap", 65, 16, 0.04f, 16.0f);
    EXPECT_GT(gap.glyphs[65 + 5].width, 0.0f);
    EXPECT_EQ(gap.glyphs[65 + 6].width, 0.0f);

    // A 24-bit page ends the reading with the glyphs found so far.
    std::filesystem::copy_file("tail0000.TGA", "deep0000.TGA");
    image_writers::RgbPicture rgb;
    rgb.width = rgb.height = 32;
    rgb.bits = 24;
    rgb.pixels.assign(32 * 32 * 3, 0);
    rgb.pixels[8 * 3 + 1] = 255;  // a marker, were it read
    ASSERT_TRUE(image_writers::WriteFile("deep0001.TGA", image_writers::WriteTga(rgb)));
    std::filesystem::copy_file("single0001.TGA", "deep0002.TGA");
    Font deep("deep", 65, 16, 0.04f, 16.0f);
    EXPECT_GT(deep.glyphs[65 + 5].width, 0.0f);
    EXPECT_EQ(deep.glyphs[65 + 6].width, 0.0f);
    EXPECT_EQ(GetCachedTexture("deep0001.TGA", nullptr, 0) != nullptr, true);  // asked only now, by this line

    // No page at all: a font without glyphs that measures and draws nothing.
    EngineLog = tmpfile();
    Font none("nowhere", 30, 22, 0.04f, 16.0f);
    fclose(EngineLog);
    EngineLog = nullptr;
    EXPECT_EQ(none.cell_fraction, 0.0f);
    EXPECT_EQ(none.style.width_scale, 0.0f);
    for (const Glyph& glyph : none.glyphs) EXPECT_EQ(glyph.width, 0.0f);
    ExactText text("ABC {\\setcolor ff00ff00}def");
    EXPECT_EQ(none.DrawText(text, 0.1f, 0.1f), 0.1f);
    EXPECT_EQ(none.DrawTextBox(text, 0.0f, 0.0f, 0.5f, 1.0f), 0.04f);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(FontDrawing, DrawTextSendsOneQuadPerGlyph) {
    WritePages("fixture", {16, 16, 16, 8}, 64, 16);  // 'A', 'B', 'C' and a narrow 'D'
    Font font = MakeFixtureFont("fixture");
    font.style.color = 0xFFFFFFFFu;
    font.style.SetSpacing(-0.5f);
    const TextStyle before = font.style;
    ExactText text("AB D\x01");
    const float end = font.DrawText(text, 0.25f, 0.5f);
    std::vector<DrawnQuad> quads = Quads();
    // ' ' (32) and 1 have no box: nothing drawn for them, nor advanced.
    ASSERT_EQ(quads.size(), 3u);
    const float box = 0.12f * 0.25f;  // 16 of 64 pixels at width scale 0.12
    const float advance = box * 0.5f;
    EXPECT_NEAR(quads[0].left, 0.25f * 640, 1e-3f);
    EXPECT_NEAR(quads[0].top, 0.5f * 480, 1e-3f);
    EXPECT_NEAR(quads[0].right - quads[0].left, box * 640, 1e-3f);
    EXPECT_NEAR(quads[0].bottom - quads[0].top, 0.04f * 480, 1e-3f);
    EXPECT_NEAR(quads[1].left, (0.25f + advance) * 640, 1e-3f);
    EXPECT_NEAR(quads[2].left, (0.25f + 2 * advance) * 640, 1e-3f);
    EXPECT_NEAR(quads[2].right - quads[2].left, box / 2 * 640, 1e-3f);
    EXPECT_NEAR(end, 0.25f + 2 * advance + advance / 2, 1e-6f);
    // u runs over the box, v over the cell.
    EXPECT_EQ(quads[1].u0, 0.25f);
    EXPECT_EQ(quads[1].u1, 0.5f);
    EXPECT_EQ(quads[1].v0, 0.0f);
    EXPECT_EQ(quads[1].v1, 0.25f);
    EXPECT_EQ(quads[0].color, 0xFFFFFFFFu);
    // Each glyph binds its page on stage 0; the style is untouched.
    EXPECT_FALSE(CallsStartingWith("Device.SetTexture 0 ").empty());
    EXPECT_EQ(font.style.color, before.color);
}

TEST_F(FontDrawing, MarkupFromRecordedQuads) {
    WritePages("fixture", std::vector<uint32_t>(60, 16), 256, 16);  // 'A' (65) on, and the blank is code 125
    Font font = MakeFixtureFont("fixture");
    font.glyphs[' '] = font.glyphs['A'];
    const float box = 0.04f * 3 / (16.0f / 256 * 4) * (16.0f / 256);
    struct Case {
        const char* text;
        size_t quads;
        uint32_t last_color;
        float last_height;  // pixels
        float last_width;
    };
    const Case cases[] = {
        {"{\\setcolor ff00ff00}AB", 2, 0xFF00FF00u, 0.04f * 480, box * 640},
        {"A{\\setheight 0.08}B", 2, 0xFFFFFFFFu, 0.08f * 480, 2 * box * 640},
        {"A{\\bold on}B", 2, 0xFFFFFFFFu, 0.04f * 480, box * 640},          // skipped with its argument
        {"{xA", 3, 0xFFFFFFFFu, 0.04f * 480, box * 640},                   // "{" is no command
        // No "}": drawn as it stands (but for the digits, below the first code).
        {"A{\\setcolor ff00ff00", 16, 0xFFFFFFFFu, 0.04f * 480, box * 640},
        {"A B", 3, 0xFFFFFFFFu, 0.04f * 480, box * 640},                   // the blank is drawn too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExactText text(c.text);
        font.DrawText(text, 0.0f, 0.0f);
        std::vector<DrawnQuad> quads = Quads();
        ASSERT_EQ(quads.size(), c.quads);
        EXPECT_EQ(quads.back().color, c.last_color);
        EXPECT_NEAR(quads.back().bottom - quads.back().top, c.last_height, 1e-3f);
        EXPECT_NEAR(quads.back().right - quads.back().left, c.last_width, 1e-3f);
    }
    // Markup changes only the copy DrawText works on.
    EXPECT_EQ(font.style.height, 0.04f);
}

TEST_F(FontDrawing, TextBoxLinesFromRecordedQuads) {
    WritePages("fixture", std::vector<uint32_t>(60, 16), 256, 16);
    Font font = MakeFixtureFont("fixture");
    font.glyphs[' '] = font.glyphs['A'];
    const float box = 0.04f * 3 / (16.0f / 256 * 4) * (16.0f / 256);  // 0.03
    const float width = 10 * box;
    // Centred on the box width, with interline 2.
    ExactText centred("{\\setalignment center}{\\setinterline 2}AAAA\nAA");
    float next = font.DrawTextBox(centred, 0.1f, 0.2f, width, 1.0f);
    std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_NEAR(quads[0].left, (0.1f + 3 * box) * 640, 1e-3f);
    EXPECT_NEAR(quads[4].left, (0.1f + 4 * box) * 640, 1e-3f);
    EXPECT_NEAR(quads[4].top, (0.2f + 0.08f) * 480, 1e-3f);
    EXPECT_NEAR(next, 0.2f + 2 * 0.08f, 1e-6f);
    // Right-aligned; a word that is no alignment leaves it so.
    ExactText right("{\\setalignment right}AA\n{\\setalignment middle}AA");
    font.DrawTextBox(right, 0.1f, 0.2f, width, 1.0f);
    quads = Quads();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_NEAR(quads[0].left, (0.1f + 8 * box) * 640, 1e-3f);
    EXPECT_NEAR(quads[2].left, (0.1f + 8 * box) * 640, 1e-3f);
    EXPECT_NEAR(quads[3].right, (0.1f + width) * 640, 1e-3f);
    // Justified: the first line's last glyph ends at the box's right edge.
    ExactText justified("{\\setalignment justified}AA AA AAA AA AA");
    font.DrawTextBox(justified, 0.1f, 0.2f, width, 1.0f);
    quads = Quads();
    ASSERT_EQ(quads.size(), 14u);  // "AA AA AAA" and "AA AA", blanks drawn
    EXPECT_NEAR(quads[8].right, (0.1f + width) * 640, 1e-3f);
    EXPECT_NEAR(quads[9].left, 0.1f * 640, 1e-3f);
    EXPECT_NEAR(quads[13].right, (0.1f + 5 * box) * 640, 1e-3f);  // the last line left-aligned
    // A first line taller than the box draws nothing and returns y.
    EXPECT_EQ(font.DrawTextBox(justified, 0.1f, 0.2f, width, 0.039f), 0.2f);
    EXPECT_TRUE(Quads().empty());
    // A word wider than the box is cut into pieces inside it; hostile
    // markup still ends.
    ExactText long_word(std::string(500, 'A') + " {\\" + std::string(5000, 'x') + " " + std::string(5000, '9') +
                        "} {\\set");
    font.DrawTextBox(long_word, 0.0f, 0.0f, width, 100.0f);
    quads = Quads();
    EXPECT_GT(quads.size(), 500u);
    for (const DrawnQuad& quad : quads) EXPECT_LE(quad.right, width * 640 + 1e-2f);
    for (const char* raw : {"AA {\\setheight 1e30}AA AA", "AA {\\setinterline -1e30}AA AA AA",
                            "{\\setheight 0}AAAA AAAA", "{\\setinterline nan}AA"}) {
        ExactText hostile(raw);
        font.DrawTextBox(hostile, 0.0f, 0.0f, width, 1.0f);
    }
}

TEST_F(FontDrawing, ScreenFontPrintsAtPixelsOfItsVirtualScreen) {
    EXPECT_EQ(PrintScreenText(10, 10, "A"), 0.0f);  // before any screen font
    EXPECT_TRUE(Quads().empty());
    WritePages("fixture", std::vector<uint32_t>(60, 16), 256, 16);
    CreateScreenFont(640, 480, 65, "fixture", 16, 0x00FFFF00u);
    Mark();
    const float end = PrintScreenText(320, 240, "{\\setcolor ffffffff}AB");
    std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].left, 320.0f, 1e-3f);
    EXPECT_NEAR(quads[0].top, 240.0f, 1e-3f);
    EXPECT_NEAR(quads[0].bottom - quads[0].top, 0.041f * 480, 1e-3f);
    EXPECT_EQ(quads[0].color, 0xFFFFFFFFu);
    const float scale = 0.041f * 3 / (16.0f / 256 * 4);
    EXPECT_NEAR(end, 0.5f + 2 * scale * (16.0f / 256) * 0.6f, 1e-6f);
    // The translucent states come first; quads sit at the near plane.
    EXPECT_FALSE(CallsStartingWith("Device.SetRenderState").empty());
    // A second screen font replaces the first, with its colour.
    CreateScreenFont(320, 240, 65, "fixture", 16, 0xFF123456u);
    PrintScreenText(160, 60, "A");
    quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].color, 0xFF123456u);
    EXPECT_NEAR(quads[0].top, 120.0f, 1e-3f);
}
