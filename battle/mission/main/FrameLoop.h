// The battle's frame loop: input, the frame's render and logic, the in-game
// menu and the present, until the quit flag is set.
#pragma once

#include <cstdint>

#include "engine/shell/Input.h"

// The menu closes this long before the mouse buttons count again.
constexpr int32_t kMenuCooldownMs = 500;

// The mouse's motion and buttons of the current frame, as the controls read
// them (the buttons 0 during the menu's cooldown).
extern MouseMotion FrameMouse;

void RunFrameLoop();
// One frame of it.
void RunFrame();
// The in-game menu's result applied to the mission state (a restart starts
// the level again).
void ApplyMenuChoice(int32_t choice);
