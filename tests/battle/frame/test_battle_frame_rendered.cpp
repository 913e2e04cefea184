// The battle's frame drawn headless on the OpenGL platform with the sample
// pictures and models of the game folder, read back and compared with their
// key colours: the sky, the scrolls, the objective markers over the
// targets and on the HUD's ring, the aiming ghost, the aim crosshair and the
// mission's texts. A failing case writes its frame as a
// TGA file beside the test's log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "BattleArt.h"
#include "BattleArtColours.h"
#include "HudImages.h"
#include "MenuArtColours.h"
#include "battle/frame/frame_test_support.h"
#include "battle/hud/hud_read_back.h"
#include "battle/mission/frame/BattleFrame.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "battle/mission/level/LevelRendering.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/play/EditorCamera.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/TypeModels.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Material.h"
#include "engine/images/TextureCache.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/terrain_fixtures.h"
#include "engine/shell/AppShell.h"
#include "engine/text/Font.h"
#include "engine/text/ScreenFont.h"
#include "platform/kernel.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"
#include "support/ProgramRun.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr float kPi = std::numbers::pi_v<float>;

using test_support::Blue;
using test_support::FramePixels;
using test_support::Green;
using test_support::Red;

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    return test_support::NearColour(actual, expected, tolerance);
}

// Pixels in the rectangle whose every channel is at least 0xE0: the
// mission's white texts.
int Bright(const FramePixels& frame, int x0, int y0, int x1, int y1) {
    return test_support::CountPixels(frame, x0, y0, x1, y1,
                                     [](uint32_t c) { return test_support::AllAtLeast(c, 0xE0); });
}

class BattleFrameRendered : public frame_test::PlayerFrameTest {
protected:
    void SetUp() override {
        frame_test::PlayerFrameTest::SetUp();
        folder_ = std::make_unique<test_support::LinkedGameFolder>();
        ASSERT_TRUE(folder_->Ok());
        start_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_->Game().c_str()), 0);
        MainWindow = test_support::HeadlessTestWindow();
        ASSERT_NE(MainWindow, nullptr);
        InitMouseInput();
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 2));
        SetupLevelRendering();
        // No fog on the sky: its own colours show.
        TheLevel.skyFogNear = TheLevel.fogNear = 30000.0f;
        TheLevel.skyFogFar = TheLevel.fogFar = 40000.0f;
        TheLevel.seaLevel = -20000;
        CreateScreenFont(640, 480, 30, "miscelanea/fuente con sombra", 22, 0xFFFFFF00u);
        TheBattle.gameFont = new Font("miscelanea/fuente con sombra", 30, 22, 0.03f, 16.0f);
        TheBattle.gameFont->style.color = 0xFFFFFFFFu;
        TheDisplay.frame_time = 50;
    }
    void TearDown() override {
        if (HasFailure()) WriteFrame();
        TheWeaponPanel = nullptr;  // a test's own panel
        delete TheBattle.gameFont;
        TheBattle.gameFont = nullptr;
        delete TheTypeModels.skyInstance;
        TheTypeModels.skyInstance = nullptr;
        owned_.clear();
        FreeTextureCache();
        ShutdownDisplayDevice();
        DeleteCriticalSection(&InputLock);
        MainWindow = nullptr;
        EXPECT_EQ(chdir(start_), 0);
        free(start_);
        folder_.reset();
        frame_test::PlayerFrameTest::TearDown();
    }

    Model* LoadModel(const std::string& path, const char* textures) {
        auto model = std::make_unique<Model>(path.c_str());
        model->LoadMaterialTextures(textures, 0);
        owned_.push_back(std::move(model));
        return owned_.back().get();
    }
    void LoadSkyAndSea() {
        TypeModels& m = TheTypeModels;
        m.sky = LoadModel("environment/cielo.3db", "environment/");
        m.skyInstance = CreateModelInstance(m.sky);
        m.sea = LoadModel("environment/mar.3db", "environment/texturas mar/");
        ASSERT_GT(m.sky->MaterialCount(), 2u);
        ASSERT_GT(m.skyInstance->NodeCount(), 2u);
        ASSERT_FALSE(m.sea->materials.empty());
    }

    // The free camera at the point, turned about x (up for a negative angle)
    // and about y.
    static void PlaceFreeCamera(Vector3 at, float pitch, float yaw) {
        ResetFreeCamera();
        RotateMatrixY(TheFreeCamera.orientation, yaw);
        RotateMatrixX(TheFreeCamera.orientation, pitch);
        TheFreeCamera.position = at;
        SetFreeCameraView();
    }

    // The frame with the battle's own sink (the engine's fonts and sounds).
    void DrawFrame() { RunBattleFrame(objectives_, BattleFrameSink()); }

    FramePixels ReadBack() {
        last_ = test_support::ReadBackBuffer(kWidth, kHeight);
        return last_;
    }

    void WriteFrame() const {
        if (last_.rgb.empty()) return;
        test_support::WriteFrameTga(last_, test_support::TestFramePath(start_));
    }

    // Where a world point lands on the screen, in pixels, as the frame's
    // view and projection place it; false behind the camera.
    static bool Project(const Vector3& point, float* x, float* y) {
        LoadIdentityMatrix(MatrixSlotWorld);
        float out[4];
        ProjectPoint(out, point.x, point.y, point.z);
        *x = out[0];
        *y = out[1];
        return out[3] > 0.0f;
    }

    frame_test::TableObjectives objectives_;
    std::unique_ptr<test_support::LinkedGameFolder> folder_;
    std::vector<std::unique_ptr<Model>> owned_;
    char* start_ = nullptr;
    FramePixels last_;
};

