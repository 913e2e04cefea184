// The level's models: the files each type is looked for in, what stands in
// for a missing file, the wreck's nodes, and the textures the loader asks
// the texture cache for.
#include <set>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"
#include "battle/main/battle_folder_test.h"
#include "battle/mission/level/LevelModels.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/TypeModels.h"
#include "engine/images/Material.h"
#include "engine/images/TextureCache.h"
#include "engine/models/Model.h"

namespace {

// Writes small models and level files under relative paths, runs the level's model loading on them
// and looks at what comes out: a TypeModelSet for a single type, or TheTypeModels, the weapon
// panel and the texture cache for a whole level. The two plain TESTs need no files and check only
// how paths and type numbers are laid out. Loading a whole level reads global state, so the level
// path and settings have to be in place before LoadLevelModels runs.
constexpr ModelClassFolders kBuildings{"buildings/", "buildings/buildings Very low/", "buildings/d_Buildings/"};

// A model of one box, with the named nodes below its root.
Model3dbDescription ModelWithNodes(std::initializer_list<const char*> names) {
    Model3dbDescription model;
    model.materials = {MakePlainMaterial("paint")};
    model.root = MakeBoxNode("root", {-1, -1, -1}, {1, 1, 1}, 0);
    // Children follow the root in the order given, so the root is node 0 and the names are nodes
    // 1, 2 and so on. The tests below rely on this for their node numbers, and on a node count of
    // one more than the names.
    for (const char* name : names) model.root.children.push_back(MakeBoxNode(name, {0, 0, 0}, {1, 1, 1}, 0));
    return model;
}

class LevelModels : public BattleFolderTest {
protected:
    // Every file name the texture cache was asked for, as it keeps them.
    static std::set<std::string> CachedNames() {
        std::set<std::string> names;
        // Walks the cache's linked list from its head. The set shows which names were asked for,
        // not how often or in what order.
        for (TextureEntry* entry = TextureCacheHead; entry; entry = entry->next) names.insert(entry->name);
        return names;
    }
    void TearDown() override {
        // The cache is global and outlives a test, so without this the names from one test would
        // still be found by CachedNames in the next.
        FreeTextureCache();
        BattleFolderTest::TearDown();
    }
};

// The detailed model and the wreck share a file name and differ only in folder, while the low one
// also gets the prefix A_HL_. The type's name keeps its case, as Sherman shows.
TEST(LevelModelPaths, EachTypeHasThreeFiles) {
    struct Case {
        ModelClassFolders folders;
        const char* name;
        const char* detailed;
        const char* low;
        const char* destroyed;
    } cases[] = {
        {kBuildings, "bigstable", "buildings/bigstable.3db", "buildings/buildings Very low/A_HL_bigstable.3db",
         "buildings/d_Buildings/bigstable.3db"},
        {{"plants/bush/", "plants/bush/bush Very low/", "plants/bush/d_bush/"}, "arbusto09", "plants/bush/arbusto09.3db",
         "plants/bush/bush Very low/A_HL_arbusto09.3db", "plants/bush/d_bush/arbusto09.3db"},
        {{"vehicles/", "vehicles/Vehicles Very low/", "vehicles/d_vehicles/"}, "Sherman", "vehicles/Sherman.3db",
         "vehicles/Vehicles Very low/A_HL_Sherman.3db", "vehicles/d_vehicles/Sherman.3db"},
    };
    for (const Case& c : cases) {
        const TypeModelPaths paths = ModelPathsFor(c.folders, c.name);
        EXPECT_EQ(paths.detailed, c.detailed);
        EXPECT_EQ(paths.lowDetail, c.low);
        EXPECT_EQ(paths.destroyed, c.destroyed);
    }
}

TEST(LevelModelTables, TheClassesAndVehiclesCoverEveryType) {
    uint32_t next = 0;
    for (const TypeModelTable& table : MapObjectModelTables()) {
        // Each table must start where the one before ended, so the type numbers have no gap and no
        // overlap. If the first table held 10 names, the second would have to start at 10. The sum
        // at the end must then be the full number of types.
        EXPECT_EQ(table.firstType, next);
        next += static_cast<uint32_t>(table.names.size());
    }
    EXPECT_EQ(next, kMapObjectTypeCount);
    const TypeModelTable vehicles = VehicleModelTable();
    // Vehicles have a table of their own, which is not part of the running count above.
    EXPECT_EQ(vehicles.names.size(), kVehicleTypeCount);
    EXPECT_STREQ(vehicles.names[0], "Sherman");
    EXPECT_STREQ(vehicles.folders.lowDetail, "vehicles/Vehicles Very low/");
}

TEST_F(LevelModels, AMissingLowDetailFileUsesTheDetailedModelAndNoWreckHasNoNodes) {
    // Only the detailed file is written, so the low one and the wreck are both missing.
    ASSERT_TRUE(WriteModel3dbFile("buildings/bigstable.3db", ModelWithNodes({"puerta"})));
    TypeModelSet set;
    LoadTypeModelSet(set, kBuildings, "bigstable", {0, 0, 0});
    ASSERT_NE(set.detailed, nullptr);
    EXPECT_EQ(set.detailed->NodeCount(), 2u);
    // The same pointer and not a second copy: code that frees or changes one of the two must allow
    // for the other.
    EXPECT_EQ(set.lowDetail, set.detailed);
    // A missing wreck stays null, unlike a missing low model, so users of the set have to check
    // for it. Both node numbers are then -1.
    EXPECT_EQ(set.destroyed, nullptr);
    EXPECT_EQ(set.cachoNode, -1);
    EXPECT_EQ(set.fijoNode, -1);
    DeleteLevelModels();
}

TEST_F(LevelModels, TheWreckLosesItsFlyingPieceAndKeepsItsFixedNode) {
    ASSERT_TRUE(WriteModel3dbFile("buildings/caseron.3db", ModelWithNodes({})));
    // The extra node tells the two models apart: the low file gives 2 nodes where the detailed one
    // has just its root.
    ASSERT_TRUE(WriteModel3dbFile("buildings/buildings Very low/A_HL_caseron.3db", ModelWithNodes({"low"})));
    ASSERT_TRUE(WriteModel3dbFile("buildings/d_Buildings/caseron.3db", ModelWithNodes({"fijo", "resto", "cacho"})));
    TypeModelSet set;
    LoadTypeModelSet(set, kBuildings, "caseron", {0, 0, 0});
    ASSERT_NE(set.lowDetail, set.detailed);
    EXPECT_EQ(set.lowDetail->NodeCount(), 2u);
    ASSERT_NE(set.destroyed, nullptr);
    // The wreck's nodes are root 0, fijo 1, resto 2 and cacho 3.
    EXPECT_EQ(set.fijoNode, 1);
    EXPECT_EQ(set.cachoNode, 3);
    // The piece is switched off, not taken out, so the numbers of the other nodes do not shift and
    // cachoNode still finds it. Its neighbour resto stays on.
    EXPECT_EQ(set.destroyed->nodes[3]->enabled, 0);
    EXPECT_EQ(set.destroyed->nodes[2]->enabled, 1);

    // A wreck without either node keeps both at -1.
    ASSERT_TRUE(WriteModel3dbFile("buildings/d_Buildings/church.3db", ModelWithNodes({"resto"})));
    ASSERT_TRUE(WriteModel3dbFile("buildings/church.3db", ModelWithNodes({})));
    TypeModelSet church;
    LoadTypeModelSet(church, kBuildings, "church", {0, 0, 0});
    ASSERT_NE(church.destroyed, nullptr);
    EXPECT_EQ(church.cachoNode, -1);
    EXPECT_EQ(church.fijoNode, -1);
    DeleteLevelModels();
}

// With no file at all the detailed model is still an object, one without nodes, so it can be used
// without a null check. The low model falls back to it in the same way as for a type that has its
// detailed file.
TEST_F(LevelModels, AMissingDetailedFileGivesAnEmptyModel) {
    TypeModelSet set;
    LoadTypeModelSet(set, kBuildings, "nowhere", {0, 0, 0});
    ASSERT_NE(set.detailed, nullptr);
    EXPECT_EQ(set.detailed->NodeCount(), 0u);
    EXPECT_EQ(set.lowDetail, set.detailed);
    DeleteLevelModels();
}

TEST_F(LevelModels, LoadingAsksForTheTablesTexturesAndTheCrosshairOfTheSettings) {
    WriteCampaign("1", {"uno"});
    // A sea that does not load is an empty model: no material to animate.
    WriteLevel("uno", "Sea=mar sin.3db\n");
    TheLevel.levelPath = "./data/uno.txt";
    // The number goes into the pointer's file names: 3 must give PUNTERO 3 and PUNTEROB 3 below,
    // and PUNTERO 1 must not be asked for.
    TheBattleSettings.crosshair = 3;
    std::vector<uint32_t> percentages;
    // Records each progress report while loading runs. The exact comparison afterwards fails on a
    // report that is extra, missing or out of order.
    LoadingScreenObserver = [&](uint32_t percent, bool with_button) {
        EXPECT_FALSE(with_button);
        percentages.push_back(percent);
    };
    LoadLevelModels();
    EXPECT_EQ(percentages, (std::vector<uint32_t>{35, 50, 85, 100}));
    ASSERT_NE(TheTypeModels.sea, nullptr);
    EXPECT_TRUE(TheTypeModels.sea->materials.empty());
    ASSERT_NE(TheTypeModels.sky, nullptr);
    EXPECT_NE(TheTypeModels.skyInstance, nullptr);
    EXPECT_NE(TheTypeModels.aimingGhost, nullptr);
    EXPECT_NE(TheWeaponPanel, nullptr);
    const std::set<std::string> names = CachedNames();
    // The cache holds whole paths in upper case, so the names are compared in that form.
    for (const char* name : {"MISCELANEA/HUD01.TGA", "MISCELANEA/HUD02.TGA", "FICHAS/TEXMENU/MENU5 EXIT GAME.TGA",
                             "VEHICLES/SHADOWS/SOMBRA01.TGA", "VEHICLES/SHADOWS/SOMBRA03 THUNDER.TGA",
                             "VEHICLES/SHADOWS/SOMBRA02 CANNONS.TGA", "MISCELANEA/SOMBRA ARBOL.TGA", "BLACK.PCX",
                             "PLANTS/ARBUSTOS.TGA", "PLANTS/ARBUSTOS02.TGA", "MISCELANEA/PUNTEROS/PUNTERO 3.TGA",
                             "MISCELANEA/PUNTEROS/PUNTEROB 3.TGA", "MISCELANEA/INDICAOBJETIVO.TGA",
                             "CHARACTERS/SOLDADO CARNEDECANYON 64X64/SOLDADO64_0000.TGA",
                             "CHARACTERS/SOLDADO CARNEDECANYON 64X64/SOLDADO64_0141.TGA",
                             "CHARACTERS/SOLDADO GRAN BAZOKA 64/SOLDADOGRANBAZOKA_0013.TGA"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
    EXPECT_FALSE(names.count("MISCELANEA/PUNTEROS/PUNTERO 1.TGA"));
    // The sheet has 142 frames, 0000 to 0141, so 0142 would mean the loader ran one too far.
    EXPECT_FALSE(names.count("CHARACTERS/SOLDADO CARNEDECANYON 64X64/SOLDADO64_0142.TGA"));
    FreeLevelModels();
    EXPECT_EQ(TheWeaponPanel, nullptr);
}

TEST_F(LevelModels, TheSeasFirstMaterialAnimatesAtTwelveFramesASecond) {
    // No sea is named here, and the model written to environment/mar.3db is the one that gets
    // loaded.
    WriteLevel("uno", "");
    TheLevel.levelPath = "./data/uno.txt";
    MakeFolder("environment");
    Model3dbDescription sea = ModelWithNodes({});
    // One texture with a numbered name is enough for the material to get an animation. No image
    // file is written for it.
    sea.materials[0].slots = {{1, 0.0f, "agua0000.tga"}};
    ASSERT_TRUE(WriteModel3dbFile("environment/mar.3db", sea));
    LoadLevelModels();
    ASSERT_NE(TheTypeModels.sea, nullptr);
    ASSERT_EQ(TheTypeModels.sea->materials.size(), 1u);
    const AnimatedTexture* animation = TheTypeModels.sea->materials[0]->pass0_animation;
    ASSERT_NE(animation, nullptr);
    // Whole-number division: 1000 / 12 is 83 ms a frame, so the true rate is slightly above twelve
    // a second.
    EXPECT_EQ(animation->ms_per_frame, 1000u / 12u);
}

}  // namespace
