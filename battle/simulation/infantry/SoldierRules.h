// The figures and helpers that the soldiers' behaviours share.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

// Samples of the battle's sound bank: two screams (9 and 10, drawn at
// random) and the bazooka's shot.
constexpr int32_t kScreamSample = 9;
constexpr int32_t kBazookaShotSample = 11;
// The grenade's hand and the bazooka's muzzle above the feet, and the aim
// point above the player's vehicle.
constexpr float kSoldierRaise = 115.0f;
constexpr float kAimRaise = 100.0f;

// True when the ground point lies inside some vehicle's hull ground rect.
bool VehicleCovers(const Vector3& point);
