// settings_file_fuzz_seeds FOLDER: writes the seed inputs of
// fuzz_settings_file: settings files as the front end writes them from a
// table of values, "DEFKEYS" sections of the default bindings, and
// hand-edited files with foreign sections, odd spellings and odd values.
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/options/KeyBindings.h"
#include "frontend/options/OptionValues.h"
#include "fuzz_files.h"
#include "platform/profile.h"

namespace {

using fuzz_files::ReadFile;

// Every value of the settings set to one number.
OptionValues AllAt(int32_t value) {
    OptionValues values = {};
    for (const SettingKey& key : SettingsReadOrder) values.*key.value = value;
    return values;
}

std::vector<std::string> WrittenSeeds() {
    std::vector<std::string> seeds;
    std::vector<OptionValues> tables = {DefaultOptionValues(), AllAt(0), AllAt(INT32_MIN), AllAt(INT32_MAX),
                                        AllAt(-1)};
    OptionValues wide = DefaultOptionValues();
    wide.ResolutionIndex = 5;
    wide.ColourDepthIndex = 1;
    wide.TextureDepthIndex = 1;
    tables.push_back(wide);
    for (const OptionValues& values : tables) {
        std::remove("conf.ini");
        if (SaveOptions(values)) seeds.push_back(ReadFile("conf.ini"));
    }
    // The default bindings, as a user would add them, after the settings.
    for (const KeyAction& action : KeyActions) {
        WritePrivateProfileStringA(kKeyBindingSection, action.key, action.default_value, kSettingsFile);
    }
    seeds.push_back(ReadFile("conf.ini"));
    std::remove("conf.ini");
    for (const KeyAction& action : KeyActions) {
        WritePrivateProfileStringA(kKeyBindingSection, action.key, action.default_value, kSettingsFile);
    }
    seeds.push_back(ReadFile("conf.ini"));
    return seeds;
}

std::vector<std::string> HandEditedSeeds() {
    return {
        "[KQ]\r\nXRes=1023\r\n",
        "[kq]\r\nxres = 800\r\n",
        "[KQ]\r\nDifficulty=0\r\n[KQ]\r\nDifficulty=2\r\n",
        "[KQ]\r\nDifficulty=abc\r\nMusicVolume=\"7\"\r\nFxVolume=4x2\r\n",
        "[KQ]\r\nDifficulty=-1\r\n",
        "[KQ]\r\nBitDepth=24\r\nTextureBitDepth=32\r\nXRes=4294967936\r\n",
        "; the player's settings\r\n[DEFKEYS]\r\nShoot=2,1,1,157\r\n\r\n[KQ]\r\n; hand-edited\r\nnot a key line\r\n"
        "ObjectTextureDetail=0\r\nDestructionTextures=1\r\nDifficulty=2\r\n\r\n[VALOR_ITEMS]\r\nHealth0=60\r\n"
        "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n",
        "[KQ]\nDifficulty=0\nCrosshair=3\n[Z]\nq=1\n",
        "\xEF\xBB\xBF[KQ]\r\nCrosshair=9",
        "[DEFKEYS]\r\nMoveForward=1,200\r\nTurnLeft=1 ,2\r\nShoot=-1,0,0,0\r\nAirRaid=4294967297,1,1,1\r\n"
        "QuickLoad=1,00000000000000000000200,1,17\r\nCameraViewToggle=1,200,1,17,5,garbage\r\n",
        "[KQ]\r\nTextureDetail=7\r\nTextureFiltering=9\r\nCrosshair=0\r\nDifficulty=5\r\n",
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // The seeds are made in a scratch folder; the corpus folder may be
    // named relative to where we started.
    std::error_code error;
    const std::string out = std::filesystem::absolute(argv[1], error).string();
    if (error) return 1;
    if (!fuzz_files::EnterPrivateFolder("/tmp/korvale-settings-seeds-XXXXXX")) {
        std::fprintf(stderr, "%s: no temporary folder\n", argv[0]);
        return 1;
    }
    std::vector<std::string> seeds = WrittenSeeds();
    for (const std::string& seed : HandEditedSeeds()) seeds.push_back(seed);
    return fuzz_files::WriteSeeds(out, "settings_", seeds) ? 0 : 1;
}
