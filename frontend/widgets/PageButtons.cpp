/*
 * Draws the four page buttons, finds the one under the pointer and runs its action by id, then
 * handles Escape. HandlePageButtons is the entry, called once a frame with one id per slot. What
 * an id does often depends on MenuScreen, and actions mostly just set fields of the session that
 * other code picks up. Leaving a page means starting the doors; the screen itself stays until they
 * have closed. Two latches make a held button or a held Escape act once.
 */
#include "frontend/widgets/PageButtons.h"

#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"

PageButtonLatches PageButtonLatch;

void ResetPageButtonLatches() { PageButtonLatch = PageButtonLatches{}; }

// Top left, top right, bottom left, bottom right; the ids given to HandlePageButtons follow this
// order.
const PageButtonSlot PageButtonSlots[kPageButtonSlots] = {
    {0.2156f, 0.0938f, 0.2f, 0.0667f, {0.0f, 0.0f, 0.5f, 0.125f}},
    {0.5813f, 0.0938f, 0.2f, 0.0667f, {0.4961f, 0.0f, 1.0f, 0.125f}},
    {0.2156f, 0.8417f, 0.2f, 0.0667f, {0.0f, 0.1289f, 0.5f, 0.25f}},
    {0.5813f, 0.8417f, 0.2f, 0.0667f, {0.4961f, 0.1289f, 1.0f, 0.25f}},
};

namespace {

constexpr uint32_t kEscapeKey = 1;  // the keyboard code of Escape
constexpr float kCellRowTops[6] = {0.2539f, 0.3789f, 0.5039f, 0.6289f, 0.75f, 0.8711f};
constexpr float kCellWidth = 0.3125f;
constexpr float kCellHeight = 0.0586f;
// The hover picture sits between two rows of plain ones: row 0 starts at 0.2539, its hover picture
// at 0.3164 and row 1 at 0.3789.
constexpr float kHoverOffset = 0.0625f;

// Without a keyboard object no key counts as down.
bool KeyDown(uint32_t code) { return TheKeyboard && TheKeyboard->IsKeyDown(code); }

}  // namespace

// Ids run three to a row. Id 7 gives row 2 and column 1, so the cell spans 0.3125 to 0.625 across
// and 0.5039 to 0.5625 down. An id out of range gets an empty cell, which also keeps the row index
// within its table.
TextureCell PageButtonCell(int32_t id) {
    if (id < 0 || id >= kPageButtonIdCount) return {0.0f, 0.0f, 0.0f, 0.0f};
    const int32_t row = id / 3;
    const int32_t column = id % 3;
    const float top = kCellRowTops[row];
    return {static_cast<float>(column) * kCellWidth, top, static_cast<float>(column + 1) * kCellWidth,
            top + kCellHeight};
}

TextureCell PageButtonHoverCell(int32_t id) {
    TextureCell cell = PageButtonCell(id);
    cell.top += kHoverOffset;
    cell.bottom += kHoverOffset;
    return cell;
}

bool IsStrictlyInside(float px, float py, float x, float y, float width, float height) {
    return px > x && px < x + width && py > y && py < y + height;
}

