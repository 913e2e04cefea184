// The main menu on its own: the bar's rules against the states that call
// for them, the drop-downs' hovered item, press and latch, Escape, the
// button helpers, and what the drawing shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MenuArtColours.h"
#include "MenuMachineFixture.h"
#include "engine/shell/AppShell.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/vehicles/VehicleFiles.h"
#include "platform/window.h"

namespace {

using namespace front_end_test;

constexpr uint8_t kEscape = 1;

// Calls the bar's handler directly, without the rest of the frame. The pointer rests on the doors,
// so no button is hovered or pressed until a test moves it there.
class MainMenuBar : public MenuMachineTest {
protected:
    void SetUp() override {
        MenuMachineTest::SetUp();
        ShowMainMenu();
        At(places::kNowhere);
    }
};

// Each row sets a state; the bar then runs once and one rule acts.
TEST_F(MainMenuBar, TheFirstRuleThatAppliesActs) {
    // One row of the table: set prepares the session and the button globals, the bar runs a single
    // time, and check looks at the outcome. One run per row shows which rule wins when several
    // could apply.
    struct BarCase {
        const char* what;
        std::function<void(MenuSession&)> set;
        std::function<void(const MenuSession&)> check;
    };
    const BarCase cases[] = {
        {"a pending exit with the doors still", [](MenuSession& s) { s.PendingExit = 4; },
         [](const MenuSession& s) { EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenExit)); }},
        {"a pending exit while the doors close on a page",
         [](MenuSession& s) {
             s.MenuScreen = ScreenAudioOptions;
             s.PendingExit = 4;
             // The exit has to wait here: the page stays until the doors have shut, and
             // PendingExit carries the wish over to a later frame.
             s.DoorState = DoorsClosing;
         },
         [](const MenuSession& s) { EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenAudioOptions)); }},
        {"the pending exit comes before a return request",
         [](MenuSession& s) {
             s.PendingExit = 4;
             // With both set, one run takes the exit alone. The request stays at 1, which shows
             // that the bar stops after the first rule that applies.
             s.CreditsReturnRequest = 1;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenExit));
             EXPECT_EQ(s.CreditsReturnRequest, 1u);
         }},
        {"the credits' return request",
         [](MenuSession& s) {
             // The return has to open File again. If Credits stayed open, the rule for an open
             // Credits button would lead straight back to the credits on the next run.
             OpenMainMenuButton(kCreditsButton);
             s.CreditsReturnRequest = 1;
             s.OverviewPage = 2;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenMainMenu));
             EXPECT_TRUE(MainMenuButtons.Open[kFileButton]);
             EXPECT_FALSE(MainMenuButtons.Open[kCreditsButton]);
             EXPECT_EQ(s.CreditsReturnRequest, 0u);
             EXPECT_EQ(s.OverviewPage, 0);
         }},
        {"the vehicle list's return request",
         [](MenuSession& s) {
             OpenMainMenuButton(kVehiclesButton);
             s.VehicleListReturnRequest = 1;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenMainMenu));
             EXPECT_TRUE(MainMenuButtons.Open[kFileButton]);
             EXPECT_EQ(s.VehicleListReturnRequest, 0u);
         }},
        {"the Top Ten's return request",
         [](MenuSession& s) {
             OpenMainMenuButton(kTopTenButton);
             s.TopTenReturnRequest = 1;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenMainMenu));
             EXPECT_TRUE(MainMenuButtons.Open[kFileButton]);
             EXPECT_EQ(s.TopTenReturnRequest, 0u);
         }},
        {"a return request waits while a page is shown",
         [](MenuSession& s) {
             s.MenuScreen = ScreenCredits;
             OpenMainMenuButton(kCreditsButton);
             // The request is kept, not dropped, until the main menu is the current screen.
             s.CreditsReturnRequest = 1;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenCredits));
             EXPECT_EQ(s.CreditsReturnRequest, 1u);
         }},
        {"credits open",
         [](MenuSession& s) {
             OpenMainMenuButton(kCreditsButton);
             // The fades start at a visible value so that the check can tell a reset from fades
             // that were 0 all along.
             for (float& fade : s.ArrowFades) fade = 100.0f;
             s.OverviewPage = 1;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenCredits));
             EXPECT_EQ(s.DoorState, DoorsOpening);
             EXPECT_EQ(s.OverviewPage, 0);
             for (float fade : s.ArrowFades) EXPECT_EQ(fade, 0.0f);
         }},
        {"credits open while the doors still move",
         [](MenuSession& s) {
             OpenMainMenuButton(kCreditsButton);
             // An open button starts its page only with the doors still, so a page cannot begin
             // while the last one is being covered.
             s.DoorState = DoorsClosing;
         },
         [](const MenuSession& s) { EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenMainMenu)); }},
        {"vehicles open",
         [](MenuSession& s) {
             OpenMainMenuButton(kVehiclesButton);
             s.ArrowFades[ArrowFadeVehicleListLeft] = 100.0f;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenVehicleList));
             EXPECT_EQ(s.DoorState, DoorsOpening);
             EXPECT_EQ(s.ArrowFades[ArrowFadeVehicleListLeft], 0.0f);
         }},
        {"vehicles open with a vehicle chosen",
         [](MenuSession& s) {
             OpenMainMenuButton(kVehiclesButton);
             // The chosen flag turns the same button towards the vehicle file instead of the list.
             // The bar clears it as it acts, so the next press of Vehicles leads to the list
             // again.
             s.VehicleFileChosen = 1;
             s.VehicleFileTab = 2;
             s.ArrowFades[ArrowFadeVehicleRight] = 100.0f;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenVehicleFile));
             EXPECT_EQ(s.DoorState, DoorsOpening);
             EXPECT_EQ(s.VehicleFileChosen, 0u);
             EXPECT_EQ(s.VehicleFileTab, 0u);
             EXPECT_EQ(s.ArrowFades[ArrowFadeVehicleRight], 0.0f);
         }},
        {"play open with mission 1",
         [](MenuSession&) {
             OpenMainMenuButton(kPlayButton);
             // The mission decides where Play leads. Mission 1 goes to the new-game chooser with
             // the doors left shut and the wait set; mission 3 below goes to the battle's start
             // page and opens the doors.
             LevelHandOver.mission = 1;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenNewGame));
             EXPECT_EQ(s.NewGameWait, 1);
             EXPECT_EQ(s.DoorState, DoorsStill);
         }},
        {"play open with mission 3",
         [](MenuSession&) {
             OpenMainMenuButton(kPlayButton);
             LevelHandOver.mission = 3;
         },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenStartBattle));
             EXPECT_EQ(s.DoorState, DoorsOpening);
         }},
        {"Top Ten open", [](MenuSession&) { OpenMainMenuButton(kTopTenButton); },
         [](const MenuSession& s) {
             EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenTopTen));
             EXPECT_EQ(s.DoorState, DoorsOpening);
         }},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowMainMenu();
        MenuSession& s = *session;
        // ShowMainMenu sets only the screen, the buttons and the machine's offsets, so what a
        // former row left behind is cleared here. The row with the waiting request, for example,
        // ends with CreditsReturnRequest at 1, which would act in the next row ahead of the open
        // Credits button.
        s.PendingExit = -1;
        s.DoorState = DoorsStill;
        s.CreditsReturnRequest = s.VehicleListReturnRequest = s.TopTenReturnRequest = 0;
        s.VehicleFileChosen = 0;
        s.NewGameWait = 0;
        // The mission lies in a global and not in the session, so it needs its own reset. It comes
        // before set, which may choose a mission.
        LevelHandOver = LevelHandOverValues{};
        c.set(s);
        RunMainMenuBar(s);
        c.check(s);
    }
}

