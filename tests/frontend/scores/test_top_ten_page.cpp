// The Top Ten page in-process with the real fonts: the typing of a name, the
// cursor, and what accept, back and Escape leave in the files.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/text/Font.h"
#include "frontend/menu/MenuMachineFixture.h"
#include "frontend/scores/HighScores.h"
#include "frontend/slots/LevelHandOver.h"
#include "platform/window.h"

namespace front_end_test {
namespace {

constexpr uint8_t kBackKey = 14;
constexpr uint8_t kEscapeKey = 1;

class TopTenPage : public MenuMachineTest {
protected:
    void SetUp() override {
        MenuMachineTest::SetUp();
        MakeSession();
        HighScores.TopTenPlace = 0;
    }
    static void Type(const std::string& text) {
        for (const char c : text) MainWindowProc(MainWindow, WM_CHAR, static_cast<uint8_t>(c), 1);
    }
    void EditFrames(int frames) {
        for (int k = 0; k < frames; ++k) RunFrame([&] { session->EditHighScoreName(0); }, false);
    }
    static std::string Name() { return HighScores.HighScoreTable[0].name; }
    void ClearName() { HighScores.HighScoreTable[0].name[0] = '\0'; }
    static void DropTypedText() {
        while (TheKeyboard->PopChar() != 0) {
        }
    }
    // How many of the character fit.
    size_t FitCount(char c) {
        ClearName();
        DropTypedText();
        Type(std::string(40, c));
        EditFrames(40);
        DropTypedText();
        return Name().size();
    }
};

TEST_F(TopTenPage, TypingTakesOneAllowedCharacterAFrameAndBackDeletesOne) {
    Type("Ann");
    EditFrames(1);
    EXPECT_EQ(Name(), "A");
    EditFrames(2);
    EXPECT_EQ(Name(), "Ann");
    Type(std::string("=;[\xE9") + "b");
    EditFrames(5);
    EXPECT_EQ(Name(), "Annb");

    SetKey(kBackKey, true);
    EditFrames(3);
    EXPECT_EQ(Name(), "A");
    EditFrames(1);
    EXPECT_EQ(Name(), "");
    // Nothing left to delete: the typed character waits.
    Type("z");
    EditFrames(1);
    EXPECT_EQ(Name(), "");
    SetKey(kBackKey, false);
    EditFrames(1);
    EXPECT_EQ(Name(), "z");
}

TEST_F(TopTenPage, ThePrintedWidthLimitsTheNameAndAFontWithoutPagesStopsAt29) {
    const size_t dots = FitCount('.');
    const size_t wide = FitCount('W');
    EXPECT_GT(dots, wide);
    EXPECT_GT(wide, 0u);
    Font* real = session->FontB;
    Font empty("no such font", 30, 22, 0.03f, 16.0f);
    session->FontB = &empty;
    EXPECT_EQ(FitCount('W'), 29u);
    session->FontB = real;
}

TEST_F(TopTenPage, EscapeAndBackDropTheRowAndLeaveTheFileAndAcceptWritesBoth) {
    const std::string settings = "[SCORES]\r\nName01=Bob\r\nScore01=900\r\n";
    ASSERT_TRUE(folder->WriteFile("conf.ini", settings));
    LevelHandOver = LevelHandOverValues{4, 5000, 2};
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "escape" : "back");
        LoadHighScores();
        HighScores.TopTenPlace = FindHighScorePlace();
        InsertHighScore(HighScores.TopTenPlace);
        ASSERT_EQ(HighScores.TopTenPlace, 0);
        session->MenuScreen = ScreenTopTen;
        session->DoorState = DoorsStill;
        Type("Ann");
        Step(3);
        EXPECT_EQ(Name(), "Ann");
        if (escape) {
            SetKey(kEscapeKey, true);
            Step(1);
            SetKey(kEscapeKey, false);
        } else {
            Click(places::kBack);
        }
        EXPECT_EQ(HighScores.TopTenPlace, -1);
        EXPECT_EQ(Name(), "Bob");
        EXPECT_EQ(folder->ReadFile("conf.ini").value_or(""), settings);
        Step(kPageDoorFrames + 2);
    }

    NewSession();
    MakeSession();
    LevelHandOver = LevelHandOverValues{4, 5000, 2};
    HighScores.TopTenPlace = FindHighScorePlace();
    InsertHighScore(HighScores.TopTenPlace);
    session->MenuScreen = ScreenTopTen;
    session->DoorState = DoorsStill;
    Type("Ann");
    Step(3);
    Click(places::kSlot[2]);
    EXPECT_EQ(HighScores.TopTenPlace, -1);
    const std::string written = folder->ReadFile("conf.ini").value_or("");
    EXPECT_NE(written.find("Name01=Ann\r\nScore01=5000\r\nName02=Bob\r\nScore02=900\r\n"), std::string::npos)
        << written;
    EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or(""), "1\r\n0\r\n2");
}

