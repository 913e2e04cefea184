// Runs of the whole game: the launcher started in a folder of links to the
// game folder, headless, with the fixed frame clock of the battle program
// (which the front end takes too) and one input script with a section per
// child. The children's captured frames carry their child number
// ("03-KR.VKX-000010.tga"). A failed test keeps the frames and the logs of
// its runs under the build's test folder, for a maintainer to look at.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace whole_game {

// Every frame is 50 ms by default: the pace of the battle program's own
// scripts, and within the front end's (at least 41 ms a frame). The battle
// program takes frames up to 100 ms (its frame time is clamped there).
constexpr int kFrameMs = 50;
constexpr int kLongestFrameMs = 100;

struct GameRunOptions {
    std::string script;  // a file of tests/e2e/scripts/; empty for none
    std::string capture_frames;  // for every child, as KORVALE_CAPTURE_FRAMES
    // Called every few milliseconds while the launcher runs (the test's
    // hand on the running game); may be empty.
    std::function<void()> while_running;
    // The fixed frame time of every child: the longest pace the checked
    // behaviour and the script allow.
    int frame_ms = kFrameMs;
};

struct GameRun {
    test_support::ProgramRunResult launcher;
    // Each child's captured frames, by their file names, sorted.
    std::vector<std::string> frames;

    // The captured frame of a child (counted from 1) at a frame number.
    test_support::CapturedFrame Frame(int child, const char* program, unsigned number) const;
};

GameRun PlayGame(const test_support::LinkedGameFolder& folder, const GameRunOptions& options);

// The frames a run captured are moved out of the folder, so that the next
// run in the same folder starts without them.
void ClearFrames(const test_support::LinkedGameFolder& folder);

// Copies the folder's captured frames and its logs to
// runs/<test name>/<label>/ under the test's build folder; says where.
void KeepForMaintainer(const test_support::LinkedGameFolder& folder, const std::string& label);

// The pid of the running program of that file name whose working folder is
// `folder`, or -1.
int FindRunningProgram(const std::string& folder, const std::string& file_name);

// Whether the two frames have the same size and pixels.
bool SameFrame(const test_support::CapturedFrame& a, const test_support::CapturedFrame& b);
// The number of pixels that differ inside a rectangle of two same-sized frames.
unsigned DifferingPixels(const test_support::CapturedFrame& a, const test_support::CapturedFrame& b, unsigned x,
                         unsigned y, unsigned width, unsigned height);
// The pixels inside a rectangle whose every channel is above 0x90: a light
// text over a dark ground.
unsigned LightPixels(const test_support::CapturedFrame& frame, unsigned x, unsigned y, unsigned width,
                     unsigned height);
// The number of distinct colours of a frame (1 for a black or blank frame).
size_t ColourCount(const test_support::CapturedFrame& frame);
// The same inside a rectangle, every pixel.
size_t ColourCount(const test_support::CapturedFrame& frame, unsigned x, unsigned y, unsigned width,
                   unsigned height);

}  // namespace whole_game
