// Prints what a run's first moments depend on: the clock, the engine's random
// generator seeded from it, and the C runtime's rand. Two runs under the fixed
// frame clock print the same.
#include <cstdio>

#include "engine/shell/Random.h"
#include "platform/clock.h"
#include "platform/crt.h"

int main() {
    printf("timeGetTime %u\n", timeGetTime());
    RandomGenerator random(881557300u);
    printf("seed %u\n", random.SeedFromClock());
    printf("RandomGenerator");
    for (int i = 0; i < 5; ++i) printf(" %u", static_cast<unsigned>(random.Next()));
    printf("\ncrt::rand");
    for (int i = 0; i < 5; ++i) printf(" %d", crt::rand());
    printf("\n");
    return 0;
}
