#include "platform/crt.h"

#include <cstdint>

namespace crt {

namespace {
// Per thread, as the Windows runtime keeps it.
thread_local uint32_t rand_state = 1;
}

int rand() {
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

void srand(unsigned seed) { rand_state = seed; }

}  // namespace crt
