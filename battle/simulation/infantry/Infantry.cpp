// Stand-in bodies until the infantry lands.
#include "battle/simulation/infantry/Infantry.h"

void ClearBazookaMen() {}

void RestartSoldierPaths() {}

void UpdateSoldiers() {}

void UpdateBazookaMen() {}
