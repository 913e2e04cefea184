// The front end's own pictures: backgrounds, sheets, the intro's backdrop,
// emblems and title, the closing picture, the drop-down panels, the page
// buttons, the arrows, the help and interface drawings, the vehicle list,
// the schematics and the save slot's thumbnail. Each side is a power of two,
// because the texture cache pads other sizes and the menus draw u, v 0..1.
#include <cmath>
#include <cstdio>

#include "MenuArt.h"
#include "MenuArtColours.h"

namespace menu_art {

namespace {

constexpr const char* kTexMenu = "Fichas/TEXMENU/";
constexpr const char* kControls = "Fichas/Controls/";
constexpr const char* kSchematics = "Fichas/Schematic/";

constexpr Cell kWhole{0.0f, 0.0f, 1.0f, 1.0f};

// The colour less `steps` x 0x11 in each channel (not below 0), alpha kept.
uint32_t Shade(uint32_t argb, int32_t steps) {
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t c = int32_t((argb >> shift) & 0xFF) - steps * 0x11;
        c = c < 0 ? 0 : (c > 255 ? 255 : c);
        out |= uint32_t(c) << shift;
    }
    return out;
}

// A flat picture with a darker rim.
bool DrawFlat(MenuCanvas* out, uint32_t width, uint32_t height, uint32_t colour, uint32_t rim = 2) {
    *out = MenuCanvas(width, height, 24, colour);
    if (rim) out->Outline(kWhole, Shade(colour, 2), rim);
    return true;
}

// Pixels whose centre lies inside the triangle a, b, c (in pixels).
void FillTriangle(MenuCanvas* canvas, float ax, float ay, float bx, float by, float cx, float cy, uint32_t colour) {
    auto side = [](float px, float py, float x0, float y0, float x1, float y1) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    const int32_t left = int32_t(std::floor(std::fmin(ax, std::fmin(bx, cx))));
    const int32_t right = int32_t(std::ceil(std::fmax(ax, std::fmax(bx, cx))));
    const int32_t top = int32_t(std::floor(std::fmin(ay, std::fmin(by, cy))));
    const int32_t bottom = int32_t(std::ceil(std::fmax(ay, std::fmax(by, cy))));
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float d0 = side(px, py, ax, ay, bx, by), d1 = side(px, py, bx, by, cx, cy);
            const float d2 = side(px, py, cx, cy, ax, ay);
            const bool negative = d0 < 0 || d1 < 0 || d2 < 0, positive = d0 > 0 || d1 > 0 || d2 > 0;
            if (!(negative && positive)) canvas->Put(x, y, colour);
        }
    }
}

// A quarter of the intro backdrop or the closing picture: flat, with a
// lighter horizon line across the whole picture.
bool DrawQuarter(MenuCanvas* out, uint32_t colour, int quarter) {
    *out = MenuCanvas(256, 256, 24, colour);
    const float horizon = quarter < 2 ? 0.8f : 0.2f;
    out->Fill({0.0f, horizon, 1.0f, horizon + 0.02f}, Shade(colour, -2));
    return true;
}

// An emblem on transparent ground, so that the intro's backdrop shows around
// it. "brakel.vkx" is a TGA too: the picture reader knows a file by its
// contents, whatever its name.
bool DrawEmblem(MenuCanvas* out, int shape, const std::string& name) {
    const uint32_t colour = kEmblems[shape];
    *out = MenuCanvas(256, 256, 32, 0);
    if (shape == 0) {
        out->FillEllipse({0.1f, 0.05f, 0.9f, 0.85f}, Shade(colour, 3));
        out->FillEllipse({0.16f, 0.11f, 0.84f, 0.79f}, colour);
    } else if (shape == 1) {
        FillTriangle(out, 128, 10, 246, 128, 10, 128, colour);
        FillTriangle(out, 10, 128, 246, 128, 128, 230, Shade(colour, 2));
    } else {
        out->Fill({0.15f, 0.1f, 0.85f, 0.8f}, colour);
        out->Outline({0.15f, 0.1f, 0.85f, 0.8f}, Shade(colour, 4), 6);
    }
    return out->Label({0.0f, 0.82f, 1.0f, 0.98f}, name, kTitle, 28);
}

bool DrawTitle(MenuCanvas* out) {
    *out = MenuCanvas(256, 128, 32, 0);
    if (!out->Label({0.0f, 0.05f, 1.0f, 0.45f}, "OPERATION", kTitle, 30)) return false;
    out->Fill({0.1f, 0.48f, 0.9f, 0.5f}, kTitle);
    return out->Label({0.0f, 0.52f, 1.0f, 0.95f}, "KORVALE", kTitle, 40);
}

