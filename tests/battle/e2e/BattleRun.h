// KRMAP.vkx run end to end by the battle's tests: one run of the real
// program in a folder of links to the game folder, on an input script of
// this folder, with the fixed frame clock and frame capture, that must start,
// end within its time and leave no sanitizer report; and a captured frame's
// bytes, for comparing runs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/ProgramRun.h"

namespace battle_run {

inline const std::string kScripts = KORVALE_E2E_SCRIPTS;

// The script is a file of this folder, or none when empty; `frames` the
// frames to capture ("" for none). The time is long enough for a minute of
// game time under the sanitizers on a busy machine.
inline test_support::ProgramRunResult RunBattle(const test_support::LinkedGameFolder& folder,
                                                const std::string& script, const std::string& frames,
                                                int frameMs = 50) {
    test_support::ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = frameMs;
    options.input_script = script.empty() ? "" : kScripts + "/" + script;
    options.capture_frames = frames;
    options.timeout_ms = 400000;
    test_support::ProgramRunResult run = RunProgram(folder, options);
    EXPECT_TRUE(run.started && run.ended) << run.error_output;
    EXPECT_FALSE(run.sanitizer_report) << run.error_output;
    return run;
}

// The bytes of the run's index-th captured frame file; empty without one.
inline std::string FrameBytes(const test_support::LinkedGameFolder& folder,
                              const test_support::ProgramRunResult& run, size_t index) {
    if (index >= run.frames.size()) return "";
    return folder.ReadFile(run.frames[index].substr(folder.Game().size() + 1)).value_or("");
}

}  // namespace battle_run
