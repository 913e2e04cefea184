// The two key pages run in-process on the headless window, frame by frame,
// with input arriving as a player's does: mouse messages through the window
// procedure, keys through the platform's input state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/shell/AppShell.h"
#include "frontend/options/KeyBindings.h"
#include "frontend/options/KeyNames.h"
#include "frontend/options/KeyPages.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/PageArrows.h"
#include "frontend/widgets/TextPages.h"
#include "platform/window.h"
#include "support/ProgramRun.h"

namespace {

using namespace front_end_test;

constexpr uint8_t kEscape = 1;
constexpr uint8_t kSpace = 57;
constexpr uint8_t kF5 = 63;

enum Action : uint32_t {
    MoveForward = 0,
    MoveBackward = 1,
    Shoot = 4,
    PreviousShellType = 5,
    MachineGunToggle = 7,
    QuickSave = 19,
    QuickLoad = 20,
};

std::string DefaultKeysSection() {
    std::string section = "[DEFKEYS]\r\n";
    for (const KeyAction& action : KeyActions) section += std::string(action.key) + "=" + action.default_value + "\r\n";
    return section;
}

class KeyPages : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        settings_ = "[KQ]\r\nDifficulty=2\r\n" + DefaultKeysSection();
        ASSERT_TRUE(folder->WriteFile("conf.ini", settings_));
        Enter();
    }
    void Enter() {
        MakeSession();
        session->MenuScreen = ScreenControlOptions;
        session->ControlsPage = 1;
    }
    // One frame of screen 22's key page: the page, then its button bar.
    Frame Page(bool read_back = false) {
        return RunFrame(
            [&] {
                session->RunKeyPage();
                const int32_t ids[4] = {8, -1, 16, 5};
                session->HandlePageButtons(ids);
            },
            read_back);
    }
    void Frames(int count) {
        for (int k = 0; k < count; ++k) Page();
    }
    // A press and a release at the place, in pixels, a frame each.
    void ClickAt(int x, int y) {
        MoveTo(static_cast<float>(x) / kWidth, static_cast<float>(y) / kHeight);
        PressLeft();
        Page();
        ReleaseLeft();
        Page();
    }
    void SelectRow(int row) {
        const int ys[13] = {134, 155, 176, 197, 218, 239, 260, 281, 302, 323, 344, 365, 386};
        ClickAt(320, ys[row]);
        ASSERT_EQ(session->SelectedKeyRow, row);
    }
    void TapKey(uint8_t code) {
        SetKey(code, true);
        Page();
        SetKey(code, false);
        Page();
    }
    void Wheel(int delta) {
        MainWindowProc(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(delta)), MAKELPARAM(320, 240));
    }
    std::string Text(uint32_t action) const { return KeyBindingText(session->KeyBindings[action]); }

    std::string settings_;
};

