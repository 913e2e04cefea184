/*
 * Turns the stored state of the vehicle, gun, gauges and clock into textured screen quads laid
 * over the 3D view. The setters only record values, and SetGauges also eases them by the frame
 * time; Draw then reads them, so they should be called before it in a frame. The ammunition strip
 * is a small state machine shared by two methods: SetGunState starts a firing or changing slide,
 * and DrawAmmoPanel moves the strip, ends the slide and clears the busy flag. Placement and image
 * regions come from the layout constants, and the quads go through two helpers that set the
 * texture and its addressing.
 */
#include "battle/mission/hud/WeaponPanel.h"

#include <algorithm>
#include <cmath>

#include "battle/mission/hud/HudLayout.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/text/FlatPrimitives.h"

WeaponPanel* TheWeaponPanel = nullptr;

using namespace hud_layout;

namespace {

// These two are Direct3D's texture address modes for wrap and clamp.
constexpr uint32_t kAddressWrap = 1;
constexpr uint32_t kAddressClamp = 3;
constexpr double kDegreesPerRadian = 57.29577951308232;
// The counts' and the clock's largest shown values: two digits each.
constexpr int32_t kLargestCount = 99;
// 5999 seconds, the last value that two minute digits and two second digits can show.
constexpr int32_t kLargestClock = 99 * 60 + 59;
constexpr uint32_t kLargestSingleDigit = 9;

// A turn in degrees brought into [0, 360), in radians.
float WrappedTurn(double degrees) {
    // fmod keeps the sign of its first argument, so -90 stays -90 here and the next line makes it
    // 270. An infinite or NaN input comes out as NaN, which is why the callers test the result
    // with isfinite before drawing.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    return static_cast<float>(wrapped / kDegreesPerRadian);
}

// The slide back lasts as long as the reload; no reload, no slide.
float SlideSpeedFor(float reload) { return reload > 0.0f ? kStripReturnDistance / reload : 0.0f; }

// The frame time is in milliseconds; 20 gives 0.02 seconds.
float FrameSeconds() { return static_cast<float>(GetFrameTime()) * 0.001f; }

// The offset is set before the rotation so that a shape moved off the centre travels round it, as
// the ring's marks and the gauge fills need. With a zero offset the quad just spins in place.
Transform2D TurnAbout(float tx, float ty, float angle) {
    Transform2D t;
    t.SetIdentity();
    t.Translate(tx, ty);
    t.Rotate(angle);
    return t;
}

void DrawQuad(IDirectDrawSurface7* texture, const Rect& r, const Region& g, float depth = kHudDepth) {
    DrawHudQuad(texture, r.x, r.y, r.width, r.height, g.uL, g.vT, g.uR, g.vB, kHudColour, depth);
}

void DrawTurned(IDirectDrawSurface7* texture, const Transform2D& t, const Rect& r, const Region& g,
                float depth = kHudDepth) {
    DrawRotatedHudQuad(texture, t, r.x, r.y, r.width, r.height, g.uL, g.vT, g.uR, g.vB, kHudColour, depth);
}

void DrawSmallDigit(IDirectDrawSurface7* texture, float x, float y, uint32_t digit) {
    DrawQuad(texture, {x, y, kSmallDigitSizeX, kSmallDigitSizeY}, SmallDigit(digit));
}

void DrawLargeDigit(IDirectDrawSurface7* texture, float x, float y, uint32_t digit) {
    DrawQuad(texture, {x, y, kLargeDigitSizeX, kLargeDigitSizeY}, LargeDigit(digit));
}

// The corners run top left, top right, bottom left, bottom right: even indices take the left u,
// the first two the top v.
ScreenQuad MakeQuad(float x, float y, float width, float height, float uL, float vT, float uR, float vB,
                    float depth) {
    ScreenQuad quad{};
    quad.x = x;
    quad.y = y;
    quad.width = width;
    quad.height = height;
    quad.depth = depth;
    quad.u[0] = quad.u[2] = uL;
    quad.u[1] = quad.u[3] = uR;
    quad.v[0] = quad.v[1] = vT;
    quad.v[2] = quad.v[3] = vB;
    return quad;
}

}  // namespace