// The sky stands over the camera wherever it is: from the origin, and from
// the corners of the maps (16000 by 32000 from it, twice the far plane),
// looking up, level and down, it covers the whole frame; none of the clear
// colour shows.
TEST_F(BattleFrameRendered, TheSkyCoversTheFrame) {
    LoadSkyAndSea();
    SetClearColor(255, 0, 255, 255);
    objectives_.open = {{0, 1}};  // no mission texts over the middle
    objectives_.StartGroups(TheMissionState);
    const struct {
        Vector3 at;
        float pitch, yaw;
    } cameras[] = {{{0.0f, 150.0f, 0.0f}, -1.0f, 0.3f},
                   {{16000.0f, 150.0f, 32000.0f}, 0.0f, kPi / 2},
                   {{-16000.0f, 900.0f, -32000.0f}, 0.3f, -2.5f},
                   {{5800.0f, 400.0f, 30000.0f}, -0.2f, 0.0f}};
    for (const auto& camera : cameras) {
        SCOPED_TRACE(testing::Message() << camera.at.x << ", " << camera.at.y << ", " << camera.at.z);
        PlaceFreeCamera(camera.at, camera.pitch, camera.yaw);
        DrawFrame();
        const FramePixels frame = ReadBack();
        int magenta = 0, bluish = 0;
        for (int y = 40; y < int(kHeight); y += 16) {
            for (int x = 0; x < int(kWidth); x += 16) {
                const uint32_t c = frame.Clamped(x, y);
                if (Near(c, 0xFF00FF, 40)) ++magenta;
                if (Blue(c) > Red(c)) ++bluish;
            }
        }
        EXPECT_EQ(magenta, 0);
        EXPECT_GT(bluish, 800);
    }
    // Straight up, the dome's top colour.
    PlaceFreeCamera({0.0f, 150.0f, 0.0f}, -kPi / 2 + 0.01f, 0.0f);
    DrawFrame();
    EXPECT_TRUE(Near(ReadBack().Clamped(320, 300), battle_art::kSkyTop, 40));
}

