// The battle's soldiers: the level's infantry and the bazooka men that
// map objects send out of trigger zones.
//
// Stand-in until the infantry lands: both lists are always empty.
#pragma once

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
