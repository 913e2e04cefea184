// Text drawn with a sample font on the OpenGL platform, headless: the ink
// lands in the glyphs' quads, in the style's colour, and nowhere else. The
// frame is kept in the build tree as text_rendered.tga.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "engine/images/Image.h"
#include "gl_text_support.h"

namespace gl_text {
namespace {

// A glyph's rectangle as the test expects it on the frame. inked is true when the font page has
// visible pixels for the glyph, so that blanks are not expected to light anything; green is true
// when the style's colour was the green of the second box line.
struct GlyphQuad {
    float left, top, right, bottom;  // pixels
    bool inked;
    bool green;
};

// Works from inside the game folder and loads the font page a second time as an image, so the
// expected ink comes from the picture and not from what was drawn.
class TextRendered : public GlTextTest {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        // The relative paths here and in the test are resolved against the working directory, so
        // the change comes before the image is loaded.
        std::filesystem::current_path(KORVALE_TEST_GAME_DIR);
        GlTextTest::SetUp();
        page_.reset(Image::FromFile("miscelanea/fuenteB.TGA"));
        ASSERT_NE(page_, nullptr);
    }
    void TearDown() override {
        page_.reset();
        GlTextTest::TearDown();
        // Without this the next test in the process would begin in the game folder.
        std::filesystem::current_path(start_);
    }

    // Turns the glyph's texture coordinates back into pixels of the 512-pixel page and looks for a
    // pixel whose first byte is above 64. A u of 0.25 gives column 128; rounding keeps a value
    // such as 127.9999 from falling to 127. The first row of the 22-pixel cell is left out.
    bool Inked(const Font& font, unsigned char code) const {
        const Glyph& glyph = font.glyphs[code];
        const auto left = static_cast<uint32_t>(std::lround(glyph.u * 512));
        const auto right = left + static_cast<uint32_t>(std::lround(glyph.width * 512));
        const auto top = static_cast<uint32_t>(std::lround(glyph.v * 512));
        for (uint32_t y = top + 1; y < top + 22; ++y) {
            for (uint32_t x = left; x < right; ++x) {
                if (page_->GetPixels()[(static_cast<size_t>(y) * 512 + x) * 4] > 64) return true;
            }
        }
        return false;
    }

    // The quads a run of text is drawn with, walked as the font walks it.
    void AddQuads(const Font& font, const char* text, size_t length, float x, float y, TextStyle style,
                  float extra, std::vector<GlyphQuad>* quads) const {
        for (const char* p = text; p < text + length && *p != '\0';) {
            // A command takes no room on the line. It changes the style for the glyphs after it,
            // and as the style was passed by value the caller's own stays as it was.
            if (const char* close = font.ApplyMarkup(p, style)) {
                p = close + 1;
                continue;
            }
            const Glyph& glyph = font.GetGlyph(*p);
            const float width = style.width_scale * glyph.width;
            quads->push_back({x * kWidth, y * kHeight, (x + width) * kWidth, (y + style.height) * kHeight,
                              Inked(font, static_cast<unsigned char>(*p)), style.color == 0xFF00FF00u});
            // The spacing grows with the glyph's own width. With a width scale of 0.8 and a
            // relative spacing of -0.4, a glyph 1/32 wide is drawn 0.025 wide but advances only
            // (0.8 - 0.32) / 32 = 0.015, so neighbouring quads overlap.
            x += width + style.spacing * glyph.width + (*p == ' ' ? extra : 0.0f);
            ++p;
        }
    }

