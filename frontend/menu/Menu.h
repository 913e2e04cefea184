// The menu session: the whole interactive front end as one object, made once
// per process. It loads everything the menus need, runs the menu machine
// frame by frame until the player asks for a battle or quits, and is then
// destroyed. Its members are read and written by every part of the menus.
#pragma once

#include <cstdint>

#include "engine/shell/AppShell.h"
#include "frontend/menu/MenuArt.h"
#include "frontend/slots/SaveSlots.h"
#include "platform/ddraw.h"

class Font;
class Model;
class SoundBank;
class MainMenuController;

// The option values, in the order the settings file's reader fills them.
struct OptionValues {
    int32_t XRes;                // as read, kept only to find its index
    int32_t ResolutionIndex;     // 0..5 into DisplayModeWidths
    int32_t BitDepth;            // as read
    int32_t ColourDepthIndex;    // 0..1 into DisplayModeDepths
    int32_t TextureBitDepth;     // as read
    int32_t TextureDepthIndex;   // 0..1 into DisplayModeDepths
    int32_t TextureDetail;       // preset 0..5 (5 custom)
    int32_t Detail3D;            // preset 0..3 (3 custom)
    int32_t Shadows;             // preset 0..4 (4 custom)
    int32_t Atmospheric;
    int32_t Crosshair;           // 1..7
    int32_t GenericTextureDetail;
    int32_t TerrainTextureDetail;
    int32_t TreeTextureDetail;
    int32_t OtherTextures;
    int32_t TerrainDetail3D;
    int32_t VehiclesDetail3D;
    int32_t Other3D;
    int32_t ShadowVisibility;
    int32_t ShadowVisibility2;
    // In memory only: set to the shadow preset by the basic video page and
    // compared by the advanced one.
    int32_t ShadowLevel3;
    int32_t ShadowLevel4;
    int32_t HWTnL;
    int32_t TextureFiltering;
    int32_t MipMapping;
    int32_t MusicVolume;         // 0..10
    int32_t FxVolume;
    int32_t EnvironmentSound;
    int32_t InvertMouse;
    int32_t MouseSensitivityX;
    int32_t MouseSensitivityY;
    int32_t Difficulty;
    int32_t VirtualGun;
    int32_t AutomaticShellChange;
    int32_t FreeTurretRotation;
};

// One action's two bindings; device 0 none, 1 keyboard, 2 mouse.
struct KeyBinding {
    uint32_t device1;
    uint32_t code1;
    uint32_t device2;
    uint32_t code2;
};

constexpr uint32_t kKeyBindingCount = 21;
constexpr uint32_t kSaveSlotCount = 12;

// Which text each page holds; -1 makes the page read its file again.
enum PageTextMarker : uint32_t {
    MarkerOverviewPage,
    MarkerVehicleSheet,
    MarkerVideoPage,
    MarkerAudioPage,
    MarkerControlsPage,
    MarkerGamePage,
    MarkerIntroText,
    MarkerHelpPage,
    PageTextMarkerCount
};

// The fade levels of the page arrows, two per pair.
enum ArrowFade : uint32_t {
    ArrowFadeOverviewLeft,
    ArrowFadeOverviewRight,
    ArrowFadeVehicleLeft,
    ArrowFadeVehicleRight,
    ArrowFadeVehicleListLeft,
    ArrowFadeVehicleListRight,
    ArrowFadeKeyPageLeft,
    ArrowFadeKeyPageRight,
    ArrowFadeCount
};

// The screens of the menu machine.
enum MenuScreenId : uint32_t {
    ScreenIntro = 0,
    ScreenMenuArrival = 1,
    ScreenMainMenu = 2,
    ScreenSaveGame = 10,
    ScreenLoadGame = 11,
    ScreenVideoOptions = 20,
    ScreenAudioOptions = 21,
    ScreenControlOptions = 22,
    ScreenGameOptions = 23,
    ScreenControlsHelp = 30,
    ScreenOverview = 31,
    ScreenInterfaceHelp = 32,
    ScreenCredits = 40,
    ScreenExit = 50,
    ScreenVehicleList = 60,
    ScreenVehicleFile = 61,
    ScreenTopTen = 80,
    ScreenFarewell = 90,
    ScreenStartBattle = 100,
    ScreenNewGame = 101,
};

// DoorState values.
enum DoorMovement : uint32_t { DoorsStill = 0, DoorsClosing = 1, DoorsOpening = 2 };

