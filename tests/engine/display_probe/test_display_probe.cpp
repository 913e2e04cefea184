// The display probe run as a program: the display start-up of the game
// programs end to end, headless, with captured frames and the fixed clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Runs the built probe as a child process through the shell and judges it from outside, by exit
// status, printed lines and captured image files. RunProbe sends both streams to files in a
// scratch folder, reads them back and returns them with the status. Captures go to a second folder
// owned by the test, so they outlive the call. An exit status of 97 counts as a sanitizer report
// and fails the test that made the run.
constexpr int kSanitizerStatus = 97;

struct ProbeRun {
    // Stays -1 unless the command ended by a normal exit.
    int status = -1;
    std::string output;
    std::string errors;
};

// A file that can't be opened gives an empty string, so callers notice it through their size or
// content checks. Binary mode keeps image bytes unchanged.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Owns a temporary folder for the length of a scope and deletes it with its contents at the end.
// Anything needed from it must be read before then.
class ScratchFolder {
public:
    ScratchFolder() {
        // A writable array, because mkdtemp replaces the X characters in place. If it fails, the
        // path stays empty.
        char pattern[] = "/tmp/korvale-probe-XXXXXX";
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    ~ScratchFolder() {
        // An empty path means no folder was made, so there is nothing to remove.
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The probe with these settings on top of the test's own environment.
ProbeRun RunProbe(const std::string& arguments, const std::string& settings) {
    ScratchFolder streams;
    const std::string out = streams.Path() + "/out";
    const std::string err = streams.Path() + "/err";
    // Clears the KORVALE settings inherited from the test's environment first, so only those in
    // the settings argument reach the probe. They have to be NAME=value words, which env reads
    // before the program name.
    const std::string command = "env -u KORVALE_CAPTURE_FRAMES -u KORVALE_CAPTURE_DIR -u KORVALE_FIXED_FRAME_MS "
                                "-u KORVALE_NO_TNL -u KORVALE_FULLSCREEN " +
                                settings + " '" + KORVALE_DISPLAY_PROBE + "' " + arguments + " >'" + out + "' 2>'" +
                                err + "'";
    ProbeRun run;
    const int status = std::system(command.c_str());
    // Only the low 8 bits of an exit status survive, so a probe that returns -1 shows up as 255.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = ReadText(out);
    run.errors = ReadText(err);
    // A non-fatal check, since googletest's fatal ones can't be used in a function that returns a
    // value.
    EXPECT_NE(run.status, kSanitizerStatus) << run.errors;
    return run;
}

// A captured frame: the header's size and depth, and whether every pixel
// has the colour.
void ExpectCapture(const std::string& path, int width, int height, int red, int green, int blue) {
    const std::string bytes = ReadText(path);
    // The file is an 18-byte TGA header followed by 3 bytes per pixel, 921618 bytes for 640x480.
    // Checking the size first keeps the header reads below within bounds.
    ASSERT_EQ(bytes.size(), 18u + static_cast<size_t>(width) * height * 3) << path;
    // Goes through unsigned char because a plain char may be signed, and 0xFF would then never
    // equal 255.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // Type 2 is an uncompressed true-colour image. Width and height are stored low byte first, and
    // 0x20 in the last header byte marks the top row as coming first.
    EXPECT_EQ(byte(2), 2);
    EXPECT_EQ(byte(12) | (byte(13) << 8), width);
    EXPECT_EQ(byte(14) | (byte(15) << 8), height);
    EXPECT_EQ(byte(16), 24);
    EXPECT_EQ(byte(17), 0x20);
    // Counts mismatches so that a wrong frame gives one failure instead of one per pixel.
    size_t wrong = 0;
    for (size_t at = 18; at + 2 < bytes.size(); at += 3) {
        // TGA stores each pixel as blue, green, red.
        if (byte(at) != blue || byte(at + 1) != green || byte(at + 2) != red) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << path;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(DisplayProbe, ASixteenBitModeCapturesTheChosenFrame) {
    ScratchFolder captures;
    // 0xF800 sets all five red bits of a 16-bit 5-6-5 pixel and nothing else, so the capture must
    // be pure red. The probe presents 3 frames by default, which makes the captured one the last.
    const ProbeRun run = RunProbe("--mode 640x480x16 --fill 0xF800",
                             "SDL_VIDEODRIVER=offscreen KORVALE_CAPTURE_FRAMES=3 KORVALE_CAPTURE_DIR=" +
                                 captures.Path());
    ASSERT_EQ(run.status, 0) << run.errors;
    ExpectCapture(captures.Path() + "/display_probe-000003.tga", 640, 480, 255, 0, 0);
    EXPECT_FALSE(Exists(captures.Path() + "/display_probe-000002.tga"));
    // With this 16-bit mode the paletted slot ends up with the same 5-6-5 format as opaque16,
    // while both alpha slots use 32 bits.
    EXPECT_THAT(run.output, HasSubstr("texture paletted 16 bits R F800 G 07E0 B 001F A 0000\n"
                                      "texture opaque16 16 bits R F800 G 07E0 B 001F A 0000\n"
                                      "texture opaque32 32 bits R 00FF0000 G 0000FF00 B 000000FF A 00000000\n"
                                      "texture alpha16 32 bits R 00FF0000 G 0000FF00 B 000000FF A FF000000\n"
                                      "texture alpha32 32 bits R 00FF0000 G 0000FF00 B 000000FF A FF000000\n"
                                      "depth 16 stencil 0\n"
                                      "HasHardwareTnL 1\n"));
    EXPECT_THAT(run.output, HasSubstr("frame 3 fill 1 present 1"));
}

TEST(DisplayProbe, AThirtyTwoBitModeCapturesAtTheModesSize) {
    ScratchFolder captures;
    // No flags are passed, so the probe picks 0xA2 for the 32-bit depth. The fill value is in the
    // target's format, where the low byte is blue.
    const ProbeRun run = RunProbe("--mode 800x600x32 --fill 0x0000FF",
                             "SDL_VIDEODRIVER=offscreen KORVALE_CAPTURE_FRAMES=3 KORVALE_CAPTURE_DIR=" +
                                 captures.Path());
    ASSERT_EQ(run.status, 0) << run.errors;
    ExpectCapture(captures.Path() + "/display_probe-000003.tga", 800, 600, 0, 0, 255);
}

TEST(DisplayProbe, TrueColourAndA32BitDepthBuffer) {
    const ProbeRun run = RunProbe("--mode 640x480x32 --flags 0xA2 --truecolor", "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(run.status, 0) << run.errors;
    // The two slots named for 16 bits are the ones that show the switch, as they now report 32-bit
    // formats.
    EXPECT_THAT(run.output, HasSubstr("texture opaque16 32 bits R 00FF0000 G 0000FF00 B 000000FF A 00000000\n"));
    EXPECT_THAT(run.output, HasSubstr("texture alpha16 32 bits R 00FF0000 G 0000FF00 B 000000FF A FF000000\n"));
    EXPECT_THAT(run.output, HasSubstr("depth 32 stencil 0\n"));
}

// Only the transform and light answer is expected to change; the depth buffer stays at 16 bits as
// in the default run.
TEST(DisplayProbe, WithoutTheTransformAndLightDevice) {
    const ProbeRun run = RunProbe("", "SDL_VIDEODRIVER=offscreen KORVALE_NO_TNL=1");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.output, HasSubstr("HasHardwareTnL 0\n"));
    EXPECT_THAT(run.output, HasSubstr("depth 16 stencil 0\n"));
}

TEST(DisplayProbe, FixedClockFrameTimesRepeat) {
    const std::string settings = "SDL_VIDEODRIVER=offscreen KORVALE_FIXED_FRAME_MS=16";
    const ProbeRun first = RunProbe("--frames 3", settings);
    ASSERT_EQ(first.status, 0) << first.errors;
    // The first frame comes right after start-up and is held to the 4 ms minimum; the later ones
    // are a full 16 ms step apart.
    EXPECT_THAT(first.output, HasSubstr("frame 1 fill 1 present 1 time 4\n"
                                        "frame 2 fill 1 present 1 time 16\n"
                                        "frame 3 fill 1 present 1 time 16\n"));
    const ProbeRun second = RunProbe("--frames 3", settings);
    // Compares the whole output, so the chosen formats have to repeat as well as the times.
    EXPECT_EQ(second.output, first.output);
}

TEST(DisplayProbe, NoDisplayEndsWithMinusOne) {
    const ProbeRun run = RunProbe("", "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(run.status, 255);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.back(), '\n');
    // The probe prints its choices only after the set-up steps, so empty output shows that it
    // stopped before them.
    EXPECT_TRUE(run.output.empty()) << run.output;
}

TEST(DisplayProbe, ARefusedModeShowsTheProgramsMessage) {
    const ProbeRun run = RunProbe("--mode 640x480x24", "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(run.status, 255);
    EXPECT_THAT(run.errors, HasSubstr("DirectX Error"));
    // The mode in the text comes from the parsed options, which also shows that the requested
    // 24-bit depth reached the mode change.
    EXPECT_THAT(run.errors, HasSubstr("Error, can't set 640x480x24 graphics mode"));
}

}  // namespace