TEST_F(MainMenuBar, AClickOpensTheButtonWithItsSoundAndResetsThePages) {
    // Every value that the click resets is first moved off its start value, so that the checks
    // below can fail.
    session->OverviewPage = 2;
    session->CreditsScroll = 0.5f;
    session->VehicleFileTab = 1;
    session->SchematicShown = 1;
    session->PageTextMarkers[MarkerVehicleSheet] = 3;
    session->PageTextMarkers[MarkerHelpPage] = 2;
    At(places::kOptions);
    PressLeft();
    RunMainMenuBar(*session);
    EXPECT_TRUE(Open(kOptionsButton));
    EXPECT_FALSE(Open(kFileButton));
    EXPECT_TRUE(SamplePlaying(MenuSampleMainButton));
    EXPECT_EQ(session->DoorState, DoorsStill) << "on the main menu the doors stay shut";
    EXPECT_EQ(session->OverviewPage, 0);
    EXPECT_EQ(session->CreditsScroll, 0.0f);
    EXPECT_EQ(session->VehicleFileTab, 0u);
    EXPECT_EQ(session->SchematicShown, 0);
    EXPECT_EQ(session->PageTextMarkers[MarkerVehicleSheet], -1);
    EXPECT_EQ(session->PageTextMarkers[MarkerHelpPage], -1);

    // From a page the doors close first; Exit marks the exit as pending.
    session->MenuScreen = ScreenAudioOptions;
    // The left button is still down from the press above, and the bar acts on it at the new place
    // without a fresh press. The drop-downs differ: they have a latch that lets a held press act
    // once.
    At(places::kExit);
    RunMainMenuBar(*session);
    EXPECT_TRUE(Open(kExitButton));
    EXPECT_EQ(session->DoorState, DoorsClosing);
    // The exit is only noted while the page is up. The exit screen comes from the bar's first
    // rule, once the doors are still.
    EXPECT_EQ(session->PendingExit, 4);
    EXPECT_EQ(session->MenuScreen, static_cast<uint32_t>(ScreenAudioOptions));
}

// The run that takes the click also applies the rule for the button it opened, so the screen has
// changed after a single call.
TEST_F(MainMenuBar, TheButtonsWithoutAMenuActAtOnceOnTheMainMenu) {
    struct ButtonCase {
        Place place;
        uint32_t screen;
    };
    const ButtonCase cases[] = {{places::kCredits, ScreenCredits},
                                {places::kVehicles, ScreenVehicleList},
                                {places::kTopTen, ScreenTopTen},
                                {places::kPlay, ScreenStartBattle}};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.screen);
        ShowMainMenu();
        // The row before left the doors opening, and with moving doors the bar ignores clicks.
        session->DoorState = DoorsStill;
        // Play depends on the mission: with 1 it would lead to the new-game chooser instead of the
        // start page.
        LevelHandOver.mission = 2;
        At(c.place);
        PressLeft();
        RunMainMenuBar(*session);
        ReleaseLeft();
        EXPECT_EQ(Screen(), c.screen);
    }
}

