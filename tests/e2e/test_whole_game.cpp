// The whole game as a player meets it: the launcher, the front end's intro
// and menus, the battle program, and back, through the real programs with
// one input script, checking what the player sees and what stays on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "e2e/WholeGameRun.h"

namespace {

using namespace test_support;
using namespace whole_game;

// What the front end writes on a first start: every setting of section "KQ"
// at its default.
const char kFirstStartSettings[] =
    "[KQ]\r\nCrosshair=1\r\nDifficulty=1\r\nVirtualGun=1\r\nAutomaticShellChange=1\r\nFreeTurretRotation=0\r\n"
    "MusicVolume=10\r\nFxVolume=10\r\nEnvironmentSound=10\r\nInvertMouse=0\r\nMouseSensitivityX=5\r\n"
    "MouseSensitivityY=5\r\nXRes=640\r\nBitDepth=16\r\nTextureBitDepth=16\r\nTextureDetail=2\r\nDetail3D=2\r\n"
    "Shadows=3\r\nAtmospheric=1\r\nGenericTextureDetail=2\r\nTerrainTextureDetail=2\r\nTreeTextureDetail=2\r\n"
    "OtherTextures=2\r\nTerrainDetail3D=2\r\nVehiclesDetail3D=2\r\nOther3D=2\r\nShadowVisibility=2\r\n"
    "ShadowVisibility2=2\r\nHWTnL=1\r\nTextureFiltering=1\r\nMipMapping=0\r\n";

// The files that programs write start out absent, as on a fresh machine;
// SAVE/ is there, as the build makes it.
class WholeGame : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Ok());
        ASSERT_EQ(::mkdir(folder.Path("SAVE").c_str(), 0755), 0);
    }
    void TearDown() override {
        if (HasFailure()) KeepForMaintainer(folder, "game");
    }

    std::string Read(const char* name) const { return folder.ReadFile(name).value_or("<none>"); }

    LinkedGameFolder folder{{"conf.ini", "leveldata.txt", "SAVE"}};
};

// The launcher ended as after a player's quit: 0, and no child reported a
// sanitizer finding (their standard error is the launcher's).
void ExpectQuitCleanly(const GameRun& game) {
    EXPECT_TRUE(game.launcher.started && game.launcher.ended) << game.launcher.error_output;
    EXPECT_EQ(game.launcher.exit_code, 0) << game.launcher.error_output;
    EXPECT_FALSE(game.launcher.sanitizer_report) << game.launcher.error_output;
}

// A frame with a picture on it: not black, not one flat colour.
void ExpectPicture(const CapturedFrame& frame, const char* what) {
    ASSERT_TRUE(frame.Ok()) << what << " was not captured";
    EXPECT_GT(ColourCount(frame), 20u) << what << " is blank";
}

TEST_F(WholeGame, TheFirstStartShowsTheIntroAndTheMenusAndQuits) {
    const GameRun game = PlayGame(folder, {"first_start_quit.txt", "10,80", {}});
    ExpectQuitCleanly(game);
    // One child: the front end, started with "intro", showing its intro's
    // emblem and then the main menu.
    EXPECT_EQ(game.frames, (std::vector<std::string>{"01-KR.VKX-000010.tga", "01-KR.VKX-000080.tga"}));
    const CapturedFrame intro = game.Frame(1, "KR.VKX", 10);
    const CapturedFrame menu = game.Frame(1, "KR.VKX", 80);
    ExpectPicture(intro, "the intro");
    ExpectPicture(menu, "the main menu");
    EXPECT_GT(DifferingPixels(intro, menu, 0, 0, 640, 480), 640u * 480u / 2);
    // Only the settings are written, and the hand-over file is not.
    EXPECT_EQ(Read("conf.ini"), kFirstStartSettings);
    std::vector<std::string> written = folder.RealFiles();
    std::erase_if(written, [&](const std::string& name) { return name.ends_with(".tga"); });
    EXPECT_EQ(written, std::vector<std::string>{"conf.ini"});
}

// The score of a hand-over file's second line, -1 when there is none.
long HandOverScore(const std::string& text) {
    const size_t line = text.find("\r\n");
    return line == std::string::npos ? -1 : std::strtol(text.c_str() + line + 2, nullptr, 10);
}

