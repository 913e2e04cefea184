// The drawn barrel and the shot agree on a turned hull: a grey tank with a
// red barrel, its turret aimed through the aiming code and posed as the
// frame update poses it, is drawn headless from straight above, and the red
// pixels lie along the projected shot. A failing case writes its frame as a
// TGA beside the test's log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/Pi.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "motion_fixtures.h"
#include "platform/window.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"

namespace {

using motion_fixtures::kTankType;
using motion_fixtures::TankDescription;
using motion_fixtures::TankOptions;

constexpr uint32_t kWidth = 320, kHeight = 240;
constexpr uint32_t kView = 240;  // a square viewport: one scale on both axes
constexpr float kCameraHeight = 450.0f;

class YawSignRender : public motion_fixtures::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        MainWindow = test_support::HeadlessTestWindow(kWidth, kHeight);
        ASSERT_NE(MainWindow, nullptr);
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 1));
        TheBattleSettings.shadowVisibility = 0;
        TankOptions grey;
        grey.bodyRed = grey.bodyGreen = grey.bodyBlue = 0.5f;
        model_ = vehicle_fixtures::ReadDescription(TankDescription(grey));
        ASSERT_NE(model_, nullptr);
        InstallModels(kTankType, model_.get(), model_.get());
        Physics().VelocidadTorreta = 0.5f;
        Physics().Canyon_maxrotation = 360.0f * kDegreesToRadians;
    }

    void TearDown() override {
        vehicles_.clear();
        ResetTypeModels();
        model_.reset();
        ShutdownDisplayDevice();
        MotionTest::TearDown();
    }

    // Straight above the point, north up the frame.
    void Draw(Vehicle& v, const Vector3& above) {
        ASSERT_EQ(SetViewport(0, 0, kView, kView, 0.0f, 1.0f), 1);
        SetPerspective(kPi / 2.0f, 16.0f, 20000.0f);
        Vector3 eye{above.x, above.y + kCameraHeight, above.z}, target{above.x, 0.0f, above.z}, up{0, 0, 1};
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
        SetClearColor(255, 0, 255, 255);
        EXPECT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
        EXPECT_EQ(BeginScene(), 1);
        D3DMATERIAL7 white{};
        white.diffuse = white.ambient = {1, 1, 1, 1};
        SetMaterial(white);
        v.Draw();
        EXPECT_EQ(EndScene(), 1);
        EXPECT_EQ(PresentFrame(), 1);
    }

    static void WriteFrame(const test_support::FramePixels& frame, const std::string& name) {
        const std::string path = std::string(KORVALE_TEST_OUTPUT_DIR) + "/YawSignRender." + name + ".tga";
        image_writers::TgaOptions options;
        options.top_down = true;
        EXPECT_TRUE(test_support::WriteFrameTga(frame, path, options)) << path;
        std::printf("frame written to %s\n", path.c_str());
    }

    std::unique_ptr<Model> model_;
};

bool IsRed(uint32_t p) {
    return test_support::Red(p) > 100 && test_support::Green(p) < 60 && test_support::Blue(p) < 60;
}

// The frame's pixel of a world point, through the pipeline's projection.
void Project(const Vector3& p, float& px, float& py) {
    float out[4];
    LoadIdentityMatrix(MatrixSlotWorld);
    ProjectPoint(out, p.x, p.y, p.z);
    px = out[0];
    py = out[1];
}

double AngleBetween(double a, double b) {
    double d = std::fabs(a - b);
    while (d > M_PI) d = std::fabs(d - 2 * M_PI);
    return d;
}

TEST_F(YawSignRender, TheRedBarrelLiesAlongTheProjectedShot) {
    struct Case {
        float heading, turret;
    };
    const Case cases[] = {{0.0f, kPi / 2.0f}, {0.0f, -kPi / 2.0f}, {0.8f, 0.0f}, {2.0f, 1.0f}, {4.5f, -2.2f}};
    for (const Case& c : cases) {
        const std::string name = "h" + std::to_string(c.heading) + "_a" + std::to_string(c.turret);
        SCOPED_TRACE(name);
        Vehicle& v = MakeVehicle();
        v.heading = c.heading;
        BuildMatrixFromAxes(v.orientation, {0, 1, 0}, {std::sin(c.heading), 0.0f, std::cos(c.heading)}, 9);
        // Two frames of the player's aim, as the frame loop gives them: a
        // snap shows on the nodes from the next pose on.
        ASSERT_TRUE(v.RotateTurretToward(c.turret, 1));
        ASSERT_TRUE(v.RotateTurretToward(c.turret, 1));
        v.PoseTurretNodes(v.turretAngle, v.gunElevation);
        Matrix4 turret;
        v.GetTurretMatrix(turret);
        const Vector3 centre{turret.m[12], turret.m[13], turret.m[14]};
        Draw(v, {v.x, v.y, v.z});
        const test_support::FramePixels frame = test_support::ReadBackBuffer(kWidth, kHeight);
        ASSERT_TRUE(frame.Ok());

        // The red pixels' mean, from the turret's projected centre.
        float cx, cy;
        Project(centre, cx, cy);
        const test_support::PixelSpot red = test_support::FindPixels(frame, 0, 0, kView, kView, IsRed);
        ASSERT_GT(red.count, 30);
        const double drawn = std::atan2(-(red.y - cy), red.x - cx);
        // The shot's projected direction.
        Vector3 muzzle, d;
        v.GetCannonPose(muzzle, d);
        float mx, my, fx, fy;
        Project(muzzle, mx, my);
        Project({muzzle.x + d.x * 100.0f, muzzle.y + d.y * 100.0f, muzzle.z + d.z * 100.0f}, fx, fy);
        const double shot = std::atan2(-(fy - my), fx - mx);
        const double error = AngleBetween(drawn, shot) * 180.0 / M_PI;
        EXPECT_LT(error, 2.0) << "drawn " << drawn << " shot " << shot;
        if (!(error < 2.0)) WriteFrame(frame, name);
        vehicles_.clear();
    }
}

}  // namespace
