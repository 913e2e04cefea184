// The options of "./conf.ini" as the battle program reads them: every key
// unsigned, with the Part's conversions.
#include <functional>
#include <ostream>

#include "battle/main/battle_folder_test.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "engine/images/TextureCache.h"

namespace {

// One row of the table below: the text written to the settings file and the assertions that run
// after the read. The name also becomes the test's suffix.
struct SettingsCase {
    const char* name;
    const char* conf;  // null: no conf.ini at all
    std::function<void()> check;
};
// A case prints as its name: the test's listing then holds no addresses.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in its own scratch folder with the battle state reset, so a key that the case
// leaves out shows its default and not a value left by another case.
class BattleSettingsRead : public BattleFolderTest, public ::testing::WithParamInterface<SettingsCase> {};

// The order matters: the file and the level's health must stand before the read, since the read
// takes the one and scales the other by the difficulty.
TEST_P(BattleSettingsRead, GivesThePartsValues) {
    const SettingsCase& c = GetParam();
    if (c.conf) WriteFile("conf.ini", c.conf);
    ThePlayerSupplies.health = 10000.0f;  // the level file's "Vida"
    ReadBattleSettings();
    c.check();
}

// The lambdas of the table capture nothing and reach the settings through this when they run, so
// they see the values after the read.
const BattleSettings& S() { return TheBattleSettings; }

// A case checks only what its own keys change. The texts end their lines with a bare line feed,
// and "XRes1150" with carriage return and line feed, so both endings must read.
const SettingsCase kCases[] = {
    {"Defaults", nullptr,
     [] {
         // The height is not a key here: it follows from the width as three quarters of it, 640 *
         // 3 / 4 = 480.
         EXPECT_EQ(S().screenWidth, 640u);
         EXPECT_EQ(S().screenHeight, 480u);
         EXPECT_EQ(S().bitDepth, 16u);
         EXPECT_EQ(S().textureBitDepth, 16u);
         EXPECT_EQ(S().hardwareTnL, 1u);
         EXPECT_EQ(S().mipMapFlag, 0u);
         EXPECT_EQ(S().textureFiltering, 1u);
         EXPECT_EQ(S().crosshair, 1u);
         EXPECT_EQ(S().virtualGun, 1u);
         EXPECT_EQ(S().invertMouse, 0u);
         EXPECT_EQ(S().shadowVisibility, 2u);
         EXPECT_EQ(S().shadowVisibility2, 2u);
         // The same value as a setting of 5 gives: 5 / 6 + 0.1 = 0.9333.
         EXPECT_FLOAT_EQ(S().mouseSensitivityX, 0.93333334f);
         EXPECT_EQ(S().objectTextureReduction, 0u);
         EXPECT_EQ(S().musicVolume, 64u);
         EXPECT_EQ(S().effectsVolume, 64u);
         EXPECT_EQ(S().environmentVolume, 64u);
         EXPECT_EQ(S().difficulty, 1u);
         EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 10000.0f);
         // Without the file's item keys the rows of all difficulties are alike.
         for (const PickupValues& row : ThePickupValues) {
             EXPECT_EQ(row.ap, 8);
             EXPECT_EQ(row.he, 6);
             EXPECT_EQ(row.ph, 6);
             EXPECT_EQ(row.hvap, 2);
             EXPECT_FLOAT_EQ(row.health, 7500.0f);
             EXPECT_FLOAT_EQ(row.fuel, 0.0f);
             EXPECT_EQ(row.airStrikes, 1);
         }
         EXPECT_FLOAT_EQ(TheLevel.terrainDetail, 0.5f);
         EXPECT_FLOAT_EQ(TheLevel.vehiclesDetail, 4000.0f);
         EXPECT_FLOAT_EQ(TheLevel.otherDetail, 4000.0f);
         EXPECT_FLOAT_EQ(TheLevel.treeDetail, 10000.0f);
     }},
    {"XRes800", "[KQ]\nXRes=800\n", [] { EXPECT_EQ(S().screenHeight, 600u); }},
    {"XRes1150", "[KQ]\r\nXRes=1150\r\n",
     [] {
         // The width is taken as it is, and the height drops its fraction: 1150 * 3 / 4 = 862.5
         // gives 862.
         EXPECT_EQ(S().screenWidth, 1150u);
         EXPECT_EQ(S().screenHeight, 862u);
     }},
    {"Difficulty7", "[KQ]\nDifficulty=7\n",
     [] {
         // Values above 2 become 2, the hardest, which leaves three quarters of the level's
         // health: 10000 * 0.75 = 7500.
         EXPECT_EQ(S().difficulty, 2u);
         EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 7500.0f);
     }},
    {"DifficultyMinus1", "[KQ]\nDifficulty=-1\n",
     [] {
         // Read as unsigned, -1 is 4294967295, so it ends at 2 like any value that is too large,
         // not at 0.
         EXPECT_EQ(S().difficulty, 2u);
         EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 7500.0f);
     }},
    {"DifficultyEasy", "[KQ]\nDifficulty=0\n", [] { EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 12500.0f); }},
    {"DifficultyMedium", "[KQ]\nDifficulty=1\n", [] { EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 10000.0f); }},
    {"Sensitivity0", "[KQ]\nMouseSensitivityX=0\nMouseSensitivityY=10\n",
     [] {
         // The scale is a sixth of the setting plus 0.1, so 0 still moves the view a little and 10
         // gives 1.6667 + 0.1.
         EXPECT_FLOAT_EQ(S().mouseSensitivityX, 0.1f);
         EXPECT_FLOAT_EQ(S().mouseSensitivityY, 1.7666667f);
     }},
    {"Sensitivity5", "[KQ]\nMouseSensitivityX=5\n", [] { EXPECT_FLOAT_EQ(S().mouseSensitivityX, 0.93333334f); }},
    {"Volumes", "[KQ]\nMusicVolume=5\nFxVolume=10\nEnvironmentSound=0\n",
     [] {
         // Settings of 0 to 10 become volumes of 0 to 64: 5 * 64 / 10 = 32.
         EXPECT_EQ(S().musicVolume, 32u);
         EXPECT_EQ(S().effectsVolume, 64u);
         EXPECT_EQ(S().environmentVolume, 0u);
     }},
    // -1 reads as 4294967295: full volume, as every value above 10 is.
    {"NegativeVolume", "[KQ]\nMusicVolume=-1\n", [] { EXPECT_EQ(S().musicVolume, 64u); }},
    {"Reductions", "[KQ]\nObjectTextureDetail=0\nTerrainTextureDetail=1\nDestructionTextures=7\n",
     [] {
         // Detail runs against reduction: 0 reduces the most, 1 less, and 2 or the 7 used here not
         // at all.
         EXPECT_EQ(S().objectTextureReduction, static_cast<uint32_t>(TextureReduce4));
         EXPECT_EQ(S().terrainTextureReduction, static_cast<uint32_t>(TextureReduce2));
         EXPECT_EQ(S().destructionTextureReduction, 0u);
     }},
    {"ReductionOfTwo", "[KQ]\nObjectTextureDetail=2\n", [] { EXPECT_EQ(S().objectTextureReduction, 0u); }},
    {"HardwareTnL2", "[KQ]\nHWTnL=2\n", [] { EXPECT_EQ(S().hardwareTnL, 0u); }},
    {"HardwareTnL0", "[KQ]\nHWTnL=0\n", [] { EXPECT_EQ(S().hardwareTnL, 0u); }},
    {"MipMapping", "[KQ]\nMipMapping=3\n", [] { EXPECT_EQ(S().mipMapFlag, static_cast<uint32_t>(TextureMipMap)); }},
    {"PickupValues", "[VALOR_ITEMS]\nItem_avion=4\nItem_AP_Dificil=3\nItem_Vida_Facil=9000\nItem_Gasofa_Medio=50\n",
     [] {
         // A key without a difficulty suffix fills every row. The suffixed ones touch a single
         // row: Facil is 0, Medio 1, Dificil 2.
         for (const PickupValues& row : ThePickupValues) EXPECT_EQ(row.airStrikes, 4);
         EXPECT_EQ(ThePickupValues[2].ap, 3);
         EXPECT_EQ(ThePickupValues[0].ap, 8);
         EXPECT_FLOAT_EQ(ThePickupValues[0].health, 9000.0f);
         EXPECT_FLOAT_EQ(ThePickupValues[1].fuel, 50.0f);
         EXPECT_FLOAT_EQ(ThePickupValues[2].fuel, 0.0f);
     }},
    {"DetailDistances", "[KQ]\nTerrainDetail3D=2\nVehiclesDetail3D=0\nOther3D=2\nTreeTextureDetail=0\n",
     [] {
         EXPECT_FLOAT_EQ(TheLevel.terrainDetail, 1.0f);
         EXPECT_FLOAT_EQ(TheLevel.vehiclesDetail, 1000.0f);
         EXPECT_FLOAT_EQ(TheLevel.otherDetail, 8000.0f);
         // The lowest tree setting gives a negative number, so treeDetail cannot be taken for a
         // plain distance.
         EXPECT_FLOAT_EQ(TheLevel.treeDetail, -16000.0f);
     }},
    // Out of range, each keeps the value it had: 0 at process start.
    {"DetailOutOfRange", "[KQ]\nTerrainDetail3D=3\nVehiclesDetail3D=-1\nOther3D=9\nTreeTextureDetail=100\n",
     [] {
         // A fall back to the default would give 0.5 here, so the 0 shows that nothing was
         // written.
         EXPECT_FLOAT_EQ(TheLevel.terrainDetail, 0.0f);
         EXPECT_FLOAT_EQ(TheLevel.vehiclesDetail, 0.0f);
         EXPECT_FLOAT_EQ(TheLevel.otherDetail, 0.0f);
         EXPECT_FLOAT_EQ(TheLevel.treeDetail, 0.0f);
     }},
};

