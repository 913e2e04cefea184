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
#include "ImageWriters.h"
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
#include "support/HeadlessWindow.h"
#include "support/ProgramRun.h"

namespace {

using namespace hud_layout;

constexpr uint32_t kWidth = 640, kHeight = 480;

bool Near(uint32_t actual, uint32_t expected, int tolerance = 24) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

struct Frame {
    std::vector<uint32_t> rgb;  // 0xRRGGBB, top row first
    uint32_t At(uint32_t x, uint32_t y) const { return rgb[size_t(y) * kWidth + x]; }
    // Pixels near the colour inside the rectangle of viewport fractions.
    uint32_t Count(uint32_t colour, float x0, float y0, float x1, float y1) const {
        uint32_t n = 0;
        for (uint32_t y = uint32_t(std::max(0.0f, y0) * kHeight); y < uint32_t(std::min(1.0f, y1) * kHeight); ++y) {
            for (uint32_t x = uint32_t(std::max(0.0f, x0) * kWidth); x < uint32_t(std::min(1.0f, x1) * kWidth); ++x) {
                n += Near(At(x, y), colour & 0xFFFFFFu) ? 1 : 0;
            }
        }
        return n;
    }
};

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
        ASSERT_EQ(InitDisplayDevice(nullptr), 1);
        ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
        ASSERT_EQ(SetDisplayMode(kWidth, kHeight, 32, 0), 1);
        ASSERT_EQ(CreateDisplaySurfaces(DisplayDirect3D | DisplayDepth32 | 2, nullptr, nullptr), 1);
        UseTrueColorTextureFormats();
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

    Frame Draw(int32_t gaugeA, int32_t gaugeB, float heading = 0.3f, float turret = 0.8f) {
        panel_->gaugeValueA = panel_->gaugeValueB = -1.0f;
        panel_->SetGauges(gaugeA, gaugeB);
        ClearTargets(ClearTarget | ClearDepth);
        BeginScene();
        panel_->Draw(heading - 0.4f, heading, turret, heading + 1.2f, 1);
        EndScene();
        return ReadBack();
    }

    Frame ReadBack() {
        Frame frame;
        void* bits = nullptr;
        int32_t pitch = 0;
        EXPECT_EQ(LockSurface(TheDisplay.back_buffer, &pitch, &bits), 1);
        if (!bits) return frame;
        for (uint32_t y = 0; y < kHeight; ++y) {
            const auto* row = static_cast<const uint8_t*>(bits) + size_t(y) * pitch;
            for (uint32_t x = 0; x < kWidth; ++x) {
                frame.rgb.push_back(uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4]);
            }
        }
        UnlockSurface(TheDisplay.back_buffer);
        return frame;
    }

    static void Write(const Frame& frame, const std::string& path) {
        image_writers::RgbPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        for (uint32_t c : frame.rgb) {
            for (int shift : {16, 8, 0}) picture.pixels.push_back(uint8_t(c >> shift));
        }
        EXPECT_TRUE(image_writers::WriteFile(path, image_writers::WriteTga(picture, {false, true, ""})));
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
    const Frame full = Draw(100, 100);
    const uint32_t fullA = full.Count(hud_images::kGaugeA, ax0, ay0, ax1, ay1);
    const uint32_t fullB = full.Count(hud_images::kGaugeB, bx0, by0, bx1, by1);
    EXPECT_GT(fullA, 100u);
    EXPECT_GT(fullB, 100u);
    const Frame half = Draw(50, 60);
    const uint32_t halfA = half.Count(hud_images::kGaugeA, 0.0f, 0.0f, 0.4f, 0.4f);
    EXPECT_GT(halfA, 0u);
    EXPECT_LT(halfA, fullA);
    EXPECT_LE(half.Count(hud_images::kGaugeA, ax0, ay0, ax1, ay1), halfA);
    // Gauge A's colour never shows inside gauge B's quad, nor B's in A's.
    EXPECT_EQ(half.Count(hud_images::kGaugeA, bx0, by0, bx1, by1), 0u);
    EXPECT_EQ(half.Count(hud_images::kGaugeB, ax0, ay0, ax1, ay1), 0u);
    const Frame empty = Draw(0, 0);
    EXPECT_LT(empty.Count(hud_images::kGaugeA, 0.0f, 0.0f, 0.4f, 0.4f), fullA / 4);
    EXPECT_LT(empty.Count(hud_images::kGaugeB, 0.0f, 0.0f, 0.4f, 0.4f), fullB / 4);
}

TEST_F(WeaponPanelRendered, TheStripAtRestStartsAtItsRestingColumn) {
    const Frame frame = Draw(80, 40);
    const uint32_t row = uint32_t((kStripY + kStripHeight / 2) * kHeight);
    int32_t leftmost = -1;
    for (uint32_t x = 0; x < kWidth; ++x) {
        if (Near(frame.At(x, row), hud_images::kStripColours[0] & 0xFFFFFFu)) {
            leftmost = int32_t(x);
            break;
        }
    }
    EXPECT_NEAR(leftmost, kStripRest * kWidth, 3.0f);
    Write(frame, KORVALE_HUD_RENDERED);
}

// Each part of the compass corner turns clockwise by its bearing less the
// heading, the ring by minus the heading: with the heading up, the ring's
// north shows where north lies, the turret where it points, the pointer
// where the view looks and the marker where the objective is.
TEST_F(WeaponPanelRendered, TheRingTurretPointerAndMarkerTurnClockwiseByTheirBearingsFromTheHeading) {
    using hud_read_back::FindColour;
    using hud_read_back::TurnGap;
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
        const Frame frame = ReadBack();
        const auto north = FindColour(frame.rgb, kWidth, kHeight, hud_images::kNorth, ringX, ringY, 28.0, 56.0);
        const auto marker = FindColour(frame.rgb, kWidth, kHeight, hud_images::kMarker, ringX, ringY, 25.0, 50.0);
        const auto pointer = FindColour(frame.rgb, kWidth, kHeight, hud_images::kFigure, ringX, ringY, 18.0, 38.0);
        // The barrel beyond the turret's round base.
        const auto barrel = FindColour(frame.rgb, kWidth, kHeight, hud_images::kTurret, hullX, hullY, 9.0, 34.0, 12);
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
