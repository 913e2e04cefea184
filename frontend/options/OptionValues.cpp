/*
 * Moves the player's settings between the settings file and an OptionValues, and sets the
 * defaults. Two tables list the same keys, one in reading and one in writing order, and pointers
 * to members let a single loop handle them all. The file holds the width and depths as real
 * numbers while the menu works with indexes, so loading looks up the indexes and saving turns them
 * back into numbers. Loading and the audio reset also pass the music volume to the mixer. The
 * session's methods at the end hand its own values to the free functions.
 */
#include "frontend/options/OptionValues.h"

#include <cstdio>
#include <string>

#include "engine/sound/SoundOutput.h"
#include "frontend/FrontEndMain.h"
#include "platform/profile.h"

// A new key needs an entry here and in SettingsWriteOrder, and a higher kSettingsKeyCount. A table
// shorter than the count ends in null entries, which the loops would still use.
const SettingKey SettingsReadOrder[kSettingsKeyCount] = {
    {"XRes", &OptionValues::XRes, 640},
    {"BitDepth", &OptionValues::BitDepth, 16},
    {"TextureBitDepth", &OptionValues::TextureBitDepth, 16},
    {"TextureDetail", &OptionValues::TextureDetail, 2},
    {"Detail3D", &OptionValues::Detail3D, 2},
    {"Shadows", &OptionValues::Shadows, 3},
    {"Atmospheric", &OptionValues::Atmospheric, 1},
    {"Crosshair", &OptionValues::Crosshair, 1},
    {"GenericTextureDetail", &OptionValues::GenericTextureDetail, 2},
    {"TerrainTextureDetail", &OptionValues::TerrainTextureDetail, 2},
    {"TreeTextureDetail", &OptionValues::TreeTextureDetail, 2},
    {"OtherTextures", &OptionValues::OtherTextures, 2},
    {"TerrainDetail3D", &OptionValues::TerrainDetail3D, 2},
    {"VehiclesDetail3D", &OptionValues::VehiclesDetail3D, 2},
    {"Other3D", &OptionValues::Other3D, 2},
    {"ShadowVisibility", &OptionValues::ShadowVisibility, 2},
    {"ShadowVisibility2", &OptionValues::ShadowVisibility2, 2},
    {"HWTnL", &OptionValues::HWTnL, 1},
    {"TextureFiltering", &OptionValues::TextureFiltering, 1},
    {"MipMapping", &OptionValues::MipMapping, 0},
    {"MusicVolume", &OptionValues::MusicVolume, 10},
    {"FxVolume", &OptionValues::FxVolume, 10},
    {"EnvironmentSound", &OptionValues::EnvironmentSound, 10},
    {"InvertMouse", &OptionValues::InvertMouse, 0},
    {"MouseSensitivityX", &OptionValues::MouseSensitivityX, 5},
    {"MouseSensitivityY", &OptionValues::MouseSensitivityY, 5},
    {"Difficulty", &OptionValues::Difficulty, 1},
    {"VirtualGun", &OptionValues::VirtualGun, 1},
    {"AutomaticShellChange", &OptionValues::AutomaticShellChange, 1},
    {"FreeTurretRotation", &OptionValues::FreeTurretRotation, 0},
};

