// The scenery every screen is drawn on: the sand background, the frame's
// border pieces, the two sliding doors, and the four-part pictures of the
// intro and the farewell.
#include "engine/display/FramePresentation.h"
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"

namespace {

// Left edges of the quarters in the order top left, top right, bottom left, bottom right; the top
// tables below use the same order.
constexpr float kQuarterX[4] = {0.0f, 0.5f, 0.0f, 0.5f};

// Reads four consecutive entries from pictures. The upper pair spans -0.0333 to 0.5 and the lower
// pair 0.5 to 1.0333, so a thirtieth of the screen is cut off above and below and the halves meet
// in the middle.
void DrawQuarters(IDirectDrawSurface7* const* pictures) {
    const float top[4] = {-0.0333f, -0.0333f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k) DrawMenuQuad(pictures[k], kQuarterX[k], top[k], 0.5f, 0.5333f, kWholePicture);
}

}  // namespace

void MenuSession::DrawBackground() const {
    const float top[4] = {0.0f, 0.0f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k) {
        DrawMenuQuad(Pictures[PictureSandBackground], kQuarterX[k], top[k], 0.5f, 0.5f, kWholePicture);
    }
}

// inset is how far the frame has come in. At 0 the side pieces lie just outside the screen and the
// top and bottom ones show 0.0666; at 0.2 the left piece covers 0 to 0.2 and the top pieces 0 to
// 0.2666.
void MenuSession::DrawFrame(float inset) const {
    DrawMenuQuad(Pictures[PictureFrameLeft], inset - 0.2f, 0.0f, 0.2f, 1.0f, kWholePicture);
    DrawMenuQuad(Pictures[PictureFrameRight], 1.0f - inset, 0.0f, 0.2f, 1.0f, kWholePicture);
    DrawMenuQuad(Pictures[PictureFrameTopLeft], 0.0f, inset - 0.2f, 0.5f, 0.2666f, kWholePicture);
    DrawMenuQuad(Pictures[PictureFrameTopRight], 0.5f, inset - 0.2f, 0.5f, 0.2666f, kWholePicture);
    DrawMenuQuad(Pictures[PictureFrameBottomLeft], 0.0f, 0.9333f - inset, 0.5f, 0.2666f, kWholePicture);
    DrawMenuQuad(Pictures[PictureFrameBottomRight], 0.5f, 0.9333f - inset, 0.5f, 0.2666f, kWholePicture);
}

// offset places the doors' inner edges: at 0 both doors are off the screen, at 0.5 they meet,
// covering 0.1 to 0.5 and 0.5 to 0.9.
void MenuSession::DrawDoors(float offset) const {
    DrawMenuQuad(Pictures[PictureDoorLeft], offset - 0.4f, 0.0875f, 0.4f, 0.825f, kWholePicture);
    DrawMenuQuad(Pictures[PictureDoorRight], 1.0f - offset, 0.0875f, 0.4f, 0.825f, kWholePicture);
}

void MenuSession::DrawIntroBackdrop() const { DrawQuarters(&Pictures[PictureIntro1]); }

void MenuSession::DrawClosingPicture() const { DrawQuarters(&Pictures[PictureClosing1]); }

void MenuSession::UpdateDoors() {
    // A reference, so the movement carries over to the next frame. The offset changes by 1 per
    // 1000 units of frame time, so the full way of 0.5 takes 500.
    float& offset = MenuMachine.PageDoorOffset;
    const float step = static_cast<float>(GetFrameTime()) * 0.001f;
    if (DoorState == DoorsOpening) {
        offset -= step;
        if (offset < 0.0f) {
            offset = 0.0f;
            DoorState = DoorsStill;
        }
    } else if (DoorState == DoorsClosing) {
        offset += step;
        if (offset >= 0.5f) {
            offset = 0.5f;
            DoorState = DoorsStill;
            // The screen changes only once the doors have met; until then the page being left
            // stays current.
            MenuScreen = ScreenMainMenu;
        }
    }
    // The frame comes second so that its side pieces lie over the doors' outer edges.
    DrawDoors(offset);
    DrawFrame(0.2f);
}
