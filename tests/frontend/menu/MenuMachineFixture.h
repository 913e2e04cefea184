// The menu machine stepped frame by frame in-process, on the front end's
// fixture: input as a player's arrives, at the places of the 640 x 480
// screen, and what the session, the button tables and the sound show.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/menu/MainMenu.h"
#include "frontend/support/FrontEndFixture.h"

namespace front_end_test {

// Places on the 640 x 480 screen: the centres of the buttons and items.
struct Place {
    int x, y;
};
namespace places {
constexpr Place kFile{165, 19}, kOptions{243, 19}, kCredits{319, 19}, kHelp{396, 19}, kExit{473, 19};
constexpr Place kVehicles{219, 461}, kPlay{322, 461}, kTopTen{425, 461};
constexpr Place kLoad{320, 186}, kSave{320, 214}, kContinue{320, 240}, kNewGame{320, 266}, kQuit{320, 293};
constexpr Place kVideo{320, 212}, kAudio{320, 240}, kGame{320, 266}, kControls{320, 293};
constexpr Place kControlsHelp{320, 212}, kOverview{320, 240}, kInterface{320, 266};
constexpr Place kConfirm{320, 212}, kCancel{320, 240};
constexpr Place kSlot[4] = {{202, 61}, {436, 61}, {202, 420}, {436, 420}};
constexpr Place kBack = kSlot[3];
// On the doors, away from every button and item.
constexpr Place kNowhere{100, 300};
}  // namespace places

// The frames the machine takes at 41 ms.
constexpr int kArrivalFrames = 24;
constexpr int kPageDoorFrames = 13;

class MenuMachineTest : public FrontEndTest {
protected:
    // Runs frames while the session goes on; false once it has ended.
    bool Step(int frames = 1);
    // The current screen, drawn and read back, between the frame's start
    // and end.
    Frame StepDrawn();
    void At(Place place);
    // Moves, presses for two frames, releases and runs one more.
    void Click(Place place);
    // Drops the session and every global of the menus, as a new process
    // would start them, on the same display.
    void NewSession();
    // A session started without "intro", stepped through the arrival.
    void Arrive();
    // The buttons shown and the File menu open on the main menu, as the
    // arrival leaves them, without stepping it.
    void ShowMainMenu();

    uint32_t Screen() const { return session->MenuScreen; }
    bool Open(uint32_t button) const { return MainMenuButtons.Open[button] != 0; }
    // The module the music plays ("" for none).
    static std::string Music();
    // True while a channel plays that sample of the menu bank.
    bool SamplePlaying(int32_t sample) const;
    // Events waiting in the mouse ring.
    static int WaitingEvents();

    bool ended = false;
    int32_t result = -1;
};

}  // namespace front_end_test
