#include "frontend/menu/MainMenu.h"

#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/FrontEndMain.h"
#include "frontend/menu/Menu.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/widgets/MenuDrawing.h"

namespace {

constexpr uint32_t kEscapeKey = 1;
constexpr int32_t kExitPending = 4;
constexpr int32_t kNoExitPending = -1;
constexpr float kPanelFadeRate = 0.15f;  // per millisecond: 150 a second
constexpr TextureCell kHighlightBarCell = {0.0f, 0.6093f, 1.0f, 0.7304f};

struct PanelPlace {
    float x, y, width, height;
};
constexpr PanelPlace kExitPanel = {0.2812f, 0.3021f, 0.4422f, 0.2666f};
constexpr PanelPlace kDropDownPanel = {0.2953f, 0.2333f, 0.4f, 0.5333f};

MouseState PointerState() {
    MouseState state{};
    GetMouseState(&state);
    return state;
}

float Fraction(int32_t position, int32_t size) {
    return static_cast<float>(position) / static_cast<float>(size > 0 ? size : 1);
}

float PointerX(const MouseState& state) { return Fraction(state.x, FrontEnd.ScreenWidth); }
float PointerY(const MouseState& state) { return Fraction(state.y, FrontEnd.ScreenHeight); }
bool LeftHeld(const MouseState& state) { return (state.buttons & MouseButtonLeft) != 0; }
bool EscapeDown() { return TheKeyboard && TheKeyboard->IsKeyDown(kEscapeKey); }

bool OnMainMenu(const MenuSession& s) { return s.MenuScreen == ScreenMainMenu; }

// Pages open their doors when chosen, unless the doors already move.
void OpenPage(MenuSession& s, uint32_t screen) {
    s.MenuScreen = screen;
    if (s.DoorState == DoorsStill) s.DoorState = DoorsOpening;
}

void EnterCredits(MenuSession& s) {
    s.MenuScreen = ScreenCredits;
    for (float& fade : s.ArrowFades) fade = 0.0f;
    s.OverviewPage = 0;
    s.DoorState = DoorsOpening;
}

void EnterVehicles(MenuSession& s) {
    if (s.VehicleFileChosen) {
        s.MenuScreen = ScreenVehicleFile;
        s.ArrowFades[ArrowFadeVehicleLeft] = 0.0f;
        s.ArrowFades[ArrowFadeVehicleRight] = 0.0f;
        s.VehicleFileChosen = 0;
        s.VehicleFileTab = 0;
    } else {
        s.MenuScreen = ScreenVehicleList;
        s.ArrowFades[ArrowFadeVehicleListLeft] = 0.0f;
        s.ArrowFades[ArrowFadeVehicleListRight] = 0.0f;
    }
    s.DoorState = DoorsOpening;
}

void EnterTopTen(MenuSession& s) {
    s.MenuScreen = ScreenTopTen;
    s.DoorState = DoorsOpening;
}

// The new game waits for the choosing click to end before the chooser
// takes clicks.
void EnterNewGame(MenuSession& s) {
    s.MenuScreen = ScreenNewGame;
    s.NewGameWait = 1;
}

// Play goes on with the campaign, or lets a new one start from mission 1.
void Play(MenuSession& s) {
    if (LevelHandOver.mission != kFirstMission) {
        if (HandOverAndStartBattle(s)) s.DoorState = DoorsOpening;
    } else {
        EnterNewGame(s);
    }
}

// A page left through its return request opens the first menu, so that the
// page is not entered again.
bool AnswerReturnRequest(MenuSession& s, uint32_t* request) {
    if (!OnMainMenu(s) || !*request) return false;
    OpenMainMenuButton(kFileButton);
    *request = 0;
    s.OverviewPage = 0;
    return true;
}

// A button without a drop-down chosen on the main menu, with the doors still.
bool IsPendingChoice(const MenuSession& s, uint32_t button) {
    return OnMainMenu(s) && MainMenuButtons.Open[button] && s.DoorState == DoorsStill;
}

void ChooseButton(MenuSession& s, uint32_t button) {
    PlaySample(s.MenuSounds, MenuSampleMainButton, 128, 64);
    OpenMainMenuButton(button);
    const bool on_main = OnMainMenu(s);
    // From a page the doors close first; the choice then takes effect on the
    // main menu.
    if (!on_main) s.DoorState = DoorsClosing;
    s.OverviewPage = 0;
    s.CreditsScroll = 0.0f;
    s.VehicleFileTab = 0;
    s.SchematicShown = 0;
    s.PageTextMarkers[MarkerVehicleSheet] = -1;
    s.PageTextMarkers[MarkerHelpPage] = -1;
    switch (button) {
        case kCreditsButton:
            if (on_main) EnterCredits(s);
            break;
        case kExitButton: s.PendingExit = kExitPending; break;
        case kVehiclesButton:
            if (on_main) {
                s.MenuScreen = ScreenVehicleList;
                s.DoorState = DoorsOpening;
            }
            break;
        case kPlayButton:
            if (on_main) Play(s);
            break;
        case kTopTenButton:
            if (on_main) EnterTopTen(s);
            break;
        default: break;  // the others only open their menus
    }
}

// No latch: a held button sliding over the bar opens every closed button it
// passes.
void RunBarClicks(MenuSession& s) {
    const MainMenuButtonTables& t = MainMenuButtons;
    if (!LeftHeld(PointerState())) return;
    if (s.MenuScreen == ScreenNewGame || !t.Visible[kFileButton]) return;
    if (s.DoorState != DoorsStill) return;
    for (uint32_t b = 0; b < kMainMenuButtonRoom; ++b) {
        if (!t.Exists[b] || t.Open[b] || !IsPointerOverMainMenuButton(b)) continue;
        ChooseButton(s, b);
        return;
    }
}

void RunFileItem(MenuSession& s, int32_t item) {
    switch (item) {
        case 0: OpenPage(s, ScreenLoadGame); break;
        case 1: OpenPage(s, ScreenSaveGame); break;
        case 2: HandOverAndStartBattle(s); break;  // continue
        case 3: EnterNewGame(s); break;
        case 4:  // quit: the exit menu asks first
            OpenMainMenuButton(kExitButton);
            s.PendingExit = kExitPending;
            if (!OnMainMenu(s)) s.DoorState = DoorsClosing;
            break;
        default: break;
    }
}

// The option pages read their texts again.
void RunOptionsItem(MenuSession& s, int32_t item) {
    struct OptionPage {
        uint32_t screen;
        PageTextMarker marker;
    };
    static constexpr OptionPage kPages[4] = {{ScreenVideoOptions, MarkerVideoPage},
                                             {ScreenAudioOptions, MarkerAudioPage},
                                             {ScreenGameOptions, MarkerGamePage},
                                             {ScreenControlOptions, MarkerControlsPage}};
    if (item < 0 || item >= 4) return;
    OpenPage(s, kPages[item].screen);
    s.PageTextMarkers[kPages[item].marker] = -1;
}

void RunHelpItem(MenuSession& s, int32_t item) {
    switch (item) {
        case 0:
            OpenPage(s, ScreenControlsHelp);
            s.HelpPicture = 2;  // the mouse
            break;
        case 1: OpenPage(s, ScreenOverview); break;
        case 2:
            OpenPage(s, ScreenInterfaceHelp);
            s.GamePicture = 0;
            s.PictureFade = 0.0f;
            break;
        default: break;
    }
}

void RunExitItem(MenuSession& s, int32_t item) {
    if (item == 0) {
        s.ExitConfirmed = 1;
    } else if (item == 1) {  // cancel
        s.PendingExit = kNoExitPending;
        s.MenuScreen = ScreenMainMenu;
        OpenMainMenuButton(kFileButton);
        s.ExitConfirmed = 0;
    }
}

void DrawDropDown(const MenuSession& s, uint32_t b, const MainMenuButton& button) {
    MainMenuButtonTables& t = MainMenuButtons;
    const int32_t hovered = t.HoveredItem[b];
    if (hovered != -1 && !s.ExitConfirmed) {
        BeginMenuDrawing(255.0f);
        DrawMenuQuad(button.texture, t.ItemX[b], t.FirstItemTop[b] + static_cast<float>(hovered) * t.ItemStep[b],
                     kMainMenuItemWidth, kMainMenuItemHeight, kHighlightBarCell);
    }
    t.PanelFade[b] += static_cast<float>(GetFrameTime()) * kPanelFadeRate;
    if (t.PanelFade[b] > 255.0f) t.PanelFade[b] = 255.0f;
    BeginMenuDrawing(t.PanelFade[b]);
    if (b == kExitButton) {
        // Once quitting is confirmed only the closing picture is left.
        if (!s.ExitConfirmed) {
            DrawMenuQuad(button.panel, kExitPanel.x, kExitPanel.y, kExitPanel.width, kExitPanel.height,
                         kWholePicture);
        }
    } else {
        DrawMenuQuad(button.panel, kDropDownPanel.x, kDropDownPanel.y, kDropDownPanel.width, kDropDownPanel.height,
                     kWholePicture);
    }
}

}  // namespace

