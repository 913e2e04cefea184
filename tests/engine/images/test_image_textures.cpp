// Images into texture surfaces: the texel conversions at a padded pitch,
// power-of-two sizes, reductions, mip chains and alpha images.
#include <gtest/gtest.h>

#include "engine/images/TextureCache.h"
#include "image_test_support.h"

namespace image_tests {
namespace {

// A picture built in code.
std::unique_ptr<Image> Picture(uint32_t width, uint32_t height, uint8_t bits, const Bytes& pixels,
                               const Bytes& palette = {}) {
    // The byte lists are copied without a length check, so they must fit what Allocate reserved.
    // Pixels run row by row without padding: red, green, blue at 24 bits, alpha in front of them
    // at 32 bits, and one index byte a pixel for paletted images, even where bits is 1 or 2.
    auto image = std::make_unique<Image>();
    EXPECT_EQ(image->Allocate(width, height, bits), 1);
    std::copy(pixels.begin(), pixels.end(), image->GetPixels());
    std::copy(palette.begin(), palette.end(), image->MutablePalette());
    return image;
}

std::vector<uint32_t> Texels(FakeSurface* surface) {
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < surface->Desc().dwHeight; ++y) {
        for (uint32_t x = 0; x < surface->Desc().dwWidth; ++x) texels.push_back(Texel(surface, x, y));
    }
    return texels;
}

// The bytes between a row's end and the pitch stay untouched.
void ExpectPaddingUntouched(FakeSurface* surface) {
    // The check relies on a new surface starting as zeros. With 4 texels of 16 bits a row holds 8
    // bytes, so offsets from 8 up to the pitch must still be 0.
    const uint32_t row = surface->Desc().dwWidth * (surface->Desc().ddpfPixelFormat.dwRGBBitCount / 8);
    for (uint32_t y = 0; y < surface->Desc().dwHeight; ++y) {
        for (uint32_t x = row; x < static_cast<uint32_t>(surface->Desc().lPitch); ++x) {
            ASSERT_EQ(surface->Pixels()[size_t{y} * surface->Desc().lPitch + x], 0) << "row " << y;
        }
    }
}

struct ConversionCase {
    std::string name;
    TextureFormat format;
    std::vector<uint32_t> from24;
    std::vector<uint32_t> from32;
    std::vector<uint32_t> paletted;
};

// Two colours: (255, 128, 7) with alpha 0x80 and (16, 32, 64) with alpha
// 0xFF, as 24-bit, 32-bit and paletted pixels.
TEST(ImageConversion, CopyToSurfaceTexelTables) {
    const auto true24 = Picture(2, 1, 24, {255, 128, 7, 16, 32, 64});
    const auto true32 = Picture(2, 1, 32, {0x80, 255, 128, 7, 0xFF, 16, 32, 64});
    // A 1-bit table of 2 colours; index 5 lies beyond it and reads black.
    const auto paletted = Picture(3, 1, 1, {1, 0, 5}, {16, 32, 64, 255, 128, 7});
    // Each channel keeps its top bits. For (255, 128, 7) in 565: 255 >> 3 = 31 goes to bit 11, 128
    // >> 2 = 32 to bit 5, and 7 >> 3 = 0, giving 0xF800 + 0x0400 = 0xFC00. In 1555 alpha 0x80 sets
    // bit 15, turning 0x7E00 into 0xFE00. The 24-bit and paletted sources have no alpha and leave
    // those bits 0.
    const ConversionCase cases[] = {
        {"565", Format565(), {0xFC00, 0x1108}, {0xFC00, 0x1108}, {0xFC00, 0x1108, 0}},
        {"1555", Format1555(), {0x7E00, 0x0888}, {0xFE00, 0x8888}, {0x7E00, 0x0888, 0}},
        {"4444", Format4444(), {0x0F80, 0x0124}, {0x8F80, 0xF124}, {0x0F80, 0x0124, 0}},
        {"8888", Format8888(), {0x00FF8007, 0x00102040}, {0x80FF8007, 0xFF102040}, {0x00FF8007, 0x00102040, 0}},
        {"888", Format888(), {0x00FF8007, 0x00102040}, {0x00FF8007, 0x00102040}, {0x00FF8007, 0x00102040, 0}},
    };
    FakeDisplay display;
    for (const ConversionCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Two copies share this surface. The last four arguments are the target x, y, width and
        // height, so the 24-bit pair lands at (1, 0) and the 32-bit pair at (0, 1). The texels
        // around them must stay 0.
        FakeSurface* surface = display.Surface(4, 2, test.format);
        ASSERT_EQ(true24->CopyToSurface(surface, test.format, 0, 0, 1, 0, 2, 1), 1);
        ASSERT_EQ(true32->CopyToSurface(surface, test.format, 0, 0, 0, 1, 2, 1), 1);
        EXPECT_EQ(Texels(surface),
                  (std::vector<uint32_t>{0, test.from24[0], test.from24[1], 0, test.from32[0], test.from32[1], 0, 0}));
        ExpectPaddingUntouched(surface);
        FakeSurface* indexed = display.Surface(3, 1, test.format);
        ASSERT_EQ(paletted->CopyToSurface(indexed, test.format, 0, 0, 0, 0, 3, 1), 1);
        EXPECT_EQ(Texels(indexed), test.paletted);
        EXPECT_FALSE(surface->Locked());
    }
}

TEST(ImageConversion, PalettedIntoEightBitsCopiesIndicesAndAttachesThePalette) {
    FakeDisplay display;
    // A 2-bit image has 4 colours, so 12 palette bytes; index 3 names the last triple, 10, 11, 12.
    // The surface palette still gets 256 entries, and entry 4 is the first with no colour behind
    // it.
    const auto paletted = Picture(3, 2, 2, {0, 1, 2, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    FakeSurface* surface = display.Surface(3, 2, FormatPaletted());
    ASSERT_EQ(paletted->CopyToSurface(surface, FormatPaletted(), 0, 0, 0, 0, 3, 2), 1);
    EXPECT_EQ(Texels(surface), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    ASSERT_EQ(surface->palette_entries.size(), 256u);
    EXPECT_EQ(surface->palette_entries[3].peRed, 10);
    EXPECT_EQ(surface->palette_entries[3].peBlue, 12);
    EXPECT_EQ(surface->palette_entries[4].peRed, 0);  // entries past the table are black
}

TEST(ImageConversion, RefusedCombinations) {
    FakeDisplay display;
    const auto true24 = Picture(2, 2, 24, Bytes(12, 9));
    FakeSurface* eight = display.Surface(2, 2, FormatPaletted());
    EXPECT_EQ(true24->CopyToSurface(eight, FormatPaletted(), 0, 0, 0, 0, 2, 2), 0);
    Image empty;
    EXPECT_EQ(empty.CopyToSurface(display.Surface(2, 2, Format565()), Format565(), 0, 0, 0, 0, 2, 2), 0);
    // The fake numbers its surfaces in order of creation: the paletted one is texture, the one
    // given to the empty image texture2, so the next is texture3. Adding a surface above would
    // shift the number, which the check on Name() would show.
    display.fake.failing_lock = "texture3";
    FakeSurface* failing = display.Surface(2, 2, Format565());
    ASSERT_EQ(failing->Name(), "texture3");
    EXPECT_EQ(true24->CopyToSurface(failing, Format565(), 0, 0, 0, 0, 2, 2), 0);
}

TEST(ImageConversion, ClipRectCutsMovesAndRefuses) {
    const RECT rect{0, 0, 10, 8};
    struct Case {
        int32_t x, y, width, height;
        int result;
        int32_t out_x, out_y, out_width, out_height, left_cut, top_cut;
    };
    // A cut on the left or top also shrinks the size. With x = -3 and width 6, 3 columns go: x
    // becomes 0, the width 3 and the left cut 3. On the right, x = 8 with width 5 reaches 13, so
    // the width falls to 10 - 8 = 2 and the cut stays 0.
    const Case cases[] = {
        {2, 3, 4, 4, 1, 2, 3, 4, 4, 0, 0},       // inside
        {-3, -2, 6, 5, 1, 0, 0, 3, 3, 3, 2},     // left and above: cut and moved to the edge
        {8, 6, 5, 5, 1, 8, 6, 2, 2, 0, 0},       // past the right and bottom: shortened
        {10, 0, 2, 2, 0, 10, 0, 2, 2, 0, 0},     // starts at the right edge
        {0, 8, 2, 2, 0, 0, 8, 2, 2, 0, 0},       // starts at the bottom edge
        {-5, 0, 5, 2, 0, 0, 0, 0, 2, 5, 0},      // wholly left of it
    };
    for (const Case& c : cases) {
        // The cuts start at -1 so that an expected 0 proves ClipRect wrote them. Where the result
        // is 0 the outputs are not compared.
        int32_t x = c.x, y = c.y, width = c.width, height = c.height, left = -1, top = -1;
        EXPECT_EQ(ClipRect(&x, &y, &width, &height, &left, &top, rect), c.result);
        if (c.result) {
            EXPECT_EQ((std::vector<int32_t>{x, y, width, height, left, top}),
                      (std::vector<int32_t>{c.out_x, c.out_y, c.out_width, c.out_height, c.left_cut, c.top_cut}));
        }
    }
}

TEST(ImageConversion, Pixel16TableIsBlackPastThePalette) {
    const Bytes palette{255, 128, 7, 16, 32, 64};
    uint16_t* table = nullptr;
    // The count of 2 covers the palette given here, but the table spans indices up to 255, so a
    // stray index finds black. The caller frees the table with delete[].
    ASSERT_EQ(BuildPixel16Table(palette.data(), &table, 2, Format565().layout), 1);
    EXPECT_EQ(table[0], 0xFC00);
    EXPECT_EQ(table[1], 0x1108);
    EXPECT_EQ(table[2], 0);
    EXPECT_EQ(table[255], 0);
    delete[] table;
}

// --- Halving ---

TEST(ImageHalving, ColourAveragesAndAlphaKeepsTheLargest) {
    // One 2 x 2 block, alpha first. Red sums to 10 + 11 + 12 + 13 = 46, and 46 / 4 drops its half
    // to give 11; green and blue work the same way. Averaging alpha would give 63 where 255 is
    // wanted.
    const auto block = Picture(2, 2, 32, {0, 10, 20, 30, 0, 11, 21, 31, 0, 12, 22, 32, 255, 13, 23, 33});
    std::unique_ptr<Image> half(block->MakeHalfSize(0, 0, 0, 0, 2, 2, 2, 2));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(Pixels(*half), (Bytes{255, 11, 21, 31}));
    const auto paletted = Picture(2, 2, 8, {1, 2, 3, 4});
    EXPECT_EQ(paletted->MakeHalfSize(0, 0, 0, 0, 2, 2, 2, 2), nullptr);
}

TEST(ImageHalving, ASideOfOneRepeatsItsRow) {
    const auto row = Picture(4, 1, 24, {0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12});
    // With no second row to average, the one row counts twice: (0 + 4 + 0 + 4) / 4 = 2 and (8 + 12
    // + 8 + 12) / 4 = 10. The height stays at 1 instead of falling to 0, which lets a mip chain go
    // on down to 1 x 1.
    std::unique_ptr<Image> half(row->MakeHalfSize(0, 0, 0, 0, 4, 1, 4, 1));
    uint32_t width = 0, height = 0;
    half->GetSize(&width, &height);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(Pixels(*half), (Bytes{2, 2, 2, 10, 10, 10}));
}

TEST(ImageHalving, AlphaImagesKeepTheLargestOfEachBlock) {
    const auto alpha = Picture(3, 2, 8, {0, 0, 7, 0, 255, 3});
    std::unique_ptr<Image> half(HalveAlphaImage(*alpha));
    EXPECT_EQ(Pixels(*half), (Bytes{255}));
    std::unique_ptr<Image> quarter(HalveAlphaImage(*half));
    EXPECT_EQ(Pixels(*quarter), (Bytes{255}));
}

// --- Textures ---

std::unique_ptr<Image> Noise24(uint32_t width, uint32_t height, uint32_t seed) {
    const RgbPicture picture = RgbNoise(width, height, 24, seed);
    return Picture(width, height, 24, picture.pixels);
}

// The level-0 picture of an image: the power-of-two size, zero outside.
std::unique_ptr<Image> Padded(const Image& image, uint32_t width, uint32_t height) {
    uint32_t image_width = 0, image_height = 0;
    image.GetSize(&image_width, &image_height);
    Bytes pixels(size_t{width} * height * 3, 0);
    for (uint32_t y = 0; y < image_height; ++y) {
        // Rows move from a stride of image_width * 3 bytes to one of width * 3, which keeps the
        // picture at the top left. The new size must be at least the image's own, or rows would
        // overlap and run past the buffer.
        std::copy_n(image.GetPixels() + size_t{y} * image_width * 3, image_width * 3,
                    pixels.begin() + static_cast<long>(size_t{y} * width * 3));
    }
    return Picture(width, height, 24, pixels);
}

std::unique_ptr<Image> Halved(const Image& image) {
    uint32_t width = 0, height = 0;
    image.GetSize(&width, &height);
    return std::unique_ptr<Image>(image.MakeHalfSize(0, 0, 0, 0, width, height, width, height));
}

std::vector<uint32_t> Expected(const Image& image, const TextureFormat& format, FakeDisplay& display) {
    uint32_t width = 0, height = 0;
    image.GetSize(&width, &height);
    // Expected texels come from CopyToSurface on a surface of their own. The texture tests
    // therefore check sizes, padding and halving, and lean on CopyToSurfaceTexelTables for the
    // colour conversion itself.
    FakeSurface* surface = display.Surface(width, height, format);
    EXPECT_EQ(image.CopyToSurface(surface, format, 0, 0, 0, 0, static_cast<int32_t>(width),
                                  static_cast<int32_t>(height)),
              1);
    return Texels(surface);
}

TEST(ImageTexture, ThreeByThreeGivesFourByFourWithTheRestZero) {
    FakeDisplay display;
    const auto image = Picture(3, 3, 24, Bytes(27, 0xFF));
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(image->CreateTexture(&surface, Format565(), 0, 0, 0, 0, 0), 1);
    FakeSurface* texture = display.fake.FindSurface(surface);
    EXPECT_EQ(texture->Desc().dwWidth, 4u);
    EXPECT_EQ(texture->Desc().dwHeight, 4u);
    const std::vector<uint32_t> row{0xFFFF, 0xFFFF, 0xFFFF, 0};
    std::vector<uint32_t> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), row.begin(), row.end());
    expected.insert(expected.end(), 4, 0);
    EXPECT_EQ(Texels(texture), expected);
    EXPECT_TRUE(display.fake.Called("CreateSurface texture caps 0x1000"));
}

TEST(ImageTexture, ReductionLevelsHalveThePaddedPicture) {
    FakeDisplay display;
    const auto image = Noise24(7, 3, 11);  // 8 x 4 at level 0
    struct Case {
        uint32_t flags, width, height, halvings;
    };
    const Case cases[] = {
        {TextureReduce2, 4, 2, 1},
        {TextureReduce4, 2, 1, 2},
        {TextureReduce4 | TextureReduce16, 2, 1, 2},  // the lowest bit wins
        {TextureReduce8, 2, 1, 2},    // lowered: 4 >> 3 would be 0
        {TextureReduce16, 2, 1, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.flags);
        IDirectDrawSurface7* surface = nullptr;
        ASSERT_EQ(image->CreateTexture(&surface, Format8888(), test.flags, 0, 0, 0, 0), 1);
        FakeSurface* texture = display.fake.FindSurface(surface);
        EXPECT_EQ(texture->Desc().dwWidth, test.width);
        EXPECT_EQ(texture->Desc().dwHeight, test.height);
        // Padding comes before halving, so the zero column and row are averaged into the edge
        // texels; halving the bare 7 x 3 picture would give other values. Two halvings go from 8 x
        // 4 to 2 x 1, and a third would leave no height by plain shifting, so TextureReduce8 and
        // TextureReduce16 stop there too.
        std::unique_ptr<Image> expected = Padded(*image, 8, 4);
        for (uint32_t i = 0; i < test.halvings; ++i) expected = Halved(*expected);
        EXPECT_EQ(Texels(texture), Expected(*expected, Format8888(), display));
    }
}

TEST(ImageTexture, TwentyFourBitMipChainIsRepeatedHalving) {
    FakeDisplay display;
    const auto image = Noise24(16, 4, 5);
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(image->CreateTexture(&surface, Format565(), TextureMipMap, 0, 0, 0, 0), 1);
    std::unique_ptr<Image> level = Padded(*image, 16, 4);
    const std::pair<uint32_t, uint32_t> sizes[] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    FakeSurface* texture = display.fake.FindSurface(surface);
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(width);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Desc().dwWidth, width);
        EXPECT_EQ(texture->Desc().dwHeight, height);
        EXPECT_EQ(Texels(texture), Expected(*level, Format565(), display));
        // Each level is halved from the one before, so dropped fractions add up on the way;
        // averaging straight from level 0 could differ. A side already at 1 stays there, so 4 x 1
        // is followed by 2 x 1 and 1 x 1.
        level = Halved(*level);
        texture = texture->attached;
    }
    EXPECT_EQ(texture, nullptr);
}

