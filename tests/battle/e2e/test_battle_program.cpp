// KRMAP.vkx end to end: the real program headless in a folder of links to
// the game folder, with the fixed frame clock, an input script and frame
// capture; its exit code, the hand-over file it leaves and what it showed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "BattleRun.h"
#include "FixtureLevels.h"
#include "LevelObjectsSource.h"
#include "MenuArtColours.h"
#include "ObjectsFileWriter.h"
#include "support/ProgramRun.h"

namespace {

using battle_run::RunBattle;
using test_support::CapturedFrame;
using test_support::LinkedGameFolder;
using test_support::ProgramRunResult;


::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 12) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            snprintf(text, sizeof text, "%06X is not near %06X", actual & 0xFFFFFFu, expected & 0xFFFFFFu);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Three black frames, then the loading screen at 0, 30, 35, 50, 85 and
// 100 %, then the first frame with the button.
void ExpectTheLoadingScreenAndTheButton(const ProgramRunResult& run) {
    ASSERT_EQ(run.frames.size(), 10u);
    const CapturedFrame black = run.Frame(2);
    ASSERT_TRUE(black.Ok());
    EXPECT_TRUE(Near(black.AtFraction(0.5f, 0.5f), 0x000000, 0));
    const float bar_y = 0.0541f + 0.00625f;
    const float percents[6] = {0, 30, 35, 50, 85, 100};
    for (int i = 0; i < 6; ++i) {
        const CapturedFrame frame = run.Frame(uint32_t(4 + i));
        ASSERT_TRUE(frame.Ok()) << i;
        const float end = 0.3127f + percents[i] * 0.00377f;
        // Past the bar, its track; past a full bar, the frame.
        const uint32_t beyond = percents[i] < 100 ? menu_art::kProgressTrack : menu_art::kProgressFrame;
        EXPECT_TRUE(Near(frame.AtFraction(end + 0.005f, bar_y), beyond)) << "frame " << 4 + i;
        if (percents[i] > 0) {
            EXPECT_TRUE(Near(frame.AtFraction(end - 0.005f, bar_y), menu_art::kLoadingBar)) << "frame " << 4 + i;
        }
    }
    const CapturedFrame tenth = run.Frame(10);
    ASSERT_TRUE(tenth.Ok());
    EXPECT_EQ(tenth.width, 640u);
    EXPECT_EQ(tenth.height, 480u);
    EXPECT_TRUE(Near(tenth.AtFraction(0.03f, 0.5f), menu_art::kFrameLeft));
    EXPECT_TRUE(Near(tenth.AtFraction(0.97f, 0.5f), menu_art::kFrameRight));
    EXPECT_TRUE(Near(tenth.AtFraction(0.3127f + 0.377f - 0.005f, bar_y), menu_art::kLoadingBar));
    EXPECT_TRUE(Near(tenth.AtFraction(0.4515f + 0.1031f * 0.07f, 0.9333f + 0.027f), menu_art::kPlayButton));
    EXPECT_TRUE(Near(tenth.AtFraction(0.45f, 0.5f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(tenth.AtFraction(0.55f, 0.5f), menu_art::kRightDoor));
}

// The menu's quit from the first mission, captured through the loading
// screen; the same run once more gives the same frames and hand-over file.
TEST(BattleProgram, MenuQuitKeepsTheScoreOfTheStartShowsTheLoadingScreenAndTheSameInputGivesTheSameRun) {
    std::string frames[2][10], hand_over[2];
    for (int round = 0; round < 2; ++round) {
        LinkedGameFolder folder;
        ASSERT_TRUE(folder.Ok());
        ASSERT_TRUE(folder.WriteFile("leveldata.txt", "1\r\n250\r\n0"));
        ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\n"));
        const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "1-10");
        EXPECT_EQ(run.exit_code, 0) << run.error_output;
        ASSERT_EQ(run.frames.size(), 10u);
        for (int k = 0; k < 10; ++k) {
            frames[round][k] = folder.ReadFile(run.frames[k].substr(folder.Game().size() + 1)).value_or("");
        }
        hand_over[round] = folder.ReadFile("leveldata.txt").value_or("");
        if (round == 0) ExpectTheLoadingScreenAndTheButton(run);
    }
    // The sample level's objectives are still open: leaving by the menu
    // abandons the mission and keeps the score of its start.
    EXPECT_EQ(hand_over[0], "1\r\n250\r\n0");
    EXPECT_EQ(hand_over[1], hand_over[0]);
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(frames[0][k].empty()) << "frame " << k + 1;
        EXPECT_EQ(frames[1][k], frames[0][k]) << "frame " << k + 1;
    }
}

