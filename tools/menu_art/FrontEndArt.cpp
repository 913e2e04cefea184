// The front end's own pictures: backgrounds, sheets, the intro's backdrop,
// emblems and title, the closing picture, the drop-down panels, the page
// buttons, the arrows, the help and interface drawings, the vehicle list,
// the schematics and the save slot's thumbnail. Each side is a power of two,
// because the texture cache pads other sizes and the menus draw u, v 0..1.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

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
// opaque but for the rows of its items, which carry the labels, so that the
// highlight bar drawn under the panel shows through; the title, when given,
// above the first row. A panel drawn under its bar keeps its rows opaque.
struct PanelPlace {
    float x, y, width, height;
};

enum class PanelRows { Clear, Opaque };

bool DrawPanel(MenuCanvas* out, const PanelPlace& panel, float first_top, float step,
               const std::vector<std::string>& items, const std::string& title, PanelRows rows = PanelRows::Clear) {
    *out = MenuCanvas(256, 256, 32, kDropDownPanel);
    out->Outline(kWhole, kPieceRim, 3);
    auto row = [&](size_t k) {
        const float top = first_top + step * float(k);
        const float left = (0.2718f - panel.x) / panel.width, right = (0.2718f + 0.4515f - panel.x) / panel.width;
        return Cell{std::fmax(left, 0.02f), (top - panel.y) / panel.height, std::fmin(right, 0.98f),
                    (top + step - panel.y) / panel.height};
    };
    if (rows == PanelRows::Clear) {
        for (size_t k = 0; k < items.size(); ++k) out->Fill(row(k), 0);
    }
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
    // A slot without a button shows no tab: the upper plates are clear, and
    // the lower ones, which fill the frame's notches (0.0667 of the screen
    // high), are the frame's own, its rim along their tops.
    const uint32_t lower[2] = {kFrameBottomLeft, kFrameBottomRight};
    for (int k = 0; k < 2; ++k) {
        const Cell& plate = kPagePlateCells[2 + k];
        out->Fill(plate, lower[k]);
        const float rim = (plate.bottom - plate.top) * kFrameRimHeight / 0.0667f;
        out->Fill({plate.left, plate.top, plate.right, plate.top + rim}, kPieceRim);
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

// A key of the keyboard drawing: its row, its left edge and width in key
// units, and its label; a labelled key is one the battle reacts to, painted
// in its own colour, an unlabelled one is plain. An arrow key carries the
// direction of its arrow instead of a label.
struct DrawnKey {
    int row;
    float left, width;
    const char* label;
    int arrow = -1;  // 0 up, 1 left, 2 down, 3 right
};

// The main block is 15 units wide, then the navigation block (3 units) and
// the keypad's minus and plus, each beyond a gap.
constexpr float kNavLeft = 15.4f, kPadLeft = 18.8f, kKeyboardUnits = 19.8f;

std::vector<DrawnKey> KeyboardKeys() {
    std::vector<DrawnKey> keys;
    auto row_of = [&](int row, float left, std::initializer_list<std::pair<float, const char*>> run) {
        for (const auto& [width, label] : run) {
            keys.push_back({row, left, width, label});
            left += width;
        }
    };
    row_of(0, 0, {{1, "Esc"}});
    row_of(0, 2, {{1, "F1"}, {1, "F2"}, {1, "F3"}, {1, "F4"}});
    row_of(0, 6.5f, {{1, "F5"}, {1, ""}, {1, ""}, {1, ""}});
    row_of(0, 11, {{1, ""}, {1, ""}, {1, ""}, {1, ""}});
    row_of(1, 0, {{1, ""}, {1, "1"}, {1, "2"}, {1, "3"}, {1, "4"}, {1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""},
                  {1, ""}, {1, ""}, {1, ""}, {2, ""}});
    row_of(2, 0, {{1.5f, ""}, {1, ""}, {1, "W"}, {1, ""}, {1, "R"}, {1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""},
                  {1, "P"}, {1, ""}, {1, ""}, {1.5f, ""}});
    row_of(3, 0, {{1.75f, "Caps"}, {1, "A"}, {1, "S"}, {1, "D"}, {1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""},
                  {1, ""}, {1, ""}, {1, ""}, {2.25f, "Return"}});
    row_of(4, 0, {{2.25f, ""}, {1, ""}, {1, "X"}, {1, "C"}, {1, ""}, {1, "B"}, {1, ""}, {1, ""}, {1, ""},
                  {1, ""}, {1, ""}, {2.75f, ""}});
    row_of(5, 0, {{1.5f, "Ctrl"}, {1.5f, ""}, {9, "Space"}, {1.5f, ""}, {1.5f, "Ctrl"}});
    row_of(1, kNavLeft, {{1, "Ins"}, {1, ""}, {1, "PgUp"}});
    row_of(2, kNavLeft, {{1, "Del"}, {1, ""}, {1, "PgDn"}});
    keys.push_back({4, kNavLeft + 1, 1, "", 0});
    keys.push_back({5, kNavLeft, 1, "", 1});
    keys.push_back({5, kNavLeft + 1, 1, "", 2});
    keys.push_back({5, kNavLeft + 2, 1, "", 3});
    keys.push_back({1, kPadLeft, 1, "-"});
    keys.push_back({2, kPadLeft, 1, "+"});
    return keys;
}

// Pixels of a key's label: the signs larger, words smaller, so that each
// fits its key.
uint32_t LabelHeight(const DrawnKey& key) {
    const size_t length = std::strlen(key.label);
    if (length == 1 && !std::isalnum(static_cast<unsigned char>(key.label[0]))) return 20;
    if (length <= 2) return 14;
    return length >= 4 && key.width <= 1.0f ? 9 : 11;
}

// A keyboard on transparent ground, clear of the page's title above it and
// of the two columns of text below it: the page draws the picture at
// (0.214, 0.152), 0.5687 x 0.4375 of the screen, its title centred near
// y 0.2 and the texts from y 0.5491, that is from v 0.9 of the picture.
bool DrawKeyboard(MenuCanvas* out) {
    *out = MenuCanvas(512, 256, 32, 0);
    const Cell body{0.02f, 0.2f, 0.98f, 0.88f};
    out->Fill(body, kDrawingInk);
    const float unit = (body.right - body.left - 0.02f) / kKeyboardUnits;
    const float row_step = (body.bottom - body.top - 0.02f) / 6.0f;
    for (const DrawnKey& key : KeyboardKeys()) {
        const float left = body.left + 0.01f + key.left * unit, top = body.top + 0.01f + float(key.row) * row_step;
        const Cell cell{left + 0.004f, top + 0.008f, left + key.width * unit - 0.004f, top + row_step - 0.008f};
        const bool bound = *key.label || key.arrow >= 0;
        out->Fill(cell, bound ? kKeyboardBoundKeys : kKeyboardKeys);
        if (*key.label && !out->Label(cell, key.label, kDrawingInk, LabelHeight(key))) return false;
        if (key.arrow < 0) continue;
        // The arrow's tip and base in pixels, turned to its direction.
        const float cx = (cell.left + cell.right) * 0.5f * float(out->Width());
        const float cy = (cell.top + cell.bottom) * 0.5f * float(out->Height());
        const float r = 6.0f;
        const float tips[4][6] = {{cx, cy - r, cx - r, cy + r, cx + r, cy + r},
                                  {cx - r, cy, cx + r, cy - r, cx + r, cy + r},
                                  {cx, cy + r, cx - r, cy - r, cx + r, cy - r},
                                  {cx + r, cy, cx - r, cy - r, cx - r, cy + r}};
        const float* t = tips[key.arrow];
        FillTriangle(out, t[0], t[1], t[2], t[3], t[4], t[5], kDrawingInk);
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

// A quarter of a drawing of a game scene ("gamescreen"): ground, a label,
// and a few boxes for the HUD.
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

// The battle screen, drawn on a 512 x 512 canvas that the four "interface"
// pictures split into quarters; the page shows them side by side at
// (0.1, -0.0333), 0.8 x 1.0667 of the screen, so a canvas pixel is a pixel
// of a 640 x 480 screen, 16 rows lower. The screen is drawn where neither
// the page's frame nor its buttons cover it (screen y 76 to 389), and its
// parts carry their names.
constexpr uint32_t kInterfaceSide = 512;  // the four pictures together

class InterfaceDrawing {
public:
    explicit InterfaceDrawing(MenuCanvas* canvas) : canvas_(canvas) {}

    // A cell of the battle screen, in its own fractions.
    Cell At(float left, float top, float right, float bottom) const {
        const float side = float(kInterfaceSide);
        return {X(left) / side, Y(top) / side, X(right) / side, Y(bottom) / side};
    }
    float X(float fraction) const { return kLeft + fraction * (kRight - kLeft); }
    float Y(float fraction) const { return kTop + fraction * (kBottom - kTop); }

    void Fill(float left, float top, float right, float bottom, uint32_t colour) {
        canvas_->Fill(At(left, top, right, bottom), colour);
    }
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, uint32_t colour) {
        FillTriangle(canvas_, X(ax), Y(ay), X(bx), Y(by), X(cx), Y(cy), colour);
    }
    // A name on a pale plate, with a leader line from the plate to the
    // part's point (x, y): straight when the point lies above, below or
    // beside the plate, else across from the plate's side and then up or
    // down.
    bool Name(float left, float top, float right, float bottom, const std::string& text, float x, float y) {
        const float mid_y = (top + bottom) * 0.5f;
        if (x >= left && x <= right) {
            Line(x, y, x, y < top ? top : bottom);
        } else {
            const float side = x < left ? left : right;
            const float across = y >= top && y <= bottom ? y : mid_y;
            Line(side, across, x, across);
            Line(x, across, x, y);
        }
        canvas_->Fill(At(left, top, right, bottom), kInterfacePlate);
        canvas_->Outline(At(left, top, right, bottom), kDrawingInk, 1);
        return canvas_->Label(At(left, top, right, bottom), text, kDrawingInk, 12);
    }

private:
    static constexpr float kLeft = 48.0f, kRight = 464.0f, kTop = 92.0f, kBottom = 405.0f;

    // Two pixels wide, across or up and down.
    void Line(float x0, float y0, float x1, float y1) {
        const float dx = 1.0f / (kRight - kLeft), dy = 1.0f / (kBottom - kTop);
        Fill(std::fmin(x0, x1) - dx, std::fmin(y0, y1) - dy, std::fmax(x0, x1) + dx, std::fmax(y0, y1) + dy,
             kDrawingInk);
    }

    MenuCanvas* canvas_;
};

// The ring of the compass with the fuel gauge on its left and the health
// gauge on its right, as arcs of the ring.
void DrawCompassRing(MenuCanvas* canvas, const Cell& ring) {
    StrokeEllipse(canvas, ring, kInterfaceRing, 6.0f);
    const float side = float(kInterfaceSide);
    const float cx = (ring.left + ring.right) * 0.5f * side;
    const float cy = (ring.top + ring.bottom) * 0.5f * side;
    const float r = (ring.right - ring.left) * 0.5f * side;
    for (int32_t y = int32_t(cy - r); y < int32_t(cy + r); ++y) {
        for (int32_t x = int32_t(cx - r); x < int32_t(cx + r); ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The lower two thirds of each side, just inside the ring.
            if (d > r - 6.0f || d < r - 11.0f || dy < -r * 0.3f) continue;
            canvas->Put(x, y, dx < 0 ? kInterfaceFuel : kInterfaceHealth);
        }
    }
}

bool DrawInterfaceScreen(MenuCanvas* canvas) {
    *canvas = MenuCanvas(kInterfaceSide, kInterfaceSide, 24, kInterfaceGround);
    InterfaceDrawing d(canvas);
    // The scene: sky, fields, the road to the objective, the player's tank.
    d.Fill(0.0f, 0.0f, 1.0f, 0.5f, kInterfaceSky);
    d.Fill(0.0f, 0.5f, 1.0f, 1.0f, kInterfaceGrass);
    d.Triangle(0.5f, 0.5f, 0.36f, 1.0f, 0.64f, 1.0f, kInterfaceRoad);
    d.Fill(0.38f, 0.86f, 0.62f, 1.0f, kInterfaceTank);
    d.Fill(0.44f, 0.79f, 0.56f, 0.88f, Shade(kInterfaceTank, 1));
    d.Fill(0.495f, 0.7f, 0.505f, 0.8f, Shade(kInterfaceTank, 2));
    canvas->Outline(d.At(0.0f, 0.0f, 1.0f, 1.0f), kDrawingInk, 2);
    // The HUD: the compass, the mission's texts, the score, the arrow over
    // the objective, the crosshair and the weapon panel.
    const Cell ring = d.At(0.015f, 0.02f, 0.175f, 0.233f);
    DrawCompassRing(canvas, ring);
    d.Fill(0.08f, 0.08f, 0.11f, 0.17f, kInterfaceTank);
    d.Triangle(0.095f, 0.02f, 0.085f, 0.05f, 0.105f, 0.05f, kInterfaceMarker);
    if (!canvas->Label(d.At(0.25f, 0.02f, 0.7f, 0.08f), "Objective 0/2   MISSION 1", kStarWhite, 12)) return false;
    if (!canvas->Label(d.At(0.25f, 0.08f, 0.7f, 0.13f), "Drive to the checkpoint.", kStarWhite, 11)) return false;
    if (!canvas->Label(d.At(0.8f, 0.02f, 0.98f, 0.08f), "SCORE: 0", kStarWhite, 12)) return false;
    d.Fill(0.48f, 0.3f, 0.52f, 0.4f, kInterfaceArrow);
    d.Triangle(0.455f, 0.4f, 0.545f, 0.4f, 0.5f, 0.47f, kInterfaceArrow);
    d.Fill(0.47f, 0.645f, 0.53f, 0.655f, kInterfaceCrosshair);
    d.Fill(0.497f, 0.61f, 0.503f, 0.69f, kInterfaceCrosshair);
    d.Fill(0.8f, 0.86f, 1.0f, 1.0f, kDrawingInk);
    d.Fill(0.83f, 0.89f, 0.93f, 0.93f, kInterfaceShell);
    d.Triangle(0.93f, 0.88f, 0.93f, 0.94f, 0.97f, 0.91f, kInterfaceShell);
    if (!canvas->Label(d.At(0.8f, 0.94f, 1.0f, 1.0f), "15  10  05", kStarWhite, 11)) return false;
    // Their names.
    return d.Name(0.02f, 0.3f, 0.34f, 0.36f, "COMPASS, FUEL, HEALTH", 0.095f, 0.233f) &&
           d.Name(0.33f, 0.17f, 0.62f, 0.23f, "THE MISSION'S GOALS", 0.475f, 0.13f) &&
           d.Name(0.74f, 0.14f, 0.98f, 0.2f, "YOUR SCORE", 0.89f, 0.08f) &&
           d.Name(0.62f, 0.36f, 0.96f, 0.42f, "THE NEXT OBJECTIVE", 0.545f, 0.39f) &&
           d.Name(0.04f, 0.62f, 0.4f, 0.68f, "WHERE THE SHELL GOES", 0.47f, 0.65f) &&
           d.Name(0.6f, 0.72f, 0.98f, 0.78f, "SHELL AND ROUNDS LEFT", 0.9f, 0.86f);
}

// Quarter k of the interface drawing: left and right, then the row below.
bool DrawInterfaceQuarter(MenuCanvas* out, int quarter) {
    MenuCanvas whole(1, 1, 24);
    if (!DrawInterfaceScreen(&whole)) return false;
    const uint32_t half = kInterfaceSide / 2;
    *out = MenuCanvas(half, half, 24);
    const uint32_t left = uint32_t(quarter % 2) * half, top = uint32_t(quarter / 2) * half;
    for (uint32_t y = 0; y < half; ++y) {
        for (uint32_t x = 0; x < half; ++x) out->Put(int32_t(x), int32_t(y), whole.At(left + x, top + y));
    }
    return true;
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
        {menu + "ficha verde.tga",
         [](MenuCanvas* out) {
             // The pages draw the sheet at (0.1656, 0.1583), 0.6671 x 0.6875
             // of the screen and their titles at y 0.175: the band holds the
             // title, the texts begin below it at y 0.24.
             DrawFlat(out, 256, 256, kGreenSheet, 4);
             out->Fill({0.0f, 0.0f, 1.0f, kGreenSheetBandBottom}, kGreenSheetBand);
             out->Outline(kWhole, Shade(kGreenSheet, 2), 4);
             return true;
         }},
        {menu + "recuadro ficha tanques.tga",
         [](MenuCanvas* out) {
             // A thin line round the eleven rows: the labels begin and the
             // values end three texels inside the picture's sides, and the
             // last row ends above v 0.79. Below it lies the description,
             // which runs under the picture's lower part. Inside the line a
             // dark ground carries the white labels and values over the
             // light sheet.
             *out = MenuCanvas(128, 256, 32, 0);
             out->Fill({0.0f, 0.0f, 1.0f, 0.8f}, kSheetRows);
             out->Outline({0.0f, 0.0f, 1.0f, 0.8f}, kSheetFrame, 2);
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
             // The chooser draws its bar over the panel, not under it.
             return DrawPanel(out, kDropDownPlace, 0.52078f, 0.05416f, {"CAMPAIGN", "TRAINING"}, "NEW GAME",
                              PanelRows::Opaque);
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
                         [k](MenuCanvas* out) { return DrawInterfaceQuarter(out, k); }});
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
