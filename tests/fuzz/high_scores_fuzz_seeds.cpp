// high_scores_fuzz_seeds FOLDER: writes the seed inputs of fuzz_high_scores:
// settings files written by the Top Ten's own writer from tables (empty,
// full, ties, the widest names and scores, negatives), beside the "KQ"
// section the options write.
#include <filesystem>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/menu/Menu.h"
#include "frontend/options/OptionValues.h"
#include "frontend/scores/HighScores.h"
#include "fuzz_files.h"

namespace {

void SetRow(uint32_t row, const std::string& name, const std::string& score) {
    HighScoreEntry& entry = HighScores.HighScoreTable[row];
    std::snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
    std::snprintf(entry.score, sizeof entry.score, "%s", score.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: high_scores_fuzz_seeds FOLDER\n");
        return 2;
    }
    // The seeds are made in a scratch folder; the corpus folder may be
    // named relative to where we started.
    std::error_code error;
    const std::string folder = std::filesystem::absolute(argv[1], error).string();
    if (error) return 1;
    if (!fuzz_files::EnterPrivateFolder("/tmp/korvale-score-seeds-XXXXXX")) return 1;
    std::vector<std::string> seeds;
    for (int table = 0; table < 6; ++table) {
        std::remove("conf.ini");
        ResetHighScoreGlobals();
        if (table == 5) SaveOptions(DefaultOptionValues());
        for (uint32_t row = 0; row < kHighScoreRows; ++row) {
            switch (table) {
                case 0: break;  // empty
                case 1: SetRow(row, "Player " + std::to_string(row), std::to_string(10000 - 1000 * row)); break;
                case 2: SetRow(row, "Tie", "500"); break;
                case 3: SetRow(row, std::string(29, static_cast<char>('a' + row)), "-2147483648"); break;
                case 4: SetRow(row, "N" + std::to_string(row), row % 2 ? "2147483647" : "-7"); break;
                case 5: SetRow(row, "Ann", std::to_string(row * 3)); break;
            }
        }
        if (!SaveHighScores()) return 1;
        seeds.push_back(fuzz_files::ReadFile("conf.ini"));
    }
    return fuzz_files::WriteSeeds(folder, "seed", seeds) ? 0 : 1;
}
