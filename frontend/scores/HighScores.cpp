// Stand-ins for the Top Ten's accept and back: both only ask the main menu
// to open its first menu when the doors have closed. The real accept writes
// the table and closes the doors; the real back ends the name entry and
// reads the table again, dropping a row that was not accepted.
#include "frontend/menu/Menu.h"

void MenuSession::AcceptHighScoreEntry() { TopTenReturnRequest = 1; }
void MenuSession::LeaveHighScores() { TopTenReturnRequest = 1; }
