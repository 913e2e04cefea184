// KR.VKX run end to end on the game files: a campaign handed over, saved,
// completed into the Top Ten and loaded again, and the files it cannot
// write.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "support/ProgramRun.h"

namespace {

using namespace test_support;

ProgramRunResult RunFrontEnd(const LinkedGameFolder& folder, const char* script, bool intro = false) {
    ProgramRunOptions options;
    options.program = "KR.VKX";
    options.frame_ms = 41;
    options.input_script = std::string(KORVALE_GAME_FILE_SCRIPTS) + "/" + script;
    if (intro) options.arguments = {"intro"};
    options.environment = {"TZ=UTC"};
    return RunProgram(folder, options);
}

void ExpectRun(const ProgramRunResult& run, int exit_code) {
    EXPECT_TRUE(run.started && run.ended) << run.error_output;
    EXPECT_EQ(run.exit_code, exit_code) << run.error_output;
    EXPECT_FALSE(run.sanitizer_report) << run.error_output;
}

std::string Read(const LinkedGameFolder& folder, const char* name) { return folder.ReadFile(name).value_or("<none>"); }

}  // namespace

TEST(GameFilesEndToEnd, RoundTrip) {
    LinkedGameFolder folder({"conf.ini", "leveldata.txt", "SAVE"});
    ASSERT_TRUE(folder.Ok());
    ASSERT_EQ(::mkdir(folder.Path("SAVE").c_str(), 0755), 0);

    // A new campaign from the launcher's first start.
    ExpectRun(RunFrontEnd(folder, "intro_new_game.txt", true), 1);
    EXPECT_EQ(Read(folder, "leveldata.txt"), "1\r\n0\r\n0");

    // The battle program after winning mission 1; the position saved.
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", "2\r\n1200\r\n3"));
    ExpectRun(RunFrontEnd(folder, "save_slot_3.txt"), 0);
    EXPECT_EQ(Read(folder, "SAVE/slot03.sav"), "2\r\n1200");
    EXPECT_EQ(Read(folder, "leveldata.txt"), "2\r\n1200\r\n3");

    // The campaign complete: the Top Ten takes the name, then the slot loads.
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", "4\r\n5000\r\n2"));
    ExpectRun(RunFrontEnd(folder, "top_ten_then_load.txt"), 1);
    const std::string settings = Read(folder, "conf.ini");
    std::string scores = "[SCORES]\r\nName01=Ann\r\nScore01=5000\r\n";
    for (int k = 2; k <= 10; ++k) {
        char lines[64];
        std::snprintf(lines, sizeof lines, "Name%02d=\r\nScore%02d=\r\n", k, k);
        scores += lines;
    }
    EXPECT_NE(settings.find(scores), std::string::npos) << settings;
    EXPECT_EQ(Read(folder, "leveldata.txt"), "2\r\n1200\r\n2");
}

TEST(GameFilesEndToEnd, FilesThatCannotBeWrittenKeepThePlayerInTheMenu) {
    LinkedGameFolder folder({"conf.ini", "leveldata.txt", "SAVE"});
    ASSERT_TRUE(folder.Ok());
    ASSERT_EQ(::mkdir(folder.Path("leveldata.txt").c_str(), 0755), 0);
    ASSERT_TRUE(folder.WriteFile("SAVE", "a file"));
    const ProgramRunResult run = RunFrontEnd(folder, "blocked_files.txt");
    ExpectRun(run, 0);
    EXPECT_NE(run.error_output.find("Error: Can't write leveldata.txt"), std::string::npos) << run.error_output;
    EXPECT_NE(run.error_output.find("Error: Can't write SAVE/slot00.sav"), std::string::npos) << run.error_output;
    EXPECT_EQ(Read(folder, "SAVE"), "a file");
}
