// The twelve save slots: "./SAVE/slot%02u.sav", each the hand-over's mission
// and score, listed with the date and time of the file.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/widgets/MenuDrawing.h"
#include "platform/windows_types.h"

// One slot as the grid shows it; all zero for a slot without a file.
struct SaveSlot {
    uint32_t day, month, year, hour, minute, second;  // the file's last write, local time
    int32_t mission;
    int32_t score;
    int32_t present;  // 1 when the file holds a campaign position
};

struct SaveSlotGlobals {
    int32_t SelectedSlot = 0;     // kept across the session
    int32_t SlotForSaveLoad = 0;  // the slot the save and load buttons act on
    int32_t HoveredSlot = -1;     // -1 none
};
extern SaveSlotGlobals SaveSlotState;
void ResetSaveSlotGlobals();

// "SAVE/slot%02u.sav" of the slot.
std::string SaveSlotFileName(uint32_t slot);
// The slot file's text before the line end becomes CR LF.
std::string FormatSaveSlot(int32_t mission, int32_t score);
// Reads the slot's two numbers; false, with both untouched, unless both
// were read and make a campaign position: a mission from 1 to the
// campaign-complete value (the level count of "./data/levels.txt" + 1; any
// mission from 1 when that count cannot be read) and a score of at most
// nine digits. A slot that is no position lists as empty and does not load.
bool ReadSaveSlotFile(uint32_t slot, int32_t* mission, int32_t* score);
// A file time as a local calendar date: day, month, full year, hour,
// minute, second. False when it cannot be turned into one; out is then
// untouched.
bool SlotFileTimeToDate(const FILETIME& time, uint32_t out[6]);
// The slot whose inner rectangle holds the point (screen fractions,
// strictly inside), -1 none. Slot k is column k mod 4 of row k / 4.
int32_t FindSaveSlot(float x, float y);

// The texts over a present slot, top to bottom.
enum SaveSlotLine : uint32_t {
    SlotMissionWord,
    SlotMissionNumber,
    SlotScore,
    SlotTime,
    SlotDate,
};
constexpr uint32_t kSaveSlotLineCount = 5;
// The line's text for the slot: "MISSION", the mission number, "Score:%i",
// the time and the date; "" for the time and date of a slot without one.
std::string SaveSlotLineText(const SaveSlot& slot, SaveSlotLine line);
// The text as the grid draws it over slot k, fitted to its line.
FittedMenuText SaveSlotTextAsDrawn(const Font* font, uint32_t slot, SaveSlotLine line, const char* text);
