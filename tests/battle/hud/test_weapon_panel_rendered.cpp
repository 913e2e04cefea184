// The weapon panel drawn headless on the OpenGL platform with the sample
// images of the game folder and read back: the gauges' fills clipped to
// their bands by the depth buffer, the strip at rest, and the way the
// compass ring, the turret, the view pointer and the objective marker turn.
// The full frame is written as hud_rendered.tga beside the test for a person
// to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "HudImages.h"
#include "battle/hud/hud_read_back.h"
#include "battle/mission/hud/HudLayout.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "battle/mission/main/BattleMain.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "support/FrameReadBack.h"
#include "support/HeadlessWindow.h"
#include "support/ProgramRun.h"

namespace {

using namespace hud_layout;

constexpr uint32_t kWidth = 640, kHeight = 480;

using test_support::FramePixels;

bool Near(uint32_t actual, uint32_t expected) { return test_support::ChannelsNear(actual, expected, 24); }

// Pixels near the colour inside the rectangle of viewport fractions.
uint32_t Count(const FramePixels& frame, uint32_t colour, float x0, float y0, float x1, float y1) {
    const auto px = [](float f, uint32_t size) { return int(std::clamp(f, 0.0f, 1.0f) * float(size)); };
    return uint32_t(test_support::CountPixels(frame, px(x0, kWidth), px(y0, kHeight), px(x1, kWidth), px(y1, kHeight),
                                              [&](uint32_t c) { return Near(c, colour); }));
}

class WeaponPanelRendered : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<test_support::LinkedGameFolder>();
        ASSERT_TRUE(folder_->Ok());
        start_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_->Game().c_str()), 0);
        MainWindow = test_support::HeadlessTestWindow();
        ASSERT_NE(MainWindow, nullptr);
        ResetBattleState();
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenHeadlessDisplay(MainWindow, kWidth, kHeight, DisplayDirect3D | DisplayDepth32 | 2));
        SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        SetPerspective(std::numbers::pi_v<float> / 4, 16.0f, 16000.0f);
        SetRenderSwitch(RenderSwitchLighting, 0);
        SetClearColor(0, 0, 0, 255);
        // As the frame render leaves it before the panel.
        SetCullMode(CullClockwise);
        SetTranslucentTextureStates();
        SetRenderSwitch(RenderSwitchFog, 1);
        TheDisplay.frame_time = 20;
        panel_ = std::make_unique<WeaponPanel>();
        panel_->SetTextures(LoadTexture("miscelanea/", "Hud01.tga", nullptr, 0),
                            LoadTexture("miscelanea/", "Hud02.tga", nullptr, 0));
        ASSERT_NE(panel_->hud01, nullptr);
        ASSERT_NE(panel_->hud02, nullptr);
        panel_->SetVehicle(1, 0);
        panel_->SetRoundCounts(12, 7, 0, 3);
        panel_->SetGunState(0.0f, 0, 2);
        panel_->SetClock(754);
    }
    void TearDown() override {
        panel_.reset();
        TheDisplay.frame_time = 0;
        ResetBattleState();
        FreeTextureCache();
        ShutdownDisplayDevice();
        MainWindow = nullptr;
        EXPECT_EQ(chdir(start_), 0);
        free(start_);
        folder_.reset();
    }

    FramePixels Draw(int32_t gaugeA, int32_t gaugeB, float heading = 0.3f, float turret = 0.8f) {
        panel_->gaugeValueA = panel_->gaugeValueB = -1.0f;
        panel_->SetGauges(gaugeA, gaugeB);
        ClearTargets(ClearTarget | ClearDepth);
        BeginScene();
        panel_->Draw(heading - 0.4f, heading, turret, heading + 1.2f, 1);
        EndScene();
        return test_support::ReadBackBuffer(kWidth, kHeight);
    }

    // A gauge's unturned quad in viewport fractions.
    static void GaugeRect(float translation, float* x0, float* y0, float* x1, float* y1) {
        const float aspect = float(kWidth) / float(kHeight);
        const float cx = kGauge.x + translation / aspect, halfW = kGauge.width / 2;
        *x0 = cx - halfW;
        *x1 = cx + halfW;
        *y0 = kGauge.y - kGauge.height / 2;
        *y1 = kGauge.y + kGauge.height / 2;
    }

    std::unique_ptr<test_support::LinkedGameFolder> folder_;
    char* start_ = nullptr;
    std::unique_ptr<WeaponPanel> panel_;
};

