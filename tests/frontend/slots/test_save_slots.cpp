// The save slots: the scan of "SAVE", the grid, the save and the load.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "MenuArtColours.h"
#include "frontend/menu/MenuMachineFixture.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/slots/SaveSlots.h"

namespace front_end_test {
namespace {

// Begins each test with no slot files and a session made. The tests put raw bytes in slot files,
// run the session's scan, save, load or drawing, and compare the slots in memory, the files on
// disk and the screen.
class SaveSlotsTest : public MenuMachineTest {
protected:
    void SetUp() override {
        MenuMachineTest::SetUp();
        // A SAVE of the test's own, without the sample's slots.
        for (uint32_t k = 0; k < kSaveSlotCount; ++k) folder->Remove(SaveSlotFileName(k));
        MakeSession();
    }
    // A failed ASSERT here leaves just this helper; the calling test is marked as failed but goes
    // on.
    void WriteSlot(uint32_t slot, const std::string& bytes) { ASSERT_TRUE(folder->WriteFile(SaveSlotFileName(slot), bytes)); }
    std::string SlotFile(uint32_t slot) const { return folder->ReadFile(SaveSlotFileName(slot)).value_or("<none>"); }
    // Sets both the slot shown as selected and the slot that save and load act on, as a click in
    // the grid does.
    void ChooseSlot(int32_t slot) { SaveSlotState.SelectedSlot = SaveSlotState.SlotForSaveLoad = slot; }
    // Returns what the action wrote to the error output. Google Test allows one capture at a time,
    // so the action must not start its own.
    static std::string Captured(const std::function<void()>& action) {
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }
};

struct SlotExpectation {
    int32_t present, mission, score;
};

// The slots that stay empty fail in different ways: 2 has a negative mission, 3 has no number, 4
// is a folder, 5 has one number, 6 has no bytes, and 8 has its digits at offset 5000, beyond the
// 4096 bytes read. Slot 7 is longer than that limit too, but its numbers come first, so it counts.
TEST_F(SaveSlotsTest, TheScanShowsASlotOnlyWhenBothNumbersAreRead) {
    WriteSlot(0, "2\n1200");
    WriteSlot(1, "5 345");
    WriteSlot(2, "-5\r\n7");
    WriteSlot(3, "x");
    WriteSlot(5, "3");
    WriteSlot(6, "");
    WriteSlot(7, "4 9" + std::string(10 * 1024, ' '));
    WriteSlot(8, std::string(5000, ' ') + "4 9");
    ASSERT_EQ(::mkdir(folder->Path("SAVE/slot04.sav").c_str(), 0755), 0);
    session->ScanSaveSlots();
    const SlotExpectation expected[kSaveSlotCount] = {{1, 2, 1200}, {1, 5, 345},  {0, 0, 0},  {0, 0, 0},
                                                      {0, 0, 0},    {0, 0, 0},    {0, 0, 0},  {1, 4, 9},
                                                      {0, 0, 0},    {0, 0, 0},    {0, 0, 0},  {0, 0, 0}};
    for (uint32_t k = 0; k < kSaveSlotCount; ++k) {
        // A refused slot must have zeros in all three fields, including slot 5, whose mission
        // could be read.
        const SaveSlot& s = session->SaveSlots[k];
        EXPECT_EQ(s.present, expected[k].present) << k;
        EXPECT_EQ(s.mission, expected[k].mission) << k;
        EXPECT_EQ(s.score, expected[k].score) << k;
    }
    // Missing files have no date; the written ones have one.
    EXPECT_EQ(session->SaveSlots[9].day, 0u);
    EXPECT_NE(session->SaveSlots[0].day, 0u);
}

// A slot is a campaign position or nothing: a mission from 1 to the
// campaign-complete value (the level count + 1: 6 for the sample's five
// missions, 13 for a list of twelve, no limit when the count cannot be
// read) and a score of at most nine digits. Any other file lists as an empty
// slot, does not load and stays as it was.
TEST_F(SaveSlotsTest, ADamagedSlotListsAsEmptyDoesNotLoadAndIsLeftAsItIs) {
    // One slot file with the level list it is judged against; level_count is the whole text put in
    // data/levels.txt.
    struct SlotCase {
        const char* bytes;
        const char* level_count;  // null: the sample's
        bool position;
    };
    // The pairs sit on either side of each bound: 6 and 7 for five levels, 13 and 14 for twelve,
    // nine and ten digits for the score. 4294967298 would wrap to mission 2 and 4294967301 to
    // score 5, both acceptable, so they are refused for not fitting and not for their value.
    const SlotCase cases[] = {
        {"-5\r\n999999999999", nullptr, false},
        {"0\r\n100", nullptr, false},
        {"1\r\n0", nullptr, true},
        {"6\r\n100", nullptr, true},
        {"7\r\n100", nullptr, false},
        {"4294967298\r\n100", nullptr, false},
        {"2\r\n999999999", nullptr, true},
        {"2\r\n1000000000", nullptr, false},
        {"2\r\n-1", nullptr, false},
        {"2\r\n4294967301", nullptr, false},
        {"13\r\n100", "12\r\n", true},
        {"14\r\n100", "12\r\n", false},
        {"900\r\n100", "no number\r\n", true},
        {"0\r\n100", "no number\r\n", false},
    };
    // The level list is rewritten for the cases below, so the folder holding it has to be a real
    // one belonging to this test.
    ASSERT_TRUE(folder->MakeRealFolder("data"));
    const std::string sample_count = folder->ReadFile("data/levels.txt").value_or("");
    // The cases with a null count rely on the sample having five levels; this stops the test if
    // the sample changes.
    ASSERT_EQ(sample_count.substr(0, 1), "5");
    ASSERT_TRUE(folder->WriteFile("leveldata.txt", "3\r\n30\r\n3"));
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + (c.level_count ? std::string(" of ") + c.level_count : ""));
        // The sample's text is written back for a null count, because an earlier case may have
        // left another list.
        ASSERT_TRUE(folder->WriteFile("data/levels.txt", c.level_count ? c.level_count : sample_count));
        WriteSlot(4, c.bytes);
        session->ScanSaveSlots();
        const SaveSlot& s = session->SaveSlots[4];
        EXPECT_EQ(s.present, c.position ? 1 : 0);
        if (!c.position) {
            EXPECT_EQ(s.mission, 0);
            EXPECT_EQ(s.score, 0);
        }
        // Record, screen and doors are set anew for each case, since a load that worked in the
        // case before has changed them.
        LevelHandOver = LevelHandOverValues{3, 30, 3};
        session->MenuScreen = ScreenLoadGame;
        session->DoorState = DoorsStill;
        ChooseSlot(4);
        session->LoadFromSlot();
        EXPECT_EQ(Screen(), c.position ? ScreenStartBattle : ScreenLoadGame);
        if (!c.position) {
            EXPECT_EQ(LevelHandOver.mission, 3);
            EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or("<none>"), "3\r\n30\r\n3");
        }
        // Checked for good and bad slots alike: a load reads the slot file and must not rewrite or
        // remove it.
        EXPECT_EQ(SlotFile(4), c.bytes);
        // A good slot has just replaced the hand-over file, and the next refused one is checked
        // against this content.
        ASSERT_TRUE(folder->WriteFile("leveldata.txt", "3\r\n30\r\n3"));
    }
}

