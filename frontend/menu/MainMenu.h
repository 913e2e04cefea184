// The main menu: the bar of eight picture buttons over every menu screen,
// five along the top of the frame (four with a drop-down menu) and three
// along the bottom. Its buttons work on every screen, its drop-down items on
// the main menu and the exit screen only. Everything but the controller's
// pointer to its session is global (MainMenuButtons).
#pragma once

#include <cstdint>

#include "frontend/menu/MainMenuButtons.h"

class MenuSession;

enum MainMenuButtonIndex : uint32_t {
    kFileButton = 0,
    kOptionsButton = 1,
    kCreditsButton = 2,
    kHelpButton = 3,
    kExitButton = 4,
    kVehiclesButton = 5,
    kPlayButton = 6,
    kTopTenButton = 7,
};

// Made by the session, freed by it; it draws and runs the main menu for it.
class MainMenuController {
public:
    explicit MainMenuController(MenuSession* session) : session(session) {}
    MenuSession* session;
};

// Every drop-down item: its width and height as screen fractions.
constexpr float kMainMenuItemWidth = 0.4515f;
constexpr float kMainMenuItemHeight = 0.0604f;

// The bar's handler, then every visible button slid by the inset (0.2 at
// rest), then the open button's drop-down. A passive screen (the arrival,
// every page, the new-game chooser, the exit's closing sequence and the
// battle's start) shows the open button's open cell and nothing of its
// drop-down.
void DrawMainMenu(MenuSession& session, float inset, bool passive);
// The bar's rules, the first that applies acts: the pending exit, the
// return requests of the credits, the vehicle list and the Top Ten, the
// choices of the buttons without a drop-down, and the clicks on the bar.
void RunMainMenuBar(MenuSession& session);
// The open button's drop-down: the hovered item, a press on it, and Escape.
void RunMainMenuDropDown(MenuSession& session, uint32_t button);
// The first item of the button's drop-down whose rectangle holds the point,
// so that the upper one of two overlapping items wins; -1 none.
int32_t FindMainMenuItem(uint32_t button, float x, float y);
// What choosing the item does; -1 does nothing.
void RunMainMenuAction(MenuSession& session, uint32_t button, int32_t item);

// Closes every other button (its panel fade back to 0) and opens this one,
// which keeps its fade when it was already open; nothing above 7.
void OpenMainMenuButton(uint32_t index);
// The pointer on the button's rectangle at rest: x from its left edge to
// just before its right one, y from its top to its bottom, both included.
bool IsPointerOverMainMenuButton(uint32_t index);

// Writes the hand-over and asks for the battle (screen 100). When the file
// cannot be written the player is told and stays on the main menu with the
// File menu open; false then.
bool HandOverAndStartBattle(MenuSession& session);
