#include "MenuArt.h"

#include <cmath>
#include <cstdio>

#include "MenuArtColours.h"

namespace menu_art {

namespace {

constexpr const char* kTexMenu = "Fichas/TEXMENU/";
constexpr const char* kPointers = "miscelanea/Punteros/";

// The colour less `steps` x 0x11 in each channel (not below 0), alpha kept.
uint32_t Darker(uint32_t argb, uint32_t steps) {
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t c = int32_t((argb >> shift) & 0xFF) - int32_t(steps * 0x11);
        out |= uint32_t(c < 0 ? 0 : c) << shift;
    }
    return out;
}

bool DrawCells(MenuCanvas* canvas, const std::vector<SheetCell>& cells) {
    for (const SheetCell& cell : cells) {
        canvas->Fill(cell.cell, cell.colour);
        if (cell.rim != 0) canvas->Outline(cell.cell, cell.rim, 2);
        if (cell.label.empty()) continue;
        const uint32_t height = cell.label_height != 0
                                    ? cell.label_height
                                    : uint32_t(std::lround((cell.cell.bottom - cell.cell.top) * canvas->Height() * 0.5));
        if (!canvas->Label(cell.cell, cell.label, cell.label_colour, height)) return false;
    }
    return true;
}

// A door, 0.4 x 0.825 of the screen from y 0.0875: opaque, with a rim and
// two braces. Where the door, closed at x `closed_x`, lies under the
// frame's notch of a lower page-button slot (0.2 x 0.0667 of the screen at
// `slot_x`, y 0.8417) it takes the frame's own colour and rim, so that the
// closed doors show no tab through the notch; the patch reaches two texels
// past the slot on either side and below, under the frame.
bool DrawDoor(MenuCanvas* out, uint32_t colour, float closed_x, float slot_x, uint32_t frame_colour) {
    *out = MenuCanvas(128, 256, 24, colour);
    const uint32_t brace = Darker(colour, 2);
    out->Fill({0.0f, 0.18f, 1.0f, 0.24f}, brace);
    out->Fill({0.0f, 0.76f, 1.0f, 0.82f}, brace);
    out->Outline({0.0f, 0.0f, 1.0f, 1.0f}, kPieceRim, 3);
    const float du = 2.0f / float(out->Width()), dv = 2.0f / float(out->Height());
    const float left = (slot_x - closed_x) / 0.4f - du, right = (slot_x + 0.2f - closed_x) / 0.4f + du;
    const float top = (0.8417f - 0.0875f) / 0.825f, bottom = (0.8417f + 0.0667f - 0.0875f) / 0.825f + dv;
    out->Fill({left, top, right, bottom}, frame_colour);
    out->Fill({left, top, right, top + kFrameRimHeight / 0.825f}, kPieceRim);
    return true;
}

// A frame piece: opaque over `opaque` with a rim on its inner edge (the
// side of `rim`), transparent elsewhere.
bool DrawFramePiece(MenuCanvas* out, uint32_t width, uint32_t height, uint32_t colour, Cell opaque, Cell rim) {
    *out = MenuCanvas(width, height, 32, 0);
    out->Fill(opaque, colour);
    out->Fill(rim, kPieceRim);
    return true;
}

// A bottom half with the clear notch of its page button, which the slot's
// plate of the frame's own colour fills when no button stands there. The
// notch is clear in the frame's colour, so that filtering darkens no edge
// of it.
bool DrawNotchedBottom(MenuCanvas* out, uint32_t colour, const Cell& notch) {
    const float rim = kFrameRimHeight / 0.2666f;
    DrawFramePiece(out, 256, 128, colour, {0.0f, kFrameBottomOpaqueTop, 1.0f, 1.0f},
                   {0.0f, kFrameBottomOpaqueTop, 1.0f, kFrameBottomOpaqueTop + rim});
    out->Fill(notch, colour & 0x00FFFFFFu);
    return true;
}

bool DrawButtonSheet(MenuCanvas* out) {
    *out = MenuCanvas(512, 512, 32, 0);
    if (!DrawCells(out, ButtonSheetCells())) return false;
    // The track of the progress frame, where the bar runs.
    const Cell& frame = kProgressFrameCell;
    const Cell& track = kProgressTrackInFrame;
    const float w = frame.right - frame.left, h = frame.bottom - frame.top;
    out->Fill({frame.left + track.left * w, frame.top + track.top * h, frame.left + track.right * w,
               frame.top + track.bottom * h},
              kProgressTrack);
    const Cell caption{frame.left, frame.top + 0.08f * h, frame.right, frame.top + 0.5f * h};
    return out->Label(caption, "LOADING", kButtonLabel, 22);
}

// The pointer: an arrow with its tip at the cell's top left.
void DrawPointer(MenuCanvas* canvas, const Cell& cell) {
    const int32_t x0 = int32_t(std::floor(cell.left * canvas->Width()));
    const int32_t y0 = int32_t(std::floor(cell.top * canvas->Height()));
    const int32_t size = int32_t(std::lround((cell.right - cell.left) * canvas->Width()));
    auto inside = [&](int32_t x, int32_t y, int32_t shrink) {
        const int32_t head = size * 11 / 16;
        // The head: a triangle from the tip, its right edge at a slope of 0.7.
        if (y >= shrink && y < head - shrink && x >= shrink && x * 10 <= (y - shrink) * 7 - shrink * 10) return true;
        // The tail: a strip down and to the right of the head.
        const int32_t t = y - head / 2;
        return t >= 0 && y < size - 2 - shrink && x >= t / 2 + size / 8 + shrink && x < t / 2 + size / 4 - shrink;
    };
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (inside(x, y, 2)) canvas->Put(x0 + x, y0 + y, kPointer);
            else if (inside(x, y, 0)) canvas->Put(x0 + x, y0 + y, kPointerEdge);
        }
    }
}

