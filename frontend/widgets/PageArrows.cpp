/*
 * Draws a pair of page arrows and moves a page number by one step per mouse press. RunPageArrows
 * works on the caller's value, fades and text marker, and the short methods after it bind it to
 * one page's fields. The fades persist between frames, and turning a page sets its marker, where
 * there is one, to -1 so that the text is read again. The button latch is the page buttons' own,
 * so a press one of them has used does not act on the other.
 */
#include "frontend/widgets/PageArrows.h"

#include "engine/display/FramePresentation.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/PageButtons.h"

bool ShouldRunPageArrows(uint32_t door_state, const float* fades) {
    if (door_state == DoorsStill) return true;
    if (fades[0] > 0.0f && fades[1] > 0.0f) return true;
    // One visible arrow is enough while closing but not while opening: fades of 150 and 0 give
    // true for DoorsClosing and false for DoorsOpening.
    return door_state == DoorsClosing && (fades[0] > 0.0f || fades[1] > 0.0f);
}

namespace {

// At 400 per 1000 units of frame time, a full fade between 0 and 150 takes 375. The clamps keep a
// long frame from overshooting.
void StepFade(float* fade, bool usable) {
    const float step = static_cast<float>(GetFrameTime()) * 0.001f * kArrowFadeRate;
    if (usable) {
        *fade += step;
        if (*fade > kArrowFadeTop) *fade = kArrowFadeTop;
    } else {
        *fade -= step;
        if (*fade < 0.0f) *fade = 0.0f;
    }
}

}  // namespace

void MenuSession::RunPageArrows(int32_t* value, int32_t count, float* fades, int32_t* marker) {
    IDirectDrawSurface7* arrow = Pictures[PictureArrow];
    const float px = PointerX();
    const float py = PointerY();
    const bool held = (MenuMachine.MenuMouse.buttons & MouseButtonLeft) != 0;
    if (!held) PageButtonLatch.LeftButton = 0;
    // The left arrow is the right one's picture mirrored.
    const TextureCell cells[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, kWholePicture};
    const float xs[2] = {kLeftArrowX, kRightArrowX};
    const int32_t steps[2] = {-1, 1};
    for (int side = 0; side < 2; ++side) {
        const bool can_move = side == 0 ? *value > 0 : *value < count - 1;
        // Moving doors make both arrows unusable, which fades them out and blocks clicks.
        const bool usable = can_move && DoorState == DoorsStill;
        StepFade(&fades[side], usable);
        BeginMenuDrawing(fades[side]);
        DrawMenuQuad(arrow, xs[side], kArrowY, kArrowWidth, kArrowHeight, cells[side]);
        if (!usable || !IsStrictlyInside(px, py, xs[side], kArrowY, kArrowWidth, kArrowHeight)) continue;
        // Under the pointer the arrow is drawn again at full strength, over the faded one.
        BeginMenuDrawing(255.0f);
        DrawMenuQuad(arrow, xs[side], kArrowY, kArrowWidth, kArrowHeight, cells[side]);
        if (held && !PageButtonLatch.LeftButton) {
            // Latched before the right arrow's turn, so one press cannot move the value back or
            // twice.
            PageButtonLatch.LeftButton = 1;
            PlaySample(MenuSounds, MenuSamplePageButton, 128, 64);
            *value += steps[side];
            if (marker) *marker = -1;
        }
    }
    BeginMenuDrawing(255.0f);
}

void MenuSession::RunOverviewArrows() {
    RunPageArrows(&OverviewPage, OverviewPageCount, &ArrowFades[ArrowFadeOverviewLeft],
                  &PageTextMarkers[MarkerOverviewPage]);
}

void MenuSession::RunVehicleArrows() {
    const int32_t before = ShownVehicle;
    RunPageArrows(&ShownVehicle, VehicleCount, &ArrowFades[ArrowFadeVehicleLeft],
                  &PageTextMarkers[MarkerVehicleSheet]);
    // The arrows turn the file's vehicle with the shown one.
    FileVehicle += ShownVehicle - before;
}

void MenuSession::RunVehicleListArrows() {
    RunPageArrows(&VehicleListPage, 3, &ArrowFades[ArrowFadeVehicleListLeft], nullptr);
}

void MenuSession::RunKeyPageArrows() {
    RunPageArrows(&KeyPage, KeyPageCount, &ArrowFades[ArrowFadeKeyPageLeft], &PageTextMarkers[MarkerControlsPage]);
}
