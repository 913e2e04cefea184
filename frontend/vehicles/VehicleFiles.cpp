/*
 * Runs two menu pages: a grid of vehicle thumbnails to pick from, and the file of the picked
 * vehicle. A click in the grid stores the vehicle number in the session, and the file page reads
 * it from there each frame. Text files are parsed into the shared page buffers and SheetValues
 * only when a page text marker is stale, then the tab functions draw from those buffers. Every
 * drawn text goes through VehicleFileTextAsDrawn, which pairs it with its box. The 3D model needs
 * render states that clash with those of the flat pictures, so it is drawn between a switch to lit
 * drawing and a return to menu drawing.
 */
#include "frontend/vehicles/VehicleFiles.h"

#include <cstdio>

#include "engine/text/TextStyle.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/DrawQueue.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/PageArrows.h"
#include "frontend/widgets/PageButtons.h"
#include "frontend/widgets/TextPages.h"
#include "platform/profile.h"

VehicleFileGlobals VehicleFiles;

void ResetVehicleFileGlobals() { VehicleFiles = VehicleFileGlobals{}; }

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kViewerTurnMilliseconds = 10000;
// 0.036 degrees times 10000 ms is exactly 360, so the picture does not jump when the clock wraps.
// Change this and kViewerTurnMilliseconds together.
constexpr float kDegreesPerMillisecond = 0.036f;
// These two numbers show a flat soldier picture on the sheet instead of a turning model.
constexpr int32_t kInfantry = 25;
constexpr int32_t kBazookaInfantry = 26;
constexpr int32_t kFirstSquareSheetVehicle = 10;

// The columns lie about 0.19 apart but a cell is 0.2078 wide, and the rows overlap likewise, so
// neighbouring frames share a thin strip. FindVehicleListCell settles who owns it.
constexpr float kCellX[3] = {0.2094f, 0.4016f, 0.5922f};
constexpr float kCellY[3] = {0.1667f, 0.3875f, 0.6083f};
constexpr float kCellWidth = 0.2078f;
constexpr float kCellHeight = 0.2417f;
constexpr float kThumbWidth = 0.1766f;
constexpr float kThumbHeight = 0.1979f;
// Used for both u and v. Each cell spans 0.332, so the first ends at 0.332 and the second starts
// at 0.3359; the last ends at 1.0.
constexpr float kThumbCellStart[3] = {0.0f, 0.3359f, 0.668f};
constexpr float kThumbCellSize = 0.332f;
constexpr TextureCell kListFrameCell = {0.5f, 0.0f, 0.75f, 0.25f};
constexpr TextureCell kSquareSheetCell = {0.0f, 0.5f, 0.5f, 1.0f};
constexpr TextureCell kTagBoxCell = {0.75f, 0.25f, 1.0f, 0.5f};

// Of the screen's width: the sheet frame's line (two of its 128 texels,
// 0.2 of the screen wide) and a pixel of a 640-pixel screen beside it.
constexpr float kSheetFrameClearance = 0.0047f;
constexpr uint32_t kTitleColour = 0xFFF0F8A8;
constexpr uint32_t kBodyColour = 0xFF372F43;
constexpr uint32_t kLabelColour = 0xFFFFFFFF;
constexpr float kSheetSpacing = -0.4f;
constexpr float kSheetInterline = 0.68f;

constexpr float kSheetRowTop = 0.252f;
// Both the distance between rows and the height of a row's box, so the rows touch without
// overlapping. The last, row 10, starts at 0.252 + 10 * 0.0375 = 0.627.
constexpr float kSheetRowStep = 0.0375f;

MenuTextLook SheetLook(uint32_t colour, float height, uint32_t alignment) {
    return {colour, kSheetSpacing, kSheetInterline, height, alignment};
}