// The option rows' arrows: a triangle pointing out of the row on
// transparent ground, in the pressed colour in the pressed cells.
void DrawRowArrows(MenuCanvas* canvas) {
    for (int k = 0; k < 4; ++k) {
        const Cell& cell = kRowArrowCells[k];
        const uint32_t colour = k < 2 ? kRowArrow : kRowArrowPressed;
        const bool left = k % 2 == 0;
        // The tip stands short of the cell's outer end, the base of its
        // inner end and the triangle inside its top and bottom, so that the
        // row's label, which ends just before the left arrow, its value,
        // which may fill the room between the arrows, and the arrows of the
        // next rows, whose cells overlap it, keep apart from it.
        const int32_t tip_gap = int32_t(kRowArrowTipGap), base_gap = int32_t(kRowArrowBaseGap);
        const int32_t edge_gap = int32_t(kRowArrowEdgeGap);
        const int32_t x0 = int32_t(std::ceil(cell.left * canvas->Width())) + (left ? tip_gap : base_gap);
        const int32_t x1 = int32_t(std::floor(cell.right * canvas->Width())) - (left ? base_gap : tip_gap);
        const int32_t y0 = int32_t(std::ceil(cell.top * canvas->Height())) + edge_gap;
        const int32_t y1 = int32_t(std::floor(cell.bottom * canvas->Height())) - edge_gap;
        const float half = float(y1 - y0) * 0.5f;
        for (int32_t y = y0; y < y1; ++y) {
            const float reach = 1.0f - std::fabs(float(y - y0) + 0.5f - half) / half;  // 0 at the ends, 1 mid
            const int32_t length = int32_t(std::lround(reach * float(x1 - x0)));
            for (int32_t d = 0; d < length; ++d) canvas->Put(left ? x1 - 1 - d : x0 + d, y, colour);
        }
    }
}

bool DrawSquareSheet(MenuCanvas* out) {
    *out = MenuCanvas(256, 256, 32, 0);
    if (!DrawCells(out, SquareSheetCells())) return false;
    DrawRowArrows(out);
    DrawPointer(out, kPointerCell);
    return true;
}

bool DrawLoadingBar(MenuCanvas* out) {
    *out = MenuCanvas(64, 8, 24, kLoadingBar);
    return true;
}

bool DrawExitMenu(MenuCanvas* out) {
    *out = MenuCanvas(256, 256, 32, kMenuPanel);
    // The rows are a dark veil, so that the highlight bar drawn under the
    // picture shows through while a bright battlefield does not drown the
    // labels.
    const Cell rows{0.0f, ExitMenuRow(0).top, 1.0f, ExitMenuRow(2).bottom};
    out->Fill(rows, kMenuRowVeil);
    out->Outline({0.0f, 0.0f, 1.0f, 1.0f}, kPieceRim, 3);
    if (!out->Label({0.0f, 0.0f, 1.0f, rows.top}, "MISSION MENU", kMenuLabel, 22)) return false;
    const char* labels[3] = {"CONTINUE", "RESTART MISSION", "QUIT MISSION"};
    for (int row = 0; row < 3; ++row) {
        // A dark rim all round each letter keeps the label apart from the
        // bar and the battlefield under the veil.
        const Cell cell = ExitMenuRow(row);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const Cell rim{cell.left + float(dx) / 256, cell.top + float(dy) / 256, cell.right + float(dx) / 256,
                               cell.bottom + float(dy) / 256};
                if (!out->Label(rim, labels[row], kMenuLabelShadow, 24)) return false;
            }
        }
        if (!out->Label(cell, labels[row], kMenuLabel, 24)) return false;
    }
    return true;
}