// A drop-down panel, drawn on the screen at `panel` (x, y, width, height):
// opaque but for the rows of its items, which carry the labels; the title,
// when given, above the first row.
struct PanelPlace {
    float x, y, width, height;
};

bool DrawPanel(MenuCanvas* out, const PanelPlace& panel, float first_top, float step,
               const std::vector<std::string>& items, const std::string& title) {
    *out = MenuCanvas(256, 256, 32, kDropDownPanel);
    out->Outline(kWhole, kPieceRim, 3);
    auto row = [&](size_t k) {
        const float top = first_top + step * float(k);
        const float left = (0.2718f - panel.x) / panel.width, right = (0.2718f + 0.4515f - panel.x) / panel.width;
        return Cell{std::fmax(left, 0.02f), (top - panel.y) / panel.height, std::fmin(right, 0.98f),
                    (top + step - panel.y) / panel.height};
    };
    for (size_t k = 0; k < items.size(); ++k) out->Fill(row(k), 0);
    // Bold strokes: the panel fades in and out, and a stroke of one texel
    // fades long before its letter does ("E" would read "I").
    for (size_t k = 0; k < items.size(); ++k) {
        if (!out->Label(row(k), items[k], kDropDownLabel, 18, WideStrokes)) return false;
    }
    if (title.empty()) return true;
    return out->Label({0.0f, 0.02f, 1.0f, row(0).top}, title, kDropDownLabel, 18, WideStrokes);
}

constexpr PanelPlace kDropDownPlace{0.2953f, 0.2333f, 0.4f, 0.5333f};
constexpr PanelPlace kExitPlace{0.2812f, 0.3021f, 0.4422f, 0.2666f};

bool DrawPageButtonSheet(MenuCanvas* out) {
    *out = MenuCanvas(512, 512, 32, 0);
    for (const Cell& plate : kPagePlateCells) {
        out->Fill(plate, kPagePlate);
        out->Outline(plate, Shade(kPagePlate, 2), 3);
    }
    for (int id = 0; id < kPageButtonCount; ++id) {
        for (bool hover : {false, true}) {
            const Cell cell = PageButtonCell(id, hover);
            const uint32_t colour = hover ? kPageButtonHover : kPageButton;
            out->Fill(cell, colour);
            out->Outline(cell, Shade(colour, 3), 2);
            if (*kPageButtonLabels[id] && !out->Label(cell, kPageButtonLabels[id], kPageButtonLabel, 16)) {
                return false;
            }
        }
    }
    return true;
}

// "flecha.tga": an arrow pointing right.
bool DrawPageArrow(MenuCanvas* out) {
    *out = MenuCanvas(64, 64, 32, 0);
    out->Fill({0.1f, 0.38f, 0.55f, 0.62f}, kPageArrow);
    FillTriangle(out, 32, 6, 60, 32, 32, 58, kPageArrow);
    return true;
}

bool DrawKeyboard(MenuCanvas* out) {
    *out = MenuCanvas(512, 256, 32, 0);
    out->Fill({0.02f, 0.1f, 0.98f, 0.9f}, kDrawingInk);
    for (int row = 0; row < 5; ++row) {
        for (int key = 0; key < 14; ++key) {
            const float left = 0.04f + float(key) * 0.066f, top = 0.14f + float(row) * 0.15f;
            out->Fill({left, top, left + 0.058f, top + 0.12f}, kKeyboardKeys);
        }
    }
    return true;
}

bool DrawMouse(MenuCanvas* out) {
    *out = MenuCanvas(128, 256, 32, 0);
    out->FillEllipse({0.1f, 0.1f, 0.9f, 0.9f}, kDrawingInk);
    out->FillEllipse({0.14f, 0.12f, 0.86f, 0.88f}, kMouseBody);
    out->Fill({0.48f, 0.1f, 0.52f, 0.4f}, kDrawingInk);
    out->Fill({0.14f, 0.38f, 0.86f, 0.4f}, kDrawingInk);
    return true;
}

// A vehicle's side view in a cell: hull, turret and barrel boxes.
void DrawVehicleShape(MenuCanvas* canvas, const Cell& cell, uint32_t colour, int variant) {
    const float w = cell.right - cell.left, h = cell.bottom - cell.top;
    auto at = [&](float l, float t, float r, float b) {
        return Cell{cell.left + l * w, cell.top + t * h, cell.left + r * w, cell.top + b * h};
    };
    canvas->Fill(at(0.1f, 0.55f, 0.9f, 0.8f), colour);
    if (variant % 3 != 1) canvas->Fill(at(0.3f, 0.4f, 0.65f, 0.56f), Shade(colour, 1));
    if (variant % 3 == 0) canvas->Fill(at(0.65f, 0.45f, 0.95f, 0.5f), Shade(colour, 2));
    for (int wheel = 0; wheel < 4; ++wheel) {
        const float left = 0.14f + 0.19f * float(wheel);
        canvas->FillEllipse(at(left, 0.72f, left + 0.15f, 0.9f), kDrawingInk);
    }
}

