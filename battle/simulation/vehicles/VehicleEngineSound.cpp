// The engine's loop: it plays while the vehicle moves near the player, stops
// with its own sound after a while standing, and waits a moment before it may
// start again.
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/sound/SoundOutput.h"

using namespace vehicle_motion;

namespace {

constexpr float kHearingDistance = 6500.0f;
constexpr float kIdleBeforeStop = 4.0f;
constexpr float kRestartDelay = 1.0f;
constexpr int16_t kPlayerVolume = 64;
constexpr int16_t kOtherVolume = 32;
constexpr int32_t kTrackedLoop = 62;
constexpr int32_t kHeavyWheelsLoop = 63;
constexpr int32_t kWheelsLoop = 61;
constexpr int32_t kTrackedStop = 15;
constexpr int32_t kOtherStop = 27;

int32_t LoopSample(uint32_t type, int32_t vehicleClass) {
    // The class is tested first, so the type numbers below matter only for vehicles that are not
    // tracked.
    if (vehicleClass == VehicleClassTracked) return kTrackedLoop;
    if (type == 8 || type == 9 || type == 24 || type == 25) return kHeavyWheelsLoop;
    return kWheelsLoop;
}

}  // namespace

void Vehicle::UpdateEngineSound() {
    const int32_t vehicleClass = ClassOf(*this);
    Vehicle* player = PlayerVehicle();
    const int16_t volume = this == player ? kPlayerVolume : kOtherVolume;
    const float s = FrameSeconds();
    engineRestartDelay -= s;
    // Held at exactly 0, because the start below tests for equality with 0.
    if (engineRestartDelay < 0.0f) engineRestartDelay = 0.0f;
    // Grows on every update; the moving branch below sets it back to 0.
    engineIdleTime += s;

    const auto stopLoop = [this] {
        // A channel of -1 means no loop is playing, so this may be called at any time.
        if (engineSoundChannel == -1) return;
        StopSample(engineSoundChannel);
        engineSoundChannel = -1;
    };
    // Without a player nothing is heard. This stop is silent and sets no restart delay, so a
    // moving vehicle's loop can resume as soon as it is back in range.
    if (!player || GroundDistance(*player, x, z) > kHearingDistance) {
        stopLoop();
        return;
    }
    if (vehicleClass == VehicleClassAircraft) return;
    // A wreck keeps the turn it had, which must not start the loop again.
    if (state == kVehicleWreckState) {
        stopLoop();
        return;
    }
    // A tracked vehicle turning on the spot counts as moving, a wheeled one with its wheels turned
    // does not.
    if (speed != 0.0f || (vehicleClass == VehicleClassTracked && turnValue != 0.0f)) {
        if (engineSoundChannel == -1) {
            // While the delay runs the channel stays -1, so the start is tried again at the next
            // update.
            if (engineRestartDelay == 0.0f) {
                engineSoundChannel = PlaySampleAt(BattleSoundBank, LoopSample(type, vehicleClass), x, y, z, volume);
            }
        } else {
            // The loop keeps playing; only its volume follows the vehicle's new position.
            SetChannelVolumeAt(engineSoundChannel, x, y, z, volume);
        }
        engineIdleTime = 0.0f;
    } else if (engineSoundChannel != -1 && engineIdleTime > kIdleBeforeStop) {
        // Clearing the channel also makes the stop sound play just once per standstill.
        stopLoop();
        const int32_t stop = vehicleClass == VehicleClassTracked ? kTrackedStop : kOtherStop;
        // Its channel is not kept, so a later stopLoop does not cut it off.
        PlaySampleAt(BattleSoundBank, stop, x, y, z, volume);
        engineRestartDelay = kRestartDelay;
    }
}
