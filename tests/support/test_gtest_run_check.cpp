// gtest_run_check, the launcher of every test program under CTest, run on a
// program of its own whose tests end in each way a test can: a test passes
// only when its program exits with 0 and GoogleTest's summary says that
// everything it ran passed or was skipped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // as waitpid gives it
    std::string output;
};

std::string Scratch(const std::string& name) {
    return testing::TempDir() + "gtest_run_check_" + std::to_string(getpid()) + "_" + name;
}

// The subject with these arguments, through the launcher unless asked
// otherwise, its standard output kept.
Outcome Launch(const std::vector<std::string>& arguments, bool launched = true) {
    std::vector<std::string> words = {KORVALE_GTEST_RUN_CHECK, KORVALE_GTEST_RUN_CHECK_SUBJECT};
    if (!launched) words.erase(words.begin());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string output = Scratch("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    waitpid(pid, &run.status, 0);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    std::remove(output.c_str());
    return run;
}

Outcome LaunchTest(const std::string& test, std::vector<std::string> more = {}, bool launched = true) {
    more.insert(more.begin(), "--gtest_filter=Subject." + test);
    return Launch(more, launched);
}

bool ExitedWith(const Outcome& run, int code) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == code; }

// The subject's output as a failure message shows it: without its square
// brackets, so that its own "[  SKIPPED ]" never makes CTest take a failure
// of this test for a skip.
std::string Shown(const Outcome& run) {
    std::string text = "status " + std::to_string(run.status) + ", output:\n" + run.output;
    for (char& c : text) {
        if (c == '[') c = '(';
        if (c == ']') c = ')';
    }
    return text;
}

}  // namespace

TEST(GtestRunCheck, PassesOnlyATestThatEndsWithAPassingSummary) {
    struct Case {
        const char* test;
        std::vector<std::string> more;
        bool passes;
    };
    // The ways to pass wrongly that the launcher is there for: alone, the
    // subject ends with 0 when ended early, failing or not.
    for (const char* test : {"EndsEarlyWithZero", "FailsAndEndsEarlyWithZero"}) {
        EXPECT_TRUE(ExitedWith(LaunchTest(test, {}, false), 0)) << test;
    }
    const Case cases[] = {
        {"Passes", {}, true},
        {"Passes", {"--gtest_color=yes"}, true},
        {"Passes", {"--gtest_brief=1"}, true},
        {"Skips", {}, true},
        {"DISABLED_PassesWhenAskedFor", {"--gtest_also_run_disabled_tests"}, true},
        {"Fails", {}, false},
        {"Fails", {"--gtest_color=yes"}, false},
        {"EndsEarlyWithZero", {}, false},
        {"FailsAndEndsEarlyWithZero", {}, false},
        {"PassesAndFailsAtExit", {}, false},
        // A filter that names no test runs nothing: never a pass.
        {"NoSuchTest", {}, false},
        {"DISABLED_PassesWhenAskedFor", {}, false},
    };
    for (const Case& c : cases) {
        std::string what = c.test;
        for (const std::string& word : c.more) what += " " + word;
        SCOPED_TRACE(what);
        const Outcome run = LaunchTest(c.test, c.more);
        if (c.passes) {
            EXPECT_TRUE(ExitedWith(run, 0)) << Shown(run);
        } else {
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) << Shown(run);
        }
    }
}

// The output is passed through whole, with the words CTest's skip rule
// looks for; a failing program keeps its exit code, and one killed by a
// signal ends the launcher by the same signal.
TEST(GtestRunCheck, PassesTheOutputExitCodeAndSignalOn) {
    Outcome run = LaunchTest("Passes");
    EXPECT_NE(run.output.find("[       OK ] Subject.Passes"), std::string::npos) << Shown(run);
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << Shown(run);
    run = LaunchTest("Skips");
    EXPECT_NE(run.output.find("[  SKIPPED ] Subject.Skips"), std::string::npos) << Shown(run);
    EXPECT_TRUE(ExitedWith(LaunchTest("Fails"), 1));
    run = LaunchTest("PassesAndFailsAtExit");
    EXPECT_TRUE(ExitedWith(run, 3)) << Shown(run);
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << Shown(run);
    run = LaunchTest("IsKilled");
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << Shown(run);
    // The discovery's listing is the program's own.
    run = Launch({"--gtest_list_tests"});
    EXPECT_TRUE(ExitedWith(run, 0));
    EXPECT_NE(run.output.find("Subject.\n  Passes\n"), std::string::npos) << Shown(run);
}

// A process that the test leaves running with the output open does not
// hold the launcher: the verdict comes when the test program has ended.
TEST(GtestRunCheck, AProcessLeftRunningDoesNotHoldTheVerdict) {
    const std::string pid_file = Scratch("pid");
    ASSERT_EQ(setenv("SUBJECT_PID_FILE", pid_file.c_str(), 1), 0);
    const Outcome run = LaunchTest("PassesLeavingAProcessRunning");
    unsetenv("SUBJECT_PID_FILE");
    EXPECT_TRUE(ExitedWith(run, 0)) << Shown(run);
    int left = 0;
    std::ifstream(pid_file) >> left;
    std::remove(pid_file.c_str());
    ASSERT_GT(left, 0);
    std::ifstream ended(pid_file + ".ended");
    EXPECT_FALSE(ended.good()) << "the verdict waited for the process left running";
    kill(left, SIGKILL);
    std::remove((pid_file + ".ended").c_str());
}

// CTest runs every test program through the launcher (cmake/Korvale.cmake
// sets it for gtest_discover_tests): this one too, so that a CMake that
// stops taking the launcher, or a helper that loses it, turns this red.
// Run by hand, outside CTest, this test fails.
TEST(GtestRunCheck, CTestRunsTheTestsThroughIt) {
    char parent[4096] = {};
    const std::string link = "/proc/" + std::to_string(getppid()) + "/exe";
    const ssize_t length = readlink(link.c_str(), parent, sizeof parent - 1);
    ASSERT_GT(length, 0);
    const std::string path(parent, static_cast<size_t>(length));
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "gtest_run_check") << "started by " << path;
}
