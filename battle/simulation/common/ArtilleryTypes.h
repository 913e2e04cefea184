// The field guns among the vehicle types, the M40c and the Hummel: they fire
// artillery shells whatever shell is chosen, aim without the AI's aim error,
// keep to the artillery state and keep their state when they sight an enemy.
#pragma once

#include <cstdint>

constexpr bool IsArtilleryType(uint32_t type) { return type == 29 || type == 33; }
