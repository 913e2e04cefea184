/*
 * Decides how each option row changes its value and how that value reads in its box. A table
 * lookup gives a row its member of OptionValues, its range and its captions; the change and
 * caption functions first deal with the rows that need their own treatment, then use the table for
 * the rest. Two further functions carry values in opposite directions between the three presets
 * and the detailed fields, so the one called last decides which side wins. No state is kept here:
 * the values come in from the caller, and a new music volume is also sent to the mixer.
 */
#include "frontend/options/OptionRules.h"

#include <algorithm>
#include <cstdio>

#include "frontend/options/OptionValues.h"

namespace {

// The generic value, then the terrain, tree and other texture values, of
// each texture preset.
struct TexturePreset {
    // Both numbers use the 0..2 scale of the detailed rows (LOW, MEDIUM, HIGH).
    int32_t generic;
    int32_t others;
};
// Indexed by TextureDetail, so "CUSTOM" (5) has no entry and must be ruled out before a lookup. No
// two pairs are equal, which lets DeriveVideoPresets find one preset at most.
constexpr TexturePreset kTexturePresets[kTextureDetailCustom] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}};

// What a row changes, its range in the menu and its captions (null: the
// number itself).
struct RowRule {
    // Null marks a row without a rule; callers test it before they use it on an OptionValues.
    int32_t OptionValues::*value;
    int32_t minimum;
    int32_t maximum;
    // Indexed by value - minimum, so a table needs maximum - minimum + 1 entries.
    const char* const* captions;  // minimum .. maximum
};

constexpr const char* kOffOn[] = {"OFF", "ON"};
constexpr const char* kLowMediumHigh[] = {"LOW", "MEDIUM", "HIGH"};
constexpr const char* kShadowRanges[] = {"OFF", "LOW", "MEDIUM", "HIGH"};
// The order follows kTexturePresets: preset 3, {2, 1}, is "NORMAL", and index 5 must stay "CUSTOM"
// to agree with kTextureDetailCustom.
constexpr const char* kTextureDetails[] = {"LOWEST", "LOW", "MEDIUM", "NORMAL", "HIGH", "CUSTOM"};
constexpr const char* kDetails3D[] = {"LOW", "MEDIUM", "HIGH", "CUSTOM"};
constexpr const char* kShadowPresets[] = {"OFF", "LOW", "MEDIUM", "HIGH", "CUSTOM"};
constexpr const char* kFilterings[] = {"POINT", "BILINEAR", "TRILINEAR"};
constexpr const char* kDifficulties[] = {"EASY", "NORMAL", "HARD"};

// A row's maximum and its caption table must be changed together, since OptionCaption trusts the
// range when it indexes the table.
RowRule RuleOf(OptionRow row) {
    switch (row) {
        case RowResolution: return {&OptionValues::ResolutionIndex, 0, 5, nullptr};
        case RowColourDepth: return {&OptionValues::ColourDepthIndex, 0, 1, nullptr};
        case RowTextureDepth: return {&OptionValues::TextureDepthIndex, 0, 1, nullptr};
        case RowTextureDetail: return {&OptionValues::TextureDetail, 0, 5, kTextureDetails};
        case RowDetail3D: return {&OptionValues::Detail3D, 0, 3, kDetails3D};
        case RowShadows: return {&OptionValues::Shadows, 0, 4, kShadowPresets};
        case RowAtmosphere: return {&OptionValues::Atmospheric, 0, 1, kOffOn};
        case RowGenericTextures: return {&OptionValues::GenericTextureDetail, 0, 2, kLowMediumHigh};
        case RowTerrainTextures: return {&OptionValues::TerrainTextureDetail, 0, 2, kLowMediumHigh};
        case RowTreeTextures: return {&OptionValues::TreeTextureDetail, 0, 2, kLowMediumHigh};
        case RowOtherTextures: return {&OptionValues::OtherTextures, 0, 2, kLowMediumHigh};
        case RowTerrain3D: return {&OptionValues::TerrainDetail3D, 0, 2, kLowMediumHigh};
        case RowVehicle3D: return {&OptionValues::VehiclesDetail3D, 0, 2, kLowMediumHigh};
        case RowOther3D: return {&OptionValues::Other3D, 0, 2, kLowMediumHigh};
        case RowVehicleShadowRange: return {&OptionValues::ShadowVisibility, 0, 3, kShadowRanges};
        case RowObjectShadowRange: return {&OptionValues::ShadowVisibility2, 0, 3, kShadowRanges};
        case RowHardwareTnL: return {&OptionValues::HWTnL, 0, 1, kOffOn};
        case RowFiltering: return {&OptionValues::TextureFiltering, 0, 2, kFilterings};
        case RowMipmapping: return {&OptionValues::MipMapping, 0, 1, kOffOn};
        case RowMusicVolume: return {&OptionValues::MusicVolume, 0, 10, nullptr};
        case RowEffectsVolume: return {&OptionValues::FxVolume, 0, 10, nullptr};
        case RowAmbientVolume: return {&OptionValues::EnvironmentSound, 0, 10, nullptr};
        case RowInvertMouse: return {&OptionValues::InvertMouse, 0, 1, kOffOn};
        case RowHorizontalSensitivity: return {&OptionValues::MouseSensitivityX, 0, 10, nullptr};
        case RowVerticalSensitivity: return {&OptionValues::MouseSensitivityY, 0, 10, nullptr};
        case RowDifficulty: return {&OptionValues::Difficulty, 0, 2, kDifficulties};
        case RowAimingGhost: return {&OptionValues::VirtualGun, 0, 1, kOffOn};
        case RowAutomaticShellChange: return {&OptionValues::AutomaticShellChange, 0, 1, kOffOn};
        case RowFreeTurretRotation: return {&OptionValues::FreeTurretRotation, 0, 1, kOffOn};
        // The one range that starts at 1, so the left arrow stops at 1 and not at 0.
        case RowCrosshair: return {&OptionValues::Crosshair, 1, 7, nullptr};
        case OptionRowCount: break;
    }
    return {nullptr, 0, 0, nullptr};
}

