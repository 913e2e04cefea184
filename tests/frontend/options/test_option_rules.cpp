// The option rows' changes, the video presets and the captions, on option
// values made by the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frontend/options/OptionRules.h"
#include "frontend/options/OptionValues.h"

namespace {

// ChangeOptionValue takes the arrow as a signed step, so the sign alone tells which way a row
// moves.
constexpr int32_t kLeft = -1;
constexpr int32_t kRight = 1;

// Every mode at both depths, but the ones a case takes away.
struct Modes {
    // Indexed as [resolution][depth] with the same indices as ResolutionIndex and
    // ColourDepthIndex. Depth 0 is 16 bits and depth 1 is 32 bits, so table[2][1] stands for 1024
    // x 768 at 32 bits.
    DisplayModeAvailability table;
    // memset fills bytes, not entries, so an entry ends up nonzero whatever its width. Zero is
    // what marks a mode as not offered.
    Modes() { std::memset(table, 1, sizeof table); }
    // Returns the object itself so that calls can be chained on a temporary, as in
    // Modes().Without(1, 0).Without(2, 0). The case table copies the result within the same
    // expression, before the temporary is gone.
    Modes& Without(int32_t resolution, int32_t depth) {
        table[resolution][depth] = 0;
        return *this;
    }
    // Clears one depth at each resolution. The colour depth test then sets a single entry back to
    // 1 to offer just that mode.
    Modes& WithoutDepth(int32_t depth) {
        for (auto& row : table) row[depth] = 0;
        return *this;
    }
};

// One arrow press: the field that value points to is set to start, the arrow is pressed on row,
// and the same field must then hold after. The row and the member pointer have to name the same
// option, because the test looks at no other field.
struct ChangeCase {
    const char* name;
    OptionRow row;
    int32_t OptionValues::*value;
    int32_t start;
    int32_t direction;
    // Held by value, so that each case keeps its own table and taking a mode away in one cannot
    // affect another.
    Modes modes;
    int32_t after;
};

}  // namespace

