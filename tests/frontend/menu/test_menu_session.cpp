// The session's start by its command line, the intro frame by frame (its
// pictures, the scrolling text, the ways to skip it) and the arrival that
// closes the doors on the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MenuArtColours.h"
#include "MenuMachineFixture.h"
#include "engine/shell/AppShell.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/menu/MenuMachine.h"
#include "frontend/scores/HighScores.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/widgets/TextPages.h"
#include "platform/window.h"

namespace {

using namespace front_end_test;

constexpr uint8_t kEscape = 1;
constexpr const char* kIntroModule = "Korvale intro";
constexpr const char* kMenuModule = "Korvale menu";

// Frames at 41 ms: each emblem fades in over 50, is held 18 and fades out
// over 50; the title takes 63, 49 and 63.
constexpr int kEmblemFrames = 50 + 18 + 50;
constexpr int kTitleFrames = 63 + 49 + 63;
// Eight seconds of 41 ms once the text's bottom has passed 0.7.
constexpr int kTextEndFrames = 196;

class IntroCommandLine : public MenuMachineTest {};

TEST_F(IntroCommandLine, OnlyExactlyIntroStartsTheIntro) {
    struct LineCase {
        const char* line;
        bool intro;
    };
    const LineCase cases[] = {{"intro", true}, {"intro ", false}, {"INTRO", false}, {"intro x", false},
                              {"xintro", false}, {"", false},     {nullptr, false}};
    MakeSession();
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line ? std::string("\"") + c.line + "\"" : std::string("no line"));
        session->MenuScreen = 77;
        session->IntroStep = 3;
        MenuMachine.MenuButtonOnArrival = kTopTenButton;
        LevelHandOver = LevelHandOverValues{5, 2500, OutcomeCampaignComplete};
        EXPECT_EQ(session->ApplyCommandLine(c.line), c.intro);
        EXPECT_EQ(MenuMachine.MenuButtonOnArrival, static_cast<uint32_t>(kFileButton));
        EXPECT_EQ(Music(), c.intro ? kIntroModule : kMenuModule);
        if (c.intro) {
            EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenIntro));
            EXPECT_EQ(session->IntroStep, 0u);
            // A new campaign in memory, whatever the file held.
            EXPECT_EQ(LevelHandOver.mission, 1);
            EXPECT_EQ(LevelHandOver.score, 0);
            EXPECT_EQ(LevelHandOver.Outcome, 0);
        } else {
            EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
            EXPECT_EQ(LevelHandOver.mission, 5);
            EXPECT_EQ(LevelHandOver.score, 2500);
            EXPECT_EQ(LevelHandOver.Outcome, OutcomeCampaignComplete);
        }
    }
}

TEST_F(IntroCommandLine, ASessionOfTheTestProgramStartsAtTheArrival) {
    MakeSession();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    EXPECT_EQ(Music(), kMenuModule);
    ASSERT_NE(session->MainMenu, nullptr);
    EXPECT_EQ(session->MainMenu->session, session.get());
}

