// Paths a player takes through the menus, clicked frame by frame from the
// main menu: into the pages and back, the exit and its closing sequence, the
// battle requests and the new game's wait for its click to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MenuMachineFixture.h"
#include "engine/shell/AppShell.h"
#include "frontend/FrontEndMain.h"
#include "frontend/options/SettingsLines.h"
#include "frontend/slots/LevelHandOver.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

using namespace front_end_test;

// One step of a path: a click at a place, or frames to wait.
struct PathStep {
    Place place;
    int wait;  // frames after the click (or alone, when place is kNoPlace)
};
constexpr Place kNoPlace{-1, -1};
PathStep ClickAt(Place place, int wait = 0) { return {place, wait}; }
PathStep Wait(int frames) { return {kNoPlace, frames}; }

struct PathCase {
    const char* what;
    std::vector<PathStep> steps;
    uint32_t screen;
    uint32_t door_state;
    float page_doors;  // NaN: not checked
    std::function<void(const MenuSession&)> more;
};

class MenuPagePaths : public MenuMachineTest {
protected:
    void Walk(const std::vector<PathStep>& steps) {
        for (const PathStep& step : steps) {
            if (step.place.x >= 0) Click(step.place);
            Step(step.wait);
        }
    }
};

// A click takes three frames (two held, one after); the doors of a page take
// 13 frames to open, and 13 to close from the frame of the back button.
TEST_F(MenuPagePaths, PathsThroughTheMainMenu) {
    using namespace places;
    const float kNo = std::nanf("");
    const PathCase cases[] = {
        {"options, audio: the doors still open", {ClickAt(kOptions), ClickAt(kAudio, 10)}, ScreenAudioOptions,
         DoorsOpening, 0.5f - 12 * 0.041f, nullptr},
        {"options, audio: the doors apart after 13 frames", {ClickAt(kOptions), ClickAt(kAudio, 11)},
         ScreenAudioOptions, DoorsStill, 0.0f, nullptr},
        {"back: still closing after 12 frames", {ClickAt(kOptions), ClickAt(kAudio, 11), ClickAt(kBack, 9)},
         ScreenAudioOptions, DoorsClosing, 12 * 0.041f, nullptr},
        {"back: the main menu after 13", {ClickAt(kOptions), ClickAt(kAudio, 11), ClickAt(kBack, 10)},
         ScreenMainMenu, DoorsStill, 0.5f,
         [](const MenuSession&) { EXPECT_TRUE(MainMenuButtons.Open[kOptionsButton]); }},
        {"credits from the audio page: the doors close first",
         {ClickAt(kOptions), ClickAt(kAudio, 11), ClickAt(kCredits, 10)}, ScreenAudioOptions, DoorsClosing, kNo,
         nullptr},
        {"credits from the audio page: once shut they open on the credits",
         {ClickAt(kOptions), ClickAt(kAudio, 11), ClickAt(kCredits, 11)}, ScreenCredits, DoorsOpening, 0.5f,
         [](const MenuSession&) { EXPECT_TRUE(MainMenuButtons.Open[kCreditsButton]); }},
        {"back from the credits opens the File menu",
         {ClickAt(kCredits, 13), ClickAt(kBack, 10), Wait(5)}, ScreenMainMenu, DoorsStill, 0.5f,
         [](const MenuSession& s) {
             EXPECT_TRUE(MainMenuButtons.Open[kFileButton]);
             EXPECT_EQ(s.CreditsReturnRequest, 0u);
         }},
        {"back from the vehicle list opens the File menu",
         {ClickAt(kVehicles, 13), ClickAt(kBack, 10), Wait(5)}, ScreenMainMenu, DoorsStill, 0.5f,
         [](const MenuSession& s) {
             EXPECT_TRUE(MainMenuButtons.Open[kFileButton]);
             EXPECT_EQ(s.VehicleListReturnRequest, 0u);
         }},
        {"back from the Top Ten opens the File menu", {ClickAt(kTopTen, 13), ClickAt(kBack, 10), Wait(5)},
         ScreenMainMenu, DoorsStill, 0.5f,
         [](const MenuSession& s) {
             EXPECT_TRUE(MainMenuButtons.Open[kFileButton]);
             EXPECT_EQ(s.TopTenReturnRequest, 0u);
         }},
        {"help, interface", {ClickAt(kHelp), ClickAt(kInterface, 11)}, ScreenInterfaceHelp, DoorsStill, 0.0f,
         [](const MenuSession& s) { EXPECT_EQ(s.GamePicture, 0u); }},
        {"help, controls", {ClickAt(kHelp), ClickAt(kControlsHelp, 11)}, ScreenControlsHelp, DoorsStill, 0.0f,
         [](const MenuSession& s) { EXPECT_EQ(s.HelpPicture, 2u); }},
        {"options, controls: the mouse page", {ClickAt(kOptions), ClickAt(kControls, 11)}, ScreenControlOptions,
         DoorsStill, 0.0f, [](const MenuSession& s) { EXPECT_EQ(s.ControlsPage, 0u); }},
        {"file, load", {ClickAt(kLoad, 11)}, ScreenLoadGame, DoorsStill, 0.0f, nullptr},
        {"file, save", {ClickAt(kSave, 11)}, ScreenSaveGame, DoorsStill, 0.0f, nullptr},
        {"on a page the drop-down items do not react",
         {ClickAt(kOptions), ClickAt(kAudio, 11), ClickAt(kVideo, 5), ClickAt(kGame, 5)}, ScreenAudioOptions,
         DoorsStill, 0.0f, nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        Arrive();
        Walk(c.steps);
        EXPECT_EQ(Screen(), c.screen);
        EXPECT_EQ(session->DoorState, c.door_state);
        if (!std::isnan(c.page_doors)) {
            EXPECT_NEAR(MenuMachine.PageDoorOffset, c.page_doors, 1e-4f);
        }
        if (c.more) c.more(*session);
        EXPECT_FALSE(ended);
    }
}

TEST_F(MenuPagePaths, TheInterfacePageStartsWithItsInterfacePictureFadedOut) {
    Arrive();
    session->GamePicture = 1;
    session->PictureFade = 200.0f;
    Click(places::kHelp);
    At(places::kInterface);
    PressLeft();
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenInterfaceHelp));
    EXPECT_EQ(session->GamePicture, 0u);
    EXPECT_EQ(session->PictureFade, 0.0f);
    ReleaseLeft();
    // It fades in only once the doors are still.
    Step(kPageDoorFrames - 1);
    EXPECT_EQ(session->PictureFade, 0.0f);
    Step(2);
    EXPECT_GT(session->PictureFade, 0.0f);
}