// A new campaign as a player meets it, twice side by side: the first
// mission won, the launcher starting the battle program again on the second
// one, which the player leaves through its menu; back in the front end that
// mission is offered again, and saved. Both runs give the same files and
// frames. Then the game is started again and the slot loaded into that same
// second mission.
TEST_F(WholeGame, ANewCampaignWonLeftSavedAndLoadedAfterARestartTheSameEveryTime) {
    LinkedGameFolder again{{"conf.ini", "leveldata.txt", "SAVE"}};
    ASSERT_TRUE(again.Ok());
    ASSERT_EQ(::mkdir(again.Path("SAVE").c_str(), 0755), 0);
    // Frames of every stage; the front end's last run only before the slot
    // is saved, since a saved slot shows the time of day. At 100 ms a
    // frame, the battle's longest, which halves the frames of the drive.
    GameRunOptions options{"new_game_win_save.txt", "10,66", {}};
    options.frame_ms = kLongestFrameMs;
    std::future<GameRun> twin = std::async(std::launch::async, [&] { return PlayGame(again, options); });
    const GameRun first = PlayGame(folder, options);
    const GameRun second = twin.get();
    ExpectQuitCleanly(first);
    ExpectQuitCleanly(second);
    if (HasFailure()) KeepForMaintainer(again, "twin");

    // Mission 1 won, its outcome and score handed over; the battle program
    // started again on mission 2 and left there with that score.
    const std::string hand_over = Read("leveldata.txt");
    const long score = HandOverScore(hand_over);
    EXPECT_GT(score, 0) << hand_over;
    EXPECT_EQ(hand_over, "2\r\n" + std::to_string(score) + "\r\n0");
    EXPECT_EQ(Read("SAVE/slot03.sav"), "2\r\n" + std::to_string(score));
    EXPECT_EQ(Read("conf.ini"), kFirstStartSettings);
    ExpectPicture(first.Frame(2, "KRMAP.vkx", 10), "mission 1's loading screen");
    ExpectPicture(first.Frame(2, "KRMAP.vkx", 66), "mission 1 under way");
    const CapturedFrame second_mission = first.Frame(3, "KRMAP.vkx", 10);
    ExpectPicture(second_mission, "mission 2's loading screen");
    EXPECT_FALSE(SameFrame(second_mission, first.Frame(2, "KRMAP.vkx", 10)));
    const CapturedFrame empty_slots = first.Frame(4, "KR.VKX", 66);
    ExpectPicture(empty_slots, "the save page");

    // The same files and frames in both runs.
    for (const char* name : {"conf.ini", "leveldata.txt", "SAVE/slot03.sav"}) {
        EXPECT_EQ(folder.ReadFile(name), again.ReadFile(name)) << name;
    }
    ASSERT_EQ(first.frames, second.frames);
    for (const std::string& name : first.frames) {
        if (name.starts_with("04-") && !name.ends_with("000010.tga") && !name.ends_with("000066.tga")) continue;
        EXPECT_TRUE(SameFrame(ReadCapturedFrame(folder.Path(name)), ReadCapturedFrame(again.Path(name)))) << name;
    }
    ClearFrames(folder);

    GameRunOptions restart{"restart_load.txt", "10,80", {}};
    restart.frame_ms = kLongestFrameMs;
    const GameRun restarted = PlayGame(folder, restart);
    ExpectQuitCleanly(restarted);
    // The load page lists slot 3 (top right) with its mission and date,
    // where the save page showed it empty; slot 0 (top left) stays empty.
    const CapturedFrame load_page = restarted.Frame(1, "KR.VKX", 80);
    ExpectPicture(load_page, "the load page");
    EXPECT_GT(DifferingPixels(empty_slots, load_page, 415, 90, 90, 60), 200u);
    EXPECT_LT(DifferingPixels(empty_slots, load_page, 145, 90, 45, 60), 20u);
    // The battle starts on the saved mission, with the saved score.
    EXPECT_TRUE(SameFrame(restarted.Frame(2, "KRMAP.vkx", 10), second_mission)) << "the loaded battle is another";
    EXPECT_EQ(Read("leveldata.txt"), hand_over);
    EXPECT_EQ(Read("SAVE/slot03.sav"), "2\r\n" + std::to_string(score));
}

