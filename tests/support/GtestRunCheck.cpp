// The launcher of every GoogleTest program that CTest runs:
//     gtest_run_check PROGRAM ARGUMENTS...
// It runs the program with its standard output passed through, and passes
// only when the program exits with 0 *and* its output ends with GoogleTest's
// summary saying that every test it ran passed or was skipped.
//
// Neither check is enough alone. An exit code of 0 also comes from a process
// that the code under test ends early (a quit path that calls exit(0) in the
// middle of a test), which never prints the summary; and GoogleTest prints a
// "[  PASSED  ]" line even when some tests failed, so a pass expression on
// the output alone would take a failing run for a passing one.
//
// A program that fails keeps its own exit code; one killed by a signal is
// killed by the same signal here, so that CTest reports the crash as such.
// The discovery run (--gtest_list_tests) is the program itself.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kName = "gtest_run_check";

// What the program's standard output said about its run. Only the last
// summary counts (a repeated run prints one per repetition).
struct RunReport {
    bool summary = false;  // "[==========] N tests from M test suites ran."
    long ran = 0;
    long passed = -1;      // "[  PASSED  ] N tests."
    long skipped = 0;      // "[  SKIPPED ] N tests, listed below:"
    bool failure = false;  // any "[  FAILED  ]" line, of a test or of the summary
};

// The count right after a line's tag, or -1 when no number follows (the
// per-test lines carry a test's name there).
long CountAfter(std::string_view line, std::string_view tag) {
    const std::string_view rest = line.substr(tag.size());
    if (rest.empty() || rest[0] < '0' || rest[0] > '9') return -1;
    return std::strtol(std::string(rest).c_str(), nullptr, 10);
}

// One line of output, without its colour sequences (GTEST_COLOR=yes).
void ReadLine(std::string line, RunReport& report) {
    for (size_t at; (at = line.find('\x1b')) != std::string::npos;) {
        size_t end = at + 1;
        if (end < line.size() && line[end] == '[') {
            ++end;
            while (end < line.size() && !(line[end] >= '@' && line[end] <= '~')) ++end;
        }
        line.erase(at, end < line.size() ? end - at + 1 : std::string::npos);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = line;
    constexpr std::string_view kEnd = "[==========] ", kPassed = "[  PASSED  ] ", kSkipped = "[  SKIPPED ] ",
                               kFailed = "[  FAILED  ]";
    if (text.starts_with(kFailed)) {
        report.failure = true;
    } else if (text.starts_with(kEnd) && text.find(" ran.") != std::string_view::npos) {
        const long ran = CountAfter(text, kEnd);
        if (ran < 0) return;
        report = RunReport{true, ran, -1, 0, report.failure};
    } else if (report.summary && text.starts_with(kPassed)) {
        report.passed = CountAfter(text, kPassed);
    } else if (report.summary && text.starts_with(kSkipped)) {
        const long skipped = CountAfter(text, kSkipped);
        if (skipped >= 0) report.skipped = skipped;
    }
}

// Splits the passed-through bytes into lines for ReadLine.
class LineSplitter {
public:
    explicit LineSplitter(RunReport& report) : report_(report) {}
    void Take(const char* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n') {
                ReadLine(std::move(line_), report_);
                line_.clear();
            } else if (line_.size() < kLongestKept) {
                line_ += bytes[i];  // the tags are at a line's start: a long line's tail says nothing
            }
        }
    }
    void Finish() {
        if (!line_.empty()) ReadLine(std::move(line_), report_);
        line_.clear();
    }

private:
    static constexpr size_t kLongestKept = 512;
    RunReport& report_;
    std::string line_;
};

void WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nobody reads our output: the run still counts
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

bool IsDiscovery(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) return true;
    }
    return false;
}

[[noreturn]] void RunProgram(char** argv, int output, pid_t parent) {
    // The program dies with its launcher (CTest's timeout kills the launcher).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (dup2(output, STDOUT_FILENO) < 0) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[1], argv + 1);
    std::fprintf(stderr, "%s: can't run %s: %s\n", kName, argv[1], std::strerror(errno));
    _exit(127);
}

// Passes the program's output through until the program has exited and no
// more output waits. Output from processes the program left running is not
// waited for: they may hold the pipe long after the test.
int PassOutputThrough(pid_t child, int output, int child_exits, RunReport& report) {
    LineSplitter lines(report);
    char buffer[65536];
    int status = 0;
    bool exited = false;
    for (;;) {
        pollfd fds[2] = {{output, POLLIN, 0}, {child_exits, POLLIN, 0}};
        const int ready = poll(fds, exited ? 1 : 2, exited ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // exited and nothing more waits
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = read(output, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;  // every writer has gone
            WriteAll(STDOUT_FILENO, buffer, static_cast<size_t>(count));
            lines.Take(buffer, static_cast<size_t>(count));
        }
        if (!exited && (fds[1].revents & POLLIN)) {
            signalfd_siginfo info;
            while (read(child_exits, &info, sizeof info) > 0) {
            }
            exited = waitpid(child, &status, WNOHANG) == child;
        }
    }
    while (!exited && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    lines.Finish();
    return status;
}

// The verdict on a run that exited with 0: empty when it passed.
std::string Verdict(const RunReport& report) {
    if (report.failure) return "its output holds a failed test";
    if (!report.summary || report.passed < 0) {
        return "it exited with 0 before GoogleTest's summary: the run ended before its tests finished";
    }
    if (report.ran < 1) return "no test ran";
    if (report.passed + report.skipped != report.ran) {
        return "the summary counts " + std::to_string(report.ran) + " tests run, " + std::to_string(report.passed) +
               " passed and " + std::to_string(report.skipped) + " skipped";
    }
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", kName);
        return 2;
    }
    if (IsDiscovery(argc, argv)) {
        execv(argv[1], argv + 1);
        std::fprintf(stderr, "%s: can't run %s: %s\n", kName, argv[1], std::strerror(errno));
        return 127;
    }
    std::fflush(stdout);
    // The program's exit arrives as a readable descriptor beside its output.
    sigset_t exits;
    sigemptyset(&exits);
    sigaddset(&exits, SIGCHLD);
    sigprocmask(SIG_BLOCK, &exits, nullptr);
    const int child_exits = signalfd(-1, &exits, SFD_CLOEXEC | SFD_NONBLOCK);
    int pipe_fds[2];
    if (child_exits < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "%s: %s\n", kName, std::strerror(errno));
        return 2;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "%s: can't start %s: %s\n", kName, argv[1], std::strerror(errno));
        return 2;
    }
    if (child == 0) RunProgram(argv, pipe_fds[1], parent);
    close(pipe_fds[1]);

    RunReport report;
    const int status = PassOutputThrough(child, pipe_fds[0], child_exits, report);
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        sigprocmask(SIG_UNBLOCK, &exits, nullptr);
        raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    if (code != 0) return code;
    const std::string verdict = Verdict(report);
    if (verdict.empty()) return 0;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s fails: %s\n", kName, argv[1], verdict.c_str());
    return 1;
}
