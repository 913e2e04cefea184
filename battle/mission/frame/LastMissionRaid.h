// The air raid that comes again and again on the campaign's last mission.
#pragma once

#include "engine/geometry/MathTypes.h"

// The five aircraft of a raid: a V with the player's ground point (x, z) at
// its point, opening along the heading.
void RaidPoints(float x, float z, float heading, Vector2 out[5]);

// On the last mission, with a player's vehicle, once the raid timer has run
// out: five aircraft over the player and the timer set for the next raid.
void SpawnLastMissionRaid();