// Pixels of the box near the colour.
int CountNear(const Frame& frame, float x, float y, float width, float height, uint32_t colour) {
    int count = 0;
    for (uint32_t py = static_cast<uint32_t>(y * frame.height); py < (y + height) * frame.height; ++py) {
        for (uint32_t px = static_cast<uint32_t>(x * frame.width); px < (x + width) * frame.width; ++px) {
            count += Near(frame.At(px, py), colour, 12) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

TEST_F(KeyPages, TheBindingsAndLabelsOfTheFirstPage) {
    Page();
    EXPECT_EQ(Text(MoveForward), "<Up> <W> ");
    EXPECT_EQ(Text(Shoot), "<Mouse1> <RControl> ");
    EXPECT_EQ(Text(PreviousShellType), "<Prior> <MWheel Up> ");
    EXPECT_STREQ(PageTexts.KeyPageLines[0], "Move forward\n");
    EXPECT_STREQ(PageTexts.KeyPageLines[12], "Turret right\n");
    EXPECT_EQ(session->SelectedKeyRow, -1);
}

TEST_F(KeyPages, SpaceOnShootTakesItFromTheMachineGun) {
    Page();
    SelectRow(4);
    TapKey(kSpace);
    EXPECT_EQ(session->SelectedKeyRow, -1);
    EXPECT_EQ(Text(Shoot), "<RControl> <Space> ");
    EXPECT_EQ(Text(MachineGunToggle), "<RShift> ");
    // Nothing outside the session changes.
    EXPECT_EQ(folder->ReadFile("conf.ini"), settings_);
}

TEST_F(KeyPages, OnTheSecondPageF5MovesFromQuickSaveToQuickLoad) {
    Page();
    ClickAt(559, 241);  // the right page arrow
    EXPECT_EQ(session->KeyPage, 1);
    Page();
    EXPECT_STREQ(PageTexts.KeyPageLines[0], "AP shell\n");
    EXPECT_STREQ(PageTexts.KeyPageLines[7], "Quick load\n");
    EXPECT_EQ(session->SelectedKeyRow, -1);  // the arrow's release selects nothing
    SelectRow(7);
    TapKey(kF5);
    EXPECT_EQ(Text(QuickLoad), "<F9> <F5> ");
    EXPECT_EQ(Text(QuickSave), "");
    // Back to the first page: its labels again.
    ClickAt(80, 241);
    EXPECT_EQ(session->KeyPage, 0);
    Page();
    EXPECT_STREQ(PageTexts.KeyPageLines[0], "Move forward\n");
}

TEST_F(KeyPages, EscapeOnlyDeselects) {
    Page();
    SelectRow(0);
    SetKey(kEscape, true);
    Frames(3);
    EXPECT_EQ(session->SelectedKeyRow, -1);
    EXPECT_EQ(session->DoorState, DoorsStill);
    EXPECT_EQ(Text(MoveForward), "<Up> <W> ");
    SetKey(kEscape, false);
    Page();
    // Pressed again with no row selected, it leaves the page.
    SetKey(kEscape, true);
    Page();
    EXPECT_EQ(session->DoorState, DoorsClosing);
    SetKey(kEscape, false);
}

TEST_F(KeyPages, TheNextLeftClickBindsMouse1) {
    Page();
    SelectRow(0);
    Frames(5);  // the selecting release is not taken again
    EXPECT_EQ(session->SelectedKeyRow, 0);
    MoveTo(0.9f, 0.9f);
    PressLeft();
    Page();
    EXPECT_EQ(session->SelectedKeyRow, 0);  // a press binds nothing
    ReleaseLeft();
    Page();
    EXPECT_EQ(session->SelectedKeyRow, -1);
    EXPECT_EQ(Text(MoveForward), "<W> <Mouse1> ");
    EXPECT_EQ(Text(Shoot), "<RControl> ");
}

TEST_F(KeyPages, TheWheelCountsFromTheSelection) {
    Page();
    Wheel(360);
    SelectRow(1);
    Frames(3);
    EXPECT_EQ(session->SelectedKeyRow, 1);  // the earlier movement is not taken
    Wheel(60);
    Page();
    EXPECT_EQ(session->SelectedKeyRow, 1);
    Wheel(60);
    Page();
    EXPECT_EQ(session->SelectedKeyRow, -1);
    EXPECT_EQ(Text(MoveBackward), "<S> <MWheel Up> ");
    EXPECT_EQ(Text(PreviousShellType), "<Prior> ");
    // Down on a row that holds the wheel up only gives up the selection.
    SelectRow(1);
    Wheel(-120);
    Page();
    EXPECT_EQ(session->SelectedKeyRow, -1);
    EXPECT_EQ(Text(MoveBackward), "<S> <MWheel Up> ");
    EXPECT_EQ(Text(6), "<Next> <MWheel Down> ");
}

TEST_F(KeyPages, ARowKeptSelectedAcrossAPageTurnBindsNothingOutsideTheTable) {
    Page();
    SelectRow(10);
    int32_t missions[kSaveSlotCount];
    for (uint32_t k = 0; k < kSaveSlotCount; ++k) missions[k] = session->SlotMissions[k];
    ClickAt(559, 241);  // the press turns the page; the release would bind Mouse1
    EXPECT_EQ(session->KeyPage, 1);
    EXPECT_EQ(session->SelectedKeyRow, -1);
    for (uint32_t k = 0; k < kSaveSlotCount; ++k) EXPECT_EQ(session->SlotMissions[k], missions[k]);
    EXPECT_EQ(Text(Shoot), "<Mouse1> <RControl> ");
    // A row that names an action of the second page is kept, as it was.
    ClickAt(80, 241);
    SelectRow(3);
    ClickAt(559, 241);
    EXPECT_EQ(session->KeyPage, 1);
    EXPECT_EQ(Text(16), "<4> <Mouse1> ");
}

TEST_F(KeyPages, TheDefaultsButtonAndANewSession) {
    ASSERT_TRUE(folder->WriteFile("conf.ini", "[DEFKEYS]\r\nShoot=1,2\r\n"));
    Enter();
    Page();
    EXPECT_EQ(Text(Shoot), "<1> ");
    EXPECT_EQ(Text(MoveForward), "");  // missing: unbound until the defaults
    ClickAt(202, 420);  // page button 16, the defaults
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) {
        KeyBinding expected = {};
        ParseKeyBinding(KeyActions[a].default_value, &expected);
        const KeyBinding& b = session->KeyBindings[a];
        EXPECT_TRUE(b.device1 == expected.device1 && b.code1 == expected.code1 && b.device2 == expected.device2 &&
                    b.code2 == expected.code2)
            << a;
    }
    // The session forgets: a new one reads the section again.
    session.reset();
    Enter();
    EXPECT_EQ(Text(Shoot), "<1> ");
    EXPECT_EQ(folder->ReadFile("conf.ini"), "[DEFKEYS]\r\nShoot=1,2\r\n");
}

TEST_F(KeyPages, TheSelectedRowIsDrawnInItsColour) {
    Page();
    SelectRow(0);
    const Frame frame = Page(true);
    ASSERT_FALSE(frame.Empty());
    const float top0 = KeyRowTops[0], top1 = KeyRowTops[1];
    const int selected_in_row0 = CountNear(frame, 0.512f, top0, 0.45f, 0.04f, kSelectedKeyColour);
    const int selected_in_row1 = CountNear(frame, 0.512f, top1, 0.45f, 0.04f, kSelectedKeyColour);
    const int white_in_row1 = CountNear(frame, 0.512f, top1, 0.45f, 0.04f, 0xFFFFFFFF);
    EXPECT_GT(selected_in_row0, 20);
    EXPECT_EQ(selected_in_row1, 0);
    EXPECT_GT(white_in_row1, 20);
    // The label of the selected row too, and the title.
    EXPECT_GT(CountNear(frame, 0.17f, top0, 0.3425f, 0.04f, kSelectedKeyColour), 20);
    EXPECT_GT(CountNear(frame, 0.3f, 0.19f, 0.4f, 0.05f, kSelectedKeyColour), 20);
}

TEST(KeyPagesSampleData, TheLabelFilesHoldABlockPerRow) {
    struct LabelFile {
        const char* path;       // as the page opens it
        const char* game_name;  // as the game folder spells it
        uint32_t blocks;
    };
    const LabelFile files[] = {{kKeyLabelsPage1, "Fichas/txt/options/OP_CONTROLS_KEYS.txt", 13},
                               {kKeyLabelsPage2, "Fichas/txt/options/OP_CONTROLS_KEYS1.txt", 8}};
    const std::string game = test_support::BuiltGameFolder() + "/";
    for (const LabelFile& f : files) {
        SCOPED_TRACE(f.game_name);
        EXPECT_TRUE(IsPageFile((game + (f.path + 2)).c_str()));
        FILE* file = std::fopen((game + f.game_name).c_str(), "r");
        ASSERT_NE(file, nullptr);
        uint32_t blocks = 0;
        for (;;) {
            char text[1024] = {};
            ReadTextPage(text, sizeof(text), file);
            if (text[0] == '\0') break;
            ++blocks;
            EXPECT_LE(std::strlen(text), 254u) << text;
        }
        std::fclose(file);
        EXPECT_EQ(blocks, f.blocks);
    }
}