bool DrawVehicleList(MenuCanvas* out, int page) {
    *out = MenuCanvas(256, 256, 24, kThumbnailGround);
    const float starts[3] = {0.0f, 0.3359f, 0.668f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Cell cell{starts[column], starts[row], starts[column] + 0.332f, starts[row] + 0.332f};
            const int vehicle = page * 9 + row * 3 + column;
            out->Outline(cell, Shade(kThumbnailGround, 2), 2);
            DrawVehicleShape(out, cell, vehicle < 10 ? 0xFF667755 : 0xFF777766, vehicle);
            if (!out->Label({cell.left, cell.top, cell.right, cell.top + 0.1f}, std::to_string(vehicle + 1),
                            kStarWhite, 14)) {
                return false;
            }
        }
    }
    return true;
}

bool DrawSoldier(MenuCanvas* out, bool bazooka) {
    *out = MenuCanvas(128, 256, 32, 0);
    out->FillEllipse({0.38f, 0.04f, 0.62f, 0.16f}, kSoldier);
    out->Fill({0.32f, 0.17f, 0.68f, 0.55f}, kSoldier);
    out->Fill({0.34f, 0.55f, 0.47f, 0.95f}, kSoldier);
    out->Fill({0.53f, 0.55f, 0.66f, 0.95f}, kSoldier);
    if (bazooka) out->Fill({0.05f, 0.2f, 0.95f, 0.26f}, kDrawingInk);
    return true;
}

bool DrawStar(MenuCanvas* out) {
    *out = MenuCanvas(64, 64, 32, 0);
    // Five points on a circle, each joined to the centre and its neighbours'
    // inner corners.
    const float pi = 3.14159265f;
    for (int k = 0; k < 5; ++k) {
        const float a = -pi / 2 + float(k) * 2 * pi / 5;
        const float b0 = a - pi / 5, b1 = a + pi / 5;
        FillTriangle(out, 32 + 30 * std::cos(a), 32 + 30 * std::sin(a), 32 + 12 * std::cos(b0),
                     32 + 12 * std::sin(b0), 32 + 12 * std::cos(b1), 32 + 12 * std::sin(b1), kStarWhite);
        FillTriangle(out, 32, 32, 32 + 12 * std::cos(b0), 32 + 12 * std::sin(b0), 32 + 12 * std::cos(b1),
                     32 + 12 * std::sin(b1), kStarWhite);
    }
    return true;
}

bool DrawCross(MenuCanvas* out) {
    *out = MenuCanvas(64, 64, 32, 0);
    out->Fill({0.38f, 0.06f, 0.62f, 0.94f}, kCrossBlack);
    out->Fill({0.06f, 0.38f, 0.94f, 0.62f}, kCrossBlack);
    return true;
}

// A quarter of a drawing of the battle screen ("interface") or of a game
// scene ("gamescreen"): ground, a label, and a few boxes for the HUD.
bool DrawScreenQuarter(MenuCanvas* out, uint32_t ground, const std::string& label, int quarter) {
    *out = MenuCanvas(256, 256, 24, ground);
    out->Outline(kWhole, Shade(ground, 2), 2);
    const float hud_top = quarter < 2 ? 0.08f : 0.62f;
    out->Fill({0.08f, hud_top, 0.45f, hud_top + 0.25f}, Shade(ground, -2));
    out->Fill({0.55f, hud_top, 0.92f, hud_top + 0.12f}, Shade(ground, -3));
    return out->Label({0.0f, 0.4f, 1.0f, 0.6f}, label, kStarWhite, 20);
}

// A ring of `thickness` pixels just inside the ellipse inscribed in the cell.
void StrokeEllipse(MenuCanvas* canvas, const Cell& cell, uint32_t colour, float thickness) {
    const float cx = (cell.left + cell.right) * 0.5f * float(canvas->Width());
    const float cy = (cell.top + cell.bottom) * 0.5f * float(canvas->Height());
    const float rx = (cell.right - cell.left) * 0.5f * float(canvas->Width());
    const float ry = (cell.bottom - cell.top) * 0.5f * float(canvas->Height());
    if (rx <= thickness || ry <= thickness) return;
    for (int32_t y = int32_t(std::floor(cy - ry)); y < int32_t(std::ceil(cy + ry)); ++y) {
        for (int32_t x = int32_t(std::floor(cx - rx)); x < int32_t(std::ceil(cx + rx)); ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float outer = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry);
            const float ix = rx - thickness, iy = ry - thickness;
            const float inner = (dx * dx) / (ix * ix) + (dy * dy) / (iy * iy);
            if (outer <= 1.0f && inner > 1.0f) canvas->Put(x, y, colour);
        }
    }
}