// Clamping keeps filtering at an image's border from picking up texels of the opposite edge, which
// matters for regions that reach 0 or 1. Wrap is put back because later drawing shares the stage's
// state.
void DrawHudQuad(IDirectDrawSurface7* texture, float x, float y, float width, float height, float uL, float vT,
                 float uR, float vB, uint32_t colour, float depth) {
    SetTexture(texture, 0);
    SetTextureAddress(0, kAddressClamp);
    DrawScreenQuad(MakeQuad(x, y, width, height, uL, vT, uR, vB, depth), colour);
    SetTextureAddress(0, kAddressWrap);
}

void DrawRotatedHudQuad(IDirectDrawSurface7* texture, const Transform2D& transform, float x, float y, float width,
                        float height, float uL, float vT, float uR, float vB, uint32_t colour, float depth) {
    SetTexture(texture, 0);
    SetTextureAddress(0, kAddressClamp);
    DrawRotatedScreenQuad(MakeQuad(x, y, width, height, uL, vT, uR, vB, depth), transform, colour);
    SetTextureAddress(0, kAddressWrap);
}

// The -1 in the gauge values means "not set yet" and makes the first SetGauges jump to its target.
// The strip starts at rest in the ready state, so no slide plays before the first shot or shell
// change.
WeaponPanel::WeaponPanel() {
    panelState = PanelReady;
    shownKind = pendingKind = 0;
    airStrikes = 0;
    picture = 0;
    gaugeAngleA = gaugeAngleB = -1.0f;
    gaugeValueA = gaugeValueB = -1.0f;
    stripX = kStripRest;
    stripY = kStripY;
    clock = kHiddenClock;
    busy = 0;
    shellCounts[0] = shellCounts[1] = shellCounts[2] = 0;
}

WeaponPanel::~WeaponPanel() = default;

// Only the pointers are kept. The panel takes no reference and its destructor releases nothing, so
// the surfaces must outlive their use here.
void WeaponPanel::SetTextures(IDirectDrawSurface7* first, IDirectDrawSurface7* second) {
    hud01 = first;
    hud02 = second;
}

void WeaponPanel::SetVehicle(uint32_t newPicture, uint32_t newState) {
    picture = newPicture;
    vehicleState = newState;
}

// The new reload is compared with the stored one, so the store has to come last. Going from 0 to 3
// starts the firing slide; 2.98 on the next frame is lower while busy is set, so it changes
// nothing. A rise restarts the slide even when busy. A different kind keeps requesting the change
// until DrawAmmoPanel makes it the shown kind.
void WeaponPanel::SetGunState(float r, int32_t k, uint32_t s) {
    if (k == shownKind) {
        // A reload that falls (or is over) leaves the strip alone; one that
        // rises means the gun has just fired.
        const bool quiet = (r == 0.0f || busy) && !(r > reload);
        if (!quiet) {
            busy = 1;
            panelState = PanelFiring;
        }
    } else {
        pendingKind = k;
        panelState = PanelChanging;
        busy = 1;
    }
    reload = r;
    airStrikes = s;
}

// The index is the shell kind, in the same order as kShellKinds, because the drawing code looks up
// both with shownKind.
void WeaponPanel::SetRoundCounts(int32_t ap, int32_t he, int32_t ph, int32_t hvap) {
    shellCounts[0] = ap;
    shellCounts[1] = he;
    shellCounts[2] = ph;
    shellCounts[3] = hvap;
}

// At 50 units a second a frame of 0.02 seconds moves a needle by at most 1 unit, and min and max
// stop it exactly on the target instead of swinging past it.
void WeaponPanel::SetGauges(int32_t a, int32_t b) {
    const float step = FrameSeconds() * kGaugeEaseRate;
    const auto ease = [step](float& value, int32_t target) {
        const float goal = static_cast<float>(target);
        if (value == -1.0f) {
            value = goal;
        } else if (value < goal) {
            value = std::min(goal, value + step);
        } else if (value > goal) {
            value = std::max(goal, value - step);
        }
    };
    ease(gaugeValueA, a);
    ease(gaugeValueB, b);
    // A value of 100 leaves the fill unturned, lying exactly on its shape; 0 turns it by about
    // 1.705 radians, or 98 degrees. The negated factor makes the second gauge the mirror image.
    gaugeAngleA = (100.0f - gaugeValueA) * kGaugeRadiansPerUnit;
    gaugeAngleB = (100.0f - gaugeValueB) * -kGaugeRadiansPerUnit;
}

