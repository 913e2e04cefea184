// The menu machine: one frame after another, each the frame's start, the
// current screen and the frame's end, until a screen ends the session. The
// arrival, the main menu and the pages live here; the intro and the ways out
// (exit, farewell, battle, new game) have files of their own.
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "frontend/menu/MainMenu.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuMachine.h"
#include "frontend/scores/HighScores.h"
#include "frontend/vehicles/VehicleFiles.h"
#include "frontend/widgets/MenuDrawing.h"

namespace {

constexpr float kFrameSlideRate = 0.0008f;  // per millisecond
constexpr float kFrameAtRest = 0.2f;
constexpr float kDoorsShut = 0.5f;

struct PageButtonIds {
    int32_t ids[4];
};

// The page-button bar of each page screen.
PageButtonIds PageButtonsOf(uint32_t screen) {
    switch (screen) {
        case ScreenSaveGame: return {{-1, -1, 0, 5}};
        case ScreenLoadGame: return {{-1, -1, 1, 5}};
        case ScreenVideoOptions: return {{15, 14, 16, 5}};
        case ScreenControlOptions: return {{8, -1, 16, 5}};
        case ScreenControlsHelp: return {{8, 7, -1, 5}};
        case ScreenInterfaceHelp: return {{12, -1, -1, 5}};
        case ScreenVehicleFile: return {{11, 10, 9, 5}};
        // Accept only while a name is being entered.
        case ScreenTopTen: return {{-1, -1, HighScores.TopTenPlace != -1 ? 0 : -1, 5}};
        case ScreenAudioOptions:
        case ScreenGameOptions: return {{-1, -1, 16, 5}};
        default: return {{-1, -1, -1, 5}};  // overview, credits, vehicle list
    }
}

bool IsPageScreen(uint32_t screen) {
    switch (screen) {
        case ScreenSaveGame:
        case ScreenLoadGame:
        case ScreenVideoOptions:
        case ScreenAudioOptions:
        case ScreenControlOptions:
        case ScreenGameOptions:
        case ScreenControlsHelp:
        case ScreenOverview:
        case ScreenInterfaceHelp:
        case ScreenCredits:
        case ScreenVehicleList:
        case ScreenVehicleFile:
        case ScreenTopTen: return true;
        default: return false;
    }
}

// The doors have closed on arrival: the buttons come out.
void ToggleButtonsVisible() {
    MainMenuButtonTables& t = MainMenuButtons;
    for (uint32_t b = 0; b < kMainMenuButtonRoom; ++b) {
        if (t.Exists[b]) t.Visible[b] = !t.Visible[b];
    }
}

}  // namespace

int32_t MenuSession::RunMenuMachine() {
    int32_t result = 0;
    while (RunMenuFrame(&result)) {
    }
    return result;
}

bool MenuSession::RunMenuFrame(int32_t* result) {
    BeginMenuFrame();
    int32_t ending = 0;
    const bool ends = RunMenuScreen(&ending);
    // The frame in which a screen decides is still ended and presented.
    EndMenuFrame();
    if (ends) {
        *result = ending;
        return false;
    }
    if (MenuResult != 0) {
        *result = MenuResult;
        return false;
    }
    // The window's close ends the session as the farewell does: nothing is
    // handed over, and the settings are written once the session is over.
    if (WindowCloseRequested()) {
        *result = 0;
        return false;
    }
    return true;
}

bool MenuSession::RunMenuScreen(int32_t* result) {
    switch (MenuScreen) {
        case ScreenIntro: RunIntroScreen(); return false;
        case ScreenMenuArrival: RunArrivalScreen(); return false;
        case ScreenMainMenu: RunMainMenuScreen(); return false;
        case ScreenExit: RunExitScreen(); return false;
        case ScreenFarewell:
            *result = 0;
            return RunFarewellScreen();
        case ScreenStartBattle:
            BeginMenuDrawing(255.0f);
            DrawPassiveMainMenu();
            EndMenuDrawing();
            *result = 1;
            return true;
        case ScreenNewGame: RunNewGameScreen(); return false;
        default:
            if (IsPageScreen(MenuScreen)) RunPageScreen();
            return false;  // any other id only ends its frame
    }
}