// Covers the steps that are more than adding one: resolutions that are not offered, leaving
// CUSTOM, and starts outside the row's range. The plain steps between fixed ends are in
// EveryRowStaysInItsRange.
TEST(OptionRules, EachArrowChangesItsRowAsTheRulesSay) {
    // A missing resolution is stepped over: from 0 to the right with 1 and 2 gone gives 3, and
    // with nothing left in that direction the index stays. CUSTOM is not a step on the scale:
    // texture 5 goes left to 0 and right to 4, the two ends of the real presets. Other stray
    // starts are pulled into range: difficulty 5 to the left gives 2, not 4, and texture 7 to the
    // left gives 4. The INT32_MAX and INT32_MIN starts need a step that does not overflow before
    // it is limited.
    const ChangeCase cases[] = {
        {"resolution right, 1600 not offered", RowResolution, &OptionValues::ResolutionIndex, 4, kRight,
         Modes().Without(5, 0), 4},
        {"resolution right, 1600 offered", RowResolution, &OptionValues::ResolutionIndex, 4, kRight, Modes(), 5},
        {"resolution left skips 800", RowResolution, &OptionValues::ResolutionIndex, 2, kLeft,
         Modes().Without(1, 0), 0},
        {"resolution left, none lower", RowResolution, &OptionValues::ResolutionIndex, 2, kLeft,
         Modes().Without(1, 0).Without(0, 0), 2},
        {"resolution right skips two", RowResolution, &OptionValues::ResolutionIndex, 0, kRight,
         Modes().Without(1, 0).Without(2, 0), 3},
        {"resolution at the other depth does not count", RowResolution, &OptionValues::ResolutionIndex, 0, kRight,
         Modes().Without(1, 0).Without(2, 0).Without(3, 0).Without(4, 0).Without(5, 0), 0},
        {"resolution at 0 left", RowResolution, &OptionValues::ResolutionIndex, 0, kLeft, Modes(), 0},
        {"resolution at 5 right", RowResolution, &OptionValues::ResolutionIndex, 5, kRight, Modes(), 5},
        {"colour depth right without 32-bit modes", RowColourDepth, &OptionValues::ColourDepthIndex, 0, kRight,
         Modes().WithoutDepth(1), 0},
        {"colour depth left to 16", RowColourDepth, &OptionValues::ColourDepthIndex, 1, kLeft, Modes(), 0},
        {"colour depth left, 16 not at this width", RowColourDepth, &OptionValues::ColourDepthIndex, 1, kLeft,
         Modes().Without(0, 0), 1},
        {"texture depth right whatever is offered", RowTextureDepth, &OptionValues::TextureDepthIndex, 0, kRight,
         Modes().WithoutDepth(1), 1},
        {"texture depth left", RowTextureDepth, &OptionValues::TextureDepthIndex, 1, kLeft, Modes(), 0},
        {"texture CUSTOM left", RowTextureDetail, &OptionValues::TextureDetail, 5, kLeft, Modes(), 0},
        {"texture CUSTOM right", RowTextureDetail, &OptionValues::TextureDetail, 5, kRight, Modes(), 4},
        {"texture at 4 right", RowTextureDetail, &OptionValues::TextureDetail, 4, kRight, Modes(), 4},
        {"texture at 0 left", RowTextureDetail, &OptionValues::TextureDetail, 0, kLeft, Modes(), 0},
        {"texture at 7 left", RowTextureDetail, &OptionValues::TextureDetail, 7, kLeft, Modes(), 4},
        {"3D CUSTOM left", RowDetail3D, &OptionValues::Detail3D, 3, kLeft, Modes(), 0},
        {"3D CUSTOM right", RowDetail3D, &OptionValues::Detail3D, 3, kRight, Modes(), 2},
        {"3D at 2 right", RowDetail3D, &OptionValues::Detail3D, 2, kRight, Modes(), 2},
        {"shadows CUSTOM left", RowShadows, &OptionValues::Shadows, 4, kLeft, Modes(), 0},
        {"shadows CUSTOM right", RowShadows, &OptionValues::Shadows, 4, kRight, Modes(), 3},
        {"shadows at 3 right", RowShadows, &OptionValues::Shadows, 3, kRight, Modes(), 3},
        {"shadows at 1 left", RowShadows, &OptionValues::Shadows, 1, kLeft, Modes(), 0},
        {"difficulty 5 left", RowDifficulty, &OptionValues::Difficulty, 5, kLeft, Modes(), 2},
        {"difficulty 5 right", RowDifficulty, &OptionValues::Difficulty, 5, kRight, Modes(), 2},
        {"difficulty -1 left", RowDifficulty, &OptionValues::Difficulty, -1, kLeft, Modes(), 0},
        {"difficulty at its largest value right", RowDifficulty, &OptionValues::Difficulty, INT32_MAX, kRight,
         Modes(), 2},
        {"volume at its smallest value left", RowEffectsVolume, &OptionValues::FxVolume, INT32_MIN, kLeft, Modes(),
         0},
        {"crosshair 0 right", RowCrosshair, &OptionValues::Crosshair, 0, kRight, Modes(), 1},
        {"crosshair 1 left", RowCrosshair, &OptionValues::Crosshair, 1, kLeft, Modes(), 1},
        {"crosshair 7 right", RowCrosshair, &OptionValues::Crosshair, 7, kRight, Modes(), 7},
        {"crosshair 3 right", RowCrosshair, &OptionValues::Crosshair, 3, kRight, Modes(), 4},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults have ResolutionIndex 0 and ColourDepthIndex 0. The resolution cases
        // therefore depend on the 16-bit column, Without(r, 0), and the colour depth cases on the
        // 640 x 480 row.
        OptionValues values = DefaultOptionValues();
        // Written straight into the field, past any limit, since a stored value may already be out
        // of range when the arrow is pressed.
        values.*c.value = c.start;
        ChangeOptionValue(values, c.row, c.direction, c.modes.table);
        EXPECT_EQ(values.*c.value, c.after);
    }
}

