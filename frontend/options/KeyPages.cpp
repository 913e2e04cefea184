/*
 * Runs one frame of a key page: draws labels, title and bindings, then lets a click select a row
 * or an input rebind the selected one. SelectedKeyRow carries the state between frames: -1 while
 * none is chosen, otherwise a row counted from the page's first action, not an action number.
 * KeyWheelAtSelection goes with it as the starting point for wheel movement. Input is handled
 * after the drawing, so a new selection or binding shows in the next frame.
 */
#include "frontend/options/KeyPages.h"

#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/text/TextStyle.h"
#include "frontend/options/KeyBindings.h"
#include "frontend/options/KeyNames.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/TextPages.h"

// Fractions of the screen height, about 0.0437 apart; drawing and hit testing share them, so a row
// is clicked where it is drawn.
const float KeyRowTops[kKeyPageRowCount] = {0.2591f, 0.3028f, 0.3466f, 0.3903f, 0.434f,  0.4778f, 0.5215f,
                                            0.5652f, 0.6089f, 0.6526f, 0.6963f, 0.74f,   0.7837f};

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kLabelX = 0.17f;
// The right-aligned labels end at 0.17 + 0.3425 = 0.5125, right where the left-aligned bindings
// begin.
constexpr float kLabelWidth = 0.3425f;
constexpr float kBindingX = 0.512f;
constexpr float kBindingWidth = 0.4531f;
constexpr float kRowBoxHeight = 0.1375f;
constexpr float kTitleY = 0.19f;
// A row is hit strictly inside these.
constexpr float kRowHitLeft = 0.3f;
constexpr float kRowHitRight = 0.7f;
// Less than the row spacing, so no click can hit two rows: the first row ends at 0.2991 and the
// second starts at 0.3028.
constexpr float kRowHitHeight = 0.04f;
// The marker value of each key page's labels (the mouse page's is 0), so
// that the labels are read again after the mouse page or a page change.
constexpr int32_t kKeyLabelsMarker = 1;

MenuTextLook Look(uint32_t colour, uint32_t alignment) { return {colour, -0.46f, 0.87f, 0.05f, alignment}; }

// How many rows a page range shows, never more than the page has.
uint32_t RowsOf(int32_t first, int32_t last) {
    // An empty or reversed range must leave here, as a negative difference would turn into a huge
    // unsigned count below. The cap then keeps callers inside KeyRowTops and their own row arrays.
    if (last <= first) return 0;
    const auto rows = static_cast<uint32_t>(last - first);
    return rows < kKeyPageRowCount ? rows : kKeyPageRowCount;
}

float Fraction(int32_t position, int32_t size) {
    // A display size of zero or less counts as 1, which avoids dividing by zero.
    return static_cast<float>(position) / static_cast<float>(size > 0 ? size : 1);
}

}  // namespace

int32_t KeyPageFirstAction(int32_t page) { return page == 1 ? kFirstPageActions : 0; }

// The end is exclusive: page 1 runs up to the action count, and any other page number gives the
// first page's range.
int32_t KeyPageLastAction(int32_t page) {
    return page == 1 ? static_cast<int32_t>(kKeyBindingCount) : kFirstPageActions;
}

void MenuSession::DrawKeyBindings(int32_t first, int32_t last) {
    const uint32_t rows = RowsOf(first, last);
    for (uint32_t k = 0; k < rows; ++k) {
        const int64_t action = static_cast<int64_t>(first) + k;
        if (action < 0 || action >= kKeyBindingCount) break;
        const std::string text = KeyBindingText(KeyBindings[action]);
        // The comparison is by row on the page; with no selection the value is -1 and matches no
        // row.
        const uint32_t colour = static_cast<int32_t>(k) == SelectedKeyRow ? kSelectedKeyColour : kWhite;
        DrawMenuText(ShadowFont, text.c_str(), kBindingX, KeyRowTops[k], kBindingWidth, kRowBoxHeight,
                     Look(colour, TextAlignLeft));
    }
}

void MenuSession::SelectKeyBindingRow(int32_t first, int32_t last) {
    // While a row is selected, clicks are left in the queue for CaptureKeyBinding, where a left
    // release means Mouse1.
    if (SelectedKeyRow != -1) return;
    MouseEvent event = {};
    // An event of another kind is used up here as well, without selecting anything.
    if (!PopMouseEventKeepingRecord(&event) || event.code != MouseLeftUp) return;
    const float px = Fraction(event.x, DisplayWidth);
    const float py = Fraction(event.y, DisplayHeight);
    if (!(px > kRowHitLeft && px < kRowHitRight)) return;
    const uint32_t rows = RowsOf(first, last);
    for (uint32_t k = 0; k < rows; ++k) {
        if (py > KeyRowTops[k] && py < KeyRowTops[k] + kRowHitHeight) {
            SelectedKeyRow = static_cast<int32_t>(k);
            // The wheel counts from here: its total is never reset.
            MouseState mouse = {};
            GetMouseState(&mouse);
            KeyWheelAtSelection = mouse.wheel;
            return;
        }
    }
}