TEST(ImageTexture, MipFlagOnOtherDepthsMakesNoChain) {
    FakeDisplay display;
    const auto image = Picture(4, 4, 32, Bytes(64, 0x40));
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(image->CreateTexture(&surface, Format8888(), TextureMipMap, 0, 0, 0, 0), 1);
    EXPECT_EQ(display.fake.FindSurface(surface)->attached, nullptr);
    EXPECT_EQ(display.fake.FindSurface(surface)->Desc().ddsCaps.dwCaps & DDSCAPS_MIPMAP, 0u);
    // Reduction flags on a paletted image are ignored.
    const auto paletted = Picture(4, 4, 8, Bytes(16, 1), {9, 9, 9, 8, 8, 8});
    ASSERT_EQ(paletted->CreateTexture(&surface, Format565(), TextureMipMap | TextureReduce4, 0, 0, 0, 0), 1);
    EXPECT_EQ(display.fake.FindSurface(surface)->Desc().dwWidth, 4u);
}

TEST(ImageTexture, RegionsAndFailures) {
    FakeDisplay display;
    const auto image = Noise24(8, 8, 3);
    IDirectDrawSurface7* surface = nullptr;
    // A region reaching left of the image lands at its clip offset.
    ASSERT_EQ(image->CreateTexture(&surface, Format8888(), 0, -2, 0, 4, 1), 1);
    FakeSurface* texture = display.fake.FindSurface(surface);
    EXPECT_EQ(Texel(texture, 0, 0), 0u);
    EXPECT_EQ(Texel(texture, 2, 0), Expected(*image, Format8888(), display)[0]);

    // surface still holds the handle of the texture made above, so the null check proves that a
    // refused region clears it. Here x = 8 starts at the right edge; below, x = -4 with width 4
    // ends where the image begins.
    EXPECT_EQ(image->CreateTexture(&surface, Format8888(), 0, 8, 0, 2, 2), 0);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(image->CreateTexture(&surface, Format8888(), 0, -4, 0, 4, 2), 0);
    Image empty;
    EXPECT_EQ(empty.CreateTexture(&surface, Format8888(), 0, 0, 0, 0, 0), 0);
    display.fake.failing_surface = "texture";
    EXPECT_EQ(image->CreateTexture(&surface, Format8888(), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(surface, nullptr);
}

TEST(ImageTexture, AFailedLockReleasesTheSurface) {
    FakeDisplay display;
    display.fake.failing_lock = "texture";
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(Noise24(4, 4, 1)->CreateTexture(&surface, Format565(), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(surface, nullptr);
    // The fake still finds a surface by name once its last reference is gone, which lets the test
    // see that the texture was released and not just dropped.
    EXPECT_EQ(display.fake.Find("texture")->References(), 0u);
}

// --- Alpha images ---

TEST(ImageAlpha, IndexBytesGoIntoTheAlphaBits) {
    FakeDisplay display;
    const auto colour = Picture(2, 1, 24, {255, 0, 0, 0, 0, 255});
    // A palette whose colours differ from the indices: the index is used.
    const auto alpha = Picture(2, 1, 8, {0x80, 0xFF}, Bytes(768, 0x11));
    struct Case {
        std::string name;
        TextureFormat format;
        uint32_t first, second;
    };
    // Alpha keeps its top bits as the colours do: 0x80 stays 0x80 in 8888, becomes 8 in 4444, and
    // sets bit 15 in 1555, where 0xFF gives that same single bit.
    const Case cases[] = {
        {"8888", Format8888(), 0x80FF0000, 0xFF0000FF},
        {"4444", Format4444(), 0x8F00, 0xF00F},
        {"1555", Format1555(), 0xFC00, 0x801F},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeSurface* surface = display.Surface(2, 1, test.format);
        // The colour copy leaves alpha at 0, so the texels afterwards show both that the alpha
        // bits were written and that the colour bits survived. In 4444, 0x0F00 becomes 0x8F00.
        ASSERT_EQ(colour->CopyToSurface(surface, test.format, 0, 0, 0, 0, 2, 1), 1);
        ASSERT_EQ(alpha->CopyAlphaToTexture(surface, 0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(Texel(surface, 0, 0), test.first);
        EXPECT_EQ(Texel(surface, 1, 0), test.second);
    }
}

TEST(ImageAlpha, RefusedImagesAndSurfacesWriteNothing) {
    FakeDisplay display;
    const auto alpha = Picture(2, 2, 8, {1, 2, 3, 4});
    const auto true24 = Picture(2, 2, 24, Bytes(12, 0xFF));
    const auto true32 = Picture(2, 2, 32, Bytes(16, 0xFF));
    FakeSurface* surface = display.Surface(2, 2, Format8888());
    EXPECT_EQ(true24->CopyAlphaToTexture(surface, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(true32->CopyAlphaToTexture(surface, 0, 0, 0, 0, 0, 0), 0);
    FakeSurface* eight = display.Surface(2, 2, FormatPaletted());
    EXPECT_EQ(alpha->CopyAlphaToTexture(eight, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(Texels(surface), std::vector<uint32_t>(4, 0));
    EXPECT_FALSE(display.fake.Called("texture.Lock 0x1"));
}

}  // namespace
}  // namespace image_tests