TEST(BattleProgram, WithoutAHandOverFileItStartsMissionOneAndWritesTheOutcome) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_FALSE(folder.Exists("leveldata.txt"));
    const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "1\r\n0\r\n0");
    EXPECT_FALSE(folder.Exists("leveldata.txt.tmp"));
}

TEST(BattleProgram, MenuRestartThenQuit) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", "1\r\n40\r\n3"));
    const ProgramRunResult run = RunBattle(folder, "menu_restart_quit.txt", "");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "1\r\n40\r\n0");
}

TEST(BattleProgram, ACompleteCampaignEndsBeforeAnyLevel) {
    LinkedGameFolder folder;
    // The sample campaign has five missions: the sixth is past its end.
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", "6\r\n900\r\n3"));
    const ProgramRunResult run = RunBattle(folder, "", "1-10");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "6\r\n900\r\n2");
    // Only the three black frames were presented.
    EXPECT_EQ(run.frames.size(), 3u);
}

TEST(BattleProgram, ThePromotionToMajorShowsForFiveSecondsBeforeTheCampaignEnds) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    std::string names;
    for (int level = 0; level < 56; ++level) names += "nivel01\n";
    ASSERT_TRUE(folder.WriteFile("data/levels.txt", "56\n"));
    ASSERT_TRUE(folder.WriteFile("data/levelslist.txt", names));
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", "57\r\n100\r\n3"));
    // Only the frames looked at, and the one after the last: writing every
    // frame would cost more than the run.
    const ProgramRunResult run = RunBattle(folder, "", "4,103,104");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "57\r\n100\r\n2");
    // Three black frames, then 5000 ms of 50 ms frames: 103 presented.
    EXPECT_EQ(run.frames.size(), 2u);
    EXPECT_FALSE(run.Frame(104).Ok());
    for (uint32_t number : {4u, 103u}) {
        const CapturedFrame frame = run.Frame(number);
        ASSERT_TRUE(frame.Ok()) << number;
        EXPECT_TRUE(Near(frame.AtFraction(0.40938f + 0.19688f * 0.5f, 0.28125f + 0.47292f * 0.65f), menu_art::kMedals[4]))
            << "frame " << number;
        EXPECT_TRUE(Near(frame.AtFraction(0.2f, 0.5f), menu_art::kLeftDoor)) << "frame " << number;
    }
}

TEST(BattleProgram, ADisplayModeThatCannotBeSetEndsWithMinusOne) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\nXRes=0\n"));
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", "1\r\n250\r\n0"));
    const ProgramRunResult run = RunBattle(folder, "", "");
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.error_output.find("Error, can't set 0x0x16 graphics mode"), std::string::npos) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "1\r\n250\r\n0");
}

TEST(BattleProgram, ADisplayFailureAfterCreatingTheHandOverLeavesItsFirstTwoValues) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\nXRes=0\n"));
    const ProgramRunResult run = RunBattle(folder, "", "");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "1\r\n0");
}

TEST(BattleProgram, AMissingLevelListIsAFatalDataError) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.Remove("data/levels.txt"));
    const ProgramRunResult run = RunBattle(folder, "", "");
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.error_output.find("./data/levels.txt"), std::string::npos) << run.error_output;
    EXPECT_FALSE(folder.Exists("leveldata.txt"));
}

