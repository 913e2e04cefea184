/*
 * Runs the launcher in a linked game folder on a second thread while the calling thread polls,
 * then gives a test the captured frames and the means to compare them. One file name pattern
 * decides which files are listed, moved out, copied or skipped, and Frame builds names of the same
 * form to read one back from disk. The list in a GameRun is taken once, after the launcher ends,
 * so its frames have to be read before ClearFrames moves them away.
 */
#include "e2e/WholeGameRun.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "support/FramePixels.h"

namespace whole_game {

namespace fs = std::filesystem;
using namespace test_support;

namespace {

// The whole name has to match: "03-KR.VKX-000010.tga" does, a one-digit child number or a
// five-digit frame number does not.
bool IsChildFrame(const std::string& name) {
    static const std::regex pattern(R"(\d{2,}-.+-\d{6}\.tga)");
    return std::regex_match(name, pattern);
}

std::vector<std::string> ChildFrames(const std::string& folder) {
    std::vector<std::string> frames;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsChildFrame(name)) frames.push_back(name);
    }
    // Directory order is unspecified; sorted, the zero-padded names run by child and then frame,
    // so the lists of two runs can be compared directly.
    std::sort(frames.begin(), frames.end());
    return frames;
}

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for it.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return "";
    target[length] = '\0';
    return target;
}

}  // namespace

CapturedFrame GameRun::Frame(int child, const char* program, unsigned number) const {
    // The padding has to agree with the captured names: child 3, "KR.VKX", number 10 gives
    // "/03-KR.VKX-000010.tga".
    char name[256];
    snprintf(name, sizeof name, "/%02d-%s-%06u.tga", child, program, number);
    return ReadCapturedFrame(launcher.folder + name);
}

GameRun PlayGame(const LinkedGameFolder& folder, const GameRunOptions& options) {
    ProgramRunOptions run;
    run.program = "launcher";
    run.frame_ms = options.frame_ms;
    if (!options.script.empty()) run.input_script = std::string(KORVALE_WHOLE_GAME_SCRIPTS) + "/" + options.script;
    run.capture_frames = options.capture_frames;
    // The save slots show their dates in one time zone on every machine.
    run.environment = {"TZ=UTC"};
    run.timeout_ms = 400000;

    GameRun game;
    std::atomic<bool> done{false};
    // RunProgram has this thread to itself, so that while_running is called on the caller's own
    // thread and can use the test's locals without a lock.
    std::thread launcher([&] {
        game.launcher = RunProgram(folder, run);
        // Set only once the result is stored, as it ends the polling loop.
        done = true;
    });
    while (!done) {
        if (options.while_running) options.while_running();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    launcher.join();
    game.frames = ChildFrames(folder.Game());
    return game;
}

void ClearFrames(const LinkedGameFolder& folder) {
    static int batch = 0;
    // Lying under the logs, the moved frames are still picked up by KeepForMaintainer's recursive
    // copy; the counter gives each call its own folder.
    const std::string kept = folder.Logs() + "/frames-" + std::to_string(++batch);
    std::error_code error;
    fs::create_directories(kept, error);
    for (const std::string& name : ChildFrames(folder.Game())) {
        fs::rename(folder.Path(name), kept + "/" + name, error);
    }
}

void KeepForMaintainer(const LinkedGameFolder& folder, const std::string& label) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "run";
    const std::string target = std::string(KORVALE_WHOLE_GAME_RUNS) + "/" + name + "/" + label;
    std::error_code error;
    // Emptied first, so that nothing from an earlier run of the same test is mixed in.
    fs::remove_all(target, error);
    fs::create_directories(target, error);
    for (const std::string& frame : ChildFrames(folder.Game())) {
        fs::copy_file(folder.Path(frame), target + "/" + frame, fs::copy_options::overwrite_existing, error);
    }
    fs::copy(folder.Logs(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    for (const std::string& written : folder.RealFiles()) {
        if (IsChildFrame(written)) continue;
        // A written file's name can hold a folder, as "SAVE/slot03.sav" does, which must exist
        // before the copy.
        fs::create_directories(fs::path(target + "/files/" + written).parent_path(), error);
        fs::copy_file(folder.Path(written), target + "/files/" + written, fs::copy_options::overwrite_existing, error);
    }
    printf("The frames, logs and files of this run are kept in %s\n", target.c_str());
}

int FindRunningProgram(const std::string& folder, const std::string& file_name) {
    DIR* processes = opendir("/proc");
    if (!processes) return -1;
    int found = -1;
    while (dirent* entry = readdir(processes)) {
        const int pid = atoi(entry->d_name);
        // Entries that are not processes, such as "self", come out of atoi as 0.
        if (pid <= 0) continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        const std::string exe = LinkTarget(base + "/exe");
        if (fs::path(exe).filename() != file_name) continue;
        std::error_code error;
        // Compares the folders themselves and not their spelling, which tells apart two games
        // running side by side in different folders.
        if (fs::equivalent(LinkTarget(base + "/cwd"), folder, error)) {
            found = pid;
            break;
        }
    }
    closedir(processes);
    return found;
}

bool SameFrame(const CapturedFrame& a, const CapturedFrame& b) {
    // Two frames that both failed to load do not count as the same.
    return a.Ok() && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

unsigned DifferingPixels(const CapturedFrame& a, const CapturedFrame& b, unsigned x, unsigned y, unsigned width,
                         unsigned height) {
    // The counter takes corners, not a size: x 415 with width 90 becomes 415 and 505.
    return unsigned(test_support::CountDiffering(a, b, int(x), int(y), int(x + width), int(y + height)));
}

unsigned LightPixels(const CapturedFrame& frame, unsigned x, unsigned y, unsigned width, unsigned height) {
    return unsigned(test_support::CountPixels(frame, int(x), int(y), int(x + width), int(y + height),
                                              [](uint32_t c) { return test_support::AllAbove(c, 0x90); }));
}

size_t ColourCount(const CapturedFrame& frame) {
    std::set<uint32_t> colours;
    // Samples every second pixel both ways, a quarter of the frame, so a colour found only between
    // the samples is not counted.
    for (uint32_t y = 0; y < frame.height; y += 2) {
        for (uint32_t x = 0; x < frame.width; x += 2) colours.insert(frame.At(x, y));
    }
    return colours.size();
}

size_t ColourCount(const CapturedFrame& frame, unsigned x, unsigned y, unsigned width, unsigned height) {
    std::set<uint32_t> colours;
    // Nothing is clipped here: the rectangle has to lie inside the frame.
    for (unsigned row = y; row < y + height; ++row) {
        for (unsigned column = x; column < x + width; ++column) colours.insert(frame.At(column, row));
    }
    return colours.size();
}

}  // namespace whole_game
