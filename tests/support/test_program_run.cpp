// The end-to-end helper on a small game folder of its own, with a shell
// script standing in for a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/ProgramRun.h"

namespace {

using namespace test_support;
namespace fs = std::filesystem;

// Runs the game-folder helper and the frame reader against small inputs whose right answers are
// known. The fixture builds a source folder under /tmp before each of its tests and removes it
// afterwards; the tests lay a LinkedGameFolder over it and look at the links, the copies, the
// run's result and the untouched source. Where the script runs, "data" is made a real folder
// first, because the script writes into it and a link would carry that write to the source. The
// captured-frame test stands apart and feeds the reader files built byte by byte.
class ProgramRunHelper : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korvale-source-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        source_ = pattern;
        fs::create_directories(source_ + "/data");
        fs::create_directories(source_ + "/SAVE");
        Write("data/levels.txt", "1");
        Write("conf.ini", "[KQ]\r\nXRes=640\r\n");
        Write("SAVE/slot01.sav", "1\r\n0");
        Write("launcher", "not linked");
        // Writes the hand-over file and a frame-like file, reports its
        // environment and ends with the status its first argument gives.
        Write("prog.sh",
              "#!/bin/sh\n"
              "printf '2\\r\\n50\\r\\n0' > leveldata.txt\n"
              "printf 'x' > data/new.txt\n"
              "echo \"clock=$KORVALE_FIXED_FRAME_MS script=$KORVALE_INPUT_SCRIPT dir=$KORVALE_CAPTURE_DIR\" >&2\n"
              "echo \"asan=$ASAN_OPTIONS\" >&2\n"
              "head -c 18 /dev/zero > prog.sh-000001.tga\n"
              "exit $1\n");
        // A file made by ofstream has no execute permission, and the script is started as a
        // program.
        ASSERT_EQ(chmod((source_ + "/prog.sh").c_str(), 0755), 0);
    }
    void TearDown() override { fs::remove_all(source_); }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call. Binary mode keeps each \r\n as written. The parent folder must exist already,
    // as ofstream creates none.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(source_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string source_;
};

TEST_F(ProgramRunHelper, LinksEntriesCopiesWrittenOnesAndLeavesOutTheRest) {
    LinkedGameFolder folder({"launcher"}, source_);
    ASSERT_TRUE(folder.Ok());
    EXPECT_TRUE(fs::is_symlink(folder.Path("data")));
    EXPECT_TRUE(fs::is_symlink(folder.Path("prog.sh")));
    EXPECT_FALSE(fs::is_symlink(folder.Path("conf.ini")));
    EXPECT_FALSE(fs::is_symlink(folder.Path("SAVE")));
    EXPECT_FALSE(folder.Exists("launcher"));
    EXPECT_EQ(folder.ReadFile("data/levels.txt"), "1");
    // The comparison depends on order: "SAVE" comes before "conf.ini" because capitals sort first.
    // What lies behind a link, such as data/levels.txt, is not listed.
    EXPECT_EQ(folder.RealFiles(), (std::vector<std::string>{"SAVE/slot01.sav", "conf.ini"}));

    // A changed file inside a linked folder never reaches the source.
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/levels.txt", "2"));
    EXPECT_EQ(folder.ReadFile("data/levels.txt"), "2");
    // Read straight from the source path, since the folder would give its own changed copy.
    std::ifstream original(source_ + "/data/levels.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(original), {}), "1");
}

TEST_F(ProgramRunHelper, AKeptFolderOutlivesItsObjectAndStartsAfreshEachTime) {
    const std::string kept = source_ + "-kept";
    {
        LinkedGameFolder folder(LinkedGameFolder::KeptAt{kept}, {"launcher"}, source_);
        ASSERT_TRUE(folder.Ok());
        // Both sides are resolved paths, so the test also holds where /tmp is itself a link.
        EXPECT_EQ(folder.Game(), fs::canonical(kept).string());
        EXPECT_EQ(folder.Logs(), fs::canonical(kept + "-logs").string());
        EXPECT_TRUE(fs::is_symlink(folder.Path("data")));
        EXPECT_FALSE(folder.Exists("launcher"));
        ASSERT_TRUE(folder.WriteFile("leveldata.txt", "1\r\n0\r\n3"));
    }
    // Still there, with what the run left; the source is untouched.
    EXPECT_TRUE(fs::exists(kept + "/leveldata.txt"));
    EXPECT_FALSE(fs::exists(source_ + "/leveldata.txt"));
    {
        // The same place again with nothing left out: the earlier run's file must be gone, and
        // "launcher" must now appear, so neither the old contents nor the old list carries over.
        LinkedGameFolder again(LinkedGameFolder::KeptAt{kept}, {}, source_);
        ASSERT_TRUE(again.Ok());
        EXPECT_FALSE(again.Exists("leveldata.txt"));
        EXPECT_TRUE(again.Exists("launcher"));
    }
    // TearDown removes only source_, and these two folders lie beside it.
    fs::remove_all(kept);
    fs::remove_all(kept + "-logs");
}

TEST_F(ProgramRunHelper, CollectsExitCodeErrorOutputWrittenFilesAndFrames) {
    LinkedGameFolder folder({}, source_);
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ProgramRunOptions options;
    options.program = "prog.sh";
    // Becomes the script's $1 and so its exit status.
    options.arguments = {"3"};
    // This path need not exist, as the script only echoes it.
    options.input_script = "/some/script.txt";
    options.capture_frames = "1";
    ProgramRunResult run = RunProgram(folder, options);
    ASSERT_TRUE(run.started && run.ended);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_FALSE(run.sanitizer_report);
    // The options set no frame time, so the 50 is the helper's own default.
    EXPECT_NE(run.error_output.find("clock=50 script=/some/script.txt dir=" + folder.Game()), std::string::npos);
    EXPECT_NE(run.error_output.find("exitcode=97"), std::string::npos);
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "2\r\n50\r\n0");
    // The script's 18 zero bytes count as a frame by their file name alone; whether they decode is
    // a separate question, asked next.
    EXPECT_EQ(run.frames.size(), 1u);
    EXPECT_FALSE(run.Frame(1).Ok());  // not a real picture
    const std::vector<std::string> files = folder.RealFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "data/new.txt"), files.end());
    EXPECT_FALSE(fs::exists(source_ + "/leveldata.txt"));
}

