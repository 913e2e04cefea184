/*
 * Plays the battle frame by frame until the mission state's quit flag is set. RunFrame collects
 * the devices' state into one FrameInput, lets RunFrameSteps act on it and presents the picture.
 * The in-game menu is part of the frame: Escape sets menuOpen while input is read, RunMenu pauses
 * the game at the end of the steps, and ApplyMenuChoice closes the menu again. TheFrameLoop
 * remembers between frames what the open menu has already done.
 */
#include "battle/mission/main/FrameLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/mission/frame/BattleFrame.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/frame/LastMissionRaid.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/play/EditorCamera.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/mission/play/TypedKeys.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/WarAmbience.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/clock.h"
#include "platform/dinput.h"

FrameLoopState TheFrameLoop;

void ResetFrameLoop() { TheFrameLoop = FrameLoopState{}; }

namespace {

// Null both without an entry and with an entry that has no vehicle; callers treat the two alike.
Vehicle* PlayerVehicle() { return PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr; }

// Escape opens the menu; the frame waits until it is let go, re-reading the
// keyboard and sleeping between reads so that time moves on.
void CheckEscape(MissionState& state) {
    if (state.menuOpen || !TheKeyboard) return;
    TheKeyboard->Update();
    if (!TheKeyboard->IsKeyDown(DIK_ESCAPE)) return;
    state.menuOpen = 1;
    // Both flags are cleared at every opening, so that keeping the views and placing the pointer
    // happen once each time the menu opens.
    TheFrameLoop.menuModesKept = 0;
    TheFrameLoop.menuPointerPlaced = 0;
    OnMenuOpened();
    while (TheKeyboard->Update() && TheKeyboard->IsKeyDown(DIK_ESCAPE)) Sleep(1);
}

// In the menu's first frame, once this frame's controls have read the
// pointer, it goes onto "CONTINUE": the row under it the moment the menu
// opens, so that a click without a move keeps the mission.
void PlacePointerForMenu() {
    if (TheFrameLoop.menuPointerPlaced) return;
    TheFrameLoop.menuPointerPlaced = 1;
    int32_t x = 0, y = 0;
    ContinuePointerPixel(TheDisplay.width, TheDisplay.height, &x, &y);
    TheFrameSink->PlaceCursor(x, y);
    OnPointerPlaced(x, y, TheDisplay.width, TheDisplay.height);
}

void RunMenu(MissionState& state) {
    if (!state.menuOpen || !TheBattle.overlay) return;
    PlacePointerForMenu();
    PauseForMenu(state);
    const int32_t choice = TheBattle.overlay->RunMenu();
    TheBattle.overlay->DrawCursor();
    ApplyMenuChoice(choice);
}

}  // namespace

FrameInput ReadFrameInput() {
    MissionState& state = TheMissionState;
    FrameInput input;
    // A missing mouse or a failed read counts as no movement and no buttons, whatever the read may
    // have left behind.
    if (!TheBattle.mouse || !TheBattle.mouse->ReadState(&input.motion)) input.motion = MouseMotion{};
    // The buttons are dropped before the time is taken off, so the frame that uses up the rest is
    // still covered: 500 ms at 16 ms a frame silences 32 frames. Movement is passed on throughout.
    if (state.menuCooldown > 0) {
        input.motion.buttons = 0;
        state.menuCooldown = std::max(0, state.menuCooldown - static_cast<int32_t>(GetFrameTime()));
    }
    CheckEscape(state);
    if (Keyboard* keyboard = TheKeyboard) {
        // Copied after CheckEscape, which reads the keyboard anew while the menu is closed. The
        // other way round the keys would be a frame old.
        std::memcpy(input.keys, keyboard->keyState, sizeof input.keys);
        for (uint8_t c = keyboard->PopChar(); c != 0; c = keyboard->PopChar()) input.typed.push_back(c);
    }
    GetMouseState(&input.cursor);
    MouseEvent event{};
    while (PopMouseEvent(&event)) input.events.push_back(event);
    return input;
}

