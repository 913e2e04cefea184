// The main menu's buttons as data: the records and the global tables the bar
// is drawn and run from, and the three builders the menu art calls. The bar's
// drawing and handling live with the main menu.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ddraw.h"

constexpr uint32_t kMainMenuButtonRoom = 50;
constexpr uint32_t kMainMenuButtonCount = 8;

// A cell of a picture: left u, top v, right u, bottom v.
struct TextureCell {
    float left, top, right, bottom;
};

struct MainMenuButton {
    uint32_t index = 0;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // at rest, screen fractions
    TextureCell normal = {};
    TextureCell open = {};
    IDirectDrawSurface7* panel = nullptr;    // the drop-down picture, or none
    IDirectDrawSurface7* texture = nullptr;  // "botones.tga"
};

// The tables, empty at process start. A built index owns its button.
struct MainMenuButtonTables {
    std::unique_ptr<MainMenuButton> Buttons[kMainMenuButtonRoom];
    uint8_t Exists[kMainMenuButtonRoom] = {};
    uint8_t Visible[kMainMenuButtonRoom] = {};
    uint8_t Open[kMainMenuButtonRoom] = {};
    uint8_t HasDropDown[kMainMenuButtonRoom] = {};
    float PanelFade[kMainMenuButtonRoom] = {};  // 0..255
    uint32_t ItemCount[kMainMenuButtonRoom] = {};
    float ItemX[kMainMenuButtonRoom] = {};
    float FirstItemTop[kMainMenuButtonRoom] = {};
    float ItemStep[kMainMenuButtonRoom] = {};
    int32_t HoveredItem[kMainMenuButtonRoom] = {};  // -1 none
    uint8_t DropDownLatch = 0;  // the left button, for the drop-downs
    uint8_t EscapeLatch = 0;
};
extern MainMenuButtonTables MainMenuButtons;
void ResetMainMenuButtons();

// Makes a button, existing and not visible, replacing any of that index;
// indexes of 50 or more are ignored.
void AddMainMenuButton(uint32_t index, IDirectDrawSurface7* texture, float x, float y, float width, float height,
                       const TextureCell& normal, const TextureCell& open);
// Gives a button its drop-down; the hovered item starts at 0.
void SetMainMenuDropDown(uint32_t index, uint32_t item_count, IDirectDrawSurface7* panel);
void SetMainMenuItemLayout(uint32_t index, float item_x, float first_top, float step);

// The eight buttons as the menu art builds them.
struct MainMenuButtonLayout {
    float x, y, width, height;
    TextureCell normal;
    TextureCell open;
    uint32_t item_count;  // 0: no drop-down
    float first_top;
};
extern const MainMenuButtonLayout MainMenuButtonLayouts[kMainMenuButtonCount];
constexpr float kMainMenuItemX = 0.2718f;
constexpr float kMainMenuItemStep = 0.0542f;
