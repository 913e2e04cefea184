// The page-button bar driven by the mouse and Escape as a player's input
// arrives: hover, press and latch, the sound, the actions of the ids, and
// Escape on the screens that leave with a return request.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <tuple>

#include "MenuArtColours.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/PageButtons.h"

namespace {

using namespace front_end_test;

// The number SetKey takes for Escape throughout these tests.
constexpr uint8_t kEscape = 1;

// Each test sets up the session, queues mouse or key input, then runs the bar for single frames
// and reads the outcome from the session, the playing channels or the drawn frame. One session
// lives through a whole test, so its loops must put back what an earlier step changed.
class PageButtons : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        MakeSession();
    }
    // A point well inside the slot's button, away from its label.
    static std::pair<float, float> InSlot(int slot) {
        // The point follows the slot table, so the tests that use it move with the layout.
        const PageButtonSlot& s = PageButtonSlots[slot];
        return {s.x + 0.02f, s.y + s.height * 0.5f};
    }
    // One call is one frame. The ids go by slot, slot 0 first, and -1 leaves a slot empty: {-1,
    // -1, 16, 5} puts id 5 in slot 3.
    Frame Bar(const std::array<int32_t, 4>& ids) {
        return RunFrame([&] { session->HandlePageButtons(ids.data()); });
    }
};

TEST_F(PageButtons, APressActsOnceWhileHeldAndAgainAfterARelease) {
    session->MenuScreen = ScreenAudioOptions;
    const std::array<int32_t, 4> ids = {-1, -1, 16, 5};
    auto [x, y] = InSlot(3);
    MoveTo(x, y);
    const Frame hovered = Bar(ids);
    EXPECT_TRUE(Near(hovered.AtFraction(x, y), menu_art::kPageButtonHover));
    EXPECT_EQ(session->DoorState, DoorsStill);

    PressLeft();
    Bar(ids);
    // The press itself acts, in the frame that sees it; no release is needed.
    EXPECT_EQ(session->DoorState, DoorsClosing);
    EXPECT_EQ(PlayingChannels(), 1);
    // Put the doors and the sound back by hand. Otherwise the closing state and the channel left
    // from the first press would look like a second action in the checks below.
    session->DoorState = DoorsStill;
    StopAllChannels();
    for (int frame = 0; frame < 9; ++frame) Bar(ids);
    EXPECT_EQ(session->DoorState, DoorsStill) << "acted again while held";
    EXPECT_EQ(PlayingChannels(), 0);

    ReleaseLeft();
    // The bar needs a frame with the button up to open its latch; without it the next press would
    // count as the old one still held.
    Bar(ids);
    PressLeft();
    Bar(ids);
    EXPECT_EQ(session->DoorState, DoorsClosing);
    EXPECT_EQ(PlayingChannels(), 1);
}

TEST_F(PageButtons, OnlyAPointerStrictlyInsideHoversOrActs) {
    session->MenuScreen = ScreenAudioOptions;
    const std::array<int32_t, 4> ids = {-1, -1, 16, 5};
    const PageButtonSlot& slot = PageButtonSlots[3];
    // The pixel column on the slot's left edge lies on it, not inside.
    MoveTo(372.0f / 640.0f, slot.y + 0.03f);
    // The button goes down with the pointer on the edge, so this one frame checks both the hover
    // and the action.
    PressLeft();
    const Frame frame = Bar(ids);
    EXPECT_EQ(session->DoorState, DoorsStill);
    EXPECT_EQ(PlayingChannels(), 0);
    // The colour is read 0.02 inside the button, not under the pointer, so a hover would show
    // here.
    EXPECT_TRUE(Near(frame.AtFraction(slot.x + 0.02f, slot.y + 0.03f), menu_art::kPageButton));
    // An empty slot shows no tab (an upper slot's plate is clear) and does
    // nothing.
    ReleaseLeft();
    // A frame with the button up, so that the next press is a new one. Otherwise the latch alone
    // could keep the empty slot quiet and the check would prove nothing about it.
    Bar(ids);
    auto [x, y] = InSlot(0);
    MoveTo(x, y);
    PressLeft();
    const Frame empty = Bar(ids);
    EXPECT_TRUE(IsBlack(empty.AtFraction(x, y)));
    EXPECT_EQ(PlayingChannels(), 0);
}