// The two rows restrict each other: a depth must exist at the current resolution, and a resolution
// must exist at the current depth. The same values are carried through the whole test, so the
// order of the presses matters.
TEST(OptionRules, ColourDepthTo32NeedsAModeAtTheCurrentWidth) {
    Modes modes;
    modes.WithoutDepth(1);
    modes.table[2][1] = 1;  // only 1024 x 768 at 32 bits
    OptionValues values = DefaultOptionValues();
    // The resolution is still index 0, where 32 bits is not offered, so the press is refused even
    // though another resolution has that depth.
    ChangeOptionValue(values, RowColourDepth, kRight, modes.table);
    EXPECT_EQ(values.ColourDepthIndex, 0);
    // Index 2 is the one entry put back above, so the same press now succeeds and leaves the depth
    // at 32 bits for the resolution presses below.
    values.ResolutionIndex = 2;
    ChangeOptionValue(values, RowColourDepth, kRight, modes.table);
    EXPECT_EQ(values.ColourDepthIndex, 1);
    // At 32 bits only 1024 is offered: the resolution row cannot leave it.
    ChangeOptionValue(values, RowResolution, kLeft, modes.table);
    ChangeOptionValue(values, RowResolution, kRight, modes.table);
    EXPECT_EQ(values.ResolutionIndex, 2);
}

// Takes the rows with a fixed range and steps of one. Resolution, both depths and the three
// presets are not in this table; the first test steps those.
TEST(OptionRules, EveryRowStaysInItsRange) {
    struct Range {
        OptionRow row;
        int32_t OptionValues::*value;
        // Both ends are inclusive. The maximum must be above the minimum, because the test expects
        // one step inward from either end to succeed.
        int32_t minimum, maximum;
    };
    const Range ranges[] = {
        {RowAtmosphere, &OptionValues::Atmospheric, 0, 1},
        {RowGenericTextures, &OptionValues::GenericTextureDetail, 0, 2},
        {RowTerrainTextures, &OptionValues::TerrainTextureDetail, 0, 2},
        {RowTreeTextures, &OptionValues::TreeTextureDetail, 0, 2},
        {RowOtherTextures, &OptionValues::OtherTextures, 0, 2},
        {RowTerrain3D, &OptionValues::TerrainDetail3D, 0, 2},
        {RowVehicle3D, &OptionValues::VehiclesDetail3D, 0, 2},
        {RowOther3D, &OptionValues::Other3D, 0, 2},
        {RowVehicleShadowRange, &OptionValues::ShadowVisibility, 0, 3},
        {RowObjectShadowRange, &OptionValues::ShadowVisibility2, 0, 3},
        {RowHardwareTnL, &OptionValues::HWTnL, 0, 1},
        {RowFiltering, &OptionValues::TextureFiltering, 0, 2},
        {RowMipmapping, &OptionValues::MipMapping, 0, 1},
        {RowMusicVolume, &OptionValues::MusicVolume, 0, 10},
        {RowEffectsVolume, &OptionValues::FxVolume, 0, 10},
        {RowAmbientVolume, &OptionValues::EnvironmentSound, 0, 10},
        {RowInvertMouse, &OptionValues::InvertMouse, 0, 1},
        {RowHorizontalSensitivity, &OptionValues::MouseSensitivityX, 0, 10},
        {RowVerticalSensitivity, &OptionValues::MouseSensitivityY, 0, 10},
        {RowDifficulty, &OptionValues::Difficulty, 0, 2},
        {RowAimingGhost, &OptionValues::VirtualGun, 0, 1},
        {RowAutomaticShellChange, &OptionValues::AutomaticShellChange, 0, 1},
        {RowFreeTurretRotation, &OptionValues::FreeTurretRotation, 0, 1},
        {RowCrosshair, &OptionValues::Crosshair, 1, 7},
    };
    // With each mode offered, a row that does not move was stopped by its own range and not by a
    // missing mode.
    const Modes modes;
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.row);
        OptionValues values = DefaultOptionValues();
        // Each end is tried outward and then inward. The crosshair row goes 1, 1, 2 at the low end
        // and 7, 7, 6 at the high end. An OFF/ON row goes 0, 0, 1 and then 1, 1, 0, which shows
        // that the arrows stop at the ends and do not wrap round.
        values.*r.value = r.minimum;
        ChangeOptionValue(values, r.row, kLeft, modes.table);
        EXPECT_EQ(values.*r.value, r.minimum);
        ChangeOptionValue(values, r.row, kRight, modes.table);
        EXPECT_EQ(values.*r.value, r.minimum + 1);
        values.*r.value = r.maximum;
        ChangeOptionValue(values, r.row, kRight, modes.table);
        EXPECT_EQ(values.*r.value, r.maximum);
        ChangeOptionValue(values, r.row, kLeft, modes.table);
        EXPECT_EQ(values.*r.value, r.maximum - 1);
    }
}

