// The hand-over file between the front end and the battle program, its
// writers in the menus, and the new-game chooser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/shell/AppShell.h"
#include "platform/window.h"
#include "frontend/menu/MainMenu.h"
#include "frontend/menu/MenuMachineFixture.h"
#include "frontend/slots/LevelHandOver.h"

namespace front_end_test {
namespace {

// Starts each test without leveldata.txt, so whatever a test finds there was put there by the test
// or by the code it runs. The tests fill the LevelHandOver record, let the reader, the writer or a
// menu act on it, and then compare the record, the file and the screen.
class LevelHandOverTest : public MenuMachineTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the folder used on the next line.
        MenuMachineTest::SetUp();
        folder->Remove("leveldata.txt");
    }
    std::string HandOverFile() const { return folder->ReadFile("leveldata.txt").value_or("<none>"); }
    // A folder under the file's name makes opening it for writing fail even for a privileged user,
    // which permission bits would not. The old file goes first because mkdir fails on a name
    // already taken.
    void BlockHandOver() {
        folder->Remove("leveldata.txt");
        ASSERT_EQ(::mkdir(folder->Path("leveldata.txt").c_str(), 0755), 0);
    }
};

// Line feeds alone are accepted on reading, while the writer puts CR LF between the values and
// nothing after the last one.
TEST_F(LevelHandOverTest, ThreeValuesReadAreWrittenBackWithCrLf) {
    ASSERT_TRUE(folder->WriteFile("leveldata.txt", "1\n2500\n3"));
    ReadLevelHandOver();
    EXPECT_EQ(LevelHandOver.mission, 1);
    EXPECT_EQ(LevelHandOver.score, 2500);
    EXPECT_EQ(LevelHandOver.Outcome, 3);
    ASSERT_TRUE(WriteLevelHandOver());
    EXPECT_EQ(HandOverFile(), "1\r\n2500\r\n3");
}

// The first read finds no file, so 7, 70 and 2 all stay. The second finds two numbers and replaces
// just those, leaving the outcome at 2.
TEST_F(LevelHandOverTest, ATwoValueFileKeepsTheOutcomeAndAMissingFileKeepsEverything) {
    LevelHandOver = LevelHandOverValues{7, 70, 2};
    ReadLevelHandOver();
    EXPECT_EQ(LevelHandOver.mission, 7);
    EXPECT_EQ(LevelHandOver.score, 70);
    EXPECT_EQ(LevelHandOver.Outcome, 2);
    ASSERT_TRUE(folder->WriteFile("leveldata.txt", "3\r\n3000000000"));
    ReadLevelHandOver();
    EXPECT_EQ(LevelHandOver.mission, 3);
    // 3000000000 is past the signed range and wraps: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(LevelHandOver.score, -1294967296);
    EXPECT_EQ(LevelHandOver.Outcome, 2);
    // The battle program's unsigned score goes back as the same bits.
    ASSERT_TRUE(WriteLevelHandOver());
    EXPECT_EQ(HandOverFile(), "3\r\n-1294967296\r\n2");
}

TEST_F(LevelHandOverTest, AFolderInThePlaceKeepsTheRecordAndTheWriteFailsWithAMessage) {
    BlockHandOver();
    LevelHandOver = LevelHandOverValues{4, 40, 1};
    ReadLevelHandOver();
    EXPECT_EQ(LevelHandOver.mission, 4);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteLevelHandOver());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: Can't write leveldata.txt"), std::string::npos);
}

