/*
 * Shows the saved games as a grid four slots wide and moves a mission and score between
 * LevelHandOver and the slot files. ScanSaveSlots fills SaveSlots from the files; DrawSaveSlots
 * draws that list, follows the pointer and copies the selection to SlotForSaveLoad, which
 * SaveToSlot and LoadFromSlot act on. The list is not reread while drawing, so a scan has to
 * follow a change to the files, as SaveToSlot does. A file that fails the checks is listed as an
 * empty slot.
 */
#include "frontend/slots/SaveSlots.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "engine/text/TextStyle.h"
#include "engine/shell/AppShell.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/menu/Menu.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/slots/NumberScan.h"
#include "frontend/widgets/MenuDrawing.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"

SaveSlotGlobals SaveSlotState;

void ResetSaveSlotGlobals() { SaveSlotState = SaveSlotGlobals{}; }

namespace {

constexpr uint32_t kSlotColumns = 4;
constexpr float kBoxX[kSlotColumns] = {0.2109f, 0.3531f, 0.4953f, 0.6375f};
constexpr float kBoxY[3] = {0.1667f, 0.3896f, 0.6167f};
constexpr float kBoxWidth = 0.1578f;
constexpr float kBoxHeight = 0.1646f;
// The inner rectangle holds the thumbnail and is also the pointer's target. The frame and
// highlight use the outer box, so its rim does not react.
constexpr float kInnerX[kSlotColumns] = {0.2218f, 0.364f, 0.5062f, 0.6484f};
constexpr float kInnerY[3] = {0.177f, 0.4f, 0.625f};
constexpr float kInnerWidth = 0.1265f;
constexpr float kInnerHeight = 0.127f;
constexpr TextureCell kBoxCell = {0.0f, 0.0f, 0.25f, 0.25f};
constexpr TextureCell kSelectedBoxCell = {0.25f, 0.0f, 0.5f, 0.25f};
constexpr uint32_t kSlotTextWhite = 0xFFFFFFFF;
constexpr uint32_t kSlotDateColour = 0xFFDDDDDD;

// The battle program's level count, whose + 1 is the mission number of a
// completed campaign.
constexpr const char* kLevelCountFile = "./data/levels.txt";
// Nine digits, as many as the Top Ten keeps of a score.
constexpr int32_t kLargestSlotScore = 999999999;

// Slots run from left to right, then down: slot 6 is column 2 of row 1.
uint32_t ColumnOf(uint32_t slot) { return slot % kSlotColumns; }
uint32_t RowOf(uint32_t slot) { return slot / kSlotColumns; }

// The last-write time of the slot's file as a local date; false when there
// is no file or its time has no calendar date.
bool ReadSlotDate(uint32_t slot, uint32_t out[6]) {
    const std::string name = SaveSlotFileName(slot);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    FILETIME written{};
    const bool have_time = file != INVALID_HANDLE_VALUE && GetFileTime(file, nullptr, nullptr, &written);
    // Closed whether or not the time could be read; only a handle that did open is closed.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return have_time && SlotFileTimeToDate(written, out);
}

// Each line's top below the thumbnail's and its glyph height. A line takes
// height x interline, so the mission number starts where "MISSION" ends,
// and the score, time and date, 0.0238 apart, are as high as that step
// allows; the date then still ends above the next row of slots.
struct SlotLinePlace {
    float offset, height;
    uint32_t colour;
};
constexpr float kSlotInterline = 0.87f;
// Indexed by SaveSlotLine, so the order must be that of the enum. The second line starts at 0.02 +
// 0.05 x 0.87 = 0.0635.
constexpr SlotLinePlace kSlotLines[kSaveSlotLineCount] = {
    {0.02f, 0.05f, kSlotTextWhite},
    {0.02f + 0.05f * kSlotInterline, 0.06f, kSlotTextWhite},
    {0.135f, 0.0273f, kSlotTextWhite},
    {0.1588f, 0.0273f, kSlotDateColour},
    {0.1826f, 0.0273f, kSlotDateColour},
};

// The mission number that says the campaign is complete; without a count
// to read, no mission is too high.
int32_t CampaignCompleteMission() {
    int32_t count = 0;
    bool fits = false;
    // A file that does not open, a number too large for 32 bits and a count below 1 all end here,
    // so a damaged count never hides a saved game.
    if (ScanNumberFile(kLevelCountFile, &count, 1, &fits) != 1 || !fits || count < 1) return INT32_MAX;
    // A count of 12 gives 13. The largest number is returned as it is, since adding 1 would
    // overflow.
    return count < INT32_MAX ? count + 1 : INT32_MAX;
}

bool IsFolder(const char* name) {
    // A plain file of that name does not count as the folder.
    struct ::stat st;
    return crt::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string SaveSlotLineText(const SaveSlot& s, SaveSlotLine line) {
    char text[48] = "";
    // No calendar day is 0, so a zero day marks a slot without a date; its time and date lines
    // then stay empty.
    const bool dated = s.day != 0;
    switch (line) {
        case SlotMissionWord:
            return "MISSION";
        case SlotMissionNumber:
            std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(s.mission));
            break;
        case SlotScore:
            std::snprintf(text, sizeof text, "Score:%i", s.score);
            break;
        case SlotTime:
            if (dated) std::snprintf(text, sizeof text, "%02u:%02u:%02u", s.hour, s.minute, s.second);
            break;
        case SlotDate:
            // The month is printed first, although SlotFileTimeToDate delivers the day first.
            if (dated) std::snprintf(text, sizeof text, "%02u/%02u/%02u", s.month, s.day, s.year);
            break;
    }
    return text;
}

FittedMenuText SaveSlotTextAsDrawn(const Font* font, uint32_t slot, SaveSlotLine line, const char* text) {
    // A line outside the enum takes the first line's place, and the slot below wraps round, so
    // neither can index past its table.
    const SlotLinePlace& place = kSlotLines[line < kSaveSlotLineCount ? static_cast<uint32_t>(line) : 0u];
    const MenuTextLook look{place.colour, -0.46f, kSlotInterline, place.height, TextAlignCenter};
    const uint32_t k = slot % kSaveSlotCount;
    const MenuTextBox box{kInnerX[ColumnOf(k)], kInnerY[RowOf(k)] + place.offset, kInnerWidth, place.height, look};
    return FitMenuLine(font, text, box);
}

std::string SaveSlotFileName(uint32_t slot) {
    char name[32];
    // Slots are numbered from 0 in the file names too: the first is "SAVE/slot00.sav".
    std::snprintf(name, sizeof name, "SAVE/slot%02u.sav", slot);
    return name;
}

std::string FormatSaveSlot(int32_t mission, int32_t score) {
    char text[32];
    // The line break is the white space ScanNumbers needs between fields, and "%i" writes no
    // leading zero that would be read back as octal.
    std::snprintf(text, sizeof text, "%i\n%i", mission, score);
    return text;
}

bool ReadSaveSlotFile(uint32_t slot, int32_t* mission, int32_t* score) {
    int32_t fields[2] = {0, 0};
    // The fits flags are needed besides the ranges: 4294967297 wraps to 1 and would otherwise pass
    // as mission 1.
    bool fits[2] = {false, false};
    // Covers both a file that does not open, -1, and one with fewer than two numbers. Until every
    // check has passed, the caller's values are left alone.
    if (ScanNumberFile(("./" + SaveSlotFileName(slot)).c_str(), fields, 2, fits) != 2) return false;
    // A damaged file must not pass for a mission: it would list as one and
    // hand the battle program a number no campaign has.
    const bool mission_read = fits[0] && fields[0] >= 1 && fields[0] <= CampaignCompleteMission();
    const bool score_read = fits[1] && fields[1] >= 0 && fields[1] <= kLargestSlotScore;
    if (!mission_read || !score_read) return false;
    *mission = fields[0];
    *score = fields[1];
    return true;
}

bool SlotFileTimeToDate(const FILETIME& time, uint32_t out[6]) {
    FILETIME local{};
    SYSTEMTIME date{};
    // The time is moved to the local zone before it is split into fields. When either step fails,
    // out stays untouched.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &date)) return false;
    // ScanSaveSlots takes the fields by position, so this order and its assignments belong
    // together.
    const uint32_t fields[6] = {date.wDay, date.wMonth, date.wYear, date.wHour, date.wMinute, date.wSecond};
    for (int k = 0; k < 6; ++k) out[k] = fields[k];
    return true;
}

int32_t FindSaveSlot(float x, float y) {
    for (uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        const float left = kInnerX[ColumnOf(slot)];
        const float top = kInnerY[RowOf(slot)];
        // The edges themselves do not count, and a pointer in the gap between two slots finds
        // none.
        if (x > left && x < left + kInnerWidth && y > top && y < top + kInnerHeight) return static_cast<int32_t>(slot);
    }
    return -1;
}

void MenuSession::ScanSaveSlots() {
    for (uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        SaveSlot& s = SaveSlots[slot];
        // Cleared for every slot, so a file without a readable time does not take over the date of
        // the slot before it.
        uint32_t date[6] = {};
        // A time without a calendar date leaves the date blank.
        ReadSlotDate(slot, date);
        s.day = date[0];
        s.month = date[1];
        s.year = date[2];
        s.hour = date[3];
        s.minute = date[4];
        s.second = date[5];
    }
    for (uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        SaveSlot& s = SaveSlots[slot];
        // ReadSaveSlotFile writes nothing when it fails, so without these zeros a deleted or
        // damaged file would keep its former numbers.
        s.mission = 0;
        s.score = 0;
        s.present = ReadSaveSlotFile(slot, &s.mission, &s.score) ? 1 : 0;
    }
}

void MenuSession::DrawSaveSlots() {
    SaveSlotGlobals& g = SaveSlotState;
    // All frames are drawn before the contents, in a pass of their own, and an empty slot gets one
    // too.
    for (uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        const bool selected = static_cast<int32_t>(slot) == g.SelectedSlot;
        DrawMenuQuad(Pictures[PictureSquares], kBoxX[ColumnOf(slot)], kBoxY[RowOf(slot)], kBoxWidth, kBoxHeight,
                     selected ? kSelectedBoxCell : kBoxCell);
    }
    for (uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        const SaveSlot& s = SaveSlots[slot];
        // An empty slot shows only its frame, but it can still be selected, as a new save needs.
        if (!s.present) continue;
        DrawMenuQuad(Pictures[PictureSlotThumbnail], kInnerX[ColumnOf(slot)], kInnerY[RowOf(slot)], kInnerWidth,
                     kInnerHeight, kWholePicture);
        for (uint32_t line = 0; line < kSaveSlotLineCount; ++line) {
            const auto which = static_cast<SaveSlotLine>(line);
            const std::string text = SaveSlotLineText(s, which);
            const FittedMenuText drawn = SaveSlotTextAsDrawn(ShadowFont, slot, which, text.c_str());
            DrawMenuText(ShadowFont, drawn.text.c_str(), drawn.box);
        }
    }
    const int32_t hovered = FindSaveSlot(PointerX(), PointerY());
    if (hovered >= 0) {
        // Sounds once on entering a slot. Leaving for a gap stores -1 below, so coming back to the
        // same slot sounds again.
        if (hovered != g.HoveredSlot) PlaySample(MenuSounds, MenuSampleHover, 128, 64);
        // Tests the button's state and not a fresh press, so dragging with it held moves the
        // selection along.
        if (MenuMachine.MenuMouse.buttons & MouseButtonLeft) g.SelectedSlot = hovered;
        const auto slot = static_cast<uint32_t>(hovered);
        DrawMenuQuadAdditive(Pictures[PictureHighlight], kBoxX[ColumnOf(slot)], kBoxY[RowOf(slot)], kBoxWidth,
                             kBoxHeight, kWholePicture);
    }
    g.HoveredSlot = hovered;
    // Copied in every frame, so saving and loading act on the selection as last drawn.
    g.SlotForSaveLoad = g.SelectedSlot;
}

void MenuSession::SaveToSlot() {
    const int32_t chosen = SaveSlotState.SlotForSaveLoad;
    // Without a selection there is nothing to do, and the check also guards the cast to unsigned.
    if (chosen < 0 || chosen >= static_cast<int32_t>(kSaveSlotCount)) return;
    const auto slot = static_cast<uint32_t>(chosen);
    const std::string name = SaveSlotFileName(slot);
    // Without the folder every save would fail while the player believes the
    // game saved.
    bool saved = IsFolder("SAVE") || crt::mkdir("SAVE") == 0;
    // The write is tried only once the folder exists, so either failure leads to the one message
    // below.
    saved = saved && crt::write_file_atomically(name.c_str(), FormatSaveSlot(LevelHandOver.mission, LevelHandOver.score),
                                                true);
    if (!saved) {
        char message[64];
        std::snprintf(message, sizeof message, "Can't write SAVE/slot%02u.sav", slot);
        MessageBoxA(MainWindow, message, "Error", MB_OK);
    }
    // Done after a failure as well, so the list shows what is on disk and not what was attempted.
    ScanSaveSlots();
}

void MenuSession::LoadFromSlot() {
    const int32_t chosen = SaveSlotState.SlotForSaveLoad;
    if (chosen < 0 || chosen >= static_cast<int32_t>(kSaveSlotCount)) return;
    int32_t mission = 0;
    int32_t score = 0;
    // An empty or damaged slot ends the load here, before the hand-over is touched.
    if (!ReadSaveSlotFile(static_cast<uint32_t>(chosen), &mission, &score)) return;
    // The writer takes its values from LevelHandOver, so they have to be changed before the write;
    // the copy lets a failed write be undone.
    const LevelHandOverValues before = LevelHandOver;
    LevelHandOver.mission = mission;
    LevelHandOver.score = score;
    if (!WriteLevelHandOver()) {
        LevelHandOver = before;  // the load page stays
        return;
    }
    if (DoorState == DoorsStill) DoorState = DoorsClosing;
    // Set only after the hand-over is on disk, because the battle program reads the mission from
    // that file.
    MenuScreen = ScreenStartBattle;
}
