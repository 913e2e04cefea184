// The Top Ten on any settings file: the table read from it, a campaign's
// score (from the input's first four bytes) placed and inserted, the table
// written back and read again. A table whose names hold only what the typing
// allows reads back as written; one the writer refuses leaves the file as it
// was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/scores/HighScores.h"
#include "frontend/slots/LevelHandOver.h"
#include "fuzz_files.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_high_scores: %s\n", what);
    std::abort();
}

void EnterPrivateFolder() {
    static bool entered = false;
    if (entered) return;
    // A refused table shows its message box: nobody is there to answer it.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Check(fuzz_files::EnterPrivateFolder("/tmp/korvale-fuzz-scores-XXXXXX"), "can't enter a temporary folder");
    entered = true;
}

using fuzz_files::ReadFile;

bool NamesAreTypeable() {
    for (const HighScoreEntry& entry : HighScores.HighScoreTable) {
        for (const char* c = entry.name; *c; ++c) {
            if (!IsHighScoreNameCharacter(static_cast<uint8_t>(*c))) return false;
        }
        // The reader trims outer blanks, so a typed name with them reads shorter.
        const size_t length = std::strlen(entry.name);
        if (length > 0 && (entry.name[0] == ' ' || entry.name[length - 1] == ' ')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterPrivateFolder();
    Check(fuzz_files::WriteFile("conf.ini", data, size), "can't write conf.ini");
    ResetHighScoreGlobals();
    ResetLevelHandOver();
    int32_t score = 0;
    if (size >= 4) std::memcpy(&score, data, 4);
    LevelHandOver.score = score;

    LoadHighScores();
    for (const HighScoreEntry& entry : HighScores.HighScoreTable) {
        Check(std::strlen(entry.name) < kHighScoreNameSize, "name within its field");
        Check(std::strlen(entry.score) < kHighScoreScoreSize, "score within its field");
    }
    if (IsNewHighScore()) {
        const int32_t place = FindHighScorePlace();
        Check(place >= 0 && place < static_cast<int32_t>(kHighScoreRows), "a new high score has a place");
        InsertHighScore(place);
    } else {
        InsertHighScore(FindHighScorePlace());
    }
    const HighScoreGlobals written = HighScores;
    const bool typeable = NamesAreTypeable();
    const std::string before = ReadFile("conf.ini");
    const bool saved = SaveHighScores();
    if (!saved) Check(ReadFile("conf.ini") == before, "a refused table leaves the file as it was");
    if (saved && typeable) {
        for (uint32_t row = 0; row < kHighScoreRows; ++row) {
            Check(std::strcmp(written.HighScoreTable[row].name, HighScores.HighScoreTable[row].name) == 0,
                  "names read back as written");
        }
    }
    return 0;
}
