// A vehicle drawn headless on the OpenGL device over a small flat terrain,
// seen from straight above with north up, and read back: the drawn barrel
// points where the shot goes, the shadow darkens the ground on the sun's
// side, a wreck without a wreck model is dark, and the low-detail model shows
// beyond the level-of-detail distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ImageWriters.h"
#include "TerrainSet.h"
#include "battle/simulation/common/BattleSettings.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "motion_fixtures.h"
#include "platform/window.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"

namespace {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::TankDescription;
using motion_fixtures::TankOptions;

// The frame is wider than the viewport: columns 120 to 159 lie outside the square view, and the
// tests only sample pixels below kView on both axes.
constexpr uint32_t kWidth = 160, kHeight = 120;
// The viewport: a square in the frame's top-left corner, so that both axes
// of the frame have the same scale.
constexpr uint32_t kView = 120;
// With 90 degrees across the view, 120 pixels span 1000 units at this depth, so one pixel covers
// about 8.3 units.
constexpr float kCameraHeight = 500.0f;  // above the vehicle

using test_support::Blue;
using test_support::Brightness;
using test_support::FramePixels;
using test_support::Green;
using test_support::Red;

// Keeps the display, the ground, the models and the drawn frames for one test. The display has to
// be up before textures and models are read, and TearDown undoes things in the opposite sense:
// users first, then what they point at, the device last.
class VehicleRender : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        ASSERT_NE(test_support::HeadlessTestWindow(kWidth, kHeight), nullptr);
        MainWindow = test_support::HeadlessTestWindow(kWidth, kHeight);
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;
        // A fatal failure inside a helper only leaves the helper. The wrapper makes SetUp stop as
        // well, so nothing below runs without a device.
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 1));
        // The terrain and shadow files are named without a folder, so the test works from its
        // scratch folder. getcwd allocates this string; TearDown goes back to it and frees it.
        oldFolder_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(Scratch().c_str()), 0);

        // A flat grey ground at height 80, 4000 to a side.
        ASSERT_TRUE(terrain_set::WriteHeightmapGif("flat.gif", terrain_fixtures::Flat(17, 17, 10), 17, 17));
        ASSERT_TRUE(terrain_set::WriteTextureTga("ground.tga", std::vector<uint8_t>(32 * 32 * 3, 160), 32, 32));
        // Seventeen samples enclose 16 cells a side, 16 * 250 = 4000, and the grey level 10 times
        // 8 gives the height 80.
        descriptor_ = terrain_fixtures::Descriptor(250, 8, 2, 2);
        descriptor_.HMap = "flat.gif";
        descriptor_.Texture = "ground.tga";
        descriptor_.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque32];
        grid_ = std::make_unique<TerrainGrid>(&descriptor_, 0);
        ASSERT_FALSE(grid_->IsEmpty());
        // Both globals borrow the grid that grid_ owns, so TearDown has to clear them once the
        // grid is gone.
        BattleTerrain = grid_.get();
        TheLevel.terrainGrid = grid_.get();
        // Down, east and north in equal parts: a point at height h throws its shadow h to the east
        // and h to the north, which is where the shadow test looks for it.
        TheLevel.shadowDirection = {0.70710677f, -0.70710677f, 0.70710677f};
        // Far above the 500 of kCameraHeight, so the detailed model is drawn unless a test lowers
        // the limit.
        TheLevel.vehiclesDetail = 4000.0f;

        // The tanks' shadow: black at half opacity.
        image_writers::RgbPicture shadow;
        shadow.width = shadow.height = 8;
        shadow.bits = 32;
        // Four bytes a pixel with the opacity first: 128 of 255 is about half, and the three zeros
        // are black.
        for (int i = 0; i < 64; ++i) shadow.pixels.insert(shadow.pixels.end(), {128, 0, 0, 0});
        ASSERT_TRUE(image_writers::WriteFile("sombra01.tga", image_writers::WriteTga(shadow)));
        TheTypeModels.vehicleShadows[0] = LoadTexture("", "sombra01.tga", nullptr, 0);
        ASSERT_NE(TheTypeModels.vehicleShadows[0], nullptr);
    }

    // The vehicles go before the models, because their model instances point into them, and the
    // type tables are reset before models_ frees what they refer to. Textures are released while
    // the device still exists.
    void TearDown() override {
        if (HasFailure()) WriteFrames();
        vehicles_.clear();
        ResetTypeModels();
        models_.clear();
        grid_.reset();
        TheLevel.terrainGrid = nullptr;
        BattleTerrain = nullptr;
        FreeTextureCache();
        ShutdownDisplayDevice();
        // Still null when SetUp stopped before it stored the folder; then there is nothing to
        // return to.
        if (oldFolder_) {
            EXPECT_EQ(chdir(oldFolder_), 0);
            free(oldFolder_);
        }
        MotionTest::TearDown();
    }

    // Models read with the display up, so that they have their buffers.
    Model* Read(const TankOptions& options) {
        // models_ owns the model. The returned pointer stays good when the vector grows, since
        // only the unique_ptr moves, and it lasts until TearDown.
        models_.push_back(vehicle_fixtures::ReadDescription(TankDescription(options)));
        return models_.back().get();
    }

    // The camera straight above the point, north up the frame; the sun
    // light from above, the scene's ambient.
    void SetScene(float x, float z, float height) {
        ASSERT_EQ(SetViewport(0, 0, kView, kView, 0.0f, 1.0f), 1);
        // Half of 90 degrees has the tangent 1, so the view reaches as far sideways as it is deep.
        // ToPixel depends on this angle.
        SetPerspective(static_cast<float>(M_PI / 2), 16.0f, 20000.0f);
        // Looking straight down, a vertical up vector would be parallel to the view and leave the
        // camera's roll undefined, hence +z, which is north.
        Vector3 eye{x, height, z}, target{x, 0.0f, z}, up{0.0f, 0.0f, 1.0f};
        ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = {1, 1, 1, 1};
        light.dvDirection = {0.2f, -1.0f, 0.3f};
        SetLight(0, light);
        EnableLight(0, 1);
        SetAmbientLight(0xFF404040u);
        SetRenderSwitch(RenderSwitchLighting, 1);
        SetCullMode(CullClockwise);
        SetDepthMode(DepthModeZBuffer);
    }

    // Draws the ground and this one vehicle, then reads the frame back. The camera height counts
    // from v.y, so points level with the vehicle's origin are at depth `height`. The checks are
    // EXPECT because a function that returns a value cannot use ASSERT.
    FramePixels Render(Vehicle& v, const std::string& name, float height = kCameraHeight) {
        SetScene(v.x, v.z, v.y + height);
        // Magenta, a colour neither the grey ground nor the test models have. Its full blue also
        // keeps IsRed from taking an empty pixel for the barrel.
        SetClearColor(255, 0, 255, 255);
        EXPECT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
        EXPECT_EQ(BeginScene(), 1);
        D3DMATERIAL7 white{};
        white.diffuse = white.ambient = {1, 1, 1, 1};
        SetMaterial(white);
        grid_->Draw();
        v.Draw();
        EXPECT_EQ(EndScene(), 1);
        EXPECT_EQ(PresentFrame(), 1);
        const FramePixels frame = test_support::ReadBackBuffer(kWidth, kHeight);
        // Kept so that TearDown can write the pictures out when the test has failed.
        frames_.emplace_back(name, frame);
        return frame;
    }

    // Where a point `depth` below the camera and (dx, dz) off its axis lands
    // in the frame: 90 degrees across the square view.
    static void ToPixel(float dx, float dz, float depth, float& px, float& py) {
        // At depth 500 the scale is 60 / 500 = 0.12, so the point 190 east and 60 north lands at
        // 60 + 22.8 = 82.8 and 60 - 7.2 = 52.8. North is subtracted because rows count downwards.
        const float scale = (kView / 2.0f) / depth;
        px = kView / 2.0f + dx * scale;
        py = kView / 2.0f - dz * scale;
    }

    void WriteFrames() const {
        image_writers::TgaOptions options;
        options.top_down = true;
        for (const auto& [name, frame] : frames_) {
            if (!frame.Ok()) continue;
            const std::string path = test_support::TestFramePath(KORVALE_TEST_OUTPUT_DIR, "." + name);
            EXPECT_TRUE(test_support::WriteFrameTga(frame, path, options)) << path;
            std::printf("frame written to %s\n", path.c_str());
        }
    }

    // Declared before grid_, which is built from its address, so that it is destroyed after the
    // grid.
    TerrainDescriptor descriptor_;
    std::unique_ptr<TerrainGrid> grid_;
    std::vector<std::unique_ptr<Model>> models_;
    std::vector<std::pair<std::string, FramePixels>> frames_;
    char* oldFolder_ = nullptr;
};

