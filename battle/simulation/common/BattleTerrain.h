// The terrain the battlefield stands on: the level start points it at the
// level's terrain grid, tests at a core of their own. Null means no terrain,
// and the ground is at height 0 everywhere.
#pragma once

struct TerrainCore;

extern const TerrainCore* BattleTerrain;

// The ground height at (x, z): the terrain's exact height, 0 without terrain.
float BattleTerrainHeight(float x, float z);
