// The level list, the hand-over file and the level file.
#include <cmath>
#include <numbers>

#include "battle/main/battle_folder_test.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/MissionState.h"
#include "platform/crt.h"

namespace {

// Checks how ReadLevelSetup turns the level count, the level list, the hand-over file and the
// level file into TheMissionState, TheLevel, ThePlayerSupplies and TheMissionTexts. It returns an
// empty string on success and otherwise a message that names the file at fault. The fixture writes
// three levels whose HMap differs, so a test can tell which one was read. The results live in
// globals, so a test that reads more than once calls ResetBattleState in between. The SunAndShadow
// test calls the angle helpers directly and needs no files.
class LevelSetup : public BattleFolderTest {
protected:
    void SetUp() override {
        BattleFolderTest::SetUp();
        WriteCampaign("3", {"uno", "dos", "tres"});
        WriteLevel("uno", "HMap=uno.gif\n");
        WriteLevel("dos", "HMap=dos.gif\n");
        WriteLevel("tres", "HMap=tres.gif\n");
    }
    // Reads the setup with the hand-over file holding the text.
    static std::string ReadWithHandOver(const std::string& hand_over) {
        WriteFile("leveldata.txt", hand_over);
        return ReadLevelSetup();
    }
};

TEST_F(LevelSetup, NoHandOverFileCreatesOneForMissionOneWithScoreZero) {
    ASSERT_EQ(ReadLevelSetup(), "");
    // The new file holds the mission and the score, parted by CR LF, with no third line and no
    // line end after the score.
    EXPECT_EQ(ReadFile("leveldata.txt"), "1\r\n0");
    EXPECT_EQ(TheMissionState.missionNumber, 1);
    EXPECT_EQ(TheMissionState.score, 0u);
    EXPECT_EQ(TheMissionState.levelCount, 3u);
    EXPECT_EQ(TheLevel.levelPath, "./data/uno.txt");
    EXPECT_EQ(TheLevel.objectsPath, "./data/uno.dat");
    EXPECT_STREQ(TheLevel.terrain.HMap, "uno.gif");
}

TEST_F(LevelSetup, TheHandOverChoosesTheLevelAndTheLastMission) {
    struct Case {
        const char* hand_over;
        // The mission that is played, the number as the file gave it, and whether the played one
        // is the last of the three. Mission 4 is out of range: it plays 1, keeps 4 as the start
        // number and is not the last.
        int32_t mission, mission_at_start, last;
        uint32_t score;
        const char* path;
    } cases[] = {
        {"2\r\n250\r\n0", 2, 2, 0, 250, "./data/dos.txt"},
        {"3\n900\n3", 3, 3, 1, 900, "./data/tres.txt"},
        // No name for these: level 1's files, the mission at start kept.
        {"4\r\n100", 1, 4, 0, 100, "./data/uno.txt"},
        {"0\r\n5", 1, 0, 0, 5, "./data/uno.txt"},
        {"-3\r\n5", 1, -3, 0, 5, "./data/uno.txt"},
        // Values that do not read keep 1 and 0.
        {"x", 1, 1, 0, 0, "./data/uno.txt"},
        {"2", 2, 2, 0, 0, "./data/dos.txt"},
        // A negative score wraps through "%u".
        {"1\n-1", 1, 1, 0, 4294967295u, "./data/uno.txt"},
    };
    for (const Case& c : cases) {
        // Without this, a row whose values do not read could pass on what the row before it left.
        ResetBattleState();
        ASSERT_EQ(ReadWithHandOver(c.hand_over), "") << c.hand_over;
        EXPECT_EQ(TheMissionState.missionNumber, c.mission) << c.hand_over;
        EXPECT_EQ(TheMissionState.missionAtStart, c.mission_at_start) << c.hand_over;
        EXPECT_EQ(TheMissionState.lastMission, c.last) << c.hand_over;
        EXPECT_EQ(TheMissionState.score, c.score) << c.hand_over;
        // The score is kept twice, as the running score and as the one the mission began with.
        EXPECT_EQ(TheMissionState.scoreAtStart, c.score) << c.hand_over;
        EXPECT_EQ(TheLevel.levelPath, c.path) << c.hand_over;
        // The file is only read.
        EXPECT_EQ(ReadFile("leveldata.txt"), c.hand_over);
    }
}

TEST_F(LevelSetup, AMissingOrFolderLevelFileFallsBackToLevelOne) {
    ASSERT_EQ(remove("data/dos.txt"), 0);
    ASSERT_EQ(ReadWithHandOver("2\r\n7"), "");
    EXPECT_EQ(TheLevel.levelPath, "./data/uno.txt");
    EXPECT_EQ(TheMissionState.missionNumber, 1);
    // The fallback changes the mission played, not the number that was asked for.
    EXPECT_EQ(TheMissionState.missionAtStart, 2);
    ResetBattleState();
    // A folder with the level file's name must count as no file at all.
    MakeFolder("data/dos.txt");
    ASSERT_EQ(ReadWithHandOver("2\r\n7"), "");
    EXPECT_EQ(TheLevel.levelPath, "./data/uno.txt");
}

TEST_F(LevelSetup, FileNamesGoThroughTheResolver) {
    ASSERT_EQ(rename("data/dos.txt", "data/DOS.TXT"), 0);
    ASSERT_EQ(ReadWithHandOver("2\r\n7"), "");
    // The path keeps the spelling of the list although the file on disk is in capitals.
    EXPECT_EQ(TheLevel.levelPath, "./data/dos.txt");
    // Shows that DOS.TXT was really opened: the fallback to level 1 would have given uno.gif.
    EXPECT_STREQ(TheLevel.terrain.HMap, "dos.gif");
}

TEST_F(LevelSetup, FatalDataErrorsNameTheirFile) {
    // In the last row the one listed level has no file. It is level 1 itself, so there is nothing
    // left to fall back to and the error is fatal.
    struct Case {
        const char* count;  // null: no count file
        const char* list;   // null: no list file
        bool level_files;
        const char* names;  // in the message
    } cases[] = {
        {nullptr, "uno", true, "./data/levels.txt"},
        {"0", "uno", true, "./data/levels.txt"},
        {"abc", "uno", true, "./data/levels.txt"},
        {"3", nullptr, true, "./data/levelslist.txt"},
        {"3", "uno dos", true, "./data/levelslist.txt"},
        // A huge count reads only the words there are.
        {"4000000000", "uno dos tres", true, "./data/levelslist.txt"},
        {"1", "nada", false, "./data/nada.txt"},
    };
    for (const Case& c : cases) {
        ResetBattleState();
        // The fixture has written both files, so they must go before a row with a null can test
        // their absence.
        remove("data/levels.txt");
        remove("data/levelslist.txt");
        if (c.count) WriteFile("data/levels.txt", c.count);
        if (c.list) WriteFile("data/levelslist.txt", c.list);
        const std::string error = ReadLevelSetup();
        // Only the file's name is looked for, so the wording of the message may change freely.
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
}

TEST_F(LevelSetup, TheMissionTextSetExistsEmptyWithoutItsFile) {
    ASSERT_EQ(ReadLevelSetup(), "");
    ASSERT_NE(TheMissionTexts, nullptr);
    // The set exists even without a file, so its users need to test a record's text, not the set,
    // for null.
    EXPECT_EQ(TheMissionTexts->records[0].text, nullptr);
    WriteFile("data/uno-mission.txt", "MissionText 0\n0.1 0.2 0.3 0.4 5 -1\nTextBegin\nhola\nTextEnd\n");
    ResetBattleState();
    ASSERT_EQ(ReadLevelSetup(), "");
    ASSERT_NE(TheMissionTexts, nullptr);
    // Reading the setup fills in the texts alone; the font and the bank are still null at this
    // point.
    EXPECT_EQ(TheMissionTexts->font, nullptr);
    EXPECT_EQ(TheMissionTexts->bank, nullptr);
    EXPECT_EQ(TheLevel.missionTextPath, "./data/uno-mission.txt");
    ASSERT_NE(TheMissionTexts->records[0].text, nullptr);
    // The line between TextBegin and TextEnd is kept with a newline at its end.
    EXPECT_STREQ(TheMissionTexts->records[0].text, "hola\n");
}

TEST_F(LevelSetup, DefaultsOfAnEmptySection) {
    // An empty body gives the level no keys, so the values below are the reader's own defaults.
    WriteLevel("uno", "");
    ASSERT_EQ(ReadLevelSetup(), "");
    const LevelGlobals& level = TheLevel;
    EXPECT_EQ(level.baseObjects, "");
    // An empty "BaseObjects" names the folder, which no open takes.
    EXPECT_EQ(level.baseObjectsPath, "data/");
    EXPECT_EQ(crt::fopen(level.baseObjectsPath.c_str(), "rb"), nullptr);
    EXPECT_STREQ(level.terrain.HMap, "hmapbig.gif");
    EXPECT_STREQ(level.terrain.Texture, "Terrain01.gif");
    EXPECT_EQ(level.filter, "Filter01.txt");
    EXPECT_EQ(level.road, "TerrainData/carretera.gif");
    for (const std::string& weather : level.weather) EXPECT_EQ(weather, "nada");
    EXPECT_EQ(level.ambientSound, "nada");
    EXPECT_EQ(level.markObjectives, 1);
    EXPECT_EQ(level.initialCamera, 1);
    EXPECT_EQ(level.terrain.Scale, 250u);
    EXPECT_EQ(level.terrain.YScale, 8u);
    EXPECT_EQ(level.terrain.TexOrigin[0], 0u);
    EXPECT_EQ(level.terrain.TexDims[1], 4000u);
    EXPECT_EQ(level.terrain.XZRes[0], 8u);
    EXPECT_EQ(level.terrain.XZRes[1], 16u);
    EXPECT_EQ(level.terrain.HWTexSize, 256u);
    EXPECT_EQ(level.lightDiffuse, 0xFFFFFFFFu);
    EXPECT_EQ(level.lightColorSum, 0xFFFFFFFFu);
    EXPECT_EQ(level.weatherOn, 1);
    EXPECT_EQ(ThePlayerSupplies.ap, 15);
    EXPECT_EQ(ThePlayerSupplies.he, 10);
    EXPECT_EQ(ThePlayerSupplies.ph, 10);
    EXPECT_EQ(ThePlayerSupplies.hvap, 0);
    EXPECT_FLOAT_EQ(ThePlayerSupplies.fuel, 200.0f);
    EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 10000.0f);
    EXPECT_EQ(ThePlayerSupplies.airStrikes, 0);
    EXPECT_EQ(level.sunAngleDegrees, 45);
    // A missing filter file leaves the kernel at zero.
    for (float weight : level.terrain.Filter) EXPECT_EQ(weight, 0.0f);
}

TEST_F(LevelSetup, KeysOfACrLfFileWithOddValues) {
    // Written without the WriteLevel helper, to control the section header and the CR LF line
    // ends. The values mix good ones with some that read in part or not at all.
    WriteFile("data/uno.txt",
              "[Terrain]\r\nBaseObjects=base.dat\r\nScale=250abc\r\nYScale=abc\r\nTexOrigin=5,x\r\nTexDims=64,32\r\n"
              "XZRes=2,4\r\nHWTexSize=64\r\nLightDiffuse=0x80ff0000\r\nLightAmbient=0x00808080\r\n"
              "LightSpecular=zz\r\nWeather3=lluvia\r\nSonidoAmbiente=Grillos\r\nCamaraIni=4\r\nFilter=f.txt\r\n"
              "Armamento_HVAP=3\r\nVida=2000\r\nGasofa=-5\r\nAtaques_aereos=2\r\n");
    // The kernel's numbers are taken in order across line ends; a short file fills the first
    // entries and leaves the rest at zero.
    WriteFile("f.txt", "1 2 3.5\n4\n");
    WriteFile("conf.ini", "[KQ]\r\nAtmospheric=0\r\n");
    ASSERT_EQ(ReadLevelSetup(), "");
    const LevelGlobals& level = TheLevel;
    EXPECT_EQ(level.baseObjectsPath, "data/base.dat");
    EXPECT_EQ(level.terrain.Scale, 250u);
    // "abc" does not read as a number, so the default of 8 stays.
    EXPECT_EQ(level.terrain.YScale, 8u);
    EXPECT_EQ(level.terrain.TexOrigin[0], 5u);
    // A pair is read value by value: "5,x" sets the first and leaves the second at its default of
    // 0.
    EXPECT_EQ(level.terrain.TexOrigin[1], 0u);
    EXPECT_EQ(level.terrain.TexDims[0], 64u);
    EXPECT_EQ(level.terrain.XZRes[1], 4u);
    EXPECT_EQ(level.terrain.HWTexSize, 64u);
    EXPECT_EQ(level.lightDiffuse, 0x80FF0000u);
    // The colour's bytes are alpha, red, green, blue, each divided by 255: 0x80ff0000 gives red 1
    // and alpha 128/255, about 0.5.
    EXPECT_FLOAT_EQ(level.sunLight.dcvDiffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(level.sunLight.dcvDiffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(level.sunLight.dcvDiffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(level.sunLight.dcvDiffuse.a, 128.0f / 255.0f);
    // A colour that does not read stays white.
    EXPECT_EQ(level.lightSpecular, 0xFFFFFFFFu);
    // Diffuse plus ambient, byte by byte and held at 255: alpha 80+00=80, red ff+80 stops at ff,
    // green and blue 00+80=80. The white specular colour is not in it, or the sum would be white.
    EXPECT_EQ(level.lightColorSum, 0x80FF8080u);
    EXPECT_EQ(level.weather[2], "lluvia");
    EXPECT_EQ(level.ambientSound, "Grillos");
    EXPECT_EQ(level.initialCamera, 4);
    EXPECT_EQ(level.weatherOn, 0);
    // The 21 entries not listed are zero by the language's rules, which matches the short filter
    // file.
    const float kernel[25] = {1.0f, 2.0f, 3.5f, 4.0f};
    for (int i = 0; i < 25; ++i) EXPECT_EQ(level.terrain.Filter[i], kernel[i]) << i;
    EXPECT_EQ(ThePlayerSupplies.hvap, 3);
    EXPECT_FLOAT_EQ(ThePlayerSupplies.health, 2000.0f);
    // A negative amount is taken as it is, not raised to zero.
    EXPECT_FLOAT_EQ(ThePlayerSupplies.fuel, -5.0f);
    EXPECT_EQ(ThePlayerSupplies.airStrikes, 2);
}

TEST_F(LevelSetup, TextValuesAreCutAt255Bytes) {
    WriteLevel("uno", "HMap=" + std::string(300, 'h') + "\n");
    ASSERT_EQ(ReadLevelSetup(), "");
    // Comparing whole strings checks the length too: 300 bytes go in, and 255 and the terminator
    // are left.
    EXPECT_EQ(std::string(TheLevel.terrain.HMap), std::string(255, 'h'));
}

// SunAngleRadians only converts, while ShadowDirection first holds the angle between 30 and 150
// degrees, so 10 acts as 30 and 170 as 150. It then halves the distance from the vertical: 30
// degrees becomes 60, which gives x = z = 0.5 and y about -0.866.
TEST(SunAndShadow, ShadowsFallAsFromThirtyToOneHundredFiftyDegrees) {
    constexpr float pi = std::numbers::pi_v<float>;
    EXPECT_FLOAT_EQ(SunAngleRadians(10), 10.0f * pi / 180.0f);
    EXPECT_FLOAT_EQ(SunAngleRadians(170), 170.0f * pi / 180.0f);
    const Vector3 low = ShadowDirection(10), thirty = ShadowDirection(30);
    EXPECT_FLOAT_EQ(low.x, thirty.x);
    EXPECT_FLOAT_EQ(low.y, thirty.y);
    const Vector3 high = ShadowDirection(170), top = ShadowDirection(150);
    EXPECT_FLOAT_EQ(high.x, top.x);
    EXPECT_FLOAT_EQ(high.z, top.z);
    // 30 degrees: b = (pi/6 - pi/2) / 2 + pi/2 = pi/3.
    EXPECT_NEAR(thirty.x, std::cos(pi / 3.0f), 1e-6f);
    EXPECT_NEAR(thirty.y, -std::sin(pi / 3.0f), 1e-6f);
    EXPECT_EQ(thirty.x, thirty.z);
    // Straight down is moved off by 0.01.
    const Vector3 noon = ShadowDirection(90);
    // The cosine of this angle is about 0.01, so even at noon the shadow leans a little towards
    // positive x instead of having no sideways part.
    const float b = pi / 2.0f - 0.01f;
    EXPECT_FLOAT_EQ(noon.x, std::cos(b));
    EXPECT_FLOAT_EQ(noon.y, -std::sin(b));
    EXPECT_GT(noon.x, 0.0f);
}

TEST_F(LevelSetup, TheSunOfTheLevelFile) {
    WriteLevel("uno", "SunAngle=10\n");
    ASSERT_EQ(ReadLevelSetup(), "");
    // The level keeps the true sun angle, 10 degrees, while the shadow direction below is that of
    // 30; the two differ on purpose for a low sun.
    EXPECT_FLOAT_EQ(TheLevel.sunAngle, SunAngleRadians(10));
    EXPECT_FLOAT_EQ(TheLevel.shadowDirection.x, ShadowDirection(30).x);
    EXPECT_EQ(TheLevel.sunLight.dltType, D3DLIGHT_DIRECTIONAL);
}

}  // namespace
