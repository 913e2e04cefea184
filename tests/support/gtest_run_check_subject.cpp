// The GoogleTest program that gtest_run_check's own tests run it on: one
// test for each way a test program can end. It is built, never run by CTest
// itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST(Subject, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(Subject, Fails) { EXPECT_EQ(2 + 2, 5); }

TEST(Subject, Skips) { GTEST_SKIP() << "nothing to do here"; }

// The code under test ends the process in the middle of the test.
TEST(Subject, EndsEarlyWithZero) { std::exit(0); }

TEST(Subject, FailsAndEndsEarlyWithZero) {
    ADD_FAILURE() << "a failure first";
    std::exit(0);
}

TEST(Subject, IsKilled) { std::raise(SIGTERM); }

// Passes, and the process fails after the summary, as it does when the leak
// checker finds a leak at exit.
TEST(Subject, PassesAndFailsAtExit) {
    std::atexit([] { _exit(3); });
}

TEST(Subject, DISABLED_PassesWhenAskedFor) { SUCCEED(); }

// Passes and leaves a process behind that holds the output open: its
// process id is written into the file named by SUBJECT_PID_FILE, and after
// a minute it writes that file's name with ".ended" and ends.
TEST(Subject, PassesLeavingAProcessRunning) {
    const char* file = std::getenv("SUBJECT_PID_FILE");
    ASSERT_NE(file, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sleep(60);
        if (FILE* ended = std::fopen((std::string(file) + ".ended").c_str(), "w")) std::fclose(ended);
        _exit(0);
    }
    FILE* out = std::fopen(file, "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "%d\n", static_cast<int>(child));
    std::fclose(out);
}