TEST_F(PageButtons, AKeyRowWaitingForItsKeyTakesTheClicksAndEscape) {
    session->MenuScreen = ScreenControlOptions;
    session->ControlsPage = 1;
    // A selected row, here 3, is what makes the bar hold back; -1 means that no row is waiting.
    session->SelectedKeyRow = 3;
    const std::array<int32_t, 4> ids = {8, -1, 16, 5};
    auto [x, y] = InSlot(3);
    MoveTo(x, y);
    PressLeft();
    const Frame frame = Bar(ids);
    EXPECT_TRUE(Near(frame.AtFraction(x, y), menu_art::kPageButton)) << "no hover";
    EXPECT_EQ(session->DoorState, DoorsStill);
    EXPECT_EQ(PlayingChannels(), 0);
    ReleaseLeft();
    SetKey(kEscape, true);
    Bar(ids);
    // The first Escape only ends the wait for a key. The doors stay still, so the page is not left
    // by the same press.
    EXPECT_EQ(session->SelectedKeyRow, -1);
    EXPECT_EQ(session->DoorState, DoorsStill);
    Bar(ids);  // still held: the latch holds it
    EXPECT_EQ(session->DoorState, DoorsStill);
    SetKey(kEscape, false);
    // A frame with the key up opens the latch. With no row waiting any more, the next Escape
    // leaves the page.
    Bar(ids);
    SetKey(kEscape, true);
    Bar(ids);
    EXPECT_EQ(session->DoorState, DoorsClosing);
}

TEST_F(PageButtons, EscapeLeavesThePageWithItsReturnRequest) {
    struct EscapeCase {
        MenuScreenId screen;
        // A pointer to the session's member, so that one loop can check a different request for
        // each screen; null where the screen has none to check.
        uint32_t MenuSession::*request;
    };
    const EscapeCase cases[] = {
        {ScreenCredits, &MenuSession::CreditsReturnRequest},
        {ScreenVehicleList, &MenuSession::VehicleListReturnRequest},
        {ScreenTopTen, &MenuSession::TopTenReturnRequest},
        {ScreenOverview, nullptr},
    };
    const std::array<int32_t, 4> ids = {-1, -1, -1, 5};
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.screen);
        session->MenuScreen = c.screen;
        session->DoorState = DoorsStill;
        // Cleared for each case, so that a 1 found below was set by this case's Escape.
        session->CreditsReturnRequest = session->VehicleListReturnRequest = session->TopTenReturnRequest = 0;
        // The page and the scroll start away from zero, so that a reset shows: Credits takes them
        // to 0 and 0, the Top Ten only the page to 0, and the other two screens keep 2 and 0.5.
        session->OverviewPage = 2;
        session->CreditsScroll = 0.5f;
        SetKey(kEscape, true);
        Bar(ids);
        EXPECT_EQ(session->DoorState, DoorsClosing);
        if (c.request) {
            EXPECT_EQ((*session).*c.request, 1u);
        }
        EXPECT_EQ(session->OverviewPage, c.screen == ScreenCredits || c.screen == ScreenTopTen ? 0 : 2);
        EXPECT_EQ(session->CreditsScroll, c.screen == ScreenCredits ? 0.0f : 0.5f);
        // Held: once only.
        session->DoorState = DoorsStill;
        // Cleared by hand while the key is still down; a second action would set it to 1 again.
        if (c.request) (*session).*c.request = 0;
        Bar(ids);
        EXPECT_EQ(session->DoorState, DoorsStill);
        if (c.request) {
            EXPECT_EQ((*session).*c.request, 0u);
        }
        SetKey(kEscape, false);
        // The next case needs a fresh press, so the latch must see the key up first.
        Bar(ids);
    }
}

