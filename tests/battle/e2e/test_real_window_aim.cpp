// The battle program in a real X window, on the real clock: a virtual X
// server of the test's own, and KRMAP.vkx played on mission 1 by an input
// script, its aim written by KORVALE_AIM_REPORT. The loading screen's button
// is clicked, and for the first two seconds of the battle the gun stays
// level and ahead; a move of the pointer 100 px to the right later turns
// the turret as the same script turns it headless on the fixed clock.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

extern char** environ;

namespace {

using test_support::LinkedGameFolder;
using test_support::ProgramRunOptions;
using test_support::ProgramRunResult;
using test_support::RunProgram;

// An X server starts its pointer in the middle of its screen: on this one
// that is the loading screen's button of a 640 x 480 battle window at the
// top left, so that every report of the real pointer agrees with the
// script's move there, and the battle's first warp to the middle is a real
// move of the X pointer, reported by the server as motion.
constexpr const char* kScreen = "680x930x24";
constexpr int kServerStartMs = 30000;

// The script's times count from the program's start; the loading screen
// takes a second or two under the sanitizers, and its click waits when the
// button comes later. The move comes long after that, the menu's quit after
// it. On the real clock a frame of a busy machine may last longer than a
// short press, which the keyboard's once-a-frame read would miss: the keys
// are held long, and the quit comes twice.
constexpr const char* kScript =
    "# The loading screen's button clicked, then nothing for a while; 100 px\n"
    "# to the right; Escape, the down arrow twice and Return: quit.\n"
    "2500 move 340 465\n"
    "2800 click left 100\n"
    "12000 move 420 240\n"
    "15000 press ESCAPE 800\n"
    "17000 press DOWN 800\n"
    "19000 press DOWN 800\n"
    "21000 press RETURN 800\n"
    "24000 press ESCAPE 800\n"
    "26000 press DOWN 800\n"
    "28000 press DOWN 800\n"
    "30000 press RETURN 800\n";

class VirtualXServer {
public:
    VirtualXServer() = default;
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;
    ~VirtualXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    // Starts Xvfb on a display number it finds free (it writes the number on
    // the pipe it is given); false with the reason when it cannot.
    bool Start(std::string* error) {
        int fds[2];
        if (pipe(fds) != 0) return *error = strerror(errno), false;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", kScreen, "-nolisten", "tcp",
                              "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            *error = std::string("cannot start Xvfb (the package xvfb of scripts/packages.txt): ") + strerror(spawned);
            return false;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, kServerStartMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return *error = "Xvfb gave no display number", false;
        display_ = ":" + number;
        return true;
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A line of the aim report.
struct AimLine {
    long ms = 0;  // since the battle's first frame
    float yaw = 0.0f;
    float pitch = 0.0f;
    int paused = 0;
};

std::vector<AimLine> ParseReport(const std::string& text) {
    std::vector<AimLine> lines;
    std::istringstream in(text);
    AimLine line;
    while (in >> line.ms >> line.yaw >> line.pitch >> line.paused) lines.push_back(line);
    return lines;
}

// Mission 1 played by the script; the report, or nothing with the reason.
std::optional<std::vector<AimLine>> PlayMission1(const std::vector<std::string>& environment, int frame_ms,
                                                 std::string* error) {
    LinkedGameFolder folder;
    if (!folder.Ok() || !folder.WriteFile("leveldata.txt", "1\r\n0\r\n0") || !folder.WriteFile("aim_script.txt", kScript)) {
        *error = "cannot make the game folder";
        return std::nullopt;
    }
    ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = frame_ms;
    options.input_script = folder.Path("aim_script.txt");
    options.environment = environment;
    options.environment.push_back("KORVALE_AIM_REPORT=aim.txt");
    options.timeout_ms = 120000;
    const ProgramRunResult run = RunProgram(folder, options);
    if (!run.ended || run.exit_code != 0) {
        *error = "KRMAP.vkx ended with " + std::to_string(run.exit_code) + (run.ended ? "" : " (killed)") + ":\n" +
                 run.error_output;
        return std::nullopt;
    }
    const std::optional<std::string> report = folder.ReadFile("aim.txt");
    if (!report) {
        *error = "no aim report";
        return std::nullopt;
    }
    return ParseReport(*report);
}

// The frame at which the script's move of 100 px turned the aim (by about
// 0.3 rad in one frame), or -1.
int MoveFrame(const std::vector<AimLine>& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].paused && std::fabs(lines[i].yaw - lines[i - 1].yaw) > 0.2f) return static_cast<int>(i);
    }
    return -1;
}