// ApplyVideoPresets goes from the three presets to the detailed values. One texture preset sets
// four fields, one 3D preset sets three, and one shadow preset sets both ranges and both further
// levels.
TEST(VideoPresets, TheBasicPagePushesItsPresets) {
    OptionValues values = DefaultOptionValues();  // the detailed values all 2
    values.TextureDetail = 1;
    values.Detail3D = 0;
    values.Shadows = 2;
    // The ranges start on either side of 2, the value that shadow preset 2 gives. Left at their
    // default of 2, they would pass even if nothing had been written.
    values.ShadowVisibility = 3;
    values.ShadowVisibility2 = 1;
    ApplyVideoPresets(values);
    EXPECT_EQ(values.GenericTextureDetail, 1);
    EXPECT_EQ(values.TerrainTextureDetail, 0);
    EXPECT_EQ(values.TreeTextureDetail, 0);
    EXPECT_EQ(values.OtherTextures, 0);
    EXPECT_EQ(values.TerrainDetail3D, 0);
    EXPECT_EQ(values.VehiclesDetail3D, 0);
    EXPECT_EQ(values.Other3D, 0);
    EXPECT_EQ(values.ShadowVisibility, 2);
    EXPECT_EQ(values.ShadowVisibility2, 2);
    // The two further shadow levels have no row of their own in these tests, but they follow the
    // preset together with the ranges.
    EXPECT_EQ(values.ShadowLevel3, 2);
    EXPECT_EQ(values.ShadowLevel4, 2);

    // Indexed by the texture preset: the first number is for the generic textures, the second for
    // terrain, tree and other. Generic goes up first and the rest follow, so the two numbers add
    // up to the index; preset 3 is {2, 1}.
    const int32_t texture_presets[5][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}};
    // The same values go through the five presets, so each call has to overwrite what the one
    // before it left.
    for (int32_t k = 0; k < 5; ++k) {
        values.TextureDetail = k;
        ApplyVideoPresets(values);
        EXPECT_EQ(values.GenericTextureDetail, texture_presets[k][0]) << k;
        EXPECT_EQ(values.TerrainTextureDetail, texture_presets[k][1]) << k;
        EXPECT_EQ(values.TreeTextureDetail, texture_presets[k][1]) << k;
        EXPECT_EQ(values.OtherTextures, texture_presets[k][1]) << k;
    }
}