TEST_F(PageButtons, EscapeOnTheTopTenIsItsBackButton) {
    // Button 5 there, then Escape there, from the same state.
    const std::array<int32_t, 4> ids = {-1, -1, 0, 5};
    // The members compared between the two ways out, taken as one value so that a single check
    // covers them.
    auto state = [&] {
        return std::tuple{session->DoorState, session->TopTenReturnRequest, session->OverviewPage,
                          session->CreditsScroll};
    };
    // Run before each way out. The page and the scroll start off zero, so that a reset made by
    // only one of the two would show.
    auto arrange = [&] {
        session->MenuScreen = ScreenTopTen;
        session->DoorState = DoorsStill;
        session->TopTenReturnRequest = 0;
        session->OverviewPage = 1;
        session->CreditsScroll = 0.25f;
    };
    arrange();
    auto [x, y] = InSlot(3);
    MoveTo(x, y);
    PressLeft();
    Bar(ids);
    const auto by_button = state();
    ReleaseLeft();
    MoveTo(0.5f, 0.5f);
    // Uses up the release with the pointer off the button before the state is arranged again, so
    // that nothing of the click reaches the Escape frame.
    Bar(ids);
    arrange();
    SetKey(kEscape, true);
    Bar(ids);
    EXPECT_EQ(state(), by_button);
    // The comparison alone would also pass if neither way did anything; this shows that the
    // request was made.
    EXPECT_EQ(session->TopTenReturnRequest, 1u);
}

