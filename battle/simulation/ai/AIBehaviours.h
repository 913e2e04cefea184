// The pieces of the AI's per-frame update that the state behaviours share,
// and the behaviours themselves. A behaviour never moves the vehicle: it sets
// the drive commands, aims and fires through the AI primitives, plans routes
// and switches state.
#pragma once

#include <cstdint>

struct Vehicle;

namespace ai_behaviour {

// The last frame's time in seconds.
float FrameSeconds();
// The next value of the battle's generator (0 without one).
uint16_t NextRandom();
// The terrain's bounds shrunk by inset on every side; false without terrain.
bool InsetBounds(float inset, float& minX, float& minZ, float& maxX, float& maxZ);

// The opposite command while the vehicle still moves faster than 0.3.
void Brake(Vehicle& v);
// Drives to the path's first waypoint and drops it once reached.
void FollowPath(Vehicle& v);
bool PathHasWaypoints(const Vehicle& v);
// Plans a route to the point and switches to "Destino" to drive it.
void RouteDetour(Vehicle& v, float x, float z);
// The detour to a current waypoint more than 500 away, for a vehicle that
// uses the route search.
void WaypointDetour(Vehicle& v);
// Fires the cannon (or with machineGun 1 the machine gun) when the reload
// and shot timers are both 0 and the line of fire to the target is clear.
void FireWhenReady(Vehicle& v, uint8_t machineGun);
// True when the chase mode lets the vehicle chase its target and the target
// is getting away from it.
bool PursuitTest(const Vehicle& v);
// Drives at the target, no cap.
void Chase(Vehicle& v);

// The behaviour of the vehicle's current state for one frame; aimX, aimZ is
// the frame's aim point (the target's position while engaged).
void RunBehaviour(Vehicle& v, float aimX, float aimZ);

// The transport's states (AITransport.cpp).
void LoadTroops(Vehicle& v);
void DeployTroops(Vehicle& v);
void CarryTroops(Vehicle& v);

}  // namespace ai_behaviour