TEST_F(MenuPagePaths, AHeldButtonSlidingOverTheBarOpensEachButtonItPasses) {
    Arrive();
    At(places::kFile);
    PressLeft();
    Step();
    EXPECT_TRUE(Open(kFileButton));
    EXPECT_FALSE(SamplePlaying(MenuSampleMainButton)) << "File was open already";
    At(places::kOptions);
    Step();
    EXPECT_TRUE(Open(kOptionsButton));
    EXPECT_TRUE(SamplePlaying(MenuSampleMainButton));
    StopAllChannels();
    Step();
    EXPECT_FALSE(SamplePlaying(MenuSampleMainButton)) << "an open button is not chosen again";
    At(places::kCredits);
    Step();
    EXPECT_TRUE(Open(kCreditsButton));
    EXPECT_TRUE(SamplePlaying(MenuSampleMainButton));
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenCredits));
    ReleaseLeft();
}

TEST_F(MenuPagePaths, EscapeOnAPageClosesItsDoorsBackToTheMainMenu) {
    Arrive();
    Click(places::kOptions);
    Click(places::kAudio);
    Step(kPageDoorFrames);
    SetKey(1, true);
    Step();
    EXPECT_EQ(session->DoorState, DoorsClosing);
    SetKey(1, false);
    Step(kPageDoorFrames);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
}

