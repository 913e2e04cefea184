// The Top Ten: the table of names and scores in section "SCORES" of
// "./conf.ini", the place of a campaign's score in it, and the name entry.
#pragma once

#include <cstdint>

// The high-score globals; TopTenPlace is -1 at process start.
struct HighScoreGlobals {
    int32_t TopTenPlace = -1;  // the row being named, -1 none
};
extern HighScoreGlobals HighScores;
void ResetHighScoreGlobals();

// Reads the table from the settings file.
void LoadHighScores();
// True when the hand-over score beats the tenth entry.
bool IsNewHighScore();
// The first row whose score is below the hand-over score, -1 none.
int32_t FindHighScorePlace();
// Moves the rows from place down by one and gives place the hand-over
// score with an empty name.
void InsertHighScore(int32_t place);
