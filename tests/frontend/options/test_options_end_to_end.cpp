// KR.VKX run end to end in fresh folders of links to the game folder: the
// option pages driven by scripted mouse input, and the settings file the
// session leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "SettingsLines.h"
#include "support/ProgramRun.h"

namespace {

using namespace test_support;
using settings_lines::KeyLines;

std::string Script(const char* name) { return std::string(KORVALE_OPTIONS_SCRIPTS) + "/" + name; }

ProgramRunResult RunFrontEnd(const LinkedGameFolder& folder, const char* script) {
    ProgramRunOptions options;
    options.program = "KR.VKX";
    options.frame_ms = 41;
    options.input_script = Script(script);
    // A longer tour of the pages takes minutes of wall time on a loaded
    // machine under the sanitizers; the clock the run sees is fixed anyway.
    options.timeout_ms = 300000;
    return RunProgram(folder, options);
}

// Runs the script on the starting file (none when empty) and gives the file
// the session left.
std::string SettingsAfter(const std::string& start, const char* script, LinkedGameFolder* reuse = nullptr) {
    LinkedGameFolder own({"conf.ini"});
    LinkedGameFolder& folder = reuse ? *reuse : own;
    EXPECT_TRUE(folder.Ok());
    if (!start.empty()) {
        EXPECT_TRUE(folder.WriteFile("conf.ini", start));
    }
    const ProgramRunResult run = RunFrontEnd(folder, script);
    EXPECT_TRUE(run.started && run.ended) << run.error_output;
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_FALSE(run.sanitizer_report) << run.error_output;
    EXPECT_FALSE(folder.Exists("leveldata.txt"));
    return folder.ReadFile("conf.ini").value_or("<missing>");
}

}  // namespace

TEST(OptionsEndToEnd, WithoutASettingsFileQuittingWritesTheDefaults) {
    EXPECT_EQ(SettingsAfter("", "quit.txt"), "[KQ]\r\n" + KeyLines());
}

TEST(OptionsEndToEnd, TheMusicRowAndTheAudioDefaults) {
    LinkedGameFolder folder({"conf.ini"});
    EXPECT_EQ(SettingsAfter("", "audio_music_left.txt", &folder), "[KQ]\r\n" + KeyLines({}, {{"MusicVolume", "9"}}));
    // The next session starts at 9; the defaults button gives 10 again.
    EXPECT_EQ(SettingsAfter("", "audio_defaults.txt", &folder), "[KQ]\r\n" + KeyLines());
}

// Closing the window ends the session as quitting does: the change made on
// the page is in the file, and nothing is handed over.
TEST(OptionsEndToEnd, AWindowCloseAfterAChangeKeepsItInTheSettings) {
    EXPECT_EQ(SettingsAfter("", "audio_music_left_then_close.txt"),
              "[KQ]\r\n" + KeyLines({}, {{"MusicVolume", "9"}}));
    const std::string start = "[KQ]\r\nMusicVolume=4\r\n[SCORES]\r\nName01=Ann\r\nScore01=900\r\n";
    EXPECT_EQ(SettingsAfter(start, "audio_music_left_then_close.txt"),
              "[KQ]\r\nMusicVolume=3\r\n" + KeyLines({"MusicVolume"}) + "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n");
}

TEST(OptionsEndToEnd, TheGamePagesRightArrows) {
    EXPECT_EQ(SettingsAfter("", "game_difficulty_crosshair_right.txt"),
              "[KQ]\r\n" + KeyLines({}, {{"Difficulty", "2"}, {"Crosshair", "2"}}));
}

TEST(OptionsEndToEnd, TheBasicVideoPagePushesItsTexturePreset) {
    const std::string start =
        "[KQ]\r\nTextureDetail=1\r\nGenericTextureDetail=2\r\nTerrainTextureDetail=2\r\nTreeTextureDetail=2\r\n"
        "OtherTextures=2\r\n";
    const std::string after =
        "[KQ]\r\nTextureDetail=1\r\nGenericTextureDetail=1\r\nTerrainTextureDetail=0\r\nTreeTextureDetail=0\r\n"
        "OtherTextures=0\r\n" +
        KeyLines({"TextureDetail", "GenericTextureDetail", "TerrainTextureDetail", "TreeTextureDetail",
                  "OtherTextures"},
                 {{"ShadowVisibility", "3"}, {"ShadowVisibility2", "3"}});  // the shadow preset 3 pushed too
    EXPECT_EQ(SettingsAfter(start, "basic_video.txt"), after);
    // Without opening the page the file's values stay.
    const std::string kept =
        "[KQ]\r\nTextureDetail=1\r\nGenericTextureDetail=2\r\nTerrainTextureDetail=2\r\nTreeTextureDetail=2\r\n"
        "OtherTextures=2\r\n" +
        KeyLines({"TextureDetail", "GenericTextureDetail", "TerrainTextureDetail", "TreeTextureDetail",
                  "OtherTextures"});
    EXPECT_EQ(SettingsAfter(start, "quit.txt"), kept);
}

TEST(OptionsEndToEnd, EveryOtherSectionAndCommentIsKept) {
    const std::string start =
        "; the player's settings\r\n"
        "[DEFKEYS]\r\nShoot=2,1,1,157\r\n\r\n"
        "[KQ]\r\n; hand-edited\r\nnot a key line\r\nObjectTextureDetail=0\r\nDestructionTextures=1\r\n"
        "difficulty = 2\r\nxres = 640\r\nBitDepth=32\r\n\r\n"
        "[VALOR_ITEMS]\r\nHealth0=60\r\n"
        "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n";
    const std::string after =
        "; the player's settings\r\n"
        "[DEFKEYS]\r\nShoot=2,1,1,157\r\n\r\n"
        "[KQ]\r\n; hand-edited\r\nnot a key line\r\nObjectTextureDetail=0\r\nDestructionTextures=1\r\n"
        "difficulty=2\r\nxres=640\r\nBitDepth=32\r\n" +
        KeyLines({"Difficulty", "XRes", "BitDepth"}) +
        "\r\n"
        "[VALOR_ITEMS]\r\nHealth0=60\r\n"
        "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n";
    EXPECT_EQ(SettingsAfter(start, "quit.txt"), after);
}

TEST(OptionsEndToEnd, ValuesOutOfRangeOnEveryPageAreWrittenBackAsRead) {
    const std::string start = "[KQ]\r\nDifficulty=5\r\nCrosshair=0\r\nTextureFiltering=9\r\nTextureDetail=7\r\n";
    // The advanced page derives the texture preset from the values (all 2:
    // "HIGH"); the basic page pushed the shadow preset 3 into both ranges.
    const std::string after =
        "[KQ]\r\nDifficulty=5\r\nCrosshair=0\r\nTextureFiltering=9\r\nTextureDetail=4\r\n" +
        KeyLines({"Difficulty", "Crosshair", "TextureFiltering", "TextureDetail"},
                 {{"ShadowVisibility", "3"}, {"ShadowVisibility2", "3"}});
    EXPECT_EQ(SettingsAfter(start, "every_option_page.txt"), after);
}
