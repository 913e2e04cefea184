// Text pages on any bytes: three consecutive blocks read from one file, two
// into page buffers and one into a key-page label. Each must end, hold a
// terminated text within its buffer, and never read or write outside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/widgets/TextPages.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "fuzz_text_page: %s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.empty()) bytes.push_back('\n');  // fmemopen needs a buffer
    FILE* file = fmemopen(bytes.data(), size, "r");
    if (!file) return 0;
    const size_t sizes[3] = {kPageTextSize, kPageTextSize, kKeyPageLineSize};
    for (size_t size_of_out : sizes) {
        // Exactly the buffer, so that the sanitizer sees any overrun.
        std::vector<char> out(size_of_out, 'x');
        ReadTextPage(out.data(), out.size(), file);
        Check(std::memchr(out.data(), '\0', out.size()) != nullptr, "no terminating zero");
    }
    std::fclose(file);
    return 0;
}