// A campaign of one mission (the sample campaign's first: the level count
// in the run's folder says 1) won: the campaign is complete, the Top Ten
// opens, takes a typed name and keeps it over a restart of the game.
TEST_F(WholeGame, ACompletedCampaignEntersTheTopTenWithATypedNameThatSurvivesARestart) {
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/levels.txt", "1\r\n"));
    // At 100 ms a frame, the battle's longest.
    GameRunOptions options{"complete_campaign_top_ten.txt", "60", {}};
    options.frame_ms = kLongestFrameMs;
    const GameRun won = PlayGame(folder, options);
    ExpectQuitCleanly(won);
    // The Top Ten opened by itself with the campaign's score in its first
    // row, waiting for a name.
    ExpectPicture(won.Frame(4, "KR.VKX", 60), "the Top Ten taking a name");
    const std::string settings = Read("conf.ini");
    const size_t at = settings.find("Score01=");
    ASSERT_NE(at, std::string::npos) << settings;
    const long score = std::strtol(settings.c_str() + at + 8, nullptr, 10);
    EXPECT_GT(score, 0) << settings;
    std::string table = "[SCORES]\r\nName01=Ann\r\nScore01=" + std::to_string(score) + "\r\n";
    for (int place = 2; place <= 10; ++place) {
        char lines[64];
        snprintf(lines, sizeof lines, "Name%02d=\r\nScore%02d=\r\n", place, place);
        table += lines;
    }
    EXPECT_EQ(settings, kFirstStartSettings + table) << settings;
    // The accepted result is not offered again: the hand-over is a new
    // campaign's, the outcome kept.
    EXPECT_EQ(Read("leveldata.txt"), "1\r\n0\r\n2");
    ClearFrames(folder);

    options = {"restart_top_ten.txt", "80", {}};
    options.frame_ms = kLongestFrameMs;
    const GameRun restarted = PlayGame(folder, options);
    ExpectQuitCleanly(restarted);
    EXPECT_EQ(Read("conf.ini"), settings);
    // The page shows a name in the first row (at y 0.3108, the name from x
    // 0.2531) and none in the second.
    const CapturedFrame page = restarted.Frame(1, "KR.VKX", 80);
    ExpectPicture(page, "the Top Ten");
    EXPECT_GT(ColourCount(page, 162, 149, 123, 22), ColourCount(page, 162, 173, 123, 22) + 3);
}

// A new campaign whose first mission (the night run, first in the run's
// level list, a real file in place of its link) is lost by its time limit.
// A failed mission does not end the battle program: the player leaves it
// through the in-game menu, so it ends with 0 and hands the failure over,
// and the launcher brings the front end back. Its File menu's continue
// offers the failed mission again, and the battle program starts on that
// same mission. At 100 ms a frame, so that the 30 s of the limit cost 300
// frames.
TEST_F(WholeGame, ALostMissionIsOfferedAgainAndTheRetryStartsTheSameMission) {
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/levelslist.txt", "nivel04\nnivel01\nnivel02\nnivel03\nnivel05\n"));
    // The hand-over file as each child found it at its start: the children
    // write it only when they end, the front end before it asks for a
    // battle.
    std::map<int, std::string> hand_over_at;
    const auto note_hand_overs = [&] {
        static const std::map<int, const char*> children{
            {2, "02-KRMAP.vkx-000010.tga"}, {3, "03-KR.VKX-000010.tga"}, {4, "04-KRMAP.vkx-000010.tga"}};
        for (const auto& [child, frame] : children) {
            if (!hand_over_at.count(child) && folder.Exists(frame)) hand_over_at[child] = Read("leveldata.txt");
        }
    };
    GameRunOptions options{"lose_night_run_retry.txt", "10,30,320", note_hand_overs};
    options.frame_ms = kLongestFrameMs;
    const GameRun game = PlayGame(folder, options);
    ExpectQuitCleanly(game);

    // The front end, the lost battle, the front end, the retry, the front
    // end: each battle left with 0 (after a battle ending with 1 the
    // launcher starts the battle again; one ending with -1 names its display
    // or data fault on standard error), the last front end quitting.
    const std::vector<std::string> expected_frames{
        "01-KR.VKX-000010.tga",    "01-KR.VKX-000030.tga",    "02-KRMAP.vkx-000010.tga", "02-KRMAP.vkx-000030.tga",
        "02-KRMAP.vkx-000320.tga", "03-KR.VKX-000010.tga",    "03-KR.VKX-000030.tga",    "04-KRMAP.vkx-000010.tga",
        "04-KRMAP.vkx-000030.tga", "05-KR.VKX-000010.tga",    "05-KR.VKX-000030.tga"};
    EXPECT_EQ(game.frames, expected_frames);
    EXPECT_EQ(game.launcher.error_output.find("Error"), std::string::npos) << game.launcher.error_output;
    // A new campaign; the mission failed (outcome 1), its number and score
    // kept; the failed mission handed over again as it was read; the retry
    // left through the menu (outcome 0) on the same mission.
    EXPECT_EQ(hand_over_at[2], "1\r\n0\r\n0");
    EXPECT_EQ(hand_over_at[3], "1\r\n0\r\n1");
    EXPECT_EQ(hand_over_at[4], "1\r\n0\r\n1");
    EXPECT_EQ(Read("leveldata.txt"), "1\r\n0\r\n0");

    // The failure's "Press Space to try again" over the dark ground, where
    // the frame of the drive shows none.
    const CapturedFrame loading = game.Frame(2, "KRMAP.vkx", 10);
    const CapturedFrame under_way = game.Frame(2, "KRMAP.vkx", 30);
    const CapturedFrame failed = game.Frame(2, "KRMAP.vkx", 320);
    ExpectPicture(loading, "the night run's loading screen");
    ExpectPicture(failed, "the failed night run");
    EXPECT_GT(LightPixels(failed, 255, 252, 130, 12), LightPixels(under_way, 255, 252, 130, 12) + 100);
    ExpectPicture(game.Frame(3, "KR.VKX", 30), "the main menu after the lost battle");
    // The retry opens on the same mission's loading screen, and plays it.
    EXPECT_TRUE(SameFrame(game.Frame(4, "KRMAP.vkx", 10), loading)) << "the retried battle is another";
    ExpectPicture(game.Frame(4, "KRMAP.vkx", 30), "the retried night run");

    // Only the settings, the hand-over file and the test's level list stay
    // on disk: no save slot, no Top Ten.
    EXPECT_EQ(Read("conf.ini"), kFirstStartSettings);
    std::vector<std::string> written = folder.RealFiles();
    std::erase_if(written, [&](const std::string& name) { return name.ends_with(".tga"); });
    EXPECT_EQ(written, (std::vector<std::string>{"conf.ini", "data/levelslist.txt", "leveldata.txt"}));
}