    std::unique_ptr<Image> page_;
    std::filesystem::path start_;
};

bool Near(const GlyphQuad& q, int x, int y) {
    // Pixel (x, y) is centred on (x, y); one pixel of slack around the quad.
    return x >= q.left - 1 && x <= q.right + 1 && y >= q.top - 1 && y <= q.bottom + 1;
}

TEST_F(TextRendered, InkLandsInItsQuadsInTheStyleColour) {
    // 22-pixel glyphs on a 480-line screen from 22-pixel cells: 1:1 texels.
    Font font("miscelanea/fuenteB", 30, 22, 22.0f / 480.0f, 16.0f);
    font.style.SetSpacing(-0.4f);
    ASSERT_NE(font.glyphs['A'].texture, nullptr);
    SetTranslucentTextureStates();
    // Point sampling without mip levels takes each screen pixel from a single texel, so no
    // filtering spreads ink into a neighbour.
    SetTextureFilter(FilterMinMag, FilterPoint, 0);
    SetTextureFilter(FilterMip, FilterNone, 0);

    // The literal is split after \xf1 because the a that follows is a hex digit and would be read
    // as part of the escape. The bare {} has no backslash and is therefore drawn as text.
    const char* line = "Korvale 1944: \xa1Se\xf1" "al! {}[]()";
    const char* box_text = "{\\setalignment center}White words, centred in a box of their own\n"
                           "{\\setcolor ff00ff00}and green ones below them";
    std::vector<GlyphQuad> quads;
    AddQuads(font, line, std::strlen(line), 20.0f / 640, 20.0f / 480, font.style, 0.0f, &quads);
    font.LayoutTextBox(box_text, 0.1f, 0.4f, 0.8f, 0.5f, [&](const TextBoxLine& l, TextStyle& style) {
        AddQuads(font, l.start, l.length, l.x, l.y, style, l.extra_per_blank, &quads);
        // AddQuads changed only its own copy of the style, so the line's commands are applied once
        // more to the style that the layout passed by reference.
        for (const char* p = l.start; p < l.start + l.length;) {
            const char* close = font.ApplyMarkup(p, style);
            p = close != nullptr ? close + 1 : p + 1;
        }
    });

    BeginFrame();
    const float end = font.DrawText(line, 20.0f / 640, 20.0f / 480);
    const float next = font.DrawTextBox(box_text, 0.1f, 0.4f, 0.8f, 0.5f);
    std::vector<Rgb> frame = EndFrame();
    ASSERT_EQ(frame.size(), kWidth * kHeight);
    WriteFrame(frame, std::string(KORVALE_TEST_OUTPUT_DIR) + "/text_rendered.tga");
    EXPECT_GT(end, 20.0f / 640);
    // Two lines of 22 / 480 below the top at 0.4 end at about 0.4917; the small allowance is for
    // float rounding.
    EXPECT_GT(next, 0.4f + 2 * 22.0f / 480 - 1e-6f);

    size_t lit = 0;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            const Rgb p = At(frame, x, y);
            if (!p.Lit()) continue;
            ++lit;
            const GlyphQuad* home = nullptr;
            // Quads overlap, so a pixel can match several; the last one in drawing order is kept.
            for (const GlyphQuad& q : quads) {
                if (Near(q, x, y)) home = &q;
            }
            ASSERT_NE(home, nullptr) << "lit outside the text at " << x << ", " << y;
            if (home->green) {
                EXPECT_LE(p.r, 8) << x << ", " << y;
                EXPECT_LE(p.b, 8) << x << ", " << y;
            }
        }
    }
    // The loop above judges lit pixels only and would pass on an empty frame.
    EXPECT_GT(lit, 500u);
    // Every glyph with ink lights pixels inside its own quad.
    for (const GlyphQuad& q : quads) {
        if (!q.inked) continue;
        bool found = false;
        for (int y = static_cast<int>(q.top); y <= static_cast<int>(q.bottom) && !found; ++y) {
            for (int x = static_cast<int>(q.left); x <= static_cast<int>(q.right) && !found; ++x) {
                if (x >= 0 && y >= 0 && x < static_cast<int>(kWidth) && y < static_cast<int>(kHeight)) {
                    found = At(frame, x, y).Lit();
                }
            }
        }
        EXPECT_TRUE(found) << "no ink in the quad at " << q.left << ", " << q.top;
    }
    // The green line is green, the white one white.
    bool green_seen = false, white_seen = false;
    // One strong pixel of each colour is enough. The earlier check limits red and blue alone, so a
    // green line drawn far too dark would still get past it.
    for (const GlyphQuad& q : quads) {
        for (int y = static_cast<int>(q.top); y <= static_cast<int>(q.bottom); ++y) {
            for (int x = static_cast<int>(q.left); x <= static_cast<int>(q.right); ++x) {
                const Rgb p = At(frame, x, y);
                if (q.green && p.g > 200) green_seen = true;
                if (!q.green && p.r > 200 && p.g > 200 && p.b > 200) white_seen = true;
            }
        }
    }
    EXPECT_TRUE(green_seen);
    EXPECT_TRUE(white_seen);
}

}  // namespace
}  // namespace gl_text
