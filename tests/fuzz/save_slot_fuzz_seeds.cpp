// save_slot_fuzz_seeds FOLDER: writes the seed inputs of fuzz_save_slot:
// slot and hand-over files as the front end formats them for a table of
// values, and the battle program's own form of the hand-over.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/slots/LevelHandOver.h"
#include "frontend/slots/SaveSlots.h"
#include "fuzz_files.h"

namespace {

// The bytes on disk: the text-mode writer's CR LF line ends.
std::string OnDisk(const std::string& text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_slot_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::vector<int32_t> values = {0, 1, 9, -1, INT32_MIN, INT32_MAX};
    std::vector<std::string> seeds;
    for (size_t k = 0; k < values.size(); ++k) {
        const int32_t a = values[k];
        const int32_t b = values[(k + 1) % values.size()];
        const int32_t c = values[(k + 2) % values.size()];
        seeds.push_back(OnDisk(FormatSaveSlot(a, b)));
        seeds.push_back(OnDisk(FormatLevelHandOver({a, b, c})));
    }
    // The battle program's forms: "%d\n%u\n%u", and the two values it writes
    // when the file is missing.
    seeds.push_back(OnDisk("2\n3000000000\n3"));
    seeds.push_back(OnDisk("1\n0"));
    seeds.push_back("12 345");
    seeds.push_back("0x1F 017");
    return fuzz_files::WriteSeeds(argv[1], "seed", seeds) ? 0 : 1;
}
