// The texture cache on the recording display: names, alpha images, slots,
// failures and teardown.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "engine/shell/FileHelpers.h"
#include "engine/images/TextureCache.h"
#include "image_test_support.h"

namespace image_tests {
namespace {

// Runs the cache against a recording display in place of a real one, so tests can inspect the
// surfaces created, the calls made and the text logged. The display is a member and therefore
// outlives the cache cleanup in TearDown.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("texture_cache_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "terrainData");
        std::filesystem::current_path(folder_);
        EngineLog = tmpfile();
        // These slots tell the cache which pixel format to use for paletted, opaque and alpha
        // textures. A test that needs another format replaces a slot before its first load.
        TheDisplay.texture_slots[TextureSlotPaletted] = FormatPaletted();
        TheDisplay.texture_slots[TextureSlotOpaque16] = Format565();
        TheDisplay.texture_slots[TextureSlotAlpha16] = Format4444();
    }
    void TearDown() override {
        // Cache, slots and log are globals shared by all tests in the process. The cache goes
        // first, while the display its surfaces came from is still there; entries left behind
        // would satisfy requests in the next test.
        FreeTextureCache();
        memset(TheDisplay.texture_slots, 0, sizeof(TheDisplay.texture_slots));
        fclose(EngineLog);
        EngineLog = nullptr;
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
    }
    static void Write(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(image_writers::WriteFile(name, bytes));
    }
    // Returns everything logged since SetUp, not just what is new. Reading stops at the end of the
    // file, so later reports are appended and a second call returns old and new lines together.
    std::string Log() {
        fflush(EngineLog);
        rewind(EngineLog);
        std::string text;
        for (int c = fgetc(EngineLog); c != EOF; c = fgetc(EngineLog)) text.push_back(static_cast<char>(c));
        return text;
    }
    // Counts recorded calls whose text is exactly equal to the argument; a partial match does not
    // count.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(display_.fake.calls.begin(), display_.fake.calls.end(), call));
    }
    FakeSurface* Find(IDirectDrawSurface7* surface) { return display_.fake.FindSurface(surface); }

    FakeDisplay display_;
    std::filesystem::path start_, folder_;
};

TEST_F(TextureCacheTest, FolderAndNameJoinAndUpperCaseIntoOneEntry) {
    // The file's spelling on disk differs in case from both requests below, so finding it must not
    // depend on case.
    Write("terrainData/Carretera.tga", image_writers::WriteTga(RgbNoise(8, 8, 24, 1)));
    IDirectDrawSurface7* first = LoadTexture("TerrainData/", "carretera.tga", nullptr, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadTexture(nullptr, "TERRAINDATA/CARRETERA.TGA", nullptr, TextureMipMap), first);
    EXPECT_EQ(GetCachedTexture("TERRAINDATA/CARRETERA.TGA", nullptr, 0), first);
    // One surface, without mips: the second request's flags are not looked at.
    EXPECT_EQ(Count("CreateSurface texture caps 0x1000"), 1);
    EXPECT_EQ(Find(first)->attached, nullptr);
    ASSERT_NE(TextureCacheHead, nullptr);
    EXPECT_STREQ(TextureCacheHead->name, "TERRAINDATA/CARRETERA.TGA");
    EXPECT_EQ(TextureCacheHead->next, nullptr);
    // The cache itself compares names as given.
    EXPECT_EQ(GetCachedTexture("terrainData/Carretera.tga", nullptr, 0) != first, true);
}

TEST_F(TextureCacheTest, AnAlphaRequestMatchesAnEntryWithoutAlpha) {
    Write("WALL.PCX", image_writers::WritePcx(IndexedNoise(4, 4, 8, 2)));
    Write("WALL_A.PCX", image_writers::WritePcx(image_writers::GreyPicture(4, 4, Bytes(16, 0xFF))));
    IDirectDrawSurface7* plain = LoadTexture(nullptr, "wall.pcx", nullptr, 0);
    ASSERT_NE(plain, nullptr);
    // The alpha file exists, so getting the plain surface back is the lookup's doing and not a
    // failed load. Whichever request for an image comes first thus decides whether it has alpha.
    EXPECT_EQ(LoadTexture(nullptr, "wall.pcx", "wall_a.pcx", 0), plain);
    EXPECT_EQ(Find(plain)->Desc().ddpfPixelFormat.dwRGBBitCount, 8u);  // the paletted slot, no alpha
    // Any alpha name matches the entry that has none.
    EXPECT_EQ(LoadTexture(nullptr, "WALL.PCX", "OTHER_A.PCX", 0), plain);
    EXPECT_EQ(TextureCacheHead->next, nullptr);
    EXPECT_EQ(Log(), "");  // no alpha image was opened
}

