// The weapon panel's frame on the recording display: which quads it draws
// where with which part of its images, the clamped addressing around each,
// the gauge clipping's render states in order, and what hides what.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/mission/hud/HudLayout.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "support/FakeDirectDraw.h"

namespace {

using namespace hud_layout;

// The layout's rectangles are fractions of the viewport, and Drawn multiplies them by these to get
// pixels, so they must match the 800 by 600 that SetUp gives the display mode and the viewport.
constexpr float kWidth = 800.0f, kHeight = 600.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The bounds of one drawn quad, in pixels and in texture coordinates. They are minima and maxima
// over its vertices, so the vertex order is lost and a turned quad is held as its bounding box.
struct DrawnQuad {
    float left, top, right, bottom;
    float uMin, vMin, uMax, vMax;
};

class WeaponPanelDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake goes in before the display is opened, so that the device created here is the
        // one whose calls and draws the tests read.
        FakeDirectDraw::Install(&fake_);
        ASSERT_TRUE(InitDisplayDevice(nullptr) && SetExclusiveMode(nullptr) && SetDisplayMode(800, 600, 16, 0) &&
                    CreateDisplaySurfaces(0x92, nullptr, nullptr));
        // The strip's slide and the gauges' easing step by the frame time; fixed at 20 ms, the
        // number of frames to a given state can be worked out.
        TheDisplay.frame_time = 20;
        SetViewportTransform(0, 0, 800, 600, 0.0f, 1.0f);
        // The blend state the frame render leaves before the panel.
        SetRenderSwitch(RenderSwitchAlphaBlend, 1);
        SetSrcBlend(BlendSrcAlpha);
        SetDestBlend(BlendInvSrcAlpha);
        // Fog starts on, depth writing and alpha test off, so the gauge test can see each of them
        // switched for the gauges and put back afterwards.
        SetRenderSwitch(RenderSwitchFog, 1);
        SetRenderSwitch(RenderSwitchDepthWrite, 0);
        SetRenderSwitch(RenderSwitchAlphaTest, 0);
        panel_.SetVehicle(0, 0);
        // The counts are in the order of the shell kinds: AP 12, HE 7, PH 0 and HVAP 3. The zero
        // for PH is what the test of a kind without rounds relies on.
        panel_.SetRoundCounts(12, 7, 0, 3);
        panel_.SetGunState(0.0f, 0, 2);
        panel_.SetGauges(60, 40);
        panel_.SetClock(754);
    }
    // The display is closed while the fake is still installed, and the fake is taken out before
    // the fixture that owns it is destroyed. The frame time is a global and must not leak into
    // other tests.
    void TearDown() override {
        TheDisplay.frame_time = 0;
        ShutdownDisplayDevice();
        FakeDirectDraw::Install(nullptr);
    }

    // Both recordings are emptied first, so what a test reads afterwards belongs to this one
    // frame. With the default angles of zero the turning parts lie upright, and their bounds equal
    // their layout rectangles.
    void DrawFrame(float pointer = 0.0f, float heading = 0.0f, float turret = 0.0f, float marker = 0.0f,
                   int32_t armed = 1) {
        fake_.calls.clear();
        fake_.Device()->drawn.clear();
        panel_.Draw(pointer, heading, turret, marker, armed);
    }

    std::vector<DrawnQuad> Quads() {
        std::vector<DrawnQuad> quads;
        for (const auto& p : fake_.Device()->drawn) {
            // Draws with another number of vertices are passed over, since Region and Rect
            // describe four-cornered pictures.
            if (p.VertexCount(sizeof(TLVertex)) != 4) continue;
            // Each minimum starts far too high and each maximum far too low, so the first vertex
            // replaces them all.
            DrawnQuad q{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
            for (size_t i = 0; i < 4; ++i) {
                const TLVertex v = p.At<TLVertex>(i);
                q.left = std::min(q.left, v.x);
                q.right = std::max(q.right, v.x);
                q.top = std::min(q.top, v.y);
                q.bottom = std::max(q.bottom, v.y);
                q.uMin = std::min(q.uMin, v.u);
                q.uMax = std::max(q.uMax, v.u);
                q.vMin = std::min(q.vMin, v.v);
                q.vMax = std::max(q.vMax, v.v);
            }
            quads.push_back(q);
        }
        return quads;
    }

    // Quads are recognised by their texture coordinates alone; the bound texture is not compared.
    // The tolerance of 1e-4 is about a tenth of a texel on an image 1024 wide.
    static bool SameRegion(const DrawnQuad& q, const Region& r) {
        constexpr float e = 1e-4f;
        return std::fabs(q.uMin - r.uL) < e && std::fabs(q.uMax - r.uR) < e && std::fabs(q.vMin - r.vT) < e &&
               std::fabs(q.vMax - r.vB) < e;
    }
    // A quad of the region at the rectangle (top-left), in pixels within 0.5.
    bool Drawn(const Region& region, const Rect& rect) {
        // One match is enough: neither the drawing order nor the number of matching quads is
        // checked. A region can be drawn in several places, as the digits are, so the search goes
        // on past a match at the wrong place.
        for (const DrawnQuad& q : Quads()) {
            if (!SameRegion(q, region)) continue;
            constexpr float e = 0.5f;
            if (std::fabs(q.left - rect.x * kWidth) < e && std::fabs(q.top - rect.y * kHeight) < e &&
                std::fabs(q.right - (rect.x + rect.width) * kWidth) < e &&
                std::fabs(q.bottom - (rect.y + rect.height) * kHeight) < e) {
                return true;
            }
        }
        return false;
    }
    // Turning a quad moves its corners but not its texture coordinates, so this also finds parts
    // drawn at an angle, where Drawn would compare the wrong bounds.
    bool DrawnAnywhere(const Region& region) {
        for (const DrawnQuad& q : Quads()) {
            if (SameRegion(q, region)) return true;
        }
        return false;
    }
    // An unturned quad given by its centre, moved by ty viewport heights.
    static Rect Centred(const Rect& r, float ty = 0.0f) {
        // The layout gives the turning parts by their centre while Drawn expects the top left, so
        // half the size is taken off. A negative ty moves the part up the screen.
        return Rect{r.x - r.width / 2, r.y + ty - r.height / 2, r.width, r.height};
    }
    static Rect Small(float x, float y) { return Rect{x, y, kSmallDigitSizeX, kSmallDigitSizeY}; }
    static Rect Large(float x, float y) { return Rect{x, y, kLargeDigitSizeX, kLargeDigitSizeY}; }

    FakeDirectDraw fake_;
    WeaponPanel panel_;
};

