// Stand-in bodies until the navigation grid lands.
#include "battle/simulation/ai/NavGrid.h"

NavGrid TheNavGrid;

void NavGrid::Build(uint32_t, const char*) {}

void NavGrid::Free() { built = 0; }
