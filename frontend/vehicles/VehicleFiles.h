// The vehicle files: screen 60's three pages of thumbnails and screen 61's
// sheet, testimony and schematic of one vehicle with its turning model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/geometry/MathTypes.h"
#include "frontend/widgets/MenuDrawing.h"

class MenuSession;

constexpr uint32_t kVehicleSheetValueCount = 12;
// 24 characters, line end included, and the zero.
constexpr size_t kVehicleSheetValueSize = 25;
constexpr uint32_t kVehicleListCells = 9;

struct VehicleFileGlobals {
    uint32_t ViewerClock = 0;  // milliseconds 0..10000 of the model's turn
    int32_t HoveredVehicleCell = -1;
    // The sheet's values under its eleven labels, and the short tag shown large.
    char SheetValues[kVehicleSheetValueCount][kVehicleSheetValueSize] = {};
};
extern VehicleFileGlobals VehicleFiles;
void ResetVehicleFileGlobals();

// The texts of the data sheet (tabs 0 and 2) and of the testimony (tab 1).
enum VehicleFileText : uint32_t {
    VehicleTitle,
    VehicleDescription,
    VehicleLabel,  // one of the eleven, by row
    VehicleValue,  // one of the first eleven values, by row
    VehicleTag,    // the twelfth value, shown large
    VehicleTestimonyFirst,
    VehicleTestimonySecond,
};
constexpr uint32_t kVehicleSheetRows = 11;
extern const char* const kVehicleSheetLabels[kVehicleSheetRows];

// The text as the file page draws it: its box and look, the labels, values
// and the tag each fitted to their one line (FitMenuLine), the blocks
// word-wrapped in theirs. row is the sheet's row of a label or value.
FittedMenuText VehicleFileTextAsDrawn(const Font* font, VehicleFileText text, uint32_t row, const char* content);

// Screen 60's grid of nine thumbnails of the list page, and its arrows.
void RunVehicleListPage(MenuSession& session, int32_t list_page);
// The list cell whose frame holds the point (screen fractions), -1 none.
int32_t FindVehicleListCell(float x, float y);
// The vehicle count of "./Fichas/txt/txt.ini", at least 1.
int32_t ReadVehicleCount();
// Empties the sheet's texts and reads the vehicle's sheet (title,
// description, twelve values) or its testimony (title, two testimonies).
void ReadVehicleSheet(int32_t vehicle);
void ReadVehicleTestimony(int32_t vehicle);
// The viewer's clock after a frame of that many milliseconds: past 10000 it
// drops by 10000, so the turn keeps its speed whatever the frame rate.
void AdvanceViewerClock(uint32_t milliseconds);
// The model matrix of the viewer: the turning view at the clock's angle, or
// the side view.
Matrix4 BuildVehicleViewMatrix(int32_t vehicle, bool side_view, uint32_t clock);
// Draws the vehicle's viewer model; nothing for a number without one.
void DrawVehicleModel(MenuSession& session, int32_t vehicle, bool side_view);