TEST_F(WeaponPanelDraw, OneFramesQuadsLieWhereTheLayoutPutsThem) {
    DrawFrame();
    // The compass corner.
    EXPECT_TRUE(Drawn(kCompassRingRegion, Centred(kCompassRing)));
    EXPECT_TRUE(Drawn(kCompassFrameRegion, kCompassFrame));
    EXPECT_TRUE(Drawn(kGaugeCapARegion, kGaugeCapA));
    EXPECT_TRUE(Drawn(kGaugeCapBRegion, kGaugeCapB));
    // The pointer and the marker share the rectangle kRingMark and differ in their translation. At
    // angle zero that translation is purely vertical, which is why it can be passed as ty.
    EXPECT_TRUE(Drawn(kPointerRegion, Centred(kRingMark, kPointerTranslation)));
    EXPECT_TRUE(Drawn(kMarkerRegion, Centred(kRingMark, kMarkerTranslation)));
    EXPECT_TRUE(Drawn(kSilhouettes[0].hull, Centred(kSilhouette)));
    EXPECT_TRUE(Drawn(kSilhouettes[0].turret, Centred(kSilhouette)));
    // The clock at 754 s: 12:34.
    EXPECT_TRUE(Drawn(kClockBackRegion, kClockBack));
    EXPECT_TRUE(Drawn(kClockColonRegion, kClockColon));
    EXPECT_TRUE(Drawn(SmallDigit(1), Small(kClockMinuteTensX, kClockDigitY)));
    EXPECT_TRUE(Drawn(SmallDigit(2), Small(kClockMinuteUnitsX, kClockDigitY)));
    EXPECT_TRUE(Drawn(SmallDigit(3), Small(kClockSecondTensX, kClockDigitY)));
    EXPECT_TRUE(Drawn(SmallDigit(4), Small(kClockSecondUnitsX, kClockDigitY)));
    // The ammunition corner: AP shown with 12 rounds, HE 7, PH 0.
    EXPECT_TRUE(Drawn(kBackPlateRegion, kBackPlate));
    // Kind 0 is shown from the start and no reload is running, so the strip is whole and at its
    // resting place.
    EXPECT_TRUE(Drawn(kShellKinds[0].strip, Rect{kStripRest, kStripY, kStripWidth, kStripHeight}));
    EXPECT_TRUE(Drawn(kFrontFrameRegion, kFrontFrame));
    EXPECT_TRUE(Drawn(kShellKinds[0].iconRegion, kShellKinds[0].icon));
    EXPECT_TRUE(Drawn(LargeDigit(1), Large(kLargeTensX, kLargeDigitY)));
    EXPECT_TRUE(Drawn(LargeDigit(2), Large(kLargeUnitsX, kLargeDigitY)));
    // Tens and units for AP, HE and PH: 12 gives 1 and 2, 7 gives 0 and 7, 0 gives 0 and 0.
    // Leading zeroes are drawn, so both digits are expected for each kind.
    const uint32_t small[3][2] = {{1, 2}, {0, 7}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Drawn(SmallDigit(small[i][0]), Small(kSmallCountX[i][0], kSmallCountY))) << i;
        EXPECT_TRUE(Drawn(SmallDigit(small[i][1]), Small(kSmallCountX[i][1], kSmallCountY))) << i;
    }
    // The counters: two air strikes, three HVAP.
    EXPECT_TRUE(Drawn(kAirStrikeRegion, kAirStrikeIcon));
    // The 2 is the last argument of SetGunState in SetUp and the 3 below is the fourth round
    // count. Each of these counters is checked as a single digit.
    EXPECT_TRUE(Drawn(SmallDigit(2), Small(kAirStrikeDigitX, kCounterDigitY)));
    EXPECT_TRUE(Drawn(kHvapRegion, kHvapIcon));
    EXPECT_TRUE(Drawn(SmallDigit(3), Small(kHvapDigitX, kCounterDigitY)));
}