// A preset that is CUSTOM or outside its table means that the detailed values stand on their own,
// and applying it must not write anything.
TEST(VideoPresets, CustomOrUnknownPresetsLeaveTheValuesAlone) {
    // The columns are texture, 3D and shadows. The first row holds the CUSTOM index of each, 5, 3
    // and 4; the other two hold numbers past or below the tables, which must not be used as an
    // index.
    const int32_t presets[][3] = {{5, 3, 4}, {7, 9, -1}, {-1, -2, 99}};
    for (const auto& p : presets) {
        OptionValues values = DefaultOptionValues();
        // The detailed values are mixed within each group, generic 0 with terrain 1 and tree 2 for
        // instance. No preset gives such a mix, so applying one by mistake would show.
        values.GenericTextureDetail = 0;
        values.TerrainTextureDetail = 1;
        values.TreeTextureDetail = 2;
        values.OtherTextures = 0;
        values.TerrainDetail3D = 1;
        values.VehiclesDetail3D = 0;
        values.Other3D = 2;
        values.ShadowVisibility = 3;
        values.ShadowVisibility2 = 0;
        values.ShadowLevel3 = 1;
        values.ShadowLevel4 = 2;
        values.TextureDetail = p[0];
        values.Detail3D = p[1];
        values.Shadows = p[2];
        // Copied after the presets are set, so the comparison covers them too: an unknown preset
        // has to stay as it is, not be corrected to CUSTOM.
        const OptionValues before = values;
        ApplyVideoPresets(values);
        EXPECT_EQ(std::memcmp(&values, &before, sizeof values), 0) << p[0];
    }
}

// DeriveVideoPresets goes the other way from ApplyVideoPresets: it looks for the preset that
// matches the detailed values and falls back to CUSTOM. The two have to agree on the tables, so
// that generic 2 with the rest at 1 gives texture preset 3, and preset 3 gives those values back.
TEST(VideoPresets, TheAdvancedPageDerivesThePresets) {
    struct DeriveCase {
        int32_t textures[4];  // generic, terrain, tree, other
        int32_t details3d[3];
        int32_t shadows[4];   // both ranges, both further levels
        // The expected indices. CUSTOM is the last one of each preset: 5 for textures, 3 for 3D
        // and 4 for shadows.
        int32_t texture_preset, preset3d, shadow_preset;
    };
    // Textures match when terrain, tree and other are equal and form a known pair with generic:
    // {2, 1, 1, 1} is 3, while {0, 2, 2, 2} is 5 because no preset has generic below the rest. 3D
    // and shadows need equal values inside the scale: {1, 1, 1} is 1, but {-1, -1, -1} is 3, the
    // CUSTOM index. One differing shadow level is enough, so {2, 2, 2, 3} is 4.
    const DeriveCase cases[] = {
        {{2, 2, 2, 2}, {1, 2, 1}, {2, 2, 0, 0}, 4, 3, 4},
        {{2, 1, 1, 1}, {0, 0, 0}, {1, 1, 1, 1}, 3, 0, 1},
        {{2, 0, 1, 2}, {2, 2, 2}, {3, 3, 3, 3}, 5, 2, 3},
        {{0, 0, 0, 0}, {1, 1, 1}, {0, 0, 0, 0}, 0, 1, 0},
        {{1, 0, 0, 0}, {3, 3, 3}, {4, 4, 4, 4}, 1, 3, 4},
        {{1, 1, 1, 1}, {-1, -1, -1}, {2, 2, 2, 3}, 2, 3, 4},
        {{0, 2, 2, 2}, {2, 1, 2}, {-1, -1, -1, -1}, 5, 3, 4},
    };
    for (const DeriveCase& c : cases) {
        OptionValues values = DefaultOptionValues();
        values.GenericTextureDetail = c.textures[0];
        values.TerrainTextureDetail = c.textures[1];
        values.TreeTextureDetail = c.textures[2];
        values.OtherTextures = c.textures[3];
        values.TerrainDetail3D = c.details3d[0];
        values.VehiclesDetail3D = c.details3d[1];
        values.Other3D = c.details3d[2];
        values.ShadowVisibility = c.shadows[0];
        values.ShadowVisibility2 = c.shadows[1];
        values.ShadowLevel3 = c.shadows[2];
        values.ShadowLevel4 = c.shadows[3];
        DeriveVideoPresets(values);
        EXPECT_EQ(values.TextureDetail, c.texture_preset) << c.textures[0] << c.textures[1] << c.textures[3];
        EXPECT_EQ(values.Detail3D, c.preset3d) << c.details3d[0] << c.details3d[1];
        EXPECT_EQ(values.Shadows, c.shadow_preset) << c.shadows[0] << c.shadows[3];
    }
}