// The bright text pixels of the frame inside a rectangle of screen pixels:
// the leftmost and rightmost columns that hold one; -1, -1 for none.
struct InkColumns {
    int left = -1, right = -1;
};
InkColumns InkIn(const Frame& frame, int x0, int x1, int y0, int y1) {
    InkColumns ink;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            const Rgb p = frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            if (p.r < 170 || p.g < 170) continue;  // the board is dark blue-grey, the text pale yellow
            if (ink.left < 0) ink.left = x;
            ink.right = x;
            break;
        }
    }
    return ink;
}

// The scores of the table end at the right edge of their column whatever
// their length, so that their digits stand under one another; the names
// begin at the left edge of theirs.
TEST_F(TopTenPage, TheScoresAreRightAlignedInTheirColumnAndTheNamesLeftAligned) {
    HighScores.TopTenPlace = -1;
    const HighScoreEntry rows[4] = {{"Ann", "999999999"}, {"Bob", "123456"}, {"Cy", "2500"}, {"Di", "5"}};
    for (uint32_t row = 0; row < kHighScoreRows; ++row) {
        HighScores.HighScoreTable[row] = row < 4 ? rows[row] : HighScoreEntry{"", ""};
    }
    const Frame frame = RunFrame([&] { session->RunTopTenPage(); });
    ASSERT_FALSE(frame.Empty());
    const int score_left = static_cast<int>(0.4484f * kWidth), score_right = static_cast<int>(0.5744f * kWidth);
    const int name_left = static_cast<int>(0.2531f * kWidth);
    InkColumns scores[4], names[4];
    for (uint32_t row = 0; row < 4; ++row) {
        const int top = static_cast<int>((0.3108f + 0.05f * static_cast<float>(row)) * kHeight);
        const int bottom = top + static_cast<int>(0.0458f * kHeight);
        scores[row] = InkIn(frame, score_left, score_right + 4, top, bottom);
        names[row] = InkIn(frame, name_left - 4, score_left, top, bottom);
        ASSERT_GE(scores[row].left, 0) << "row " << row;
        ASSERT_GE(names[row].left, 0) << "row " << row;
    }
    for (uint32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_NEAR(scores[row].right, score_right, 6);
        EXPECT_NEAR(scores[row].right, scores[0].right, 2);
        EXPECT_NEAR(names[row].left, name_left, 4);
    }
    // The shorter the score, the farther right it starts.
    EXPECT_LT(scores[0].left, scores[1].left);
    EXPECT_LT(scores[1].left, scores[2].left);
    EXPECT_LT(scores[2].left, scores[3].left);
    EXPECT_GT(scores[3].left, (score_left + score_right) / 2);
}

// A name accepted while the settings file cannot be written stays on the
// page as typed, with the hand-over's result, until an accept can write it.
TEST_F(TopTenPage, AnAcceptThatCannotWriteKeepsTheEntryUntilOneCan) {
    ASSERT_EQ(mkdir(folder->Path("conf.ini").c_str(), 0755), 0);  // never replaced
    const std::string hand_over = "5\r\n4200\r\n2";
    ASSERT_TRUE(folder->WriteFile("leveldata.txt", hand_over));
    NewSession();
    Arrive();  // the entry is due: the Top Ten opens once the doors have shut
    Step(kPageDoorFrames + 1);
    ASSERT_EQ(Screen(), static_cast<uint32_t>(ScreenTopTen));
    ASSERT_EQ(session->DoorState, DoorsStill);
    ASSERT_EQ(HighScores.TopTenPlace, 0);
    Type("Ann");
    Step(3);

    ::testing::internal::CaptureStderr();
    Click(places::kSlot[2]);  // accept
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: Can't write conf.ini"), std::string::npos);
    Step(kPageDoorFrames + 2);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenTopTen));
    EXPECT_EQ(session->DoorState, DoorsStill);
    EXPECT_EQ(session->TopTenReturnRequest, 0u);
    EXPECT_EQ(HighScores.TopTenPlace, 0);
    EXPECT_EQ(Name(), "Ann");
    EXPECT_STREQ(HighScores.HighScoreTable[0].score, "4200");
    EXPECT_EQ(LevelHandOver.mission, 5);
    EXPECT_EQ(LevelHandOver.score, 4200);
    EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or(""), hand_over);

    // The name can still be changed, and the next accept writes it.
    Type("e");
    Step(1);
    ASSERT_EQ(rmdir(folder->Path("conf.ini").c_str()), 0);
    ::testing::internal::CaptureStderr();
    Click(places::kSlot[2]);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(HighScores.TopTenPlace, -1);
    const std::string written = folder->ReadFile("conf.ini").value_or("");
    EXPECT_NE(written.find("Name01=Anne\r\nScore01=4200\r\n"), std::string::npos) << written;
    EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or(""), "1\r\n0\r\n2");
    Step(kPageDoorFrames + 2);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_TRUE(Open(kFileButton));
}

}  // namespace
}  // namespace front_end_test