// Grey has equal channels, so a pixel with red above 100 also has green above 60 and is refused,
// whatever the light does to it.
bool IsRed(uint32_t p) { return Red(p) > 100 && Green(p) < 60 && Blue(p) < 60; }

TEST_F(VehicleRender, TheDrawnBarrelPointsWhereTheShotGoes) {
    // A grey hull and turret, the barrel red.
    TankOptions grey;
    grey.bodyRed = grey.bodyGreen = grey.bodyBlue = 0.5f;
    Model* model = Read(grey);
    // The same model serves both levels of detail, so the choice between them cannot affect the
    // result.
    InstallModels(kTankType, model, model);
    TheBattleSettings.shadowVisibility = 0;
    for (float angle : {1.5707964f, -1.5707964f, 0.6f}) {
        SCOPED_TRACE(angle);
        Vehicle& v = MakeVehicle();
        v.turretAngle = angle;
        // No Update runs in this test, so the turret nodes have to be posed by hand before
        // drawing.
        v.PoseTurretNodes(v.turretAngle, v.gunElevation);
        const FramePixels frame = Render(v, "angle" + std::to_string(angle));
        // The red pixel farthest from the turret's centre (the vehicle's,
        // straight below the camera): the barrel's tip.
        float cx, cy;
        ToPixel(0.0f, 0.0f, kCameraHeight, cx, cy);
        double east = 0, north = 0, best = -1;
        int count = 0;
        for (uint32_t y = 0; y < kView; ++y)
            for (uint32_t x = 0; x < kView; ++x)
                if (IsRed(frame.At(x, y))) {
                    // Measured from pixel centres, with north positive: the row offset changes
                    // sign so that the angle below is in world directions.
                    const double ex = x + 0.5 - cx, ny = -(y + 0.5 - cy);
                    // best starts at -1, so the first red pixel is taken even if it lies exactly
                    // on the centre.
                    if (ex * ex + ny * ny > best) {
                        best = ex * ex + ny * ny;
                        east = ex;
                        north = ny;
                    }
                    ++count;
                }
        ASSERT_GT(count, 5);
        Vector3 muzzle, direction;
        v.GetCannonPose(muzzle, direction);
        const double drawn = std::atan2(north, east);
        // x is east and z is north, so this angle has the same zero and sense as the drawn one.
        const double shot = std::atan2(direction.z, direction.x);
        double error = std::fabs(drawn - shot);
        // Two close angles can lie on either side of the half turn: 3.1 and -3.1 differ by 6.2,
        // which becomes 0.083 here.
        if (error > M_PI) error = 2 * M_PI - error;
        EXPECT_LT(error * 180.0 / M_PI, 5.0) << "drawn " << drawn << " shot " << shot;
        if (angle == 1.5707964f) {
            EXPECT_GT(east, 5.0) << "east of the turret";
        }
        if (angle == -1.5707964f) {
            EXPECT_LT(east, -5.0) << "west of the turret";
        }
    }
}

