/*
 * Checks starting a child with CreateProcessA, waiting for it, reading its exit code and
 * controlling what it inherits. Each fixture test gets its own copy of a stub program, whose
 * command line tells it to exit, to wait for a file or to write a report. Start launches the child
 * and leaves both handles to the caller; Run also waits, reads the code and closes them.
 * ReadReport then loads what the child saw: its argument, working directory, a marker variable,
 * its child number and its open descriptors, in that order.
 */
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/kernel.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Generous: a sanitizer build on a loaded machine starts children slowly.
constexpr DWORD kChildTimeoutMs = 60000;

// Each test runs in a fresh folder that holds a copy of the stub as "stub".
class ProcessTest : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        root = folder_;
        // A private copy lets a test rename the program or place it elsewhere without touching the
        // built one.
        fs::copy_file(KORVALE_PROCESS_STUB, root / "stub");
        fs::create_directory(root / "sub");
    }

    // Starts a program and returns its process information; hProcess is
    // null when the start failed.
    PROCESS_INFORMATION Start(const char* name, const char* command_line = nullptr, const char* directory = nullptr,
                              const char* environment = nullptr) {
        STARTUPINFOA startup{};
        startup.cb = 68;
        PROCESS_INFORMATION info{};
        std::string line = command_line ? command_line : "";
        // The command line is passed from a local string because CreateProcessA takes a writable
        // buffer. A null command line stays null and is not turned into an empty one.
        if (!CreateProcessA(name, command_line ? line.data() : nullptr, nullptr, nullptr, FALSE,
                            NORMAL_PRIORITY_CLASS, const_cast<char*>(environment), directory, &startup, &info)) {
            // Callers test only hProcess, so it is cleared whatever the failed call left in the
            // structure.
            info.hProcess = nullptr;
        }
        return info;
    }

    // Runs the stub to its end and returns its exit code.
    DWORD Run(const char* name, const char* command_line, const char* directory = nullptr,
              const char* environment = nullptr) {
        PROCESS_INFORMATION info = Start(name, command_line, directory, environment);
        EXPECT_NE(info.hProcess, nullptr) << name << " did not start, error " << GetLastError();
        // No child can return 0xDEAD, since codes read back as 0 to 254 or 0xFFFFFFFF. The
        // caller's comparison therefore fails as well.
        if (!info.hProcess) return 0xDEAD;
        // EXPECT is used in this method because the ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, kChildTimeoutMs), WAIT_OBJECT_0);
        DWORD code = 0xDEAD;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return code;
    }

    // A missing report gives an empty vector, so callers check the size before they index a line.
    static std::vector<std::string> ReadReport(const fs::path& folder) {
        std::ifstream file(folder / "stub_report.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    fs::path root;
};

}  // namespace

