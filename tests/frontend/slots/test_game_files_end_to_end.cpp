// KR.VKX run end to end on the game files: a campaign handed over, saved,
// completed into the Top Ten and loaded again, and the files it cannot
// write.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "MenuArtColours.h"
#include "support/ProgramRun.h"

namespace {

using namespace test_support;

ProgramRunResult RunFrontEnd(const LinkedGameFolder& folder, const char* script, bool intro = false,
                             const std::string& frames = "") {
    ProgramRunOptions options;
    options.program = "KR.VKX";
    options.frame_ms = 41;
    options.input_script = std::string(KORVALE_GAME_FILE_SCRIPTS) + "/" + script;
    options.capture_frames = frames;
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

// Within the 16 or so per channel that a 16-bit frame keeps of a colour.
bool Near(uint32_t rgb, uint32_t argb) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF), e = static_cast<int>((argb >> shift) & 0xFF);
        if (a - e > 16 || e - a > 16) return false;
    }
    return true;
}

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

// Damaged slots among good ones: the load page lists them as empty slots (no
// thumbnail, no texts: the box's own colour all over), loading one does
// nothing, and every file stays as it was.
TEST(GameFilesEndToEnd, ADamagedSlotListsAsEmptyAndDoesNotLoad) {
    // SAVE as a copy of the game folder's, with its thumbnail picture.
    LinkedGameFolder folder({"conf.ini", "leveldata.txt"});
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.Exists("SAVE/screenshot.tga"));
    const char* slots[4] = {"-5\r\n999999999999", "3\r\n2400", "2\r\n1000000000", "7\r\n100"};
    for (uint32_t k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "SAVE/slot%02u.sav", k);
        ASSERT_TRUE(folder.WriteFile(name, slots[k]));
    }
    // The load page with its doors open, before slot 0 is clicked.
    const ProgramRunResult run = RunFrontEnd(folder, "load_damaged_slot.txt", false, "66");
    ExpectRun(run, 0);
    EXPECT_FALSE(folder.Exists("leveldata.txt"));
    for (uint32_t k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "SAVE/slot%02u.sav", k);
        EXPECT_EQ(Read(folder, name), slots[k]) << name;
    }
    const CapturedFrame page = run.Frame(66);
    ASSERT_TRUE(page.Ok());
    // Slot 0 is the selected one; its box is the selected cell.
    const uint32_t boxes[4] = {menu_art::kSlotBoxSelected, menu_art::kSlotBox, menu_art::kSlotBox, menu_art::kSlotBox};
    const float inner_x[4] = {0.2218f, 0.364f, 0.5062f, 0.6484f};
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t bare = 0, pixels = 0;
        for (float fy = 0.177f + 0.005f; fy < 0.177f + 0.127f; fy += 0.01f) {
            for (float fx = inner_x[k] + 0.005f; fx < inner_x[k] + 0.1265f; fx += 0.01f) {
                bare += Near(page.AtFraction(fx, fy), boxes[k]);
                ++pixels;
            }
        }
        if (k == 1) {
            EXPECT_LT(bare, pixels / 4) << "slot 1 shows its thumbnail and texts";
        } else {
            EXPECT_EQ(bare, pixels) << "slot " << k << " is bare";
        }
    }
}

