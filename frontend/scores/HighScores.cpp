/*
 * Keeps the ten best results in memory, stores them in conf.ini, and draws and edits them as the
 * Top Ten page. A result arrives in LevelHandOver: FindHighScorePlace finds its row,
 * InsertHighScore opens that row, and while TopTenPlace names a row the page lets the player type
 * its name. AcceptHighScoreEntry saves the table and clears the result, while LeaveHighScores
 * rereads the file and so drops an unsaved entry. Nothing here sorts the table, so the search
 * relies on the file listing the best score first.
 */
#include "frontend/scores/HighScores.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/text/TextStyle.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/text/Font.h"
#include "frontend/menu/Menu.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/widgets/MenuDrawing.h"
#include "platform/messagebox.h"
#include "platform/profile.h"

HighScoreGlobals HighScores;

// A fresh value brings back the defaults, among them the -1 of TopTenPlace; filling with zeros
// would name the first row.
void ResetHighScoreGlobals() { HighScores = HighScoreGlobals{}; }

namespace {

constexpr const char* kSettingsFile = "./conf.ini";
constexpr const char* kScoresSection = "SCORES";
constexpr uint32_t kBackKey = 14;
constexpr uint32_t kScoreColour = 0xFFF0F8A8;
constexpr float kRowTop = 0.3108f;
constexpr float kRowStep = 0.05f;
constexpr float kRowHeight = 0.0458f;
constexpr float kTableTextHeight = 0.044f;
constexpr float kNameX = 0.2531f;
constexpr float kNameWidth = 0.1921f;
constexpr float kCursorShown = 0.3f;
constexpr float kCursorPeriod = 0.4f;
constexpr MenuTextLook kTableLook = {kScoreColour, -0.4f, 0.68f, kTableTextHeight, TextAlignLeft};

MenuTextLook TableLook(uint32_t alignment) {
    MenuTextLook look = kTableLook;
    look.alignment = alignment;
    return look;
}

// Row 0 starts at 0.3108 and row 9 at 0.7608, which ends at 0.8066, above the panel's lower edge
// at 0.8458.
float RowY(uint32_t row) { return kRowTop + static_cast<float>(row) * kRowStep; }

// Places count from 1 and are padded to two digits: "Name" and 3 give "Name03".
void KeyName(char* out, size_t size, const char* kind, uint32_t place) {
    std::snprintf(out, size, "%s%02u", kind, place);
}

// The name's printed width in the table's look.
float NameWidth(const Font& font, const char* name) {
    // Works on a copy, so the font keeps its own style. Height and spacing must be those of the
    // table's look, or the typing limit and the cursor would not agree with the drawn name.
    TextStyle style = font.style;
    style.alignment = TextAlignLeft;
    style.interline = kTableLook.interline;
    style.SetHeight(kTableLook.height, font.cell_fraction);
    style.SetSpacing(kTableLook.spacing);
    return font.MeasureText(name, style);
}

}  // namespace

