// The menus on the real headless device: the modes it offers, the session's
// start values, the page doors, and the globals a fresh process starts with.
#include <gtest/gtest.h>

#include "MenuArtColours.h"
#include "engine/display/DisplayDevice.h"
#include "frontend/FrontEndMain.h"
#include "frontend/menu/MainMenuButtons.h"
#include "frontend/pages/CreditsText.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/OptionRows.h"
#include "frontend/widgets/PageButtons.h"
#include "frontend/widgets/TextPages.h"

namespace {

using namespace front_end_test;

class MenuFrame : public FrontEndTest {};

TEST_F(MenuFrame, TheHeadlessDeviceOffersEveryMenuMode) {
    for (uint32_t i = 0; i < kMenuResolutionCount; ++i) {
        for (uint32_t j = 0; j < kMenuDepthCount; ++j) EXPECT_EQ(FrontEnd.DisplayModeTable[i][j], 1) << i << j;
    }
    // Each test frame counts as 41 ms. The door test below rests on this figure, as 41 ms at one
    // screen a second is 0.041 a frame.
    EXPECT_EQ(TheDisplay.min_frame_time, 41u);
    EXPECT_EQ(TheDisplay.bits_per_pixel, 16u);
}

TEST_F(MenuFrame, ASessionStartsFromItsStartValues) {
    MakeSession();
    const MenuSession& s = *session;
    EXPECT_EQ(s.DisplayWidth, 640);
    EXPECT_EQ(s.DisplayHeight, 480);
    // A marker at -1 means that the page has still to read its text, so a new session loads each
    // page's text on its first visit.
    for (int32_t marker : s.PageTextMarkers) EXPECT_EQ(marker, -1);
    EXPECT_EQ(s.SelectedKeyRow, -1);
    // No exit is pending at -1. Quit and Escape set 4, so 0 would not do as the empty value.
    EXPECT_EQ(s.PendingExit, -1);
    EXPECT_EQ(s.HelpPicture, 2u);
    EXPECT_EQ(s.KeyPageCount, 2);
    EXPECT_EQ(s.OverviewPageCount, 4);
    EXPECT_EQ(s.VehicleCount, 25);
    EXPECT_EQ(s.DoorState, DoorsStill);
    EXPECT_EQ(s.ExitConfirmed, 0);
    EXPECT_EQ(s.CreditsScroll, 0.0f);
    EXPECT_EQ(s.MenuScreen, static_cast<uint32_t>(ScreenMenuArrival));  // no "intro" on this command line
    EXPECT_EQ(s.MenuResult, 0);
    // Making the session has joined the two halves into the one global text, which is empty after
    // a reset.
    EXPECT_EQ(CreditsText, std::string(CreditsFirstHalf) + CreditsSecondHalf);
}

TEST_F(MenuFrame, ThePageDoorsOpenAndCloseAtOneScreenASecond) {
    MakeSession();
    session->MenuScreen = ScreenAudioOptions;
    session->DoorState = DoorsOpening;
    // One page frame in the order the test relies on: the background goes down first, then the
    // doors move.
    auto page = [&] {
        return RunFrame([&] {
            session->DrawBackground();
            session->UpdateDoors();
        });
    };
    // The offset falls by 0.041 a frame from 0.5, so twelve frames leave 0.008. The thirteenth
    // would reach -0.033 and is held at exactly 0, which also ends the movement.
    for (int frame = 0; frame < 12; ++frame) page();
    EXPECT_NEAR(MenuMachine.PageDoorOffset, 0.5f - 12 * 0.041f, 1e-5f);
    EXPECT_EQ(session->DoorState, DoorsOpening);
    const Frame open = page();
    EXPECT_EQ(MenuMachine.PageDoorOffset, 0.0f);
    EXPECT_EQ(session->DoorState, DoorsStill);
    EXPECT_TRUE(Near(open.AtFraction(0.5f, 0.5f), menu_art::kSandBackground));
    EXPECT_TRUE(Near(open.AtFraction(0.005f, 0.5f), menu_art::kFrameLeft));  // the frame at rest
    // With the doors at rest a further frame must leave the page up. Only the end of a closing
    // leads back to the main menu.
    page();
    EXPECT_EQ(session->MenuScreen, static_cast<uint32_t>(ScreenAudioOptions));

    session->DoorState = DoorsClosing;
    // Twelve closing frames reach 0.492 and the page is still the current screen. The thirteenth
    // is held at 0.5 and changes the screen in the same frame, so the menu never appears before
    // the doors have met.
    for (int frame = 0; frame < 12; ++frame) page();
    EXPECT_EQ(session->MenuScreen, static_cast<uint32_t>(ScreenAudioOptions));
    const Frame shut = page();
    EXPECT_EQ(MenuMachine.PageDoorOffset, 0.5f);
    EXPECT_EQ(session->DoorState, DoorsStill);
    EXPECT_EQ(session->MenuScreen, static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_TRUE(Near(shut.AtFraction(0.45f, 0.7f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(shut.AtFraction(0.55f, 0.7f), menu_art::kRightDoor));
}

// Each global first gets a value that differs from its start value, so a check can pass only if
// the reset wrote it. Filling with zeros would not be enough: the door offset goes back to 0.5,
// which is shut, and the marked row to -1.
TEST(FrontEndGlobals, AResetGivesWhatAFreshProcessStartsWith) {
    FrontEnd.ScreenWidth = 800;
    FrontEnd.DisplayModeTable[2][1] = 1;
    FrontEnd.FrontEndExit = 1;
    MenuMachine.PageDoorOffset = 0.1f;
    MenuMachine.MenuButtonOnArrival = 7;
    AddMainMenuButton(3, nullptr, 0, 0, 1, 1, {}, {});
    MainMenuButtons.DropDownLatch = 1;
    PageTexts.PageText[0] = 'x';
    PageTexts.KeyPageLines[12][0] = 'y';
    PageButtonLatch.LeftButton = 1;
    OptionRowState.MarkedRow = 2;
    JoinCreditsText();
    ResetAllFrontEndGlobals();
    EXPECT_EQ(FrontEnd.ScreenWidth, 0);
    EXPECT_EQ(FrontEnd.DisplayModeTable[2][1], 0);
    EXPECT_EQ(FrontEnd.FrontEndExit, 0);
    EXPECT_EQ(MenuMachine.PageDoorOffset, 0.5f);
    EXPECT_EQ(MenuMachine.MenuButtonOnArrival, 0u);
    EXPECT_FALSE(MainMenuButtons.Buttons[3]);
    EXPECT_EQ(MainMenuButtons.Exists[3], 0);
    EXPECT_EQ(MainMenuButtons.DropDownLatch, 0);
    EXPECT_EQ(PageTexts.PageText[0], '\0');
    EXPECT_EQ(PageTexts.KeyPageLines[12][0], '\0');
    EXPECT_EQ(PageButtonLatch.LeftButton, 0);
    EXPECT_EQ(OptionRowState.MarkedRow, -1);
    EXPECT_TRUE(CreditsText.empty());
}

}  // namespace
