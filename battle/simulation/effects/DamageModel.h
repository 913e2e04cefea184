// How much damage shots, blasts and collisions do to vehicles and map
// objects.
//
// Stand-in until the damage model lands.
#pragma once

#include <cstdint>

struct Vehicle;

// The damage that the vehicle, driving into the map object of that class and
// index this frame, does to the object's collision reserve. Stand-in: 0, so
// that every wall, prop and plant is an obstacle.
float CollisionDamage(uint32_t objectClass, uint32_t index, Vehicle* vehicle);