// The option rows of the option pages, one per setting, page by page.
enum OptionRow : uint32_t {
    // Basic video.
    RowResolution,
    RowColourDepth,
    RowTextureDepth,
    RowTextureDetail,
    RowDetail3D,
    RowShadows,
    RowAtmosphere,
    // Advanced video.
    RowGenericTextures,
    RowTerrainTextures,
    RowTreeTextures,
    RowOtherTextures,
    RowTerrain3D,
    RowVehicle3D,
    RowOther3D,
    RowVehicleShadowRange,
    RowObjectShadowRange,
    RowHardwareTnL,
    RowFiltering,
    RowMipmapping,
    // Audio.
    RowMusicVolume,
    RowEffectsVolume,
    RowAmbientVolume,
    // Mouse.
    RowInvertMouse,
    RowHorizontalSensitivity,
    RowVerticalSensitivity,
    // Game.
    RowDifficulty,
    RowAimingGhost,
    RowAutomaticShellChange,
    RowFreeTurretRotation,
    RowCrosshair,
    OptionRowCount
};

// One row of an option page: its top, as a fraction of the screen, and what
// it changes.
struct OptionRowPlace {
    float top;
    OptionRow row;
};

// What the menu machine keeps from frame to frame for the whole session,
// zero when the session is made.
struct MenuMachineLocals {
    float Level;          // the intro's fade, 0..255
    float Hold;           // seconds the intro's picture has been held
    uint32_t Phase;       // 0 in, 1 hold, 2 out; the doors' phase too
    float Scroll;         // how far the intro text has scrolled, in screen heights
    float EndTimer;       // grows once the intro text has scrolled up
    float FrameInset;     // 0..0.2: how far the frame has slid in
    float DoorOffset;     // 0..0.5: 0 doors apart, 0.5 shut
    uint32_t DoorTableIndex;  // into the arrival's door table
    uint32_t FarewellTime;    // milliseconds of the closing picture
};

class MenuSession {
public:
    MenuSession();
    virtual ~MenuSession();
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    // Runs until the session ends: 1 start the battle program, 0 quit (also
    // when the window's close has been asked for).
    int32_t RunMenuMachine();
    // One frame of the machine: the frame's start, the current screen, the
    // frame's end. False once the session ends, with its result in *result.
    bool RunMenuFrame(int32_t* result);
    // The current screen alone, between the frame's start and end; true when
    // it ends the session, with its result in *result.
    bool RunMenuScreen(int32_t* result);

    // The start as the command line asks: exactly "intro" (the launcher's
    // first start) shows the intro and starts a new campaign in memory;
    // anything else starts at the arrival. True for the intro.
    bool ApplyCommandLine(const char* line);

    // The frame's start (input, scene, depth cleared) and end (the pointer,
    // the scene's end, the present and the black fill).
    void BeginMenuFrame();
    void EndMenuFrame();

    // --- Art ---
    void LoadMenuArt();
    void LoadHelpAndSlotImages();
    void LoadVehicleModels();

    // --- Scenery ---
    void DrawBackground() const;
    void DrawFrame(float inset) const;
    void DrawDoors(float offset) const;
    void DrawIntroBackdrop() const;
    void DrawClosingPicture() const;
    // Moves the page doors (PageDoorOffset) as DoorState says and draws the
    // doors and the frame at rest.
    void UpdateDoors();

    // --- Widgets ---
    // The bar of four page buttons; -1 leaves a slot empty.
    void HandlePageButtons(const int32_t ids[4]);
    void RunOverviewArrows();
    void RunVehicleArrows();
    void RunVehicleListArrows();
    void RunKeyPageArrows();
    void RunOptionRows(const OptionRowPlace* rows, uint32_t count);

    // --- Pages ---
    void RunBasicVideoPage();
    void RunAdvancedVideoPage();
    void RunAudioPage();
    void RunMousePage();
    void RunGamePage();
    void RunControlsHelpPage();
    void RunOverviewPage();
    void RunInterfaceHelpPage();

    void RunCreditsPage();
    void DrawSaveSlots();
    void RunVehicleFilePage();
    void RunTopTenPage();

    // --- Options and key bindings ---
    // The settings of section "KQ" of "./conf.ini", read when the session
    // starts and written back, all thirty in one replacement, when it ends.
    void LoadOptions();
    void SaveOptions();
    void ChangeOption(OptionRow row, int32_t direction);
    void ResetVideoOptions();
    void ResetAudioOptions();
    void ResetMouseOptions();
    void ResetGameOptions();
    // The bindings of section "DEFKEYS", read when the session starts and
    // never written.
    void LoadKeyBindings();
    void ResetKeyBindings();
    // The key page shown while ControlsPage is 1: labels, bindings, the
    // selection and capture, the page arrows.
    void RunKeyPage();
    // The rows of actions first .. last - 1.
    void DrawKeyBindings(int32_t first, int32_t last);
    void SelectKeyBindingRow(int32_t first, int32_t last);
    void CaptureKeyBinding(int32_t first);
    void UnbindKey(uint32_t device, uint32_t code);
    void AssignKeyBinding(int32_t first, uint32_t device, uint32_t code);

