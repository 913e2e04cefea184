#include "battle/mission/main/FrameLoop.h"

#include <algorithm>

#include "battle/mission/frame/BattleFrame.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/clock.h"
#include "platform/dinput.h"

MouseMotion FrameMouse{};

namespace {

MouseMotion ReadMouse() {
    MouseMotion motion{};
    if (!TheBattle.mouse || !TheBattle.mouse->ReadState(&motion)) motion = MouseMotion{};
    return motion;
}

// Escape opens the menu; the frame waits until it is let go, re-reading the
// keyboard and sleeping between reads so that time moves on.
void CheckEscape(MissionState& state) {
    if (state.menuOpen || !TheKeyboard) return;
    TheKeyboard->Update();
    if (!TheKeyboard->IsKeyDown(DIK_ESCAPE)) return;
    state.menuOpen = 1;
    OnMenuOpened();
    while (TheKeyboard->Update() && TheKeyboard->IsKeyDown(DIK_ESCAPE)) Sleep(1);
}

void DropMouseEvents() {
    MouseEvent event{};
    while (PopMouseEvent(&event)) {
    }
}

void RunMenu(MissionState& state) {
    if (!state.menuOpen || !TheBattle.overlay) return;
    state.savedCameraMode = state.cameraMode;
    state.savedReturnMode = state.machineGunReturnMode;
    state.paused = 1;
    const int32_t choice = TheBattle.overlay->RunMenu();
    TheBattle.overlay->DrawCursor();
    ApplyMenuChoice(choice);
}

}  // namespace

void ApplyMenuChoice(int32_t choice) {
    MissionState& state = TheMissionState;
    if (choice == MenuContinue || choice == MenuRestart) {
        if (!state.pauseLock) state.paused = 0;
        state.cameraMode = state.savedCameraMode;
        state.machineGunReturnMode = state.savedReturnMode;
        state.quit = 0;
        state.menuOpen = 0;
        state.menuCooldown = kMenuCooldownMs;
        if (choice == MenuRestart) StartLevel();
    } else if (choice == MenuQuit) {
        state.quit = 1;
        state.menuOpen = 0;
    }
}

void RunFrame() {
    MissionState& state = TheMissionState;
    const int32_t dt = static_cast<int32_t>(GetFrameTime());
    FrameMouse = ReadMouse();
    if (state.menuCooldown > 0) {
        FrameMouse.buttons = 0;
        state.menuCooldown = std::max(0, state.menuCooldown - dt);
    }
    CheckEscape(state);
    RunBattleFrame();
    DropMouseEvents();
    RunMenu(state);
    if (!state.quit) PresentFrame();
}

void RunFrameLoop() {
    while (!TheMissionState.quit) RunFrame();
}
