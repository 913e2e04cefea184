// The game folder's vehicle files: the count, the sheets and testimonies of
// the 27 entries, the pictures and models they show, under the names the
// code opens them by.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/images/Image.h"
#include "frontend/menu/MenuArt.h"
#include "platform/crt.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "support/ProgramRun.h"

namespace {

// Checks the built game folder's data directly, without starting the front end. InGame turns a
// relative name into a path below the built folder, Resolves asks the path resolver whether that
// name can be read, and Blocks cuts a text page into its marked parts. The tests share no state,
// so they can run in any order. Each checks one property that the vehicle pages depend on: block
// counts and sizes, names that resolve, alpha in the schematics, or names that stay distinct when
// case is ignored.
std::string InGame(const std::string& path) { return test_support::BuiltGameFolder() + "/" + path; }

bool Resolves(const std::string& path) { return ResolvePath(InGame(path), ResolvePurpose::Read).ok; }

// The blocks of a text page, as the page reader splits them.
std::vector<std::string> Blocks(const std::string& path) {
    std::vector<std::string> blocks;
    FILE* file = crt::fopen(InGame(path).c_str(), "rt");
    // A file that cannot be opened gives no blocks, so the callers see it as a wrong block count.
    if (!file) return blocks;
    char line[4096];
    bool inside = false;
    while (std::fgets(line, sizeof line, file)) {
        const std::string text = line;
        // rfind with position 0 is a prefix test, so a marker counts only at the start of a line
        // and whatever follows it is ignored.
        if (text.rfind("TextBegin", 0) == 0) {
            inside = true;
            blocks.emplace_back();
        } else if (text.rfind("TextEnd", 0) == 0) {
            inside = false;
        } else if (inside) {
            // fgets keeps the line end, so a block's size includes its newlines: a one-line "V0"
            // counts as 3 bytes.
            blocks.back() += text;
        }
    }
    std::fclose(file);
    return blocks;
}

TEST(GameFilesSampleData, TheCountAndTheTextsOfTheTwentySevenEntries) {
    // The default of 1 comes back when the file or the key is missing, so 27 also proves that the
    // key was read.
    EXPECT_EQ(GetPrivateProfileIntA("VEHICULOS", "files", 1, InGame("Fichas/txt/txt.ini").c_str()), 27u);
    EXPECT_TRUE(Resolves("./fichas/txt/vehicles/vehiculos07.txt"));
    for (int k = 0; k < 27; ++k) {
        char sheet[64], testimony[64];
        std::snprintf(sheet, sizeof sheet, "./fichas/txt/vehicles/vehiculos%02d.txt", k);
        std::snprintf(testimony, sizeof testimony, "./fichas/txt/testimony/testimony%02d.txt", k);
        const std::vector<std::string> values = Blocks(sheet);
        ASSERT_EQ(values.size(), 14u) << sheet;
        // Blocks 0 and 1 are longer texts without a limit here. The twelve from index 2 may hold
        // 24 bytes each, newline included.
        for (size_t b = 2; b < values.size(); ++b) EXPECT_LE(values[b].size(), 24u) << sheet << " block " << b;
        EXPECT_EQ(Blocks(testimony).size(), 3u) << testimony;
        for (const char* path : {sheet, testimony}) {
            for (const std::string& block : Blocks(path)) {
                // Without the cast a byte such as 0xE9 would be negative where char is signed, and
                // would pass the test.
                for (const char c : block) EXPECT_TRUE(static_cast<unsigned char>(c) < 128) << path;
            }
        }
    }
}

TEST(GameFilesSampleData, ThePicturesAndModelsResolveUnderTheNamesTheCodeUses) {
    EXPECT_TRUE(Resolves("FICHAS/SCHEMATIC/US Jeep.tga"));
    // The trailing space belongs to the name being looked up; trimming it would test a different
    // lookup.
    EXPECT_TRUE(Resolves("vehicles/Tigerx2.3DB "));
    EXPECT_TRUE(Resolves("SAVE/screenshot.tga"));
    for (const char* name : {"listavehiculos01.tga", "listavehiculos02.tga", "listavehiculos03.tga",
                             "infantry soldier.tga", "bazooka soldier.tga"}) {
        EXPECT_TRUE(Resolves(std::string("Fichas/TEXMENU/") + name)) << name;
    }
    for (const char* model : ViewerModelFiles) EXPECT_TRUE(Resolves(model)) << model;
    for (const char* schematic : SchematicFiles) EXPECT_TRUE(Resolves(std::string(kSchematicFolder) + schematic));
}

// The side view drawn behind a schematic shows through it: each picture has
// alpha, clear in its corner and its middle, opaque on its lines.
TEST(GameFilesSampleData, TheSchematicsAre32BitLinesOnATransparentGround) {
    for (const char* schematic : SchematicFiles) {
        SCOPED_TRACE(schematic);
        const std::string name = InGame(std::string(kSchematicFolder) + schematic);
        const std::string path = ResolvePath(name, ResolvePurpose::Read).path;
        const std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
        ASSERT_TRUE(image);
        // The alpha lookup below steps four bytes per pixel, so the depth has to be settled before
        // any pixel is read.
        ASSERT_EQ(image->GetBitsPerPixel(), 32);
        uint32_t width = 0, height = 0;
        image->GetSize(&width, &height);
        const uint8_t* pixels = image->GetPixels();
        auto alpha = [&](uint32_t x, uint32_t y) { return pixels[(static_cast<size_t>(y) * width + x) * 4]; };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(width - 1, height - 1), 0);
        EXPECT_EQ(alpha(width / 2, height / 2), 0);
        size_t opaque = 0;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) opaque += alpha(x, y) == 255 ? 1 : 0;
        }
        EXPECT_GT(opaque, 500u);
    }
}

TEST(GameFilesSampleData, NoFolderHoldsTwoNamesThatDifferOnlyInCase) {
    namespace fs = std::filesystem;
    std::map<std::string, std::map<std::string, std::string>> seen;
    for (const auto& entry : fs::recursive_directory_iterator(test_support::BuiltGameFolder())) {
        std::string lower = entry.path().filename().string();
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto& names = seen[entry.path().parent_path().string()];
        // emplace keeps an existing entry, so after "A.tga" a later "a.tga" is not fresh and
        // it->second still names the first one.
        const auto [it, fresh] = names.emplace(lower, entry.path().filename().string());
        EXPECT_TRUE(fresh) << entry.path() << " beside " << it->second;
    }
}

}  // namespace