TEST_F(MenuPagePaths, TheCreditsScrollUpAndStartAgain) {
    Arrive();
    Click(places::kCredits);
    Step(kPageDoorFrames);
    const float scrolled = session->CreditsScroll;
    EXPECT_NEAR(scrolled, 15 * 0.041f * 0.05f, 1e-4f);
    // A screen height on, the text still runs.
    session->CreditsScroll = 1.0f;
    Step();
    EXPECT_GT(session->CreditsScroll, 1.0f);
    // Where the credits start again: the scroll at which the last line has
    // gone up to 0.1 of the screen, found by halving instead of scrolling
    // the whole text frame by frame. Below it the text runs on, above it a
    // frame puts the scroll back to 0.
    const auto restarts_from = [&](float scroll) {
        session->CreditsScroll = scroll;
        Step();
        return session->CreditsScroll < scroll;
    };
    float running = 1.0f;
    float restarting = 100.0f;
    ASSERT_FALSE(restarts_from(running));
    ASSERT_TRUE(restarts_from(restarting));
    EXPECT_LT(session->CreditsScroll, 0.01f);
    while (restarting - running > 0.005f) {
        const float middle = 0.5f * (running + restarting);
        (restarts_from(middle) ? restarting : running) = middle;
    }
    // Back to the start once the last line is above 0.1 of the screen: the
    // text is longer than the screen, so that takes a while.
    EXPECT_GT(running, 1.0f);
    EXPECT_FALSE(restarts_from(running));
    EXPECT_GT(session->CreditsScroll, running);
    EXPECT_TRUE(restarts_from(restarting));
    EXPECT_LT(session->CreditsScroll, 0.01f);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenCredits));
}

class MenuExit : public MenuMachineTest {};

TEST_F(MenuExit, TheConfirmOpensTheDoorsOnTheClosingPictureAndEndsThreeSecondsLater) {
    Arrive();
    Click(places::kQuit);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenExit));
    EXPECT_TRUE(Open(kExitButton));
    At(places::kConfirm);
    PressLeft();
    Step();
    ASSERT_EQ(session->ExitConfirmed, 1);
    ReleaseLeft();
    Step(12);
    EXPECT_EQ(session->Machine.Phase, 0u);
    Step();  // the 13th: the doors are apart
    EXPECT_EQ(session->Machine.Phase, 1u);
    EXPECT_EQ(session->Machine.DoorOffset, 0.0f);
    Step(6);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenExit));
    Step();  // the 7th: the frame is gone
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenFarewell));
    // Clicks during the closing picture change nothing.
    Click(places::kCancel);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenFarewell));
    EXPECT_TRUE(Step(73 - 3));
    EXPECT_EQ(session->Machine.FarewellTime, 73u * 41u);
    EXPECT_FALSE(Step());  // above 3000 ms
    EXPECT_EQ(result, 0);
    EXPECT_EQ(session->Machine.FarewellTime, 74u * 41u);
}

TEST_F(MenuExit, ContinueAsksForTheBattleInTheNextFrame) {
    Arrive();
    LevelHandOver.mission = 1;  // continue writes the hand-over even for mission 1
    At(places::kContinue);
    PressLeft();
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenStartBattle));
    EXPECT_FALSE(Step());
    EXPECT_EQ(result, 1);
    ReleaseLeft();
}

TEST_F(MenuExit, PlayAsksForTheBattleUnlessANewCampaignIsToBeChosen) {
    Arrive();
    LevelHandOver.mission = 0;
    At(places::kPlay);
    PressLeft();
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenStartBattle));
    EXPECT_FALSE(Step());
    EXPECT_EQ(result, 1);
    ReleaseLeft();

    NewSession();
    Arrive();
    LevelHandOver.mission = 1;
    Click(places::kPlay);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenNewGame));
    EXPECT_TRUE(Step(50)) << "no way out of the chooser but a choice";
}

class NewGameWait : public MenuMachineTest {
protected:
    void PressAt(Place place) {
        At(place);
        PressLeft();
    }
};

TEST_F(NewGameWait, ASingleClickEndsTheWaitWithItsRelease) {
    Arrive();
    PressAt(places::kNewGame);
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenNewGame));
    EXPECT_EQ(session->NewGameWait, 1);
    Step(5);
    EXPECT_EQ(session->NewGameWait, 1) << "the choosing click still lasts";
    EXPECT_EQ(WaitingEvents(), 0);
    ReleaseLeft();
    Step();
    EXPECT_EQ(session->NewGameWait, 0);
    EXPECT_EQ(WaitingEvents(), 0);
    // From now on the chooser has the clicks, one a frame: the ring is no
    // longer emptied. A click beside its items chooses nothing.
    At(places::kNowhere);
    PressLeft();
    ReleaseLeft();
    Step();
    EXPECT_EQ(WaitingEvents(), 1);
    Step();
    EXPECT_EQ(WaitingEvents(), 0);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenNewGame));
}

