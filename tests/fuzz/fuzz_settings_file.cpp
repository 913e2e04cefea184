// The settings file on any bytes: the thirty settings and the key bindings
// read from it, the settings written back into it, and read again. What was
// written must read back as it was, but for the width and the two depths,
// which come back as their indexes select them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/FrontEndMain.h"
#include "frontend/options/KeyBindings.h"
#include "frontend/options/KeyNames.h"
#include "frontend/options/OptionValues.h"
#include "fuzz_files.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_settings_file: %s\n", what);
    std::abort();
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private folder: "./conf.ini" is the file under test.
    Check(fuzz_files::EnterPrivateFolder("/tmp/korvale-fuzz-settings-XXXXXX"), "can't enter a temporary folder");
    Check(fuzz_files::WriteFile("conf.ini", data, size), "can't write conf.ini");

    OptionValues values = {};
    LoadOptions(values);
    KeyBinding table[kKeyBindingCount] = {};
    LoadKeyBindings(table);
    Check(values.ResolutionIndex >= 0 && values.ResolutionIndex < int32_t(kMenuResolutionCount), "resolution index");
    Check(values.ColourDepthIndex >= 0 && values.ColourDepthIndex < int32_t(kMenuDepthCount), "depth index");
    Check(values.TextureDepthIndex >= 0 && values.TextureDepthIndex < int32_t(kMenuDepthCount), "texture depth");
    Check(SaveOptions(values), "the settings could not be written");

    OptionValues expected = values;
    expected.XRes = DisplayModeWidths[values.ResolutionIndex];
    expected.BitDepth = DisplayModeDepths[values.ColourDepthIndex];
    expected.TextureBitDepth = DisplayModeDepths[values.TextureDepthIndex];
    OptionValues back = {};
    LoadOptions(back);
    for (const SettingKey& key : SettingsReadOrder) {
        if (back.*key.value != expected.*key.value) {
            std::fprintf(stderr, "%s: wrote %d, read %d\n", key.key, expected.*key.value, back.*key.value);
            Check(false, "a setting did not read back");
        }
    }
    Check(back.ResolutionIndex == values.ResolutionIndex && back.ColourDepthIndex == values.ColourDepthIndex &&
              back.TextureDepthIndex == values.TextureDepthIndex,
          "an index did not read back");

    // The bindings are never written: they read the same again.
    KeyBinding again[kKeyBindingCount] = {};
    LoadKeyBindings(again);
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) {
        Check(again[a].device1 == table[a].device1 && again[a].code1 == table[a].code1 &&
                  again[a].device2 == table[a].device2 && again[a].code2 == table[a].code2,
              "a binding changed");
    }
    for (const KeyBinding& b : table) (void)KeyBindingText(b);
    return 0;
}