TEST_F(WeaponPanelDraw, EveryQuadIsDrawnClampedAndTheAddressingGoesBackToWrap) {
    DrawFrame();
    // The trailing space ends the state's number, so a longer number that begins with the same
    // digits does not match, and the value follows directly.
    const std::string address = "Device.SetTextureStageState 0 " + std::to_string(D3DTSS_ADDRESS) + " ";
    int last = -1, draws = 0;
    for (const std::string& call : fake_.calls) {
        if (call.rfind(address, 0) == 0) last = std::stoi(call.substr(address.size()));
        if (call.rfind("Device.DrawPrimitive", 0) == 0) {
            // In Direct3D 3 is clamp and 1 is wrap.
            EXPECT_EQ(last, 3) << draws;
            // Forgetting the value after each draw makes the next one need its own clamp call; a
            // clamp left over from an earlier quad does not count.
            last = -1;
            ++draws;
        }
    }
    // The last draw left -1 here, so a 1 shows that wrap was set after it.
    EXPECT_EQ(last, 1);
    // Without a lower bound the test would also pass on an empty recording. The layout test above
    // looks for 30 quads, and the gauges add their own.
    EXPECT_GE(draws, 30);
}

TEST_F(WeaponPanelDraw, TheGaugesAreClippedByDepthInTheirOrderWithFogOffAroundThem) {
    DrawFrame();
    // Compare functions are 8 always, 7 greater or equal, 4 less or equal; blend factors are 1
    // zero, 2 one, 5 source alpha, 6 inverse source alpha. Source zero with destination one leaves
    // the colours alone, so a shape writes just depth, and the alpha test at 1 keeps its fully
    // transparent texels from writing any. A fill with 7 then passes where the stored depth is no
    // farther than its own.
    const std::vector<std::pair<int, int>> expected = {
        {D3DRENDERSTATE_FOGENABLE, 0},
        // Gauge B's shape: only its depth.
        {D3DRENDERSTATE_ZWRITEENABLE, 1}, {D3DRENDERSTATE_ALPHATESTENABLE, 1}, {D3DRENDERSTATE_ALPHAFUNC, 7},
        {D3DRENDERSTATE_ALPHAREF, 1}, {D3DRENDERSTATE_ZFUNC, 8}, {D3DRENDERSTATE_SRCBLEND, 1},
        {D3DRENDERSTATE_DESTBLEND, 2},
        // Gauge B's fill, where that depth is.
        {D3DRENDERSTATE_ZFUNC, 7}, {D3DRENDERSTATE_SRCBLEND, 5}, {D3DRENDERSTATE_DESTBLEND, 6},
        // Gauge A's shape and gauge B's again, deeper.
        {D3DRENDERSTATE_ZFUNC, 8}, {D3DRENDERSTATE_SRCBLEND, 1}, {D3DRENDERSTATE_DESTBLEND, 2},
        // Gauge A's fill.
        {D3DRENDERSTATE_ZFUNC, 7}, {D3DRENDERSTATE_SRCBLEND, 5}, {D3DRENDERSTATE_DESTBLEND, 6},
        {D3DRENDERSTATE_ZFUNC, 4}, {D3DRENDERSTATE_ZWRITEENABLE, 0}, {D3DRENDERSTATE_ALPHATESTENABLE, 0},
        {D3DRENDERSTATE_FOGENABLE, 1},
    };
    // Other render states may be set in between and are left out; for these eight the calls are
    // kept in order, so a missing, extra or swapped one fails.
    const int watched[] = {D3DRENDERSTATE_FOGENABLE, D3DRENDERSTATE_ZWRITEENABLE, D3DRENDERSTATE_ALPHATESTENABLE,
                           D3DRENDERSTATE_ALPHAFUNC, D3DRENDERSTATE_ALPHAREF,     D3DRENDERSTATE_ZFUNC,
                           D3DRENDERSTATE_SRCBLEND,  D3DRENDERSTATE_DESTBLEND};
    std::vector<std::pair<int, int>> actual;
    for (const std::string& call : fake_.CallsStartingWith("Device.SetRenderState ")) {
        int state = 0, value = 0;
        ASSERT_EQ(std::sscanf(call.c_str(), "Device.SetRenderState %d %d", &state, &value), 2);
        for (int w : watched) {
            if (w == state) actual.emplace_back(state, value);
        }
    }
    EXPECT_EQ(actual, expected);
    // Gauge B's shape is written again at the guard depth after gauge A's.
    int guards = 0;
    // For these vertices rhw is one over the depth, so the first vertex tells at which depth the
    // quad was written. The deeper copy of gauge B's shape makes gauge A's fill fail the depth
    // test there.
    for (const auto& p : fake_.Device()->drawn) {
        if (p.VertexCount(sizeof(TLVertex)) == 4 && std::fabs(p.At<TLVertex>(0).rhw - 1.0f / kGaugeGuardDepth) < 1e-9f) {
            ++guards;
        }
    }
    EXPECT_EQ(guards, 1);
}

