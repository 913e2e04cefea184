// The battle's soldiers: the level's infantry, the bazooka men that map
// objects send out of trigger zones, and a transport's passengers.
#pragma once

#include <cstdint>

#include "battle/simulation/infantry/Soldier.h"

// The program's flag that lets soldiers walk and vehicles set off trigger
// zones: 1 in play.
extern uint32_t SimulationSwitch;

// Deletes every bazooka man that a trigger zone spawned (level start).
void ClearBazookaMen();
// Puts every soldier of the level's infantry back on his path.
void RestartSoldierPaths();
// Updates and places every soldier of the level's infantry; once a frame.
void UpdateSoldiers();
// Places and updates every bazooka man, deleting those whose update ends
// them; once a frame.
void UpdateBazookaMen();
// Queue the billboards of the level's infantry and of the bazooka men.
void DrawSoldiers();
void DrawBazookaMen();
