// The launcher's chain through the real battle program: a stand-in front end
// asks for a battle, the battle program plays it (leaving through its menu,
// or winning it and so starting again), the front end runs again and quits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FixtureLevels.h"
#include "launcher_harness.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Links to every data entry of the game folder: not the programs, nor the
// files the programs write; with `fixtureLevels`, data/ holds the fixture
// levels instead.
bool LinkGameData(const GameFolder& folder, bool fixtureLevels = false) {
    std::set<std::string> left_out = {"launcher", "KR.VKX", "KRMAP.vkx", "leveldata.txt", "conf.ini", "SAVE"};
    if (fixtureLevels) {
        left_out.insert("data");
        if (!fixture_levels::MakeFixtureData(folder.Game() + "/data")) return false;
    }
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(KORVALE_GAME_FOLDER, error)) {
        const std::string name = entry.path().filename().string();
        if (left_out.count(name)) continue;
        if (symlink(entry.path().c_str(), (folder.Game() + "/" + name).c_str()) != 0) return false;
    }
    const std::string battle = std::string(KORVALE_GAME_FOLDER) + "/KRMAP.vkx";
    return !error && symlink(battle.c_str(), (folder.Game() + "/KRMAP.vkx").c_str()) == 0;
}

// The battle program's clock, script and sanitizer options, and the shader
// cache that the other program runs of the build use.
std::vector<std::string> BattleEnvironment(const std::string& script) {
    std::vector<std::string> entries = {
        "KORVALE_FIXED_FRAME_MS=50", std::string("KORVALE_INPUT_SCRIPT=") + KORVALE_E2E_SCRIPTS + "/" + script,
        std::string("ASAN_OPTIONS=") + test_support::kProgramQuarantine + ":exitcode=97",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=97"};
    for (const std::string& entry : test_support::ShaderCacheEnvironment()) entries.push_back(entry);
    return entries;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What the launcher's chain left behind.
struct ChainOutcome {
    int exitCode = -1;
    std::vector<StubEntry> log;  // the stand-in front end's
    std::string handOver;        // "leveldata.txt" at the end
    std::string errors;          // the launcher's standard error
};

// The launcher in a fresh game folder: a stand-in front end that asks for a
// battle the first time and quits the second, the real battle program on
// the input script (with `fixtureLevels`, on the fixture levels instead of
// the sample campaign's), all within the time.
void RunChain(const std::string& script, bool fixtureLevels, int timeoutMs, ChainOutcome* out) {
    GameFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.InstallStub("KR.VKX"));
    ASSERT_TRUE(folder.WriteScript("KR.VKX 1 0\n"));
    ASSERT_TRUE(LinkGameData(folder, fixtureLevels));
    LaunchOptions options;
    options.environment = BattleEnvironment(script);
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start(folder, options));
    ASSERT_TRUE(launcher.Wait(timeoutMs)) << launcher.ErrorOutput();
    out->exitCode = launcher.ExitCode();
    out->log = folder.ReadLog();
    out->handOver = ReadWhole(folder.Game() + "/leveldata.txt");
    out->errors = launcher.ErrorOutput();
}

// The launcher quit with 0 after the front end's two runs around the
// battles: "intro" the first time, ending with 1 to ask for a battle, no
// argument the second, ending with 0; and no sanitizer spoke.
void ExpectTwoFrontEndsAroundTheBattles(const ChainOutcome& chain) {
    EXPECT_EQ(chain.exitCode, 0) << chain.errors;
    ASSERT_EQ(chain.log.size(), 4u);
    EXPECT_EQ(chain.log[0].kind, "start");
    EXPECT_EQ(chain.log[0].fields.at("cmd"), "\"intro\"");
    EXPECT_EQ(chain.log[1].kind, "end");
    EXPECT_EQ(chain.log[1].code, "1");
    EXPECT_EQ(chain.log[2].kind, "start");
    EXPECT_EQ(chain.log[2].number, 2);
    EXPECT_EQ(chain.log[2].fields.at("cmd"), "\"\"");
    EXPECT_EQ(chain.log[3].kind, "end");
    EXPECT_EQ(chain.log[3].code, "0");
    EXPECT_EQ(chain.errors.find("Sanitizer"), std::string::npos) << chain.errors;
    EXPECT_EQ(chain.errors.find("runtime error"), std::string::npos) << chain.errors;
}

TEST(BattleChain, TheLauncherRunsTheBattleProgramBetweenTwoFrontEnds) {
    ChainOutcome chain;
    ASSERT_NO_FATAL_FAILURE(RunChain("menu_quit.txt", false, 240000, &chain));
    ExpectTwoFrontEndsAroundTheBattles(chain);
    // The sample level's objectives are still open when the menu quits:
    // the mission is abandoned.
    EXPECT_EQ(chain.handOver, "1\r\n0\r\n0");
}

// On a level won at once: the battle program ends with 1 after the
// countdown, the launcher starts it again for the next mission, which is past
// the campaign's one level, and the front end comes back. Only the front end
// logs: its two runs, around the two battles.
TEST(BattleChainFrame, AWonBattleStartsTheBattleAgainAndTheCompleteCampaignReturnsToTheFrontEnd) {
    ChainOutcome chain;
    ASSERT_NO_FATAL_FAILURE(RunChain("click_only.txt", true, 400000, &chain));
    ExpectTwoFrontEndsAroundTheBattles(chain);
    EXPECT_EQ(chain.handOver, "2\r\n0\r\n2");
}

}  // namespace