TEST_F(ProcessTest, ExitCodesReadBackWithTheEightBitStatusOf255AsMinusOne) {
    struct Case {
        const char* command_line;
        DWORD expected;
    };
    // A POSIX exit status keeps only eight bits, so exit -1 arrives as 255, the same as exit 255.
    // Both read back as 0xFFFFFFFF, while 254 stays 254.
    for (Case c : {Case{"exit 0", 0}, Case{"exit 1", 1}, Case{"exit 2", 2}, Case{"exit 254", 254},
                   Case{"exit 255", 0xFFFFFFFFu}, Case{"exit -1", 0xFFFFFFFFu}}) {
        PROCESS_INFORMATION info = Start("stub", c.command_line);
        ASSERT_NE(info.hProcess, nullptr) << c.command_line;
        EXPECT_NE(info.hThread, nullptr);
        EXPECT_GT(info.dwProcessId, 0u);
        EXPECT_EQ(info.dwThreadId, info.dwProcessId);
        // The thread handle stands for the same child.
        EXPECT_EQ(WaitForSingleObject(info.hThread, kChildTimeoutMs), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_EQ(code, c.expected) << c.command_line;
        EXPECT_TRUE(CloseHandle(info.hProcess));
        EXPECT_TRUE(CloseHandle(info.hThread));
    }
}

TEST_F(ProcessTest, ExitProcessFromAnyThreadFlushesStreamsAndSkipsStaticDestructors) {
    EXPECT_EQ(Run("stub", "exit-from-thread streams.txt"), 5u);  // 0x105 & 0xFF
    std::ifstream file(root / "streams.txt");
    std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The whole file is compared, so lost buffered text and extra text both fail.
    EXPECT_EQ(contents, "buffered\n");
}

TEST_F(ProcessTest, ChildKilledBySignalReadsMinusOne) {
    // Nothing creates the file "never-made", so the child is still waiting when the signal is
    // sent.
    PROCESS_INFORMATION info = Start("stub", "wait never-made");
    ASSERT_NE(info.hProcess, nullptr);
    ASSERT_EQ(kill(static_cast<pid_t>(info.dwProcessId), SIGKILL), 0);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, kChildTimeoutMs), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    // A child ended by a signal has no exit status of its own; it reads the same as status 255.
    EXPECT_EQ(code, 0xFFFFFFFFu);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(ProcessTest, StillActiveWhileRunningThenTheSameCodeOnEveryQuery) {
    PROCESS_INFORMATION info = Start("stub", "wait go");
    ASSERT_NE(info.hProcess, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    // STILL_ACTIVE is 259, beyond any eight-bit status, so a finished child cannot be taken for a
    // running one.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);

    // Creating "go" releases the child, which then exits with 3. The temporary stream closes the
    // file at the end of the statement.
    std::ofstream(root / "go").put('x');
    EXPECT_EQ(WaitForSingleObject(info.hProcess, kChildTimeoutMs), WAIT_OBJECT_0);
    // The system hands out a child's status only once, so the code has to be remembered for later
    // queries to repeat it.
    for (int query = 0; query < 3; ++query) {
        code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_EQ(code, 3u);
    }
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(ProcessTest, PollingTheExitCodeAloneSeesTheEnd) {
    // The launcher never waits: it polls between Sleep(0) calls.
    PROCESS_INFORMATION info = Start("stub", "exit 2");
    ASSERT_NE(info.hProcess, nullptr);
    DWORD code = STILL_ACTIVE;
    DWORD started = timeGetTime();
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings. The limit stops a child that never ends from hanging the test.
    while (GetExitCodeProcess(info.hProcess, &code) && code == STILL_ACTIVE &&
           timeGetTime() - started < kChildTimeoutMs) {
        Sleep(1);
    }
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);  // already reaped
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(ProcessTest, CommandLineIsTheOneArgumentOrEmpty) {
    EXPECT_EQ(Run("stub", "intro"), 0u);
    std::vector<std::string> report = ReadReport(root);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "[intro]");

    EXPECT_EQ(Run("stub", nullptr), 0u);
    report = ReadReport(root);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "[]");

    // The blank does not split the text: the stub receives "two words" as one argument.
    EXPECT_EQ(Run("stub", "two words"), 0u);
    report = ReadReport(root);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "[two words]");
}

TEST_F(ProcessTest, CurrentDirectoryIsApplied) {
    // The child reports its directory with symbolic links resolved, so the expected path has to be
    // resolved too, for instance when the temporary folder is reached through a link.
    fs::path real_root = fs::canonical(root);
    struct Case {
        const char* directory;
        fs::path expected;
    };
    for (const Case& c : {Case{nullptr, real_root}, Case{"./", real_root}, Case{"sub", real_root / "sub"}}) {
        // Both possible reports are removed, so one left by the previous case cannot satisfy this
        // one.
        fs::remove(root / "stub_report.txt");
        fs::remove(root / "sub" / "stub_report.txt");
        // "stub" names the file beside the caller, even when the child starts in "sub".
        EXPECT_EQ(Run("stub", "report", c.directory), 0u);
        std::vector<std::string> report = ReadReport(c.expected);
        ASSERT_GE(report.size(), 2u) << (c.directory ? c.directory : "(null)");
        EXPECT_EQ(report[1], c.expected.string());
    }
}

TEST_F(ProcessTest, ProgramNamedInAnotherCaseIsFound) {
    fs::rename(root / "stub", root / "Stub.VKX");
    EXPECT_EQ(Run("stub.vkx", "exit 1"), 1u);
    EXPECT_EQ(Run("STUB.vkx", "exit 2"), 2u);
}

