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
// The menus draw the bar 0.4515 of the screen wide from x 0.2718, over
// panels 0.4 wide from x 0.2953 (the in-game menu's 0.4422 from 0.2747): the
// bar's picture is clear at both ends, so that it lies within every panel
// (two pixels inside the panels' edges at 640 x 480, where filtering does
// not reach past them).
constexpr float kHighlightBarLeft = 0.058f;   // of the cell's width
constexpr float kHighlightBarRight = 0.932f;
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
// The save slots draw their boxes 0.1646 of the screen high and their
// thumbnails from 0.0103 to 0.1373 below a box's top, and the slot's score,
// time and date lines from 0.1453 below it, into the next row's gap. The
// box shows down to just below its thumbnail and is clear beneath, so that
// those three lines lie under it on the page rather than across its edge.
constexpr float kSlotBoxShownBottom = 55.0f / 64;  // of the cell's height
constexpr Cell kListFrameCell{0.5f, 0.0f, 0.75f, 0.25f};
constexpr Cell kSheetCellCell{0.75f, 0.25f, 1.0f, 0.5f};
// The option rows' arrows: left, right, left pressed, right pressed. Each
// cell of 19 x 24 texels is drawn 0.0296 x 0.05 of the screen; its triangle
// leaves kRowArrowTipGap texels clear before its tip, kRowArrowBaseGap
// behind its base and kRowArrowEdgeGap above and below.
constexpr uint32_t kRowArrowTipGap = 4;
constexpr uint32_t kRowArrowBaseGap = 2;
constexpr uint32_t kRowArrowEdgeGap = 2;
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
// screen; slid out (0) it leaves nothing on the screen. At rest its sides
// end where the closed doors begin (x 0.1 and 0.9 of the screen), so that a
// text over the doors lies on them, and its bottom rises to the top of the
// page buttons' lower row (y 0.8417), so that a page's text goes out of
// sight along one straight edge; the two buttons of that row stand in
// notches of it.
constexpr float kFrameTopOpaqueBottom = 0.375f;    // "bordesup1/2": v 0 .. this
constexpr float kFrameBottomOpaqueTop = 0.4066f;   // "bordeinf1/2": v this .. 1
constexpr float kFrameLeftOpaqueRight = 0.5f;      // "bordeizq": u 0 .. this
constexpr float kFrameRightOpaqueLeft = 0.5f;      // "bordeder": u this .. 1
// The notches of the page buttons' slots 2 and 3 (at 0.2156 and 0.5813,
// 0.2 x 0.0667 of the screen) in "bordeinf1" and "bordeinf2", two texels
// narrower than the slots on either side and two shorter at the bottom, so
// that the frame covers the soft edges of the plates that fill them.
constexpr Cell kFrameLeftNotch{0.4312f + 2.0f / 256, kFrameBottomOpaqueTop, 0.8312f - 2.0f / 256, 0.6568f - 2.0f / 128};
constexpr Cell kFrameRightNotch{0.1626f + 2.0f / 256, kFrameBottomOpaqueTop, 0.5626f - 2.0f / 256,
                                0.6568f - 2.0f / 128};
// The frame's rim along its inner edge: three texels of a piece 0.2666 of
// the screen high.
constexpr float kFrameRimHeight = 0.2666f * 3.0f / 128;  // of the screen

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