TEST_F(TextureCacheTest, ThirtyTwoBitImagesKeepTheirOwnAlpha) {
    RgbPicture picture = RgbNoise(2, 2, 32, 3);
    // The first of each pixel's four bytes is its alpha, set here to 0, 0x30, 0x60 and 0x90.
    for (int i = 0; i < 4; ++i) picture.pixels[4 * i] = static_cast<uint8_t>(0x30 * i);
    Write("GLASS.TGA", image_writers::WriteTga(picture));
    IDirectDrawSurface7* texture = LoadTexture(nullptr, "glass.tga", "missing_a.pcx", 0);
    ASSERT_NE(texture, nullptr);
    FakeSurface* surface = Find(texture);
    EXPECT_EQ(surface->Desc().ddpfPixelFormat.dwRGBAlphaBitMask, 0xF000u);
    // The 4444 format keeps the top four bits of alpha, so 0x90 is read back as 9 in the texel's
    // highest four bits.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Texel(surface, i % 2, i / 2) >> 12, 0x30 * i >> 4);
    EXPECT_EQ(Log(), "");  // the alpha image is never opened
}

TEST_F(TextureCacheTest, AMissingFileIsNullEveryTimeWithOneReport) {
    // The failure is remembered under the joined upper-case name: the second and third requests
    // return null without trying the file again, which is why the log has a single line.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LoadTexture("data/", "nothing.gif", nullptr, 0), nullptr);
    EXPECT_EQ(Log(), "Can't open file DATA/NOTHING.GIF in mode rb\n");
    // This file can be opened but not decoded, which gives a different message and is likewise
    // reported once for two requests.
    Write("BROKEN.GIF", Bytes(40, 'G'));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(LoadTexture(nullptr, "broken.gif", nullptr, 0), nullptr);
    EXPECT_EQ(Log(), "Can't open file DATA/NOTHING.GIF in mode rb\nCan't load image file BROKEN.GIF\n");
}

TEST_F(TextureCacheTest, AGifWithAPcxAlphaImageInAThirtyTwoBitSlot) {
    TheDisplay.texture_slots[TextureSlotAlpha16] = Format8888();
    IndexedPicture colour = IndexedNoise(2, 2, 2, 5);
    Write("TREE.GIF", image_writers::WriteGif(colour, image_writers::GifOptions{2}));
    Write("TREE_A.PCX", image_writers::WritePcx(image_writers::GreyPicture(2, 2, {0, 0x80, 0xFF, 0x10})));
    IDirectDrawSurface7* texture = LoadTexture(nullptr, "tree.gif", "tree_a.pcx", 0);
    ASSERT_NE(texture, nullptr);
    FakeSurface* surface = Find(texture);
    const uint8_t alphas[] = {0, 0x80, 0xFF, 0x10};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t* rgb = &colour.palette[3 * colour.indices[i]];
        // Packs alpha, red, green and blue from the top byte down, with three palette bytes per
        // colour index. The alpha is widened before the shift because 0xFF << 24 does not fit a
        // signed int.
        const uint32_t expected = (uint32_t{alphas[i]} << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
        EXPECT_EQ(Texel(surface, i % 2, i / 2), expected) << i;
    }
}

