// The option rows of the option pages: a left and a right arrow of
// "cuadrados.tga" beside each setting, and its value in a box between them.
// A click is a press and a release on the same arrow.
#pragma once

#include <cstdint>

#include "engine/shell/AppShell.h"
#include "frontend/widgets/MenuDrawing.h"

constexpr float kOptionLeftArrowX = 0.5187f;
constexpr float kOptionRightArrowX = 0.6843f;
constexpr float kOptionArrowWidth = 0.0296f;
constexpr float kOptionArrowHeight = 0.05f;
constexpr float kOptionArrowHitHeight = 0.033f;

// The rows' input, clear at process start.
struct OptionRowInput {
    // The one record the rows read into; it keeps its contents when no
    // event waits, so only a frame that took an event acts on it.
    MouseEvent Event = {};
    int32_t MarkedRow = -1;       // index into the page's rows of the pressed arrow, -1 none
    int32_t MarkedDirection = 0;  // -1 left, 1 right
};
extern OptionRowInput OptionRowState;
void ResetOptionRowInput();

// Which arrow of a row at top the point is on: -1 left, 1 right, 0 neither.
int32_t OptionArrowAt(float px, float py, float top);
// The box between the arrows of a row at top, where its value's caption is
// drawn.
MenuTextBox OptionValueBox(float top);
