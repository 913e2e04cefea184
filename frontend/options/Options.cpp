// Stand-ins for the options and key bindings, the smallest bodies that keep
// the option pages working. The real ones read and write section "KQ" of
// "./conf.ini", step the resolution and depth rows through the available
// modes, send the presets' custom values to their ends, apply the music
// volume at once, tie the basic video presets to the detailed values, reset
// each page to its defaults and the key bindings to theirs.
#include "frontend/options/Options.h"

#include <cstdio>

namespace {

struct RowRange {
    int32_t OptionValues::*value;
    int32_t minimum;
    int32_t maximum;
};

// The value each row changes and its range in the menu.
RowRange RangeOf(OptionRow row) {
    switch (row) {
        case RowResolution: return {&OptionValues::ResolutionIndex, 0, 5};
        case RowColourDepth: return {&OptionValues::ColourDepthIndex, 0, 1};
        case RowTextureDepth: return {&OptionValues::TextureDepthIndex, 0, 1};
        case RowTextureDetail: return {&OptionValues::TextureDetail, 0, 5};
        case RowDetail3D: return {&OptionValues::Detail3D, 0, 3};
        case RowShadows: return {&OptionValues::Shadows, 0, 4};
        case RowAtmosphere: return {&OptionValues::Atmospheric, 0, 1};
        case RowGenericTextures: return {&OptionValues::GenericTextureDetail, 0, 2};
        case RowTerrainTextures: return {&OptionValues::TerrainTextureDetail, 0, 2};
        case RowTreeTextures: return {&OptionValues::TreeTextureDetail, 0, 2};
        case RowOtherTextures: return {&OptionValues::OtherTextures, 0, 2};
        case RowTerrain3D: return {&OptionValues::TerrainDetail3D, 0, 2};
        case RowVehicle3D: return {&OptionValues::VehiclesDetail3D, 0, 2};
        case RowOther3D: return {&OptionValues::Other3D, 0, 2};
        case RowVehicleShadowRange: return {&OptionValues::ShadowVisibility, 0, 3};
        case RowObjectShadowRange: return {&OptionValues::ShadowVisibility2, 0, 3};
        case RowHardwareTnL: return {&OptionValues::HWTnL, 0, 1};
        case RowFiltering: return {&OptionValues::TextureFiltering, 0, 2};
        case RowMipmapping: return {&OptionValues::MipMapping, 0, 1};
        case RowMusicVolume: return {&OptionValues::MusicVolume, 0, 10};
        case RowEffectsVolume: return {&OptionValues::FxVolume, 0, 10};
        case RowAmbientVolume: return {&OptionValues::EnvironmentSound, 0, 10};
        case RowInvertMouse: return {&OptionValues::InvertMouse, 0, 1};
        case RowHorizontalSensitivity: return {&OptionValues::MouseSensitivityX, 0, 10};
        case RowVerticalSensitivity: return {&OptionValues::MouseSensitivityY, 0, 10};
        case RowDifficulty: return {&OptionValues::Difficulty, 0, 2};
        case RowAimingGhost: return {&OptionValues::VirtualGun, 0, 1};
        case RowAutomaticShellChange: return {&OptionValues::AutomaticShellChange, 0, 1};
        case RowFreeTurretRotation: return {&OptionValues::FreeTurretRotation, 0, 1};
        case RowCrosshair: return {&OptionValues::Crosshair, 1, 7};
        case OptionRowCount: break;
    }
    return {nullptr, 0, 0};
}

}  // namespace

// Stand-in: one step inside the row's range (the real rule skips
// unavailable modes and leaves "CUSTOM" presets for their ends).
void MenuSession::ChangeOption(OptionRow row, int32_t direction) {
    const RowRange range = RangeOf(row);
    if (!range.value) return;
    int32_t& value = Options.*range.value;
    const int32_t changed = value + (direction < 0 ? -1 : 1);
    if (changed >= range.minimum && changed <= range.maximum) value = changed;
}

// Stand-in: the value as a number (the real captions are words such as
// "LOW" or "ON", and the resolution as "640X480").
std::string OptionCaption(OptionRow row, const OptionValues& values) {
    const RowRange range = RangeOf(row);
    if (!range.value) return std::string();
    char text[16];
    std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(values.*range.value));
    return text;
}

// Stand-ins: the presets are not tied yet, nothing is written, and the
// defaults buttons change nothing.
void ApplyVideoPresets(OptionValues&) {}
void DeriveVideoPresets(OptionValues&) {}
void MenuSession::SaveOptions() {}
void MenuSession::ResetVideoOptions() {}
void MenuSession::ResetAudioOptions() {}
void MenuSession::ResetMouseOptions() {}
void MenuSession::ResetGameOptions() {}
void MenuSession::ResetKeyBindings() {}

// Stand-ins: the session keeps the values it starts with, and the key page
// shows nothing. The real ones read section "KQ" and the bindings of
// "DEFKEYS" of "./conf.ini", and draw and run the redefine-keys page.
void MenuSession::LoadOptions() {}
void MenuSession::LoadKeyBindings() {}
void MenuSession::RunKeyPage() {}
