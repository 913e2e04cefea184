/*
 * Applies one frame of the player's input to the player's vehicle and to the aim, shake and timers
 * in the mission state. RunPlayerControls is the entry: it advances the shake, stops there when
 * paused, then handles the shell wheel, aiming and firing, the air strike, the drive keys and
 * fuel, and finally lets the vehicle turn the keys into motion. The mouse moves a wanted aim in
 * the state, and turret and gun travel towards it over the frames. The pointer is put back to the
 * centre each unpaused frame, so its offset is that frame's aiming motion. Angles are in radians,
 * dt is in milliseconds and the timers are in seconds.
 */
#include "battle/mission/play/PlayerControls.h"

#include <algorithm>
#include <cmath>

#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "platform/dinput.h"

namespace {

constexpr int32_t kShellClickSample = 57;
constexpr int32_t kTurretMotorSample = 19;
constexpr int32_t kTurretStopSample = 59;
constexpr int32_t kAirStrikeSample = 49;
constexpr float kWheelClickCooldown = 1.0f;  // s
// Radians, about 8.6 degrees: smaller corrections end without the stop sound.
constexpr float kTurretMovedAngle = 0.15f;
constexpr float kAimPitchFactor = 0.3f;
constexpr float kStrikeSpacing = 1000.0f;
constexpr float kStrikeRaidTime = 10.0f;  // s before the next strike
constexpr float kOrbitPerMs = 0.001f;
constexpr float kZoomPerMs = 0.001f;
constexpr float kLowFuel = 10.0f;
// Out of a hundred: how often a nearly empty and an empty tank stall the
// drive in a frame.
constexpr uint32_t kStallLowFuel = 35;
// Compared with a draw of 0 to 99, so 55 means 55 frames in a hundred on average.
constexpr uint32_t kStallEmpty = 55;

const PhysicsSet& PhysicsOf(const Vehicle& vehicle) { return GetVehicleType(vehicle.type).physics; }
const VehicleNodeBinding& NodesOf(const Vehicle& vehicle) { return GetVehicleType(vehicle.type).nodes; }

Vector3 PositionOf(const Vehicle& vehicle) {
    Vector3 position;
    return vehicle.GetPosition(position);
}

void ChangeShellByWheel(MissionState& state, Vehicle& vehicle, int32_t wheel) {
    // Without this return every frame would restart the reload below.
    if (wheel == 0) return;
    // A step towards the user is the next shell; only the sign counts.
    const int32_t kind = vehicle.shellKind + (wheel < 0 ? 1 : -1);
    // Changing the shell costs a reload, so the gun timer restarts from the type's change time.
    vehicle.gunTimer = PhysicsOf(vehicle).TiempoRecargaCambio;
    vehicle.shellKind = WrapShellKind(kind, vehicle.roundsHVAP);
    // The comparison with exactly 0 works because RunPlayerControls stops the countdown at 0. A
    // fast wheel still changes shells at each step, but clicks at most once a second.
    if (NodesOf(vehicle).gun >= 0 && state.wheelSoundCooldown == 0.0f) {
        TheFrameSink->PlaySample(kShellClickSample);
        state.wheelSoundCooldown = kWheelClickCooldown;
    }
}

// The pointer's offset from the screen's centre as this frame's yaw and
// pitch steps: moving right turns the aim right (the yaw falls), moving up
// raises it.
void AimSteps(const FrameInput& input, uint32_t width, uint32_t height, float* yaw, float* pitch) {
    *yaw = *pitch = 0.0f;
    // A display without size would divide by zero below; the aim then stays still.
    if (width == 0 || height == 0) return;
    const BattleSettings& settings = TheBattleSettings;
    // On a display 800 wide a pointer at x 500 is 100 right of centre, a quarter of the half
    // width, so the yaw step is -0.25 times the sensitivity.
    const float dx = static_cast<float>(input.cursor.x) - static_cast<float>(width / 2);
    const float dy = static_cast<float>(input.cursor.y) - static_cast<float>(height / 2);
    *pitch = -(dy / (static_cast<float>(height) * 0.5f)) * settings.mouseSensitivityY;
    if (settings.invertMouse) *pitch = -*pitch;
    *yaw = -(dx / (static_cast<float>(width) * 0.5f)) * settings.mouseSensitivityX;
}

// Unlike std::clamp this is defined when low exceeds high: it then gives low.
float ClampTo(float value, float low, float high) { return std::max(low, std::min(high, value)); }

// The turret motor runs while the turret and gun travel to the aim; its stop
// sounds when the aim was far off.
void DriveTurretToAim(MissionState& state, Vehicle& vehicle) {
    FrameSink& sink = *TheFrameSink;
    const bool differs = state.aimPitch != vehicle.gunElevation || state.aimYaw != vehicle.turretAngle;
    // Channel -1 means that no motor sound is held; without the test each frame of travel would
    // start another one.
    if (differs && vehicle.turretSoundChannel == -1) {
        vehicle.turretSoundChannel = sink.PlaySampleAt(kTurretMotorSample, PositionOf(vehicle));
    }
    const uint8_t snap = TheBattleSettings.freeTurretRotation != 0 ? 1 : 0;
    const bool yawReached = vehicle.RotateTurretToward(state.aimYaw, snap);
    const bool pitchReached = vehicle.ElevateGunToward(state.aimPitch, snap);
    // Goes on only when both turret and gun have arrived and a motor sound is still running, so
    // the stop happens once per movement.
    if (!yawReached || !pitchReached || vehicle.turretSoundChannel == -1) return;
    sink.StopSample(vehicle.turretSoundChannel);
    // Set by RunLiveVehicleControls when the gap was large, and cleared here so that the next
    // small correction is silent.
    if (state.turretMoved) {
        sink.PlaySampleAt(kTurretStopSample, PositionOf(vehicle));
        state.turretMoved = 0;
    }
    vehicle.turretSoundChannel = -1;
}

// Fires first, so a shot leaves with the turret and gun as the last frame left them. In the
// machine gun view the mouse belongs to the machine gun: the wanted aim of the cannon gets no
// steps, but the turret still finishes its travel.
void AimArmedVehicle(MissionState& state, Vehicle& vehicle, const FrameInput& input, float yaw, float pitch) {
    const bool machineGunView = state.cameraMode == CameraMachineGun;
    const bool fire = (input.motion.buttons & kLeftButtonBit) != 0 || input.KeyDown(DIK_RCONTROL);
    if (fire && !machineGunView) vehicle.FireCannon();
    if (!machineGunView) {
        state.aimYaw += yaw;
        state.aimPitch += pitch * kAimPitchFactor;
    }
    const PhysicsSet& physics = PhysicsOf(vehicle);
    // The stored aim itself is limited, so pushing past the stop builds up nothing that must be
    // undone before the gun comes back.
    state.aimPitch = ClampTo(state.aimPitch, physics.Canyon_minelevation, physics.Canyon_maxelevation);
    const float traverse = physics.Canyon_maxrotation;
    // A turret that can turn all the way round wraps, and a limited one stops: with a traverse of
    // 0.5 an aim of 0.7 becomes 0.5.
    state.aimYaw = traverse >= kPi ? WrapAngle(state.aimYaw) : ClampTo(state.aimYaw, -traverse, traverse);
    DriveTurretToAim(state, vehicle);
}

// The caller has checked that a strike is left and that no raid is running; nothing is tested
// again here.
void CallAirStrike(MissionState& state, Vehicle& vehicle) {
    FrameSink& sink = *TheFrameSink;
    vehicle.airStrikes -= 1;
    sink.PlaySample(kAirStrikeSample);
    Matrix4 view;
    GetViewMatrix(view);
    // The strike flies by the camera's view, not by the hull or the turret.
    const float heading = StrikeHeading(view);
    Vector2 points[3];
    AirStrikePoints(vehicle.x, vehicle.z, heading, points);
    for (const Vector2& point : points) sink.AddAircraft(point.x, point.y, heading, state.aircraftCounter);
    state.aircraftCounter += 3;
    // Blocks the next strike until RunLiveVehicleControls has counted it down.
    state.raidTimer = kStrikeRaidTime;
}

void ReadDriveKeys(Vehicle& vehicle, const FrameInput& input) {
    // Opposite keys may both be set; they are passed on as they are.
    vehicle.forward = input.KeyDown(DIK_UP) || input.KeyDown(DIK_W) ? 1 : 0;
    vehicle.back = input.KeyDown(DIK_DOWN) || input.KeyDown(DIK_S) ? 1 : 0;
    vehicle.left = input.KeyDown(DIK_LEFT) || input.KeyDown(DIK_A) ? 1 : 0;
    vehicle.right = input.KeyDown(DIK_RIGHT) || input.KeyDown(DIK_D) ? 1 : 0;
}

// Driving burns fuel (turning on the spot too, but for a wheeled vehicle);
// a tank at 10 or less stalls the drive in some frames, and an empty one in
// most, without stopping the vehicle altogether.
void BurnFuel(Vehicle& vehicle, float ms) {
    const bool wheeled = PhysicsOf(vehicle).Vehiculo == VehicleClassWheeled;
    const bool turning = vehicle.left || vehicle.right;
    // One unit of fuel a second, so a frame of 16 ms takes 0.016. The keys count, not the speed,
    // and this comes before a stall clears them.
    if (vehicle.forward || vehicle.back || (turning && !wheeled)) vehicle.fuel -= ms / 1000.0f;
    if (!(vehicle.fuel <= kLowFuel)) return;
    // Without a generator the draw is 0, which is below both limits, so a low tank then stalls the
    // drive in every frame.
    const uint32_t draw = TheRandomGenerator ? TheRandomGenerator->Next() % 100u : 0u;
    uint32_t stall = kStallLowFuel;
    if (!(vehicle.fuel > 0.0f)) {
        vehicle.fuel = 0.0f;
        stall = kStallEmpty;
    }
    // A draw of 40 lets a nearly empty tank drive on but stalls an empty one.
    if (draw >= stall) return;
    vehicle.forward = vehicle.back = 0;
    // A wheeled vehicle keeps its steering keys, since steering alone burns no fuel for it.
    if (!wheeled) vehicle.left = vehicle.right = 0;
}

// Aiming, firing, the air strike, the drive keys and fuel: a wreck does none
// of them.
void RunLiveVehicleControls(MissionState& state, Vehicle& vehicle, const FrameInput& input, float ms,
                            uint32_t width, uint32_t height) {
    float yaw = 0.0f, pitch = 0.0f;
    AimSteps(input, width, height, &yaw, &pitch);
    const VehicleNodeBinding& nodes = NodesOf(vehicle);
    // Without a gun there is no travel towards an aim: the turret takes the step directly, and the
    // wanted yaw takes the same step so that the two stay together.
    if (!nodes.hasGun) {
        if (nodes.turret >= 0) {
            vehicle.RotateTurretBy(yaw);
            state.aimYaw = WrapAngle(state.aimYaw + yaw);
        }
    } else {
        AimArmedVehicle(state, vehicle, input, yaw, pitch);
    }
    if (state.cameraMode == CameraMachineGun && nodes.hasMachineGun) {
        if (input.motion.buttons & kLeftButtonBit) vehicle.FireMachineGun();
        // Moving the mouse up raises the machine gun, as it raises the cannon.
        vehicle.ElevateMachineGunBy(pitch);
        vehicle.RotateMachineGunBy(yaw);
    }
    // The difference is wrapped so that the seam at pi does not count as a long way: an aim of 3.1
    // and a turret at -3.1 are only 0.08 apart. This runs after the turret's step, so the flag
    // serves a later frame.
    if (std::fabs(WrapAngle(state.aimYaw - vehicle.turretAngle)) > kTurretMovedAngle) state.turretMoved = 1;
    // Stopping at exactly 0 is needed by the equality test for the next strike.
    if (state.raidTimer > 0.0f) state.raidTimer = std::max(0.0f, state.raidTimer - ms / 1000.0f);
    const bool strike = input.KeyDown(DIK_B) || input.KeyDown(DIK_RETURN);
    // A held key does not spend all strikes at once, because the first one starts the raid timer.
    if (strike && state.raidTimer == 0.0f && vehicle.airStrikes >= 1) CallAirStrike(state, vehicle);
    ReadDriveKeys(vehicle, input);
    // Must follow the key reading, as a stall works by clearing the keys just read.
    BurnFuel(vehicle, ms);
}

void RunCameraKeys(Vehicle& vehicle, const FrameInput& input, float ms) {
    // S also drives backward: both act.
    if (input.KeyDown(DIK_S)) vehicle.cameraZoom[4] += kOrbitPerMs * ms;
    if (input.KeyDown(DIK_X)) vehicle.cameraZoom[4] -= kOrbitPerMs * ms;
    if (input.KeyDown(DIK_ADD)) vehicle.AdjustCameraZoom(-ms * kZoomPerMs);
    if (input.KeyDown(DIK_SUBTRACT)) vehicle.AdjustCameraZoom(ms * kZoomPerMs);
}

}  // namespace