TEST_F(MainMenuBar, ClicksDoNothingOnTheNewGameScreenBeforeTheArrivalOrWhileTheDoorsMove) {
    struct ClickCase {
        const char* what;
        std::function<void(MenuSession&)> set;
    };
    const ClickCase cases[] = {
        {"the new-game screen", [](MenuSession& s) { s.MenuScreen = ScreenNewGame; }},
        {"before button 0 is visible", [](MenuSession&) { MainMenuButtons.Visible[kFileButton] = 0; }},
        {"while the doors open", [](MenuSession& s) {
             s.MenuScreen = ScreenAudioOptions;
             s.DoorState = DoorsOpening;
         }}};
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowMainMenu();
        // Silences what an earlier row or the menu has started, so that the count of 0 at the end
        // speaks of this click alone.
        StopAllChannels();
        c.set(*session);
        // Read after set, because two of the rows change the screen themselves.
        const uint32_t screen = Screen();
        At(places::kOptions);
        PressLeft();
        RunMainMenuBar(*session);
        ReleaseLeft();
        EXPECT_FALSE(Open(kOptionsButton));
        EXPECT_TRUE(Open(kFileButton));
        EXPECT_EQ(Screen(), screen);
        EXPECT_EQ(PlayingChannels(), 0);
    }
}

// The same start as the bar's fixture, but these tests call the drop-down's handler and its action
// directly, so no bar rule runs unless a test asks for it.
class MainMenuDropDown : public MenuMachineTest {
protected:
    void SetUp() override {
        MenuMachineTest::SetUp();
        ShowMainMenu();
        At(places::kNowhere);
    }
};

TEST_F(MainMenuDropDown, TheHoveredItemIsTheUpperOneThatHoldsThePointer) {
    struct HoverCase {
        float x, y;
        int32_t item;
    };
    // The top of the File menu's first item and the distance from one item to the next, as
    // fractions of the screen height. An item is 0.0604 high, more than the step, so neighbours
    // share a strip of 0.0062. Item 1 covers 0.4125 to 0.4729 and item 2 starts at 0.4667, so
    // 0.4700 lies in both and the lower index wins.
    const float first = 0.3583f, step = 0.0542f;
    const HoverCase cases[] = {
        {0.5f, first + 0.03f, 0},
        {0.5f, first + step + 0.03f, 1},
        {0.5f, first + 2 * step + 0.03f, 2},
        {0.5f, first + 3 * step + 0.03f, 3},
        {0.5f, first + 4 * step + 0.03f, 4},
        {0.5f, 0.4700f, 1},  // items 1 and 2 overlap here
        {0.5f, first - 0.001f, -1},
        {0.5f, first + 4 * step + 0.0604f + 0.001f, -1},
        {0.2718f, 0.4f, 0},
        {0.2718f + 0.4515f, 0.4f, 0},
        {0.2700f, 0.4f, -1},
        {0.7240f, 0.4f, -1},
    };
    // The sideways edges both count as inside: the items run from 0.2718 to 0.2718 + 0.4515 =
    // 0.7233, so 0.2700 and 0.7240 just miss.
    for (const HoverCase& c : cases) EXPECT_EQ(FindMainMenuItem(kFileButton, c.x, c.y), c.item) << c.x << ", " << c.y;
    EXPECT_EQ(FindMainMenuItem(kCreditsButton, 0.5f, 0.45f), -1) << "no drop-down";
    // The index one past the table must give -1 as well, not a read beyond its end.
    EXPECT_EQ(FindMainMenuItem(kMainMenuButtonRoom, 0.5f, 0.45f), -1);

    // The handler keeps what it found for the drawing.
    At(places::kNewGame);
    // The place is y = 266.5 / 480 = 0.555, which lies in item 3, from 0.5209 to 0.5813.
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(MainMenuButtons.HoveredItem[kFileButton], 3);
    At(places::kNowhere);
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(MainMenuButtons.HoveredItem[kFileButton], -1);
}

TEST_F(MainMenuDropDown, AHeldPressActsOnceAndOneBesideTheItemsActsOnNone) {
    At(places::kLoad);
    PressLeft();
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenLoadGame));
    EXPECT_EQ(session->DoorState, DoorsOpening);
    // The screen and doors are put back while the button stays down. Five more runs over the same
    // item must then leave them alone, as the latch is set.
    session->MenuScreen = ScreenMainMenu;
    session->DoorState = DoorsStill;
    for (int frame = 0; frame < 5; ++frame) RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu)) << "acted again while held";
    ReleaseLeft();
    // The latch falls only when the handler runs with the button up. Without this call the next
    // press would count as the old one still held.
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(MainMenuButtons.DropDownLatch, 0);
    PressLeft();
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenLoadGame));

    session->MenuScreen = ScreenMainMenu;
    session->DoorState = DoorsStill;
    ReleaseLeft();
    RunMainMenuDropDown(*session, kFileButton);
    At(places::kNowhere);
    // A press beside the items sets the latch too, though it acts on nothing. Sliding onto Save
    // with the button down then finds the item, so the hover becomes 1, but does not choose it.
    PressLeft();
    RunMainMenuDropDown(*session, kFileButton);
    At(places::kSave);
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_EQ(MainMenuButtons.HoveredItem[kFileButton], 1);
}

