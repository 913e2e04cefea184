// Where everything of the HUD lies: the screen rectangles of the weapon
// panel (fractions of the viewport, x to the right, y downwards; rotated
// quads give their centre) and the regions of its two images (u, v from
// the top-left). The panel draws from these and the sample images are
// painted from them, so the two cannot drift apart. Constants only.
#pragma once

#include <cstdint>

namespace hud_layout {

// uL, vT, uR, vB of an image.
struct Region {
    float uL, vT, uR, vB;
};

// x, y (top-left, or the centre of a turned quad), width, height.
struct Rect {
    float x, y, width, height;
};

// A turret region whose left u is this has no turret.
constexpr float kNoTurret = 0.9999f;

struct Silhouette {
    Region hull;
    Region turret;
};

constexpr uint32_t kSilhouetteCount = 11;
constexpr Region kNone{kNoTurret, 0.0f, kNoTurret, 0.0f};
// By picture index, regions of Hud01.
constexpr Silhouette kSilhouettes[kSilhouetteCount] = {
    {{0.125f, 0.0f, 0.25f, 0.25f}, {0.0f, 0.0f, 0.125f, 0.25f}},
    {{0.375f, 0.0f, 0.5f, 0.25f}, {0.25f, 0.0f, 0.375f, 0.25f}},
    {{0.625f, 0.0f, 0.75f, 0.25f}, {0.5f, 0.0f, 0.625f, 0.25f}},
    {{0.75f, 0.0f, 0.875f, 0.25f}, kNone},
    {{0.875f, 0.0f, 1.0f, 0.25f}, kNone},
    {{0.0f, 0.25f, 0.125f, 0.5f}, kNone},
    {{0.125f, 0.25f, 0.25f, 0.5f}, kNone},
    {{0.25f, 0.25f, 0.375f, 0.5f}, kNone},
    {{0.5f, 0.25f, 0.625f, 0.5f}, {0.375f, 0.25f, 0.5f, 0.5f}},
    {{0.75f, 0.25f, 0.875f, 0.5f}, {0.625f, 0.25f, 0.75f, 0.5f}},
    {{0.0f, 0.5f, 0.125f, 0.75f}, {0.875f, 0.25f, 1.0f, 0.5f}},
};
constexpr bool HasTurret(const Silhouette& s) { return s.turret.uL != kNoTurret; }

// The shell kinds of the ammunition panel (AP, HE, PH, HVAP), regions of
// Hud01.
struct ShellKindLayout {
    Region strip;
    Rect icon;
    Region iconRegion;
};
constexpr uint32_t kShellKindCount = 4;
constexpr ShellKindLayout kShellKinds[kShellKindCount] = {
    {{0.664f, 0.5f, 1.0f, 0.625f}, {0.9406f, 0.9041f, 0.0375f, 0.0416f}, {0.375f, 0.9218f, 0.4687f, 0.9999f}},
    {{0.664f, 0.625f, 1.0f, 0.75f}, {0.9406f, 0.9041f, 0.0375f, 0.0416f}, {0.4687f, 0.8437f, 0.5624f, 0.9218f}},
    {{0.664f, 0.875f, 1.0f, 1.0f}, {0.9406f, 0.9041f, 0.0375f, 0.0416f}, {0.375f, 0.8437f, 0.4687f, 0.9218f}},
    {{0.0f, 0.875f, 0.3125f, 1.0f}, {0.9406f, 0.9041f, 0.0578f, 0.0416f}, {0.4726f, 0.9218f, 0.6171f, 1.0f}},
};

// --- Digits: ten cells in a row ---
// Large digits of Hud01: u = d * width .. (d + 1) * width.
constexpr float kLargeDigitWidth = 0.0937f;
constexpr float kLargeDigitTop = 0.75f, kLargeDigitBottom = 0.8437f;
// Small digits of Hud02.
constexpr float kSmallDigitWidth = 0.0625f;
constexpr float kSmallDigitTop = 0.8125f, kSmallDigitBottom = 0.875f;
constexpr Region LargeDigit(uint32_t d) {
    return {static_cast<float>(d) * kLargeDigitWidth, kLargeDigitTop, static_cast<float>(d + 1) * kLargeDigitWidth,
            kLargeDigitBottom};
}
constexpr Region SmallDigit(uint32_t d) {
    return {static_cast<float>(d) * kSmallDigitWidth, kSmallDigitTop, static_cast<float>(d + 1) * kSmallDigitWidth,
            kSmallDigitBottom};
}
// The size of a small digit on the screen, and of a large one.
constexpr float kSmallDigitSizeX = 0.025f, kSmallDigitSizeY = 0.0333f;
constexpr float kLargeDigitSizeX = 0.0375f, kLargeDigitSizeY = 0.05f;

// --- The compass corner (top left) ---
constexpr Rect kCompassRing{0.0945313f, 0.113512f, 0.2f, 0.2666f};  // turned, centre
constexpr Region kCompassRingRegion{0.501953f, 0.00195312f, 1.0f, 0.5f};
constexpr Rect kCompassFrame{-0.0062f, -0.02083f, 0.2f, 0.2666f};
constexpr Region kCompassFrameRegion{0.0f, 0.0f, 0.5f, 0.5f};

// The two gauges: one quad size, each moved off the ring's centre by its
// translation (viewport heights) and turned about that centre.
constexpr Rect kGauge{0.0945f, 0.1135f, 0.05f, 0.1666f};
constexpr float kGaugeATranslation = 0.08428125f;
constexpr float kGaugeBTranslation = -0.08428125f;
constexpr Region kGaugeARegion{0.25f, 0.5f, 0.375f, 0.80859f};
constexpr Region kGaugeBRegion{0.375f, 0.5f, 0.5f, 0.80859f};
// Radians per gauge unit; gauge B turns the other way.
constexpr float kGaugeRadiansPerUnit = 0.017051866f;
// Units a second the gauges ease by.
constexpr float kGaugeEaseRate = 50.0f;

constexpr Rect kGaugeCapA{0.0265f, 0.002f, 0.05f, 0.0666f};
constexpr Region kGaugeCapARegion{0.0f, 0.5f, 0.125f, 0.625f};
constexpr Rect kGaugeCapB{0.1171f, 0.002f, 0.05f, 0.0666f};
constexpr Region kGaugeCapBRegion{0.125f, 0.5f, 0.25f, 0.625f};

// The view pointer and the objective marker ride the ring.
constexpr Rect kRingMark{0.0945f, 0.1135f, 0.025f, 0.0333f};
constexpr float kPointerTranslation = -0.069f;
constexpr Region kPointerRegion{0.0f, 0.6875f, 0.0625f, 0.75f};
constexpr float kMarkerTranslation = -0.082f;
constexpr Region kMarkerRegion{0.0f, 0.625f, 0.0625f, 0.6875f};

constexpr Rect kSilhouette{0.0953f, 0.1124f, 0.05f, 0.1333f};  // turned, centre

constexpr Rect kClockBack{0.0468f, 0.1791f, 0.1f, 0.0666f};
constexpr Region kClockBackRegion{0.0f, 0.875f, 0.25f, 1.0f};
constexpr Rect kClockColon{0.0828f, 0.1958f, 0.025f, 0.0333f};
constexpr Region kClockColonRegion{0.625f, 0.8125f, 0.6875f, 0.875f};
constexpr float kClockDigitY = 0.1958f;
constexpr float kClockMinuteTensX = 0.0609f, kClockMinuteUnitsX = 0.0718f;
constexpr float kClockSecondTensX = 0.0937f, kClockSecondUnitsX = 0.1046f;

// --- The ammunition corner (bottom right) ---
constexpr Rect kBackPlate{0.8031f, 0.8625f, 0.2f, 0.1333f};
constexpr Region kBackPlateRegion{0.5f, 0.5f, 1.0f, 0.75f};
constexpr Rect kFrontFrame{0.8031f, 0.8625f, 0.1f, 0.1333f};
constexpr Region kFrontFrameRegion{0.75f, 0.75f, 1.0f, 1.0f};
constexpr float kStripWidth = 0.125f, kStripHeight = 0.0666f;
constexpr float kStripY = 0.8875f;
constexpr float kStripRest = 0.86875f;
constexpr float kStripOut = 1.015625f;
constexpr float kStripSlot = 0.7359375f;  // where a firing strip has left its slot
constexpr float kStripSlideRate = 0.78125f;
constexpr float kStripReturnDistance = 0.146875f;
constexpr float kStripCutWidth = 0.1328125f;
constexpr float kStripCutU = 0.33203125f;
constexpr float kStripKindU = 0.664f;  // added to the cut u of AP, HE and PH
constexpr float kLargeTensX = 0.8906f, kLargeUnitsX = 0.9109f, kLargeDigitY = 0.8958f;
constexpr float kSmallCountY = 0.9604f;
// Tens and units x of the AP, HE and PH counts.
constexpr float kSmallCountX[3][2] = {{0.864f, 0.875f}, {0.9062f, 0.9171f}, {0.95f, 0.9609f}};

// --- The counters at the bottom ---
constexpr Rect kAirStrikeIcon{0.00625f, 0.9166f, 0.0625f, 0.0833f};
constexpr Region kAirStrikeRegion{0.1875f, 0.496f, 0.3906f, 0.6835f};
constexpr float kAirStrikeDigitX = 0.04031f, kCounterDigitY = 0.95f;
constexpr Rect kHvapIcon{0.7437f, 0.9166f, 0.0625f, 0.0833f};
constexpr Region kHvapRegion{0.3906f, 0.5039f, 0.5859f, 0.7012f};
constexpr float kHvapDigitX = 0.8f;

// Every HUD quad's colour and depth unless told otherwise; the depth of
// gauge B's shape when it is written again to keep gauge A's fill out.
constexpr uint32_t kHudColour = 0xFFFFFFFFu;
constexpr float kHudDepth = 16.0f;
constexpr float kGaugeGuardDepth = 15999.0f;

// The images' size.
constexpr uint32_t kImageSize = 512;

}  // namespace hud_layout
