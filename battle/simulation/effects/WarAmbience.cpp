// Stand-in body until the shots and impacts land.
#include "battle/simulation/effects/WarAmbience.h"

void UpdateWarAmbience() {}
