// Stand-in body until the blasts land: it will shock the soldiers within the
// radius and hand the object world's blast its delayed damage.
#include "battle/simulation/effects/Blast.h"

void Blast(uint32_t, float, float, float, float, float, float, uint32_t) {}
