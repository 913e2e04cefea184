// The help screens: the keyboard and mouse pictures with their texts, the
// paged overview, and the picture of the game's interface that fades in.
#include "frontend/pages/HelpPages.h"

#include <cstdio>

#include "engine/display/FramePresentation.h"
#include "engine/text/TextStyle.h"
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/PageArrows.h"
#include "frontend/widgets/TextPages.h"
#include "platform/profile.h"

namespace {

// Title and body share spacing and interline and differ in colour and height.
constexpr uint32_t kTitleColour = 0xFFF0F8A8;
constexpr uint32_t kBodyColour = 0xFF372F43;
constexpr float kHelpSpacing = -0.4f;
constexpr float kHelpInterline = 0.68f;
// A whole fade from 0 to the cap of 255 takes 0.85 s at this rate.
constexpr float kPictureFadeRate = 300.0f;  // per second

void DrawHelpTitle(Font* font, const char* title) { DrawMenuText(font, title, HelpTextBox(HelpTitle)); }

// Goes between the background and the texts: drawn later, it would cover them.
void DrawHelpPanel(const MenuSession& s) {
    DrawMenuQuad(s.Pictures[PictureGreenSheet], 0.1656f, 0.1583f, 0.6671f, 0.6875f, kWholePicture);
}

}  // namespace

// A block the switch does not name gets the title's box, so there is a usable box for any value.
MenuTextBox HelpTextBox(HelpTextBlock block) {
    const MenuTextLook keyboard = {kBodyColour, kHelpSpacing, kHelpInterline, 0.026f, TextAlignLeft};
    switch (block) {
    case HelpKeyboardLeft: return {0.1784f, 0.5491f, 0.31f, 0.35f, keyboard};
    case HelpKeyboardRight: return {0.49f, 0.5491f, 0.625f, 0.35f, keyboard};
    case HelpMouse:
        return {0.1984f, 0.24f, 0.446f, 0.5939f,
                {kBodyColour, kHelpSpacing, kHelpInterline, 0.03f, TextAlignJustified}};
    case HelpOverview:
        return {0.19f, 0.24f, 0.62f, 0.85f, {kBodyColour, kHelpSpacing, kHelpInterline, 0.03f, TextAlignLeft}};
    case HelpTitle:
    default:
        return {0.0f, 0.175f, 1.0f, 0.1f, {kTitleColour, kHelpSpacing, kHelpInterline, 0.05f, TextAlignCenter}};
    }
}

void MenuSession::RunControlsHelpPage() {
    // Only 1 means the keyboard; every other HelpPicture shows the mouse page.
    const bool keyboard = HelpPicture == 1;
    // The picture's number is what the marker is checked against, so that a switch between the two
    // pictures brings in the other text.
    if (PageTextIsStale(&PageTextMarkers[MarkerHelpPage], static_cast<int32_t>(HelpPicture))) {
        char* buffers[2] = {PageTexts.PageText2, PageTexts.PageText3};
        const size_t sizes[2] = {sizeof(PageTexts.PageText2), sizeof(PageTexts.PageText3)};
        // The keyboard text fills two blocks, one for each column. The mouse text has one, so its
        // count of 1 leaves PageText3 out of the read.
        ReadTextPageFile(keyboard ? kKeyboardHelpText : kMouseHelpText, buffers, sizes, keyboard ? 2 : 1);
    }
    DrawBackground();
    DrawHelpPanel(*this);
    const HelpPicturePlace& place = keyboard ? kKeyboardPicturePlace : kMousePicturePlace;
    DrawMenuQuad(Pictures[keyboard ? PictureKeyboard : PictureMouse], place.x, place.y, place.width, place.height,
                 kWholePicture);
    DrawHelpTitle(FontB, keyboard ? "KEYBOARD" : "MOUSE");
    if (keyboard) {
        DrawMenuText(FontB, PageTexts.PageText2, HelpTextBox(HelpKeyboardLeft));
        DrawMenuText(FontB, PageTexts.PageText3, HelpTextBox(HelpKeyboardRight));
    } else {
        DrawMenuText(FontB, PageTexts.PageText2, HelpTextBox(HelpMouse));
    }
}

void MenuSession::RunOverviewPage() {
    // Asked for again in each frame. An entry of 0, or one that turns negative in the cast,
    // becomes 1 below, so there is always at least one page.
    const auto files = static_cast<int32_t>(GetPrivateProfileIntA("OVERVIEW", "files", 1, kTextIndexFile));
    OverviewPageCount = files < 1 ? 1 : files;
    if (PageTextIsStale(&PageTextMarkers[MarkerOverviewPage], OverviewPage)) {
        char path[64];  // room for the pattern and any page number
        // Page 3 gives "./fichas/txt/overview03.txt".
        std::snprintf(path, sizeof(path), kOverviewTextPattern, OverviewPage);
        ReadWholeTextFile(path, PageTexts.PageText2, sizeof(PageTexts.PageText2));
    }
    DrawBackground();
    DrawHelpPanel(*this);
    DrawHelpTitle(FontB, "OVERVIEW");
    DrawMenuText(FontB, PageTexts.PageText2, HelpTextBox(HelpOverview));
    // Comes after the text is read and drawn, so a change made to OverviewPage here reaches the
    // screen in the next frame.
    if (ShouldRunPageArrows(DoorState, &ArrowFades[ArrowFadeOverviewLeft])) RunOverviewArrows();
}

void MenuSession::RunInterfaceHelpPage() {
    if (GamePicture == 0) {
        DrawBackground();
        // The fade waits until the doors stand still, so none of it is spent behind moving doors.
        // A frame of 16 ms adds 4.8.
        if (DoorState == DoorsStill) {
            PictureFade += static_cast<float>(GetFrameTime()) * 0.001f * kPictureFadeRate;
            if (PictureFade > 255.0f) PictureFade = 255.0f;
        }
        // Four tiles without a seam: 0.1 + 0.4 is the right column's x, and -0.0333 + 0.5333 the
        // lower row's y. The outer rows run a little past the top and bottom of the screen.
        const float xs[4] = {0.1f, 0.5f, 0.1f, 0.5f};
        const float ys[4] = {-0.0333f, -0.0333f, 0.5f, 0.5f};
        BeginMenuDrawing(PictureFade);
        for (uint32_t k = 0; k < 4; ++k) {
            DrawMenuQuad(Pictures[PictureInterface1 + k], xs[k], ys[k], 0.4f, 0.5333f, kWholePicture);
        }
        // Back to full strength, or whatever is drawn next would take on the picture's fade.
        BeginMenuDrawing(255.0f);
        return;
    }
    // The game's screen is tiled the same way but without background or fade. Its lower tiles are
    // half as high, so the whole ends at 0.6333 + 0.2667 = 0.9.
    const float xs[4] = {0.0969f, 0.4969f, 0.0969f, 0.4969f};
    const float ys[4] = {0.1f, 0.1f, 0.6333f, 0.6333f};
    const float hs[4] = {0.5333f, 0.5333f, 0.2667f, 0.2667f};
    for (uint32_t k = 0; k < 4; ++k) {
        DrawMenuQuad(Pictures[PictureGameScreen1 + k], xs[k], ys[k], 0.4f, hs[k], kWholePicture);
    }
}