TEST_F(VehicleRender, TheShadowDarkensTheGroundOnTheSunsSide) {
    Model* model = Read({});
    InstallModels(kTankType, model, model);
    Vehicle& v = MakeVehicle();
    // Beside the hull's east side, inside the shadow cast north-east.
    float px, py;
    ToPixel(190.0f, 60.0f, kCameraHeight, px, py);
    TheBattleSettings.shadowVisibility = 0;
    const FramePixels bright = Render(v, "no-shadow");
    TheBattleSettings.shadowVisibility = 4;
    const FramePixels shaded = Render(v, "shadow");
    // The conversion drops the fraction: 82.8 and 52.8 select pixel (82, 52). Both frames are
    // sampled there, with the same camera and vehicle, so only the shadow can change the value.
    const uint32_t x = static_cast<uint32_t>(px), y = static_cast<uint32_t>(py);
    EXPECT_LT(Brightness(shaded.At(x, y)) + 60, Brightness(bright.At(x, y)));
    // The other side has none.
    ToPixel(-190.0f, -60.0f, kCameraHeight, px, py);
    EXPECT_NEAR(Brightness(shaded.At(uint32_t(px), uint32_t(py))),
                Brightness(bright.At(uint32_t(px), uint32_t(py))), 6);
}

TEST_F(VehicleRender, AWreckWithoutAWreckModelIsDark) {
    Model* model = Read({});
    InstallModels(kTankType, model, model);
    TheBattleSettings.shadowVisibility = 0;
    Vehicle& v = MakeVehicle();
    float px, py;
    ToPixel(0.0f, 200.0f, kCameraHeight, px, py);  // the rear deck
    const FramePixels live = Render(v, "live");
    // Set directly, without an Update, so the pose and camera stay the same and only the way the
    // model is drawn differs. InstallModels got no third model, so there is no wreck model to
    // show.
    v.state = kVehicleWreckState;
    const FramePixels wreck = Render(v, "wreck");
    const uint32_t x = static_cast<uint32_t>(px), y = static_cast<uint32_t>(py);
    EXPECT_GT(Brightness(live.At(x, y)), Brightness(wreck.At(x, y)) + 150);
    EXPECT_NE(wreck.At(x, y), 0xFF00FFu) << "the wreck is drawn";
}

