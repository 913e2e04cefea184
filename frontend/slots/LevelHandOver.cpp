// Stand-ins for the hand-over file and the new-game chooser. The real
// reader takes the three values of "./leveldata.txt"; the real writer
// replaces the file whole and reports a failure; the real chooser draws its
// panel and takes a press on its campaign or training item.
#include "frontend/slots/LevelHandOver.h"

LevelHandOverValues LevelHandOver;

void ResetLevelHandOver() { LevelHandOver = LevelHandOverValues{}; }

// Stand-in: the values stay as they are.
void ReadLevelHandOver() {}

// Stand-in: writes nothing and reports success.
bool WriteLevelHandOver() { return true; }

// Stand-in: no choice is ever made.
int32_t RunNewGameChooser(MenuSession&) { return -1; }