    // --- Save slots and high scores ---
    void ScanSaveSlots();
    void SaveToSlot();
    void LoadFromSlot();
    // Accept on the Top Ten: the table written, the entry ended, the
    // hand-over reset to a new campaign and written. When the table cannot
    // be written nothing else changes: the entry goes on.
    void AcceptHighScoreEntry();
    // Back or Escape on the Top Ten: the entry ends and the table is read
    // again, dropping a row that was not accepted.
    void LeaveHighScores();
    void DrawHighScores();
    // The typing of the name of the row, one character a frame.
    void EditHighScoreName(int32_t row);

    // The pointer as fractions of the screen, from the mouse state read at
    // the frame's start.
    float PointerX() const;
    float PointerY() const;

    // --- Members ---
    OptionValues Options = {};
    KeyBinding KeyBindings[kKeyBindingCount] = {};
    SaveSlot SaveSlots[kSaveSlotCount] = {};
    Font* ShadowFont = nullptr;  // page, intro and credits texts
    Font* FontB = nullptr;       // headings, overview, vehicle sheets, Top Ten
    int32_t PageTextMarkers[PageTextMarkerCount] = {};
    uint8_t ExitConfirmed = 0;
    int32_t SelectedKeyRow = -1;
    // The wheel total when the key row was selected: the capture counts the
    // wheel's movement from there.
    int32_t KeyWheelAtSelection = 0;
    float CreditsScroll = 0.0f;
    IDirectDrawSurface7* Pictures[MenuPictureCount] = {};
    IDirectDrawSurface7* Schematics[kViewerVehicleCount] = {};
    Model* ViewerModels[kViewerVehicleCount] = {};
    int32_t DisplayWidth = 0;
    int32_t DisplayHeight = 0;
    uint32_t MenuScreen = 0;
    uint32_t IntroStep = 0;
    int32_t OverviewPage = 0;
    int32_t OverviewPageCount = 4;
    int32_t KeyPage = 0;
    int32_t KeyPageCount = 2;
    SoundBank* MenuSounds = nullptr;
    uint32_t DoorState = DoorsStill;
    int32_t PendingExit = -1;
    uint32_t HelpPicture = 2;  // 1 keyboard, 2 mouse
    uint32_t CreditsReturnRequest = 0;
    uint32_t VehicleListReturnRequest = 0;
    uint32_t TopTenReturnRequest = 0;
    int32_t MenuResult = 0;
    uint32_t VehicleFileChosen = 0;
    uint32_t VehicleFileTab = 0;
    uint32_t GamePicture = 0;
    uint32_t ControlsPage = 0;
    uint32_t AdvancedVideo = 0;
    int32_t VehicleListPage = 0;
    int32_t ShownVehicle = 0;
    int32_t FileVehicle = 0;
    int32_t VehicleCount = 25;
    int32_t SchematicShown = 0;
    float ArrowFades[ArrowFadeCount] = {};
    float PictureFade = 0.0f;
    MainMenuController* MainMenu = nullptr;
    // Set by the main menu's ways into screen 101: the click that chose the
    // new game is still held, or its events still wait in the ring.
    uint8_t NewGameWait = 0;
    MenuMachineLocals Machine = {};

private:
    // The screens.
    void RunIntroScreen();
    void RunIntroLogo();
    void RunIntroText();
    void EndIntro();
    float DrawIntroText() const;
    void RunArrivalScreen();
    void RunMainMenuScreen();
    void RunPageScreen();
    void RunPageContents();
    void RunExitScreen();
    bool RunFarewellScreen();
    void RunNewGameScreen();
    void WaitForNewGameClick();
    void DrawPassiveMainMenu();
    void OfferTopTenEntry();

    // One family behind the four arrow pairs: value within 0 .. count - 1,
    // the pair's two fades, and the text marker to set (or null).
    void RunPageArrows(int32_t* value, int32_t count, float* fades, int32_t* marker);
};

// The machine's globals, zero at process start but for the page doors, which
// start shut.
struct MenuMachineGlobals {
    float PageDoorOffset = 0.5f;  // the page screens' doors: 0.5 shut, 0 apart
    // The main-menu button whose menu opens when the doors have closed on
    // arrival.
    uint32_t MenuButtonOnArrival = 0;
    // The one record the intro reads into; it keeps its contents when no
    // event waits.
    MouseEvent IntroMouseEvent = {};
    // The mouse state read at the frame's start.
    MouseState MenuMouse = {};
};
extern MenuMachineGlobals MenuMachine;
void ResetMenuMachineGlobals();