// One step inside [minimum, maximum], whatever the value was: a hand-edited
// value out of range comes back into it, and no step overflows.
int32_t Step(int32_t value, int32_t direction, int32_t minimum, int32_t maximum) {
    // With a range of 0..10, a value of 50 stepped left becomes 49 and is then clamped to 10; -7
    // stepped right becomes -6 and is clamped to 0. A direction of 0 counts as right.
    int64_t changed = static_cast<int64_t>(value) + (direction < 0 ? -1 : 1);
    if (changed < minimum) changed = minimum;
    if (changed > maximum) changed = maximum;
    return static_cast<int32_t>(changed);
}

// "CUSTOM" goes to the left end or the top preset; any other value steps
// among the presets.
int32_t StepPreset(int32_t value, int32_t direction, int32_t custom) {
    // For texture detail (custom 5), left from "CUSTOM" gives 0 and right gives 4. Right from 4
    // stays at 4, so the arrows can leave "CUSTOM" but cannot return to it.
    if (value == custom) return direction < 0 ? 0 : custom - 1;
    return Step(value, direction, 0, custom - 1);
}

// Both indexes may come from outside the table, so they are checked before it is read; an index
// out of range counts as a mode not offered.
bool Available(const DisplayModeAvailability& modes, int32_t resolution, int32_t depth) {
    if (resolution < 0 || resolution >= static_cast<int32_t>(kMenuResolutionCount)) return false;
    if (depth < 0 || depth >= static_cast<int32_t>(kMenuDepthCount)) return false;
    return modes[resolution][depth] != 0;
}

// The nearest lower or higher resolution offered at the current colour
// depth; the current one when there is none.
int32_t StepResolution(const OptionValues& v, int32_t direction, const DisplayModeAvailability& modes) {
    constexpr auto kCount = static_cast<int32_t>(kMenuResolutionCount);
    const int32_t current = v.ResolutionIndex;
    if (direction < 0) {
        // An index above the table starts the search at the last entry. From 3, with 2 not offered
        // at this depth, the search goes on to 1 and then 0.
        for (int32_t i = (current > kCount ? kCount : current) - 1; i >= 0; --i) {
            if (Available(modes, i, v.ColourDepthIndex)) return i;
        }
    } else {
        // A negative index starts the search at 0.
        for (int32_t i = (current < -1 ? -1 : current) + 1; i < kCount; ++i) {
            if (Available(modes, i, v.ColourDepthIndex)) return i;
        }
    }
    // The search does not wrap round: at the last offered mode the arrow leaves the row as it is.
    return current;
}

// Meant for values that are not negative; OptionCaption clamps to the row's range first, and
// sixteen characters hold the ten digits of the largest value.
std::string Number(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(value));
    return text;
}

// The height is worked out from the width as 4:3, dividing first: 640 / 4 * 3 is 480, giving
// "640X480".
std::string ResolutionCaption(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(kMenuResolutionCount)) return std::string();
    const auto width = static_cast<unsigned>(DisplayModeWidths[index]);
    char text[32];
    std::snprintf(text, sizeof(text), "%u%s%u", width, "X", width / 4 * 3);
    return text;
}

std::string DepthCaption(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(kMenuDepthCount)) return std::string();
    return Number(DisplayModeDepths[index]);
}

}  // namespace

