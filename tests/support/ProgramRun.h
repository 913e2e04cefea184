// End-to-end runs of the game's programs. Each run gets a fresh folder of
// links to the game folder (build/game/): its entries are symbolic links,
// but the files a program writes ("conf.ini", "leveldata.txt", "SAVE/")
// are real copies, so that runs go side by side and never change the game
// folder. A program is started there headless, with the fixed frame clock,
// an input script and frame capture, and its exit code, standard error,
// written files and captured frames are collected. Free of GoogleTest.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// The game folder of this build.
std::string BuiltGameFolder();

class LinkedGameFolder {
public:
    // A fresh folder under /tmp whose entries link to those of `source`,
    // but the names in `left_out`. The entries that programs write are
    // copied instead of linked (when `source` has them).
    explicit LinkedGameFolder(const std::set<std::string>& left_out = {},
                              const std::string& source = BuiltGameFolder());
    // The same folder made at `path` (whatever was there is removed first,
    // the logs go beside it in `path` + "-logs"), and kept when the object
    // is gone, so that the run can be looked at or repeated by hand. The
    // names left out are not defaulted here: a lone braced list stays the
    // first constructor's.
    struct KeptAt {
        std::string path;
    };
    LinkedGameFolder(const KeptAt& kept, const std::set<std::string>& left_out,
                     const std::string& source = BuiltGameFolder());
    ~LinkedGameFolder();
    LinkedGameFolder(const LinkedGameFolder&) = delete;
    LinkedGameFolder& operator=(const LinkedGameFolder&) = delete;

    // The names copied rather than linked.
    static const std::set<std::string>& WrittenNames();

    bool Ok() const { return !game_.empty(); }
    // The folder the programs run in, and a folder beside it for the logs.
    const std::string& Game() const { return game_; }
    const std::string& Logs() const { return logs_; }
    std::string Path(const std::string& relative) const { return game_ + "/" + relative; }

    // A real file (replacing a link of that name); the folders must exist.
    bool WriteFile(const std::string& relative, const std::string& bytes) const;
    std::optional<std::string> ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    bool Remove(const std::string& relative) const;
    // Turns a linked folder into a real one whose entries link to the
    // originals, so that a test can change one file inside it.
    bool MakeRealFolder(const std::string& relative) const;
    // Every real file (not a link) under the folder, relative, sorted.
    std::vector<std::string> RealFiles() const;

private:
    bool Fill(const std::string& game, const std::set<std::string>& left_out, const std::string& source);

    std::string root_;  // removed with the object; empty for a kept folder
    std::string game_;
    std::string logs_;
};

struct ProgramRunOptions {
    // The program's file name in the folder, or an absolute path.
    std::string program;
    std::vector<std::string> arguments;
    // KORVALE_FIXED_FRAME_MS; 0 leaves the clock real.
    int frame_ms = 50;
    // KORVALE_INPUT_SCRIPT: a file (absolute or relative to the folder); empty for none.
    std::string input_script;
    // KORVALE_CAPTURE_FRAMES ("10", "1-6,9"); empty for none. Frames go into the folder.
    std::string capture_frames;
    // More "NAME=value" entries, put over the rest.
    std::vector<std::string> environment;
    int timeout_ms = 180000;
};

// A captured frame: 24-bit pixels, top row first.
struct CapturedFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
    bool Ok() const { return width > 0 && height > 0; }
    // 0xRRGGBB of the pixel at (x, y) in pixels.
    uint32_t At(uint32_t x, uint32_t y) const;
    // The same at screen fractions.
    uint32_t AtFraction(float fx, float fy) const;
};

// Reads a frame written by the platform's frame capture (an uncompressed
// 24-bit TGA); empty when the file is missing or not such a file.
CapturedFrame ReadCapturedFrame(const std::string& path);

struct ProgramRunResult {
    bool started = false;
    bool ended = false;  // false: killed when the time ran out
    bool signalled = false;
    int status = -1;     // the 8-bit exit status, -1 without one
    int exit_code = -1;  // the status as the launcher reads it: 255 is -1
    // A sanitizer's report: its exit status 97, or its banner on standard error.
    bool sanitizer_report = false;
    std::string error_output;
    // Captured frame files in the folder, by frame number.
    std::vector<std::string> frames;

    // The captured frame of that number (counted from 1), or empty.
    CapturedFrame Frame(uint32_t number) const;
    std::string program_name;
    std::string folder;
};

// Starts the program in the folder, in a process group of its own, and waits
// for it (killing the group when the time runs out).
ProgramRunResult RunProgram(const LinkedGameFolder& folder, const ProgramRunOptions& options);

// A drawing program frees megabytes of the software renderer's buffers every
// frame. With AddressSanitizer's default quarantine of 256 MB every one of
// them comes from fresh pages (a third of a run's time went to page faults
// and shadow set-up, and each run held 750 MB); 64 MB still holds what the
// last frames freed. A run takes it unless the test's own options name one.
inline constexpr const char* kProgramQuarantine = "quarantine_size_mb=64";

// The entries that let a run reuse the shaders that earlier runs of this
// build compiled (the build folder's "mesa-shader-cache").
std::vector<std::string> ShaderCacheEnvironment();

// The environment a run gets: the test's own without its KORVALE_ entries,
// the headless drivers, the options' entries, sanitizer reports as status 97
// with the quarantine above, the shader cache.
std::vector<std::string> ProgramEnvironment(const LinkedGameFolder& folder, const ProgramRunOptions& options);

}  // namespace test_support
