// The Top Ten's table: its place finding and insertion, and its keys in
// section "SCORES" of the settings file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/scores/HighScores.h"
#include "frontend/slots/LevelHandOver.h"
#include "platform/profile.h"
#include "platform/scratch_folder.h"

namespace {

// Each test fills the global HighScores table, or writes a settings file into a scratch folder,
// then runs the place finding, insertion, saving or loading and compares the rows or the file's
// exact text. The table and LevelHandOver are process-wide, so both are reset before each test. A
// finished game's score travels from LevelHandOver.score through FindHighScorePlace to
// InsertHighScore. The cursor test at the end needs neither the folder nor the table.
class HighScoresTest : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        ResetHighScoreGlobals();
        ResetLevelHandOver();
    }
    void TearDown() override {
        // The hook outlives the test that sets it, so it is cleared here, even after a failed
        // ASSERT, or later saves would still call it.
        SetProfileWriteHookForTesting(nullptr);
        ScratchFolder::TearDown();
    }
    // Fills the first rows and leaves the others as the reset left them. The list must not be
    // longer than the table, as the index is not checked. The names P0, P1 and so on record each
    // row's starting index, so a test can see where it moved.
    static void SetTable(const std::vector<int32_t>& scores) {
        ResetHighScoreGlobals();
        for (size_t k = 0; k < scores.size(); ++k) {
            HighScoreEntry& entry = HighScores.HighScoreTable[k];
            std::snprintf(entry.name, sizeof entry.name, "P%zu", k);
            std::snprintf(entry.score, sizeof entry.score, "%d", scores[k]);
        }
    }
    static std::string Name(uint32_t row) { return HighScores.HighScoreTable[row].name; }
    static std::string Score(uint32_t row) { return HighScores.HighScoreTable[row].score; }
    // Static because the capture-free lambda given to the write hook can reach no per-test object.
    static int hook_calls;
};

int HighScoresTest::hook_calls = 0;

// A place of -1 means that the score does not enter the table.
struct PlaceCase {
    const char* what;
    std::vector<int32_t> table;
    int32_t score;
    bool is_new;
    int32_t place;
};

// An empty row counts as 0, so a score of 1 takes row 0 of an empty table while 0 and -3 find no
// place. With 60 already at index 3, another 60 goes to index 4; a 5 that only equals the last row
// has no row left below it.
TEST_F(HighScoresTest, TheScoreEntersBelowEqualRowsAndAboveLowerOnes) {
    const std::vector<PlaceCase> cases = {
        {"empty table, score 1", {}, 1, true, 0},
        {"empty table, score 0", {}, 0, false, -1},
        {"equal to the tenth", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, 5, false, -1},
        {"equal to row 3", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, 60, true, 4},
        {"negative", {}, -3, false, -1},
        {"best", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, 1000, true, 0},
    };
    for (const PlaceCase& c : cases) {
        SetTable(c.table);
        LevelHandOver.score = c.score;
        EXPECT_EQ(IsNewHighScore(), c.is_new) << c.what;
        EXPECT_EQ(FindHighScorePlace(), c.place) << c.what;
    }
}

TEST_F(HighScoresTest, InsertionMovesTheRowsDownAndDropsTheTenth) {
    SetTable({90, 80, 70, 60, 50, 40, 30, 20, 10, 5});
    LevelHandOver.score = 65;
    // 65 lies between 70 at index 2 and 60 at index 3, so it enters at 3. Its name starts empty,
    // P3 moves to 4, and the 10 from index 8 ends at 9, pushing out the 5.
    InsertHighScore(FindHighScorePlace());
    EXPECT_EQ(Name(3), "");
    EXPECT_EQ(Score(3), "65");
    EXPECT_EQ(Name(4), "P3");
    EXPECT_EQ(Score(9), "10");
    EXPECT_EQ(Name(2), "P2");
    const HighScoreGlobals before = HighScores;
    // Places outside 0 to 9 must change nothing; -1 is what the place finding returns when there
    // is no place.
    InsertHighScore(10);
    InsertHighScore(-1);
    EXPECT_EQ(std::memcmp(&before.HighScoreTable, &HighScores.HighScoreTable, sizeof before.HighScoreTable), 0);
    // The longest score text: 11 characters and the terminating zero must fit the field.
    LevelHandOver.score = INT32_MIN + 0;
    InsertHighScore(0);
    EXPECT_EQ(Score(0), "-2147483648");
}