MenuTextBox VehicleFileTextBox(VehicleFileText text, uint32_t row) {
    // Only labels and values use the row; callers pass 0 for the other texts.
    const float row_y = kSheetRowTop + static_cast<float>(row) * kSheetRowStep;
    switch (text) {
        case VehicleTitle:
            return {0.0f, 0.175f, 1.0f, 0.06f, SheetLook(kTitleColour, 0.05f, TextAlignCenter)};
        case VehicleDescription:
            return {0.3187f, 0.6791f, 0.4968f, 0.1437f, SheetLook(kBodyColour, 0.025f, TextAlignJustified)};
        case VehicleLabel:
            return {0.6171f, row_y, 0.1109f, kSheetRowStep, SheetLook(kLabelColour, 0.03f, TextAlignCenter)};
        case VehicleValue:
            return {0.7296f, row_y, 0.0828f, kSheetRowStep, SheetLook(kLabelColour, 0.028f, TextAlignCenter)};
        case VehicleTag:
            return {0.2093f, 0.7187f, 0.0953f, 0.0687f, SheetLook(kLabelColour, 0.08f, TextAlignCenter)};
        // The first testimony stands right of the American symbol and above the purple rule, the
        // second left of the German cross and below it. Move a picture in RunTestimonyTab and its
        // box here has to follow.
        case VehicleTestimonyFirst:
            return {0.3937f, 0.2625f, 0.414f, 0.227f, SheetLook(kBodyColour, 0.025f, TextAlignJustified)};
        case VehicleTestimonySecond:
            return {0.1921f, 0.5812f, 0.414f, 0.227f, SheetLook(kBodyColour, 0.025f, TextAlignJustified)};
    }
    // Reached only by a value outside the enum, which gets an empty box.
    return {};
}

void DrawVehicleFileText(Font* font, VehicleFileText text, uint32_t row, const char* content) {
    const FittedMenuText drawn = VehicleFileTextAsDrawn(font, text, row, content);
    DrawMenuText(font, drawn.text.c_str(), drawn.box);
}

// The bounds check to make before indexing ViewerModels or Schematics. It says nothing about
// whether the entry is filled: a model may still be null.
bool HasViewerEntry(int32_t vehicle) { return vehicle >= 0 && vehicle < static_cast<int32_t>(kViewerVehicleCount); }

// Clears the buffers of both tabs, whichever is about to be read, so that a text the new file does
// not supply shows blank instead of the last vehicle's.
void EmptySheetTexts() {
    PageTexts.PageText[0] = '\0';
    PageTexts.PageText2[0] = '\0';
    PageTexts.PageText3[0] = '\0';
    for (char* value : VehicleFiles.SheetValues) value[0] = '\0';
}

void DrawSheetPicture(MenuSession& s, int32_t vehicle) {
    if (vehicle < kFirstSquareSheetVehicle) {
        DrawMenuQuad(s.Pictures[PictureGreenSheet], 0.1656f, 0.1583f, 0.6671f, 0.6875f, kWholePicture);
    } else {
        DrawMenuQuad(s.Pictures[PictureSquares], 0.1656f, 0.1583f, 0.6671f, 0.6875f, kSquareSheetCell);
    }
}

void DrawTitle(MenuSession& s) { DrawVehicleFileText(s.FontB, VehicleTitle, 0, PageTexts.PageText); }

// The model between the sheet's pictures: lit, drawn, and the queue flushed
// so that the pictures drawn after it lie in front.
void DrawLitModel(MenuSession& s, int32_t vehicle) {
    // The menus draw blended, without depth writes and coloured by the texture factor. The model
    // needs the reverse: opaque, with depth writes so its own parts hide one another, and its
    // texture multiplied by the lit vertex colour.
    SetRenderSwitch(RenderSwitchLighting, 1);
    SetRenderSwitch(RenderSwitchAlphaBlend, 0);
    SetRenderSwitch(RenderSwitchDepthWrite, 1);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
    DrawVehicleModel(s, vehicle, s.SchematicShown != 0);
    // Has to come before lighting is switched off, or whatever is still queued would be drawn with
    // the menu's states.
    FlushDrawQueue();
    SetRenderSwitch(RenderSwitchLighting, 0);
    // Puts back blending, depth writes, culling and both texture stages at full opacity. It does
    // not touch lighting, which is why that is switched off separately above.
    BeginMenuDrawing(255.0f);
}