void UpdateShakeOscillator(float& position, float& target, float rate, float floor, float dt) {
    if (target == 0.0f) return;
    if (target > position) {
        position += rate * dt;
        // An overshoot is cut to the peak, so a long frame cannot enlarge the shake.
        if (position >= target) {
            position = target;
            target = -target;
        }
        return;
    }
    position -= rate * dt;
    if (position > target) return;
    position = target;
    // Each full swing loses 0.2, and a low peak above -0.5 is the last: -0.6 leads to 0.4, while
    // -0.4 ends the shake.
    if (target <= -0.5f) {
        target = -target - 0.2f;
    } else {
        position = target = 0.0f;
    }
    // Ends the shake early once the next peak is under the floor, so each oscillator can fade at
    // its own size.
    if (std::fabs(target) < floor) position = target = 0.0f;
}

void UpdateCameraShake(MissionState& state, float dt) {
    UpdateShakeOscillator(state.shakeAPosition, state.shakeATarget, kShakeRateA, kShakeFloorA, dt);
    UpdateShakeOscillator(state.shakeBPosition, state.shakeBTarget, kShakeRateB, kShakeFloorB, dt);
}

float WrapAngle(float angle) {
    // A broken angle becomes 0, or it would stay in the stored aim for good.
    if (!std::isfinite(angle)) return 0.0f;
    if (angle >= -kPi && angle <= kPi) return angle;
    // Shifted by pi so that the remainder counts from -pi: 4.0 gives 7.14, a remainder of 0.86 and
    // a result of -2.28.
    float wrapped = std::fmod(angle + kPi, 2.0f * kPi);
    // fmod keeps the sign of its input, so angles below -pi need one more turn: -4.0 comes out as
    // 2.28.
    if (wrapped < 0.0f) wrapped += 2.0f * kPi;
    return std::clamp(wrapped - kPi, -kPi, kPi);
}