// Each row after the first changes one input and expects just the parts that depend on it to go.
// Being unarmed takes away the shells and the HVAP counter, while the air strikes stay.
TEST_F(WeaponPanelDraw, StatesAndValuesHideTheirParts) {
    struct Case {
        const char* what;
        uint32_t vehicleState, airStrikes;
        float marker;
        int32_t armed;
        bool pointer, hasMarker, ammo, strikes;
    } cases[] = {
        {"all shown", 0, 2, 0.5f, 1, true, true, true, true},
        {"vehicle state 3", 3, 2, 0.5f, 1, false, true, true, true},
        {"no marker", 0, 2, kInfinity, 1, true, false, true, true},
        {"unarmed", 0, 2, 0.5f, 0, true, true, false, true},
        {"no air strikes", 0, 0, 0.5f, 1, true, true, true, false},
    };
    for (const Case& c : cases) {
        // The panel is kept from case to case, so the state and the air strikes are set anew each
        // time. Reload 0 and kind 0 leave the strip at rest.
        panel_.SetVehicle(0, c.vehicleState);
        panel_.SetGunState(0.0f, 0, c.airStrikes);
        DrawFrame(0.0f, 0.0f, 0.0f, c.marker, c.armed);
        EXPECT_EQ(DrawnAnywhere(kPointerRegion), c.pointer) << c.what;
        EXPECT_EQ(DrawnAnywhere(kMarkerRegion), c.hasMarker) << c.what;
        EXPECT_EQ(DrawnAnywhere(kBackPlateRegion), c.ammo) << c.what;
        EXPECT_EQ(DrawnAnywhere(kHvapRegion), c.ammo) << c.what;
        EXPECT_EQ(DrawnAnywhere(kAirStrikeRegion), c.strikes) << c.what;
    }
}