int32_t HighScoreValue(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    // One sign at most is taken, so "+-5" has no digit after its sign and gives 0.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Holding the value at 2147483648 keeps a long run of digits from overflowing 64 bits, and
        // still lets "-2147483648" come out exact. "99999999999" stops there and is returned as
        // 2147483647.
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

void LoadHighScores() {
    char key[16];
    for (uint32_t place = 1; place <= kHighScoreRows; ++place) {
        HighScoreEntry& entry = HighScores.HighScoreTable[place - 1];
        KeyName(key, sizeof key, "Name", place);
        // A key that is not in the file reads as an empty text, which counts as a score of 0.
        GetPrivateProfileStringA(kScoresSection, key, "", entry.name, kHighScoreNameSize, kSettingsFile);
        KeyName(key, sizeof key, "Score", place);
        GetPrivateProfileStringA(kScoresSection, key, "", entry.score, kHighScoreScoreSize, kSettingsFile);
    }
}

bool SaveHighScores() {
    // The write list only points at these keys and at the table's texts, so both have to stay in
    // place until the batch is written.
    char keys[2 * kHighScoreRows][16];
    ProfileWrite writes[2 * kHighScoreRows];
    for (uint32_t row = 0; row < kHighScoreRows; ++row) {
        const HighScoreEntry& entry = HighScores.HighScoreTable[row];
        KeyName(keys[2 * row], sizeof keys[0], "Name", row + 1);
        KeyName(keys[2 * row + 1], sizeof keys[0], "Score", row + 1);
        writes[2 * row] = {kScoresSection, keys[2 * row], entry.name};
        writes[2 * row + 1] = {kScoresSection, keys[2 * row + 1], entry.score};
    }
    // One replacement, so that the file never pairs a name with another
    // row's score.
    if (!crt::write_profile_batch(writes, 2 * kHighScoreRows, kSettingsFile)) {
        // The table in memory keeps what the file could not take: a name
        // being entered survives, to be accepted again.
        MessageBoxA(MainWindow, "Can't write conf.ini", "Error", MB_OK);
        return false;
    }
    // Reading back makes the table show just what the next start would read.
    LoadHighScores();
    return true;
}

bool IsNewHighScore() {
    // An equal score does not get in. An empty tenth row counts as 0, so any score above 0 beats
    // it.
    return LevelHandOver.score > HighScoreValue(HighScores.HighScoreTable[kHighScoreRows - 1].score);
}

int32_t FindHighScorePlace() {
    for (uint32_t row = 0; row < kHighScoreRows; ++row) {
        // The strict comparison puts a tie below the earlier entry: 300 against 500, 300, 300, 200
        // gives row 3.
        if (HighScoreValue(HighScores.HighScoreTable[row].score) < LevelHandOver.score) return static_cast<int32_t>(row);
    }
    return -1;
}

void InsertHighScore(int32_t place) {
    if (place < 0 || place >= static_cast<int32_t>(kHighScoreRows)) return;
    HighScoreEntry* table = HighScores.HighScoreTable;
    // Runs from the bottom up, so that each row is copied before it is overwritten. For the last
    // place nothing moves, and the old tenth entry is simply replaced.
    for (int32_t row = static_cast<int32_t>(kHighScoreRows) - 1; row > place; --row) table[row] = table[row - 1];
    HighScoreEntry& entry = table[place];
    entry.name[0] = '\0';
    std::snprintf(entry.score, sizeof entry.score, "%d", LevelHandOver.score);
}

bool IsHighScoreNameCharacter(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == ' ';
}

bool StepCursorBlink(float* blink, float seconds) {
    *blink += seconds;
    // Starts over at 0 and drops the excess, so even a very long frame leaves the cursor visible
    // at the start of a new period.
    if (*blink > kCursorPeriod) *blink = 0.0f;
    return *blink < kCursorShown;
}

FittedMenuText HighScoreTextAsDrawn(const Font* font, uint32_t row, HighScoreColumn column, const char* text) {
    const float y = RowY(row);
    // The name's box is the default; the place and score columns replace it below.
    MenuTextBox box{kNameX, y, kNameWidth, kRowHeight, TableLook(TextAlignLeft)};
    if (column == HighScorePlaceColumn) box = {0.1937f, y, 0.0562f, kRowHeight, TableLook(TextAlignCenter)};
    if (column == HighScoreScoreColumn) box = {0.4484f, y, 0.126f, kRowHeight, TableLook(TextAlignRight)};
    return FitMenuLine(font, text, box);
}

void MenuSession::DrawHighScores() {
    char place[8];
    for (uint32_t row = 0; row < kHighScoreRows; ++row) {
        const HighScoreEntry& entry = HighScores.HighScoreTable[row];
        std::snprintf(place, sizeof place, "%u.", row + 1);
        const char* texts[3] = {place, entry.name, entry.score};
        for (uint32_t column = 0; column < 3; ++column) {
            const auto which = static_cast<HighScoreColumn>(column);
            const FittedMenuText drawn = HighScoreTextAsDrawn(FontB, row, which, texts[column]);
            DrawMenuText(FontB, drawn.text.c_str(), drawn.box);
        }
    }
}

// Takes at most one deletion and one character a frame, then draws the name and cursor from the
// changed text.
void MenuSession::EditHighScoreName(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(kHighScoreRows)) return;
    char* name = HighScores.HighScoreTable[row].name;
    size_t length = std::strlen(name);
    bool take_character = true;
    if (TheKeyboard && TheKeyboard->IsKeyDown(kBackKey)) {
        if (length > 0) {
            name[--length] = '\0';
        } else {
            take_character = false;  // nothing left to delete: no typing this frame
        }
    }
    if (take_character && TheKeyboard) {
        const uint8_t c = TheKeyboard->PopChar();
        // The character needs a place and so does the closing zero: at length 28 it still goes in,
        // at 29 it is refused.
        if (IsHighScoreNameCharacter(c) && length + 1 < kHighScoreNameSize && FontB) {
            name[length] = static_cast<char>(c);
            name[length + 1] = '\0';
            // The character is stored first because only the whole name can be measured. If the
            // name has become too wide for its column, the zero put back at the old length removes
            // it again.
            if (NameWidth(*FontB, name) > kNameWidth) name[length] = '\0';
        }
    }
    const float y = RowY(static_cast<uint32_t>(row));
    const FittedMenuText drawn = HighScoreTextAsDrawn(FontB, static_cast<uint32_t>(row), HighScoreNameColumn, name);
    DrawMenuText(FontB, drawn.text.c_str(), drawn.box);
    // The blink is stepped before the font is tested, so its time runs on in either case.
    if (StepCursorBlink(&HighScores.CursorBlink, static_cast<float>(GetFrameTime()) / 1000.0f) && FontB) {
        const float x = kNameX + NameWidth(*FontB, name);
        DrawMenuText(FontB, "|", x, y, kNameWidth, kRowHeight, TableLook(TextAlignLeft));
    }
}