TEST_F(HighScoresTest, TheTableIsWrittenInOneReplacementInTheKeysOrder) {
    SetTable({});
    std::snprintf(HighScores.HighScoreTable[0].name, kHighScoreNameSize, " Ann ");
    std::snprintf(HighScores.HighScoreTable[0].score, kHighScoreScoreSize, "5000");
    hook_calls = 0;
    SetProfileWriteHookForTesting([](const char*) { ++hook_calls; });
    ASSERT_TRUE(SaveHighScores());
    // One call for all twenty keys shows that they are not written one at a time.
    EXPECT_EQ(hook_calls, 1);
    // The writer drops the value's leading blanks, as the profile functions do.
    std::string expected = "[SCORES]\r\nName01=Ann \r\nScore01=5000\r\n";
    for (int k = 2; k <= 10; ++k) {
        char lines[64];
        std::snprintf(lines, sizeof lines, "Name%02d=\r\nScore%02d=\r\n", k, k);
        expected += lines;
    }
    EXPECT_EQ(ReadFile("conf.ini"), expected);
    // The name in memory was " Ann " before the save, so this also shows that a successful save
    // reads the table back.
    EXPECT_EQ(Name(0), "Ann");  // the reader trims the blanks
}

TEST_F(HighScoresTest, ScoresOfEveryWidthAreKeptWholeAndHandEditedOnesSaturate) {
    SetTable({INT32_MAX, 1000000000, INT32_MIN});
    ASSERT_TRUE(SaveHighScores());
    EXPECT_EQ(Score(0), "2147483647");
    EXPECT_EQ(Score(1), "1000000000");
    EXPECT_EQ(Score(2), "-2147483648");
    // The file is written directly to bypass the saving code: both large scores lie outside 32
    // bits, and the 40-character name is cut to 29 on loading.
    WriteFile("conf.ini", "[SCORES]\r\nScore01=99999999999\r\nScore02=abc\r\nName01=" + std::string(40, 'x') +
                              "\r\nScore03=-99999999999\r\n");
    LoadHighScores();
    EXPECT_EQ(HighScoreValue(HighScores.HighScoreTable[0].score), INT32_MAX);
    EXPECT_EQ(HighScoreValue(HighScores.HighScoreTable[1].score), 0);
    EXPECT_EQ(HighScoreValue(HighScores.HighScoreTable[2].score), INT32_MIN);
    EXPECT_EQ(Name(0), std::string(29, 'x'));
    EXPECT_EQ(Name(1), "");
}

// Leading blanks and one sign are accepted, and reading stops at the first non-digit, so "-7x"
// gives -7 and "x7" gives 0. Values one past either limit are clamped to it.
TEST_F(HighScoresTest, TheDecimalValueReadsAsAtoiDoes) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"", 0}, {"  42", 42}, {"+7", 7}, {"-7x", -7}, {"x7", 0}, {"2147483648", INT32_MAX},
                 {"-2147483649", INT32_MIN}, {"\t12", 12}};
    for (const auto& c : cases) EXPECT_EQ(HighScoreValue(c.text), c.value) << c.text;
}

TEST_F(HighScoresTest, ANameTheWriterRefusesLeavesTheFileAndIsReported) {
    WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\n");
    SetTable({10});
    // A carriage return inside a value would break the line structure of the file.
    std::snprintf(HighScores.HighScoreTable[0].name, kHighScoreNameSize, "A\rB");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveHighScores());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: Can't write conf.ini"), std::string::npos);
    // The earlier section survives and no part of SCORES is added, so a refused save is all or
    // nothing.
    EXPECT_EQ(ReadFile("conf.ini"), "[KQ]\r\nXRes=640\r\n");
    // The table in memory is not read back from the file it could not change.
    EXPECT_EQ(Name(0), "A\rB");
    EXPECT_EQ(Score(0), "10");
}

TEST(TopTenCursor, TheCursorShowsForThreeTenthsOfEveryFour) {
    const struct {
        float before, step;
        bool shown;
        float after;
    } cases[] = {{0.25f, 0.04f, true, 0.29f}, {0.27f, 0.04f, false, 0.31f}, {0.37f, 0.04f, true, 0.0f},
                 {0.0f, 0.041f, true, 0.041f}};
    for (const auto& c : cases) {
        // The step updates the counter in place, so it works on a copy of the constant case. 0.27
        // + 0.04 = 0.31 passes 0.3 and hides the cursor; 0.37 + 0.04 = 0.41 passes 0.4, so the
        // counter restarts at 0, not 0.01, and the cursor shows again.
        float blink = c.before;
        EXPECT_EQ(StepCursorBlink(&blink, c.step), c.shown) << c.before;
        EXPECT_NEAR(blink, c.after, 1e-5f) << c.before;
    }
}

}  // namespace
