// The sample data the battle program loads for a level, as the build writes
// it into the game folder: the level list and file, the sky, sea and aiming
// ghost models, and every picture the loader and the screens ask for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "BattleArt.h"
#include "BattleArtColours.h"
#include "engine/images/Image.h"
#include "engine/images/Material.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "support/ProgramRun.h"

namespace {

// Checks the sample files in the built game folder against what the level start needs: that they
// exist, and that the sky, sea and aiming ghost models have the shape and materials expected of
// them. The fixture changes into that folder, so paths are relative to it. The working folder
// belongs to the whole process, so SetUp notes the old one first and TearDown goes back to it and
// frees the buffer getcwd allocated. The model tests load a model, then its textures, and then
// measure its nodes and meshes.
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
    // Resolves a relative path against the current folder, so it means something only after SetUp
    // has changed there. A folder with the wanted name does not count as a file.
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
    // Frame numbers start at 0 and are padded to four digits, so this run ends at
    // soldado64_0141.tga.
    for (int frame = 0; frame < 142; ++frame) {
        snprintf(name, sizeof name, "characters/soldado carnedecanyon 64x64/soldado64_%04d.tga", frame);
        files.push_back(name);
    }
    for (int frame = 0; frame < 14; ++frame) {
        snprintf(name, sizeof name, "characters/soldado gran bazoka 64/soldadogranbazoka_%04d.tga", frame);
        files.push_back(name);
    }
    // EXPECT rather than ASSERT, so that one run names all the missing files.
    for (const std::string& file : files) EXPECT_TRUE(IsFile(file)) << file;
    // This picture must also decode, to 8 by 8 pixels; being there is not enough.
    std::unique_ptr<Image> black(Image::FromFile("black.pcx"));
    uint32_t width = 0, height = 0;
    black->GetSize(&width, &height);
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 8u);
}