TEST_F(ProcessTest, ProgramOnlyOnPathIsNotRun) {
    fs::create_directory(root / "bin");
    fs::copy_file(root / "stub", root / "bin" / "stub_on_path");
    const char* old_path = getenv("PATH");
    std::string saved = old_path ? old_path : "";
    setenv("PATH", ((root / "bin").string() + ":" + saved).c_str(), 1);

    PROCESS_INFORMATION info = Start("stub_on_path", "exit 0");
    // The error is read at once, before other calls can replace it, and PATH is restored before
    // any check.
    DWORD error = GetLastError();
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

TEST_F(ProcessTest, BadStartsFailWithAnError) {
    std::ofstream(root / "plain.txt") << "not a program\n";
    // Without an execute bit the file exists but cannot be run, which gives access denied and not
    // file not found.
    fs::permissions(root / "plain.txt", fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* name;
        const char* directory;
        BOOL inherit;
        DWORD flags;
        DWORD error;
    };
    // A bad program path, a bad working directory and an unsupported option each have their own
    // error code. The last two rows name a good program, so only the inherit flag or the creation
    // flag can cause the refusal.
    const Case cases[] = {
        {"", nullptr, FALSE, 0, ERROR_FILE_NOT_FOUND},
        {nullptr, nullptr, FALSE, 0, ERROR_FILE_NOT_FOUND},
        {"missing", nullptr, FALSE, 0, ERROR_FILE_NOT_FOUND},
        {"missing/stub", nullptr, FALSE, 0, ERROR_FILE_NOT_FOUND},
        {"plain.txt", nullptr, FALSE, 0, ERROR_ACCESS_DENIED},
        {"sub", nullptr, FALSE, 0, ERROR_ACCESS_DENIED},
        {"stub", "nosuch", FALSE, 0, ERROR_DIRECTORY},
        {"stub", "plain.txt", FALSE, 0, ERROR_DIRECTORY},
        {"stub", nullptr, TRUE, 0, ERROR_INVALID_PARAMETER},
        {"stub", nullptr, FALSE, 0x4 /* suspended */, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        STARTUPINFOA startup{};
        PROCESS_INFORMATION info{};
        // Clearing the error first keeps the previous row's code from passing as this row's.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(c.name, nullptr, nullptr, nullptr, c.inherit, c.flags, nullptr, c.directory,
                                    &startup, &info))
            << (c.name ? c.name : "(null)");
        EXPECT_EQ(GetLastError(), c.error) << (c.name ? c.name : "(null)");
        EXPECT_EQ(info.hProcess, nullptr);
    }
    STARTUPINFOA startup{};
    EXPECT_FALSE(CreateProcessA("stub", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
}

TEST_F(ProcessTest, DescriptorsAreNotInherited) {
    std::ofstream(root / "held.txt") << "x";
    int fd = open((root / "held.txt").c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(fd, 0);
    // F_DUPFD returns the lowest free descriptor that is at least 57, and the copy has no
    // close-on-exec flag. Starting a program would normally pass it on, so the launcher has to
    // prevent that.
    int high = fcntl(fd, F_DUPFD, 57);
    ASSERT_GE(high, 57);

    EXPECT_EQ(Run("stub", "report"), 0u);
    std::vector<std::string> report = ReadReport(root);
    close(high);
    close(fd);
    ASSERT_GE(report.size(), 3u);
    // The range begins at the child-number line, which cannot equal an "fd N" entry, so the search
    // is not disturbed.
    std::vector<std::string> descriptors(report.begin() + 3, report.end());
    auto listed = [&](int n) {
        return std::find(descriptors.begin(), descriptors.end(), "fd " + std::to_string(n)) != descriptors.end();
    };
    EXPECT_FALSE(listed(high));
    EXPECT_TRUE(listed(1));  // standard output and error stay, for logs
    EXPECT_TRUE(listed(2));
}

TEST_F(ProcessTest, EnvironmentIsTheCallersOrTheGivenBlock) {
    setenv("STUB_MARK", "inherited", 1);
    EXPECT_EQ(Run("stub", "report"), 0u);
    std::vector<std::string> report = ReadReport(root);
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[2], "inherited");
    // The inherited environment numbers the child among this process's
    // children, over a number the process itself was given.
    const int first = std::stoi(report[3]);
    EXPECT_GE(first, 1);
    setenv("KORVALE_CHILD_NUMBER", "77", 1);
    EXPECT_EQ(Run("stub", "report"), 0u);
    unsetenv("KORVALE_CHILD_NUMBER");
    report = ReadReport(root);
    ASSERT_GE(report.size(), 4u);
    // If the first child was number 1, this one reports 2 and not the 77 set above.
    EXPECT_EQ(report[3], std::to_string(first + 1));

    // A given block goes unchanged.
    static const char block[] = "OTHER=1\0STUB_MARK=given\0";
    // The literal's own final NUL follows the written one, giving the double NUL that ends the
    // block. STUB_MARK is still "inherited" in this process, so reading "given" shows that the
    // block replaced the environment, and "-" shows that no number was added.
    EXPECT_EQ(Run("stub", "report", nullptr, block), 0u);
    report = ReadReport(root);
    unsetenv("STUB_MARK");
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[2], "given");
    EXPECT_EQ(report[3], "-");
}

TEST(Processes, ExitCodeOfABadHandleFails) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(closed);
    // The open event is a valid handle of another kind, so the call must check what a handle
    // refers to and not just whether it exists. On failure the output value stays at 12345.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, closed, event, reinterpret_cast<HANDLE>(0x7FFFFFF0)}) {
        DWORD code = 12345;
        EXPECT_FALSE(GetExitCodeProcess(bad, &code));
        EXPECT_EQ(code, 12345u);
    }
    CloseHandle(event);
}