// Kinds run from 0 to 3, and 3 is open only with HVAP rounds left. Without them a step up from 2
// gives 0 and a step down from 0 gives 2, so the wheel goes round the other three.
int32_t WrapShellKind(int32_t kind, int32_t hvapRounds) {
    const bool hasHvap = hvapRounds > 0;
    if (kind > 3) return 0;
    if (kind < 0) return hasHvap ? 3 : 2;
    if (kind == 3 && !hasHvap) return 0;
    return kind;
}

void SelectShell(Vehicle& vehicle, int32_t kind) {
    // The reload restarts even if the kind asked for is already loaded.
    vehicle.gunTimer = PhysicsOf(vehicle).TiempoRecargaCambio;
    vehicle.shellKind = WrapShellKind(kind, vehicle.roundsHVAP);
    TheFrameSink->PlaySample(kShellClickSample);
}

float StrikeHeading(const Matrix4& view) {
    const float a = view.m[0], b = view.m[2];
    float length = std::sqrt(a * a + b * b);
    // Keeps the divisions finite; with both parts 0 the heading comes out as pi / 2.
    if (length == 0.0f) length = 0.0001f;
    // Rounding can take -a / length a hair past 1.
    const float heading = std::acos(std::clamp(-a / length, -1.0f, 1.0f));
    // The arc cosine covers only half a turn, and the sign of b picks the other half: a = 0 with b
    // = 1 gives 3 pi / 2, with b = -1 it gives pi / 2.
    return b / length > 0.0f ? 2.0f * kPi - heading : heading;
}