// -1 converts to 0xFFFFFFFF, which is kHiddenClock.
void WeaponPanel::SetClock(int32_t seconds) { clock = static_cast<uint32_t>(seconds); }

// 754 seconds is 12:34 and is stored units first, as 2, 1, 4, 3.
void WeaponPanel::SetClockDigits(int32_t seconds) {
    const int32_t s = std::clamp(seconds, 0, kLargestClock);
    const int32_t minutes = s / 60, rest = s % 60;
    clockDigits[0] = static_cast<uint8_t>(minutes % 10);
    clockDigits[1] = static_cast<uint8_t>(minutes / 10);
    clockDigits[2] = static_cast<uint8_t>(rest % 10);
    clockDigits[3] = static_cast<uint8_t>(rest / 10);
}

void WeaponPanel::SetCountDigits() {
    for (int i = 0; i < 4; ++i) {
        const int32_t c = std::clamp(shellCounts[i], 0, kLargestCount);
        countDigits[i * 2] = static_cast<uint8_t>(c % 10);
        countDigits[i * 2 + 1] = static_cast<uint8_t>(c / 10);
    }
}

// The fills are masked through the depth buffer, so the order of the passes matters: shape B, fill
// B, shape A, guard over B, fill A. Drawing the guard before fill B would hide that fill too.
void WeaponPanel::DrawGauges() {
    const Transform2D shapeB = TurnAbout(kGaugeBTranslation, 0.0f, 0.0f);
    const Transform2D shapeA = TurnAbout(kGaugeATranslation, 0.0f, 0.0f);
    // Only the shape's depth is written where its alpha is set; the turned
    // fill then shows only where that depth is.
    SetRenderSwitch(RenderSwitchDepthWrite, 1);
    // With a reference of 1, fully transparent texels are dropped and write no depth, so the mask
    // follows the drawn outline and not the whole rectangle.
    SetRenderSwitch(RenderSwitchAlphaTest, 1);
    SetAlphaFunc(CompareGreaterEqual);
    SetAlphaRef(1);
    // Passing the depth test unconditionally lets the shape replace whatever depth the 3D view
    // left there. The blend of zero and one leaves the colours as they were.
    SetDepthFunc(CompareAlways);
    SetSrcBlend(BlendZero);
    SetDestBlend(BlendOne);
    DrawTurned(hud02, shapeB, kGauge, kGaugeBRegion);
    // The fill has the same depth as its shape, so it passes on equality; the shape and the fill
    // must keep the same kHudDepth.
    SetDepthFunc(CompareGreaterEqual);
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
    if (std::isfinite(gaugeAngleB)) {
        DrawTurned(hud02, TurnAbout(kGaugeBTranslation, 0.0f, gaugeAngleB), kGauge, kGaugeBRegion);
    }
    SetDepthFunc(CompareAlways);
    SetSrcBlend(BlendZero);
    SetDestBlend(BlendOne);
    DrawTurned(hud02, shapeA, kGauge, kGaugeARegion);
    // Gauge B's shape again, deeper than any fill: gauge A's fill cannot
    // show inside it.
    DrawTurned(hud02, shapeB, kGauge, kGaugeBRegion, kGaugeGuardDepth);
    SetDepthFunc(CompareGreaterEqual);
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
    if (std::isfinite(gaugeAngleA)) {
        DrawTurned(hud02, TurnAbout(kGaugeATranslation, 0.0f, gaugeAngleA), kGauge, kGaugeARegion);
    }
    // The depth test, depth writing and alpha test are set for the quads that follow; the
    // source-alpha blend stays on for them.
    SetDepthFunc(CompareLessEqual);
    SetRenderSwitch(RenderSwitchDepthWrite, 0);
    SetRenderSwitch(RenderSwitchAlphaTest, 0);
}