void MenuSession::DrawPassiveMainMenu() {
    DrawDoors(Machine.DoorOffset);
    DrawFrame(Machine.FrameInset);
    DrawMainMenu(*this, Machine.FrameInset, true);
}

// The frame slides in, then the doors close, each in its own frames. The
// main menu takes over from the frame after the doors have closed.
void MenuSession::RunArrivalScreen() {
    MenuMachineLocals& m = Machine;
    BeginMenuDrawing(255.0f);
    DrawIntroBackdrop();
    bool arrived = false;
    if (m.Phase == 0) {
        m.FrameInset += static_cast<float>(GetFrameTime()) * kFrameSlideRate;
        if (m.FrameInset >= kFrameAtRest) {
            m.FrameInset = kFrameAtRest;
            m.Phase = 1;
        }
    } else if (m.Phase == 1) {
        m.DoorOffset = kArrivalDoorTable[m.DoorTableIndex < kArrivalDoorSteps ? m.DoorTableIndex : 0];
        ++m.DoorTableIndex;
        arrived = m.DoorOffset > kDoorsShut;
    }
    DrawIntroText();
    DrawDoors(m.DoorOffset);
    DrawFrame(m.FrameInset);
    DrawMainMenu(*this, m.FrameInset, true);
    EndMenuDrawing();
    if (!arrived) return;
    MenuScreen = ScreenMainMenu;
    ToggleButtonsVisible();
    m.DoorOffset = kDoorsShut;
    m.DoorTableIndex = 0;
    OpenMainMenuButton(MenuMachine.MenuButtonOnArrival);
}

void MenuSession::RunMainMenuScreen() {
    MenuMachineLocals& m = Machine;
    m.Phase = 0;
    m.FrameInset = kFrameAtRest;
    m.DoorOffset = kDoorsShut;
    BeginMenuDrawing(255.0f);
    DrawDoors(m.DoorOffset);
    DrawFrame(m.FrameInset);
    DrawMainMenu(*this, m.FrameInset, false);
    ControlsPage = 0;
    EndMenuDrawing();
}

void MenuSession::RunPageScreen() {
    BeginMenuDrawing(255.0f);
    DrawBackground();
    RunPageContents();
    const PageButtonIds buttons = PageButtonsOf(MenuScreen);
    HandlePageButtons(buttons.ids);
    UpdateDoors();
    DrawMainMenu(*this, Machine.FrameInset, true);
    EndMenuDrawing();
}

void MenuSession::RunPageContents() {
    switch (MenuScreen) {
        case ScreenSaveGame:
        case ScreenLoadGame: DrawSaveSlots(); break;
        case ScreenVideoOptions:
            if (AdvancedVideo) {
                RunAdvancedVideoPage();
            } else {
                RunBasicVideoPage();
            }
            break;
        case ScreenAudioOptions: RunAudioPage(); break;
        case ScreenControlOptions:
            if (ControlsPage == 0) {
                RunMousePage();
            } else {
                RunKeyPage();
            }
            break;
        case ScreenGameOptions: RunGamePage(); break;
        case ScreenControlsHelp: RunControlsHelpPage(); break;
        case ScreenOverview: RunOverviewPage(); break;
        case ScreenInterfaceHelp: RunInterfaceHelpPage(); break;
        case ScreenCredits: RunCreditsPage(); break;
        case ScreenVehicleList: RunVehicleListPage(*this, VehicleListPage); break;
        case ScreenVehicleFile: RunVehicleFilePage(); break;
        case ScreenTopTen: RunTopTenPage(); break;
        default: break;
    }
}