TEST_F(NewGameWait, ADoubleClicksReleaseEndsTheWaitToo) {
    Arrive();
    // The double click's press came on the main menu; its release waits
    // with a new press that is still held.
    session->MenuScreen = ScreenNewGame;
    session->NewGameWait = 1;
    const LPARAM at = MAKELPARAM(320, 266);
    MainWindowProc(MainWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    MainWindowProc(MainWindow, WM_LBUTTONUP, 0, at);
    MainWindowProc(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);  // held again
    ASSERT_EQ(WaitingEvents(), 3);
    Step();
    EXPECT_EQ(session->NewGameWait, 0) << "the release after the double click counts";
    EXPECT_EQ(WaitingEvents(), 0);
    MainWindowProc(MainWindow, WM_LBUTTONUP, 0, at);
}

TEST_F(NewGameWait, ARingTooFullForTheReleaseCannotHangIt) {
    Arrive();
    session->MenuScreen = ScreenNewGame;
    session->NewGameWait = 1;
    At(places::kNewGame);
    for (int press = 0; press < 3; ++press) MainWindowProc(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 266));
    ASSERT_EQ(WaitingEvents(), 3);
    Step(3);
    EXPECT_EQ(session->NewGameWait, 1) << "still held, no release seen";
    EXPECT_EQ(WaitingEvents(), 0);
    for (int press = 0; press < 3; ++press) MainWindowProc(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 266));
    MainWindowProc(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(320, 266));  // dropped: the ring is full
    ASSERT_EQ(WaitingEvents(), 3);
    Step();
    EXPECT_EQ(session->NewGameWait, 0) << "the button is up";
    EXPECT_EQ(WaitingEvents(), 0);
}

TEST_F(NewGameWait, StaleEventsOfTheMainMenuAreGoneWhenTheWaitEnds) {
    Arrive();
    // Press, release, press on the doors: three events nobody takes.
    At(places::kNowhere);
    PressLeft();
    Step();
    ReleaseLeft();
    Step();
    PressLeft();
    Step();
    ReleaseLeft();  // dropped: the ring is full
    Step();
    ASSERT_EQ(WaitingEvents(), 3);
    PressAt(places::kNewGame);
    Step();
    ASSERT_EQ(Screen(), static_cast<uint32_t>(ScreenNewGame));
    ASSERT_EQ(session->NewGameWait, 1);
    ReleaseLeft();
    Step();
    EXPECT_EQ(session->NewGameWait, 0);
    EXPECT_EQ(WaitingEvents(), 0);
    Step(5);
    EXPECT_EQ(WaitingEvents(), 0) << "the chooser sees nothing until a new click";
}

TEST_F(NewGameWait, PlayWithMissionOneWaitsTheSameWay) {
    Arrive();
    LevelHandOver.mission = 1;
    PressAt(places::kPlay);
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenNewGame));
    EXPECT_EQ(session->NewGameWait, 1);
    Step(3);
    EXPECT_EQ(session->NewGameWait, 1);
    ReleaseLeft();
    Step();
    EXPECT_EQ(session->NewGameWait, 0);
    EXPECT_EQ(WaitingEvents(), 0);
}

// The whole session as the front end's main runs it, in-process: the
// player's clicks are played by the fixed clock, frame by frame, while the
// machine runs, and the session's end follows as in the program.
class MenuSessionEnd : public MenuMachineTest {
protected:
    struct TimedClick {
        int frame;  // from the session's first frame
        Place place;
    };
    // A click is pressed at its frame and released two frames later; the
    // desktop asks the window to close at close_frame (never when -1).
    void RunSession(const std::vector<TimedClick>& clicks, int close_frame = -1) {
        static bool listening = false;
        if (!listening) AddFixedClockListener(&MenuSessionEnd::OnClock);
        listening = true;
        clicks_ = clicks;
        close_frame_ = close_frame;
        next_ = 0;
        start_ = timeGetTime();
        playing_ = this;
        RunMenuSession();
        playing_ = nullptr;
    }

private:
    static void OnClock(DWORD now) {
        MenuSessionEnd* test = playing_;
        if (!test) return;
        const int frame = static_cast<int>((now - test->start_) / 41);
        // A session that does not end would keep the test forever.
        if (frame > 1000) {
            std::fprintf(stderr, "The menu session did not end after 1000 frames\n");
            std::_Exit(1);
        }
        if (test->close_frame_ >= 0 && frame >= test->close_frame_) {
            test->close_frame_ = -1;
            MainWindowProc(MainWindow, WM_CLOSE, 0, 0);
        }
        while (test->next_ < 2 * test->clicks_.size()) {
            const TimedClick& click = test->clicks_[test->next_ / 2];
            const bool press = test->next_ % 2 == 0;
            if (frame < click.frame + (press ? 0 : 2)) break;
            if (press) {
                test->At(click.place);
                test->PressLeft();
            } else {
                test->ReleaseLeft();
            }
            ++test->next_;
        }
    }

