// The ways out of the menus: the exit screen with its confirmation and the
// closing sequence, the farewell picture, and the new game's chooser before
// the battle is asked for.
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "frontend/menu/MainMenu.h"
#include "frontend/menu/Menu.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/widgets/MenuDrawing.h"

namespace {

constexpr float kDoorOpenRate = 0.001f;    // per millisecond
constexpr float kFrameLeaveRate = 0.0008f;  // per millisecond
constexpr uint32_t kFarewellMilliseconds = 3000;

}  // namespace

// Until quitting is confirmed, the shut doors and the main menu with the
// exit menu; then the doors open on the closing picture and the frame
// slides away, taking the buttons with it.
void MenuSession::RunExitScreen() {
    MenuMachineLocals& m = Machine;
    BeginMenuDrawing(255.0f);
    if (!ExitConfirmed) {
        m.Phase = 0;
        m.FrameInset = 0.2f;
        m.DoorOffset = 0.5f;
        DrawDoors(m.DoorOffset);
        DrawFrame(m.FrameInset);
        DrawMainMenu(*this, m.FrameInset, false);
        EndMenuDrawing();
        return;
    }
    DrawClosingPicture();
    const auto ms = static_cast<float>(GetFrameTime());
    if (m.Phase == 0) {
        m.DoorOffset -= ms * kDoorOpenRate;
        if (m.DoorOffset < 0.0f) {
            m.DoorOffset = 0.0f;
            m.Phase = 1;
        }
    } else {
        m.FrameInset -= ms * kFrameLeaveRate;
        if (m.FrameInset < 0.0f) {
            m.FrameInset = 0.0f;
            MenuScreen = ScreenFarewell;
        }
    }
    // The bar would send a pending exit back to this screen: once the frame
    // is gone, only the closing picture is left.
    if (MenuScreen == ScreenExit) DrawPassiveMainMenu();
    EndMenuDrawing();
}

bool MenuSession::RunFarewellScreen() {
    BeginMenuDrawing(255.0f);
    DrawClosingPicture();
    EndMenuDrawing();
    Machine.FarewellTime += GetFrameTime();
    return Machine.FarewellTime > kFarewellMilliseconds;
}

// The chooser takes only clicks made on this screen: while the click that
// chose the new game lasts, every waiting event is taken away.
void MenuSession::WaitForNewGameClick() {
    bool released = (MenuMachine.MenuMouse.buttons & MouseButtonLeft) == 0;
    MouseEvent event{};
    while (PopMouseEvent(&event)) {
        if (event.code == MouseLeftUp || event.code == MouseLeftUpAfterDoubleClick) released = true;
    }
    if (released) NewGameWait = 0;
}

void MenuSession::RunNewGameScreen() {
    BeginMenuDrawing(255.0f);
    DrawPassiveMainMenu();
    if (NewGameWait) {
        WaitForNewGameClick();
    } else {
        const int32_t choice = RunNewGameChooser(*this);
        if (choice == 0 || choice == 1) {
            LevelHandOver = LevelHandOverValues{choice == 0 ? kFirstMission : kTrainingMission, 0, OutcomeLeft};
            HandOverAndStartBattle(*this);
        }
    }
    EndMenuDrawing();
}