// The frame stands the sky over the camera, so each sky must surround a
// camera at its centre from any height the maps give (the ground from 0 to
// about 800, a view at most 1000 above it) and lie wholly inside the far
// plane (16000) from there: then it covers every pixel the ground leaves.
// The cloud layer, node 2, has its local z vertical and its rim below the
// ground, so that its edge never shows.
TEST_F(LevelSampleData, TheSkiesAreClosedDomesInsideTheFarPlaneWithASpinningCloudLayer) {
    // 1800 is the highest ground, 800, plus the 1000 a view may stand above it.
    constexpr float kFarPlane = 16000.0f, kLowestGround = 0.0f, kHighestCamera = 1800.0f;
    for (const char* file : {"environment/cielo.3db", "environment/cielo_noche.3db"}) {
        SCOPED_TRACE(file);
        Model sky(file);
        // Both counts stop the test early, since nodes 1 and 2 and material 2 are indexed below.
        ASSERT_GE(sky.NodeCount(), 3u);
        ASSERT_GE(sky.MaterialCount(), 3u);
        sky.LoadMaterialTextures("environment/", 0);
        for (const Material* material : sky.materials) {
            // The camera is inside the dome, where one-sided faces turned outwards would be
            // culled.
            EXPECT_EQ(material->two_sided, 1u);
            for (const char* texture : material->slot_name) {
                // A material need not fill all its texture slots; an empty one names no file to
                // look for.
                if (!texture || !texture[0]) continue;
                EXPECT_TRUE(IsFile(std::string("environment/") + texture)) << texture;
            }
        }
        EXPECT_TRUE(sky.materials[2]->IsTranslucent());
        const Matrix4& clouds = sky.nodes[2]->local_matrix;
        // These three entries are the image of the local z axis. (0, 1, 0) means it points
        // straight up, so a spin about local z turns the clouds level.
        EXPECT_NEAR(clouds.m[8], 0.0f, 1e-6f);
        EXPECT_NEAR(clouds.m[9], 1.0f, 1e-6f);
        EXPECT_NEAR(clouds.m[10], 0.0f, 1e-6f);
        // Both layers' positions in the sky's frame.
        struct Layer {
            const char* name;
            const MeshNode* mesh;
            const Matrix4* place;
        };
        Matrix4 identity;
        SetIdentityMatrix(identity);
        // The dome's positions are taken as they stand, hence the identity; the clouds' are moved
        // by their node's matrix before measuring.
        const Layer layers[] = {{"dome", sky.nodes[1]->GetMeshNode(), &identity},
                                {"clouds", sky.nodes[2]->GetMeshNode(), &clouds}};
        for (const Layer& layer : layers) {
            SCOPED_TRACE(layer.name);
            ASSERT_GT(layer.mesh->positions.size(), 8u);
            // The box starts inside out, so the first point sets all six bounds.
            AxisBox box{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
            float farthest = 0.0f;
            for (const Vector3& local : layer.mesh->positions) {
                Vector3 p;
                ApplyMatrixToPoint(p, *layer.place, local.x, local.y, local.z);
                box = {std::min(box.min_x, p.x), std::min(box.min_y, p.y), std::min(box.min_z, p.z),
                       std::max(box.max_x, p.x), std::max(box.max_y, p.y), std::max(box.max_z, p.z)};
                // The distance from a point to a camera moving along a vertical line is greatest
                // at one end of the line, so the two extreme heights cover those between.
                for (float camera : {kLowestGround, kHighestCamera}) {
                    farthest = std::max(farthest, std::hypot(p.x, p.y - camera, p.z));
                }
            }
            EXPECT_LT(box.min_y, kLowestGround - 1000.0f);
            EXPECT_GT(box.max_y, kHighestCamera + 1000.0f);
            // Leaves a tenth of the far plane spare: the farthest point must be nearer than 14400.
            EXPECT_LT(farthest, kFarPlane * 0.9f);
            // Centred over the camera.
            EXPECT_NEAR(box.min_x + box.max_x, 0.0f, 1.0f);
            // The sum of the two bounds is twice the centre, so a tolerance of 1 allows the centre
            // to be half a unit off.
            EXPECT_NEAR(box.min_z + box.max_z, 0.0f, 1.0f);
        }
        // The dome is closed below by a floor of triangles at its lowest
        // height, under the whole rim.
        const MeshNode* dome = sky.nodes[1]->GetMeshNode();
        float floor_area = 0.0f;
        for (const FaceGroup* group = dome->groups; group; group = group->next) {
            // Three indices in a row make a triangle. An index leads to a corner, and the corner
            // to its position, so both steps are needed to reach the point.
            for (size_t t = 0; t + 2 < group->indices.size(); t += 3) {
                const Vector3& a = dome->positions[dome->corners[group->indices[t]].position];
                const Vector3& b = dome->positions[dome->corners[group->indices[t + 1]].position];
                const Vector3& c = dome->positions[dome->corners[group->indices[t + 2]].position];
                const float low = dome->axis_box.min_y;
                // The exact comparison is meant: a floor vertex holds the very value that became
                // the box's minimum, and a triangle with one higher vertex is part of the wall.
                if (a.y != low || b.y != low || c.y != low) continue;
                // Half the cross product in the xz plane, without its sign, so the winding does
                // not matter. Points (0,0), (2,0) and (0,2) give 0.5 * 4 = 2.
                floor_area += 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
            }
        }
        const float rim = std::max(dome->axis_box.max_x, dome->axis_box.max_z);
        // A polygon inside the rim's circle covers a little less than the circle. With 12 equal
        // sides it covers about 95.5 percent and passes; with 11, about 94.6 percent, it would
        // not.
        EXPECT_GT(floor_area, 0.95f * 3.14159265f * rim * rim);
    }
}

TEST_F(LevelSampleData, TheSeaIsOneQuadFacingUpWithAnAnimatedTranslucentMaterial) {
    Model sea("environment/mar.3db");
    ASSERT_GE(sea.MaterialCount(), 1u);
    sea.LoadMaterialTextures("environment/texturas mar/", 0);
    EXPECT_TRUE(sea.materials[0]->IsTranslucent());
    ASSERT_NE(sea.materials[0]->pass0_animation, nullptr);
    uint32_t triangles = 0;
    for (const ModelNode* node : sea.nodes) {
        // The node list is read through const pointers while GetMeshNode needs a mutable node,
        // hence the cast; nothing is changed here.
        const MeshNode* mesh = const_cast<ModelNode*>(node)->GetMeshNode();
        triangles += mesh->triangle_count;
        // The surface has to lie at exactly height 0, and the corner normals below must point
        // straight up.
        for (const Vector3& p : mesh->positions) EXPECT_EQ(p.y, 0.0f);
        for (const ModelCorner& corner : mesh->corners) EXPECT_EQ(corner.ny, 1.0f);
    }
    EXPECT_EQ(triangles, 2u);
    // The frame count comes from the art's own header, so the check follows when the animation
    // gets longer or shorter.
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
    // The shape runs from the origin to beyond 50 units along negative z, with its back end at z =
    // 0; the width limit below keeps it slender, so its direction is plain.
    EXPECT_LT(box.min_z, -50.0f);
    EXPECT_NEAR(box.max_z, 0.0f, 1e-3f);
    EXPECT_LT(box.max_x - box.min_x, 20.0f);
    EXPECT_TRUE(IsFile("miscelanea/puntomira0000.tga") && IsFile("miscelanea/puntomira0001.tga"));
}

}  // namespace