// The expected hour is the UTC one, so the test needs a local time zone without an offset. Months
// count from 1, so March is 3.
TEST_F(SaveSlotsTest, TheDateIsTheFilesLastWriteInLocalTime) {
    WriteSlot(2, "2\n1200");
    // The first entry is the access time and the second the last write. Both are set alike.
    const timespec times[2] = {{1772886896, 0}, {1772886896, 0}};  // 2026-03-07 12:34:56 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, folder->Path(SaveSlotFileName(2)).c_str(), times, 0), 0);
    session->ScanSaveSlots();
    const SaveSlot& s = session->SaveSlots[2];
    EXPECT_EQ(s.day, 7u);
    EXPECT_EQ(s.month, 3u);
    EXPECT_EQ(s.year, 2026u);
    EXPECT_EQ(s.hour, 12u);
    EXPECT_EQ(s.minute, 34u);
    EXPECT_EQ(s.second, 56u);
}

// A FILETIME with all bits set is too large for a calendar date, and the caller's six values must
// survive the failure. Zero is a valid time, the start of 1601, and so must convert.
TEST_F(SaveSlotsTest, ATimeWithoutACalendarDateLeavesTheDateBlank) {
    uint32_t date[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(SlotFileTimeToDate(FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu}, date));
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(date[k], k + 1);
    EXPECT_TRUE(SlotFileTimeToDate(FILETIME{0, 0}, date));
}