TEST_F(WeaponPanelRendered, TheGaugeFillsShowOnlyInsideTheirOwnBands) {
    float ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
    GaugeRect(kGaugeATranslation, &ax0, &ay0, &ax1, &ay1);
    GaugeRect(kGaugeBTranslation, &bx0, &by0, &bx1, &by1);
    const FramePixels full = Draw(100, 100);
    const uint32_t fullA = Count(full, hud_images::kGaugeA, ax0, ay0, ax1, ay1);
    const uint32_t fullB = Count(full, hud_images::kGaugeB, bx0, by0, bx1, by1);
    EXPECT_GT(fullA, 100u);
    EXPECT_GT(fullB, 100u);
    const FramePixels half = Draw(50, 60);
    const uint32_t halfA = Count(half, hud_images::kGaugeA, 0.0f, 0.0f, 0.4f, 0.4f);
    EXPECT_GT(halfA, 0u);
    EXPECT_LT(halfA, fullA);
    EXPECT_LE(Count(half, hud_images::kGaugeA, ax0, ay0, ax1, ay1), halfA);
    // Gauge A's colour never shows inside gauge B's quad, nor B's in A's.
    EXPECT_EQ(Count(half, hud_images::kGaugeA, bx0, by0, bx1, by1), 0u);
    EXPECT_EQ(Count(half, hud_images::kGaugeB, ax0, ay0, ax1, ay1), 0u);
    const FramePixels empty = Draw(0, 0);
    EXPECT_LT(Count(empty, hud_images::kGaugeA, 0.0f, 0.0f, 0.4f, 0.4f), fullA / 4);
    EXPECT_LT(Count(empty, hud_images::kGaugeB, 0.0f, 0.0f, 0.4f, 0.4f), fullB / 4);
}

TEST_F(WeaponPanelRendered, TheStripAtRestStartsAtItsRestingColumn) {
    const FramePixels frame = Draw(80, 40);
    const uint32_t row = uint32_t((kStripY + kStripHeight / 2) * kHeight);
    int32_t leftmost = -1;
    for (uint32_t x = 0; x < kWidth; ++x) {
        if (Near(frame.At(x, row), hud_images::kStripColours[0] & 0xFFFFFFu)) {
            leftmost = int32_t(x);
            break;
        }
    }
    EXPECT_NEAR(leftmost, kStripRest * kWidth, 3.0f);
    EXPECT_TRUE(test_support::WriteFrameTga(frame, KORVALE_HUD_RENDERED, {false, true, ""}));
}

// Each part of the compass corner turns clockwise by its bearing less the
// heading, the ring by minus the heading: with the heading up, the ring's
// north shows where north lies, the turret where it points, the pointer
// where the view looks and the marker where the objective is.
TEST_F(WeaponPanelRendered, TheRingTurretPointerAndMarkerTurnClockwiseByTheirBearingsFromTheHeading) {
    using test_support::FindColour;
    using test_support::TurnGap;
    struct Case {
        double heading, turret, pointer, marker;  // degrees, as given to Draw
        double north, barrel, view, objective;    // degrees clockwise on the screen
    };
    // The angles keep the north tick clear of the gauges' caps, which lie
    // over the ring's top left and top right, and every mark clear of the
    // others; each expected turn is far from the opposite sense's.
    const Case cases[] = {
        {-90.0, 150.0, -30.0, 30.0, 90.0, 240.0, 60.0, 120.0},
        {150.0, 50.0, 350.0, 90.0, 210.0, 260.0, 200.0, 300.0},
        {120.0, 200.0, 330.0, 170.0, 240.0, 80.0, 210.0, 50.0},
    };
    const double toRadians = std::numbers::pi / 180.0;
    const double ringX = hud_read_back::RingCentreX(kWidth), ringY = hud_read_back::RingCentreY(kHeight);
    const double hullX = hud_read_back::SilhouetteCentreX(kWidth), hullY = hud_read_back::SilhouetteCentreY(kHeight);
    panel_->SetClock(-1);
    panel_->SetVehicle(1, 0);  // a silhouette with a turret
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        panel_->gaugeValueA = panel_->gaugeValueB = -1.0f;
        panel_->SetGauges(0, 0);  // the needles turned away from the ring's marks
        ClearTargets(ClearTarget | ClearDepth);
        BeginScene();
        panel_->Draw(float(c.pointer * toRadians), float(c.heading * toRadians), float(c.turret * toRadians),
                     float(c.marker * toRadians), 1);
        EndScene();
        const FramePixels frame = test_support::ReadBackBuffer(kWidth, kHeight);
        const auto north = FindColour(frame, hud_images::kNorth, ringX, ringY, 28.0, 56.0);
        const auto marker = FindColour(frame, hud_images::kMarker, ringX, ringY, 25.0, 50.0);
        const auto pointer = FindColour(frame, hud_images::kFigure, ringX, ringY, 18.0, 38.0);
        // The barrel beyond the turret's round base.
        const auto barrel = FindColour(frame, hud_images::kTurret, hullX, hullY, 9.0, 34.0, 12);
        ASSERT_GT(north.count, 20u);
        ASSERT_GT(marker.count, 20u);
        ASSERT_GT(pointer.count, 20u);
        ASSERT_GT(barrel.count, 10u);
        EXPECT_LT(TurnGap(north.degrees, c.north), 8.0) << north.degrees;
        EXPECT_LT(TurnGap(barrel.degrees, c.barrel), 10.0) << barrel.degrees;
        EXPECT_LT(TurnGap(pointer.degrees, c.view), 8.0) << pointer.degrees;
        EXPECT_LT(TurnGap(marker.degrees, c.objective), 8.0) << marker.degrees;
    }
}

}  // namespace