void RunSheetTab(MenuSession& s, int32_t vehicle) {
    // The file is read only when the marker no longer matches the vehicle, not on every frame.
    if (PageTextIsStale(&s.PageTextMarkers[MarkerVehicleSheet], vehicle)) ReadVehicleSheet(vehicle);
    DrawMenuQuad(s.Pictures[PictureSheetFrame], 0.614f, 0.2479f, 0.2f, 0.5333f, kWholePicture);
    DrawMenuQuad(s.Pictures[PictureBlackBox], 0.1796f, 0.2437f, 0.4265f, 0.4229f, kWholePicture);
    DrawMenuQuad(s.Pictures[PictureSquares], 0.2062f, 0.6791f, 0.0984f, 0.1437f, kTagBoxCell);
    DrawTitle(s);
    DrawVehicleFileText(s.FontB, VehicleDescription, 0, PageTexts.PageText2);
    for (uint32_t k = 0; k < kVehicleSheetRows; ++k) {
        DrawVehicleFileText(s.FontB, VehicleLabel, k, kVehicleSheetLabels[k]);
        DrawVehicleFileText(s.FontB, VehicleValue, k, VehicleFiles.SheetValues[k]);
    }
    // Index 11 is the twelfth value. It has no label, so the loop over the eleven rows leaves it
    // out.
    DrawVehicleFileText(s.FontB, VehicleTag, 0, VehicleFiles.SheetValues[11]);
    // Infantry returns here, so neither the model nor a schematic is drawn for it.
    if (vehicle == kInfantry || vehicle == kBazookaInfantry) {
        const MenuPicture soldier = vehicle == kInfantry ? PictureInfantrySoldier : PictureBazookaSoldier;
        DrawMenuQuad(s.Pictures[soldier], 0.1953f, 0.1916f, 0.375f, 0.5f, kWholePicture);
        return;
    }
    DrawLitModel(s, vehicle);
    // Drawn after the model, so the schematic lies over the side view that DrawLitModel chose from
    // the same flag. The range is checked again because DrawVehicleModel's own check does not
    // protect this index. A null picture draws nothing.
    if (s.SchematicShown && HasViewerEntry(vehicle)) {
        DrawMenuQuad(s.Schematics[vehicle], 0.1844f, 0.2522f, 0.4f, 0.5333f, kWholePicture);
    }
}

void RunTestimonyTab(MenuSession& s, int32_t vehicle) {
    if (PageTextIsStale(&s.PageTextMarkers[MarkerVehicleSheet], vehicle)) ReadVehicleTestimony(vehicle);
    DrawMenuQuad(s.Pictures[PictureAmericanSymbol], 0.2421f, 0.3125f, 0.1f, 0.1333f, kWholePicture);
    DrawMenuQuad(s.Pictures[PictureGermanCross], 0.6656f, 0.6354f, 0.1f, 0.1333f, kWholePicture);
    DrawMenuQuad(s.Pictures[PicturePurpleRule], 0.1718f, 0.5145f, 0.6546f, 0.0395f, kWholePicture);
    DrawTitle(s);
    DrawVehicleFileText(s.FontB, VehicleTestimonyFirst, 0, PageTexts.PageText2);
    DrawVehicleFileText(s.FontB, VehicleTestimonySecond, 0, PageTexts.PageText3);
}

}  // namespace

// Entry k names SheetValues[k], so the order here must match the order of the values in the
// vehicle files.
const char* const kVehicleSheetLabels[kVehicleSheetRows] = {
    "Crew", "Armor (mm)", "Main gun", "Gun range", "Ammo load", "Max speed",
    "Range", "Weight", "Reliability", "Vulnerability", "Danger"};

FittedMenuText VehicleFileTextAsDrawn(const Font* font, VehicleFileText text, uint32_t row, const char* content) {
    MenuTextBox box = VehicleFileTextBox(text, row);
    // The labels begin and the values end just inside the sheet's frame: a
    // text fitted to the whole box would touch its line.
    if (text == VehicleLabel) box.x += kSheetFrameClearance;
    // A label also moved right by the same amount, so its right edge stays put: 0.6218 + 0.1062 =
    // 0.728. A value keeps its left edge and ends earlier, at 0.8077 instead of 0.8124.
    if (text == VehicleLabel || text == VehicleValue) box.width -= kSheetFrameClearance;
    if (text == VehicleLabel || text == VehicleValue || text == VehicleTag) return FitMenuLine(font, content, box);
    // Title, description and testimonies keep their full box and text height. Null becomes an
    // empty string here; FitMenuLine does the same for the single lines.
    return {box, content ? content : ""};
}

int32_t FindVehicleListCell(float x, float y) {
    // Where frames overlap, the lowest cell number wins: x = 0.41 lies in columns 0 and 1 and
    // counts as column 0.
    for (int32_t cell = 0; cell < static_cast<int32_t>(kVehicleListCells); ++cell) {
        if (IsStrictlyInside(x, y, kCellX[cell % 3], kCellY[cell / 3], kCellWidth, kCellHeight)) return cell;
    }
    return -1;
}

