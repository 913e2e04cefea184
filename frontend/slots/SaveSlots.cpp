// Stand-ins for the save slots, until their files are read and written: the
// slot list stays empty and the buttons do nothing.
#include "frontend/menu/Menu.h"

void MenuSession::ScanSaveSlots() {}
void MenuSession::SaveToSlot() {}
void MenuSession::LoadFromSlot() {}
