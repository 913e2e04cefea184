// The battle's soldiers: the level's infantry, the bazooka men that map
// objects send out of trigger zones, and a transport's passengers.
//
// Stand-in until the infantry lands: the infantry loader reads only an
// empty block, and passengers are not drawn.
#pragma once

#include <cstdint>

#include "battle/simulation/infantry/Soldier.h"

// The program's flag that lets soldiers walk and vehicles set off trigger
// zones: 1 in play.
extern uint32_t SimulationSwitch;

// Will delete every bazooka man that a trigger zone spawned (level start).
void ClearBazookaMen();
// Will put every soldier of the level's infantry back on its path.
void RestartSoldierPaths();
// Will update (and draw) every soldier of the level's infantry, deleting
// those whose update ends them; once a frame.
void UpdateSoldiers();
// Will draw and update every bazooka man, deleting those whose update ends
// them; once a frame.
void UpdateBazookaMen();
