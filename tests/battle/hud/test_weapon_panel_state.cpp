// The weapon panel's state without a device: the strip's slides, the shell
// changes, the gauges' easing and the digits. The frame time is a fixed
// 20 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/mission/hud/HudLayout.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "engine/display/DisplayDevice.h"

namespace {

using namespace hud_layout;

// Drives the panel through its setters and DrawAmmoPanel and reads its fields directly. No display
// is opened, so the state has to advance even though nothing can be drawn.
class WeaponPanelState : public ::testing::Test {
protected:
    void SetUp() override { TheDisplay.frame_time = 20; }
    void TearDown() override { TheDisplay.frame_time = 0; }

    // One frame as the frame render gives it: the gun's state, then the draw.
    void Frame(float reload, int32_t kind) {
        // The state is set before the draw, so a shot or a change of kind already moves the strip
        // in the same frame.
        panel.SetGunState(reload, kind, 0);
        panel.DrawAmmoPanel();
    }
    // These values are carried from frame to frame, so one infinity or NaN, as from dividing by a
    // zero reload, would spoil the frames after it.
    void ExpectAllFinite() const {
        for (float v : {panel.stripX, panel.stripY, panel.slideSpeed, panel.reload, panel.gaugeAngleA,
                        panel.gaugeAngleB, panel.gaugeValueA, panel.gaugeValueB}) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }

