// The settings section as the front end writes it, for the tests that
// compare written files byte for byte.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace settings_lines {

// The thirty keys in the order they are written, with the values a missing
// file gives.
inline const std::vector<std::pair<std::string, std::string>> kWrittenDefaults = {
    {"Crosshair", "1"},
    {"Difficulty", "1"},
    {"VirtualGun", "1"},
    {"AutomaticShellChange", "1"},
    {"FreeTurretRotation", "0"},
    {"MusicVolume", "10"},
    {"FxVolume", "10"},
    {"EnvironmentSound", "10"},
    {"InvertMouse", "0"},
    {"MouseSensitivityX", "5"},
    {"MouseSensitivityY", "5"},
    {"XRes", "640"},
    {"BitDepth", "16"},
    {"TextureBitDepth", "16"},
    {"TextureDetail", "2"},
    {"Detail3D", "2"},
    {"Shadows", "3"},
    {"Atmospheric", "1"},
    {"GenericTextureDetail", "2"},
    {"TerrainTextureDetail", "2"},
    {"TreeTextureDetail", "2"},
    {"OtherTextures", "2"},
    {"TerrainDetail3D", "2"},
    {"VehiclesDetail3D", "2"},
    {"Other3D", "2"},
    {"ShadowVisibility", "2"},
    {"ShadowVisibility2", "2"},
    {"HWTnL", "1"},
    {"TextureFiltering", "1"},
    {"MipMapping", "0"},
};

// The "Key=value" CR LF lines of the keys not in `present`, in the writing
// order, with the defaults but for `values`.
inline std::string KeyLines(const std::set<std::string>& present = {},
                     const std::map<std::string, std::string>& values = {}) {
    std::string lines;
    for (const auto& [key, value] : kWrittenDefaults) {
        if (present.count(key)) continue;
        const auto changed = values.find(key);
        lines += key + "=" + (changed != values.end() ? changed->second : value) + "\r\n";
    }
    return lines;
}

}  // namespace settings_lines