TEST_F(ProgramRunHelper, StatusesAsTheLauncherReadsThem) {
    LinkedGameFolder folder({}, source_);
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    struct Case {
        const char* argument;
        // The status is the plain 0 to 255 value, the exit code its reading as the launcher sees
        // it: a program that returns -1 ends with 255, which reads as -1 again. The script prints
        // the same kind of text in each case, so it is the status 97 that marks a report.
        int status, exit_code;
        bool report;
    } cases[] = {{"0", 0, 0, false}, {"1", 1, 1, false}, {"255", 255, -1, false}, {"97", 97, 97, true}};
    for (const Case& c : cases) {
        ProgramRunOptions options;
        options.program = "prog.sh";
        options.arguments = {c.argument};
        ProgramRunResult run = RunProgram(folder, options);
        EXPECT_EQ(run.status, c.status) << c.argument;
        EXPECT_EQ(run.exit_code, c.exit_code) << c.argument;
        EXPECT_EQ(run.sanitizer_report, c.report) << c.argument;
    }
}

// The environment of a run: the sanitizers' report status and a smaller
// quarantine, unless the test's own options name one, and the build's
// shader cache.
TEST_F(ProgramRunHelper, TheRunEnvironmentKeepsTheTestsOwnQuarantine) {
    LinkedGameFolder folder({}, source_);
    const char* own = getenv("ASAN_OPTIONS");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv gave.
    const std::string saved = own ? own : "";
    auto entry = [&](const std::string& name) {
        for (const std::string& e : ProgramEnvironment(folder, ProgramRunOptions{})) {
            // The "=" is part of the comparison, so a longer name that merely begins with this one
            // doesn't match.
            if (e.compare(0, name.size() + 1, name + "=") == 0) return e;
        }
        return std::string();
    };
    setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
    EXPECT_EQ(entry("ASAN_OPTIONS"), "ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64:exitcode=97");
    setenv("ASAN_OPTIONS", "quarantine_size_mb=300", 1);
    EXPECT_EQ(entry("ASAN_OPTIONS"), "ASAN_OPTIONS=quarantine_size_mb=300:exitcode=97");
    // With nothing set, the helper's entries must start without a leading colon.
    unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(entry("ASAN_OPTIONS"), "ASAN_OPTIONS=quarantine_size_mb=64:exitcode=97");
    if (!saved.empty()) setenv("ASAN_OPTIONS", saved.c_str(), 1);
    EXPECT_EQ(entry("MESA_SHADER_CACHE_DISABLE"), "MESA_SHADER_CACHE_DISABLE=false");
    EXPECT_EQ(entry("MESA_SHADER_CACHE_DIR"), std::string("MESA_SHADER_CACHE_DIR=") + KORVALE_SHADER_CACHE_FOLDER);
}

TEST(CapturedFrames, ReadsBottomUpAndTopDownFiles) {
    char pattern[] = "/tmp/korvale-frame-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    for (bool top_down : {false, true}) {
        // 2 x 2: top row red, green; bottom row blue, white.
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = 2;
        bytes[14] = 2;
        bytes[16] = 24;
        bytes[17] = top_down ? 0x20 : 0;
        // Blue, green, red in the file.
        const std::string top("\x00\x00\xFF\x00\xFF\x00", 6), bottom("\xFF\x00\x00\xFF\xFF\xFF", 6);
        // Only the row order differs between the two files, so the expectations below are the same
        // for both: the bottom-up file starts with blue and white, the top-down one with red and
        // green.
        bytes += top_down ? top + bottom : bottom + top;
        std::ofstream(folder + "/f.tga", std::ios::binary) << bytes;
        CapturedFrame frame = ReadCapturedFrame(folder + "/f.tga");
        ASSERT_TRUE(frame.Ok());
        EXPECT_EQ(frame.At(0, 0), 0xFF0000u) << top_down;
        EXPECT_EQ(frame.At(1, 0), 0x00FF00u) << top_down;
        // On 2 x 2 pixels, 0.1 and 0.9 fall at 0.2 and 1.8, which is column 0 of row 1, the blue
        // one.
        EXPECT_EQ(frame.AtFraction(0.1f, 0.9f), 0x0000FFu) << top_down;
        EXPECT_EQ(frame.At(1, 1), 0xFFFFFFu) << top_down;
    }
    // Long enough for the 18-byte header, but its picture type and sizes are all zero.
    std::ofstream(folder + "/short.tga", std::ios::binary) << std::string(30, '\0');
    EXPECT_FALSE(ReadCapturedFrame(folder + "/short.tga").Ok());
    EXPECT_FALSE(ReadCapturedFrame(folder + "/missing.tga").Ok());
    fs::remove_all(folder);
}

}  // namespace
