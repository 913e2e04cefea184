// The settings of section "KQ": read with their defaults, written back whole,
// byte for byte, keeping every other byte of the file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/options/OptionValues.h"
#include "platform/profile.h"
#include "platform/scratch_folder.h"
#include "SettingsLines.h"

namespace {

using settings_lines::KeyLines;

// Drives LoadOptions and SaveOptions against a conf.ini in a scratch folder and compares the saved
// files byte for byte. The table test writes a starting file, loads it, checks the values the case
// names, then saves twice to show that the result is stable. Expected text is spelled out up to
// the settings keys the file already had; the first list given to KeyLines names those keys, so
// the two must change together.
class SettingsFile : public ScratchFolder {
protected:
    // The hook is set through a free function and outlives the fixture, so it is cleared here,
    // even after a failed ASSERT, lest a later test go on counting writes.
    void TearDown() override {
        SetProfileWriteHookForTesting(nullptr);
        ScratchFolder::TearDown();
    }
    // Loading starts from a zeroed struct, so a field that LoadOptions does not set compares as 0
    // instead of as leftover stack bytes.
    static OptionValues Load() {
        OptionValues values = {};
        LoadOptions(values);
        return values;
    }
};

int hook_calls = 0;
void CountWrite(const char*) { ++hook_calls; }

struct SettingsCase {
    const char* name;
    const char* start;  // null: no file
    std::map<std::string, int32_t> read;
    std::string after;
};

// Compares all bytes, so a new field takes part without a change here; any padding takes part too,
// which is why both sides should start zeroed.
bool operator==(const OptionValues& a, const OptionValues& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The three indexes are places in tables, such as XRes 800 giving ResolutionIndex 1, so they are
// matched by name; other keys go through the member pointers of SettingsReadOrder.
int32_t ValueOf(const OptionValues& values, const std::string& key) {
    if (key == "ResolutionIndex") return values.ResolutionIndex;
    if (key == "ColourDepthIndex") return values.ColourDepthIndex;
    if (key == "TextureDepthIndex") return values.TextureDepthIndex;
    for (const SettingKey& setting : SettingsReadOrder) {
        if (key == setting.key) return values.*setting.value;
    }
    // A misspelt key in a case must fail by itself, since the 0 returned could equal the expected
    // value.
    ADD_FAILURE() << "no value " << key;
    return 0;
}

}  // namespace

TEST_F(SettingsFile, ReadsAndWritesTheThirtyKeys) {
    const std::string foreign =
        "; the player's settings\r\n"
        "[DEFKEYS]\r\nShoot=2,1,1,157\r\n\r\n"
        "[KQ]\r\n; hand-edited\r\nnot a key line\r\nObjectTextureDetail=0\r\nDestructionTextures=1\r\n"
        "Difficulty=2\r\n\r\n"
        "[VALOR_ITEMS]\r\nHealth0=60\r\n"
        "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n";
    // Difficulty keeps its place, and the keys that were absent go in after the last line of [KQ]
    // but before the blank line that parts it from the next section.
    const std::string foreign_after =
        "; the player's settings\r\n"
        "[DEFKEYS]\r\nShoot=2,1,1,157\r\n\r\n"
        "[KQ]\r\n; hand-edited\r\nnot a key line\r\nObjectTextureDetail=0\r\nDestructionTextures=1\r\n"
        "Difficulty=2\r\n" +
        KeyLines({"Difficulty"}) +
        "\r\n"
        "[VALOR_ITEMS]\r\nHealth0=60\r\n"
        "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n";
    // The value read and the value saved can differ, because the save goes by the index. XRes=1023
    // reads as 1023, finds no table entry, takes index 0 and is saved as 640; BitDepth=24 likewise
    // becomes 16. 4294967936 is 2^32 + 640, so it wraps to 640 in 32 bits.
    const SettingsCase cases[] = {
        {"no file", nullptr, {{"XRes", 640}, {"ResolutionIndex", 0}, {"MusicVolume", 10}, {"Shadows", 3}},
         "[KQ]\r\n" + KeyLines()},
        {"a width outside the table", "[KQ]\r\nXRes=1023\r\n", {{"XRes", 1023}, {"ResolutionIndex", 0}},
         "[KQ]\r\nXRes=640\r\n" + KeyLines({"XRes"})},
        {"the file's spelling", "[kq]\r\nxres = 800\r\n", {{"XRes", 800}, {"ResolutionIndex", 1}},
         "[kq]\r\nxres=800\r\n" + KeyLines({"XRes"})},
        {"only the first of two sections", "[KQ]\r\nDifficulty=0\r\n[KQ]\r\nDifficulty=2\r\n",
         {{"Difficulty", 0}},
         "[KQ]\r\nDifficulty=0\r\n" + KeyLines({"Difficulty"}) + "[KQ]\r\nDifficulty=2\r\n"},
        {"no digits", "[KQ]\r\nDifficulty=abc\r\n", {{"Difficulty", 1}},
         "[KQ]\r\nDifficulty=1\r\n" + KeyLines({"Difficulty"})},
        {"a negative value", "[KQ]\r\nDifficulty=-1\r\n", {{"Difficulty", -1}},
         "[KQ]\r\nDifficulty=-1\r\n" + KeyLines({"Difficulty"})},
        {"quotes", "[KQ]\r\nMusicVolume=\"7\"\r\n", {{"MusicVolume", 7}},
         "[KQ]\r\nMusicVolume=7\r\n" + KeyLines({"MusicVolume"}, {{"MusicVolume", "7"}})},
        {"digits then text", "[KQ]\r\nFxVolume=4x2\r\n", {{"FxVolume", 4}},
         "[KQ]\r\nFxVolume=4\r\n" + KeyLines({"FxVolume"}, {{"FxVolume", "4"}})},
        {"depths and a width that wraps",
         "[KQ]\r\nBitDepth=24\r\nTextureBitDepth=32\r\nXRes=4294967936\r\n",
         {{"ColourDepthIndex", 0}, {"TextureDepthIndex", 1}, {"XRes", 640}, {"BitDepth", 24}},
         "[KQ]\r\nBitDepth=16\r\nTextureBitDepth=32\r\nXRes=640\r\n" + KeyLines({"BitDepth", "TextureBitDepth", "XRes"})},
        {"foreign sections, comments and keys", foreign.c_str(), {{"Difficulty", 2}}, foreign_after},
        {"LF lines", "[KQ]\nDifficulty=0\nCrosshair=3\n[Z]\nq=1\n", {{"Difficulty", 0}, {"Crosshair", 3}},
         "[KQ]\nDifficulty=0\nCrosshair=3\n" + KeyLines({"Difficulty", "Crosshair"}) + "[Z]\nq=1\n"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder; without this a case with no starting file could read what an
        // earlier one saved.
        unlink("conf.ini");
        if (c.start) WriteFile("conf.ini", c.start);
        const OptionValues values = Load();
        for (const auto& [key, expected] : c.read) EXPECT_EQ(ValueOf(values, key), expected) << key;
        EXPECT_EQ(values.ShadowLevel3, 0);
        EXPECT_EQ(values.ShadowLevel4, 0);
        ASSERT_TRUE(SaveOptions(values));
        EXPECT_EQ(ReadFile("conf.ini"), c.after);
        // A second save of the same values changes no byte.
        ASSERT_TRUE(SaveOptions(values));
        EXPECT_EQ(ReadFile("conf.ini"), c.after);
    }
}

TEST_F(SettingsFile, AMissingFileReadsTheDefaults) {
    // Fields not set below, among them the three indexes, stay 0: index 0 goes with 640 and 16.
    OptionValues expected = {};
    expected.XRes = 640;
    expected.BitDepth = 16;
    expected.TextureBitDepth = 16;
    expected.TextureDetail = 2;
    expected.Detail3D = 2;
    expected.Shadows = 3;
    expected.Atmospheric = 1;
    expected.Crosshair = 1;
    expected.GenericTextureDetail = expected.TerrainTextureDetail = expected.TreeTextureDetail = 2;
    expected.OtherTextures = expected.TerrainDetail3D = expected.VehiclesDetail3D = expected.Other3D = 2;
    expected.ShadowVisibility = expected.ShadowVisibility2 = 2;
    expected.HWTnL = 1;
    expected.TextureFiltering = 1;
    expected.MipMapping = 0;
    expected.MusicVolume = expected.FxVolume = expected.EnvironmentSound = 10;
    expected.InvertMouse = 0;
    expected.MouseSensitivityX = expected.MouseSensitivityY = 5;
    expected.Difficulty = 1;
    expected.VirtualGun = 1;
    expected.AutomaticShellChange = 1;
    expected.FreeTurretRotation = 0;
    EXPECT_TRUE(Load() == expected);
    EXPECT_TRUE(DefaultOptionValues() == expected);
}

TEST_F(SettingsFile, TheWriteReplacesTheFileOnce) {
    WriteFile("conf.ini", "[KQ]\r\nDifficulty=2\r\n");
    SetProfileWriteHookForTesting(CountWrite);
    hook_calls = 0;
    const OptionValues values = Load();
    ASSERT_TRUE(SaveOptions(values));
    // Saving thirty keys must call the hook once, not once a key; the hook was set before the
    // load, so a write made by loading would count too.
    EXPECT_EQ(hook_calls, 1);
}

TEST_F(SettingsFile, EveryValueIsWrittenAsItsDecimalText) {
    OptionValues values = DefaultOptionValues();
    values.Difficulty = INT32_MIN;
    values.Crosshair = INT32_MAX;
    values.MusicVolume = -1;
    values.FxVolume = 0;
    // Index 5 is saved as 1600 and depth index 1 as 32; TextureDepthIndex 0 gives the default 16
    // and so needs no entry in the list.
    values.ResolutionIndex = 5;
    values.XRes = 123;  // the index decides
    values.ColourDepthIndex = 1;
    values.TextureDepthIndex = 0;
    ASSERT_TRUE(SaveOptions(values));
    EXPECT_EQ(ReadFile("conf.ini"),
              "[KQ]\r\n" + KeyLines({}, {{"Difficulty", "-2147483648"},
                                         {"Crosshair", "2147483647"},
                                         {"MusicVolume", "-1"},
                                         {"FxVolume", "0"},
                                         {"XRes", "1600"},
                                         {"BitDepth", "32"}}));
    const OptionValues back = Load();
    EXPECT_EQ(back.Difficulty, INT32_MIN);
    EXPECT_EQ(back.Crosshair, INT32_MAX);
    EXPECT_EQ(back.MusicVolume, -1);
    EXPECT_EQ(back.ResolutionIndex, 5);
    EXPECT_EQ(back.ColourDepthIndex, 1);
}

TEST_F(SettingsFile, AnIndexOutsideItsTableWritesTheFirstEntry) {
    OptionValues values = DefaultOptionValues();
    // One past the last entry, as 5 is still valid; the other two lie below and far above their
    // tables. All three fall back to entry 0, which is why the file equals the defaults.
    values.ResolutionIndex = 6;
    values.ColourDepthIndex = -1;
    values.TextureDepthIndex = INT32_MAX;
    ASSERT_TRUE(SaveOptions(values));
    EXPECT_EQ(ReadFile("conf.ini"), "[KQ]\r\n" + KeyLines());
}

TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileAndIsReported) {
    MakeFolder("conf.ini");  // a folder of that name is never replaced
    const OptionValues values = Load();
    EXPECT_EQ(values.Difficulty, 1);
    EXPECT_FALSE(SaveOptions(values));
    EXPECT_TRUE(Exists("conf.ini"));
}
