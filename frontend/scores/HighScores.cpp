// Stand-ins for the Top Ten's accept and back, until the high-score table is
// read, edited and written: both only ask the main menu to open its first
// menu when the doors have closed.
#include "frontend/menu/Menu.h"

void MenuSession::AcceptHighScoreEntry() { TopTenReturnRequest = 1; }
void MenuSession::LeaveHighScores() { TopTenReturnRequest = 1; }
