// The sample data the battle program loads for a level, as the build writes
// it into the game folder: the level list and file, the sky, sea and aiming
// ghost models, and every picture the loader and the screens ask for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "BattleArt.h"
#include "BattleArtColours.h"
#include "engine/images/Image.h"
#include "engine/images/Material.h"
#include "engine/models/Model.h"
#include "support/ProgramRun.h"

namespace {

class LevelSampleData : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(test_support::BuiltGameFolder().c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(start_), 0);
        free(start_);
    }
    static bool IsFile(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    char* start_ = nullptr;
};

TEST_F(LevelSampleData, EveryFileTheLevelStartAsksForExists) {
    std::vector<std::string> files = {
        "KRMAP.vkx", "data/levels.txt", "data/levelslist.txt", "data/nivel01.txt", "black.pcx",
        "environment/cielo.3db", "environment/mar.3db", "miscelanea/puntomira canyon.3db",
        "miscelanea/Hud01.tga", "miscelanea/Hud02.tga", "miscelanea/Sombra arbol.tga", "miscelanea/indicaobjetivo.tga",
        "plants/arbustos.tga", "plants/arbustos02.tga", "vehicles/shadows/sombra01.tga",
        "vehicles/shadows/Sombra03 thunder.tga", "vehicles/shadows/Sombra02 cannons.tga",
        "Fichas/TEXMENU/menu5 exit game.tga", "Fichas/TEXMENU/Medalletes.tga", "sfx/pack_sonidos.afx",
        "sfx/musica_juego.xm", "miscelanea/fuente con sombra.TGA"};
    for (const char* name : {"bordeizq", "bordesup1", "bordesup2", "bordeder", "bordeinf1", "bordeinf2", "puertaizq",
                             "puertader", "botones", "barra loading", "cuadrados"}) {
        files.push_back(std::string("Fichas/TEXMENU/") + name + ".tga");
    }
    for (int n = 1; n <= 7; ++n) {
        files.push_back("miscelanea/Punteros/puntero " + std::to_string(n) + ".tga");
        files.push_back("miscelanea/Punteros/punteroB " + std::to_string(n) + ".tga");
    }
    char name[128];
    for (int frame = 0; frame < 142; ++frame) {
        snprintf(name, sizeof name, "characters/soldado carnedecanyon 64x64/soldado64_%04d.tga", frame);
        files.push_back(name);
    }
    for (int frame = 0; frame < 14; ++frame) {
        snprintf(name, sizeof name, "characters/soldado gran bazoka 64/soldadogranbazoka_%04d.tga", frame);
        files.push_back(name);
    }
    for (const std::string& file : files) EXPECT_TRUE(IsFile(file)) << file;
    std::unique_ptr<Image> black(Image::FromFile("black.pcx"));
    uint32_t width = 0, height = 0;
    black->GetSize(&width, &height);
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 8u);
}

TEST_F(LevelSampleData, TheSkyIsAClosedDomeOverEveryMapWithASpinningCloudLayer) {
    Model sky("environment/cielo.3db");
    ASSERT_GE(sky.NodeCount(), 3u);
    ASSERT_GE(sky.MaterialCount(), 3u);
    sky.LoadMaterialTextures("environment/", 0);
    for (const Material* material : sky.materials) EXPECT_EQ(material->two_sided, 1u);
    // Node 2's local z axis is the world's vertical.
    const Matrix4& clouds = sky.nodes[2]->local_matrix;
    EXPECT_NEAR(clouds.m[8], 0.0f, 1e-6f);
    EXPECT_NEAR(clouds.m[9], 1.0f, 1e-6f);
    EXPECT_NEAR(clouds.m[10], 0.0f, 1e-6f);
    EXPECT_STREQ(sky.materials[2]->slot_name[MaterialSlotBase], "nubes.tga");
    EXPECT_TRUE(sky.materials[2]->IsTranslucent());
    EXPECT_TRUE(IsFile("environment/nubes.tga") && IsFile("environment/nubes_alfa.gif"));
    // Its roof lies above any camera over the maps (16000 by 32000 from the
    // origin, ground at most 2040 high), its floor below the ground; centred
    // on the origin.
    const MeshNode* dome = sky.nodes[1]->GetMeshNode();
    ASSERT_GT(dome->positions.size(), 8u);
    float reach = 0.0f;
    for (const Vector3& p : dome->positions) {
        const float across = std::hypot(p.x, p.z);
        reach = std::max(reach, across);
        if (p.y > battle_art::kSkyRimHeight && across < std::hypot(16000.0f, 32000.0f) + 1000.0f) {
            EXPECT_GT(p.y, 3000.0f) << p.x << ", " << p.z;
        }
    }
    EXPECT_GT(reach, 16000.0f * 2.5f);
    EXPECT_LT(dome->axis_box.min_y, 0.0f);
    EXPECT_NEAR(dome->axis_box.min_x + dome->axis_box.max_x, 0.0f, 1.0f);
    EXPECT_NEAR(dome->axis_box.min_z + dome->axis_box.max_z, 0.0f, 1.0f);
}

TEST_F(LevelSampleData, TheSeaIsOneQuadFacingUpWithAnAnimatedTranslucentMaterial) {
    Model sea("environment/mar.3db");
    ASSERT_GE(sea.MaterialCount(), 1u);
    sea.LoadMaterialTextures("environment/texturas mar/", 0);
    EXPECT_TRUE(sea.materials[0]->IsTranslucent());
    ASSERT_NE(sea.materials[0]->pass0_animation, nullptr);
    uint32_t triangles = 0;
    for (const ModelNode* node : sea.nodes) {
        const MeshNode* mesh = const_cast<ModelNode*>(node)->GetMeshNode();
        triangles += mesh->triangle_count;
        for (const Vector3& p : mesh->positions) EXPECT_EQ(p.y, 0.0f);
        for (const ModelCorner& corner : mesh->corners) EXPECT_EQ(corner.ny, 1.0f);
    }
    EXPECT_EQ(triangles, 2u);
    for (uint32_t frame = 0; frame < battle_art::kSeaFrameCount; ++frame) {
        char name[64];
        snprintf(name, sizeof name, "environment/texturas mar/agua%04u.tga", frame);
        EXPECT_TRUE(IsFile(name)) << name;
    }
}

TEST_F(LevelSampleData, TheAimingGhostPointsAlongMinusZ) {
    Model ghost("miscelanea/puntomira canyon.3db");
    ASSERT_GE(ghost.NodeCount(), 1u);
    ghost.LoadMaterialTextures("miscelanea/", 0);
    EXPECT_TRUE(ghost.materials[0]->IsTranslucent());
    ASSERT_NE(ghost.materials[0]->pass0_animation, nullptr);
    const AxisBox& box = ghost.nodes[0]->GetAxisBox();
    EXPECT_LT(box.min_z, -50.0f);
    EXPECT_NEAR(box.max_z, 0.0f, 1e-3f);
    EXPECT_LT(box.max_x - box.min_x, 20.0f);
    EXPECT_TRUE(IsFile("miscelanea/puntomira0000.tga") && IsFile("miscelanea/puntomira0001.tga"));
}

}  // namespace
