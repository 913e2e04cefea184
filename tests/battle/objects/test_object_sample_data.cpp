// The game folder's object set: the models of the 184 types with their
// remains and smoke nodes, the battle's plant atlases and tree shadow, and
// every sample level's objects file, which loads whole.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "ObjectModels.h"
#include "engine/images/Image.h"
#include "objects_test_support.h"

namespace objects_tests {
namespace {

const std::string kGame = KORVALE_GAME_DIR;

std::vector<uint8_t> ReadGameFile(const std::string& relative) {
    std::ifstream file(kGame + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<Model> LoadGameModel(const std::string& relative) {
    const std::vector<uint8_t> bytes = ReadGameFile(relative);
    auto model = std::make_unique<Model>();
    if (bytes.empty() || !model->ReadBytes(bytes.data(), bytes.size())) return nullptr;
    return model;
}

std::vector<std::string> LevelWords() {
    std::ifstream list(kGame + "/data/levelslist.txt");
    std::vector<std::string> words;
    std::string word;
    while (list >> word) words.push_back(word);
    return words;
}

TEST(ObjectSampleData, EveryTypeHasItsModelsWithTheirNodes) {
    for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
        const std::string path = object_models::DetailedModelPath(type);
        const auto detailed = LoadGameModel(path);
        ASSERT_NE(detailed, nullptr) << path;
        EXPECT_NE(detailed->root, nullptr) << path;
        const auto& row = object_models::kObjectModelRows[type];
        for (uint32_t k = 1; k <= row.chimneys; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "humochimenea%04u", k);
            EXPECT_GE(detailed->FindNode(name), 0) << path << " " << name;
        }
        if (object_models::MakeLowDetailModel(type)) {
            EXPECT_NE(LoadGameModel(object_models::LowDetailModelPath(type)), nullptr) << type;
        }
        if (row.remains != object_models::Remains::None) {
            const std::string destroyedPath = object_models::DestroyedModelPath(type);
            const auto destroyed = LoadGameModel(destroyedPath);
            ASSERT_NE(destroyed, nullptr) << destroyedPath;
            const int32_t cacho = destroyed->FindNode("cacho");
            ASSERT_GE(cacho, 0) << destroyedPath;
            EXPECT_FALSE(destroyed->nodes[size_t(cacho)]->children.empty()) << destroyedPath;
            EXPECT_EQ(destroyed->FindNode("fijo") >= 0, row.remains == object_models::Remains::Standing)
                << destroyedPath;
        }
        if (object_models::MakeCollisionModel(type)) {
            EXPECT_NE(LoadGameModel(object_models::CollisionModelPath(type)), nullptr) << type;
        }
        if (object_models::MakeCameraCollisionModel(type)) {
            EXPECT_NE(LoadGameModel(object_models::CameraCollisionModelPath(type)), nullptr) << type;
        }
    }
    for (const char* texture : {"plants/arbustos.tga", "plants/arbustos02.tga", "miscelanea/Sombra arbol.tga"})
        EXPECT_FALSE(ReadGameFile(texture).empty()) << texture;
}

// A texel's hue in degrees (0 red, 120 green, 240 blue) and saturation
// 0..1, as HSV has them.
struct HueSaturation {
    float hue, saturation;
};
HueSaturation HueOf(uint8_t r, uint8_t g, uint8_t b) {
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high == 0.0f || high == low) return {0.0f, 0.0f};
    const float range = high - low;
    float hue = 0.0f;
    if (high == r) hue = 60.0f * std::fmod((g - b) / range + 6.0f, 6.0f);
    else if (high == g) hue = 60.0f * ((b - r) / range + 2.0f);
    else hue = 60.0f * ((r - g) / range + 4.0f);
    return {hue, range / high};
}

// A plant's colours: any dull tint (greys, creams, a faded pink flower), and
// beyond that the reddish browns, ochres, olives and greens, from hue 20 to
// 160; never a saturated blue, cyan, purple, magenta or red.
constexpr float kDullSaturation = 0.25f;
constexpr float kPlantHueLow = 20.0f, kPlantHueHigh = 160.0f;

bool PlantColour(uint8_t r, uint8_t g, uint8_t b) {
    const HueSaturation c = HueOf(r, g, b);
    return c.saturation <= kDullSaturation || (c.hue >= kPlantHueLow && c.hue <= kPlantHueHigh);
}

// Every texture of the game folder's plants (the sprite atlases, the leaves,
// bark, hedges and straw of the plant models) holds only plant colours in
// its opaque texels; the sprite atlases hold one plant in each cell, standing
// on the cell's bottom edge, clear of the cell's other edges so that a
// filtered billboard shows nothing of its neighbours.
TEST(ObjectSampleData, EveryPlantTextureIsInPlantColours) {
    std::vector<std::string> textures;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kGame + "/plants")) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) == ".tga")
            textures.push_back(entry.path().string());
    }
    std::sort(textures.begin(), textures.end());
    ASSERT_GE(textures.size(), 2u);
    for (const std::string& path : textures) {
        SCOPED_TRACE(path);
        std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
        ASSERT_NE(image, nullptr);
        uint32_t width = 0, height = 0;
        image->GetSize(&width, &height);
        const uint32_t bytes = image->GetBitsPerPixel() / 8;
        ASSERT_TRUE(bytes == 3 || bytes == 4);
        const uint8_t* pixels = image->GetPixels();
        uint32_t opaque = 0, wrong = 0;
        for (uint32_t i = 0; i < width * height; ++i) {
            // 24 bits: red, green, blue; 32 bits: alpha, red, green, blue.
            const uint8_t* p = pixels + size_t(i) * bytes;
            const uint8_t* rgb = bytes == 4 ? p + 1 : p;
            if (bytes == 4 && p[0] < 128) continue;
            ++opaque;
            if (!PlantColour(rgb[0], rgb[1], rgb[2])) {
                if (wrong++ == 0)
                    ADD_FAILURE() << "texel " << i % width << ", " << i / width << ": " << int(rgb[0]) << " "
                                  << int(rgb[1]) << " " << int(rgb[2]);
            }
        }
        EXPECT_GT(opaque, 0u);
        EXPECT_EQ(wrong, 0u) << "of " << opaque << " opaque texels";
    }
    for (const char* atlas : {"plants/arbustos.tga", "plants/arbustos02.tga"}) {
        SCOPED_TRACE(atlas);
        std::unique_ptr<Image> image(Image::FromFile((kGame + "/" + atlas).c_str()));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetBitsPerPixel(), 32);
        uint32_t width = 0, height = 0;
        image->GetSize(&width, &height);
        const uint32_t cell = width / 4;
        ASSERT_EQ(height, width);
        auto opaqueAt = [&](uint32_t x, uint32_t y) { return image->GetPixels()[(size_t(y) * width + x) * 4] >= 128; };
        for (uint32_t c = 0; c < 16; ++c) {
            const uint32_t left = (c % 4) * cell, top = (c / 4) * cell;
            uint32_t inked = 0, foot = 0;
            bool clearEdges = true;
            for (uint32_t y = 0; y < cell; ++y)
                for (uint32_t x = 0; x < cell; ++x) {
                    if (!opaqueAt(left + x, top + y)) continue;
                    ++inked;
                    if (y == cell - 1) ++foot;
                    clearEdges = clearEdges && y > 0 && x > 0 && x < cell - 1;
                }
            EXPECT_GT(inked, cell * cell / 8) << "cell " << c;
            EXPECT_GT(foot, 0u) << "cell " << c << " stands on its bottom edge";
            EXPECT_TRUE(clearEdges) << "cell " << c;
        }
    }
}

