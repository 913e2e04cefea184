#include "frontend/slots/LevelHandOver.h"

#include <cstdio>
#include <string>

#include "engine/shell/AppShell.h"
#include "frontend/FrontEndMain.h"
#include "frontend/menu/Menu.h"
#include "frontend/slots/NumberScan.h"
#include "frontend/widgets/MenuDrawing.h"
#include "platform/crt.h"
#include "platform/messagebox.h"

LevelHandOverValues LevelHandOver;

void ResetLevelHandOver() { LevelHandOver = LevelHandOverValues{}; }

namespace {

constexpr const char* kHandOverFile = "./leveldata.txt";

// The chooser's items: the hit box and the highlight bar.
constexpr float kChooserLeft = 0.2718f;
constexpr float kChooserRight = 0.7233f;
constexpr float kChooserEdges[3] = {0.52078f, 0.57494f, 0.6291f};
constexpr float kChooserBarStep = 0.05416f;
constexpr float kChooserBarWidth = 0.4515f;
constexpr float kChooserBarHeight = 0.0604f;
constexpr TextureCell kChooserBarCell = {0.0f, 0.6093f, 1.0f, 0.7304f};

}  // namespace

std::string FormatLevelHandOver(const LevelHandOverValues& values) {
    char text[48];
    std::snprintf(text, sizeof text, "%i\n%i\n%i", values.mission, values.score, values.Outcome);
    return text;
}

void ReadLevelHandOver() {
    int32_t fields[3] = {LevelHandOver.mission, LevelHandOver.score, LevelHandOver.Outcome};
    if (ScanNumberFile(kHandOverFile, fields, 3) < 0) return;
    LevelHandOver = LevelHandOverValues{fields[0], fields[1], fields[2]};
}

bool WriteLevelHandOver() {
    if (crt::write_file_atomically(kHandOverFile, FormatLevelHandOver(LevelHandOver), true)) return true;
    MessageBoxA(MainWindow, "Can't write leveldata.txt", "Error", MB_OK);
    return false;
}

int32_t FindNewGameItem(float x, float y) {
    if (!(x >= kChooserLeft && x < kChooserRight)) return -1;
    for (int32_t item = 0; item < 2; ++item) {
        if (y >= kChooserEdges[item] && y < kChooserEdges[item + 1]) return item;
    }
    return -1;
}

int32_t RunNewGameChooser(MenuSession& session) {
    MouseState mouse{};
    GetMouseState(&mouse);
    const float x = static_cast<float>(mouse.x) / static_cast<float>(FrontEnd.ScreenWidth > 0 ? FrontEnd.ScreenWidth : 1);
    const float y =
        static_cast<float>(mouse.y) / static_cast<float>(FrontEnd.ScreenHeight > 0 ? FrontEnd.ScreenHeight : 1);
    MouseEvent event{};
    const bool took_event = PopMouseEventKeepingRecord(&event) != 0;
    const int32_t hovered = FindNewGameItem(x, y);
    DrawMenuQuad(session.Pictures[PicturePanelNewGame], 0.2953f, 0.2333f, 0.4f, 0.5333f, kWholePicture);
    if (hovered >= 0) {
        DrawMenuQuad(session.Pictures[PictureMainButtons], kChooserLeft,
                     kChooserEdges[0] + static_cast<float>(hovered) * kChooserBarStep, kChooserBarWidth,
                     kChooserBarHeight, kChooserBarCell);
    }
    if (took_event && event.code == MouseLeftDown) return hovered;
    return -1;
}