TEST_F(SaveSlotsTest, ASaveReplacesTheSlotAndRefreshesItsDate) {
    WriteSlot(3, "1\n1");
    // This is in September 2001, far enough back for the save to change the year and not just the
    // seconds.
    const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder->Path(SaveSlotFileName(3)).c_str(), old_times, 0), 0);
    session->ScanSaveSlots();
    const uint32_t old_year = session->SaveSlots[3].year;
    LevelHandOver = LevelHandOverValues{2, 1200, 3};
    ChooseSlot(3);
    session->MenuScreen = ScreenSaveGame;
    // No scan is called after this, so the new numbers and date below show that the save refreshes
    // the slots itself.
    session->SaveToSlot();
    // The outcome, 3 here, is not stored in a slot: it takes the mission and the score.
    EXPECT_EQ(SlotFile(3), "2\r\n1200");
    EXPECT_EQ(session->SaveSlots[3].mission, 2);
    EXPECT_EQ(session->SaveSlots[3].score, 1200);
    EXPECT_GT(session->SaveSlots[3].year, old_year);
    EXPECT_EQ(Screen(), ScreenSaveGame);
}

// The first pass has no save folder under either name and expects SAVE to be made. The second has
// a lower-case one, which must be used without an upper-case one appearing beside it as the slot's
// home.
TEST_F(SaveSlotsTest, AMissingSaveFolderIsMadeAndALowerCaseOneIsUsed) {
    LevelHandOver = LevelHandOverValues{4, 44, 0};
    for (const char* name : {"", "save"}) {
        SCOPED_TRACE(name);
        // Both spellings are removed on each pass, or the second would find the folder made by the
        // first.
        ASSERT_EQ(std::system(("rm -rf '" + folder->Path("SAVE") + "' '" + folder->Path("save") + "'").c_str()), 0);
        if (*name) {
            ASSERT_EQ(::mkdir(folder->Path(name).c_str(), 0755), 0);
        }
        ChooseSlot(0);
        const std::string errors = Captured([&] { session->SaveToSlot(); });
        EXPECT_EQ(errors, "");
        EXPECT_EQ(folder->ReadFile(*name ? "save/slot00.sav" : "SAVE/slot00.sav").value_or("<none>"), "4\r\n44");
        EXPECT_EQ(session->SaveSlots[0].present, 1);
    }
}

// With a plain file called SAVE the folder can be neither used nor made. The failed save still
// reads the slots from disk again, which clears the stale mark on slot 5, and leaves the file's
// content alone.
TEST_F(SaveSlotsTest, AFileNamedSaveGivesTheMessageAndTheGridAsOnDisk) {
    ASSERT_EQ(std::system(("rm -rf '" + folder->Path("SAVE") + "'").c_str()), 0);
    ASSERT_TRUE(folder->WriteFile("SAVE", "a file"));
    session->SaveSlots[5].present = 1;  // stale in memory
    ChooseSlot(5);
    const std::string errors = Captured([&] { session->SaveToSlot(); });
    EXPECT_NE(errors.find("Error: Can't write SAVE/slot05.sav"), std::string::npos) << errors;
    EXPECT_EQ(session->SaveSlots[5].present, 0);
    EXPECT_EQ(folder->ReadFile("SAVE").value_or(""), "a file");
}

// The slot is written after the session was made and no scan is called, so the load goes by the
// file as it is now. The slot gives 5 and 345, and the 3 comes from the record in memory.
TEST_F(SaveSlotsTest, ALoadSetsMissionAndScoreKeepsTheOutcomeAndStartsTheBattle) {
    WriteSlot(1, "5 345");
    LevelHandOver = LevelHandOverValues{3, 30, 3};
    session->MenuScreen = ScreenLoadGame;
    ChooseSlot(1);
    session->LoadFromSlot();
    EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or("<none>"), "5\r\n345\r\n3");
    EXPECT_EQ(Screen(), ScreenStartBattle);
    EXPECT_EQ(session->DoorState, static_cast<uint32_t>(DoorsClosing));
}

TEST_F(SaveSlotsTest, ALoadOfAnEmptySlotOrWithoutAWritableHandOverChangesNothing) {
    WriteSlot(1, "7");
    ASSERT_TRUE(folder->WriteFile("leveldata.txt", "3\r\n30\r\n3"));
    LevelHandOver = LevelHandOverValues{3, 30, 3};
    // Slot 1 has a mission without a score and slot 2 has no file; both must be refused before the
    // hand-over is written.
    for (const int32_t slot : {1, 2}) {
        session->MenuScreen = ScreenLoadGame;
        ChooseSlot(slot);
        session->LoadFromSlot();
        EXPECT_EQ(Screen(), ScreenLoadGame);
        EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or("<none>"), "3\r\n30\r\n3");
    }
    // Slot 2 is now a good position, so the one thing that can stop this load is the folder put in
    // the place of leveldata.txt.
    WriteSlot(2, "4 80");
    folder->Remove("leveldata.txt");
    ASSERT_EQ(::mkdir(folder->Path("leveldata.txt").c_str(), 0755), 0);
    ChooseSlot(2);
    const std::string errors = Captured([&] { session->LoadFromSlot(); });
    EXPECT_NE(errors.find("Error: Can't write leveldata.txt"), std::string::npos);
    EXPECT_EQ(Screen(), ScreenLoadGame);
    // The record must hold 3 and 30 again and not the slot's 4 and 80, or memory would disagree
    // with the screen the player is still on.
    EXPECT_EQ(LevelHandOver.mission, 3);
    EXPECT_EQ(LevelHandOver.score, 30);
}