// The sky stands at the camera, the ground where it lies: seen straight
// down from far off the origin, the frame's ground is the same with the sky
// drawn first as without one (a ground drawn at the sky's placement would
// be moved by the camera's x and z, onto other cells of the checker).
TEST_F(BattleFrameRendered, TheGroundStaysWhereItLiesUnderTheSkyAtTheCamera) {
    LoadSkyAndSea();
    objectives_.open = {{0, 1}};
    objectives_.StartGroups(TheMissionState);
    // 65 x 65 vertices 100 apart, flat at level 20; a texture of 8 x 8 cells
    // (one a tile) of colours of their own.
    const std::string heightmap = "sky_test_ground.gif", texture = "sky_test_ground.tga";
    ASSERT_TRUE(terrain_set::WriteHeightmapGif(heightmap, std::vector<uint8_t>(65 * 65, 20), 65, 65));
    std::vector<uint8_t> bgr(128 * 128 * 3);
    for (uint32_t y = 0; y < 128; ++y) {
        for (uint32_t x = 0; x < 128; ++x) {
            uint8_t* texel = &bgr[(y * 128 + x) * 3];
            texel[0] = 128;
            texel[1] = uint8_t(40 + 25 * (y / 16));
            texel[2] = uint8_t(40 + 25 * (x / 16));
        }
    }
    ASSERT_TRUE(terrain_set::WriteTextureTga(texture, bgr, 128, 128));
    TerrainDescriptor ground = terrain_fixtures::Descriptor(100, 8, 8, 8);
    ground.HMap = heightmap.c_str();
    ground.Texture = texture.c_str();
    ground.TexDims[0] = ground.TexDims[1] = 128;
    ground.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque32];
    TerrainGrid grid(&ground, 0);
    TheLevel.terrainGrid = &grid;
    PlaceFreeCamera({1700.0f, 1500.0f, -1100.0f}, kPi / 2 - 0.01f, 0.0f);
    DrawFrame();
    const FramePixels with_sky = ReadBack();
    ModelInstance* sky = TheTypeModels.skyInstance;
    TheTypeModels.skyInstance = nullptr;
    DrawFrame();
    const FramePixels without_sky = ReadBack();
    TheTypeModels.skyInstance = sky;
    TheLevel.terrainGrid = nullptr;
    EXPECT_EQ(test_support::CountDiffering(with_sky, without_sky, 0, 60, int(kWidth), int(kHeight), 4), 0);
    // The ground fills the view: none of the sky's blue.
    EXPECT_EQ(test_support::CountPixels(without_sky, 0, 60, int(kWidth), int(kHeight),
                                        [](uint32_t c) { return Near(c, battle_art::kSkyTop, 24); }),
              0);
}

TEST_F(BattleFrameRendered, TheSkyAndTheSeaScrollWithTime) {
    LoadSkyAndSea();
    PlaceFreeCamera({0.0f, 150.0f, 0.0f}, 0.0f, 0.0f);
    Matrix4 cloud = TheTypeModels.skyInstance->nodes[2]->local_matrix;
    TheDisplay.frame_time = 100;
    for (int frame = 0; frame < 30; ++frame) DrawFrame();
    const BattleFrameState& scrolls = TheBattleFrame;
    EXPECT_NEAR(scrolls.skyScroll, 30 * 100 * 0.00001f, 1e-6f);
    EXPECT_NEAR(scrolls.seaScroll, 30 * 100 * 0.00007f, 1e-5f);
    const Material& clouds = *TheTypeModels.sky->materials[2];
    EXPECT_TRUE(clouds.flags & MaterialTextureTransform);
    EXPECT_NEAR(clouds.texture_offset[0], scrolls.skyScroll, 1e-6f);
    EXPECT_NEAR(clouds.texture_offset[1], scrolls.skyScroll, 1e-6f);
    const Material& water = *TheTypeModels.sea->materials[0];
    EXPECT_EQ(water.texture_offset[0], 0.0f);
    EXPECT_NEAR(water.texture_offset[1], scrolls.seaScroll, 1e-5f);
    // The cloud layer spun 0.03 rad about its own z, which stays vertical, at
    // its height.
    RotateMatrixZ(cloud, 0.03f);
    const Matrix4& turned = TheTypeModels.skyInstance->nodes[2]->local_matrix;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(turned.m[i], cloud.m[i], 1e-4f) << i;
    EXPECT_NEAR(turned.m[9], 1.0f, 1e-6f);
    EXPECT_NEAR(turned.m[13], battle_art::kCloudHeight, 1e-3f);
    EXPECT_NEAR(turned.m[0], std::cos(0.03f), 1e-4f);
    // Both wrap after 1.0.
    TheDisplay.frame_time = 10;
    TheBattleFrame.seaScroll = 0.9995f;
    TheBattleFrame.skyScroll = 0.99995f;
    DrawFrame();
    EXPECT_NEAR(TheBattleFrame.seaScroll, 0.0002f, 1e-5f);
    EXPECT_NEAR(TheBattleFrame.skyScroll, 0.00005f, 1e-6f);
}

