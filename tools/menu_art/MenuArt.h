// The menu art: the pictures of "Fichas/TEXMENU/" and the crosshairs of
// "miscelanea/Punteros/" that the battle program and the front end share,
// each drawn in code with flat key colours (MenuArtColours.h).
//
// Each file has one drawing function, listed in MenuArtFiles(). A sheet
// that both programs read (the button atlas, the squares atlas) draws its
// cells from a table; a program that needs more cells adds them to the
// table without moving the ones already there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MenuCanvas.h"

namespace menu_art {

// Cells of "botones.tga" that the battle program reads.
constexpr Cell kPlayCell{0.5546f, 0.1015f, 0.8125f, 0.2031f};  // the loading screen's button
constexpr Cell kPlayPressedCell{0.5546f, 0.4062f, 0.8125f, 0.5078f};
constexpr Cell kHighlightBarCell{0.0f, 0.6093f, 1.0f, 0.7304f};  // the menus' highlight bar
constexpr Cell kProgressFrameCell{0.0f, 0.7343f, 1.0f, 0.871f};  // the loading bar's frame
// Where, inside the progress frame's cell, the bar runs: the frame is drawn
// at (0.3109, 0.0125, 0.4 x 0.0729) of the screen and the bar at
// (0.3127, 0.0541, up to 0.377 x 0.0125).
constexpr Cell kProgressTrackInFrame{0.0045f, 0.5706f, 0.947f, 0.7421f};

// The pointer's cell of "cuadrados.tga"; its tip is the cell's top left.
constexpr Cell kPointerCell{0.75391f, 0.0f, 1.0f, 0.25f};

// The front end's cells of "botones.tga": the eight main-menu buttons
// (file, options, credits, help, exit, vehicles, play, Top Ten), normal and
// open. Play's are kPlayCell and kPlayPressedCell.
constexpr Cell kMainButtonCells[8] = {
    {0.0f, 0.0f, 0.2777f, 0.1015f},     {0.2773f, 0.0f, 0.5507f, 0.1015f},
    {0.5537f, 0.0f, 0.8281f, 0.1015f},  {0.0f, 0.1015f, 0.2777f, 0.2031f},
    {0.2773f, 0.1015f, 0.5507f, 0.2031f}, {0.0f, 0.2031f, 0.5f, 0.3007f},
    kPlayCell,                          {0.5039f, 0.2031f, 1.0f, 0.3007f},
};
constexpr Cell kMainButtonOpenCells[8] = {
    {0.0f, 0.3046f, 0.2777f, 0.4062f},    {0.2773f, 0.3046f, 0.5507f, 0.4062f},
    {0.5507f, 0.3046f, 0.8281f, 0.4062f}, {0.0f, 0.4062f, 0.2777f, 0.5078f},
    {0.2773f, 0.4062f, 0.5507f, 0.5078f}, {0.0f, 0.5078f, 0.5f, 0.6054f},
    kPlayPressedCell,                     {0.5039f, 0.5078f, 1.0f, 0.6054f},
};

// The front end's cells of "cuadrados.tga".
constexpr Cell kSlotBoxCell{0.0f, 0.0f, 0.25f, 0.25f};
constexpr Cell kSlotBoxSelectedCell{0.25f, 0.0f, 0.5f, 0.25f};
constexpr Cell kListFrameCell{0.5f, 0.0f, 0.75f, 0.25f};
constexpr Cell kSheetCellCell{0.75f, 0.25f, 1.0f, 0.5f};
// The option rows' arrows: left, right, left pressed, right pressed.
constexpr Cell kRowArrowCells[4] = {
    {0.0f, 0.3007f, 0.0742f, 0.3944f},
    {0.0742f, 0.3007f, 0.1484f, 0.3944f},
    {0.1484f, 0.3007f, 0.2226f, 0.3944f},
    {0.2226f, 0.3007f, 0.2968f, 0.3944f},
};

// "botones interior alpha.tga": the four plates of the page-button bar, and
// page button k's cell (its hover cell 0.0625 lower).
constexpr Cell kPagePlateCells[4] = {
    {0.0f, 0.0f, 0.5f, 0.125f},
    {0.4961f, 0.0f, 1.0f, 0.125f},
    {0.0f, 0.1289f, 0.5f, 0.25f},
    {0.4961f, 0.1289f, 1.0f, 0.25f},
};
constexpr int kPageButtonCount = 17;
Cell PageButtonCell(int id, bool hover);
// The label painted on page button k ("" for 3 and 4, which do nothing).
extern const char* const kPageButtonLabels[kPageButtonCount];

// The medals of "Medalletes.tga", corporal to major, as left, top, right,
// bottom.
constexpr Cell kMedalCells[5] = {
    {0.0f, 0.0f, 0.50781f, 0.36328f},
    {0.0f, 0.36328f, 0.50781f, 1.0f},
    {0.75391f, 0.81641f, 0.88282f, 1.0f},
    {0.50781f, 0.81641f, 0.7539f, 1.0f},
    {0.50781f, 0.0f, 1.0f, 0.81641f},
};

// The rows of "menu5 exit game.tga" in its own texture coordinates: the
// menu draws the picture at (0.2747, 0.3121, 0.4422 x 0.2666) of the screen
// and row r between y 0.3584 + 0.05416 r and 0.3584 + 0.05416 (r + 1).
Cell ExitMenuRow(int row);

// The opaque part of each frame piece, in its own texture coordinates. The
// frame at rest (slid in by 0.2) with the closed doors covers the whole
// screen; slid out (0) it leaves nothing on the screen.
constexpr float kFrameTopOpaqueBottom = 0.375f;    // "bordesup1/2": v 0 .. this
constexpr float kFrameBottomOpaqueTop = 0.625f;    // "bordeinf1/2": v this .. 1
constexpr float kFrameLeftOpaqueRight = 0.5625f;   // "bordeizq": u 0 .. this
constexpr float kFrameRightOpaqueLeft = 0.4375f;   // "bordeder": u this .. 1

// A cell of a sheet: its place, its flat colour, an optional rim and label.
struct SheetCell {
    Cell cell;
    uint32_t colour = 0;
    uint32_t rim = 0;  // 0: none
    std::string label;
    uint32_t label_colour = 0;
    uint32_t label_height = 0;  // pixels; 0: half the cell's height
};

// The cells of "botones.tga" and of "cuadrados.tga", drawn in this order.
std::vector<SheetCell> ButtonSheetCells();
std::vector<SheetCell> SquareSheetCells();

// One file of the menu art: its path in the game folder and its drawing.
struct MenuArtFile {
    std::string path;
    std::function<bool(MenuCanvas* out)> draw;
};
std::vector<MenuArtFile> MenuArtFiles();
// The front end's own pictures (part of MenuArtFiles()).
std::vector<MenuArtFile> FrontEndArtFiles();
// The names of the vehicle files' schematics in "Fichas/Schematic/".
extern const char* const kSchematicNames[20];

// Writes every file of MenuArtFiles() into the game folder; false with the
// failing path on failure.
bool WriteMenuArt(const std::string& game_folder, std::string* error = nullptr);

}  // namespace menu_art