// GoogleTest wants these names unique and made of letters, digits and underscores, hence
// "DifficultyMinus1" for -1.
INSTANTIATE_TEST_SUITE_P(Cases, BattleSettingsRead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// A user's "conf.ini" may hold any 32-bit value: the products the settings
// are made from are exact for all of them. 67108864 times 64 is 2^32, which
// a 32-bit product made silent; "XRes=-1" reads as 4294967295.
TEST_F(BattleFolderTest, SettingsAtTheEndsOfTheRangeOverflowNothing) {
    // Every text sets all four keys, so no expectation rests on the round before it.
    struct Case {
        const char* conf;
        uint32_t height, music, effects, environment;
    } const cases[] = {
        {"[KQ]\nXRes=2147483647\nMusicVolume=67108864\nFxVolume=2147483647\nEnvironmentSound=11\n", 1610612735u, 64,
         64, 64},
        {"[KQ]\nXRes=-1\nMusicVolume=-2147483648\nFxVolume=-1\nEnvironmentSound=9\n", 3221225471u, 64, 64, 57},
        {"[KQ]\nXRes=1431655766\nMusicVolume=1\nFxVolume=0\nEnvironmentSound=4294967295\n", 1073741824u, 6, 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        WriteFile("conf.ini", c.conf);
        ReadBattleSettings();
        // 1431655766 * 3 is 2^32 + 2: cut to 32 bits it would leave 2 and a height of 0, while the
        // exact product gives 1073741824.
        EXPECT_EQ(S().screenHeight, c.height);
        EXPECT_EQ(S().musicVolume, c.music);
        EXPECT_EQ(S().effectsVolume, c.effects);
        // 9 * 64 / 10 = 57.6 drops to 57, and 11 is held at 64.
        EXPECT_EQ(S().environmentVolume, c.environment);
    }
}

// Two reads without a reset between them, so the second starts from what the first left.
TEST_F(BattleFolderTest, DetailValuesOutOfRangeKeepTheEarlierValue) {
    WriteFile("conf.ini", "[KQ]\nTerrainDetail3D=0\nOther3D=2\n");
    ReadDetailSettings();
    EXPECT_FLOAT_EQ(TheLevel.terrainDetail, 0.25f);
    WriteFile("conf.ini", "[KQ]\nTerrainDetail3D=5\nOther3D=abc\n");
    ReadDetailSettings();
    // 0.25 came from the first read and differs from the default 0.5, which tells a kept value
    // from a restored default.
    EXPECT_FLOAT_EQ(TheLevel.terrainDetail, 0.25f);
    // A value that does not read is the default 1.
    EXPECT_FLOAT_EQ(TheLevel.otherDetail, 4000.0f);
}

// An empty string means that every type is bound; otherwise the text names the type in quotes.
TEST_F(BattleFolderTest, CheckDefinitionsNamesTheFirstUnboundType) {
    EXPECT_EQ(CheckDefinitions(), "");
    TheEffectDefinitions.unboundKeys = {"shermanb", "church"};
    const std::string error = CheckDefinitions();
    EXPECT_NE(error.find("\"shermanb\""), std::string::npos) << error;
    // The list is global, so the names put in by hand are taken out again.
    TheEffectDefinitions.unboundKeys.clear();
}

}  // namespace