    WeaponPanel panel;
};

TEST_F(WeaponPanelState, StartsReadyAtRestWithTheClockHidden) {
    EXPECT_EQ(panel.panelState, PanelReady);
    EXPECT_EQ(panel.shownKind, 0);
    EXPECT_EQ(panel.pendingKind, 0);
    EXPECT_EQ(panel.busy, 0u);
    EXPECT_EQ(panel.stripX, kStripRest);
    EXPECT_EQ(panel.stripY, kStripY);
    EXPECT_EQ(panel.clock, kHiddenClock);
    // -1 lies outside the gauges' range of 0 to 100 and marks that no value has come yet; the
    // first SetGauges then takes its value without easing.
    EXPECT_EQ(panel.gaugeValueA, -1.0f);
    EXPECT_EQ(panel.gaugeAngleB, -1.0f);
    EXPECT_EQ(panel.reload, 0.0f);
    EXPECT_EQ(panel.slideSpeed, 0.0f);
    EXPECT_EQ(panel.vehicleState, 0u);
    EXPECT_EQ(panel.shellCounts[3], 0);
}

// A 2 s reload after a shot, counted down 0.02 s a frame.
TEST_F(WeaponPanelState, TheStripSlidesOutJumpsAndComesBackWhenTheReloadEnds) {
    panel.SetRoundCounts(10, 5, 3, 2);
    Frame(0.0f, 0);
    float reload = 2.0f;
    // Setting the state without drawing shows that the rise of the reload alone starts the firing
    // and marks the panel busy, before the strip has moved.
    panel.SetGunState(reload, 0, 0);
    ASSERT_EQ(panel.panelState, PanelFiring);
    ASSERT_EQ(panel.busy, 1u);
    int frame = 0;
    float x = panel.stripX;
    while (panel.panelState == PanelFiring) {
        panel.DrawAmmoPanel();
        // The ninth draw leaves the firing state and puts the strip outside, so the step of one
        // frame is checked only while the slide still runs.
        if (panel.panelState == PanelFiring) {
            EXPECT_NEAR(x - panel.stripX, 0.015625f, 1e-6f) << frame;
            EXPECT_GT(panel.stripX, kStripSlot);
        }
        x = panel.stripX;
        ++frame;
        reload = std::max(0.0f, reload - 0.02f);
        panel.SetGunState(reload, 0, 0);
        ASSERT_LT(frame, 20);
    }
    // 0.1328125 at 0.015625 a frame: the ninth frame passes the slot.
    EXPECT_EQ(frame, 9);
    EXPECT_EQ(panel.stripX, kStripOut);
    EXPECT_EQ(panel.panelState, PanelReloading);
    // The speed is the way back divided by the reload left. Eight falls of 0.02 came before the
    // ninth draw, so that is 1.84 s and the speed about 0.0798 a second, or 0.0016 a frame.
    EXPECT_NEAR(panel.slideSpeed, 0.146875f / (2.0f - 8 * 0.02f), 1e-4f);
    x = panel.stripX;
    while (reload > 0.0f) {
        panel.DrawAmmoPanel();
        EXPECT_EQ(panel.panelState, PanelReloading);
        // On its way back the strip may stand still but never moves out again, nor past its
        // resting place.
        EXPECT_GE(panel.stripX, kStripRest);
        EXPECT_LE(panel.stripX, x);
        x = panel.stripX;
        reload = std::max(0.0f, reload - 0.02f);
        panel.SetGunState(reload, 0, 0);
        ASSERT_LT(++frame, 200);
    }
    // Nearly home in the last frame of the reload.
    EXPECT_NEAR(panel.stripX, kStripRest, 0.003f);
    // The first draw with the reload at zero puts the strip exactly at rest, whatever rounding has
    // left over. Busy is cleared in the frame after that.
    panel.DrawAmmoPanel();
    EXPECT_EQ(panel.stripX, kStripRest);
    EXPECT_EQ(panel.panelState, PanelReady);
    Frame(0.0f, 0);
    EXPECT_EQ(panel.busy, 0u);
    ExpectAllFinite();
}

TEST_F(WeaponPanelState, AChangeWhileTheReloadIsZeroEndsAtRestWithNoInfinity) {
    panel.SetRoundCounts(10, 0, 3, 2);
    Frame(0.0f, 0);
    panel.SetGunState(0.0f, 1, 0);
    EXPECT_EQ(panel.panelState, PanelChanging);
    EXPECT_EQ(panel.pendingKind, 1);
    int frames = 0;
    // The old kind stays shown until the strip is outside; SetGunState repeats the wanted kind
    // each frame, as the game loop would, without restarting the slide.
    while (panel.shownKind != 1) {
        panel.DrawAmmoPanel();
        panel.SetGunState(0.0f, 1, 0);
        ASSERT_LT(++frames, 30);
    }
    // Out to 1.015625 at 0.015625 a frame, then the kind turns.
    EXPECT_EQ(frames, 11);
    // With no reload left there is no time to divide the way by, so the speed stays zero and the
    // next draw puts the strip at rest at once.
    EXPECT_EQ(panel.slideSpeed, 0.0f);
    EXPECT_EQ(panel.panelState, PanelReloading);
    Frame(0.0f, 1);
    EXPECT_EQ(panel.panelState, PanelReady);
    EXPECT_EQ(panel.stripX, kStripRest);
    Frame(0.0f, 1);
    EXPECT_EQ(panel.busy, 0u);
    // The count of the shown kind reads 00.
    EXPECT_EQ(panel.countDigits[2], 0);
    EXPECT_EQ(panel.countDigits[3], 0);
    ExpectAllFinite();
}

TEST_F(WeaponPanelState, AChangeDuringAFiringSlideRestartsTheChange) {
    panel.SetRoundCounts(10, 5, 3, 2);
    Frame(0.0f, 0);
    Frame(2.0f, 0);
    Frame(1.98f, 0);
    ASSERT_EQ(panel.panelState, PanelFiring);
    // The reload only falls here, which alone would change nothing; the new kind is what breaks
    // off the firing. Kind 0 stays shown until the strip is out.
    panel.SetGunState(1.96f, 2, 0);
    EXPECT_EQ(panel.panelState, PanelChanging);
    EXPECT_EQ(panel.pendingKind, 2);
    EXPECT_EQ(panel.shownKind, 0);
    EXPECT_EQ(panel.busy, 1u);
}

TEST_F(WeaponPanelState, ARisingReloadFiresAndAFallingOneOnlyStores) {
    struct Case {
        const char* what;
        float before, after;
        bool busy;
        int32_t state;
    } cases[] = {
        {"a rise from rest", 0.0f, 1.5f, false, PanelFiring},
        {"a rise while busy", 0.5f, 1.5f, true, PanelFiring},
        {"a fall while busy", 1.5f, 1.0f, true, PanelReloading},
        {"zero while busy", 1.5f, 0.0f, true, PanelReloading},
        {"zero at rest", 0.0f, 0.0f, false, PanelReady},
    };
    for (const Case& c : cases) {
        WeaponPanel p;
        // The fields are written directly to reach each starting state without playing frames. A
        // rise fires even when the panel is busy; a fall, even to zero, leaves the state to the
        // draw.
        p.reload = c.before;
        p.busy = c.busy ? 1 : 0;
        p.panelState = c.busy ? PanelReloading : PanelReady;
        p.SetGunState(c.after, 0, 3);
        EXPECT_EQ(p.panelState, c.state) << c.what;
        EXPECT_EQ(p.reload, c.after) << c.what;
        EXPECT_EQ(p.airStrikes, 3u) << c.what;
    }
}

TEST_F(WeaponPanelState, GaugesTakeTheFirstValueAtOnceThenEaseFiftyASecond) {
    panel.SetGauges(80, 30);
    EXPECT_EQ(panel.gaugeValueA, 80.0f);
    EXPECT_EQ(panel.gaugeValueB, 30.0f);
    int frames = 0;
    // Fifty a second at 20 ms is 1 a frame, so 80 to 20 takes 60 calls. The exact comparison needs
    // the easing to land on the target itself.
    while (panel.gaugeValueA != 20.0f) {
        panel.SetGauges(20, 30);
        ASSERT_LT(++frames, 100);
    }
    EXPECT_EQ(frames, 60);  // 1.2 s
    panel.SetGauges(20, 30);
    EXPECT_EQ(panel.gaugeValueA, 20.0f);
    // The angle grows with what is missing from 100: a value of 20 gives 80 * 0.017051866, about
    // 1.364 radians. Gauge B turns the other way, hence the minus sign.
    EXPECT_FLOAT_EQ(panel.gaugeAngleA, 80.0f * 0.017051866f);
    EXPECT_FLOAT_EQ(panel.gaugeAngleB, 70.0f * -0.017051866f);
    // One call moves gauge B from 30 to 31 and not to 80, and the angle follows the eased value:
    // 100 - 31 = 69.
    panel.SetGauges(20, 80);
    EXPECT_FLOAT_EQ(panel.gaugeAngleB, -(100.0f - 31.0f) * 0.017051866f);
}

TEST_F(WeaponPanelState, ClockDigitsAreBoundedToNinetyNineFiftyNine) {
    // 754 is 12 * 60 + 34. 5999 is 99:59, the most four digits can show, so larger times stay
    // there, and negative ones give 00:00.
    struct Case {
        int32_t seconds;
        uint8_t minuteTens, minuteUnits, secondTens, secondUnits;
    } cases[] = {{754, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {59, 0, 0, 5, 9}, {5999, 9, 9, 5, 9},
                 {6000, 9, 9, 5, 9}, {2147483647, 9, 9, 5, 9}, {-5, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        panel.SetClockDigits(c.seconds);
        // The units come before the tens in each pair: 0 and 1 for the minutes, 2 and 3 for the
        // seconds.
        EXPECT_EQ(panel.clockDigits[1], c.minuteTens) << c.seconds;
        EXPECT_EQ(panel.clockDigits[0], c.minuteUnits) << c.seconds;
        EXPECT_EQ(panel.clockDigits[3], c.secondTens) << c.seconds;
        EXPECT_EQ(panel.clockDigits[2], c.secondUnits) << c.seconds;
    }
    panel.SetClock(-1);
    EXPECT_EQ(panel.clock, kHiddenClock);
    panel.SetClock(754);
    EXPECT_EQ(panel.clock, 754u);
}

TEST_F(WeaponPanelState, CountDigitsAreBoundedToZeroToNinetyNine) {
    struct Case {
        int32_t count;
        uint8_t tens, units;
    } cases[] = {{0, 0, 0}, {7, 0, 7}, {42, 4, 2}, {99, 9, 9}, {100, 9, 9}, {-5, 0, 0}};
    for (const Case& c : cases) {
        // The same count goes to the first and the last kind, so both ends of the digit array, 0
        // and 1 and 6 and 7, are checked.
        panel.SetRoundCounts(c.count, 0, 0, c.count);
        panel.SetCountDigits();
        EXPECT_EQ(panel.countDigits[1], c.tens) << c.count;
        EXPECT_EQ(panel.countDigits[0], c.units) << c.count;
        EXPECT_EQ(panel.countDigits[7], c.tens) << c.count;
        EXPECT_EQ(panel.countDigits[6], c.units) << c.count;
    }
}

TEST_F(WeaponPanelState, BadInputsStayBoundedWithoutADevice) {
    const float values[] = {0.0f, -3.0f, 1e30f, -1e30f, std::nanf(""), INFINITY, -INFINITY};
    for (float r : values) {
        // Kinds 7 and -2 both lie outside the four shells. A NaN is not greater than 0, so it
        // comes with -2.
        panel.SetGunState(r, static_cast<int32_t>(r > 0 ? 7 : -2), 0xFFFFFFFFu);
        panel.SetRoundCounts(-7, 1000, 0x7FFFFFFF, -0x7FFFFFFF);
        panel.SetVehicle(1000, 3);
        panel.SetGauges(0x7FFFFFFF, -0x7FFFFFFF);
        panel.Draw(r, r, r, r, 1);
        panel.DrawAmmoPanel();
    }
    // Nothing is compared here; the test passes if no call crashes or hangs on these values.
    SUCCEED();
}

}  // namespace