void RunFrameSteps(const FrameInput& input) {
    MissionState& state = TheMissionState;
    const int32_t dt = static_cast<int32_t>(GetFrameTime());
    if (state.cameraMode == CameraEditor) {
        RunEditorCamera(input, dt);
    } else if (Vehicle* player = PlayerVehicle()) {
        RunPlayerControls(state, *player, input, dt, TheDisplay.width, TheDisplay.height);
    }
    // Held, it restarts the level on every frame.
    if (!state.paused && input.KeyDown(DIK_LCONTROL) && input.KeyDown(DIK_R)) TheFrameSink->RestartLevel();
    // The player's vehicle is looked up again and not kept from above, since a restart in between
    // may have replaced it.
    HandleTypedKeys(state, PlayerVehicle(), input);
    // Delayed damage waits while the game is paused.
    if (!state.paused) UpdateDelayedDamage();
    SpawnLastMissionRaid();
    RunBattleFrame();
    if (TheBattleSettings.warAmbience) UpdateWarAmbience();
    if (state.cameraMode == CameraEditor && !input.events.empty()) HandleEditorMouseEvent(input.events.front());
    RunMissionClock(state, dt);
    // Comes last, so in the frame in which Escape opens the menu the controls and the clock still
    // run; the pause takes hold from the next frame.
    RunMenu(state);
}

void RunMissionClock(MissionState& state, int32_t dt) {
    if (!state.paused && state.timeLimit != -1) {
        state.timePool -= dt;
        if (state.timePool < 0) {
            // Rounds up to the whole seconds that lift the pool to 0 or more. A pool of 300 and a
            // dt of 2500 give -2200, so 3 seconds come off the limit and the pool becomes 800. The
            // limit stops at 0, because reaching -1 would mean that there is none.
            const int32_t seconds = (999 - state.timePool) / 1000;
            state.timeLimit = static_cast<int32_t>(std::max<int64_t>(0, int64_t{state.timeLimit} - seconds));
            state.timePool += seconds * 1000;
        }
    }
    if (TheWeaponPanel) TheWeaponPanel->SetClock(state.timeLimit);
}

void PauseForMenu(MissionState& state) {
    if (!TheFrameLoop.menuModesKept) {
        if (!state.paused) KeepViewsOverPause(state);
        TheFrameLoop.menuModesKept = 1;
    }
    state.paused = 1;
}

void ApplyMenuChoice(int32_t choice) {
    MissionState& state = TheMissionState;
    if (choice == MenuContinue || choice == MenuRestart) {
        // A pause lock outlasts the menu: the game stays paused although the menu closes.
        if (!state.pauseLock) state.paused = 0;
        RestoreViewsAfterPause(state);
        state.quit = 0;
        state.menuOpen = 0;
        state.menuCooldown = kMenuCooldownMs;
        TheFrameLoop.menuModesKept = 0;
        // The restart follows the restoring of the views, so that the aim the new start sets is
        // not overwritten by the one kept from before the menu.
        if (choice == MenuRestart) RestartLevelOrEnd();
    } else if (choice == MenuQuit) {
        state.quit = 1;
        state.menuOpen = 0;
        TheFrameLoop.menuModesKept = 0;
    }
}

void RunFrame() {
    const FrameInput input = ReadFrameInput();
    RunFrameSteps(input);
    // Once a step has set the quit flag, the picture just drawn is no longer shown.
    if (!TheMissionState.quit) PresentFrame();
}

void RunFrameLoop() {
    // A local of the loop, so the times count from the loop's start and the file is closed when
    // the loop ends.
    AimReport report;
    while (!TheMissionState.quit) {
        RunFrame();
        report.Write(TheMissionState);
    }
}

AimReport::AimReport() : began_(timeGetTime()) {
    const char* path = getenv("KORVALE_AIM_REPORT");
    // An unset or empty variable, or a file that cannot be opened, leaves the pointer null, and
    // Write then does nothing.
    if (path && *path) file_ = fopen(path, "w");
}

AimReport::~AimReport() {
    if (file_) fclose(file_);
}

void AimReport::Write(const MissionState& state) {
    if (!file_) return;
    // The unsigned subtraction stays right when the millisecond counter wraps: begun at 4294967000
    // and now at 704 gives 1000.
    fprintf(file_, "%u %.6f %.6f %d\n", static_cast<unsigned>(timeGetTime() - began_), state.aimYaw, state.aimPitch,
            state.paused);
    // Whole lines, so that a run stopped from outside leaves what it played.
    fflush(file_);
}