class MenuIntro : public MenuMachineTest {
protected:
    void StartIntro() {
        MakeSession();
        ASSERT_TRUE(session->ApplyCommandLine("intro"));
    }
    // Steps until the intro reaches the step (or leaves), at most limit frames.
    int StepUntilIntroStep(uint32_t step, int limit) {
        int frames = 0;
        while (Screen() == ScreenIntro && session->IntroStep < step && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
};

// At full strength each emblem and the title show the backdrop around their
// shapes, inside the corners of their rectangles: no box of their own.
TEST_F(MenuIntro, EachPictureShowsTheBackdropAroundItsShape) {
    struct Rect {
        float x, y, width, height;
    };
    const Rect pictures[4] = {{0.234f, 0.239f, 0.5328f, 0.5333f},
                              {0.203f, 0.21f, 0.6f, 0.5333f},
                              {0.2815f, 0.2291f, 0.459f, 0.4533f},
                              {0.1453f, 0.2479f, 0.6875f, 0.5333f}};
    auto backdrop = [](float x, float y) {
        return menu_art::kIntroBackdrop[(x >= 0.5f ? 1 : 0) + (y >= 0.5f ? 2 : 0)];
    };
    StartIntro();
    for (uint32_t step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        for (int frames = 0; (session->IntroStep < step || session->Machine.Phase != 1) && frames < 1000; ++frames) {
            Step();
        }
        ASSERT_EQ(session->IntroStep, step);
        const Frame frame = StepDrawn();
        const Rect& r = pictures[step];
        for (const float fx : {0.02f, 0.98f}) {
            for (const float fy : {0.02f, 0.98f}) {
                const float x = r.x + fx * r.width, y = r.y + fy * r.height;
                EXPECT_TRUE(Near(frame.AtFraction(x, y), backdrop(x, y))) << fx << ", " << fy;
            }
        }
        if (step == 3) continue;
        // The emblem itself is drawn.
        const float x = r.x + 0.5f * r.width, y = r.y + 0.4f * r.height;
        EXPECT_FALSE(Near(frame.AtFraction(x, y), backdrop(x, y)));
    }
}

TEST_F(MenuIntro, EachPictureFadesInHoldsAndFadesOutInItsFrames) {
    StartIntro();
    const MenuMachineLocals& m = session->Machine;
    // The first emblem, phase by phase.
    std::vector<uint32_t> phases;
    float highest = 0.0f;
    for (int frame = 0; frame < kEmblemFrames - 1; ++frame) {
        Step();
        phases.push_back(m.Phase);
        highest = std::max(highest, m.Level);
        ASSERT_EQ(session->IntroStep, 0u) << "frame " << frame + 1;
    }
    EXPECT_EQ(phases[48], 0u);
    EXPECT_EQ(phases[49], 1u);  // frame 50 reaches 255
    EXPECT_EQ(phases[66], 1u);
    EXPECT_EQ(phases[67], 2u);  // frame 68 ends the 0.7 s hold
    EXPECT_EQ(highest, 255.0f);
    Step();
    EXPECT_EQ(session->IntroStep, 1u);
    EXPECT_EQ(m.Level, 0.0f);
    EXPECT_EQ(m.Hold, 0.0f);
    EXPECT_EQ(m.Phase, 0u);

    EXPECT_EQ(StepUntilIntroStep(2, 1000), kEmblemFrames);
    EXPECT_EQ(StepUntilIntroStep(3, 1000), kEmblemFrames);
    highest = 0.0f;
    int frames = 0;
    while (session->IntroStep == 3 && frames < 1000) {
        Step();
        highest = std::max(highest, m.Level);
        ++frames;
    }
    EXPECT_EQ(frames, kTitleFrames);
    EXPECT_EQ(highest, 255.0f);
    EXPECT_EQ(session->IntroStep, 4u);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenIntro));
    EXPECT_EQ(Music(), kIntroModule);
}

TEST_F(MenuIntro, AClickDuringTheSecondEmblemSkipsToTheArrival) {
    StartIntro();
    StepUntilIntroStep(1, 1000);
    Step(30);
    At(places::kContinue);
    PressLeft();
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenIntro)) << "a press alone ends nothing";
    ReleaseLeft();
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    EXPECT_EQ(session->IntroStep, 0u);
    EXPECT_EQ(Music(), kMenuModule);
}

// A picture skipped while it is held or fading out leaves its phase behind;
// the arrival still slides the frame in and closes the doors.
TEST_F(MenuIntro, AfterAClickAtAnyPhaseTheArrivalTakesItsFullCourse) {
    for (int wait : {10, 60, 100}) {  // fading in, held, fading out
        SCOPED_TRACE(wait);
        session.reset();
        ResetMainMenuButtons();
        ResetMenuMachineGlobals();
        ended = false;
        StartIntro();
        Step(wait);
        PressLeft();
        Step();
        ReleaseLeft();
        Step();
        ASSERT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
        Step(kArrivalFrames - 1);
        EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
        Step();
        EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    }
}

TEST_F(MenuIntro, EscapeSkipsThePicturesButNotTheText) {
    StartIntro();
    StepUntilIntroStep(2, 1000);
    Step(5);
    SetKey(kEscape, true);
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    EXPECT_EQ(Music(), kMenuModule);
    SetKey(kEscape, false);

    session.reset();
    ResetMenuMachineGlobals();
    StartIntro();
    session->IntroStep = 4;
    SetKey(kEscape, true);
    Step(20);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenIntro));
    EXPECT_EQ(Music(), kIntroModule);
    // A click still ends it.
    PressLeft();
    Step();
    ReleaseLeft();
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    EXPECT_EQ(session->IntroStep, 0u);
}

TEST_F(MenuIntro, ADoubleClicksReleaseEndsNothingTheFirstReleaseHasEnded) {
    StartIntro();
    Step(5);
    MainWindowProc(MainWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(320, 240));
    MainWindowProc(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(320, 240));
    Step(3);
    EXPECT_EQ(MenuMachine.IntroMouseEvent.code, MouseLeftUpAfterDoubleClick);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenIntro));
}

class MenuIntroText : public MenuIntro {
protected:
    // Steps the text until the intro ends: the frames until the text's
    // bottom passed 0.7 (EndTimer starts), and those after.
    void RunText(int* before, int* after) {
        session->IntroStep = 4;
        *before = 0;
        *after = 0;
        while (Screen() == ScreenIntro && session->Machine.EndTimer == 0.0f && *before < 5000) {
            Step();
            ++*before;
        }
        while (Screen() == ScreenIntro && *after < 5000) {
            Step();
            ++*after;
        }
    }
};

