// The in-game menu: three rows (continue, restart, quit) chosen with the
// arrow keys and Return, or with the pointer and the left button.
#pragma once

#include <cstdint>

// Kept between frames and between openings of the menu.
struct MenuState {
    int32_t selection = -1;  // -1 none, else row 0..2
    uint8_t keyboardMode = 0;
    uint8_t keyLatch = 0;  // an arrow moved the selection and is still held
    float lastPointerX = 0.0f;
    float lastPointerY = 0.0f;
    // The left button has been up since the menu opened: a button still
    // held from the battle never picks a row by itself.
    uint8_t leftReleased = 0;
};

extern MenuState TheMenuState;

void ResetMenuState();
// The menu has just opened: the left button counts once it is released.
void OnMenuOpened();

// Where the menu puts the pointer when it opens, in pixels of a display of
// that size: the middle of the "CONTINUE" row. The game keeps the pointer
// in the middle of the screen for aiming, which lies in the quit row.
void ContinuePointerPixel(uint32_t width, uint32_t height, int32_t* x, int32_t* y);
// The menu has put the pointer at that pixel: no move of the player's, so
// that the keyboard mode, and with it the selection, stays as it was.
void OnPointerPlaced(int32_t x, int32_t y, uint32_t width, uint32_t height);

// One frame's input: the pointer as fractions of the screen and the keys
// and button held.
struct MenuInput {
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    bool up = false;
    bool down = false;
    bool enter = false;
    bool escape = false;
    bool leftHeld = false;
};

enum MenuChoice : int32_t {
    MenuNothing = -1,
    MenuContinue = 0,
    MenuRestart = 1,
    MenuQuit = 2,
    // Escape is held: the caller waits for its release, then continues.
    MenuEscape = 3,
};

// The row under the pointer, strictly inside, or -1.
int32_t MenuRowAt(float x, float y);
// One frame of the menu's choice: updates the state and gives a MenuChoice.
int32_t StepMenu(MenuState& state, const MenuInput& input);