void OpenMainMenuButton(uint32_t index) {
    if (index >= kMainMenuButtonCount) return;
    MainMenuButtonTables& t = MainMenuButtons;
    for (uint32_t b = 0; b < kMainMenuButtonRoom; ++b) {
        if (b == index) continue;
        t.Open[b] = 0;
        t.PanelFade[b] = 0.0f;
    }
    if (!t.Open[index]) t.PanelFade[index] = 0.0f;
    t.Open[index] = 1;
}

bool IsPointerOverMainMenuButton(uint32_t index) {
    if (index >= kMainMenuButtonRoom || !MainMenuButtons.Buttons[index]) return false;
    const MainMenuButton& button = *MainMenuButtons.Buttons[index];
    const MouseState state = PointerState();
    const float x = PointerX(state);
    const float y = PointerY(state);
    return x >= button.x && x < button.x + button.width && y >= button.y && y <= button.y + button.height;
}

bool HandOverAndStartBattle(MenuSession& s) {
    if (WriteLevelHandOver()) {
        s.MenuScreen = ScreenStartBattle;
        return true;
    }
    // A battle on a stale hand-over would be the wrong battle: the player
    // (told by the writer) stays in the menu, and the File menu replaces a
    // pending Play.
    s.MenuScreen = ScreenMainMenu;
    OpenMainMenuButton(kFileButton);
    return false;
}

