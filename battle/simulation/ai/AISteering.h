// The steering primitives' obstacle probe and its seam for tests.
#pragma once

struct Vehicle;

// Closeness of the nearest obstacle along the world bearing b, direction
// (cos b, -sin b): 0 when the 1500-long sweep, 2.7 hull half widths wide, is
// clear, toward 1 as the obstacle is nearer. Sets the object world's
// blocking vehicle. 0 without an object world.
float ObstacleProbe(const Vehicle& vehicle, float bearing);

// What DriveTo probes through; tests script it, and put back ObstacleProbe.
using ObstacleProbeFunction = float (*)(const Vehicle& vehicle, float bearing);
extern ObstacleProbeFunction TheObstacleProbe;

// The clear-bearing searches of the avoidance, through TheObstacleProbe.
// Around b: b + k pi/8, then b - k pi/8, k = 1..8, the first below 0.2;
// b itself when none is clear.
float ClearBearingAround(const Vehicle& vehicle, float b);
// From hp on the avoidance side (1 larger bearings, 2 smaller), up to 15
// steps of pi/8; hp when none is clear.
float ClearBearingFromSide(const Vehicle& vehicle, float hp, int side);
// From hp toward b, against the avoidance side, while the next bearing's
// probe is at most 0.2; b once the walk reaches or passes it.
float ClearBearingToward(const Vehicle& vehicle, float hp, float b, int side);
