// The player's controls: each frame the held keys and the mouse become
// commands for the player's vehicle (camera shake, shell change, aiming,
// firing, air strikes, driving, fuel, the cursor and the camera keys).
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

struct FrameInput;
struct MissionState;
struct Vehicle;

// The two shake oscillators: rate per ms and the amplitude below which an
// impulse dies.
constexpr float kShakeRateA = 0.1f;
constexpr float kShakeFloorA = 3.41f;
constexpr float kShakeRateB = 0.4f;
constexpr float kShakeFloorB = 3.0f;

// One oscillator {position, target} for dt ms: rises or falls toward the
// target; on reaching it from below the target flips, on reaching it from
// above it flips and shrinks by 0.2 while at -0.5 or less, else the swing
// ends; a target below the floor in size ends it too.
void UpdateShakeOscillator(float& position, float& target, float rate, float floor, float dt);
// Both oscillators of the mission state.
void UpdateCameraShake(MissionState& state, float dt);

// The angle in [-pi, pi]; a value that is not finite gives 0.
float WrapAngle(float angle);

// The shell kinds 0 AP, 1 HE, 2 PH, 3 HVAP after a step or a choice: above
// 3 wraps to 0, below 0 to 3 (2 without HVAP rounds), and HVAP without
// rounds is AP.
int32_t WrapShellKind(int32_t kind, int32_t hvapRounds);
// A shell chosen by key (a step or a kind): the gun reloads for the change,
// the wrap rules apply and the click plays.
void SelectShell(Vehicle& vehicle, int32_t kind);

// The heading the strike aircraft fly on, from the view matrix's first row.
float StrikeHeading(const Matrix4& view);
// The three aircraft of a strike: at the vehicle's ground point (x, z) and
// 1000 units to either side across the heading.
void AirStrikePoints(float x, float z, float heading, Vector2 out[3]);

// The controls of one unpaused or paused frame with a player's vehicle, in
// a view other than the editor's: the shake, then, unless paused, the shell
// wheel, the hull alignment, aiming, firing, the air strike, the drive keys
// and fuel (while no wreck), the drive model's command controllers, the
// cursor back to the centre and the camera keys. width and height are the
// display mode's.
void RunPlayerControls(MissionState& state, Vehicle& vehicle, const FrameInput& input, int32_t dt, uint32_t width,
                       uint32_t height);
