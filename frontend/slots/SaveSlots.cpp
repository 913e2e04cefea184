// Stand-ins for the save slots: the slot list stays empty, the page draws
// no slot and the buttons do nothing. The real ones read
// "./SAVE/slot%02u.sav" with its date and time, draw the grid, save the
// hand-over's mission and score to the selected slot, and load one back to
// start the battle program.
#include "frontend/menu/Menu.h"

void MenuSession::ScanSaveSlots() {}
void MenuSession::SaveToSlot() {}
void MenuSession::LoadFromSlot() {}
void MenuSession::DrawSaveSlots() {}