// An option changed in the menus is written to "conf.ini" and the battle
// program obeys it (its frames come at the new resolution). The battle is
// then killed by a signal: the launcher takes that for a failed battle and
// brings the front end back, and the settings, the Top Ten and the save
// slots are as they were.
TEST_F(WholeGame, TheMenusOptionsReachTheBattleAndAKilledBattleLeavesTheFiles) {
    const std::string scores =
        "[SCORES]\r\nName01=Ann\r\nScore01=5000\r\nName02=Bob\r\nScore02=1200\r\n";
    ASSERT_TRUE(folder.WriteFile("conf.ini", scores));
    ASSERT_TRUE(folder.WriteFile("SAVE/slot07.sav", "3\r\n2400"));
    bool killed = false;
    const auto kill_the_battle = [&] {
        if (killed || !folder.Exists("02-KRMAP.vkx-000012.tga")) return;
        const int battle = FindRunningProgram(folder.Game(), "KRMAP.vkx");
        if (battle > 0) killed = ::kill(battle, SIGKILL) == 0;
    };
    GameRunOptions options{"options_then_killed_battle.txt", "10,12", kill_the_battle};
    options.frame_ms = kLongestFrameMs;
    const GameRun game = PlayGame(folder, options);
    ExpectQuitCleanly(game);
    EXPECT_TRUE(killed);

    const std::string settings = Read("conf.ini");
    EXPECT_NE(settings.find("\r\nXRes=800\r\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find(scores), 0u) << settings;
    const CapturedFrame battle = game.Frame(2, "KRMAP.vkx", 10);
    ExpectPicture(battle, "the battle's loading screen");
    EXPECT_EQ(battle.width, 800u);
    EXPECT_EQ(battle.height, 600u);
    // The front end after the killed battle, at the same resolution.
    const CapturedFrame menu = game.Frame(3, "KR.VKX", 12);
    ExpectPicture(menu, "the front end after the battle");
    EXPECT_EQ(menu.width, 800u);
    EXPECT_EQ(Read("SAVE/slot07.sav"), "3\r\n2400");
    EXPECT_EQ(Read("leveldata.txt"), "1\r\n0\r\n0");
}

// A broken level list in the run's folder (a real file in place of its
// link): the battle program ends with -1 and the player is back at the
// front end's menu.
TEST_F(WholeGame, ABattleThatCannotStartBringsThePlayerBackToTheMenu) {
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/levels.txt", "no number\r\n"));
    GameRunOptions options{"broken_level_list.txt", "40", {}};
    options.frame_ms = kLongestFrameMs;
    const GameRun game = PlayGame(folder, options);
    ExpectQuitCleanly(game);
    EXPECT_NE(game.launcher.error_output.find("Error: Can't read the number of levels from ./data/levels.txt"),
              std::string::npos)
        << game.launcher.error_output;
    EXPECT_EQ(game.frames, (std::vector<std::string>{"01-KR.VKX-000040.tga", "03-KR.VKX-000040.tga"}));
    ExpectPicture(game.Frame(3, "KR.VKX", 40), "the main menu after the battle");
    EXPECT_EQ(Read("leveldata.txt"), "1\r\n0\r\n0");
}

// When the front end cannot start its display and then the battle program
// cannot start either, the launcher stops instead of alternating them.
TEST_F(WholeGame, WhenBothProgramsFailToStartTheLauncherStops) {
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nBitDepth=24\r\n"));
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/levels.txt", "no number\r\n"));
    const GameRun game = PlayGame(folder, {});
    const std::string& errors = game.launcher.error_output;
    ExpectQuitCleanly(game);
    EXPECT_NE(errors.find("DirectX Error: Error, can't set  graphics mode"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error: Can't read the number of levels"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error: kr.vkx and the game both failed to start"), std::string::npos) << errors;
    EXPECT_EQ(Read("conf.ini"), "[KQ]\r\nBitDepth=24\r\n");
}

}  // namespace
