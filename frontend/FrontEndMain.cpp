/*
 * Starts the display, then runs a small state loop: state 0 starts the sound, state 1 runs one
 * menu session and raises QuitFlag, which ends the loop. The steps share the FrontEnd globals, so
 * their order matters: the screen size is stored before the render state and the font use it, and
 * the mode table is filled before a session begins. The session's result becomes the return value;
 * a nonzero result from the display start gives -1 before any sound or session.
 */
#include "frontend/FrontEndMain.h"

#include <cstdio>

#include "engine/display/DisplayDevice.h"
#include "engine/display/DisplayModeList.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "engine/text/ScreenFont.h"
#include "frontend/menu/MainMenuButtons.h"
#include "frontend/menu/Menu.h"
#include "frontend/pages/CreditsText.h"
#include "frontend/scores/HighScores.h"
#include "frontend/slots/SaveSlots.h"
#include "frontend/vehicles/VehicleFiles.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/widgets/OptionRows.h"
#include "frontend/widgets/PageButtons.h"
#include "frontend/widgets/TextPages.h"
#include "platform/messagebox.h"
#include "platform/profile.h"

FrontEndGlobals FrontEnd;

void ResetFrontEndGlobals() { FrontEnd = FrontEndGlobals{}; }

// Each module resets its own globals, so a module that gains a set of them needs its reset called
// from here too.
void ResetAllFrontEndGlobals() {
    ResetFrontEndGlobals();
    ResetMenuMachineGlobals();
    ResetMainMenuButtons();
    ResetPageTexts();
    ResetPageButtonLatches();
    ResetOptionRowInput();
    ResetCreditsText();
    ResetLevelHandOver();
    ResetHighScoreGlobals();
    ResetSaveSlotGlobals();
    ResetVehicleFileGlobals();
}

namespace {

constexpr const char* kSettingsFile = "./conf.ini";
constexpr const char* kBoxCaption = "DirectX Error";
constexpr uint32_t kMenuFrameRate = 24;
// Two back buffers, a 16-bit depth buffer and a device; then one back buffer.
constexpr uint32_t kMenuSurfaces = DisplayDirect3D | DisplayDepth16 | 2;
constexpr uint32_t kMenuSurfacesFallback = DisplayDirect3D | DisplayDepth16 | 1;

void ShowDisplayError(const char* text) { MessageBoxA(MainWindow, text, kBoxCaption, MB_OK); }

// The reader gives the default for a missing key; its unsigned result is
// taken as the bits stand.
int32_t ReadSetting(const char* key, int32_t default_value) {
    return static_cast<int32_t>(GetPrivateProfileIntA("KQ", key, default_value, kSettingsFile));
}

// Three rounds match a front buffer and the two back buffers of kMenuSurfaces, so that no old
// picture shows when the buffers are exchanged.
void ShowBlackFrames() {
    for (int frame = 0; frame < 3; ++frame) {
        FillRenderTarget(0);
        PresentFrame();
    }
}

}  // namespace

void SetMenuRenderState() {
    // The viewport takes its size from the globals, so ScreenWidth and ScreenHeight must be set
    // before this is called.
    const auto width = static_cast<uint32_t>(FrontEnd.ScreenWidth);
    const auto height = static_cast<uint32_t>(FrontEnd.ScreenHeight);
    SetViewport(0, 0, width, height, 0.0f, 1.0f);
    SetPerspective(0.7854f, 15.0f, 15000.0f);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetRenderSwitch(RenderSwitchDither, 1);
    // The menus clear only the depth buffer, so this colour is never seen.
    SetClearColor(255, 0, 0, 0);
    SetClearDepth(1.0f);
    SetTextureFilter(FilterMinMag, FilterLinear, 0);
    SetFogMode(FogLinear);
    // Fog starts and ends at 15000, the far distance given to SetPerspective above, so nothing
    // nearer is fogged.
    SetFogRange(15000.0f, 15000.0f);
}