// The four resets run one after another on the same values. After each of the first three, a field
// of the next page is checked to be still untouched, so the order of the calls is part of the
// test.
TEST(VideoPresets, EachPageResetGivesItsDefaults) {
    OptionValues values;
    // Each 32-bit field becomes 0x7F7F7F7F, that is 2139062143. A field that still holds it
    // afterwards was not written by a reset.
    std::memset(&values, 0x7F, sizeof values);  // nothing a reset sets
    const OptionValues untouched = values;

    ResetVideoOptions(values);
    // A copy of the fields as they stand after the video reset, in the same order as
    // video_defaults. A new field has to go into both arrays at the same position, because the
    // loop runs over the length of this one and reports a failure by position alone.
    const int32_t video[] = {values.XRes,          values.ResolutionIndex,  values.BitDepth,
                             values.ColourDepthIndex, values.TextureBitDepth, values.TextureDepthIndex,
                             values.TextureDetail, values.Detail3D,         values.Shadows,
                             values.Atmospheric,   values.GenericTextureDetail, values.TerrainTextureDetail,
                             values.TreeTextureDetail, values.OtherTextures, values.TerrainDetail3D,
                             values.VehiclesDetail3D, values.Other3D,       values.ShadowVisibility,
                             values.ShadowVisibility2, values.HWTnL,        values.TextureFiltering,
                             values.MipMapping};
    // The sizes and their indices are reset together: 640 with index 0, and 16 bits with index 0
    // for both depths. Shadows resets to 3 while both ranges reset to 2, so the reset writes its
    // own numbers and does not bring the presets into line with the detailed values.
    const int32_t video_defaults[] = {640, 0, 16, 0, 16, 0, 4, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0};
    for (size_t k = 0; k < std::size(video); ++k) EXPECT_EQ(video[k], video_defaults[k]) << k;
    // The video reset leaves the further shadow levels alone, although a shadow preset covers
    // them.
    EXPECT_EQ(values.ShadowLevel3, untouched.ShadowLevel3);
    EXPECT_EQ(values.MusicVolume, untouched.MusicVolume);
    EXPECT_EQ(values.Crosshair, untouched.Crosshair);

    ResetAudioOptions(values);
    EXPECT_EQ(values.MusicVolume, 10);
    EXPECT_EQ(values.FxVolume, 10);
    EXPECT_EQ(values.EnvironmentSound, 10);
    EXPECT_EQ(values.InvertMouse, untouched.InvertMouse);

    ResetMouseOptions(values);
    EXPECT_EQ(values.InvertMouse, 0);
    EXPECT_EQ(values.MouseSensitivityX, 5);
    EXPECT_EQ(values.MouseSensitivityY, 5);
    EXPECT_EQ(values.Difficulty, untouched.Difficulty);

    ResetGameOptions(values);
    EXPECT_EQ(values.Crosshair, 1);
    EXPECT_EQ(values.Difficulty, 1);
    EXPECT_EQ(values.VirtualGun, 1);
    EXPECT_EQ(values.AutomaticShellChange, 1);
    EXPECT_EQ(values.FreeTurretRotation, 0);

    // Together the four resets give the file's defaults but for the texture preset.
    OptionValues expected = DefaultOptionValues();
    expected.TextureDetail = 4;
    // None of the resets writes these two levels, so the filler is expected in them. One field's
    // filler serves for both, as the memset made them equal.
    expected.ShadowLevel3 = expected.ShadowLevel4 = untouched.ShadowLevel3;
    // Comparing the whole struct also finds a field that no page resets. A field added to
    // OptionValues keeps the filler and fails here until a reset sets it or it is excepted as
    // above.
    EXPECT_EQ(std::memcmp(&values, &expected, sizeof values), 0);
}

