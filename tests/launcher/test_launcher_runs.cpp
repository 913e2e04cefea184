// The real launcher, run headless with stub children: the whole process
// protocol end to end, its error boxes, signals and scripted Alt keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "launcher_harness.h"

namespace {

// Generous: a run takes well under a second; only a hung launcher waits this long.
constexpr int kRunTimeoutMs = 60000;

// The part of a "start" log entry that the run table compares. The defaulted equality lets two
// vectors of these be compared whole, so a start too many, too few or out of order fails the case.
struct Start {
    std::string file;
    std::string command_line;
    bool operator==(const Start&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Start; without it a failed comparison would print raw bytes.
void PrintTo(const Start& start, std::ostream* out) { *out << start.file << " \"" << start.command_line << "\""; }

// The front end's first start is expected with the command line "intro", and each later one with
// an empty command line. That difference is how the table tells the two apart, since both run the
// same file.
const Start kIntro{"KR.VKX", "intro"};
const Start kMenu{"KR.VKX", ""};
const Start kBattle{"KRMAP.vkx", ""};
// These strings are built at run time, in the order of their definitions, and the stub lists and
// the run table below copy them. They must therefore stay above both.
const std::string kFrontEndFile = "KR.VKX";
const std::string kBattleFile = "KRMAP.vkx";

// Compared with the launcher's whole standard error, line end included, so one extra line of
// output there also fails a case.
constexpr char kCantExecuteFrontEnd[] = "Error: Can't execute kr.vkx\n";
constexpr char kCantExecuteGame[] = "Error: Can't execute game\n";
constexpr char kBothFailed[] = "Error: kr.vkx and the game both failed to start\n";

// What RunToEnd collects from one finished run. The pid is kept so that the parent each stub
// logged can be checked after the launcher has ended.
struct Outcome {
    pid_t pid = -1;
    int exit_code = -1;
    std::string errors;
    std::vector<StubEntry> log;
};

std::string CommandLineOf(const StubEntry& entry) {
    auto found = entry.fields.find("cmd");
    if (found == entry.fields.end() || found->second.size() < 2) return "<none>";
    return found->second.substr(1, found->second.size() - 2);  // without its quotes
}

std::string Field(const StubEntry& entry, const char* name) {
    auto found = entry.fields.find(name);
    return found == entry.fields.end() ? "<none>" : found->second;
}

std::vector<Start> StartsOf(const std::vector<StubEntry>& log) {
    std::vector<Start> starts;
    for (const StubEntry& entry : log) {
        if (entry.kind == "start") starts.push_back(Start{entry.role, CommandLineOf(entry)});
    }
    return starts;
}

// What every start must show: run in the game folder by the launcher itself,
// under the file name it was found as, with no descriptor of the launcher's.
void CheckStarts(const GameFolder& folder, const Outcome& outcome) {
    for (const StubEntry& entry : outcome.log) {
        EXPECT_NE(entry.kind, "OVERLAP") << entry.role << " #" << entry.number << " started while another ran";
        // A stub with no scripted action left still exits with 0, which the launcher cannot tell
        // from a scripted 0; only this log line shows the difference.
        EXPECT_NE(entry.kind, "EXHAUSTED") << entry.role << " #" << entry.number << " was not expected";
        if (entry.kind != "start") continue;
        EXPECT_EQ(Field(entry, "cwd"), folder.Game()) << entry.role;
        // Fails when a child is started through a process in between, such as a shell.
        EXPECT_EQ(Field(entry, "ppid"), std::to_string(outcome.pid)) << entry.role;
        // The role is itself the last part of argv[0], so what this really checks is the folder
        // part: the program must be started by its full path in the game folder.
        EXPECT_EQ(Field(entry, "argv0"), folder.Game() + "/" + entry.role);
        // The stub lists only descriptors above 2, so the three standard streams may be passed on.
        EXPECT_EQ(Field(entry, "fds"), "") << entry.role << " inherited descriptors";
    }
}

// One child at a time: each start's end comes before the next start.
void CheckEachEndsBeforeTheNext(const std::vector<StubEntry>& log) {
    // Points into the log at the start still waiting for its end, or is null when no child runs. A
    // killed stub logs its "end" before it dies, so it closes its start like the others. A last
    // start without an end is accepted.
    const StubEntry* open = nullptr;
    for (const StubEntry& entry : log) {
        if (entry.kind == "start") {
            EXPECT_EQ(open, nullptr) << entry.role << " #" << entry.number << " started before "
                                     << (open ? open->role : "") << " ended";
            open = &entry;
        } else if (entry.kind == "end") {
            // An "end" without a start leaves the function here, before the null pointer is used
            // below.
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(entry.role, open->role);
            EXPECT_EQ(entry.number, open->number);
            open = nullptr;
        }
    }
}

// Returns its result through the pointer because the ASSERT macros need a void function. They
// leave only this function, so the caller must check HasFatalFailure before it trusts the outcome.
void RunToEnd(const GameFolder& folder, const LaunchOptions& options, Outcome* outcome) {
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start(folder, options));
    outcome->pid = launcher.Pid();
    ASSERT_TRUE(launcher.Wait(kRunTimeoutMs)) << "the launcher did not end; its process group was killed";
    outcome->exit_code = launcher.ExitCode();
    outcome->errors = launcher.ErrorOutput();
    outcome->log = folder.ReadLog();
}

// One row of the run table: what is put in the folder, how the stubs behave, and what the run must
// show.
struct RunCase {
    const char* name;
    std::vector<std::string> stubs;  // installed in the game folder under these names
    std::string script;
    // Expected starts of both programs together, in the order of the log.
    std::vector<Start> starts;
    std::string errors;  // the launcher's standard error: its boxes
    // Runs once the stubs and the script are in place and before the launcher starts; it may
    // change the folder and the options. Null when the row needs nothing more.
    std::function<void(const GameFolder&, LaunchOptions&)> prepare = nullptr;
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

const std::vector<std::string> kBothStubs = {kFrontEndFile, kBattleFile};
// Two of these names differ only in case, so the folder needs a case-sensitive file system to hold
// them as separate files.
const std::vector<std::string> kThreeStubs = {kFrontEndFile, "krmap.vkx", kBattleFile};

// In a script, the n-th word after a role is what that role does at its n-th start. With "KR.VKX 1
// 0" and "KRMAP.vkx 0", the front end exits with 1, the battle program starts and exits with 0,
// then the front end starts again with an empty command line and its 0 ends the launcher: intro,
// battle, menu. A battle exit of 1 starts the battle again, so "KRMAP.vkx 1 1 1 0" gives four
// battle starts.
const RunCase kRunCases[] = {
    {"FrontEndQuitsAtOnce", {kFrontEndFile}, "KR.VKX 0\n", {kIntro}, ""},
    {"BattleThenTheMenuWithoutIntro", kBothStubs, "KR.VKX 1 0\nKRMAP.vkx 0\n", {kIntro, kBattle, kMenu}, ""},
    {"FrontEndDisplayFailureStartsTheBattle", kBothStubs, "KR.VKX -1 0\nKRMAP.vkx 0\n", {kIntro, kBattle, kMenu}, ""},
    {"AnyOtherFrontEndCodeStartsTheBattle", kBothStubs, "KR.VKX 3 0\nKRMAP.vkx 0\n", {kIntro, kBattle, kMenu}, ""},
    {"FrontEndStatus255StartsTheBattle", kBothStubs, "KR.VKX 255 0\nKRMAP.vkx 0\n", {kIntro, kBattle, kMenu}, ""},
    {"MissionAccomplishedRestartsTheBattle", kBothStubs, "KRMAP.vkx 1 1 1 0\nKR.VKX 1 0\n",
     {kIntro, kBattle, kBattle, kBattle, kBattle, kMenu}, ""},
    {"KilledBattleReturnsToTheMenu", kBothStubs, "KR.VKX 1 0\nKRMAP.vkx kill\n", {kIntro, kBattle, kMenu}, ""},
    {"OtherBattleCodeReturnsToTheMenu", kBothStubs, "KR.VKX 1 0\nKRMAP.vkx 2\n", {kIntro, kBattle, kMenu}, ""},
    {"TheNameAskedForWins", kThreeStubs, "KR.VKX 1 0\nkrmap.vkx 1\nKRMAP.vkx 0\n",
     {kIntro, {"krmap.vkx", ""}, kBattle, kMenu}, ""},
    {"FrontEndCode2AsksForTheShippedName", kThreeStubs, "KR.VKX 2 0\nKRMAP.vkx 0\n", {kIntro, kBattle, kMenu}, ""},
    {"OtherSpellingsAreFoundByTheResolver", {"kr.vkx", "krmap.VKX"}, "kr.vkx 1 0\nkrmap.VKX 1 0\n",
     {{"kr.vkx", "intro"}, {"krmap.VKX", ""}, {"krmap.VKX", ""}, {"kr.vkx", ""}}, ""},
    {"BothFailToStart", kBothStubs, "KR.VKX -1\nKRMAP.vkx -1\n", {kIntro, kBattle}, kBothFailed},
    {"Status255IsAStartUpFailure", kBothStubs, "KR.VKX 255\nKRMAP.vkx -1\n", {kIntro, kBattle}, kBothFailed},
    {"BothFailAfterABattle", kBothStubs, "KR.VKX 1 -1\nKRMAP.vkx -1\n", {kIntro, kBattle, kMenu}, kBothFailed},
    {"BothKilled", kBothStubs, "KR.VKX kill\nKRMAP.vkx kill\n", {kIntro, kBattle}, kBothFailed},
    {"MissionAccomplishedClearsAFailure", kBothStubs, "KR.VKX -1 0\nKRMAP.vkx 1 0\n",
     {kIntro, kBattle, kBattle, kMenu}, ""},
    // The front end's failure is forgotten once the battle ends well, so a
    // later failure of the battle alone brings the menu back.
    {"AGoodExitForgetsAnEarlierFailure", kBothStubs, "KR.VKX -1 1 0\nKRMAP.vkx 0 -1\n",
     {kIntro, kBattle, kMenu, kBattle, kMenu}, ""},
    {"NoFrontEnd", {}, "", {}, kCantExecuteFrontEnd},
    {"NoBattleProgram", {kFrontEndFile}, "KR.VKX 1\n", {kIntro}, kCantExecuteGame},
    {"BattleProgramDeletedBetweenStarts", kBothStubs, "KR.VKX 1\nKRMAP.vkx rmKRMAP.vkx:1\n", {kIntro, kBattle},
     kCantExecuteGame},
    {"FrontEndWithoutExecutePermission", {}, "KR.VKX 0\n", {}, kCantExecuteFrontEnd,
     [](const GameFolder& folder, LaunchOptions&) { ASSERT_TRUE(folder.InstallStub(kFrontEndFile, 0644)); }},
    {"FrontEndIsAFolder", {}, "", {}, kCantExecuteFrontEnd,
     [](const GameFolder& folder, LaunchOptions&) {
         // The name exists but cannot be executed, and the expected message is the same as when it
         // is absent.
         ASSERT_EQ(mkdir((folder.Game() + "/" + kFrontEndFile).c_str(), 0755), 0);
     }},
    // A stub found on PATH would still log into the game folder, its working directory.
    {"NeverSearchesPath", {}, "KR.VKX 0\n", {}, kCantExecuteFrontEnd,
     [](const GameFolder& folder, LaunchOptions& options) {
         const std::string bin = folder.Root() + "/bin";
         ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
         ASSERT_TRUE(folder.InstallStub(bin + "/" + kFrontEndFile));
         const char* path = getenv("PATH");
         // Put in front of the old PATH, so that a search would meet this stub first and its
         // logged start would break the expected empty list.
         options.environment.push_back("PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));
     }},
    {"InheritedDescriptorIsNotPassedOn", kBothStubs, "KR.VKX 1 0\nKRMAP.vkx 0\n", {kIntro, kBattle, kMenu}, "",
     [](const GameFolder& folder, LaunchOptions& options) {
         // Opened without close-on-exec, so that it reaches the launcher; the stubs must then
         // report no descriptor at all.
         options.inherited_fd = open((folder.Root() + "/extra.txt").c_str(), O_RDONLY | O_CREAT, 0644);
         // A failed open gives -1, and a number up to 2 would be missing from the stubs' lists, so
         // either would make the case prove nothing.
         ASSERT_GT(options.inherited_fd, 2);
     }},
    {"ArgumentsAreIgnored", {kFrontEndFile}, "KR.VKX 0\n", {kIntro}, "",
     [](const GameFolder&, LaunchOptions& options) { options.arguments = {"KRMAP.vkx", "-1"}; }},
    {"OneChildAtATime", kBothStubs, "KR.VKX sleep800:1 0\nKRMAP.vkx sleep800:0\n", {kIntro, kBattle, kMenu}, ""},
};

class LauncherRun : public ::testing::TestWithParam<RunCase> {};

// Exit code 0 is expected of every row, also of those that end with an error message; the message
// alone tells them apart.
TEST_P(LauncherRun, StartsItsChildrenAndEndsWithZero) {
    const RunCase& run = GetParam();
    GameFolder folder;
    ASSERT_TRUE(folder.Ok());
    for (const std::string& stub : run.stubs) ASSERT_TRUE(folder.InstallStub(stub));
    if (!run.script.empty()) {
        ASSERT_TRUE(folder.WriteScript(run.script));
    }
    LaunchOptions options;
    if (run.prepare) run.prepare(folder, options);
    // A failed ASSERT in the row's prepare function leaves only that function, so the test has to
    // stop itself here.
    if (HasFatalFailure()) return;

    Outcome outcome;
    RunToEnd(folder, options, &outcome);
    // Closed before the early return below, so that a failed run does not leave the descriptor
    // open for the cases that follow.
    if (options.inherited_fd >= 0) close(options.inherited_fd);
    if (HasFatalFailure()) return;
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.errors, run.errors);
    EXPECT_EQ(StartsOf(outcome.log), run.starts);
    CheckStarts(folder, outcome);
    CheckEachEndsBeforeTheNext(outcome.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A front end that runs until the test lets it end.
constexpr char kWaitingFrontEnd[] = "KR.VKX waitgo:0\n";

bool IsStartOf(const StubEntry& entry, const std::string& role) { return entry.kind == "start" && entry.role == role; }

// Gives up as soon as the launcher has ended, so an early exit fails at once instead of after the
// full timeout.
bool WaitForFrontEnd(const GameFolder& folder, LauncherProcess& launcher) {
    return folder.WaitForLog([](const StubEntry& entry) { return IsStartOf(entry, kFrontEndFile); }, kRunTimeoutMs,
                             [&launcher] { return !launcher.Running(); });
}

class LauncherSignal : public ::testing::TestWithParam<int> {};

// The ordinary stop, with exit code 0, while the child is left running.
TEST_P(LauncherSignal, EndsTheLauncherAndLeavesTheChildRunning) {
    GameFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.InstallStub(kFrontEndFile));
    // Never expected to run: it is there so that a battle program started by mistake would show up
    // in the log.
    ASSERT_TRUE(folder.InstallStub(kBattleFile));
    ASSERT_TRUE(folder.WriteScript(kWaitingFrontEnd));
    // Declared after the folder, so destroyed before it: if the test stops early, a front end
    // still waiting for its file is killed first.
    LauncherProcess launcher;
    ASSERT_TRUE(launcher.Start(folder));
    ASSERT_TRUE(WaitForFrontEnd(folder, launcher)) << "the launcher ended before its front end started";
    ASSERT_EQ(kill(launcher.Pid(), GetParam()), 0);
    ASSERT_TRUE(launcher.Wait(kRunTimeoutMs));
    EXPECT_EQ(launcher.ExitCode(), 0);
    EXPECT_EQ(launcher.ErrorOutput(), "");
    // The front end waits for the file "go", which does not exist yet, so its start must be the
    // only line.
    EXPECT_EQ(folder.ReadLog().size(), 1u) << "the front end ended, or something else started";

    // The launcher is gone by now, so the "end" line that follows proves that the front end
    // outlived it.
    ASSERT_TRUE(folder.WriteFile("go", ""));
    EXPECT_TRUE(folder.WaitForLog([](const StubEntry& entry) { return entry.kind == "end"; }, kRunTimeoutMs));
    const std::vector<StubEntry> log = folder.ReadLog();
    EXPECT_EQ(StartsOf(log), std::vector<Start>{kIntro});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].code, "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// Alt+F4, Alt+Tab, Alt+Enter and the desktop's close request, typed once
// before the first start (where the script's first moment falls) and again
// while the front end runs: the launcher goes on.
TEST(LauncherInput, AltKeysAndTheCloseRequestChangeNothing) {
    GameFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.InstallStub(kFrontEndFile));
    ASSERT_TRUE(folder.InstallStub(kBattleFile));
    ASSERT_TRUE(folder.WriteScript(kWaitingFrontEnd));
    // Each line starts with its time in milliseconds. The Alt key goes down before the presses and
    // up after them, so that they count as Alt combinations; the close request comes after its
    // release.
    const std::string keys =
        "0 down LMENU\n0 press F4\n0 press TAB\n0 press RETURN\n0 up LMENU\n0 close\n"
        "200 down LMENU\n210 press F4\n220 press TAB\n230 press RETURN\n240 up LMENU\n250 close\n";
    ASSERT_TRUE(folder.WriteFile(folder.Root() + "/keys.txt", keys));
    LaunchOptions options;
    options.environment.push_back("KORVALE_INPUT_SCRIPT=" + folder.Root() + "/keys.txt");
    LauncherProcess launcher;
    // Taken before the launch, so the wait below covers the start-up too: if the front end's start
    // is seen after 300 ms, about 700 ms remain, and after more than 1000 ms there is no wait.
    const long long started = NowMs();
    ASSERT_TRUE(launcher.Start(folder, options));
    ASSERT_TRUE(WaitForFrontEnd(folder, launcher)) << "the launcher ended before its front end started";
    // The second burst is due 250 ms after the start; the launcher looks at
    // its queue every 10 ms.
    const long long settle = started + 1000 - NowMs();
    if (settle > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settle));
    // Checked before the front end is released, because afterwards the launcher ends with 0 anyway
    // and a stop caused by the keys would look the same.
    EXPECT_TRUE(launcher.Running()) << "the launcher stopped on the keys";

    ASSERT_TRUE(folder.WriteFile("go", ""));
    ASSERT_TRUE(launcher.Wait(kRunTimeoutMs));
    EXPECT_EQ(launcher.ExitCode(), 0);
    EXPECT_EQ(launcher.ErrorOutput(), "");
    EXPECT_EQ(StartsOf(folder.ReadLog()), std::vector<Start>{kIntro});
}

}  // namespace
