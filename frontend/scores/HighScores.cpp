// Stand-ins for the Top Ten: the table is never read and no score enters
// it, screen 80 shows only the page's background, and accept and back both
// only ask the main menu to open its first menu when the doors have closed.
// The real ones read and write section "SCORES", find the place of a
// campaign's score, draw the table and take the typed name; the real accept
// writes the table and closes the doors, the real back ends the name entry
// and reads the table again, dropping a row that was not accepted.
#include "frontend/scores/HighScores.h"

#include "frontend/menu/Menu.h"

HighScoreGlobals HighScores;

void ResetHighScoreGlobals() { HighScores = HighScoreGlobals{}; }

void MenuSession::AcceptHighScoreEntry() { TopTenReturnRequest = 1; }
void MenuSession::LeaveHighScores() { TopTenReturnRequest = 1; }

// Stand-ins: an empty table that no score enters.
void LoadHighScores() {}
bool IsNewHighScore() { return false; }
int32_t FindHighScorePlace() { return -1; }
void InsertHighScore(int32_t) {}

// Stand-in: the page draws nothing of its own.
void MenuSession::RunTopTenPage() {}