void RunVehicleListPage(MenuSession& s, int32_t list_page) {
    // The page picks one of three consecutive picture entries, so anything out of range falls back
    // to the first page.
    if (list_page < 0 || list_page > 2) list_page = 0;
    IDirectDrawSurface7* thumbnails = s.Pictures[PictureVehicleList1 + static_cast<uint32_t>(list_page)];
    for (uint32_t cell = 0; cell < kVehicleListCells; ++cell) {
        const float x = kCellX[cell % 3];
        const float y = kCellY[cell / 3];
        DrawMenuQuad(s.Pictures[PictureSquares], x, y, kCellWidth, kCellHeight, kListFrameCell);
        const float u = kThumbCellStart[cell % 3];
        const float v = kThumbCellStart[cell / 3];
        DrawMenuQuad(thumbnails, x + (kCellWidth - kThumbWidth) / 2.0f, y + (kCellHeight - kThumbHeight) / 2.0f,
                     kThumbWidth, kThumbHeight, {u, v, u + kThumbCellSize, v + kThumbCellSize});
    }
    const int32_t hovered = FindVehicleListCell(s.PointerX(), s.PointerY());
    if (hovered >= 0) {
        // Sounds once on entering a cell, not on every frame over it. The comparison needs last
        // frame's cell, so HoveredVehicleCell is updated only further down.
        if (hovered != VehicleFiles.HoveredVehicleCell) PlaySample(s.MenuSounds, MenuSampleHover, 128, 64);
        DrawMenuQuadAdditive(s.Pictures[PictureHighlight], kCellX[hovered % 3], kCellY[hovered / 3], kCellWidth,
                             kCellHeight, kWholePicture);
        if (MenuMachine.MenuMouse.buttons & MouseButtonLeft) {
            s.DoorState = DoorsClosing;
            s.VehicleFileChosen = 1;
            // Vehicles are numbered from 0 across the pages, nine to a page: cell 4 of page 2 is
            // vehicle 4 + 18 = 22.
            s.ShownVehicle = hovered + 9 * list_page;
            s.FileVehicle = s.ShownVehicle;
        }
    }
    // Stored even when it is -1, so leaving a cell and coming back plays the sound again.
    VehicleFiles.HoveredVehicleCell = hovered;
    if (ShouldRunPageArrows(s.DoorState, &s.ArrowFades[ArrowFadeVehicleListLeft])) s.RunVehicleListArrows();
}

int32_t ReadVehicleCount() {
    // A missing file or key yields the default of 1. The cast to signed lets the next line catch a
    // negative entry as well as zero.
    const auto count = static_cast<int32_t>(GetPrivateProfileIntA("VEHICULOS", "files", 1, "./Fichas/txt/txt.ini"));
    return count < 1 ? 1 : count;
}

void ReadVehicleSheet(int32_t vehicle) {
    EmptySheetTexts();
    char path[64];
    std::snprintf(path, sizeof path, "./fichas/txt/vehicles/vehiculos%02d.txt", vehicle);
    // The buffers are listed in the order of the file's texts: title, description, then the twelve
    // values. Reordering them would put texts under the wrong labels.
    char* buffers[2 + kVehicleSheetValueCount] = {PageTexts.PageText, PageTexts.PageText2};
    size_t sizes[2 + kVehicleSheetValueCount] = {kPageTextSize, kPageTextSize};
    for (uint32_t k = 0; k < kVehicleSheetValueCount; ++k) {
        buffers[2 + k] = VehicleFiles.SheetValues[k];
        sizes[2 + k] = kVehicleSheetValueSize;
    }
    ReadTextPageFile(path, buffers, sizes, 2 + kVehicleSheetValueCount);
}

void ReadVehicleTestimony(int32_t vehicle) {
    EmptySheetTexts();
    char path[64];
    std::snprintf(path, sizeof path, "./fichas/txt/testimony/testimony%02d.txt", vehicle);
    char* buffers[3] = {PageTexts.PageText, PageTexts.PageText2, PageTexts.PageText3};
    const size_t sizes[3] = {kPageTextSize, kPageTextSize, kPageTextSize};
    ReadTextPageFile(path, buffers, sizes, 3);
}

void MenuSession::RunVehicleFilePage() {
    VehicleCount = ReadVehicleCount();
    const int32_t vehicle = FileVehicle;
    DrawSheetPicture(*this, vehicle);
    // Tab 1 is the testimony; any other value shows the sheet. The background picture was drawn
    // first because everything else is painted over it.
    if (VehicleFileTab == 1) {
        RunTestimonyTab(*this, vehicle);
    } else {
        RunSheetTab(*this, vehicle);
    }
    if (ShouldRunPageArrows(DoorState, &ArrowFades[ArrowFadeVehicleLeft])) RunVehicleArrows();
}