// A schematic: the vehicle's side in lines on a transparent ground, so that
// the side view of the model drawn behind it shows through. The drawing
// stays above v 0.75, which the sheet's black box ends at; below it lies the
// description.
bool DrawSchematic(MenuCanvas* out, int index) {
    *out = MenuCanvas(256, 256, 32, 0);
    const Cell body{0.05f, 0.12f, 0.95f, 0.66f};
    const float w = body.right - body.left, h = body.bottom - body.top;
    auto at = [&](float l, float t, float r, float b) {
        return Cell{body.left + l * w, body.top + t * h, body.left + r * w, body.top + b * h};
    };
    out->Outline(at(0.1f, 0.55f, 0.9f, 0.8f), kSchematicLine, 2);
    if (index % 3 != 1) out->Outline(at(0.3f, 0.4f, 0.65f, 0.56f), kSchematicLine, 2);
    if (index % 3 == 0) out->Outline(at(0.65f, 0.45f, 0.95f, 0.5f), kSchematicLine, 2);
    for (int wheel = 0; wheel < 4; ++wheel) {
        const float left = 0.14f + 0.19f * float(wheel);
        StrokeEllipse(out, at(left, 0.72f, left + 0.15f, 0.9f), kSchematicLine, 2.0f);
    }
    // The length, as a dimension line with its end marks.
    out->Fill(at(0.1f, 0.965f, 0.9f, 0.975f), kSchematicLine);
    out->Fill(at(0.1f, 0.93f, 0.105f, 1.0f), kSchematicLine);
    out->Fill(at(0.895f, 0.93f, 0.9f, 1.0f), kSchematicLine);
    return true;
}

}  // namespace

const char* const kPageButtonLabels[kPageButtonCount] = {
    "OK",       "LOAD",      "BACK",       "",          "",         "BACK",
    "KEYS",     "KEYBOARD",  "MOUSE",      "SCHEMATIC", "TESTIMONY", "DATA SHEET",
    "INTERFACE", "GAME SCREEN", "ADVANCED", "BASIC",     "DEFAULTS",
};

Cell PageButtonCell(int id, bool hover) {
    const float tops[6] = {0.2539f, 0.3789f, 0.5039f, 0.6289f, 0.75f, 0.8711f};
    const float top = tops[id / 3] + (hover ? 0.0625f : 0.0f);
    const float left = float(id % 3) * 0.3125f;
    return {left, top, left + 0.3125f, top + 0.0586f};
}

const char* const kSchematicNames[20] = {
    "sherman.tga",        "pershing.tga",     "US Jeep.tga",    "US_Truck.tga", "ushalftrack.tga",
    "M40c.tga",           "Thunderbolt.tga",  "panzerIV_Sin_Armor.tga", "panzerIV_Armor.tga", "panzerV.tga",
    "panzerVI.tga",       "Hummel.tga",       "stugIV_Sin.tga", "stugIV_Armor.tga", "OpelBlitz.tga",
    "KubelWagen.tga",     "hanomag.tga",      "canon75mm.tga",  "canon88mm.tga", "barge.tga",
};

