// The battle's frame loop: input, the player's controls and typed keys, the
// frame's render and logic, the mission clock, the in-game menu and the
// present, until the quit flag is set.
#pragma once

#include <cstdint>
#include <cstdio>

struct FrameInput;
struct MissionState;

// The menu closes this long before the mouse buttons count again.
constexpr int32_t kMenuCooldownMs = 500;

// The loop's own record: whether the menu, open now, has already decided
// to keep the camera modes and the aim (it saves them only when it opened
// on a game that was not paused; a pause that came first saved them
// itself).
struct FrameLoopState {
    int32_t menuModesKept = 0;
    // The menu, open now, has put the pointer on its "CONTINUE" row.
    int32_t menuPointerPlaced = 0;
};

extern FrameLoopState TheFrameLoop;

void ResetFrameLoop();

void RunFrameLoop();

// One frame of it: the input, the steps and the present.
void RunFrame();

// The frame's input from the devices: the mouse's motion (its buttons
// released during the menu's cooldown, which runs down), Escape, which
// opens the menu and holds the frame until it is let go, the keyboard, the
// pointer, the typed characters and the queued mouse events.
FrameInput ReadFrameInput();
// Everything of a frame between the input and the present: the controls or
// the free camera, Ctrl+R, the typed keys, the delayed damage, the last
// mission's raid, the frame's render and logic, the war ambience, the
// editor's click, the mission clock and the menu.
void RunFrameSteps(const FrameInput& input);

// The mission clock for dt ms: while the game runs and there is a limit,
// whole seconds come off it as the pool of milliseconds empties; the HUD
// shows it.
void RunMissionClock(MissionState& state, int32_t dt);
// The menu's frame while it is open: the camera modes and the aim kept on
// its first frame unless the game was already paused, and the game paused.
void PauseForMenu(MissionState& state);
// The in-game menu's result applied to the mission state: "continue" and
// "restart" give back the modes and the aim kept (a restart then starts
// the level again).
void ApplyMenuChoice(int32_t choice);

// With KORVALE_AIM_REPORT=FILE, the loop writes a line per frame to the
// file: the milliseconds since the loop began, the aim yaw, the aim pitch
// and the paused flag. It is how a run in a real window, whose frames no
// fixed clock lines up, shows from outside where the player's gun was laid.
class AimReport {
public:
    AimReport();
    ~AimReport();
    AimReport(const AimReport&) = delete;
    AimReport& operator=(const AimReport&) = delete;
    void Write(const MissionState& state);

private:
    FILE* file_ = nullptr;
    uint32_t began_;
};