void MenuSession::CaptureKeyBinding(int32_t first) {
    // Only an event taken in this call acts: the record starts empty.
    MouseEvent event = {};
    const bool took_event = PopMouseEventKeepingRecord(&event) != 0;
    MouseState mouse = {};
    GetMouseState(&mouse);
    if (TheKeyboard) TheKeyboard->Update();
    if (SelectedKeyRow == -1) return;
    const int64_t action = static_cast<int64_t>(first) + SelectedKeyRow;
    if (SelectedKeyRow < 0 || action < 0 || action >= kKeyBindingCount) {
        // A row kept selected across a page change may name no action.
        SelectedKeyRow = -1;
        return;
    }
    KeyCaptureInput input;
    // Without a keyboard object the state is null, and FindKeyCapture looks at the mouse alone.
    input.keys = TheKeyboard ? TheKeyboard->keyState : nullptr;
    input.took_event = took_event;
    input.event_code = event.code;
    input.wheel_movement = WheelMovement(mouse.wheel, KeyWheelAtSelection);
    const KeyCapture capture = FindKeyCapture(input, KeyBindings[action]);
    switch (capture.kind) {
        // The row stays selected, and the next frame tries again.
        case KeyCaptureKind::Nothing: return;
        case KeyCaptureKind::ClearOnly: SelectedKeyRow = -1; return;
        case KeyCaptureKind::Bind:
            // Unbinding comes first so that a key the action already holds is not stored twice.
            // Pressing W on 1,200,1,17 frees the second place and fills it again, leaving the
            // pairs unchanged; assigning first would push out Up.
            UnbindKey(capture.device, capture.code);
            AssignKeyBinding(first, capture.device, capture.code);
            return;
    }
}

void MenuSession::RunKeyPage() {
    // Any value other than 1 counts as the first page, so the range, labels and title below agree.
    const int32_t page = KeyPage == 1 ? 1 : 0;
    const int32_t first = KeyPageFirstAction(page);
    const int32_t last = KeyPageLastAction(page);
    const uint32_t rows = RowsOf(first, last);
    // The labels, read on entering the page and after the arrows turn it.
    if (PageTextIsStale(&PageTextMarkers[MarkerControlsPage], kKeyLabelsMarker + page)) {
        char* buffers[kKeyPageRowCount];
        size_t sizes[kKeyPageRowCount];
        // Only the first rows entries are set, and the same count goes to ReadTextPageFile, so the
        // unset ones must not be read.
        for (uint32_t k = 0; k < rows; ++k) {
            buffers[k] = PageTexts.KeyPageLines[k];
            sizes[k] = sizeof(PageTexts.KeyPageLines[k]);
        }
        ReadTextPageFile(page == 1 ? kKeyLabelsPage2 : kKeyLabelsPage1, buffers, sizes, rows);
    }
    DrawBackground();
    for (uint32_t k = 0; k < rows; ++k) {
        const uint32_t colour = static_cast<int32_t>(k) == SelectedKeyRow ? kSelectedKeyColour : kWhite;
        DrawMenuText(ShadowFont, PageTexts.KeyPageLines[k], kLabelX, KeyRowTops[k], kLabelWidth, kRowBoxHeight,
                     Look(colour, TextAlignRight));
    }
    // The title changes colour along with the row as a sign that the page is waiting for an input.
    const uint32_t title_colour = SelectedKeyRow != -1 ? kSelectedKeyColour : kWhite;
    DrawMenuText(ShadowFont, page == 1 ? "REDEFINE KEYS 2/2" : "REDEFINE KEYS 1/2", 0.0f, kTitleY, 1.0f, 0.1f,
                 Look(title_colour, TextAlignCenter));
    DrawKeyBindings(first, last);
    // Selecting comes before capturing so that the release that chose the row is already taken and
    // is not bound at once as Mouse1.
    SelectKeyBindingRow(first, last);
    CaptureKeyBinding(first);
    // The arrows come last because first and last belong to the page just drawn; turning it
    // earlier would pair the new page with the old range.
    RunKeyPageArrows();
}