std::vector<MenuArtFile> FrontEndArtFiles() {
    const std::string menu = kTexMenu;
    std::vector<MenuArtFile> files = {
        {menu + "fondo_arena.tga", [](MenuCanvas* out) { return DrawFlat(out, 128, 128, kSandBackground, 0); }},
        {menu + "ficha verde.tga", [](MenuCanvas* out) { return DrawFlat(out, 256, 256, kGreenSheet, 4); }},
        {menu + "recuadro ficha tanques.tga",
         [](MenuCanvas* out) {
             *out = MenuCanvas(128, 256, 32, 0);
             out->Outline(kWhole, kSheetFrame, 6);
             return true;
         }},
        {menu + "cuadrado negro ficha.tga", [](MenuCanvas* out) { return DrawFlat(out, 128, 128, kBlackBox, 3); }},
        {menu + "scores.tga",
         [](MenuCanvas* out) {
             DrawFlat(out, 256, 256, kScoreBoard, 4);
             for (int row = 0; row < 10; ++row) {
                 const float top = 0.3f + 0.065f * float(row);
                 out->Fill({0.08f, top, 0.92f, top + 0.004f}, Shade(kScoreBoard, 2));
             }
             return true;
         }},
        {menu + "Pelmorix.tga", [](MenuCanvas* out) { return DrawEmblem(out, 0, "PELMORIX"); }},
        {menu + "tovren.tga", [](MenuCanvas* out) { return DrawEmblem(out, 1, "TOVREN"); }},
        {menu + "brakel.vkx", [](MenuCanvas* out) { return DrawEmblem(out, 2, "BRAKEL"); }},
        {menu + "titulo operation Korvale.tga", DrawTitle},
        {menu + "menu1 file.tga",
         [](MenuCanvas* out) {
             return DrawPanel(out, kDropDownPlace, 0.3583f, 0.0542f, {"LOAD", "SAVE", "CONTINUE", "NEW GAME", "QUIT"},
                              "FILE");
         }},
        {menu + "menu2 opciones.tga",
         [](MenuCanvas* out) {
             return DrawPanel(out, kDropDownPlace, 0.4125f, 0.0542f, {"VIDEO", "AUDIO", "GAME", "CONTROLS"},
                              "OPTIONS");
         }},
        {menu + "menu3 help.tga",
         [](MenuCanvas* out) {
             return DrawPanel(out, kDropDownPlace, 0.4125f, 0.0542f, {"CONTROLS", "OVERVIEW", "INTERFACE"}, "HELP");
         }},
        {menu + "menu4 exit.tga",
         [](MenuCanvas* out) {
             return DrawPanel(out, kExitPlace, 0.4125f, 0.0542f, {"YES", "NO"}, "QUIT THE GAME?");
         }},
        {menu + "menu6_training.tga",
         [](MenuCanvas* out) {
             return DrawPanel(out, kDropDownPlace, 0.52078f, 0.05416f, {"CAMPAIGN", "TRAINING"}, "NEW GAME");
         }},
        {menu + "botones interior alpha.tga", DrawPageButtonSheet},
        {menu + "highlight azul.tga", [](MenuCanvas* out) { return DrawFlat(out, 64, 64, kHighlightGlow, 0); }},
        {menu + "flecha.tga", DrawPageArrow},
        {menu + "teclado.tga", DrawKeyboard},
        {menu + "raton.tga", DrawMouse},
        {menu + "infantry soldier.tga", [](MenuCanvas* out) { return DrawSoldier(out, false); }},
        {menu + "bazooka soldier.tga", [](MenuCanvas* out) { return DrawSoldier(out, true); }},
        {menu + "simbolo americano.tga", DrawStar},
        {menu + "simbolo cruz alemana.tga", DrawCross},
        {menu + "linea morada testimonials.tga", [](MenuCanvas* out) { return DrawFlat(out, 256, 8, kPurpleRule, 0); }},
        {"SAVE/screenshot.tga", [](MenuCanvas* out) { return DrawFlat(out, 128, 128, kSlotThumbnail, 3); }},
    };
    char name[64];
    for (int k = 0; k < 4; ++k) {
        std::snprintf(name, sizeof(name), "ini%02d.tga", k + 1);
        files.push_back({menu + name, [k](MenuCanvas* out) { return DrawQuarter(out, kIntroBackdrop[k], k); }});
        std::snprintf(name, sizeof(name), "fin%02d.tga", k + 1);
        files.push_back({menu + name, [k](MenuCanvas* out) { return DrawQuarter(out, kClosingPicture[k], k); }});
        std::snprintf(name, sizeof(name), "interface%02d.tga", k + 1);
        files.push_back({kControls + std::string(name),
                         [k](MenuCanvas* out) { return DrawScreenQuarter(out, kInterfaceGround, "INTERFACE", k); }});
        std::snprintf(name, sizeof(name), "gamescreen%02d.tga", k + 1);
        files.push_back({kControls + std::string(name),
                         [k](MenuCanvas* out) { return DrawScreenQuarter(out, kGameScreenGround, "BATTLE", k); }});
    }
    for (int page = 0; page < 3; ++page) {
        std::snprintf(name, sizeof(name), "listavehiculos%02d.tga", page + 1);
        files.push_back({menu + name, [page](MenuCanvas* out) { return DrawVehicleList(out, page); }});
    }
    for (int k = 0; k < 20; ++k) {
        files.push_back({kSchematics + std::string(kSchematicNames[k]),
                         [k](MenuCanvas* out) { return DrawSchematic(out, k); }});
    }
    return files;
}

}  // namespace menu_art