TEST_F(MenuIntroText, TheSampleTextScrollsUpAndTheIntroEndsEightSecondsLater) {
    StartIntro();
    int before = 0, after = 0;
    RunText(&before, &after);
    EXPECT_EQ(std::strncmp(PageTexts.PageText, "Normandy, June 1944.", 20), 0) << PageTexts.PageText;
    EXPECT_EQ(after + 1, kTextEndFrames);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    EXPECT_EQ(Music(), kMenuModule);
    // Several lines: the text rose well past the 0.3 of an empty one, for
    // several seconds.
    EXPECT_GT(session->Machine.Scroll, 0.5f);
    EXPECT_GT(before, 5000 / 41 * 2);
}

TEST_F(MenuIntroText, WithoutItsFileAnEmptyTextEndsAboutFourteenSecondsOn) {
    ASSERT_TRUE(folder->MakeRealFolder("Fichas"));
    ASSERT_TRUE(folder->MakeRealFolder("Fichas/txt"));
    ASSERT_TRUE(folder->Remove("Fichas/txt/Korvale intro.txt"));
    StartIntro();
    int before = 0, after = 0;
    RunText(&before, &after);
    EXPECT_EQ(PageTexts.PageText[0], '\0');
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    // 0.3 of the screen at 0.05 a second, then eight seconds.
    EXPECT_NEAR((before + after) * 41, 14000, 100);
}

class MenuArrival : public MenuMachineTest {};

TEST_F(MenuArrival, TheFrameSlidesInThenTheDoorsTakeTheirSeventeenValues) {
    MakeSession();
    const MenuMachineLocals& m = session->Machine;
    for (int frame = 1; frame <= 7; ++frame) {
        Step();
        EXPECT_EQ(m.DoorOffset, 0.0f) << frame;
        EXPECT_EQ(m.Phase, frame == 7 ? 1u : 0u) << frame;
    }
    EXPECT_EQ(m.FrameInset, 0.2f);
    for (uint32_t k = 0; k + 1 < kArrivalDoorSteps; ++k) {
        Step();
        EXPECT_EQ(m.DoorOffset, kArrivalDoorTable[k]) << k;
        EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
        for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) EXPECT_EQ(MainMenuButtons.Visible[b], 0) << b;
    }
    Step();  // frame 24
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_EQ(m.DoorOffset, 0.5f);
    EXPECT_EQ(m.DoorTableIndex, 0u);
    for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) {
        EXPECT_EQ(MainMenuButtons.Visible[b], 1) << b;
        EXPECT_EQ(MainMenuButtons.Open[b], b == kFileButton ? 1 : 0) << b;
    }
}

TEST_F(MenuArrival, ADueTopTenEntryOpensTheTopTenButtonAndItsPage) {
    MakeSession();
    MenuMachine.MenuButtonOnArrival = kTopTenButton;
    Step(kArrivalFrames);
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_TRUE(Open(kTopTenButton));
    EXPECT_FALSE(Open(kFileButton));
    Step();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenTopTen));
    EXPECT_EQ(session->DoorState, DoorsOpening);
}

// Only a completed campaign (outcome 2) whose score enters the table makes
// its row and opens the Top Ten on arrival; a battle left, failed or won,
// or a value no battle writes, opens the File menu with the table as read.
TEST_F(MenuArrival, OnlyACompletedCampaignOpensTheTopTenForItsName) {
    for (const int32_t outcome : {0, 1, 2, 3, 4, -1, 258}) {
        SCOPED_TRACE("outcome " + std::to_string(outcome));
        NewSession();
        ASSERT_TRUE(folder->WriteFile("leveldata.txt", "5\r\n4200\r\n" + std::to_string(outcome)));
        Arrive();
        const bool entry = outcome == OutcomeCampaignComplete;
        EXPECT_EQ(HighScores.TopTenPlace, entry ? 0 : -1);
        EXPECT_STREQ(HighScores.HighScoreTable[0].score, entry ? "4200" : "");
        EXPECT_EQ(Open(kTopTenButton), entry);
        EXPECT_EQ(Open(kFileButton), !entry);
        Step();
        EXPECT_EQ(Screen(), entry ? uint32_t(ScreenTopTen) : uint32_t(ScreenMainMenu));
    }
}

TEST_F(MenuArrival, TheArrivalDrawsTheBackdropThenTheFrameAndTheDoors) {
    MakeSession();
    const Frame first = StepDrawn();
    EXPECT_TRUE(Near(first.AtFraction(0.25f, 0.25f), menu_art::kIntroBackdrop[0]));
    EXPECT_TRUE(Near(first.AtFraction(0.75f, 0.75f), menu_art::kIntroBackdrop[3]));
    for (int frame = 2; frame < kArrivalFrames; ++frame) StepDrawn();
    const Frame shut = StepDrawn();
    EXPECT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
    EXPECT_TRUE(Near(shut.AtFraction(0.25f, 0.5f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(shut.AtFraction(0.75f, 0.5f), menu_art::kRightDoor));
    EXPECT_TRUE(Near(shut.AtFraction(0.01f, 0.5f), menu_art::kFrameLeft));
}

}  // namespace