TEST_F(VehicleRender, BeyondTheDetailDistanceTheLowDetailModelShows) {
    TankOptions blue;
    blue.bodyRed = blue.bodyGreen = 0.1f;
    blue.bodyBlue = 1.0f;
    Model* detailed = Read({});
    Model* low = Read(blue);
    InstallModels(kTankType, detailed, low);
    TheBattleSettings.shadowVisibility = 0;
    // The camera stands straight above the vehicle, so its height is the distance. 999 still shows
    // the detailed model and 1000 the low one: the limit itself belongs to the low-detail side.
    TheLevel.vehiclesDetail = 1000.0f;
    Vehicle& v = MakeVehicle();
    float px, py;
    ToPixel(0.0f, 200.0f, 999.0f, px, py);
    const FramePixels nearFrame = Render(v, "near", 999.0f);
    uint32_t p = nearFrame.At(uint32_t(px), uint32_t(py));
    EXPECT_GT(Red(p), 180) << "the detailed model is white";
    EXPECT_GT(Green(p), 180);
    EXPECT_NEAR(Blue(p), Red(p), 30);
    // The same point has to be projected again for the new height, since the scale depends on the
    // depth.
    ToPixel(0.0f, 200.0f, 1000.0f, px, py);
    const FramePixels farFrame = Render(v, "far", 1000.0f);
    p = farFrame.At(uint32_t(px), uint32_t(py));
    EXPECT_GT(Blue(p), Red(p) + 60) << "the low-detail model is blue";
}

}  // namespace