TEST_F(MainMenuDropDown, EveryItemDoesWhatItsTableSays) {
    // What one item must leave behind: the screen, the doors and the one text marker set back to
    // -1. The action is called directly, so neither the pointer nor the latch plays a part.
    struct ItemCase {
        uint32_t button;
        int32_t item;
        uint32_t screen;
        uint32_t door_state;
        int32_t marker;  // the page-text marker that reloads, or -1 none
    };
    // Continue and New game keep the doors still, while the items that lead to a page start them
    // opening. The last two rows name no item, one by -1 and one past the four of Options, and
    // must change nothing.
    const ItemCase cases[] = {
        {kFileButton, 0, ScreenLoadGame, DoorsOpening, -1},
        {kFileButton, 1, ScreenSaveGame, DoorsOpening, -1},
        {kFileButton, 2, ScreenStartBattle, DoorsStill, -1},
        {kFileButton, 3, ScreenNewGame, DoorsStill, -1},
        {kOptionsButton, 0, ScreenVideoOptions, DoorsOpening, MarkerVideoPage},
        {kOptionsButton, 1, ScreenAudioOptions, DoorsOpening, MarkerAudioPage},
        {kOptionsButton, 2, ScreenGameOptions, DoorsOpening, MarkerGamePage},
        {kOptionsButton, 3, ScreenControlOptions, DoorsOpening, MarkerControlsPage},
        {kHelpButton, 0, ScreenControlsHelp, DoorsOpening, -1},
        {kHelpButton, 1, ScreenOverview, DoorsOpening, -1},
        {kHelpButton, 2, ScreenInterfaceHelp, DoorsOpening, -1},
        {kFileButton, -1, ScreenMainMenu, DoorsStill, -1},
        {kOptionsButton, 4, ScreenMainMenu, DoorsStill, -1},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << "/" << c.item);
        ShowMainMenu();
        session->DoorState = DoorsStill;
        session->NewGameWait = 0;
        // Start values that differ from what the help items set, so a missing reset shows up:
        // Controls must bring picture 2, Interface picture 0 with its fade at 0.
        session->HelpPicture = 1;
        session->GamePicture = 1;
        session->PictureFade = 99.0f;
        // With all the markers at 0, the loop below can see that the chosen page's marker alone
        // went to -1 and that no other page would read its text again.
        for (int32_t& marker : session->PageTextMarkers) marker = 0;
        RunMainMenuAction(*session, c.button, c.item);
        EXPECT_EQ(Screen(), c.screen);
        EXPECT_EQ(session->DoorState, c.door_state);
        for (int32_t m = 0; m < static_cast<int32_t>(PageTextMarkerCount); ++m) {
            EXPECT_EQ(session->PageTextMarkers[m], m == c.marker ? -1 : 0) << m;
        }
        if (c.screen == ScreenNewGame) {
            EXPECT_EQ(session->NewGameWait, 1);
        }
        if (c.screen == ScreenControlsHelp) {
            EXPECT_EQ(session->HelpPicture, 2u);
        }
        if (c.screen == ScreenInterfaceHelp) {
            EXPECT_EQ(session->GamePicture, 0u);
            EXPECT_EQ(session->PictureFade, 0.0f);
        }
    }
    // A page chosen while the doors move leaves them as they move.
    ShowMainMenu();
    session->DoorState = DoorsClosing;
    RunMainMenuAction(*session, kOptionsButton, 1);
    EXPECT_EQ(session->DoorState, DoorsClosing);
}

// Follows the exit through its three parts: Quit only opens the Exit menu and marks the exit, the
// bar then moves to the exit screen, and the item chosen there decides.
TEST_F(MainMenuDropDown, QuitAsksFirstAndCancelReturnsToTheFileMenu) {
    RunMainMenuAction(*session, kFileButton, 4);
    EXPECT_TRUE(Open(kExitButton));
    EXPECT_EQ(session->PendingExit, 4);
    EXPECT_EQ(session->DoorState, DoorsStill);
    RunMainMenuBar(*session);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenExit));
    RunMainMenuAction(*session, kExitButton, 1);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    // Cancel has to clear the mark as well as the screen. With 4 still pending and the doors
    // still, the bar's first rule would bring the exit screen back at once.
    EXPECT_EQ(session->PendingExit, -1);
    EXPECT_TRUE(Open(kFileButton));
    EXPECT_EQ(session->ExitConfirmed, 0);
    RunMainMenuAction(*session, kExitButton, 0);
    EXPECT_EQ(session->ExitConfirmed, 1);
}

