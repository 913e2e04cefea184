// The Top Ten: the table of names and scores in section "SCORES" of
// "./conf.ini", the place of a campaign's score in it, and the name entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/widgets/MenuDrawing.h"

constexpr uint32_t kHighScoreRows = 10;
constexpr size_t kHighScoreNameSize = 30;   // 29 characters and the zero
// Room for any 32-bit score as decimal text ("-2147483648" and the zero).
constexpr size_t kHighScoreScoreSize = 12;

struct HighScoreEntry {
    char name[kHighScoreNameSize];
    char score[kHighScoreScoreSize];
};

// The high-score globals; TopTenPlace is -1 at process start.
struct HighScoreGlobals {
    HighScoreEntry HighScoreTable[kHighScoreRows] = {};  // best first
    int32_t TopTenPlace = -1;  // the row being named, -1 none
    float CursorBlink = 0.0f;  // seconds
};
extern HighScoreGlobals HighScores;
void ResetHighScoreGlobals();

// The decimal value of a score's text as the C runtime's atoi reads it:
// blanks, a sign, digits, saturating at the 32-bit range; 0 without digits.
int32_t HighScoreValue(const char* text);

// Reads the twenty keys of the table, Name01, Score01, Name02 and so on.
void LoadHighScores();
// Writes the twenty keys in one replacement of the file, then reads the
// table back. False, after telling the player, when the file could not be
// written; the table in memory is then left as it was.
bool SaveHighScores();
// True when the hand-over score beats the tenth entry.
bool IsNewHighScore();
// The first row whose score is below the hand-over score, -1 none.
int32_t FindHighScorePlace();
// Moves the rows from place down by one (the tenth is dropped) and gives
// place the hand-over score with an empty name; nothing for a place outside
// the table.
void InsertHighScore(int32_t place);
// Advances the cursor's blink by the frame's seconds; true while the cursor
// shows (0.3 s of every 0.4 s).
bool StepCursorBlink(float* blink, float seconds);
// True for a character the name entry takes: digits, letters, "." and a blank.
bool IsHighScoreNameCharacter(uint8_t c);

// The three texts of a Top Ten row.
enum HighScoreColumn : uint32_t {
    HighScorePlaceColumn,  // "%u."
    HighScoreNameColumn,
    HighScoreScoreColumn,
};
// The text as the table draws it in row k, fitted to its box (FitMenuLine):
// every name the typing takes keeps the table's height; a score too wide for
// its box, as one of nine digits is, is drawn lower and whole; a longer name
// read from the file lower and, if it must, cut.
FittedMenuText HighScoreTextAsDrawn(const Font* font, uint32_t row, HighScoreColumn column, const char* text);
