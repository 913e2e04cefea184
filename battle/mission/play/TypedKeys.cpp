/*
 * Turns the characters typed in a frame into changes of the mission state and the player's
 * vehicle. HandleTypedKeys passes them on one at a time, in order, and HandleTypedKey reads the
 * pause state afresh for each, so a key acts on what the key before it left behind. Changes of
 * view are refused during a pause, since resuming writes the saved views back over them; shell
 * keys and the pause key still work then. A character that no case claims goes to the developer
 * keys if left Shift is held.
 */
#include "battle/mission/play/TypedKeys.h"

#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "platform/dinput.h"

namespace {

// A success's countdown below this may be cut short, and a failure's wait
// ends, with Space.
constexpr int32_t kEndWaitMs = 8000;
constexpr int32_t kDeveloperRounds = 99;
constexpr float kDeveloperFuel = 200.0f;
constexpr int32_t kDeveloperAirStrikes = 5;
constexpr uint32_t kInvulnerableFlag = 1;

// F1 to F5.
constexpr int32_t kFunctionKeyViews[5] = {CameraVehicle1, CameraVehicle2, CameraVehicle3, CameraVehicle6,
                                          CameraVehicle5};

// Entering needs a vehicle type with a machine-gun node and stores the present view; leaving puts
// that view back and clears the stored one to 0.
void ToggleMachineGunView(MissionState& state, Vehicle& vehicle) {
    if (state.cameraMode != CameraMachineGun) {
        if (!GetVehicleType(vehicle.type).nodes.hasMachineGun) return;
        state.machineGunReturnMode = state.cameraMode;
        state.cameraMode = CameraMachineGun;
        // The aim starts where the turret points, not at the yaw left over from the view before.
        state.aimYaw = vehicle.turretAngle;
        return;
    }
    state.cameraMode = state.machineGunReturnMode;
    state.machineGunReturnMode = 0;
}

// A pause lock blocks resuming as well as pausing. Saving and restoring the views must stay
// paired, or a resume would bring back the values of an earlier pause.
void TogglePause(MissionState& state) {
    if (state.pauseLock) return;
    if (!state.paused) {
        state.paused = 1;
        KeepViewsOverPause(state);
    } else {
        state.paused = 0;
        RestoreViewsAfterPause(state);
    }
}

void Refill(Vehicle& vehicle) {
    vehicle.roundsAP = vehicle.roundsHE = vehicle.roundsPH = vehicle.roundsHVAP = kDeveloperRounds;
    vehicle.fuel = kDeveloperFuel;
    vehicle.health = ThePlayerSupplies.health;
    vehicle.airStrikes = kDeveloperAirStrikes;
}

void HandleDeveloperKey(MissionState& state, Vehicle* player, uint8_t key) {
    switch (key) {
    case 'X':
    case 'x':
        if (player) Refill(*player);
        break;
    case 'Y':
    case 'y':
        // Exclusive or flips this one bit: a second press takes the invulnerability away again,
        // and the other developer flags keep their values.
        if (player) state.developerFlags ^= kInvulnerableFlag;
        break;
    case 'Z':
    case 'z':
        state.currentGroup = state.groupCount;
        break;
    default:
        break;
    }
}

}  // namespace

void KeepViewsOverPause(MissionState& state) {
    state.savedCameraMode = state.cameraMode;
    state.savedReturnMode = state.machineGunReturnMode;
    state.savedAimYaw = state.aimYaw;
    state.savedAimPitch = state.aimPitch;
}

void RestoreViewsAfterPause(MissionState& state) {
    state.cameraMode = state.savedCameraMode;
    state.machineGunReturnMode = state.savedReturnMode;
    state.aimYaw = state.savedAimYaw;
    state.aimPitch = state.savedAimPitch;
    // The pointer roams while the game is paused (to the menu's rows, say);
    // back in the middle, its travel is not taken for aim in the next frame.
    TheFrameSink->CentreCursor();
}

// The same five views, in the same order, as F1 to F5, coming round from the fifth to the first.
int32_t NextVehicleView(int32_t mode) {
    switch (mode) {
    case CameraVehicle1: return CameraVehicle2;
    case CameraVehicle2: return CameraVehicle3;
    case CameraVehicle3: return CameraVehicle6;
    case CameraVehicle6: return CameraVehicle5;
    case CameraVehicle5: return CameraVehicle1;
    default: return mode;
    }
}

void HandleTypedKey(MissionState& state, Vehicle* player, const FrameInput& input, uint8_t key) {
    const bool paused = state.paused != 0;
    switch (key) {
    case KeyInsert:
    case 'C':
    case 'c':
        if (!paused) state.cameraMode = NextVehicleView(state.cameraMode);
        return;
    case KeyF1:
    case KeyF2:
    case KeyF3:
    case KeyF4:
    case KeyF5:
        // The table is indexed by the distance from F1, so the five key codes must be consecutive:
        // F3 gives index 2, CameraVehicle3.
        if (!paused && state.cameraMode != CameraMachineGun) state.cameraMode = kFunctionKeyViews[key - KeyF1];
        return;
    case KeyPageUp:
    case KeyPageDown:
        // The step may leave the range 0 to 3, because SelectShell wraps it: Page Up from 3 asks
        // for 4 and gets 0, Page Down from 0 asks for -1 and gets 3, or 2 without HVAP rounds.
        if (player) SelectShell(*player, player->shellKind + (key == KeyPageUp ? 1 : -1));
        return;
    case '1':
    case '2':
    case '3':
    case '4':
        // In the editor's free camera the digits belong to the editor's menu.
        if (player && state.cameraMode != CameraEditor) SelectShell(*player, key - '1');
        return;
    case ' ':
        // A countdown of 8000 ms or more keeps running. Either way Space goes on to Delete's work,
        // so one press can both end the wait and switch the machine-gun view.
        if (state.endCountdown < kEndWaitMs) state.endCountdown = -1;
        [[fallthrough]];
    case KeyDelete:
        if (!paused && player) ToggleMachineGunView(state, *player);
        return;
    case 'P':
    case 'p':
        TogglePause(state);
        return;
    default:
        if (input.KeyDown(DIK_LSHIFT)) HandleDeveloperKey(state, player, key);
        return;
    }
}

void HandleTypedKeys(MissionState& state, Vehicle* player, const FrameInput& input) {
    for (uint8_t key : input.typed) HandleTypedKey(state, player, input, key);
}