// While the gun fires, the strip is drawn at its resting place cut from the
// left, so that it seems to slide into a slot: with g its way still to go,
// the width is 0.125 - (0.1328125 - g) and the left u 0.33203125 - g, plus
// 0.664 for AP, HE and PH, whose strips start there. Where the cut leaves
// no width (the eighth frame of 20 ms, the seventh of 23 ms) none is drawn.
TEST_F(WeaponPanelDraw, AFiringStripIsCutFromTheLeftAsItSlidesIntoItsSlot) {
    // At 20 ms the strip moves 0.015625 a frame, 0.125 after eight frames and past 0.1328125 in
    // the ninth. At 23 ms it moves 0.01796875, about 0.1258 after seven and past the slot in the
    // eighth. cutFrames counts the last frame too, in which no strip is drawn.
    struct Case {
        int32_t kind;
        uint32_t frameMs;
        int cutFrames;  // frames drawn cut before the strip jumps out
    } cases[] = {{0, 20, 8}, {1, 20, 8}, {3, 20, 8}, {2, 23, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.frameMs << " ms");
        // A fresh panel keeps the previous case's slide out of this one. PH gets 5 rounds here,
        // because a kind without rounds shows no strip to measure.
        panel_ = WeaponPanel{};
        panel_.SetRoundCounts(12, 7, 5, 3);
        TheDisplay.frame_time = 20;
        panel_.SetGunState(0.0f, c.kind, 0);
        // Runs the change of shell to its end, so that the shot starts from rest with the wanted
        // kind. For kind 0 nothing has to change and the loop ends at once; a change that never
        // ends stops after 20 frames and fails the assertion below.
        for (int frame = 0; frame < 20 && !(panel_.shownKind == c.kind && panel_.panelState == PanelReady); ++frame) {
            DrawFrame();
            panel_.SetGunState(0.0f, c.kind, 0);
        }
        ASSERT_EQ(panel_.panelState, PanelReady);
        TheDisplay.frame_time = c.frameMs;
        // The reload rising from 0 to 2 is what starts the firing slide.
        panel_.SetGunState(2.0f, c.kind, 0);
        const Region& strip = kShellKinds[c.kind].strip;
        const float kindU = c.kind <= 2 ? 0.664f : 0.0f;
        int frames = 0;
        while (true) {
            DrawFrame();
            // The draw moves the strip before drawing it, so the state is read afterwards. The
            // frame in which the strip jumps out has no cut strip to check.
            if (panel_.panelState != PanelFiring) break;
            ++frames;
            // After the first frame of 20 ms g is 0.1328125 - 0.015625 = 0.1171875, so the width
            // is 0.109375, or 87.5 pixels of 800.
            const float g = panel_.stripX - kStripSlot;
            const float width = 0.125f - (0.1328125f - g);
            std::vector<DrawnQuad> drawn;
            for (const DrawnQuad& q : Quads()) {
                // The left u is left out of the match because the cut moves it; the right u and
                // both v keep the strip's own values.
                if (std::fabs(q.vMin - strip.vT) < 1e-4f && std::fabs(q.vMax - strip.vB) < 1e-4f &&
                    std::fabs(q.uMax - strip.uR) < 1e-4f) {
                    drawn.push_back(q);
                }
            }
            if (!(width > 0.0f)) {
                EXPECT_TRUE(drawn.empty()) << frames;
                continue;
            }
            ASSERT_EQ(drawn.size(), 1u) << frames;
            // The left edge stays at the resting column although stripX moves on: the slide shows
            // in the width and the left u.
            EXPECT_NEAR(drawn[0].left, kStripRest * kWidth, 0.5f) << frames;
            EXPECT_NEAR(drawn[0].right - drawn[0].left, width * kWidth, 0.5f) << frames;
            EXPECT_NEAR(drawn[0].uMin, 0.33203125f - g + kindU, 1e-4f) << frames;
            EXPECT_NEAR(drawn[0].top, kStripY * kHeight, 0.5f) << frames;
            ASSERT_LT(frames, 20);
        }
        EXPECT_EQ(frames, c.cutFrames);
        EXPECT_EQ(panel_.stripX, kStripOut);
    }
}

