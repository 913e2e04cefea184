// Where a node of a vehicle's detailed model stands in the world, with its
// current pose: the aiming and the line of fire measure the barrel by it.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

struct Vehicle;

// The node's world position and barrel direction (minus its third axis,
// unit length); false when the model lacks the node.
bool BarrelPose(const Vehicle& vehicle, int32_t node, Vector3& position, Vector3& direction);