// SaveOptions takes the key and the member from here and does not look at the defaults; those that
// count are in SettingsReadOrder.
const SettingKey SettingsWriteOrder[kSettingsKeyCount] = {
    {"Crosshair", &OptionValues::Crosshair, 1},
    {"Difficulty", &OptionValues::Difficulty, 1},
    {"VirtualGun", &OptionValues::VirtualGun, 1},
    {"AutomaticShellChange", &OptionValues::AutomaticShellChange, 1},
    {"FreeTurretRotation", &OptionValues::FreeTurretRotation, 0},
    {"MusicVolume", &OptionValues::MusicVolume, 10},
    {"FxVolume", &OptionValues::FxVolume, 10},
    {"EnvironmentSound", &OptionValues::EnvironmentSound, 10},
    {"InvertMouse", &OptionValues::InvertMouse, 0},
    {"MouseSensitivityX", &OptionValues::MouseSensitivityX, 5},
    {"MouseSensitivityY", &OptionValues::MouseSensitivityY, 5},
    {"XRes", &OptionValues::XRes, 640},
    {"BitDepth", &OptionValues::BitDepth, 16},
    {"TextureBitDepth", &OptionValues::TextureBitDepth, 16},
    {"TextureDetail", &OptionValues::TextureDetail, 2},
    {"Detail3D", &OptionValues::Detail3D, 2},
    {"Shadows", &OptionValues::Shadows, 3},
    {"Atmospheric", &OptionValues::Atmospheric, 1},
    {"GenericTextureDetail", &OptionValues::GenericTextureDetail, 2},
    {"TerrainTextureDetail", &OptionValues::TerrainTextureDetail, 2},
    {"TreeTextureDetail", &OptionValues::TreeTextureDetail, 2},
    {"OtherTextures", &OptionValues::OtherTextures, 2},
    {"TerrainDetail3D", &OptionValues::TerrainDetail3D, 2},
    {"VehiclesDetail3D", &OptionValues::VehiclesDetail3D, 2},
    {"Other3D", &OptionValues::Other3D, 2},
    {"ShadowVisibility", &OptionValues::ShadowVisibility, 2},
    {"ShadowVisibility2", &OptionValues::ShadowVisibility2, 2},
    {"HWTnL", &OptionValues::HWTnL, 1},
    {"TextureFiltering", &OptionValues::TextureFiltering, 1},
    {"MipMapping", &OptionValues::MipMapping, 0},
};

namespace {

// The mixer volume that stands for a menu volume of 10.
constexpr int32_t kMixerTopVolume = 64;

// The first index whose entry equals the value; 0 when none does.
template <size_t N>
int32_t IndexOf(const int32_t (&table)[N], int32_t value) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == value) return static_cast<int32_t>(i);
    }
    // A width or depth not in the table therefore becomes the first entry, and the next save
    // writes that entry in its place.
    return 0;
}

// The entry an index selects. Indexes come from the reader, the rows and the
// defaults, all within the table; anything else writes the first entry
// rather than reading past the table.
template <size_t N>
int32_t EntryAt(const int32_t (&table)[N], int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : table[0];
}

// Signed, unlike the captions, so -1 is written as "-1". Sixteen characters hold the longest
// value, eleven characters with its sign.
std::string DecimalText(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    return text;
}

// The value SaveOptions writes for a key.
int32_t WrittenValue(const OptionValues& values, const SettingKey& key) {
    // The rows change the indexes and leave XRes and the two bit depths as they were loaded, so
    // the number to write must come from the index. The key is recognised by its member, not by
    // its name.
    if (key.value == &OptionValues::XRes) return EntryAt(DisplayModeWidths, values.ResolutionIndex);
    if (key.value == &OptionValues::BitDepth) return EntryAt(DisplayModeDepths, values.ColourDepthIndex);
    if (key.value == &OptionValues::TextureBitDepth) return EntryAt(DisplayModeDepths, values.TextureDepthIndex);
    // Written as it stands, without a range check.
    return values.*key.value;
}

}  // namespace

OptionValues DefaultOptionValues() {
    // Zeroed first, because the three indexes and the last two shadow levels have no key and would
    // otherwise be left unset.
    OptionValues values = {};
    for (const SettingKey& key : SettingsReadOrder) values.*key.value = key.default_value;
    return values;
}

// Multiplies before dividing to keep the precision: 5 gives 320 / 10 = 32, 1 gives 64 / 10 = 6,
// and 10 gives the full 64.
void ApplyMusicVolume(int32_t volume) {
    // Wide arithmetic, so that a hand-edited volume cannot overflow; the
    // mixer clamps the result to 0..64.
    int64_t mixer = static_cast<int64_t>(volume) * kMixerTopVolume / 10;
    // The scaled volume can exceed 32 bits: 2147483647 * 64 / 10 is over thirteen thousand
    // million. Without these limits the cast below could turn it into an unrelated volume.
    if (mixer > INT32_MAX) mixer = INT32_MAX;
    if (mixer < INT32_MIN) mixer = INT32_MIN;
    SetMusicVolume(static_cast<int32_t>(mixer));
}

