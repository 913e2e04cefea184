// The two fonts the build writes into the game folder, read as the
// programs read them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/shell/FileHelpers.h"
#include "engine/text/Font.h"
#include "engine/images/Image.h"

namespace {

class SampleFonts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        std::filesystem::current_path(KORVALE_TEST_GAME_DIR);
    }
    void TearDown() override { std::filesystem::current_path(start_); }

    std::filesystem::path start_;
};

// Whether the glyph's box holds ink below its marker row.
bool HasInk(const Image& page, const Font& font, unsigned code) {
    uint32_t width = 0, height = 0;
    page.GetSize(&width, &height);
    const Glyph& glyph = font.glyphs[code];
    const auto left = static_cast<uint32_t>(std::lround(glyph.u * width));
    const auto right = left + static_cast<uint32_t>(std::lround(glyph.width * width));
    const auto top = static_cast<uint32_t>(std::lround(glyph.v * height));
    for (uint32_t y = top + 1; y < top + static_cast<uint32_t>(font.cell_height); ++y) {
        for (uint32_t x = left; x < right; ++x) {
            if (page.GetPixels()[(static_cast<size_t>(y) * width + x) * 4] != 0) return true;
        }
    }
    return false;
}

TEST_P(SampleFonts, OneSquare32BitPageWithABoxForEveryCode) {
    const std::string name = GetParam();
    EXPECT_FALSE(std::filesystem::exists(name + "0000.TGA"));
    std::unique_ptr<Image> page(Image::FromFile((name + ".TGA").c_str()));
    ASSERT_NE(page, nullptr);
    uint32_t width = 0, height = 0;
    page->GetSize(&width, &height);
    EXPECT_EQ(page->GetBitsPerPixel(), 32);
    EXPECT_EQ(width, 512u);
    EXPECT_EQ(height, 512u);

    // As both programs make them (no display: the textures stay null).
    Font font(name.c_str(), 30, 22, 0.03f, 16.0f);
    EXPECT_EQ(font.cell_fraction, 22.0f / 512.0f);
    for (unsigned code = 0; code < 30; ++code) EXPECT_EQ(font.glyphs[code].width, 0.0f) << code;
    for (unsigned code = 30; code < 256; ++code) EXPECT_GT(font.glyphs[code].width, 0.0f) << code;
    for (unsigned code = 33; code <= 126; ++code) EXPECT_TRUE(HasInk(*page, font, code)) << code;
    // á é í ó ú ñ Ñ ü ¿ ¡ in the game's code page.
    for (unsigned code : {0xE1u, 0xE9u, 0xEDu, 0xF3u, 0xFAu, 0xF1u, 0xD1u, 0xFCu, 0xBFu, 0xA1u}) {
        EXPECT_TRUE(HasInk(*page, font, code)) << code;
    }
    EXPECT_FALSE(HasInk(*page, font, ' '));
    EXPECT_FALSE(HasInk(*page, font, 30));
}

INSTANTIATE_TEST_SUITE_P(GameFolder, SampleFonts,
                         ::testing::Values("miscelanea/fuente con sombra", "miscelanea/fuenteB"));

}  // namespace