TEST_F(BattleFrameRendered, TheMarkersStandAboveTheirTargetsRedToDestroyAndBlueToReach) {
    SetClearColor(0, 0, 0, 255);
    // The player's vehicle faces north from 2000 south of the origin: its
    // view (the chase view: the type has no camera nodes) looks at the
    // targets.
    Vehicle* player = AddVehicle(frame_test::kTurretOnly);
    player->x = 0.0f;
    player->z = -2000.0f;
    BuildMatrixFromAxes(player->orientation, {0, 1, 0}, {0.0f, 0.0f, -1.0f}, 9);
    objectives_.open = {{0, 1}};
    objectives_.StartGroups(TheMissionState);
    struct Case {
        int32_t kind;
        Vector3 top;
        bool red;
    };
    const Case cases[] = {{0, {-700.0f, 600.0f, 3000.0f}, true}, {1, {700.0f, 600.0f, 3000.0f}, false}};
    for (const Case& c : cases) {
        ObjectiveMark mark;
        mark.kind = c.kind;
        mark.top = mark.position = c.top;
        objectives_.marks[0] = mark;
        DrawFrame();
        const FramePixels frame = ReadBack();
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(Project({c.top.x, c.top.y + 250.0f + 125.0f, c.top.z}, &x, &y));
        const uint32_t centre = frame.Clamped(int(x), int(y));
        if (c.red) {
            EXPECT_GT(Red(centre), 0xC0) << std::hex << centre;
            EXPECT_LT(Blue(centre), 0x40) << std::hex << centre;
        } else {
            EXPECT_GT(Blue(centre), 0xC0) << std::hex << centre;
            EXPECT_LT(Red(centre), 0x40) << std::hex << centre;
        }
        EXPECT_LT(Green(centre), 0x40) << std::hex << centre;
        // Nothing stands on the target itself: the marker's bottom is 250
        // above it.
        float bx = 0.0f, by = 0.0f;
        ASSERT_TRUE(Project({c.top.x, c.top.y + 100.0f, c.top.z}, &bx, &by));
        EXPECT_TRUE(Near(frame.Clamped(int(bx), int(by)), 0x000000, 16));
    }
    // A marker kind 2 and the editor's view mark nothing.
    objectives_.marks[0].kind = 2;
    PlaceFreeCamera({0.0f, 500.0f, -2000.0f}, 0.0f, 0.0f);
    DrawFrame();
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(Project({700.0f, 975.0f, 3000.0f}, &x, &y));
    EXPECT_TRUE(Near(ReadBack().Clamped(int(x), int(y)), 0x000000, 16));
}