// The aim of the last frame before the menu first paused the game.
AimLine BeforeTheMenu(const std::vector<AimLine>& lines) {
    AimLine last;
    for (const AimLine& line : lines) {
        if (line.paused) break;
        last = line;
    }
    return last;
}

// Each run made once, when a test first asks for it (CTest runs each test
// in a process of its own, so that each makes only the runs it needs).
class RealWindowAim : public ::testing::Test {
protected:
    static void TearDownTestSuite() { server_.reset(); }

    // In the virtual X server's window, on the real clock.
    static const std::vector<AimLine>* Real(std::string* error) {
        static std::optional<std::vector<AimLine>> lines;
        static std::string failure;
        if (!lines && failure.empty()) {
            server_ = std::make_unique<VirtualXServer>();
            if (server_->Start(&failure)) {
                lines = PlayMission1({"SDL_VIDEODRIVER=x11", "DISPLAY=" + server_->Display()}, 0, &failure);
            }
        }
        *error = failure;
        return lines ? &*lines : nullptr;
    }
    // Headless, on the fixed clock of 50 ms frames.
    static const std::vector<AimLine>* Headless(std::string* error) {
        static std::optional<std::vector<AimLine>> lines;
        static std::string failure;
        if (!lines && failure.empty()) lines = PlayMission1({}, 50, &failure);
        *error = failure;
        return lines ? &*lines : nullptr;
    }

    static std::unique_ptr<VirtualXServer> server_;
};

std::unique_ptr<VirtualXServer> RealWindowAim::server_;

TEST_F(RealWindowAim, TheGunStaysLevelAndAheadForTwoSecondsAfterTheClick) {
    std::string error;
    const std::vector<AimLine>* real = Real(&error);
    ASSERT_NE(real, nullptr) << error;
    const std::vector<AimLine>& lines = *real;
    const int move = MoveFrame(lines);
    ASSERT_GT(move, 0) << "the move of the pointer never turned the aim";
    ASSERT_GE(lines[move].ms, 2000) << "the battle began only " << lines[move].ms
                                    << " ms before the scripted move: the loading took longer than the script allows";
    int frames = 0;
    for (const AimLine& line : lines) {
        if (line.ms >= 2000) break;
        ++frames;
        EXPECT_LE(std::fabs(line.yaw), 0.01f) << "at " << line.ms << " ms";
        EXPECT_LE(std::fabs(line.pitch), 0.01f) << "at " << line.ms << " ms";
    }
    EXPECT_GE(frames, 5);
}

TEST_F(RealWindowAim, AMoveOfThePointerTurnsTheTurretAsItDoesHeadless) {
    std::string error;
    const std::vector<AimLine>* real_lines = Real(&error);
    ASSERT_NE(real_lines, nullptr) << error;
    const std::vector<AimLine>* headless_lines = Headless(&error);
    ASSERT_NE(headless_lines, nullptr) << error;
    ASSERT_GT(MoveFrame(*real_lines), 0);
    ASSERT_GT(MoveFrame(*headless_lines), 0);
    const AimLine real = BeforeTheMenu(*real_lines);
    const AimLine headless = BeforeTheMenu(*headless_lines);
    // 100 px of a 640 px screen at the default sensitivity: to the right.
    ASSERT_LT(headless.yaw, -0.2f);
    EXPECT_NEAR(real.yaw, headless.yaw, 0.1f * std::fabs(headless.yaw));
    EXPECT_NEAR(real.pitch, headless.pitch, 0.01f);
}

}  // namespace