TEST_F(TextureCacheTest, AlphaReachesEveryReducedAndMipLevel) {
    TheDisplay.texture_slots[TextureSlotAlpha16] = Format8888();
    Write("FENCE.TGA", image_writers::WriteTga(RgbNoise(6, 8, 24, 9)));  // 8 x 8 at level 0
    // The alpha image has the file's own 6 x 8 size, so the index is row * 6 + column, not row *
    // 8.
    Bytes alpha(48, 0);
    alpha[5 * 6 + 3] = 0xC0;  // one opaque texel at (3, 5)
    Write("FENCE_A.PCX", image_writers::WritePcx(image_writers::GreyPicture(6, 8, alpha)));
    // The reduction drops the 8 x 8 level, so the surface starts at 4 x 4 and the mip chain
    // continues from there.
    IDirectDrawSurface7* texture = LoadTexture(nullptr, "fence.tga", "fence_a.pcx", TextureMipMap | TextureReduce2);
    ASSERT_NE(texture, nullptr);
    // 4 x 4, 2 x 2, 1 x 1: the opaque texel stays where it halves to.
    const struct {
        uint32_t size, x, y;
    } levels[] = {{4, 1, 2}, {2, 0, 1}, {1, 0, 0}};
    FakeSurface* surface = Find(texture);
    for (const auto& level : levels) {
        SCOPED_TRACE(level.size);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->Desc().dwWidth, level.size);
        for (uint32_t y = 0; y < level.size; ++y) {
            for (uint32_t x = 0; x < level.size; ++x) {
                const bool opaque = x == level.x && y == level.y;
                // The value must stay 0xC0 at each level. Averaging it with three transparent
                // neighbours would give 0x30 at the first halving.
                EXPECT_EQ(Texel(surface, x, y) >> 24, opaque ? 0xC0u : 0u) << x << "," << y;
            }
        }
        surface = surface->attached;
    }
    // The chain has to end right after the 1 x 1 level.
    EXPECT_EQ(surface, nullptr);
}

TEST_F(TextureCacheTest, FreeingTwiceReleasesEverythingOnce) {
    Write("A.TGA", image_writers::WriteTga(RgbNoise(4, 4, 24, 1)));
    Write("B.TGA", image_writers::WriteTga(RgbNoise(4, 4, 24, 2)));
    LoadTexture(nullptr, "a.tga", nullptr, TextureMipMap);
    LoadTexture(nullptr, "b.tga", nullptr, 0);
    // No such file was written, so this leaves a failed request for the teardown to cope with.
    LoadTexture(nullptr, "c.tga", nullptr, 0);
    FreeTextureCache();
    EXPECT_EQ(TextureCacheHead, nullptr);
    // The list is already empty here, so the second call has nothing to release.
    FreeTextureCache();
    // A's chain of three levels and B; C has none.
    for (const char* name : {"texture", "texture2", "texture3", "texture4"}) {
        ASSERT_NE(display_.fake.Find(name), nullptr) << name;
        // The recording display still finds surfaces by name after their release, which lets the
        // test read their final reference counts.
        EXPECT_EQ(display_.fake.Find(name)->References(), 0u) << name;
    }
    EXPECT_EQ(display_.fake.Find("texture5"), nullptr);
}

// The last three characters decide, in either case, and no dot is needed: "mpg" alone counts. "pg"
// is too short, and "movie.mpeg" ends in "peg".
TEST(TextureNames, VideoNamesEndInAviOrMpg) {
    const std::pair<const char*, bool> cases[] = {
        {"intro.avi", true}, {"DATA/MOVIE.MPG", true}, {"sea.Mpg", true}, {"mpg", true},
        {"pg", false},       {"", false},              {nullptr, false},  {"movie.mpeg", false},
        {"avi.tga", false},
    };
    for (const auto& [name, video] : cases) EXPECT_EQ(IsVideoName(name), video) << (name ? name : "null");
}

TEST(TextureNames, TheBlackTextureIsKept) {
    EXPECT_EQ(GetBlackTexture(), nullptr);
    // The address is only stored and compared, never dereferenced, so no real surface is needed.
    auto* fake = reinterpret_cast<IDirectDrawSurface7*>(0x1000);
    SetBlackTexture(fake);
    EXPECT_EQ(GetBlackTexture(), fake);
    // Puts the global back to null so that the made-up pointer does not reach later tests.
    SetBlackTexture(nullptr);
}

}  // namespace
}  // namespace image_tests