void AdvanceViewerClock(uint32_t milliseconds) {
    VehicleFiles.ViewerClock += milliseconds;
    // For example 9990 + 16 = 10006 becomes 6, keeping the remainder so the turn stays smooth.
    // Exactly 10000 is left alone and gives the same pose as 0.
    if (VehicleFiles.ViewerClock > kViewerTurnMilliseconds) VehicleFiles.ViewerClock -= kViewerTurnMilliseconds;
}

Matrix4 BuildVehicleViewMatrix(int32_t vehicle, bool side_view, uint32_t clock) {
    Matrix4 m;
    SetIdentityMatrix(m);
    if (!side_view) {
        // The model is turned 45 degrees about y and tilted 30 degrees about z before it is moved.
        // Done after the move, these world rotations would swing its position too.
        RotateMatrixWorldY(m, kPi / 4.0f);
        RotateMatrixWorldZ(m, -0.5236f);
        // Vehicles 9 and 24 are placed farther out than the 1200 used for the rest, in the side
        // view as well.
        if (vehicle == 9) {
            TranslateMatrix(m, -140.0f, -20.0f, 1800.0f);
        } else if (vehicle == 24) {
            TranslateMatrix(m, -260.0f, 20.0f, 2200.0f);
        } else {
            TranslateMatrix(m, -140.0f, -20.0f, 1200.0f);
        }
        // The spin about the model's own vertical axis, so that it turns in
        // place instead of orbiting the camera.
        RotateMatrixY(m, static_cast<float>(clock) * kDegreesPerMillisecond * kPi / 180.0f);
        return m;
    }
    // The turn about y alone lays the vehicle's length along the screen's x
    // with its up axis kept up.
    RotateMatrixWorldY(m, -kPi / 2.0f);
    if (vehicle == 9) {
        TranslateMatrix(m, -390.0f, 75.0f, 2600.0f);
    } else if (vehicle == 24) {
        TranslateMatrix(m, -250.0f, 33.0f, 2200.0f);
    } else {
        TranslateMatrix(m, -140.0f, 33.0f, 1200.0f);
        // Adds to the shift just made: these vehicles end at -140 + 40 = -100, and those of the
        // next line at -180.
        if (vehicle == 5 || vehicle == 6 || vehicle == 17 || vehicle == 18) TranslateMatrix(m, 40.0f, 0.0f, 0.0f);
        if (vehicle == 3 || vehicle == 4 || vehicle == 19) TranslateMatrix(m, -40.0f, 0.0f, 0.0f);
    }
    return m;
}

void DrawVehicleModel(MenuSession& s, int32_t vehicle, bool side_view) {
    // Returns before any state is changed, so the clock stands still while there is no model to
    // show.
    if (!HasViewerEntry(vehicle) || !s.ViewerModels[vehicle]) return;
    // Menu quads leave the stage on clamped addressing, which would smear model textures that
    // repeat.
    SetTextureAddress(0, D3DTADDRESS_WRAP);
    SetAmbientLight(0x5a5a5a);
    // A strong, nearly white light from one side and a weak bluish one from roughly the opposite
    // side, so the faces turned away from the first are not left with ambient light alone.
    D3DLIGHT7 lights[2] = {};
    lights[0].dltType = D3DLIGHT_DIRECTIONAL;
    lights[0].dcvDiffuse = {0.9f, 0.9f, 0.9f, 1.0f};
    lights[0].dvDirection = {1.0f, -0.8f, 0.7f};
    lights[1].dltType = D3DLIGHT_DIRECTIONAL;
    lights[1].dcvDiffuse = {0.2f, 0.2f, 0.7f, 1.0f};
    lights[1].dvDirection = {-1.0f, 0.5f, -0.4f};
    for (uint32_t k = 0; k < 2; ++k) {
        SetLight(k, lights[k]);
        EnableLight(k, 1);
    }
    SetCullMode(1);
    // The clock moves on with each call, so draw the model once per frame. It also runs during the
    // side view, where the matrix ignores it.
    AdvanceViewerClock(GetFrameTime());
    // The sheet's pictures lie nearer than the model: without this they
    // would hide it.
    ClearTargets(ClearDepth);
    const Matrix4 m = BuildVehicleViewMatrix(vehicle, side_view, VehicleFiles.ViewerClock);
    // The push keeps the caller's world matrix and the pop restores it; the two must stay paired
    // around the draw.
    PushMatrix(MatrixSlotWorld);
    PreMultiplyMatrix(m, MatrixSlotWorld);
    s.ViewerModels[vehicle]->DrawTree(1);
    PopMatrix(MatrixSlotWorld);
}