// Each writer in the menus: the screen and the hand-over after a write that
// worked and after one that failed.
TEST_F(LevelHandOverTest, TheMenusChangeScreensOnlyWhenTheWriteWorked) {
    MakeSession();
    ShowMainMenu();
    // The written pass has to run first: BlockHandOver leaves a folder in the file's place for the
    // rest of the test.
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "written");
        if (blocked) BlockHandOver();
        // Continue.
        session->MenuScreen = ScreenMainMenu;
        LevelHandOver = LevelHandOverValues{2, 1200, 3};
        EXPECT_EQ(HandOverAndStartBattle(*session), !blocked);
        EXPECT_EQ(Screen(), blocked ? ScreenMainMenu : ScreenStartBattle);
        if (blocked) {
            EXPECT_TRUE(Open(kFileButton));
        } else {
            EXPECT_EQ(HandOverFile(), "2\r\n1200\r\n3");
        }

        // The new-game chooser, campaign and training: a press on the item.
        for (const int item : {0, 1}) {
            session->MenuScreen = ScreenNewGame;
            session->NewGameWait = 0;
            LevelHandOver = LevelHandOverValues{5, 500, 3};
            // Both places lie inside their items on a 480-line screen: 263/480 is about 0.548, in
            // item 0, and 289/480 is about 0.602, in item 1.
            At(item == 0 ? Place{320, 263} : Place{320, 289});
            // Empties the ring of earlier events, so that the press is the one the next step
            // takes.
            MouseEvent earlier{};
            while (PopMouseEvent(&earlier)) {
            }
            PressLeft();
            Step(1);
            ReleaseLeft();
            if (blocked) {
                // A failed write must leave the old record of 5, 500 and 3 and not the new game's
                // values, or Continue would start from a position nobody chose.
                EXPECT_EQ(Screen(), ScreenMainMenu);
                EXPECT_EQ(LevelHandOver.mission, 5);
                EXPECT_EQ(LevelHandOver.score, 500);
                EXPECT_EQ(LevelHandOver.Outcome, 3);
                EXPECT_TRUE(Open(kFileButton));
            } else {
                // Either sign of leaving the menu counts. The flag is cleared below so that it
                // cannot satisfy the next item's check.
                EXPECT_TRUE(ended || Screen() == ScreenStartBattle);
                EXPECT_EQ(HandOverFile(), item == 0 ? "1\r\n0\r\n0" : "9\r\n0\r\n0");
                ended = false;
            }
            Step(1);
            ended = false;
        }
    }
}

struct ChooserCase {
    float y;
    int32_t item;
};

// Each pair of heights brackets one edge: item 0 begins between 0.52077 and 0.52078, and gives way
// to item 1 between 0.57493 and 0.57494 with no gap. The last three calls hold the height inside
// item 0 and test the sides.
TEST_F(LevelHandOverTest, TheChooserItemsSpanFromTheirTopEdgeToBelowTheNext) {
    const ChooserCase cases[] = {{0.52077f, -1}, {0.52078f, 0}, {0.57493f, 0}, {0.57494f, 1},
                                 {0.6290f, 1},   {0.6291f, -1}};
    for (const ChooserCase& c : cases) EXPECT_EQ(FindNewGameItem(0.5f, c.y), c.item) << c.y;
    EXPECT_EQ(FindNewGameItem(0.2717f, 0.55f), -1);
    EXPECT_EQ(FindNewGameItem(0.2718f, 0.55f), 0);
    EXPECT_EQ(FindNewGameItem(0.7233f, 0.55f), -1);
}

TEST_F(LevelHandOverTest, OnlyALeftPressTakenThisFrameChooses) {
    MakeSession();
    const auto frame = [&] {
        // -2 is neither an item nor the -1 for no choice, so a frame that never ran the chooser
        // would show.
        int32_t choice = -2;
        RunFrame([&] { choice = RunNewGameChooser(*session); }, false);
        return choice;
    };
    MoveTo(0.1f, 0.55f);
    PressLeft();
    EXPECT_EQ(frame(), -1);  // outside both items
    ReleaseLeft();
    EXPECT_EQ(frame(), -1);
    MoveTo(0.5f, 0.55f);
    EXPECT_EQ(frame(), -1);  // the move alone
    PressLeft();
    EXPECT_EQ(frame(), 0);
    // The button is still down here, so a choice comes from the press event and not from the held
    // state.
    EXPECT_EQ(frame(), -1);  // an empty ring after the press
    ReleaseLeft();
    EXPECT_EQ(frame(), -1);  // a release over the item
    MoveTo(0.5f, 0.60f);
    PressLeft();
    EXPECT_EQ(frame(), 1);
    ReleaseLeft();
    // Takes the release out of the ring, leaving the double-click as the next frame's event.
    frame();
    // A double-click press chooses nothing.
    MainWindowProc(MainWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(320, 288));
    // 288/480 is 0.6, inside item 1, so the position is not what prevents a choice.
    EXPECT_EQ(frame(), -1);
}

}  // namespace
}  // namespace front_end_test
