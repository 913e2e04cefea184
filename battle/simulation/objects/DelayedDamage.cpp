// Stand-in body until the damage model lands.
#include "battle/simulation/objects/DelayedDamage.h"

void ClearDelayedDamage() {}

void UpdateDelayedDamage() {}
