// The option screens: video (basic and advanced), audio, mouse and game. Each
// draws the background, its rows, the labels of its text file, its title and
// the rows' values.
#include "frontend/pages/OptionPages.h"

#include <cstdio>

#include "engine/text/TextStyle.h"
#include "frontend/options/OptionRules.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/TextPages.h"

// Rows stand about 0.0437 apart because the labels are one text block whose lines step by height x
// interline, 0.05 x 0.87 = 0.0435. A row moved or reordered here needs the same change in the
// label file.
const OptionRowPlace BasicVideoRows[kBasicVideoRowCount] = {
    {0.2791f, RowResolution}, {0.3228f, RowColourDepth}, {0.3666f, RowTextureDepth}, {0.4103f, RowTextureDetail},
    {0.454f, RowDetail3D},    {0.4978f, RowShadows},     {0.5415f, RowAtmosphere},
};

// Twelve rows need more room, so this table starts 0.02 higher than the basic one, and its label
// block does too.
const OptionRowPlace AdvancedVideoRows[kAdvancedVideoRowCount] = {
    {0.2591f, RowGenericTextures},    {0.3028f, RowTerrainTextures},   {0.3466f, RowTreeTextures},
    {0.3903f, RowOtherTextures},      {0.434f, RowTerrain3D},          {0.4778f, RowVehicle3D},
    {0.5215f, RowOther3D},            {0.5652f, RowVehicleShadowRange}, {0.6089f, RowObjectShadowRange},
    {0.6526f, RowHardwareTnL},        {0.6963f, RowFiltering},         {0.74f, RowMipmapping},
};

const OptionRowPlace AudioRows[kAudioRowCount] = {
    {0.3028f, RowMusicVolume}, {0.3466f, RowEffectsVolume}, {0.3903f, RowAmbientVolume}};

const OptionRowPlace MouseRows[kMouseRowCount] = {
    {0.3028f, RowInvertMouse}, {0.3466f, RowHorizontalSensitivity}, {0.3903f, RowVerticalSensitivity}};

// The step from 0.434 to 0.5215 is a double one. It leaves a line free, which the label text has
// to leave as well, and the crosshair picture, 0.1333 high from 0.4778, is then roughly centred on
// its row.
const OptionRowPlace GameRows[kGameRowCount] = {
    {0.3028f, RowDifficulty},         {0.3466f, RowAimingGhost}, {0.3903f, RowAutomaticShellChange},
    {0.434f, RowFreeTurretRotation}, {0.5215f, RowCrosshair},
};

namespace {

// Right-aligned, so the labels end in one line at kLabelX + kLabelWidth = 0.5125, whatever their
// length.
constexpr MenuTextLook kLabelLook = {0xFFFFFFFF, -0.46f, 0.87f, 0.05f, TextAlignRight};
constexpr MenuTextLook kTitleLook = {0xFFFFFFFF, -0.46f, 0.87f, 0.05f, TextAlignCenter};
constexpr float kLabelX = 0.17f;
constexpr float kLabelWidth = 0.3425f;
constexpr float kTitleY = 0.2f;

// Reads the page's one block into PageText when its marker is stale.
void RefreshPageText(MenuSession& s, PageTextMarker marker, int32_t shown, const char* path) {
    // The five pages share PageText, so this early return relies on a page's marker being stale
    // again once another page has used the buffer.
    if (!PageTextIsStale(&s.PageTextMarkers[marker], shown)) return;
    char* buffers[1] = {PageTexts.PageText};
    const size_t sizes[1] = {sizeof(PageTexts.PageText)};
    ReadTextPageFile(path, buffers, sizes, 1);
}

// The label box reaches from label_top to the bottom of the screen; label_top has to match the
// first row of the page's table.
void DrawPageTexts(MenuSession& s, float label_top, const char* title) {
    DrawMenuText(s.ShadowFont, PageTexts.PageText, kLabelX, label_top, kLabelWidth, 1.0f - label_top, kLabelLook);
    DrawMenuText(s.ShadowFont, title, 0.0f, kTitleY, 1.0f, 0.1f, kTitleLook);
}

}  // namespace

void MenuSession::RunBasicVideoPage() {
    // Both video pages use one marker, and AdvancedVideo as the shown value tells their texts
    // apart.
    RefreshPageText(*this, MarkerVideoPage, static_cast<int32_t>(AdvancedVideo), kBasicVideoText);
    DrawBackground();
    RunOptionRows(BasicVideoRows, kBasicVideoRowCount);
    // Has to follow the rows, so that a preset changed in this frame reaches the detailed values
    // in the same frame.
    ApplyVideoPresets(Options);
    DrawPageTexts(*this, 0.277f, "BASIC VIDEO OPTIONS");
}

void MenuSession::RunAdvancedVideoPage() {
    RefreshPageText(*this, MarkerVideoPage, static_cast<int32_t>(AdvancedVideo), kAdvancedVideoText);
    DrawBackground();
    RunOptionRows(AdvancedVideoRows, kAdvancedVideoRowCount);
    // The opposite direction to the basic page: here the detailed rows are what the player edits,
    // and the presets follow them.
    DeriveVideoPresets(Options);
    DrawPageTexts(*this, 0.257f, "ADVANCED VIDEO OPTIONS");
}

void MenuSession::RunAudioPage() {
    // The page has a single text, so the shown value is a constant.
    RefreshPageText(*this, MarkerAudioPage, 0, kAudioText);
    DrawBackground();
    RunOptionRows(AudioRows, kAudioRowCount);
    DrawPageTexts(*this, 0.3028f, "AUDIO OPTIONS");
}

void MenuSession::RunMousePage() {
    RefreshPageText(*this, MarkerControlsPage, 0, kMouseText);
    DrawBackground();
    RunOptionRows(MouseRows, kMouseRowCount);
    DrawPageTexts(*this, 0.3028f, "MOUSE OPTIONS");
}

void MenuSession::RunGamePage() {
    RefreshPageText(*this, MarkerGamePage, 0, kGameText);
    DrawBackground();
    RunOptionRows(GameRows, kGameRowCount);
    // The chosen crosshair as its two pictures, the second over the first;
    // a value outside 1..7 shows none.
    const int32_t crosshair = Options.Crosshair;
    if (crosshair >= 1 && crosshair <= static_cast<int32_t>(kCrosshairCount)) {
        // Crosshair 3 gives k = 2, the third picture of both runs. The two runs must therefore be
        // consecutive and in the same order in the picture list.
        const auto k = static_cast<uint32_t>(crosshair - 1);
        DrawMenuQuad(Pictures[PictureCrosshair1 + k], 0.5637f, 0.4778f, 0.1f, 0.1333f, kWholePicture);
        DrawMenuQuad(Pictures[PictureCrosshairB1 + k], 0.5637f, 0.4778f, 0.1f, 0.1333f, kWholePicture);
    }
    DrawPageTexts(*this, 0.3028f, "GAME OPTIONS");
}