void MenuSession::RunTopTenPage() {
    DrawMenuQuad(Pictures[PictureScores], 0.1656f, 0.1583f, 0.6671f, 0.6875f, kWholePicture);
    const MenuTextLook heading = {kScoreColour, -0.4f, 0.68f, 0.05f, TextAlignCenter};
    DrawMenuText(FontB, "Scores", 0.0f, 0.1808f, 1.0f, 0.06f, heading);
    DrawMenuText(FontB, "Top Ten", 0.2f, 0.2583f, 0.3687f, 0.0458f, heading);
    DrawHighScores();
    // Comes after the table, so the name with its cursor lies on top. With -1 the page only shows
    // the scores.
    if (HighScores.TopTenPlace != -1) EditHighScoreName(HighScores.TopTenPlace);
}

void MenuSession::AcceptHighScoreEntry() {
    // The entry ends only once it is on disk; until then the player stays on
    // the page with the name as typed, and the hand-over keeps the result so
    // that nothing is lost.
    if (!SaveHighScores()) return;
    // Starts the doors only from rest, so that a movement under way is not disturbed.
    if (DoorState == DoorsStill) DoorState = DoorsClosing;
    HighScores.TopTenPlace = -1;
    // The accepted result is not offered again: the next session reads a
    // new campaign with no score.
    LevelHandOver.mission = kFirstMission;
    LevelHandOver.score = 0;
    WriteLevelHandOver();
    TopTenReturnRequest = 1;
}

void MenuSession::LeaveHighScores() {
    TopTenReturnRequest = 1;
    HighScores.TopTenPlace = -1;
    // InsertHighScore changed the table in memory only, so the reread brings back the tenth entry
    // it had pushed out.
    LoadHighScores();
}