TEST_F(MainMenuDropDown, EscapeOnTheMainMenuOpensTheExitMenuAndTheExitScreenFollows) {
    Arrive();
    SetKey(kEscape, true);
    // The frame that sees Escape marks the exit and opens the Exit menu but stays on the main
    // menu. The bar acts on the mark in the frame after, so it takes two steps to reach the exit
    // screen.
    Step();
    EXPECT_EQ(session->PendingExit, 4);
    EXPECT_TRUE(Open(kExitButton));
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenExit));
    // Escape goes up before the cancel, as it would otherwise still be down when the main menu
    // returns, where it asks for the exit.
    SetKey(kEscape, false);
    Step();
    Click(places::kCancel);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_TRUE(Open(kFileButton));
    EXPECT_EQ(session->PendingExit, -1);
    // A few more frames show that nothing pending brings the exit screen back.
    Step(3);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
}

TEST_F(MainMenuDropDown, EscapeOnAPageLeavesTheDropDownAlone) {
    // Escape is taken up by the drop-down only on the main menu, so on any other screen no exit
    // may be marked, even on the exit screen itself.
    session->MenuScreen = ScreenExit;
    SetKey(kEscape, true);
    RunMainMenuDropDown(*session, kFileButton);
    EXPECT_EQ(session->PendingExit, -1);
    SetKey(kEscape, false);
}

TEST_F(MainMenuDropDown, OpeningAButtonKeepsItsOwnFadeAndClearsTheOthers) {
    MainMenuButtons.PanelFade[kFileButton] = 120.0f;
    MainMenuButtons.PanelFade[kHelpButton] = 80.0f;
    // File is open already, so this call keeps its fade at 120 and the panel does not flicker back
    // to nothing. The fades of the closed buttons go to 0.
    OpenMainMenuButton(kFileButton);
    EXPECT_EQ(MainMenuButtons.PanelFade[kFileButton], 120.0f);
    EXPECT_EQ(MainMenuButtons.PanelFade[kHelpButton], 0.0f);
    MainMenuButtons.PanelFade[kHelpButton] = 80.0f;
    OpenMainMenuButton(kHelpButton);
    EXPECT_EQ(MainMenuButtons.PanelFade[kHelpButton], 0.0f) << "a button opened anew fades in again";
    EXPECT_EQ(MainMenuButtons.PanelFade[kFileButton], 0.0f);
    EXPECT_TRUE(Open(kHelpButton));
    EXPECT_FALSE(Open(kFileButton));
    // An index without a button is ignored: the open menu stays open and nothing is opened in its
    // place.
    OpenMainMenuButton(8);
    EXPECT_TRUE(Open(kHelpButton));
    EXPECT_FALSE(Open(8));
}