bool DrawMedalSheet(MenuCanvas* out) {
    *out = MenuCanvas(256, 256, 32, 0);
    for (int medal = 0; medal < 5; ++medal) {
        const Cell& cell = kMedalCells[medal];
        const float h = cell.bottom - cell.top, w = cell.right - cell.left;
        // The ribbon behind the top of the medal, then the medal itself.
        out->Fill({cell.left + w * 0.3f, cell.top, cell.right - w * 0.3f, cell.top + h * 0.4f}, kMedalRibbon);
        out->FillEllipse({cell.left, cell.top + h * 0.2f, cell.right, cell.bottom}, Darker(kMedals[medal], 3));
        out->FillEllipse({cell.left + w * 0.08f, cell.top + h * 0.26f, cell.right - w * 0.08f, cell.bottom - h * 0.06f},
                         kMedals[medal]);
    }
    return true;
}

// Crosshair n (1..7): a cross with a centre gap, and for some numbers a
// ring or corner marks, so that each of the seven looks different.
bool DrawCrosshair(MenuCanvas* out, int n, uint32_t colour) {
    *out = MenuCanvas(64, 64, 32, 0);
    const int32_t gap = 3 + n, arm = 30;
    for (int32_t d = gap; d <= arm; ++d) {
        for (int32_t w = -1; w <= 0; ++w) {
            out->Put(32 + d, 32 + w, colour);
            out->Put(31 - d, 32 + w, colour);
            out->Put(32 + w, 32 + d, colour);
            out->Put(32 + w, 31 - d, colour);
        }
    }
    if (n % 2 == 1) {
        const float radius = 8.0f + float(n) * 2.0f;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
                if (std::fabs(r - radius) < 1.0f) out->Put(x, y, colour);
            }
        }
    }
    if (n >= 4) {
        for (int32_t k = 0; k < 6; ++k) {
            for (int sx : {-1, 1}) {
                for (int sy : {-1, 1}) {
                    out->Put(32 + sx * (20 - k) - (sx < 0), 32 + sy * 20 - (sy < 0), colour);
                    out->Put(32 + sx * 20 - (sx < 0), 32 + sy * (20 - k) - (sy < 0), colour);
                }
            }
        }
    }
    out->Fill({30.0f / 64, 30.0f / 64, 34.0f / 64, 34.0f / 64}, colour);
    return true;
}

}  // namespace

Cell ExitMenuRow(int row) {
    const float y0 = 0.3121f, height = 0.2666f;
    const float top = 0.3584f + 0.05416f * float(row);
    return {0.0f, (top - y0) / height, 1.0f, (top + 0.05416f - y0) / height};
}

std::vector<SheetCell> ButtonSheetCells() {
    std::vector<SheetCell> cells;
    cells.push_back({kPlayCell, kPlayButton, Darker(kPlayButton, 3), "PLAY", kButtonLabel, 0});
    cells.push_back({kPlayPressedCell, kPlayButtonPressed, Darker(kPlayButtonPressed, 3), "PLAY", kButtonLabel, 0});
    const float bar_width = kHighlightBarCell.right - kHighlightBarCell.left;
    cells.push_back({{kHighlightBarCell.left + kHighlightBarLeft * bar_width, kHighlightBarCell.top,
                      kHighlightBarCell.left + kHighlightBarRight * bar_width, kHighlightBarCell.bottom},
                     kHighlightBar, 0, "", 0, 0});
    cells.push_back({kProgressFrameCell, kProgressFrame, Darker(kProgressFrame, 4), "", 0, 0});
    // The front end's main-menu buttons (play's cells are above).
    const char* labels[8] = {"FILE", "OPTIONS", "CREDITS", "HELP", "EXIT", "VEHICLES", "PLAY", "TOP TEN"};
    for (int b = 0; b < 8; ++b) {
        if (b == 6) continue;
        cells.push_back({kMainButtonCells[b], kMenuButton, Darker(kMenuButton, 3), labels[b], kButtonLabel, 0});
        cells.push_back(
            {kMainButtonOpenCells[b], kMenuButtonOpen, Darker(kMenuButtonOpen, 3), labels[b], kButtonLabel, 0});
    }
    return cells;
}

