// kfg_fuzz_seeds FOLDER: writes the seed inputs of fuzz_kfg_parser: the
// project's ".kfg" files (the effect definitions among them), the test
// fixtures and the parser tests' sources in
// both parse modes, and a few patterns with texts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "battle/config/config_cases.h"

namespace {

// The mode is the first byte of every seed; Write puts it ahead of the text.
constexpr char kQuiet = 0;
constexpr char kVerbose = 1;
constexpr char kMatch = 2;
constexpr char kMatchParserCharacters = 5;

// Shared by all the loops in main, so file names never collide between sources.
int written = 0;

// The view carries its length, so zero bytes inside the text are written too. A file that cannot
// be opened makes the result false, but its number is still used up.
bool Write(const std::filesystem::path& folder, char mode, std::string_view bytes) {
    std::ofstream out(folder / ("seed-" + std::to_string(written++)), std::ios::binary);
    out.put(mode);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (const char* root : {KFG_SEED_DATA, KFG_SEED_FIXTURES, KFG_SEED_EFFECT_FIXTURES}) {
        std::error_code error;
        // With the error code, a missing root gives an end iterator instead of an exception, and a
        // failed increment ends the walk. Neither changes ok.
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file() && it->path().extension() == ".kfg") {
                std::string bytes = ReadFile(it->path());
                ok &= Write(folder, kQuiet, bytes) && Write(folder, kVerbose, bytes);
            }
        }
    }
    for (const ConfigCase& row : ConfigCases()) ok &= Write(folder, kQuiet, row.source);
    using namespace std::string_literals;
    // The s suffix keeps the zero byte that separates pattern from text. A plain literal converted
    // to a string would stop there: the first entry would shrink from nine bytes to four.
    for (const std::string& match : {"\1=\1;\0x=1;"s, "\1=[\1];\0n = [1, 2 ,3];"s, "clase\1{\0c l a s e X{"s,
                                     "\2=\1\0a = b"s, "\1,\1\0,1,,2"s}) {
        ok &= Write(folder, kMatch, match) && Write(folder, kMatchParserCharacters, match);
    }
    return ok ? 0 : 1;
}