// Three points on one line, the middle one at the given place and the others 1000 to each side.
// Heading 0 gives (x, z), (x - 1000, z) and (x + 1000, z).
void AirStrikePoints(float x, float z, float heading, Vector2 out[3]) {
    const float p = std::cos(heading) * kStrikeSpacing, q = std::sin(heading) * kStrikeSpacing;
    out[0] = {x, z};
    out[1] = {x - p, z + q};
    out[2] = {x + p, z - q};
}

void RunPlayerControls(MissionState& state, Vehicle& vehicle, const FrameInput& input, int32_t dt, uint32_t width,
                       uint32_t height) {
    const float ms = static_cast<float>(dt);
    // Comes before the pause test, so a shake dies away even while the game is paused.
    UpdateCameraShake(state, ms);
    if (state.paused) return;
    state.wheelSoundCooldown = std::max(0.0f, state.wheelSoundCooldown - ms / 1000.0f);
    ChangeShellByWheel(state, vehicle, input.motion.wheel);
    const bool align = (input.motion.buttons & kRightButtonBit) != 0 || input.KeyDown(DIK_CAPITAL);
    vehicle.alignToTurret = align ? 1 : 0;
    // Cleared for every vehicle, so a wreck keeps no drive key from its last live frame.
    vehicle.forward = vehicle.back = vehicle.left = vehicle.right = 0;
    if (vehicle.state != kVehicleWreckState) RunLiveVehicleControls(state, vehicle, input, ms, width, height);
    // These three read the drive keys, so they come after the keys and a possible stall are
    // settled.
    vehicle.UpdateDrivePower();
    vehicle.UpdateInstantTurn();
    vehicle.UpdateHullTurn();
    // Must follow the aiming, which reads the pointer's offset. A paused frame returns earlier and
    // leaves the pointer free.
    TheFrameSink->CentreCursor();
    RunCameraKeys(vehicle, input, ms);
}