void RunMainMenuBar(MenuSession& s) {
    if (s.PendingExit == kExitPending && s.DoorState == DoorsStill) {
        s.MenuScreen = ScreenExit;
        return;
    }
    if (AnswerReturnRequest(s, &s.CreditsReturnRequest)) return;
    if (IsPendingChoice(s, kCreditsButton)) {
        EnterCredits(s);
        return;
    }
    if (AnswerReturnRequest(s, &s.VehicleListReturnRequest)) return;
    if (IsPendingChoice(s, kVehiclesButton)) {
        EnterVehicles(s);
        return;
    }
    if (AnswerReturnRequest(s, &s.TopTenReturnRequest)) return;
    if (IsPendingChoice(s, kTopTenButton)) {
        EnterTopTen(s);
        return;
    }
    if (IsPendingChoice(s, kPlayButton)) {
        Play(s);
        return;
    }
    RunBarClicks(s);
}

int32_t FindMainMenuItem(uint32_t button, float x, float y) {
    if (button >= kMainMenuButtonRoom) return -1;
    const MainMenuButtonTables& t = MainMenuButtons;
    if (x < t.ItemX[button] || x > t.ItemX[button] + kMainMenuItemWidth) return -1;
    for (uint32_t k = 0; k < t.ItemCount[button]; ++k) {
        const float top = t.FirstItemTop[button] + static_cast<float>(k) * t.ItemStep[button];
        if (y >= top && y <= top + kMainMenuItemHeight) return static_cast<int32_t>(k);
    }
    return -1;
}

void RunMainMenuAction(MenuSession& s, uint32_t button, int32_t item) {
    switch (button) {
        case kFileButton: RunFileItem(s, item); break;
        case kOptionsButton: RunOptionsItem(s, item); break;
        case kHelpButton: RunHelpItem(s, item); break;
        case kExitButton: RunExitItem(s, item); break;
        default: break;
    }
}

void RunMainMenuDropDown(MenuSession& s, uint32_t button) {
    MainMenuButtonTables& t = MainMenuButtons;
    const MouseState state = PointerState();
    const int32_t hovered = FindMainMenuItem(button, PointerX(state), PointerY(state));
    t.HoveredItem[button] = hovered;
    if (LeftHeld(state)) {
        // A press acts once; one that began beside the items acts on none.
        if (!t.DropDownLatch) {
            t.DropDownLatch = 1;
            RunMainMenuAction(s, button, hovered);
        }
    } else {
        t.DropDownLatch = 0;
    }
    // The latch is never set: a held Escape asks again every frame.
    if (!EscapeDown()) {
        t.EscapeLatch = 0;
    } else if (!t.EscapeLatch && OnMainMenu(s)) {
        s.PendingExit = kExitPending;
        OpenMainMenuButton(kExitButton);
    }
}

void DrawMainMenu(MenuSession& s, float inset, bool passive) {
    RunMainMenuBar(s);
    MainMenuButtonTables& t = MainMenuButtons;
    for (uint32_t b = 0; b < kMainMenuButtonRoom; ++b) {
        if (!t.Exists[b] || !t.Visible[b] || !t.Buttons[b]) continue;
        const MainMenuButton& button = *t.Buttons[b];
        // The buttons slide in and out with the frame.
        const float y = b <= kExitButton ? button.y - 0.2f + inset : button.y + 0.2f - inset;
        BeginMenuDrawing(255.0f);
        DrawMenuQuad(button.texture, button.x, y, button.width, button.height, t.Open[b] ? button.open : button.normal);
        if (!t.Open[b] || !t.HasDropDown[b]) continue;
        if (passive) {
            // The panel would hide the page under it, and its items do
            // nothing there. Back on the main menu it fades in anew, as
            // when its button opens.
            t.PanelFade[b] = 0.0f;
            continue;
        }
        RunMainMenuDropDown(s, b);
        // An item may have opened another button's menu instead.
        if (t.Open[b]) DrawDropDown(s, b, button);
    }
    BeginMenuDrawing(255.0f);
}