class ObjectSampleLevels : public ObjectsTest {};

TEST_F(ObjectSampleLevels, EveryListedLevelLoadsWhole) {
    const std::vector<std::string> words = LevelWords();
    ASSERT_FALSE(words.empty());
    for (const std::string& word : words) {
        const std::vector<uint8_t> bytes = ReadGameFile("data/" + word + ".dat");
        ASSERT_FALSE(bytes.empty()) << word;
        EXPECT_EQ(LoadBytes(World(), bytes), 1) << word << ": " << World().lastLoad.stop;
        EXPECT_EQ(World().lastLoad.skipped, 0u) << word;
        EXPECT_GT(World().mapObjects.count, 0u) << word;
        EXPECT_GT(World().vehicleEntries.count, 0u) << word;
        // Every class of object is placed.
        bool classes[7] = {};
        for (MapObject* object : Elements(World().mapObjects)) classes[object->ObjectClass()] = true;
        for (uint32_t c = 1; c <= 6; ++c) EXPECT_TRUE(classes[c]) << word << " class " << c;
        // The player's vehicle bears id 0.
        EXPECT_NE(World().FindVehicleEntry(0), nullptr) << word;
        // Each vehicle bears a hull number of its own, none of them 000.
        std::set<uint32_t> numbers;
        for (VehicleEntry* entry : Elements(World().vehicleEntries)) {
            const uint32_t* digits = entry->vehicle->hullNumber;
            const uint32_t number = digits[0] * 100 + digits[1] * 10 + digits[2];
            EXPECT_NE(number, 0u) << word;
            EXPECT_TRUE(numbers.insert(number).second) << word << ": two vehicles numbered " << number;
        }
        World().Clear();
        ClearIdLinks();
    }
}

}  // namespace
}  // namespace objects_tests
