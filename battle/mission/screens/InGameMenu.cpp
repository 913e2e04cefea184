/*
 * Runs the in-game menu one frame at a time: the pointer and keys are read, StepMenu turns them
 * into a selection and a choice, and the highlight bar and the menu's picture are drawn.
 * TheMenuState carries the selection and the latches from one frame to the next. OnMenuOpened
 * belongs at each opening, and OnPointerPlaced after the pointer has been set, so that neither a
 * button still held nor the placed pointer counts as the player's action.
 */
#include "battle/mission/screens/InGameMenu.h"

#include <algorithm>
#include <cmath>

#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/TypeModels.h"
#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/clock.h"
#include "platform/dinput.h"

MenuState TheMenuState;

namespace {

// Fractions of the screen. Row n begins at kRowsTop + n * kRowStep: row 0 covers 0.3584 to
// 0.41256, row 1 goes on to 0.46672 and row 2 to 0.52088.
constexpr float kRowsLeft = 0.2718f;
constexpr float kRowsRight = 0.7233f;
constexpr float kRowsTop = 0.3584f;
constexpr float kRowStep = 0.05416f;
constexpr int32_t kRowCount = 3;

// A pointer's pixel as a fraction of the display's size.
float PointerFraction(int32_t pixel, uint32_t size) {
    // A size of 0 counts as 1, which keeps the division defined.
    return static_cast<float>(pixel) / static_cast<float>(std::max(1u, size));
}

MenuInput ReadMenuInput() {
    MenuInput input;
    MouseState mouse{};
    GetMouseState(&mouse);
    input.pointerX = PointerFraction(mouse.x, TheDisplay.width);
    input.pointerY = PointerFraction(mouse.y, TheDisplay.height);
    input.leftHeld = (mouse.buttons & MouseButtonLeft) != 0;
    // Without a keyboard the key fields keep their false defaults and the pointer alone works the
    // menu.
    if (TheKeyboard) {
        TheKeyboard->Update();
        input.up = TheKeyboard->IsKeyDown(DIK_UP) != 0;
        input.down = TheKeyboard->IsKeyDown(DIK_DOWN) != 0;
        input.enter = TheKeyboard->IsKeyDown(DIK_RETURN) != 0;
        input.escape = TheKeyboard->IsKeyDown(DIK_ESCAPE) != 0;
    }
    return input;
}

// Re-reads the keyboard until Escape is up, sleeping between reads so that
// the clock (fixed or real) moves on and no core is spun.
void WaitForEscapeRelease() {
    while (TheKeyboard && TheKeyboard->Update() && TheKeyboard->IsKeyDown(DIK_ESCAPE)) Sleep(1);
}

}  // namespace

void ResetMenuState() { TheMenuState = MenuState{}; }

void OnMenuOpened() { TheMenuState.leftReleased = 0; }

// For 800 by 600 this gives x = 400 and y = 0.38548 * 600, rounded to 231.
void ContinuePointerPixel(uint32_t width, uint32_t height, int32_t* x, int32_t* y) {
    *x = static_cast<int32_t>(width / 2);
    *y = static_cast<int32_t>(std::lround(static_cast<double>(height) * (kRowsTop + kRowStep * 0.5f)));
}

// Goes through the same PointerFraction as ReadMenuInput, so the same pixel and size give exactly
// equal floats and StepMenu's comparison sees no move.
void OnPointerPlaced(int32_t x, int32_t y, uint32_t width, uint32_t height) {
    TheMenuState.lastPointerX = PointerFraction(x, width);
    TheMenuState.lastPointerY = PointerFraction(y, height);
}

// Edges belong to no row, so a pointer exactly on the border between two rows gives -1.
int32_t MenuRowAt(float x, float y) {
    if (!(x > kRowsLeft && x < kRowsRight)) return -1;
    for (int32_t row = 0; row < kRowCount; ++row) {
        const float top = kRowsTop + kRowStep * static_cast<float>(row);
        const float bottom = kRowsTop + kRowStep * static_cast<float>(row + 1);
        if (y > top && y < bottom) return row;
    }
    return -1;
}

int32_t StepMenu(MenuState& state, const MenuInput& input) {
    const bool arrow = input.up || input.down;
    if (arrow) {
        state.keyboardMode = 1;
    } else {
        // Only a move in both directions gives the pointer back the menu.
        if (input.pointerX != state.lastPointerX && input.pointerY != state.lastPointerY) state.keyboardMode = 0;
        // The latch opens only in a frame with neither arrow held, so a held arrow moves one row,
        // and going straight from Up to Down does not move a second time.
        state.keyLatch = 0;
    }
    // Stored in keyboard mode too, so that the next comparison covers one frame's move and not the
    // whole way since the mode began.
    state.lastPointerX = input.pointerX;
    state.lastPointerY = input.pointerY;

    if (state.keyboardMode) {
        if (input.up && !state.keyLatch) {
            // From no selection (-1) either arrow lands on row 0: Up clamps -2 to 0, Down steps
            // from -1 to 0. At the ends the selection stops and does not wrap.
            state.selection = std::max(state.selection - 1, 0);
            state.keyLatch = 1;
        } else if (input.down && !state.keyLatch) {
            state.selection = std::min(state.selection + 1, kRowCount - 1);
            state.keyLatch = 1;
        }
    } else {
        state.selection = MenuRowAt(input.pointerX, input.pointerY);
    }

    // A button held since before the menu opened counts as up.
    const bool left_held = input.leftHeld && state.leftReleased;
    if (!input.leftHeld) state.leftReleased = 1;
    // The rows 0 to 2 equal MenuContinue, MenuRestart and MenuQuit, and no row equals MenuNothing,
    // so the selection serves as the result and a click beside the rows does nothing.
    if (left_held) return state.selection;
    if (input.enter && state.keyboardMode) return state.selection;
    if (input.escape) return MenuEscape;
    return MenuNothing;
}

int OverlayScreen::RunMenu() {
    BeginScene();
    SetTranslucentTextureStates();
    const int32_t choice = StepMenu(TheMenuState, ReadMenuInput());
    if (TheMenuState.selection >= 0) {
        // The bar's colour has no alpha of its own: the texture's shows.
        const float y = kRowsTop + kRowStep * static_cast<float>(TheMenuState.selection);
        DrawOverlayQuad(buttonsTexture, 0.275f, y, 0.4422f, 0.0604f, 0.0f, 0.6093f, 1.0f, 0.7304f, 0x00FFFFFFu);
    }
    // Drawn after the bar, so the picture lies over the highlight.
    DrawOverlayQuad(TheTypeModels.menuExit, 0.2747f, 0.3121f, 0.4422f, 0.2666f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    EndScene();
    // The wait comes after EndScene, so no scene stays open while the thread sleeps.
    if (choice == MenuEscape) {
        WaitForEscapeRelease();
        return MenuContinue;
    }
    return choice;
}