// The first sample level's objects file without its player's vehicle: the
// level's own source, less the vehicle of id 0, through the objects file's
// writer (the level-source builder refuses such a source).
std::string FirstLevelWithoutItsPlayer() {
    ObjectsFileDescription level;
    std::string error;
    EXPECT_TRUE(level_objects::ReadLevelSource(std::string(KORVALE_SAMPLE_SOURCES) + "/levels/nivel01.kfg", {}, &level,
                                               &error))
        << error;
    std::vector<VehicleEntryDescription>& vehicles = level.vehicles;
    const size_t before = vehicles.size();
    vehicles.erase(std::remove_if(vehicles.begin(), vehicles.end(),
                                  [](const VehicleEntryDescription& v) { return v.vehicle.placementId == 0; }),
                   vehicles.end());
    EXPECT_EQ(vehicles.size() + 1, before);
    EXPECT_FALSE(vehicles.empty());
    const std::vector<uint8_t> bytes = WriteObjectsFile(level).bytes;
    return std::string(bytes.begin(), bytes.end());
}

// A level without the player's vehicle cannot be played: its objects file
// missing, empty, or holding vehicles but none of id 0. The box names the
// file, the run ends with -1 before the loading screen's button, and the
// hand-over file is as it was, so that the launcher returns to the menus
// with the campaign where it was. (The script would quit the battle
// through its menu.)
TEST(BattleProgram, ALevelWithoutThePlayersVehicleIsNotStarted) {
    struct Case {
        const char* name;
        bool removed;
        std::string objects;
    } const cases[] = {
        {"missing", true, ""},
        {"empty", false, ""},
        {"without id 0", false, FirstLevelWithoutItsPlayer()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedGameFolder folder;
        ASSERT_TRUE(folder.MakeRealFolder("data"));
        ASSERT_TRUE(c.removed ? folder.Remove("data/nivel01.dat") : folder.WriteFile("data/nivel01.dat", c.objects));
        ASSERT_TRUE(folder.WriteFile("leveldata.txt", "1\r\n250\r\n1"));
        const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "10");
        EXPECT_EQ(run.status, 255) << run.error_output;
        EXPECT_NE(run.error_output.find("Error: Can't load level ./data/nivel01.dat"), std::string::npos)
            << run.error_output;
        EXPECT_EQ(folder.ReadFile("leveldata.txt"), "1\r\n250\r\n1");
        EXPECT_TRUE(run.frames.empty()) << "the loading screen's button was shown";
    }
}

// The fixture level with nothing on it but the player's vehicle, here a
// truck (a gun would turn to the pointer's first place, with its motor's
// sound), and an objective that holds the play (a zone far off to reach);
// its first camera ("CamaraIni") and ambient loop ("SonidoAmbiente") as
// given, no distant battle; the music off and every other sound at full
// volume.
bool WriteQuietLevel(const LinkedGameFolder& folder, const std::string& camera, const std::string& ambient) {
    if (!fixture_levels::MakeFixtureData(folder.Path("data"))) return false;
    std::string level = folder.ReadFile("data/vacio.txt").value_or("");
    const auto set = [&level](const std::string& key, const std::string& value) {
        const size_t at = level.find("\n" + key + "=");
        if (at == std::string::npos) return false;
        const size_t end = level.find('\n', at + 1);
        level.replace(at + 1, end - at - 1, key + "=" + value);
        return true;
    };
    if (!set("CamaraIni", camera) || !set("SonidoAmbiente", ambient) || !set("AmbienteGuerra", "0")) return false;
    ObjectsFileDescription objects;
    std::string error;
    if (!level_objects::ReadLevelSource(fixture_levels::kLevels + "/vacio.kfg", {}, &objects, &error)) return false;
    objects.vehicles.at(0).vehicle.type = 7;  // "US Truck"
    objects.extension = ObjectsFileExtension{};
    TriggerZoneDescription zone;
    zone.placementId = 5;
    zone.rect = {-20000.0f, -20000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 100.0f, 100.0f};
    objects.extension->zones = {zone};
    ObjectiveDescription reach;
    reach.kind = 1;  // Go To
    reach.target = 5;
    objects.extension->objectives.objectives = {reach};
    const std::vector<uint8_t> bytes = WriteObjectsFile(objects).bytes;
    return folder.WriteFile("data/vacio.txt", level) &&
           folder.WriteFile("data/vacio.dat", std::string(bytes.begin(), bytes.end())) &&
           folder.WriteFile("conf.ini", "[KQ]\r\nMusicVolume=0\r\nFxVolume=10\r\nEnvironmentSound=10\r\n");
}

