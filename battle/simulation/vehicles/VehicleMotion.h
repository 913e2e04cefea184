// What the vehicle's drive, frame update, contacts, sound, dust and drawing
// share: the angle constants, the frame's time step, the player's vehicle and
// the nodes of the instances through their own bindings.
#pragma once

#include <cmath>
#include <cstdint>

#include "battle/simulation/common/Pi.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/Model.h"

namespace vehicle_motion {

using ::kPi;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;  // also the slope terms' factor

// The last frame's milliseconds, and the same in seconds.
inline uint32_t FrameMs() { return GetFrameTime(); }
inline float FrameSeconds() { return static_cast<float>(GetFrameTime()) * 0.001f; }

// The vehicle of the player's entry, or null.
inline Vehicle* PlayerVehicle() { return PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr; }

inline const PhysicsSet& PhysicsOf(const Vehicle& vehicle) { return GetVehicleType(vehicle.type).physics; }
inline int32_t ClassOf(const Vehicle& vehicle) { return PhysicsOf(vehicle).Vehiculo; }
inline const VehicleNodeBinding& DetailedBinding(const Vehicle& vehicle) { return GetVehicleType(vehicle.type).nodes; }
inline const VehicleNodeBinding& LowDetailBinding(const Vehicle& vehicle) {
    return TheVehicleCatalogue.lowDetailNodes[vehicle.type];
}

// The tree's node of that index, or null for a null tree or an index it lacks.
inline ModelNode* NodeOf(NodeTree* tree, int32_t index) {
    if (!tree || index < 0 || static_cast<uint32_t>(index) >= tree->NodeCount()) return nullptr;
    return tree->nodes[index];
}

// Moves value toward 0 by step, stopping at 0.
inline float TowardZero(float value, float step) {
    if (value > 0.0f) return value - step < 0.0f ? 0.0f : value - step;
    if (value < 0.0f) return value + step > 0.0f ? 0.0f : value + step;
    return value;
}

inline float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// The ground distance from the vehicle to the point's x and z.
inline float GroundDistance(const Vehicle& vehicle, float x, float z) {
    const float dx = x - vehicle.x;
    const float dz = z - vehicle.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace vehicle_motion