// The rows with their own case return early; the others take a plain clamped step. Only the
// resolution and colour depth rows look at the modes.
void ChangeOptionValue(OptionValues& values, OptionRow row, int32_t direction, const DisplayModeAvailability& modes) {
    switch (row) {
        case RowResolution: values.ResolutionIndex = StepResolution(values, direction, modes); return;
        case RowColourDepth: {
            // With two depths the arrow names the index itself: left is 0, right is 1.
            const int32_t depth = direction < 0 ? 0 : 1;
            // A depth not offered at the current resolution is refused; the resolution is not
            // moved to suit it.
            if (Available(modes, values.ResolutionIndex, depth)) values.ColourDepthIndex = depth;
            return;
        }
        case RowTextureDepth: values.TextureDepthIndex = direction < 0 ? 0 : 1; return;
        // The preset rows change only the preset; the detailed values follow when
        // ApplyVideoPresets is called.
        case RowTextureDetail:
            values.TextureDetail = StepPreset(values.TextureDetail, direction, kTextureDetailCustom);
            return;
        case RowDetail3D: values.Detail3D = StepPreset(values.Detail3D, direction, kDetail3DCustom); return;
        case RowShadows: values.Shadows = StepPreset(values.Shadows, direction, kShadowsCustom); return;
        default: break;
    }
    const RowRule rule = RuleOf(row);
    if (!rule.value) return;
    // A reference, so that the step below writes into the caller's values.
    int32_t& value = values.*rule.value;
    value = Step(value, direction, rule.minimum, rule.maximum);
    // Sent after the clamp, and also when the step left the volume at its end.
    if (row == RowMusicVolume) ApplyMusicVolume(value);
}

// The resolution and depth rows come first because they hold indexes, and the general path would
// show the bare index instead of the mode.
std::string OptionCaption(OptionRow row, const OptionValues& values) {
    switch (row) {
        case RowResolution: return ResolutionCaption(values.ResolutionIndex);
        case RowColourDepth: return DepthCaption(values.ColourDepthIndex);
        case RowTextureDepth: return DepthCaption(values.TextureDepthIndex);
        case RowCrosshair: return std::string();
        default: break;
    }
    const RowRule rule = RuleOf(row);
    if (!rule.value) return std::string();
    const int32_t value = values.*rule.value;
    // A hand-edited number out of its row's range is shown as the range's
    // nearer end, where either arrow of the row brings it: "%u" of -1 would
    // be ten digits, wider than the box. The value itself stays as the file
    // holds it until the row is changed.
    if (!rule.captions) return Number(std::clamp(value, rule.minimum, rule.maximum));
    // Guards the table read below; a worded row out of range shows nothing, unlike a numeric one.
    if (value < rule.minimum || value > rule.maximum) return std::string();
    return rule.captions[value - rule.minimum];
}

// The three presets are handled independently, so one at "CUSTOM" does not hold back the others.
void ApplyVideoPresets(OptionValues& v) {
    if (v.Detail3D >= 0 && v.Detail3D < kDetail3DCustom) {
        v.TerrainDetail3D = v.VehiclesDetail3D = v.Other3D = v.Detail3D;
    }
    if (v.TextureDetail >= 0 && v.TextureDetail < kTextureDetailCustom) {
        // Preset 3 gives generic textures 2 and the terrain, tree and other textures 1.
        const TexturePreset& preset = kTexturePresets[v.TextureDetail];
        v.GenericTextureDetail = preset.generic;
        v.TerrainTextureDetail = v.TreeTextureDetail = v.OtherTextures = preset.others;
    }
    if (v.Shadows >= 0 && v.Shadows < kShadowsCustom) {
        // ShadowLevel3 and ShadowLevel4 have no row of their own, but DeriveVideoPresets compares
        // all four levels, so they must be set together.
        v.ShadowVisibility = v.ShadowVisibility2 = v.ShadowLevel3 = v.ShadowLevel4 = v.Shadows;
    }
}

void DeriveVideoPresets(OptionValues& v) {
    // "CUSTOM" stands unless a preset matches below.
    v.TextureDetail = kTextureDetailCustom;
    if (v.TerrainTextureDetail == v.TreeTextureDetail && v.TreeTextureDetail == v.OtherTextures) {
        for (int32_t k = 0; k < kTextureDetailCustom; ++k) {
            // Generic 2 with the others at 1 gives preset 3; generic 0 with the others at 1 is in
            // no pair and stays "CUSTOM".
            if (kTexturePresets[k].generic == v.GenericTextureDetail && kTexturePresets[k].others == v.OtherTextures) {
                v.TextureDetail = k;
            }
        }
    }
    const bool same_3d = v.TerrainDetail3D == v.VehiclesDetail3D && v.VehiclesDetail3D == v.Other3D;
    // Once the three are equal, one of them speaks for all. Equal values outside 0..2 also give
    // "CUSTOM", so the preset never leaves its own range.
    v.Detail3D = same_3d && v.Other3D >= 0 && v.Other3D < kDetail3DCustom ? v.Other3D : kDetail3DCustom;
    const bool same_shadows = v.ShadowVisibility == v.ShadowVisibility2 && v.ShadowVisibility2 == v.ShadowLevel3 &&
                              v.ShadowLevel3 == v.ShadowLevel4;
    v.Shadows = same_shadows && v.ShadowLevel4 >= 0 && v.ShadowLevel4 < kShadowsCustom ? v.ShadowLevel4 : kShadowsCustom;
}

// Supplies the session's own values and the front end's table of display modes to the shared rule.
void MenuSession::ChangeOption(OptionRow row, int32_t direction) {
    ChangeOptionValue(Options, row, direction, FrontEnd.DisplayModeTable);
}