TEST_F(WeaponPanelDraw, AKindWithoutRoundsShowsNoStripButItsIconAndZeroes) {
    panel_.SetGunState(0.0f, 2, 0);
    // Changing the kind takes the strip out and, with no reload running, straight back to rest; 14
    // frames of 20 ms are enough for both.
    for (int frame = 0; frame < 14; ++frame) DrawFrame();
    ASSERT_EQ(panel_.shownKind, 2);
    ASSERT_EQ(panel_.panelState, PanelReady);
    EXPECT_FALSE(DrawnAnywhere(kShellKinds[2].strip));
    EXPECT_TRUE(Drawn(kShellKinds[2].iconRegion, kShellKinds[2].icon));
    EXPECT_TRUE(Drawn(LargeDigit(0), Large(kLargeTensX, kLargeDigitY)));
    EXPECT_TRUE(Drawn(LargeDigit(0), Large(kLargeUnitsX, kLargeDigitY)));
}

TEST_F(WeaponPanelDraw, PicturesOutsideTheTableAndNonFiniteAnglesDrawNothingOfTheirOwn) {
    panel_.SetVehicle(11, 0);
    // The pointer's angle is not a number and the turret's is infinite, while heading and marker
    // are zero. The ring must still appear: a bad angle drops its own part and not the whole
    // compass.
    DrawFrame(std::nanf(""), 0.0f, INFINITY, 0.0f);
    for (const Silhouette& s : kSilhouettes) EXPECT_FALSE(DrawnAnywhere(s.hull));
    EXPECT_FALSE(DrawnAnywhere(kPointerRegion));
    EXPECT_TRUE(DrawnAnywhere(kCompassRingRegion));
    // A picture inside the table brings the hull back, so the earlier bad number has left nothing
    // behind in the panel.
    panel_.SetVehicle(3, 0);
    DrawFrame();
    EXPECT_TRUE(DrawnAnywhere(kSilhouettes[3].hull));
    // Picture 3 has no turret: only the hull's quad is of its size.
    DrawFrame(0.0f, INFINITY);
    // The ring turns by the heading, the second argument, so an infinite heading leaves it out.
    EXPECT_FALSE(DrawnAnywhere(kCompassRingRegion));
}

}  // namespace
