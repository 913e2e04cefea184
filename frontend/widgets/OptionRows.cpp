/*
 * Runs the setting rows of an option page in three passes a frame: the arrows, at most one mouse
 * event, then the captions. The pressed look follows the pointer and button as they are now, while
 * a setting changes only through the queued press and release events. OptionRowState carries the
 * pressed arrow from one event to the other, which may be frames apart. Drawing and clicking both
 * ask OptionArrowAt, so they agree on where an arrow is.
 */
#include "frontend/widgets/OptionRows.h"

#include "engine/text/TextStyle.h"
#include "frontend/menu/Menu.h"
#include "frontend/options/OptionRules.h"
#include "frontend/widgets/MenuDrawing.h"

OptionRowInput OptionRowState;

void ResetOptionRowInput() { OptionRowState = OptionRowInput{}; }

namespace {

constexpr TextureCell kLeftArrow = {0.0f, 0.3007f, 0.0742f, 0.3944f};
constexpr TextureCell kRightArrow = {0.0742f, 0.3007f, 0.1484f, 0.3944f};
// The pressed pictures lie two cells, 0.1484, to the right of the plain ones.
constexpr TextureCell kLeftArrowPressed = {0.1484f, 0.3007f, 0.2226f, 0.3944f};
constexpr TextureCell kRightArrowPressed = {0.2226f, 0.3007f, 0.2968f, 0.3944f};

constexpr MenuTextLook kValueLook = {0xFFFFFFFF, -0.46f, 0.87f, 0.05f, TextAlignCenter};
constexpr float kValueBoxX = 0.5359f;
constexpr float kValueBoxWidth = 0.1531f;
constexpr float kValueBoxHeight = 0.1375f;

bool InsideX(float px, float x) { return px > x && px < x + kOptionArrowWidth; }

// Takes the frame's event, if one waits, and acts on it.
void TakeRowEvent(MenuSession& s, const OptionRowPlace* rows, uint32_t count) {
    OptionRowInput& input = OptionRowState;
    if (!PopMouseEventKeepingRecord(&input.Event)) return;
    // Event positions are in pixels and the rows in fractions of the screen; a display size of 0
    // is replaced by 1 to avoid dividing by zero.
    const float px = static_cast<float>(input.Event.x) / static_cast<float>(s.DisplayWidth > 0 ? s.DisplayWidth : 1);
    const float py =
        static_cast<float>(input.Event.y) / static_cast<float>(s.DisplayHeight > 0 ? s.DisplayHeight : 1);
    if (input.Event.code == MouseLeftDown) {
        // A press beside the arrows also clears the mark, so a later release on an arrow does
        // nothing.
        input.MarkedRow = -1;
        for (uint32_t k = 0; k < count; ++k) {
            const int32_t direction = OptionArrowAt(px, py, rows[k].top);
            if (direction == 0) continue;
            input.MarkedRow = static_cast<int32_t>(k);
            input.MarkedDirection = direction;
            break;
        }
    } else if (input.Event.code == MouseLeftUp) {
        const int32_t marked = input.MarkedRow;
        // A release ends the click wherever it happens, so the mark goes before the tests that may
        // return.
        input.MarkedRow = -1;
        // The mark outlives the frame, and the page shown now may have fewer rows than the one
        // that was pressed.
        if (marked < 0 || static_cast<uint32_t>(marked) >= count) return;
        if (OptionArrowAt(px, py, rows[marked].top) == input.MarkedDirection) {
            s.ChangeOption(rows[marked].row, input.MarkedDirection);
        }
    }
}

}  // namespace

MenuTextBox OptionValueBox(float top) { return {kValueBoxX, top, kValueBoxWidth, kValueBoxHeight, kValueLook}; }

// The hit area is lower than the picture: for a row at 0.3 the arrow is drawn down to 0.35 but
// reacts only above 0.333. Points exactly on an edge are outside.
int32_t OptionArrowAt(float px, float py, float top) {
    if (!(py > top && py < top + kOptionArrowHitHeight)) return 0;
    if (InsideX(px, kOptionLeftArrowX)) return -1;
    if (InsideX(px, kOptionRightArrowX)) return 1;
    return 0;
}

void MenuSession::RunOptionRows(const OptionRowPlace* rows, uint32_t count) {
    IDirectDrawSurface7* atlas = Pictures[PictureSquares];
    const float px = PointerX();
    const float py = PointerY();
    const bool held = (MenuMachine.MenuMouse.buttons & MouseButtonLeft) != 0;
    for (uint32_t k = 0; k < count; ++k) {
        const float top = rows[k].top;
        const int32_t over = OptionArrowAt(px, py, top);
        const bool left_pressed = held && over == -1;
        const bool right_pressed = held && over == 1;
        DrawMenuQuad(atlas, kOptionLeftArrowX, top, kOptionArrowWidth, kOptionArrowHeight,
                     left_pressed ? kLeftArrowPressed : kLeftArrow);
        DrawMenuQuad(atlas, kOptionRightArrowX, top, kOptionArrowWidth, kOptionArrowHeight,
                     right_pressed ? kRightArrowPressed : kRightArrow);
    }
    // Comes before the captions so that a changed setting shows its new value in this same frame.
    TakeRowEvent(*this, rows, count);
    for (uint32_t k = 0; k < count; ++k) {
        if (rows[k].row == RowCrosshair) continue;  // shown as its two pictures
        const std::string caption = OptionCaption(rows[k].row, Options);
        DrawMenuText(ShadowFont, caption.c_str(), OptionValueBox(rows[k].top));
    }
}
