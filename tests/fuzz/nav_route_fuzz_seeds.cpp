// Seeds of the route-search fuzz target: the route tests' fixtures, each as
// one input file in the folder given.
#include <string>
#include <vector>

#include "fuzz/nav_fuzz_input.h"
#include "fuzz_files.h"

namespace {

std::vector<std::string> Open(int size) { return std::vector<std::string>(size_t(size), std::string(size_t(size), '.')); }

// Row r counts from the bottom line up: on the 11-line grid, r 8 lands in lines[2]. The grid comes
// in by value, so the caller's own copy keeps its cells. Neither c nor r is checked, so both must
// lie inside the grid.
std::vector<std::string> Mark(std::vector<std::string> lines, int c, int r, char mark) {
    lines[lines.size() - 1 - size_t(r)][size_t(c)] = mark;
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(nav_fuzz::Encode(Open(11), 1, 5, 8, 5, false));
    seeds.push_back(nav_fuzz::Encode(Open(11), 8, 5, 1, 5, false));
    seeds.push_back(nav_fuzz::Encode(Open(11), 1, 1, 8, 8, false));
    seeds.push_back(nav_fuzz::Encode(Open(11), 4, 4, 4, 4, false));
    seeds.push_back(nav_fuzz::Encode(Mark(Open(11), 8, 5, '~'), 1, 5, 8, 5, true));
    seeds.push_back(nav_fuzz::Encode(Mark(Open(11), 8, 5, ','), 1, 5, 8, 5, false));
    std::vector<std::string> wall = Open(11);
    // Column 5 is marked in rows 0 to 10 apart from row 8, so the wall crosses the whole grid with
    // a single gap at (5, 8).
    for (int r = 0; r <= 10; ++r)
        if (r != 8) wall = Mark(wall, 5, r, '#');
    seeds.push_back(nav_fuzz::Encode(wall, 2, 3, 8, 3, false));
    std::vector<std::string> pocket = Open(11);
    // Of the 3 by 3 block around (7, 5), the centre and (8, 5) stay clear, so the seven marked
    // cells form a pocket open towards column 9.
    for (int c = 6; c <= 8; ++c)
        for (int r = 4; r <= 6; ++r)
            if (!(c == 7 && r == 5) && !(c == 8 && r == 5)) pocket = Mark(pocket, c, r, '#');
    seeds.push_back(nav_fuzz::Encode(pocket, 1, 5, 7, 5, false));
    seeds.push_back(nav_fuzz::Encode(Open(32), 2, 2, 30, 29, false, 4));
    seeds.push_back(nav_fuzz::Encode(Open(32), 0, 0, 31, 31, false));
    return fuzz_files::WriteSeeds(argv[1], "nav_route_", seeds, ".bin") ? 0 : 1;
}