// Blended by the picture's alpha over a green scene: the clear texels
// around the cross leave the scene showing, the cross's arms cover it.
TEST_F(BattleFrameRendered, TheAimCrosshairIsCentredOnTheProjectedAimPoint) {
    SetClearColor(0, 0x60, 0, 255);
    TheTypeModels.crosshairAim = LoadTexture("miscelanea/Punteros/", "punteroB 1.tga", nullptr, 0);
    ASSERT_NE(TheTypeModels.crosshairAim, nullptr);
    Vehicle* tank = AddVehicle(frame_test::kTank);
    tank->x = 200.0f;
    tank->y = 0.0f;
    tank->z = 1000.0f;
    objectives_.open = {{0, 1}};
    objectives_.StartGroups(TheMissionState);
    // The player's view (the chase view behind the barrel, which fires
    // along -z), as the frame placed it.
    Vector3 muzzle, direction;
    tank->GetCannonPose(muzzle, direction);
    const Vector3 aim{muzzle.x + direction.x * 6000.0f, muzzle.y + direction.y * 6000.0f,
                      muzzle.z + direction.z * 6000.0f};
    DrawFrame();
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(Project(aim, &x, &y));
    const FramePixels frame = ReadBack();
    // The cross's arms, 2 to 15 pixels from its centre, in the aim colour
    // (its thin lines filtered down to the quad's size); the gap at the
    // centre shows the scene.
    static_assert(menu_art::kCrosshairAim == 0xFFEE4422u);
    auto aimColoured = [](uint32_t c) { return Red(c) > 0x90 && Green(c) * 2 < Red(c) && Blue(c) * 3 < Red(c); };
    auto armNear = [&](int dx, int dy) {
        for (int ex = -1; ex <= 1; ++ex) {
            for (int ey = -1; ey <= 1; ++ey) {
                if (aimColoured(frame.Clamped(int(x) + dx + ex, int(y) + dy + ey))) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(armNear(10, 0));
    EXPECT_TRUE(armNear(-10, 0));
    EXPECT_TRUE(armNear(0, 10));
    EXPECT_TRUE(armNear(0, -10));
    EXPECT_TRUE(Near(frame.Clamped(int(x) + 8, int(y) + 8), 0x006000, 24));
    // A wreck shows none.
    tank->state = kVehicleWreckState;
    PlaceFreeCamera({0.0f, 300.0f, 4000.0f}, 0.0f, kPi);
    DrawFrame();
    const FramePixels wreck = ReadBack();
    EXPECT_FALSE(aimColoured(wreck.Clamped(int(x) + 10, int(y))));
    EXPECT_FALSE(aimColoured(wreck.Clamped(int(x), int(y) + 10)));
}

// "VirtualGun" shows where the shot will go: the aiming ghost stands at the
// aimed muzzle (here a large magenta box of the test's own, along the
// barrel); off, nothing is drawn there.
TEST_F(BattleFrameRendered, TheAimingGhostShowsOnlyWithTheVirtualGunOn) {
    SetClearColor(0, 0, 0, 255);
    Model3dbDescription ghost;
    ghost.materials.push_back(MakePlainMaterial("ghost", 1.0f, 0.0f, 1.0f));
    ghost.root = MakeBoxNode("ghost", {-150.0f, -150.0f, -900.0f}, {150.0f, 150.0f, -300.0f});
    owned_.push_back(vehicle_fixtures::ReadDescription(ghost));  // freed before the display
    TheTypeModels.aimingGhost = owned_.back().get();
    AddVehicle(frame_test::kTank);
    objectives_.open = {{0, 1}};
    objectives_.StartGroups(TheMissionState);
    auto magenta = [this] {
        return test_support::CountPixels(
            ReadBack(), [](uint32_t c) { return Red(c) > Green(c) + 60 && Blue(c) > Green(c) + 60; });
    };
    for (uint32_t on : {1u, 0u, 1u}) {
        TheBattleSettings.virtualGun = on;
        DrawFrame();
        if (on) {
            EXPECT_GT(magenta(), 200);
        } else {
            EXPECT_EQ(magenta(), 0);
        }
    }
    TheTypeModels.aimingGhost = nullptr;
}

TEST_F(BattleFrameRendered, MissionAccomplishedIsLitInItsBox) {
    SetClearColor(0, 0, 0, 255);
    objectives_.StartGroups(TheMissionState);  // no objectives: won at once
    PlaceFreeCamera({0.0f, 150.0f, 0.0f}, 0.0f, 0.0f);
    DrawFrame();
    const FramePixels frame = ReadBack();
    EXPECT_GT(Bright(frame, 240, 211, 460, 236), 80);
    // Nothing lit below it, and "Objective 0/0" at the top left.
    EXPECT_EQ(Bright(frame, 240, 260, 460, 300), 0);
    EXPECT_GT(Bright(frame, 157, 17, 300, 40), 30);
}

TEST_F(BattleFrameRendered, TheFailureTextsHideWhileTheMenuIsOpen) {
    SetClearColor(0, 0, 0, 255);
    objectives_.open = {{0, 1}};
    objectives_.StartGroups(TheMissionState);
    objectives_.failed = 1;
    PlaceFreeCamera({0.0f, 150.0f, 0.0f}, 0.0f, 0.0f);
    TheMissionState.menuOpen = 1;
    DrawFrame();
    FramePixels frame = ReadBack();
    EXPECT_EQ(Bright(frame, 265, 211, 440, 236), 0);
    EXPECT_EQ(Bright(frame, 100, int(0.52f * kHeight), 540, int(0.6f * kHeight)), 0);
    TheMissionState.menuOpen = 0;
    DrawFrame();
    frame = ReadBack();
    EXPECT_GT(Bright(frame, 265, 211, 440, 236), 60);
    EXPECT_GT(Bright(frame, 100, int(0.52f * kHeight), 540, int(0.6f * kHeight)), 10);
}

// The ring's marker shows the objective's bearing from the vehicle against
// the vehicle's heading: straight ahead at the top whatever the heading, a
// quarter turn clockwise for an objective on the vehicle's right.
TEST_F(BattleFrameRendered, TheRingsMarkerPointsAtTheObjective) {
    SetClearColor(0, 0, 0, 255);
    WeaponPanel panel;
    panel.SetTextures(LoadTexture("miscelanea/", "Hud01.tga", nullptr, 0),
                      LoadTexture("miscelanea/", "Hud02.tga", nullptr, 0));
    ASSERT_NE(panel.hud02, nullptr);
    TheWeaponPanel = &panel;
    Vehicle* player = AddVehicle(frame_test::kTurretOnly);
    objectives_.open = {{0, 1}};
    objectives_.StartGroups(TheMissionState);
    struct Case {
        float heading;
        bool right;  // on the vehicle's right, else straight ahead
        double degrees;
    };
    const Case cases[] = {{0.0f, false, 0.0}, {1.0f, false, 0.0}, {2.0f, false, 0.0}, {4.5f, false, 0.0},
                          {0.0f, true, 90.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << (c.right ? " right" : " ahead"));
        player->heading = c.heading;
        BuildMatrixFromAxes(player->orientation, {0, 1, 0}, {std::sin(c.heading), 0.0f, std::cos(c.heading)}, 9);
        // A vehicle moves along -(sin h, cos h); its right is a quarter turn
        // clockwise from there, seen from above with north up.
        const float ahead[2] = {-std::sin(c.heading), -std::cos(c.heading)};
        const float way[2] = {c.right ? ahead[1] : ahead[0], c.right ? -ahead[0] : ahead[1]};
        ObjectiveMark mark;
        mark.kind = 0;
        mark.position = {player->x + way[0] * 2000.0f, 0.0f, player->z + way[1] * 2000.0f};
        mark.top = mark.position;
        objectives_.marks[0] = mark;
        DrawFrame();
        const FramePixels frame = ReadBack();
        const test_support::ColourSpot marker =
            test_support::FindColour(frame, hud_images::kMarker, hud_read_back::RingCentreX(kWidth),
                                     hud_read_back::RingCentreY(kHeight), 25.0, 50.0);
        ASSERT_GT(marker.count, 20u);
        EXPECT_LT(test_support::TurnGap(marker.degrees, c.degrees), 8.0) << marker.degrees;
    }
    TheWeaponPanel = nullptr;
}

}  // namespace