std::vector<SheetCell> SquareSheetCells() {
    // The pointer is drawn as a shape over its cell (DrawPointer), not filled;
    // the row arrows get their triangles after the cells (DrawRowArrows).
    std::vector<SheetCell> cells;
    auto shown = [](const Cell& box) {
        return Cell{box.left, box.top, box.right, box.top + (box.bottom - box.top) * kSlotBoxShownBottom};
    };
    cells.push_back({shown(kSlotBoxCell), kSlotBox, Darker(kSlotBox, 1), "", 0, 0});
    cells.push_back({shown(kSlotBoxSelectedCell), kSlotBoxSelected, Darker(kSlotBoxSelected, 2), "", 0, 0});
    cells.push_back({kListFrameCell, kListFrame, Darker(kListFrame, 3), "", 0, 0});
    // The sheet's cell lies right under the pointer's: its top texel row is
    // left clear, so that the filtered pointer shows no line of it.
    const Cell sheet{kSheetCellCell.left, kSheetCellCell.top + 1.0f / 256.0f, kSheetCellCell.right,
                     kSheetCellCell.bottom};
    cells.push_back({sheet, kSheetCell, Darker(kSheetCell, 2), "", 0, 0});
    return cells;
}

std::vector<MenuArtFile> MenuArtFiles() {
    const std::string menu = kTexMenu;
    std::vector<MenuArtFile> files = {
        {menu + "puertaizq.tga", [](MenuCanvas* out) { return DrawDoor(out, kLeftDoor, 0.1f, 0.2156f, kFrameBottomLeft); }},
        {menu + "puertader.tga",
         [](MenuCanvas* out) { return DrawDoor(out, kRightDoor, 0.5f, 0.5813f, kFrameBottomRight); }},
        // Left and right borders, 0.2 x 1.0 of the screen; the inner edge is
        // the side towards the screen's centre.
        {menu + "bordeizq.tga",
         [](MenuCanvas* out) {
             return DrawFramePiece(out, 64, 256, kFrameLeft, {0.0f, 0.0f, kFrameLeftOpaqueRight, 1.0f},
                                   {kFrameLeftOpaqueRight - 3.0f / 64, 0.0f, kFrameLeftOpaqueRight, 1.0f});
         }},
        {menu + "bordeder.tga",
         [](MenuCanvas* out) {
             return DrawFramePiece(out, 64, 256, kFrameRight, {kFrameRightOpaqueLeft, 0.0f, 1.0f, 1.0f},
                                   {kFrameRightOpaqueLeft, 0.0f, kFrameRightOpaqueLeft + 3.0f / 64, 1.0f});
         }},
        // Top and bottom halves, 0.5 x 0.2666 of the screen each.
        {menu + "bordesup1.tga",
         [](MenuCanvas* out) {
             return DrawFramePiece(out, 256, 128, kFrameTopLeft, {0.0f, 0.0f, 1.0f, kFrameTopOpaqueBottom},
                                   {0.0f, kFrameTopOpaqueBottom - 3.0f / 128, 1.0f, kFrameTopOpaqueBottom});
         }},
        {menu + "bordesup2.tga",
         [](MenuCanvas* out) {
             return DrawFramePiece(out, 256, 128, kFrameTopRight, {0.0f, 0.0f, 1.0f, kFrameTopOpaqueBottom},
                                   {0.0f, kFrameTopOpaqueBottom - 3.0f / 128, 1.0f, kFrameTopOpaqueBottom});
         }},
        {menu + "bordeinf1.tga",
         [](MenuCanvas* out) { return DrawNotchedBottom(out, kFrameBottomLeft, kFrameLeftNotch); }},
        {menu + "bordeinf2.tga",
         [](MenuCanvas* out) { return DrawNotchedBottom(out, kFrameBottomRight, kFrameRightNotch); }},
        {menu + "botones.tga", DrawButtonSheet},
        {menu + "barra loading.tga", DrawLoadingBar},
        {menu + "cuadrados.tga", DrawSquareSheet},
        {menu + "menu5 exit game.tga", DrawExitMenu},
        {menu + "Medalletes.tga", DrawMedalSheet},
    };
    for (int n = 1; n <= 7; ++n) {
        const std::string number = std::to_string(n);
        files.push_back({kPointers + ("puntero " + number + ".tga"),
                         [n](MenuCanvas* out) { return DrawCrosshair(out, n, kCrosshairGun); }});
        files.push_back({kPointers + ("punteroB " + number + ".tga"),
                         [n](MenuCanvas* out) { return DrawCrosshair(out, n, kCrosshairAim); }});
    }
    for (MenuArtFile& file : FrontEndArtFiles()) files.push_back(std::move(file));
    return files;
}

bool WriteMenuArt(const std::string& game_folder, std::string* error) {
    for (const MenuArtFile& file : MenuArtFiles()) {
        MenuCanvas canvas(1, 1, 24);
        const std::string path = game_folder + "/" + file.path;
        const bool written = file.draw(&canvas) && canvas.WriteTga(path);
        if (!written) {
            if (error) *error = "can't write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace menu_art