// Fills only the members that have a key and the three indexes; the last two shadow levels keep
// what the caller had in them.
void LoadOptions(OptionValues& values) {
    for (const SettingKey& key : SettingsReadOrder) {
        const UINT read = GetPrivateProfileIntA(kSettingsSection, key.key, key.default_value, kSettingsFile);
        values.*key.value = static_cast<int32_t>(read);
    }
    // Must follow the loop, since the lookups use the width and depths just read.
    values.ResolutionIndex = IndexOf(DisplayModeWidths, values.XRes);
    values.ColourDepthIndex = IndexOf(DisplayModeDepths, values.BitDepth);
    values.TextureDepthIndex = IndexOf(DisplayModeDepths, values.TextureBitDepth);
    ApplyMusicVolume(values.MusicVolume);
}

bool SaveOptions(const OptionValues& values) {
    // Owns the text that the write entries point to, so it has to live until the batch call
    // returns. Each string is filled before its pointer is taken and is not touched afterwards.
    std::string texts[kSettingsKeyCount];
    ProfileWrite writes[kSettingsKeyCount];
    for (uint32_t k = 0; k < kSettingsKeyCount; ++k) {
        const SettingKey& key = SettingsWriteOrder[k];
        texts[k] = DecimalText(WrittenValue(values, key));
        writes[k] = {kSettingsSection, key.key, texts[k].c_str()};
    }
    // All the keys go out in a single call, so there is one result for the whole set.
    return crt::write_profile_batch(writes, kSettingsKeyCount, kSettingsFile) != FALSE;
}

// Each number is reset together with its index: the menu and SaveOptions go by the index, and the
// number alone would change nothing there.
void ResetVideoOptions(OptionValues& values) {
    values.XRes = 640;
    values.ResolutionIndex = 0;
    values.BitDepth = 16;
    values.ColourDepthIndex = 0;
    values.TextureBitDepth = 16;
    values.TextureDepthIndex = 0;
    // Preset 4 stands for 2 in all four texture values, which is what they are set to below.
    values.TextureDetail = 4;  // "HIGH", not the file's default
    values.Detail3D = 2;
    values.Shadows = 3;
    values.Atmospheric = 1;
    values.GenericTextureDetail = 2;
    values.TerrainTextureDetail = 2;
    values.TreeTextureDetail = 2;
    values.OtherTextures = 2;
    values.TerrainDetail3D = 2;
    values.VehiclesDetail3D = 2;
    values.Other3D = 2;
    values.ShadowVisibility = 2;
    values.ShadowVisibility2 = 2;
    values.HWTnL = 1;
    values.TextureFiltering = 1;
    values.MipMapping = 0;
}

// The effects and ambient volumes are only stored here; the music volume also goes to the mixer.
void ResetAudioOptions(OptionValues& values) {
    values.MusicVolume = 10;
    values.FxVolume = 10;
    values.EnvironmentSound = 10;
    // The same result as ApplyMusicVolume(10). It must change along with the volume set above.
    SetMusicVolume(kMixerTopVolume);
}

// 5 is the middle of the 0..10 sensitivity range.
void ResetMouseOptions(OptionValues& values) {
    values.InvertMouse = 0;
    values.MouseSensitivityX = 5;
    values.MouseSensitivityY = 5;
}

// Crosshair 1 is the lowest of its 1..7 range, and difficulty 1 is "NORMAL".
void ResetGameOptions(OptionValues& values) {
    values.Crosshair = 1;
    values.Difficulty = 1;
    values.VirtualGun = 1;
    values.AutomaticShellChange = 1;
    values.FreeTurretRotation = 0;
}

// --- The session's own ---

void MenuSession::LoadOptions() { ::LoadOptions(Options); }

// Returns nothing, so the caller cannot tell that a write failed; the only sign is the line on
// stderr.
void MenuSession::SaveOptions() {
    // The player is not told; the old file stays whole.
    if (!::SaveOptions(Options)) std::fprintf(stderr, "can't write %s\n", kSettingsFile);
}

// The leading "::" reaches the free function. Without it the name would mean this method itself,
// which takes no argument.
void MenuSession::ResetVideoOptions() { ::ResetVideoOptions(Options); }
void MenuSession::ResetAudioOptions() { ::ResetAudioOptions(Options); }
void MenuSession::ResetMouseOptions() { ::ResetMouseOptions(Options); }
void MenuSession::ResetGameOptions() { ::ResetGameOptions(Options); }