// Walks each row through its valid values and compares the caption for each. The order of the
// strings is therefore the meaning of the stored numbers.
TEST(OptionCaptions, EveryValueOfEveryRowHasItsCaption) {
    struct CaptionCase {
        OptionRow row;
        int32_t OptionValues::*value;
        std::vector<std::string> captions;  // from the row's first value
        // The value that captions[0] belongs to. It is 1 for the crosshair, whose values run from
        // 1 to 7, and 0 for the other rows.
        int32_t first;
    };
    const std::vector<std::string> off_on = {"OFF", "ON"};
    const std::vector<std::string> low_high = {"LOW", "MEDIUM", "HIGH"};
    const std::vector<std::string> ranges = {"OFF", "LOW", "MEDIUM", "HIGH"};
    const std::vector<std::string> numbers = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    // In the three preset rows CUSTOM comes last, one past the highest real preset, which is the
    // index DeriveVideoPresets gives when nothing matches.
    const CaptionCase cases[] = {
        {RowResolution, &OptionValues::ResolutionIndex,
         {"640X480", "800X600", "1024X768", "1152X864", "1280X960", "1600X1200"}, 0},
        {RowColourDepth, &OptionValues::ColourDepthIndex, {"16", "32"}, 0},
        {RowTextureDepth, &OptionValues::TextureDepthIndex, {"16", "32"}, 0},
        {RowTextureDetail, &OptionValues::TextureDetail, {"LOWEST", "LOW", "MEDIUM", "NORMAL", "HIGH", "CUSTOM"}, 0},
        {RowDetail3D, &OptionValues::Detail3D, {"LOW", "MEDIUM", "HIGH", "CUSTOM"}, 0},
        {RowShadows, &OptionValues::Shadows, {"OFF", "LOW", "MEDIUM", "HIGH", "CUSTOM"}, 0},
        {RowAtmosphere, &OptionValues::Atmospheric, off_on, 0},
        {RowGenericTextures, &OptionValues::GenericTextureDetail, low_high, 0},
        {RowTerrainTextures, &OptionValues::TerrainTextureDetail, low_high, 0},
        {RowTreeTextures, &OptionValues::TreeTextureDetail, low_high, 0},
        {RowOtherTextures, &OptionValues::OtherTextures, low_high, 0},
        {RowTerrain3D, &OptionValues::TerrainDetail3D, low_high, 0},
        {RowVehicle3D, &OptionValues::VehiclesDetail3D, low_high, 0},
        {RowOther3D, &OptionValues::Other3D, low_high, 0},
        {RowVehicleShadowRange, &OptionValues::ShadowVisibility, ranges, 0},
        {RowObjectShadowRange, &OptionValues::ShadowVisibility2, ranges, 0},
        {RowHardwareTnL, &OptionValues::HWTnL, off_on, 0},
        {RowFiltering, &OptionValues::TextureFiltering, {"POINT", "BILINEAR", "TRILINEAR"}, 0},
        {RowMipmapping, &OptionValues::MipMapping, off_on, 0},
        {RowMusicVolume, &OptionValues::MusicVolume, numbers, 0},
        {RowEffectsVolume, &OptionValues::FxVolume, numbers, 0},
        {RowAmbientVolume, &OptionValues::EnvironmentSound, numbers, 0},
        {RowInvertMouse, &OptionValues::InvertMouse, off_on, 0},
        {RowHorizontalSensitivity, &OptionValues::MouseSensitivityX, numbers, 0},
        {RowVerticalSensitivity, &OptionValues::MouseSensitivityY, numbers, 0},
        {RowDifficulty, &OptionValues::Difficulty, {"EASY", "NORMAL", "HARD"}, 0},
        {RowAimingGhost, &OptionValues::VirtualGun, off_on, 0},
        {RowAutomaticShellChange, &OptionValues::AutomaticShellChange, off_on, 0},
        {RowFreeTurretRotation, &OptionValues::FreeTurretRotation, off_on, 0},
        // Shown as its two pictures instead.
        {RowCrosshair, &OptionValues::Crosshair, {"", "", "", "", "", "", ""}, 1},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.row);
        OptionValues values = DefaultOptionValues();
        for (size_t k = 0; k < c.captions.size(); ++k) {
            // The position in the list becomes the stored value: for the crosshair, k = 6 gives 1
            // + 6 = 7, the last one.
            values.*c.value = c.first + static_cast<int32_t>(k);
            EXPECT_EQ(OptionCaption(c.row, values), c.captions[k]) << k;
        }
    }
    // The basic page's width caption follows its index, not the width read.
    OptionValues values = DefaultOptionValues();
    // A width that is in no caption, with the index left at its default of 0. The caption must
    // still be the one for index 0.
    values.XRes = 1023;
    EXPECT_EQ(OptionCaption(RowResolution, values), "640X480");
}