TEST_F(MainMenuDropDown, ThePointerIsOverAButtonFromItsLeftAndTopEdgeToItsBottomEdge) {
    // A button whose edges fall on whole pixels of the 640 x 480 screen.
    AddMainMenuButton(9, nullptr, 0.25f, 0.25f, 0.25f, 0.25f, {}, {});
    struct EdgeCase {
        int x, y;
        bool over;
    };
    // The button covers x from 160 up to but not including 320, and y from 120 to 240 with both
    // ends included. So 319 is over it and 320 is not, while 240 is over it and 241 is not.
    const EdgeCase cases[] = {{160, 180, true},  {159, 180, false}, {319, 180, true},  {320, 180, false},
                              {200, 120, true},  {200, 119, false}, {200, 240, true},  {200, 241, false},
                              {-5, 180, false},  {700, 600, false}};
    for (const EdgeCase& c : cases) {
        // The message goes straight to the window procedure, as it carries whole pixels and places
        // outside the window. A negative x travels in the low word, where -5 is 0xFFFB and has to
        // be read as signed.
        MainWindowProc(MainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(IsPointerOverMainMenuButton(9), c.over) << c.x << ", " << c.y;
    }
    // Two different guards: an index inside the table with no button in it, and the first index
    // past the table.
    EXPECT_FALSE(IsPointerOverMainMenuButton(10)) << "no button";
    EXPECT_FALSE(IsPointerOverMainMenuButton(kMainMenuButtonRoom));
}

class MainMenuDrawn : public MenuMachineTest {
protected:
    // The colour expected where something half transparent lies over something opaque. Each
    // channel goes from under to over by alpha and is rounded: 100 under 200 at 0x88 / 255 = 0.533
    // gives 153.
    static Rgb Blend(uint32_t under, uint32_t over, float alpha) {
        const Rgb a = RgbOf(under), b = RgbOf(over);
        auto mix = [&](int u, int o) { return static_cast<int>(std::lround(u + (o - u) * alpha)); };
        return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
    }
};

TEST_F(MainMenuDrawn, TheFilePanelFadesInAt150ASecond) {
    ShowMainMenu();
    At(places::kNowhere);
    // Above the first item, inside the panel; the left door lies under it.
    const float px = 0.45f, py = 0.3f;
    for (int frame = 1; frame <= 45; ++frame) {
        const Frame drawn = StepDrawn();
        // At 150 a second a frame of 41 ms adds 6.15. The first drawn frame already shows 6.15 and
        // not 0, and the 42nd would reach 258.3 and is held at 255, so frame 45 checks the full
        // panel.
        const float fade = std::fmin(255.0f, 6.15f * static_cast<float>(frame));
        if (frame == 1 || frame == 10 || frame == 20 || frame == 30 || frame == 45) {
            EXPECT_TRUE(Near(drawn.AtFraction(px, py), Blend(menu_art::kLeftDoor, menu_art::kDropDownPanel, fade / 255)))
                << "frame " << frame;
        }
    }
    EXPECT_EQ(MainMenuButtons.PanelFade[kFileButton], 255.0f);
}

TEST_F(MainMenuDrawn, TheHighlightBarLiesOverTheHoveredItem) {
    ShowMainMenu();
    // Starts with the panel faded in, so a single frame is enough to see the bar at its full
    // strength.
    MainMenuButtons.PanelFade[kFileButton] = 255.0f;
    At(places::kContinue);
    const Frame drawn = StepDrawn();
    EXPECT_EQ(MainMenuButtons.HoveredItem[kFileButton], 2);
    // The bar is drawn at 0x88 of 255, a little over half, so the door beneath it still counts in
    // the expected colour.
    const Rgb bar = Blend(menu_art::kLeftDoor, menu_art::kHighlightBar, 0x88 / 255.0f);
    // Inside the panel, where the item rows let the bar show through, left
    // of the label; the rows beside it show the door.
    const float x = 0.31f, first = 0.3583f, step = 0.0542f;
    EXPECT_TRUE(Near(drawn.AtFraction(x, first + 2 * step + 0.03f), bar, 24));
    // The bar on item 2 runs from 0.4667 to 0.5271. This point at 0.4325 lies above it and the
    // next one at 0.5609 below it, both clear of the strips where neighbouring items overlap.
    EXPECT_TRUE(Near(drawn.AtFraction(x, first + step + 0.02f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(drawn.AtFraction(x, first + 3 * step + 0.04f), menu_art::kLeftDoor));
    // The bar lies within the panel: left of it the door shows.
    EXPECT_TRUE(Near(drawn.AtFraction(0.28f, first + 2 * step + 0.03f), menu_art::kLeftDoor));
}

TEST_F(MainMenuDrawn, AfterTheConfirmTheExitPanelGoesAndTheTopButtonsLeaveWithTheFrame) {
    ShowMainMenu();
    // Puts the session straight on the exit screen with its panel faded in, as if Quit had been
    // chosen and the bar had acted.
    session->MenuScreen = ScreenExit;
    session->PendingExit = 4;
    OpenMainMenuButton(kExitButton);
    MainMenuButtons.PanelFade[kExitButton] = 255.0f;
    At(places::kConfirm);
    const Frame asking = StepDrawn();
    const float panel_x = 0.3f, panel_y = 0.33f;           // the exit panel's title
    // The Exit menu's first item starts at 0.4125, one step lower than File's 0.3583.
    const float row_x = 0.3f, row_y = 0.4125f + 0.03f;     // the confirm row
    const float button_x = 0.211f, button_y = 0.04f;       // the File button, left of its label
    EXPECT_TRUE(Near(asking.AtFraction(panel_x, panel_y), menu_art::kDropDownPanel));
    EXPECT_TRUE(Near(asking.AtFraction(row_x, row_y), Blend(menu_art::kLeftDoor, menu_art::kHighlightBar, 0x88 / 255.0f), 24));
    EXPECT_TRUE(Near(asking.AtFraction(button_x, button_y), menu_art::kMenuButton));

    PressLeft();
    // This frame takes the press and sets ExitConfirmed. The panel is checked only in the frame
    // after it.
    StepDrawn();  // the confirm
    ReleaseLeft();
    ASSERT_EQ(session->ExitConfirmed, 1);
    // The panel and the bar must be gone at once, without fading out, while the top buttons are
    // still in place.
    const Frame opening = StepDrawn();
    // The doors still cover the middle; no panel and no bar on them.
    EXPECT_TRUE(Near(opening.AtFraction(panel_x, panel_y), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(opening.AtFraction(row_x, row_y), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(opening.AtFraction(button_x, button_y), menu_art::kMenuButton));
    // With the opening frame above this makes 13, as many as doors moving 0.041 a frame need for
    // their 0.5. The frame around the screen has not moved yet; that is what phase 1 begins.
    for (int frame = 0; frame < 12; ++frame) StepDrawn();  // the doors open
    ASSERT_EQ(session->Machine.Phase, 1u);
    const Frame leaving = StepDrawn();
    // The frame has slid up by 0.0328 and the File button with it: its
    // lower part now shows the frame.
    EXPECT_NEAR(session->Machine.FrameInset, 0.2f - 0.0328f, 1e-4f);
    EXPECT_TRUE(Near(leaving.AtFraction(button_x, 0.008f), menu_art::kMenuButton));
    EXPECT_TRUE(Near(leaving.AtFraction(button_x, button_y), menu_art::kFrameTopLeft));
    EXPECT_TRUE(Near(leaving.AtFraction(0.45f, 0.45f), menu_art::kClosingPicture[0]));
}

// The rectangle that the drop-down panels and the highlight bar take on the
// 640 x 480 screen: x 0.2718 .. 0.7233, y 0.2333 .. 0.7666.
constexpr int kDropDownLeft = 174, kDropDownRight = 463, kDropDownTop = 112, kDropDownBottom = 368;

// The pixels of the drop-down's rectangle that differ between two frames.
int DifferingDropDownPixels(const Frame& a, const Frame& b) {
    // Counts over both end pixels each way, so the rectangle holds 290 x 257 = 74530 pixels. A
    // pixel differs once it is beyond a tolerance of 8, which lets slight rounding in the drawing
    // pass.
    int differing = 0;
    for (int y = kDropDownTop; y <= kDropDownBottom; ++y) {
        for (int x = kDropDownLeft; x <= kDropDownRight; ++x) differing += !Near(a.At(x, y), b.At(x, y), 8);
    }
    return differing;
}

// Pixels of the rectangle that are white: the labels of the option pages.
int WhitePixels(const Frame& frame, float x, float y, float width, float height) {
    // The rectangle comes in fractions and is cut down to whole pixels, without its right and
    // bottom edge. The label at 0.3028 is looked for in x 192 to 325 and y 145 to 163, which is
    // 2546 pixels, of which more than 30 must be white.
    int white = 0;
    for (int py = static_cast<int>(y * 480); py < static_cast<int>((y + height) * 480); ++py) {
        for (int px = static_cast<int>(x * 640); px < static_cast<int>((x + width) * 640); ++px) {
            const Rgb p = frame.At(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
            white += p.r > 220 && p.g > 220 && p.b > 220;
        }
    }
    return white;
}

// The pixel of the page's own drawing at the place, where an open panel
// would lie.
std::function<void(const Frame&)> Shows(std::vector<std::pair<float, float>> spots, uint32_t colour) {
    // The spots and the colour are captured by value, because the returned check runs long after
    // this call and its parameters are gone.
    return [spots, colour](const Frame& frame) {
        for (const auto& [x, y] : spots) EXPECT_TRUE(Near(frame.AtFraction(x, y), colour)) << x << ", " << y;
    };
}

// A row's label, where the Options panel would lie.
std::function<void(const Frame&)> ShowsLabelAt(float top) {
    return [top](const Frame& frame) { EXPECT_GT(WhitePixels(frame, 0.3f, top, 0.21f, 0.04f), 30); };
}

// Every screen that shows the main menu passively shows its own drawing
// where the open button's drop-down would lie, whatever that drop-down's
// fade and hovered item: there the frame is the frame drawn without the bar
// at all. The main menu itself shows its panel and the highlight bar,
// fading in anew when it comes back from a passive screen.
TEST_F(MainMenuDrawn, PassiveScreensShowNothingOfTheOpenDropDown) {
    using menu_art::kGreenSheet;
    // One passive screen, with the button that is open while it shows. Its own drawing is checked
    // as well, since two equal frames could otherwise both be missing the page.
    struct ScreenCase {
        const char* what;
        uint32_t screen;
        uint32_t button;  // the open one: the one that leads to the page, or File
        // Picks a variant of the screen, such as the advanced video page. It is null where the
        // loop's own values will do.
        void (*set)(MenuSession&);
        std::function<void(const Frame&)> own;  // the screen's own drawing
    };
    const ScreenCase cases[] = {
        {"save", ScreenSaveGame, kFileButton, nullptr, Shows({{0.43f, 0.3f}, {0.57f, 0.7f}}, menu_art::kSlotBox)},
        {"load", ScreenLoadGame, kFileButton, nullptr, Shows({{0.43f, 0.3f}, {0.57f, 0.7f}}, menu_art::kSlotBox)},
        {"basic video", ScreenVideoOptions, kOptionsButton, nullptr, ShowsLabelAt(0.277f)},
        {"advanced video", ScreenVideoOptions, kOptionsButton, [](MenuSession& s) { s.AdvancedVideo = 1; },
         ShowsLabelAt(0.257f)},
        {"audio", ScreenAudioOptions, kOptionsButton, nullptr, ShowsLabelAt(0.3028f)},
        {"game", ScreenGameOptions, kOptionsButton, nullptr, ShowsLabelAt(0.3028f)},
        {"mouse", ScreenControlOptions, kOptionsButton, nullptr, ShowsLabelAt(0.3028f)},
        {"keys", ScreenControlOptions, kOptionsButton, [](MenuSession& s) { s.ControlsPage = 1; },
         [](const Frame& frame) { EXPECT_GT(WhitePixels(frame, 0.3f, 0.3f, 0.25f, 0.1f), 100); }},
        {"mouse help", ScreenControlsHelp, kHelpButton, nullptr, Shows({{0.4f, 0.7f}}, kGreenSheet)},
        {"keyboard help", ScreenControlsHelp, kHelpButton, [](MenuSession& s) { s.HelpPicture = 1; },
         Shows({{0.42f, 0.364f}}, menu_art::kKeyboardKeys)},  // the Y key
        {"overview", ScreenOverview, kHelpButton, nullptr, Shows({{0.4f, 0.7f}}, kGreenSheet)},
        {"interface", ScreenInterfaceHelp, kHelpButton, nullptr,
         [](const Frame& frame) {
             Shows({{0.35f, 0.3f}}, menu_art::kInterfaceSky)(frame);
             Shows({{0.6f, 0.7f}}, menu_art::kInterfaceGrass)(frame);
         }},
        // The pages that no drop-down leads to, as they show while their
        // doors close after File was chosen on them.
        {"credits", ScreenCredits, kFileButton, nullptr, Shows({{0.4f, 0.5f}}, menu_art::kSandBackground)},
        {"vehicle list", ScreenVehicleList, kFileButton, nullptr, Shows({{0.5f, 0.45f}}, menu_art::kThumbnailGround)},
        {"vehicle file", ScreenVehicleFile, kFileButton, nullptr, Shows({{0.4f, 0.7f}}, kGreenSheet)},
        {"Top Ten", ScreenTopTen, kFileButton, nullptr, Shows({{0.36f, 0.3f}, {0.65f, 0.45f}}, menu_art::kScoreBoard)},
        // Its two rows show its own ground beside their labels, not the
        // doors behind it.
        {"new-game chooser", ScreenNewGame, kFileButton, nullptr,
         [](const Frame& frame) {
             EXPECT_TRUE(Near(frame.AtFraction(0.33f, 0.545f), menu_art::kDropDownPanel));
             EXPECT_TRUE(Near(frame.AtFraction(0.66f, 0.6f), menu_art::kDropDownPanel));
         }},
    };
    At(places::kNowhere);
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowMainMenu();
        OpenMainMenuButton(c.button);
        // The hardest state for a passive screen: the panel at full strength and an item marked as
        // hovered, though the pointer is elsewhere. Anything of the drop-down that was still drawn
        // would then be plain to see.
        MainMenuButtons.PanelFade[c.button] = 255.0f;
        MainMenuButtons.HoveredItem[c.button] = 1;
        MenuSession& s = *session;
        s.MenuScreen = c.screen;
        s.DoorState = DoorsStill;
        // At 0 the doors stand open, so the page is seen and not the doors, which would cover the
        // middle.
        MenuMachine.PageDoorOffset = 0.0f;  // the doors apart
        s.AdvancedVideo = 0;
        s.ControlsPage = 0;
        s.HelpPicture = 2;
        s.PictureFade = 255.0f;
        s.NewGameWait = 0;
        // Makes the page read its texts afresh, which the undrawn step below does, so both
        // compared frames have their labels.
        for (int32_t& marker : s.PageTextMarkers) marker = -1;
        // Comes after the common values, so that a row's own choice is the one that stays.
        if (c.set) c.set(s);
        Step();  // the page reads its texts
        ASSERT_EQ(Screen(), c.screen);
        // The bare frame draws the same moment of the credits and the model.
        const float scroll = s.CreditsScroll;
        const uint32_t viewer_clock = VehicleFiles.ViewerClock;
        const Frame shown = StepDrawn();
        // Hiding all the buttons takes the whole bar away for the second frame. ShowMainMenu makes
        // them visible again for the next row.
        for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) MainMenuButtons.Visible[b] = 0;
        // The drawn frame moved the scroll and the clock on. Both go back to where they were, or
        // the text and the turning model would differ for reasons that have nothing to do with the
        // drop-down.
        s.CreditsScroll = scroll;
        VehicleFiles.ViewerClock = viewer_clock;
        const Frame bare = StepDrawn();
        EXPECT_EQ(DifferingDropDownPixels(shown, bare), 0);
        c.own(shown);
        // The passive screen has set the fade to 0, and not merely left the panel out. That is why
        // the panel starts from nothing when the main menu comes back.
        EXPECT_EQ(MainMenuButtons.PanelFade[c.button], 0.0f);
    }

    // Back on the main menu from the audio page, the Options panel fades in
    // from nothing, and once faded in shows over the doors with the bar on
    // the hovered item.
    SCOPED_TRACE("the main menu");
    ShowMainMenu();
    OpenMainMenuButton(kOptionsButton);
    MainMenuButtons.PanelFade[kOptionsButton] = 255.0f;
    session->MenuScreen = ScreenAudioOptions;
    // One frame on the audio page is enough to drop the fade from 255 to 0.
    Step();
    session->MenuScreen = ScreenMainMenu;
    At(places::kAudio);
    Step();
    // The first frame back on the main menu adds a single step, 41 x 0.15 = 6.15. A value near 255
    // would mean that the audio page had kept the fade.
    EXPECT_NEAR(MainMenuButtons.PanelFade[kOptionsButton], 41 * 0.15f, 1e-3f);
    MainMenuButtons.PanelFade[kOptionsButton] = 255.0f;
    const Frame shown = StepDrawn();
    EXPECT_EQ(MainMenuButtons.HoveredItem[kOptionsButton], 1);
    EXPECT_TRUE(Near(shown.AtFraction(0.45f, 0.3f), menu_art::kDropDownPanel));
    // Options starts at 0.4125, so its item 1 has its top at 0.4667. The pointer at Audio is at
    // 240.5 / 480 = 0.501, inside that item.
    const float bar_top = 0.4125f + 0.0542f;
    EXPECT_TRUE(Near(shown.AtFraction(0.31f, bar_top + 0.03f),
                     Blend(menu_art::kLeftDoor, menu_art::kHighlightBar, 0x88 / 255.0f), 24));
    for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) MainMenuButtons.Visible[b] = 0;
    const Frame bare = StepDrawn();
    // The counterpart to the zeros above: on the main menu, hiding the bar must change over 30000
    // of the 74530 pixels. It proves that the comparison does notice a panel when there is one.
    EXPECT_GT(DifferingDropDownPixels(shown, bare), 30000);
}

}  // namespace