TEST_F(PageButtons, EachIdSetsItsMembers) {
    struct IdCase {
        int32_t id;
        MenuScreenId screen;
        // Runs after the common start values are set, so a case gives only what must differ from
        // them.
        std::function<void(MenuSession&)> arrange;
        std::function<void(const MenuSession&)> check;
    };
    const IdCase cases[] = {
        {2, ScreenSaveGame, [](MenuSession&) {}, [](const MenuSession& s) { EXPECT_EQ(s.DoorState, DoorsClosing); }},
        {5, ScreenControlsHelp, [](MenuSession& s) { s.OverviewPage = 3; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.DoorState, DoorsClosing);
             EXPECT_EQ(s.OverviewPage, 0);
             EXPECT_EQ(s.PageTextMarkers[MarkerHelpPage], -1);
         }},
        {5, ScreenCredits, [](MenuSession& s) { s.CreditsScroll = 0.3f; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.CreditsReturnRequest, 1u);
             EXPECT_EQ(s.CreditsScroll, 0.0f);
         }},
        {5, ScreenVehicleList, [](MenuSession&) {},
         [](const MenuSession& s) { EXPECT_EQ(s.VehicleListReturnRequest, 1u); }},
        {5, ScreenVehicleFile, [](MenuSession& s) { s.VehicleFileTab = 2, s.SchematicShown = 1; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.VehicleFileTab, 0u);
             EXPECT_EQ(s.SchematicShown, 0);
             EXPECT_EQ(s.PageTextMarkers[MarkerVehicleSheet], -1);
         }},
        {5, ScreenTopTen, [](MenuSession&) {}, [](const MenuSession& s) { EXPECT_EQ(s.TopTenReturnRequest, 1u); }},
        {6, ScreenControlOptions, [](MenuSession&) {},
         [](const MenuSession& s) {
             // The same id depends on the screen: 6 takes the page from 0 to 1 here, but leaves it
             // at 0 on the controls help.
             EXPECT_EQ(s.ControlsPage, 1u);
             EXPECT_EQ(s.PageTextMarkers[MarkerControlsPage], -1);
         }},
        {6, ScreenControlsHelp, [](MenuSession&) {}, [](const MenuSession& s) { EXPECT_EQ(s.ControlsPage, 0u); }},
        {7, ScreenControlsHelp, [](MenuSession& s) { s.OverviewPage = 2; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.HelpPicture, 1u);
             EXPECT_EQ(s.OverviewPage, 0);
         }},
        {8, ScreenControlOptions, [](MenuSession& s) { s.ControlsPage = 1; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.ControlsPage, 0u);
             EXPECT_EQ(s.PageTextMarkers[MarkerControlsPage], -1);
             EXPECT_EQ(s.HelpPicture, 2u);
         }},
        {8, ScreenControlsHelp, [](MenuSession& s) { s.HelpPicture = 1; },
         [](const MenuSession& s) { EXPECT_EQ(s.HelpPicture, 2u); }},
        {9, ScreenVehicleFile, [](MenuSession&) {},
         [](const MenuSession& s) {
             EXPECT_EQ(s.VehicleFileTab, 2u);
             EXPECT_EQ(s.SchematicShown, 1);
             EXPECT_EQ(s.PageTextMarkers[MarkerVehicleSheet], -1);
         }},
        {10, ScreenVehicleFile, [](MenuSession& s) { s.SchematicShown = 1; },
         [](const MenuSession& s) {
             // Id 10 changes the tab but keeps the schematic as it was, while 9 shows it and 11
             // hides it.
             EXPECT_EQ(s.VehicleFileTab, 1u);
             EXPECT_EQ(s.SchematicShown, 1);
         }},
        {11, ScreenVehicleFile, [](MenuSession& s) { s.VehicleFileTab = 2, s.SchematicShown = 1; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.VehicleFileTab, 0u);
             EXPECT_EQ(s.SchematicShown, 0);
         }},
        {12, ScreenInterfaceHelp, [](MenuSession& s) { s.GamePicture = 1; },
         [](const MenuSession& s) { EXPECT_EQ(s.GamePicture, 0u); }},
        {13, ScreenInterfaceHelp, [](MenuSession& s) { s.PictureFade = 200.0f; },
         [](const MenuSession& s) {
             // Turning to the other picture also starts its fade again, from 200 back to 0.
             EXPECT_EQ(s.GamePicture, 1u);
             EXPECT_EQ(s.PictureFade, 0.0f);
         }},
        {14, ScreenVideoOptions, [](MenuSession&) {},
         [](const MenuSession& s) {
             EXPECT_EQ(s.AdvancedVideo, 1u);
             EXPECT_EQ(s.PageTextMarkers[MarkerVideoPage], -1);
         }},
        {15, ScreenVideoOptions, [](MenuSession& s) { s.AdvancedVideo = 1; },
         [](const MenuSession& s) {
             EXPECT_EQ(s.AdvancedVideo, 0u);
             EXPECT_EQ(s.PageTextMarkers[MarkerVideoPage], -1);
         }},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " on " << c.screen);
        MenuSession& s = *session;
        // The start values of the members the ids change.
        s.DoorState = DoorsStill;
        s.OverviewPage = 0;
        s.CreditsScroll = 0.0f;
        // Any value but -1 would do: a -1 found by a check must then have been written by the id.
        for (int32_t& marker : s.PageTextMarkers) marker = 5;
        s.CreditsReturnRequest = s.VehicleListReturnRequest = s.TopTenReturnRequest = 0;
        s.ControlsPage = 0;
        s.HelpPicture = 2;
        s.VehicleFileTab = 0;
        s.SchematicShown = 0;
        s.GamePicture = 0;
        s.PictureFade = 0.0f;
        s.AdvancedVideo = 0;
        s.MenuScreen = c.screen;
        // Must follow the start values and the screen, which would overwrite it.
        c.arrange(*session);
        // The id under test stands alone in slot 0, so no other button can cause what the check
        // sees.
        const std::array<int32_t, 4> ids = {c.id, -1, -1, -1};
        auto [x, y] = InSlot(0);
        MoveTo(x, y);
        PressLeft();
        Bar(ids);
        c.check(*session);
        ReleaseLeft();
        // A frame with the button up and every slot empty: it opens the latch for the next case,
        // and no id can act in it.
        Bar({-1, -1, -1, -1});
    }
}

}  // namespace
