// What the frame hands the HUD's weapon panel: the vehicle's picture and
// state, the gun, the round counts and the two gauges, read back from the
// panel's setters; the four bearings of its draw, read from the quads the
// recording display was given (each turned by its bearing less the heading).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "battle/frame/frame_test_support.h"
#include "battle/mission/frame/BattleFrame.h"
#include "battle/mission/hud/HudLayout.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "battle/simulation/common/BattleSettings.h"
#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "support/FakeDirectDraw.h"

namespace {

using namespace hud_layout;

constexpr double kPi = std::numbers::pi;
constexpr float kNoMarker = std::numeric_limits<float>::infinity();

// An angle in [0, 2 pi).
double Wrapped(double a) {
    a = std::fmod(a, 2.0 * kPi);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

double Gap(double a, double b) {
    const double d = Wrapped(a - b);
    return std::min(d, 2.0 * kPi - d);
}

class PanelFeed : public frame_test::PlayerFrameTest {
protected:
    void SetUp() override {
        frame_test::PlayerFrameTest::SetUp();
        FakeDirectDraw::Install(&fake_);
        ASSERT_TRUE(InitDisplayDevice(nullptr) && SetExclusiveMode(nullptr) && SetDisplayMode(800, 600, 16, 0) &&
                    CreateDisplaySurfaces(0x92, nullptr, nullptr));
        SetViewportTransform(0, 0, 800, 600, 0.0f, 1.0f);
        TheDisplay.frame_time = 20;
        panel_ = std::make_unique<WeaponPanel>();
        TheWeaponPanel = panel_.get();
        ThePlayerSupplies.health = 8000.0f;
    }
    void TearDown() override {
        TheWeaponPanel = nullptr;
        panel_.reset();
        TheDisplay.frame_time = 0;
        ShutdownDisplayDevice();
        FakeDirectDraw::Install(nullptr);
        frame_test::PlayerFrameTest::TearDown();
    }

    void Feed(Vehicle& player, float marker) {
        fake_.Device()->drawn.clear();
        FeedWeaponPanel(TheMissionState, player, marker);
    }

    // The turn of the quad drawn with the region: the angle of its top edge
    // on the screen, clockwise (y grows downwards); false when none was.
    bool TurnOf(const Region& region, double* turn) {
        constexpr float e = 1e-4f;
        for (const auto& p : fake_.Device()->drawn) {
            if (p.VertexCount(sizeof(TLVertex)) != 4) continue;
            // The corners at the top left and top right of the picture, in
            // whatever order the strip holds them.
            const TLVertex* left = nullptr;
            const TLVertex* right = nullptr;
            TLVertex corners[4];
            for (size_t i = 0; i < 4; ++i) {
                corners[i] = p.At<TLVertex>(i);
                if (std::fabs(corners[i].v - region.vT) > e) continue;
                if (std::fabs(corners[i].u - region.uL) < e) left = &corners[i];
                if (std::fabs(corners[i].u - region.uR) < e) right = &corners[i];
            }
            bool inRegion = left && right;
            for (const TLVertex& c : corners) {
                inRegion = inRegion && (std::fabs(c.v - region.vT) < e || std::fabs(c.v - region.vB) < e);
            }
            if (!inRegion) continue;
            *turn = Wrapped(std::atan2(double(right->y) - left->y, double(right->x) - left->x));
            return true;
        }
        return false;
    }

    FakeDirectDraw fake_;
    std::unique_ptr<WeaponPanel> panel_;
};

TEST_F(PanelFeed, TheGaugesShowHealthOfTheLevelsMaximumAndHalfTheFuel) {
    struct Case {
        float health, fuel;
        bool invulnerable;
        int32_t gaugeA, gaugeB;
    } cases[] = {
        {8000.0f, 200.0f, false, 99, 100}, {6000.0f, 151.9f, false, 74, 75}, {4000.0f, 49.0f, false, 49, 24},
        {0.0f, 1.5f, false, 0, 0},         {1000.0f, 90.0f, true, 99, 45},
    };
    Vehicle* player = AddVehicle(frame_test::kTank);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        panel_ = std::make_unique<WeaponPanel>();  // takes its first gauge values at once
        TheWeaponPanel = panel_.get();
        TheMissionState.developerFlags = c.invulnerable ? 1u : 0u;
        player->health = c.health;
        player->fuel = c.fuel;
        Feed(*player, kNoMarker);
        EXPECT_EQ(panel_->gaugeValueA, float(c.gaugeA));
        EXPECT_EQ(panel_->gaugeValueB, float(c.gaugeB));
        // Invulnerable, the vehicle is kept at the level's maximum.
        if (c.invulnerable) {
            EXPECT_EQ(player->health, 8000.0f);
        }
    }
}

TEST_F(PanelFeed, TheVehicleTheGunAndTheRoundsGoToTheirSetters) {
    Vehicle* player = AddVehicle(frame_test::kWheeled);
    player->state = kVehicleWreckState;
    player->gunTimer = 1.5f;
    player->shellKind = 2;
    player->airStrikes = 3;
    player->roundsAP = 12;
    player->roundsHE = 7;
    player->roundsPH = 5;
    player->roundsHVAP = 2;
    Feed(*player, kNoMarker);
    EXPECT_EQ(panel_->picture, uint32_t(kPanelPictures[frame_test::kWheeled]));
    EXPECT_EQ(panel_->vehicleState, uint32_t(kVehicleWreckState));
    EXPECT_EQ(panel_->reload, 1.5f);
    EXPECT_EQ(panel_->pendingKind, 2);
    EXPECT_EQ(panel_->panelState, PanelChanging);
    EXPECT_EQ(panel_->airStrikes, 3u);
    EXPECT_EQ(panel_->shellCounts[0], 12);
    EXPECT_EQ(panel_->shellCounts[1], 7);
    EXPECT_EQ(panel_->shellCounts[2], 5);
    EXPECT_EQ(panel_->shellCounts[3], 2);
}

// The panel turns the ring by minus the heading and every mark by its
// bearing less the heading; the frame gives the heading as the vehicle's
// less pi, the turret's and the view's bearings as the heading less their
// angles from the hull, the view's as the view heading in the machine-gun
// view, and the objective's as given.
TEST_F(PanelFeed, TheDrawTakesTheHeadingAndTheBearingsOfTheTurretTheViewAndTheObjective) {
    struct Case {
        const char* what;
        int32_t cameraMode;
        float heading, aimYaw, turretAngle, viewHeading, marker;
    } cases[] = {
        {"chase view", CameraVehicle1, 2.0f, 0.4f, 0.7f, 0.0f, 1.1f},
        {"another heading", CameraVehicle3, 5.5f, -1.2f, 2.5f, 0.0f, 4.0f},
        {"machine-gun view", CameraMachineGun, 1.0f, 0.4f, -0.3f, 2.9f, 0.2f},
    };
    Vehicle* player = AddVehicle(frame_test::kTank);
    const Region& turret = kSilhouettes[kPanelPictures[frame_test::kTank]].turret;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheMissionState.cameraMode = c.cameraMode;
        TheMissionState.aimYaw = c.aimYaw;
        TheMissionState.viewHeading = c.viewHeading;
        player->heading = c.heading;
        player->turretAngle = c.turretAngle;
        Feed(*player, c.marker);
        const double heading = double(c.heading) - kPi;
        const double view = c.cameraMode == CameraMachineGun ? c.viewHeading - heading : -double(c.aimYaw);
        double ring = 0.0, tower = 0.0, pointer = 0.0, marker = 0.0;
        ASSERT_TRUE(TurnOf(kCompassRingRegion, &ring));
        ASSERT_TRUE(TurnOf(turret, &tower));
        ASSERT_TRUE(TurnOf(kPointerRegion, &pointer));
        ASSERT_TRUE(TurnOf(kMarkerRegion, &marker));
        EXPECT_LT(Gap(ring, -heading), 1e-3) << ring;
        EXPECT_LT(Gap(tower, -double(c.turretAngle)), 1e-3) << tower;
        EXPECT_LT(Gap(pointer, view), 1e-3) << pointer;
        EXPECT_LT(Gap(marker, double(c.marker) - heading), 1e-3) << marker;
        // An armed type: the ammunition panel.
        double plate = 0.0;
        EXPECT_TRUE(TurnOf(kBackPlateRegion, &plate));
    }
    // Nothing marked, no marker; an unarmed type, no ammunition panel.
    Vehicle* scout = AddVehicle(frame_test::kTurretOnly);
    Feed(*scout, kNoMarker);
    double turn = 0.0;
    EXPECT_TRUE(TurnOf(kCompassRingRegion, &turn));
    EXPECT_FALSE(TurnOf(kMarkerRegion, &turn));
    EXPECT_FALSE(TurnOf(kBackPlateRegion, &turn));
}

}  // namespace