// What the sound device played into the disk driver's file: the sum of the
// sizes of the left and of the right 16-bit samples.
struct PlayedSound {
    double left = 0.0, right = 0.0;
};
PlayedSound ReadPlayedSound(const LinkedGameFolder& folder) {
    const std::string raw = folder.ReadFile("mix.raw").value_or("");
    PlayedSound sound;
    for (size_t at = 0; at + 4 <= raw.size(); at += 4) {
        const auto sample = [&raw](size_t i) { return std::abs(int16_t(uint8_t(raw[i]) | uint8_t(raw[i + 1]) << 8)); };
        sound.left += sample(at);
        sound.right += sample(at + 2);
    }
    return sound;
}

// The battle main begins the play with the level's first camera and its
// ambient loop: a level whose "CamaraIni" is 3 shows from its first frame
// the driver's view that F3 gives another level later (frame 20, as the
// doors open, comes before F3, frame 55 after it), and plays the rain
// ("lluvia") centred, where "nada" plays nothing at all.
TEST(BattleProgram, ThePlayBeginsWithTheLevelsFirstCameraAndAmbientLoop) {
    struct Run {
        const char* camera;
        const char* ambient;
        std::string early, late;  // a frame before F3 and one after
        PlayedSound sound;
    } runs[] = {{"3", "lluvia", "", "", {}}, {"1", "nada", "", "", {}}};
    for (Run& r : runs) {
        SCOPED_TRACE(r.camera);
        LinkedGameFolder folder({"data"});
        ASSERT_TRUE(WriteQuietLevel(folder, r.camera, r.ambient));
        test_support::ProgramRunOptions options;
        options.program = "KRMAP.vkx";
        options.input_script = battle_run::kScripts + "/camera_key_quit.txt";
        options.capture_frames = "20,55";
        options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder.Path("mix.raw")};
        options.timeout_ms = 400000;
        const ProgramRunResult run = RunProgram(folder, options);
        ASSERT_TRUE(run.started && run.ended) << run.error_output;
        EXPECT_FALSE(run.sanitizer_report) << run.error_output;
        EXPECT_EQ(run.exit_code, 0) << run.error_output;
        ASSERT_EQ(run.frames.size(), 2u);
        r.early = battle_run::FrameBytes(folder, run, 0);
        r.late = battle_run::FrameBytes(folder, run, 1);
        r.sound = ReadPlayedSound(folder);
    }
    EXPECT_TRUE(runs[0].early != runs[1].early) << "the first camera is the chase view";
    EXPECT_TRUE(runs[0].late == runs[1].late) << "the first camera is not F3's";
    EXPECT_GT(runs[0].sound.left, 0.0) << "no ambient loop";
    EXPECT_NEAR(runs[0].sound.right, runs[0].sound.left, runs[0].sound.left * 0.01) << "not centred";
    EXPECT_EQ(runs[1].sound.left + runs[1].sound.right, 0.0) << "a sound of its own";
}

TEST(BattleProgram, AHandOverThatCannotBeWrittenIsReportedAndTheRunEndsWithZero) {
    LinkedGameFolder folder;
    // A folder of that name: neither the creation at start nor the write at
    // the end can replace it.
    ASSERT_EQ(mkdir(folder.Path("leveldata.txt").c_str(), 0755), 0);
    const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_NE(run.error_output.find("Can't create ./leveldata.txt"), std::string::npos) << run.error_output;
    EXPECT_NE(run.error_output.find("Can't write ./leveldata.txt"), std::string::npos) << run.error_output;
    EXPECT_FALSE(folder.Exists("leveldata.txt.tmp"));
}

}  // namespace
