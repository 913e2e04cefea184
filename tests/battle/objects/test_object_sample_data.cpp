// The game folder's object set: the models of the 184 types with their
// remains and smoke nodes, the battle's plant atlases and tree shadow, and
// every sample level's objects file, which loads whole.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "ObjectModels.h"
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
        if (object_models::MakeLowDetailModel(type))
            EXPECT_NE(LoadGameModel(object_models::LowDetailModelPath(type)), nullptr) << type;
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
        if (object_models::MakeCollisionModel(type))
            EXPECT_NE(LoadGameModel(object_models::CollisionModelPath(type)), nullptr) << type;
        if (object_models::MakeCameraCollisionModel(type))
            EXPECT_NE(LoadGameModel(object_models::CameraCollisionModelPath(type)), nullptr) << type;
    }
    for (const char* texture : {"plants/arbustos.tga", "plants/arbustos02.tga", "miscelanea/Sombra arbol.tga"})
        EXPECT_FALSE(ReadGameFile(texture).empty()) << texture;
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
        World().Clear();
        ClearIdLinks();
    }
}

}  // namespace
}  // namespace objects_tests