// Bearings are shown relative to the vehicle's heading, so the hull always points up and the ring
// turns the other way. With a heading of 90 degrees the ring turns to 270, and an objective at 45
// degrees is marked at 315.
void WeaponPanel::Draw(float p, float h, float t, float q, int32_t armed) {
    const double deg = static_cast<double>(h) * kDegreesPerRadian;
    const float ringTurn = WrappedTurn(-deg);
    const float turretTurn = WrappedTurn(static_cast<double>(t) * kDegreesPerRadian - deg);
    const float pointerTurn = WrappedTurn(static_cast<double>(p) * kDegreesPerRadian - deg);
    // Only positive infinity means no marker. NaN or negative infinity gets past this test but is
    // stopped by the isfinite check below.
    const bool hasMarker = !(std::isinf(q) && q > 0.0f);
    const float markerTurn = hasMarker ? WrappedTurn(static_cast<double>(q) * kDegreesPerRadian - deg) : 0.0f;

    if (std::isfinite(ringTurn)) DrawTurned(hud02, TurnAbout(0.0f, 0.0f, ringTurn), kCompassRing, kCompassRingRegion);
    DrawQuad(hud02, kCompassFrame, kCompassFrameRegion);

    SetRenderSwitch(RenderSwitchFog, 0);
    DrawGauges();
    DrawQuad(hud02, kGaugeCapA, kGaugeCapARegion);
    DrawQuad(hud02, kGaugeCapB, kGaugeCapBRegion);
    if (vehicleState != 3 && std::isfinite(pointerTurn)) {
        DrawTurned(hud02, TurnAbout(0.0f, kPointerTranslation, pointerTurn), kRingMark, kPointerRegion);
    }
    if (hasMarker && std::isfinite(markerTurn)) {
        DrawTurned(hud02, TurnAbout(0.0f, kMarkerTranslation, markerTurn), kRingMark, kMarkerRegion);
    }
    // A picture index beyond the table draws neither hull nor turret.
    if (picture < kSilhouetteCount) {
        const Silhouette& s = kSilhouettes[picture];
        DrawTurned(hud01, TurnAbout(0.0f, 0.0f, 0.0f), kSilhouette, s.hull);
        if (HasTurret(s) && std::isfinite(turretTurn)) {
            DrawTurned(hud01, TurnAbout(0.0f, 0.0f, turretTurn), kSilhouette, s.turret);
        }
    }
    if (clock != kHiddenClock) {
        // The clock is unsigned, so the limit keeps the cast from turning negative; SetClockDigits
        // then caps the value at 99:59.
        SetClockDigits(static_cast<int32_t>(std::min<uint32_t>(clock, 0x7FFFFFFFu)));
        DrawQuad(hud02, kClockBack, kClockBackRegion);
        DrawQuad(hud02, kClockColon, kClockColonRegion);
        DrawSmallDigit(hud02, kClockMinuteTensX, kClockDigitY, clockDigits[1]);
        DrawSmallDigit(hud02, kClockMinuteUnitsX, kClockDigitY, clockDigits[0]);
        DrawSmallDigit(hud02, kClockSecondTensX, kClockDigitY, clockDigits[3]);
        DrawSmallDigit(hud02, kClockSecondUnitsX, kClockDigitY, clockDigits[2]);
    }
    // The strip moves only inside this call, so while the vehicle is unarmed a slide stands still
    // and busy is not cleared.
    if (armed) DrawAmmoPanel();
    if (airStrikes != 0) {
        DrawQuad(hud01, kAirStrikeIcon, kAirStrikeRegion);
        DrawSmallDigit(hud02, kAirStrikeDigitX, kCounterDigitY, std::min(airStrikes, kLargestSingleDigit));
    }
    if (shellCounts[3] != 0 && armed) {
        DrawQuad(hud01, kHvapIcon, kHvapRegion);
        const uint32_t hvap = static_cast<uint32_t>(std::clamp(shellCounts[3], 0, 9));
        DrawSmallDigit(hud02, kHvapDigitX, kCounterDigitY, hvap);
    }
    SetRenderSwitch(RenderSwitchFog, 1);
}

// The fallback of 0 is never drawn, since DrawStrip turns down the same invalid kinds.
float WeaponPanel::KindStripU() const {
    const bool valid = shownKind >= 0 && shownKind < static_cast<int32_t>(kShellKindCount);
    return valid ? kShellKinds[shownKind].strip.uL : 0.0f;
}

