// The typed keys of a frame: views, shells, the machine-gun view, pause, the
// end of a finished mission's wait and the developer keys. Each character of
// the keyboard's ring is handled once, oldest first.
#pragma once

#include <cstdint>

struct FrameInput;
struct MissionState;
struct Vehicle;

// The vehicle views in the order Insert and "C" step through them; the
// editor's free camera (0) and the machine-gun view (4) stay as they are.
int32_t NextVehicleView(int32_t mode);

// A pause (the key, the in-game menu, the mission's end) keeps the camera
// mode, the machine-gun return mode and the aim; resuming gives all four
// back and puts the pointer back in the middle, so that neither the orbit
// of the paused view nor the pointer moved meanwhile turns the gun.
void KeepViewsOverPause(MissionState& state);
void RestoreViewsAfterPause(MissionState& state);

// Every typed character of the frame; without a player's vehicle (null)
// nothing of the player's is read or changed.
void HandleTypedKeys(MissionState& state, Vehicle* player, const FrameInput& input);
// One of them.
void HandleTypedKey(MissionState& state, Vehicle* player, const FrameInput& input, uint8_t key);