void ProbeMenuDisplayModes() {
    DisplayModeNode* modes = nullptr;
    EnumDisplayModeList(&modes);
    for (uint32_t i = 0; i < kMenuResolutionCount; ++i) {
        const auto width = static_cast<uint32_t>(DisplayModeWidths[i]);
        // The height is derived, not looked up: 1152 gives 864, and 1280 gives 960, so a display
        // that offers 1280 only with 1024 lines does not pass for that row.
        const uint32_t height = width / 4 * 3;
        for (uint32_t j = 0; j < kMenuDepthCount; ++j) {
            const auto bits = static_cast<uint32_t>(DisplayModeDepths[j]);
            FrontEnd.DisplayModeTable[i][j] = HasDisplayMode(modes, width, height, bits) ? 1 : 0;
        }
    }
    FreeDisplayModeList(&modes);
    const uint32_t depths = GetRenderDepthCaps();
    for (uint32_t i = 0; i < kMenuResolutionCount; ++i) {
        // The second pass can only clear entries, never set them: a mode stays selectable when the
        // display lists it and the renderer supports its depth. Value 2 decides column 0, the
        // 16-bit modes, and value 8 column 1, the 32-bit modes. With only 2 set, the whole 32-bit
        // column becomes 0.
        if (!(depths & 2)) FrontEnd.DisplayModeTable[i][0] = 0;
        if (!(depths & 8)) FrontEnd.DisplayModeTable[i][1] = 0;
    }
}

int32_t StartFrontEndDisplay() {
    if (!InitDisplayDevice(nullptr)) {
        ShowDisplayError("Error, can't init DirectDraw");
        return -1;
    }
    // DirectDraw changes the display mode only for a window that holds exclusive mode, so this
    // comes before SetDisplayMode.
    if (!SetExclusiveMode(MainWindow)) {
        ShowDisplayError("Error, can't set exclusive mode");
        return -1;
    }
    if (TheKeyboard) {
        TheKeyboard->ClearChars();
        TheKeyboard->Create();
    }
    RequestHideCursor();  // the menus draw their own pointer
    SetFrameRateLimit(kMenuFrameRate);

    FrontEnd.ScreenWidth = ReadSetting("XRes", 640);
    // The division comes first and drops the remainder: 800 gives 600, but 1366 gives 341 * 3 =
    // 1023. The BitDepth and XRes settings are read separately, while the height has no setting of
    // its own.
    FrontEnd.ScreenHeight = FrontEnd.ScreenWidth / 4 * 3;
    const int32_t depth = ReadSetting("BitDepth", 16);
    // Passed as they stand: the display refuses what it cannot show.
    if (!SetDisplayMode(static_cast<uint32_t>(FrontEnd.ScreenWidth), static_cast<uint32_t>(FrontEnd.ScreenHeight),
                        static_cast<uint32_t>(depth), 0)) {
        ShowDisplayError("Error, can't set  graphics mode");
        return -1;
    }
    if (!CreateDisplaySurfaces(kMenuSurfaces, nullptr, nullptr) &&
        !CreateDisplaySurfaces(kMenuSurfacesFallback, nullptr, nullptr)) {
        ShowDisplayError("Error, can't create primary surface");
    }
    SetMenuRenderState();
    CreateScreenFont(static_cast<uint32_t>(FrontEnd.ScreenWidth), static_cast<uint32_t>(FrontEnd.ScreenHeight), 30,
                     "miscelanea/fuente con sombra", 22, 0xffff00);
    ShowBlackFrames();
    // Makes the loop in FrontEndMain begin with the sound step.
    FrontEnd.FrontEndState = 0;
    ProbeMenuDisplayModes();
    return 0;
}

void StartFrontEndSound() {
    // The state moves on before the sound is tried, so a failure is only reported and the session
    // still runs, without a second attempt.
    FrontEnd.FrontEndState = 1;
    if (InitAudio(MainWindow) != 0) {
        std::fprintf(stderr, "The sound system could not start; the menus run without sound\n");
    }
}

void RunMenuSession() {
    if (TheKeyboard) TheKeyboard->Update();
    auto* session = new MenuSession;
    // Returns when the menus end. The result is kept in a global because FrontEndMain returns it
    // after the session is gone.
    FrontEnd.FrontEndExit = session->RunMenuMachine();
    StopMusic();
    StopAudio();
    ShutdownAudio();
    // The settings are the session's own values: written before it goes.
    session->SaveOptions();
    delete session;
    // The state stays 1, so this flag is what keeps the loop from starting a second session.
    FrontEnd.QuitFlag = 1;
}

int32_t FrontEndMain() {
    // A close of the window must not lose what the player set: the menu
    // session sees it and ends as its exit does, and the settings are written.
    SetWindowCloseRule(WindowCloseRule::TellGameThread);
    if (StartFrontEndDisplay() != 0) return -1;
    FrontEnd.QuitFlag = 0;
    while (!FrontEnd.QuitFlag) {
        switch (FrontEnd.FrontEndState) {
            case 0: StartFrontEndSound(); break;
            case 1: RunMenuSession(); break;
            default: FrontEnd.QuitFlag = 1; break;  // no such step
        }
    }
    return FrontEnd.FrontEndExit;
}
