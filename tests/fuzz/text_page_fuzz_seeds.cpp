// text_page_fuzz_seeds FOLDER: writes the seed inputs of fuzz_text_page that
// the sample pages lack: long lines, many blocks, NUL bytes, CR LF line ends,
// blocks that never end and end words glued to others.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.h"

namespace {

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    seeds.push_back("TextBegin\n" + std::string(20000, 'a') + "\nTextEnd\n");
    seeds.push_back("TextBegin\n" + std::string(8191, 'b') + "TextEnd\nafter\nTextEnd\n");
    std::string many;
    for (int k = 0; k < 200; ++k) many += "TextBegin\nblock " + std::to_string(k) + "\nTextEnd\n";
    seeds.push_back(many);
    seeds.push_back(std::string("TextBegin\nab\0cd\nef\0\0\nTextEnd\n", 30));
    seeds.push_back("TextBegin\r\nfirst\r\nsecond\r\nTextEnd\r\nTextBegin\r\nthird\r\n");
    seeds.push_back("  TextBegin words\n\tTextEnd words\nTextBeginX\nTextBegin\nTextEndX\nnever ends");
    std::string huge = "TextBegin\n";
    for (int k = 0; k < 400; ++k) huge += std::string(99, char('A' + k % 26)) + "\n";
    seeds.push_back(huge);
    seeds.push_back("TextBegin");
    seeds.push_back("TextEnd\nTextBegin\n\n\n\nTextEnd");
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> seeds = Seeds();
    return fuzz_files::WriteSeeds(argv[1], "text_page_", seeds) ? 0 : 1;
}