namespace {

// The door closes back to the main menu, unless it already moves.
void CloseDoors(MenuSession& s) {
    if (s.DoorState == DoorsStill) s.DoorState = DoorsClosing;
}

// Starting the doors leaves MenuScreen alone, so the switch still sees the page being left. The
// resets make that page start from its beginning next time, and a marker of -1 has its text read
// again.
void BackWithPageReset(MenuSession& s) {
    CloseDoors(s);
    s.OverviewPage = 0;
    switch (s.MenuScreen) {
        case ScreenControlsHelp: s.PageTextMarkers[MarkerHelpPage] = -1; break;
        case ScreenCredits:
            s.CreditsReturnRequest = 1;
            s.OverviewPage = 0;
            s.CreditsScroll = 0.0f;
            break;
        case ScreenVehicleList: s.VehicleListReturnRequest = 1; break;
        case ScreenVehicleFile:
            s.VehicleFileTab = 0;
            s.PageTextMarkers[MarkerVehicleSheet] = -1;
            s.SchematicShown = 0;
            break;
        case ScreenTopTen: s.LeaveHighScores(); break;
        default: break;
    }
}

void ResetPageDefaults(MenuSession& s) {
    switch (s.MenuScreen) {
        case ScreenVideoOptions: s.ResetVideoOptions(); break;
        case ScreenAudioOptions: s.ResetAudioOptions(); break;
        case ScreenControlOptions:
            // The controls screen has two pages with separate defaults: page 0 resets the mouse,
            // any other the key bindings.
            if (s.ControlsPage == 0) {
                s.ResetMouseOptions();
            } else {
                s.ResetKeyBindings();
            }
            break;
        case ScreenGameOptions: s.ResetGameOptions(); break;
        default: break;
    }
}

void ShowVehicleTab(MenuSession& s, uint32_t tab) {
    s.VehicleFileTab = tab;
    s.PageTextMarkers[MarkerVehicleSheet] = -1;
}

// Runs once per press. An id that has no meaning on the current screen falls through without
// effect, as 6 does outside ScreenControlOptions.
void RunPageButtonAction(MenuSession& s, int32_t id) {
    switch (id) {
        case 0:
            if (s.MenuScreen == ScreenSaveGame) s.SaveToSlot();
            if (s.MenuScreen == ScreenTopTen) s.AcceptHighScoreEntry();
            break;
        case 1: s.LoadFromSlot(); break;
        // Only closes the doors, unlike 5, which also resets the page's state.
        case 2: CloseDoors(s); break;
        case 5: BackWithPageReset(s); break;
        case 6:
            if (s.MenuScreen == ScreenControlOptions) {
                // Ids 6 and 8 switch between the two controls pages; the marker must be reset with
                // the page, or the old page's text could stay.
                s.ControlsPage = 1;
                s.PageTextMarkers[MarkerControlsPage] = -1;
            }
            break;
        case 7:
            s.HelpPicture = 1;
            s.OverviewPage = 0;
            break;
        case 8:
            if (s.MenuScreen == ScreenControlOptions) {
                s.ControlsPage = 0;
                s.PageTextMarkers[MarkerControlsPage] = -1;
            } else if (s.MenuScreen == ScreenControlsHelp) {
                s.HelpPicture = 2;
            }
            break;
        case 9:
            ShowVehicleTab(s, 2);
            s.SchematicShown = 1;
            break;
        case 10: ShowVehicleTab(s, 1); break;
        case 11:
            ShowVehicleTab(s, 0);
            s.SchematicShown = 0;
            break;
        case 12: s.GamePicture = 0; break;
        case 13:
            s.GamePicture = 1;
            // The fade restarts from 0 whenever this picture is chosen.
            s.PictureFade = 0.0f;
            break;
        case 14:
            s.AdvancedVideo = 1;
            s.PageTextMarkers[MarkerVideoPage] = -1;
            break;
        case 15:
            s.AdvancedVideo = 0;
            s.PageTextMarkers[MarkerVideoPage] = -1;
            break;
        case 16: ResetPageDefaults(s); break;
        default: break;  // 3 and 4 have no action
    }
}

// Escape leaves the page, or only gives up a key row waiting for its key.
void RunPageEscape(MenuSession& s) {
    if (!KeyDown(kEscapeKey)) {
        // Letting go of the key arms it for the next press.
        PageButtonLatch.Escape = 0;
        return;
    }
    if (PageButtonLatch.Escape) return;
    PageButtonLatch.Escape = 1;
    // With a key row selected the first Escape only deselects it, and a second press is needed to
    // leave the page.
    if (s.SelectedKeyRow != -1) {
        s.SelectedKeyRow = -1;
        return;
    }
    switch (s.MenuScreen) {
        case ScreenCredits:
            CloseDoors(s);
            s.CreditsReturnRequest = 1;
            s.OverviewPage = 0;
            s.CreditsScroll = 0.0f;
            break;
        case ScreenVehicleList:
            CloseDoors(s);
            s.VehicleListReturnRequest = 1;
            break;
        // The Top Ten's back button: the name entry ends and the table is
        // read again, so that a half-typed row is never saved later.
        case ScreenTopTen: BackWithPageReset(s); break;
        default: CloseDoors(s); break;
    }
}

}  // namespace

void MenuSession::HandlePageButtons(const int32_t ids[4]) {
    IDirectDrawSurface7* atlas = Pictures[PicturePageButtons];
    const float px = PointerX();
    const float py = PointerY();
    const bool held = (MenuMachine.MenuMouse.buttons & MouseButtonLeft) != 0;
    // Must come before the slots are tested, since a press acts only after the button was seen up.
    if (!held) PageButtonLatch.LeftButton = 0;
    for (uint32_t slot = 0; slot < kPageButtonSlots; ++slot) {
        const PageButtonSlot& place = PageButtonSlots[slot];
        // The plate is drawn even for a slot without a button; an id such as -1 leaves it bare.
        DrawMenuQuad(atlas, place.x, place.y, place.width, place.height, place.plate);
        const int32_t id = ids[slot];
        if (id < 0 || id >= kPageButtonIdCount) continue;
        // While a key row is selected no button hovers or acts, so a click cannot leave the page
        // in the middle of a key assignment.
        const bool hovered =
            SelectedKeyRow == -1 && IsStrictlyInside(px, py, place.x, place.y, place.width, place.height);
        DrawMenuQuad(atlas, place.x, place.y, place.width, place.height,
                     hovered ? PageButtonHoverCell(id) : PageButtonCell(id));
        if (hovered && held && !PageButtonLatch.LeftButton) {
            // Set before the action and left set until release, so a button that appears under the
            // pointer on the next frame does not act on the same press.
            PageButtonLatch.LeftButton = 1;
            PlaySample(MenuSounds, MenuSamplePageButton, 128, 64);
            RunPageButtonAction(*this, id);
        }
    }
    RunPageEscape(*this);
}