// Slots count along the rows, four to a row: the last call is row 2, column 3, so 2 * 4 + 3 = 11.
TEST_F(SaveSlotsTest, SlotsAreInReadingOrderAndTheHeldButtonSelectsEachSlotPassed) {
    EXPECT_EQ(FindSaveSlot(182.5f / 640, 115.5f / 480), 0);
    EXPECT_EQ(FindSaveSlot(455.5f / 640, 115.5f / 480), 3);
    EXPECT_EQ(FindSaveSlot(182.5f / 640, 222.5f / 480), 4);
    EXPECT_EQ(FindSaveSlot(455.5f / 640, 330.5f / 480), 11);
    EXPECT_EQ(FindSaveSlot(0.2218f, 0.2f), -1);  // on the edge: not inside
    EXPECT_EQ(FindSaveSlot(0.1f, 0.1f), -1);
    session->MenuScreen = ScreenSaveGame;
    At({182, 115});
    PressLeft();
    // The button stays down while the pointer crosses the top row, one frame per slot, so the
    // selection follows it from 0 to 3.
    for (const int x : {182, 273, 364, 455}) {
        At({x, 115});
        RunFrame([&] { session->DrawSaveSlots(); }, false);
    }
    ReleaseLeft();
    // With the button up, the move to the bottom left changes the hovered slot to 8 and must leave
    // the selection at 3.
    At({182, 330});
    RunFrame([&] { session->DrawSaveSlots(); }, false);
    EXPECT_EQ(SaveSlotState.SelectedSlot, 3);
    EXPECT_EQ(SaveSlotState.SlotForSaveLoad, 3);
    EXPECT_EQ(SaveSlotState.HoveredSlot, 8);
}

// The slot Save would overwrite keeps its own cell once the pointer has
// left the grid, on both pages: the box of the slot clicked is drawn with
// the selected cell, every other box with the plain one (read back at the
// boxes' middles, which an empty slot leaves bare).
TEST_F(SaveSlotsTest, TheSelectedSlotKeepsItsCellAfterThePointerLeavesTheGrid) {
    // Left and top edges of the boxes as fractions of the screen. For slot 6, column 2 and row 1,
    // the click lands at (0.4953 + 0.079) * 640 = 367 across and (0.3896 + 0.08) * 480 = 225 down.
    constexpr float kBoxX[4] = {0.2109f, 0.3531f, 0.4953f, 0.6375f};
    constexpr float kBoxY[3] = {0.1667f, 0.3896f, 0.6167f};
    for (const uint32_t screen : {uint32_t(ScreenSaveGame), uint32_t(ScreenLoadGame)}) {
        for (const int32_t chosen : {6, 11}) {
            SCOPED_TRACE("screen " + std::to_string(screen) + ", slot " + std::to_string(chosen));
            session->MenuScreen = screen;
            const auto slot = static_cast<uint32_t>(chosen);
            At({static_cast<int>((kBoxX[slot % 4] + 0.079f) * 640), static_cast<int>((kBoxY[slot / 4] + 0.08f) * 480)});
            PressLeft();
            RunFrame([&] { session->DrawSaveSlots(); }, false);
            ReleaseLeft();
            RunFrame([&] { session->DrawSaveSlots(); }, false);
            ASSERT_EQ(SaveSlotState.SelectedSlot, chosen);
            // A place outside every box. One frame takes the move, and the next is the one read
            // back.
            MoveTo(0.05f, 0.95f);
            RunFrame([&] { session->DrawSaveSlots(); }, false);
            const Frame frame = RunFrame([&] { session->DrawSaveSlots(); });
            ASSERT_FALSE(frame.Empty());
            EXPECT_EQ(SaveSlotState.HoveredSlot, -1);
            EXPECT_EQ(SaveSlotState.SlotForSaveLoad, chosen);
            for (uint32_t k = 0; k < kSaveSlotCount; ++k) {
                const Rgb middle = frame.AtFraction(kBoxX[k % 4] + 0.0789f, kBoxY[k / 4] + 0.0823f);
                EXPECT_TRUE(Near(middle, k == slot ? menu_art::kSlotBoxSelected : menu_art::kSlotBox)) << "slot " << k;
            }
        }
    }
}

}  // namespace
}  // namespace front_end_test