// For rows whose captions come from a list of names, a value outside the list gives no caption,
// and the lookup must check both ends before it reads. Rows that show a number behave differently;
// see the last test.
TEST(OptionCaptions, ValuesOutsideTheirTablesHaveNoCaption) {
    struct OutsideCase {
        OptionRow row;
        int32_t OptionValues::*value;
        int32_t start;
    };
    // Several starts lie just outside, such as resolution 6 after the last index 5, colour depth
    // -1, and crosshair 0 and 8 around 1 to 7. INT32_MIN is there for a lookup that would do
    // arithmetic on the value first.
    const OutsideCase cases[] = {
        {RowDifficulty, &OptionValues::Difficulty, 5},
        {RowDifficulty, &OptionValues::Difficulty, -1},
        {RowFiltering, &OptionValues::TextureFiltering, 9},
        {RowTextureDetail, &OptionValues::TextureDetail, 7},
        {RowShadows, &OptionValues::Shadows, INT32_MIN},
        {RowAtmosphere, &OptionValues::Atmospheric, 2},
        {RowResolution, &OptionValues::ResolutionIndex, 6},
        {RowColourDepth, &OptionValues::ColourDepthIndex, -1},
        {RowCrosshair, &OptionValues::Crosshair, 0},
        {RowCrosshair, &OptionValues::Crosshair, 8},
    };
    for (const OutsideCase& c : cases) {
        OptionValues values = DefaultOptionValues();
        values.*c.value = c.start;
        EXPECT_EQ(OptionCaption(c.row, values), "") << c.row << " " << c.start;
    }
    OptionValues values = DefaultOptionValues();
    // OptionRowCount is not one of the rows, so it has no caption either, whatever the values are.
    EXPECT_EQ(OptionCaption(OptionRowCount, values), "");
}

// A hand-edited number beyond its row's 0..10 shows as the nearer end, so
// that no value is wider than the two digits the box was made for (-1 as
// "%u" would be "4294967295").
TEST(OptionCaptions, NumbersOutsideTheirRangeShowTheNearerEnd) {
    // The five rows that show their value as a number from 0 to 10.
    const std::pair<OptionRow, int32_t OptionValues::*> rows[] = {
        {RowMusicVolume, &OptionValues::MusicVolume},
        {RowEffectsVolume, &OptionValues::FxVolume},
        {RowAmbientVolume, &OptionValues::EnvironmentSound},
        {RowHorizontalSensitivity, &OptionValues::MouseSensitivityX},
        {RowVerticalSensitivity, &OptionValues::MouseSensitivityY},
    };
    // Both ends themselves, the values just outside them and the extremes of the type: -1 gives
    // "0", 11 gives "10", and 0 and 10 stay as they are.
    const std::pair<int32_t, const char*> numbers[] = {
        {-1, "0"}, {INT32_MIN, "0"}, {11, "10"}, {12, "10"}, {INT32_MAX, "10"}, {0, "0"}, {10, "10"}};
    // Each number is tried on each row, because the limit has to hold for the three volumes and
    // the two sensitivities alike.
    for (auto [row, value] : rows) {
        for (auto [number, caption] : numbers) {
            OptionValues values = DefaultOptionValues();
            values.*value = number;
            EXPECT_EQ(OptionCaption(row, values), caption) << row << " " << number;
        }
    }
}