// The left u is passed in so that the firing slide can cut the strip, while the right edge stays
// that of the kind. A kind with no rounds left shows no strip.
void WeaponPanel::DrawStrip(float x, float width, float uL) {
    if (shownKind < 0 || shownKind >= static_cast<int32_t>(kShellKindCount)) return;
    if (shellCounts[shownKind] <= 0) return;
    const Region& strip = kShellKinds[shownKind].strip;
    DrawHudQuad(hud01, x, stripY, width, kStripHeight, uL, strip.vT, strip.uR, strip.vB, kHudColour, kHudDepth);
}

void WeaponPanel::DrawAmmoPanel() {
    const float seconds = FrameSeconds();
    DrawQuad(hud02, kBackPlate, kBackPlateRegion);
    switch (panelState) {
        case PanelReloading:
            // A finished reload puts the strip at rest at once, whatever distance remains. This
            // also ends a change made with no reload, where slideSpeed is 0.
            if (reload == 0.0f) {
                stripX = kStripRest;
                panelState = PanelReady;
            } else {
                stripX = std::max(kStripRest, stripX - seconds * slideSpeed);
            }
            DrawStrip(stripX, kStripWidth, KindStripU());
            break;
        case PanelReady:
            DrawStrip(stripX, kStripWidth, KindStripU());
            // Clearing busy here lets the next non-zero reload count as a new shot.
            busy = 0;
            break;
        case PanelFiring:
            stripX -= seconds * kStripSlideRate;
            // From rest the strip covers 0.1328125 at 0.78125 a second, so this is reached after
            // about 0.17 seconds. The strip then jumps past the right edge, and its way back is
            // timed by the reload still left.
            if (stripX <= kStripSlot) {
                stripX = kStripOut;
                slideSpeed = SlideSpeedFor(reload);
                panelState = PanelReloading;
            } else {
                // Drawn at rest, cut from the left: it seems to slide out of
                // a slot. Just before the slot the cut leaves nothing (a
                // longer frame would give a width below zero, a mirrored
                // sliver).
                const float g = stripX - kStripSlot;
                // The strips of the first three kinds start at u 0.664 in the image and the fourth
                // at 0, hence the added offset.
                const float u = kStripCutU - g + (shownKind <= 2 ? kStripKindU : 0.0f);
                // This equals g minus 0.0078125: the full 0.125 at rest, and nothing once g is
                // down to 0.0078125.
                const float width = kStripWidth - (kStripCutWidth - g);
                if (width > 0.0f) DrawStrip(kStripRest, width, u);
            }
            break;
        case PanelChanging:
            // The old strip first runs out to 1.015625, beyond the viewport's right edge at 1, so
            // the swap to the pending kind happens out of sight.
            if (stripX < kStripOut) {
                stripX += seconds * kStripSlideRate;
            } else {
                shownKind = pendingKind;
                slideSpeed = SlideSpeedFor(reload);
                panelState = PanelReloading;
            }
            DrawStrip(stripX, kStripWidth, KindStripU());
            break;
        default:
            break;
    }
    // Drawn after the strip so that the frame covers the part sliding beneath it.
    DrawQuad(hud02, kFrontFrame, kFrontFrameRegion);
    // The large and small numbers below read countDigits, so the digits must be refreshed first.
    SetCountDigits();
    if (shownKind >= 0 && shownKind < static_cast<int32_t>(kShellKindCount)) {
        const ShellKindLayout& kind = kShellKinds[shownKind];
        DrawQuad(hud01, kind.icon, kind.iconRegion);
        DrawLargeDigit(hud01, kLargeTensX, kLargeDigitY, countDigits[shownKind * 2 + 1]);
        DrawLargeDigit(hud01, kLargeUnitsX, kLargeDigitY, countDigits[shownKind * 2]);
    }
    // Only the first three kinds have a small count here; Draw shows the fourth as its own
    // counter.
    for (int i = 0; i < 3; ++i) {
        DrawSmallDigit(hud02, kSmallCountX[i][0], kSmallCountY, countDigits[i * 2 + 1]);
        DrawSmallDigit(hud02, kSmallCountX[i][1], kSmallCountY, countDigits[i * 2]);
    }
}