    static MenuSessionEnd* playing_;
    std::vector<TimedClick> clicks_;
    int close_frame_ = -1;
    size_t next_ = 0;
    DWORD start_ = 0;
};

MenuSessionEnd* MenuSessionEnd::playing_ = nullptr;

// Whatever the session's result, its options are written when it ends: a
// session that asks for the battle writes them as one that quits.
TEST_F(MenuSessionEnd, EverySessionWritesItsOptionsAtItsEnd) {
    using namespace places;
    const int arrived = kArrivalFrames + 4;
    struct EndCase {
        const char* what;
        std::vector<TimedClick> clicks;
        int32_t result;
    };
    const EndCase cases[] = {
        {"continue: the battle", {{arrived, kContinue}}, 1},
        {"quit, confirmed", {{arrived, kQuit}, {arrived + 6, kConfirm}}, 0},
    };
    const std::string hand_over = "3\r\n1200\r\n0";
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        ASSERT_TRUE(folder->Remove("conf.ini") || !folder->Exists("conf.ini"));
        ASSERT_TRUE(folder->WriteFile("leveldata.txt", hand_over));
        RunSession(c.clicks);
        EXPECT_EQ(FrontEnd.FrontEndExit, c.result);
        EXPECT_EQ(folder->ReadFile("conf.ini").value_or("<missing>"), "[KQ]\r\n" + settings_lines::KeyLines());
        EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or("<missing>"), hand_over);
    }
}

// The window's close, wherever the player stands, ends the session as the
// exit's farewell does: with 0, the options written with every change made
// before it, nothing handed over and no Top Ten row written.
TEST_F(MenuSessionEnd, AWindowCloseEndsTheSessionWithItsOptionsWritten) {
    using namespace places;
    const int arrived = kArrivalFrames + 4;
    const Place music_left{341, 160};
    struct CloseCase {
        const char* what;
        std::string hand_over;
        std::vector<TimedClick> clicks;
        int close_frame;
        std::map<std::string, std::string> options;  // the values changed
    };
    const std::string left = "3\r\n1200\r\n0";
    const CloseCase cases[] = {
        {"during the arrival", left, {}, 5, {}},
        {"on the main menu", left, {}, arrived, {}},
        {"on the audio page after the music row's left arrow", left,
         {{arrived, kOptions}, {arrived + 4, kAudio}, {arrived + 22, music_left}}, arrived + 28,
         {{"MusicVolume", "9"}}},
        {"on the new game's chooser", left, {{arrived, kNewGame}}, arrived + 8, {}},
        {"on the Top Ten with a name due", "5\r\n4200\r\n2", {}, arrived + 16, {}},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession();
        ASSERT_TRUE(folder->Remove("conf.ini") || !folder->Exists("conf.ini"));
        ASSERT_TRUE(folder->WriteFile("leveldata.txt", c.hand_over));
        SetWindowCloseRule(WindowCloseRule::TellGameThread);
        const DWORD start = timeGetTime();
        RunSession(c.clicks, c.close_frame);
        const int frames = static_cast<int>((timeGetTime() - start) / 41);
        SetWindowCloseRule(WindowCloseRule::EndProcess);
        EXPECT_EQ(FrontEnd.FrontEndExit, 0);
        EXPECT_LE(frames, c.close_frame + 2);
        EXPECT_EQ(folder->ReadFile("conf.ini").value_or("<missing>"),
                  "[KQ]\r\n" + settings_lines::KeyLines({}, c.options));
        EXPECT_EQ(folder->ReadFile("leveldata.txt").value_or("<missing>"), c.hand_over);
    }
}

}  // namespace
