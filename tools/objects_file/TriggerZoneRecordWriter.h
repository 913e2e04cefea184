// Writes the trigger zones' block of the level objects file: a count, then
// per zone its placement id, two reserved words, the ground rectangle (8
// floats), the box (15 floats), a flag word and the optional parts the flags
// name: bit 0 the activation nodes, bit 1 the kind, bit 2 the two spawn
// points, bit 3 the spawn object's placement id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ObjectsFileBytes.h"

struct ActivationDescription {
    uint32_t action = 0;
    int32_t vehicle = -1;  // placement id of the vehicle to tell
    uint32_t reserved = 0;
};

struct TriggerZoneDescription {
    int32_t placementId = -1;
    std::array<uint32_t, 2> reserved{};
    // centre x, centre z, U x, U z, V x, V z, half size U, half size V
    std::array<float, 8> rect{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 100.0f, 100.0f};
    // centre, three axes, three half sizes; else made from the rectangle
    // (height 0, axes U, V and up, half sizes U, V and 1)
    std::optional<std::array<float, 15>> box;
    std::optional<uint32_t> flags;  // else from the parts present
    std::optional<std::vector<ActivationDescription>> activations;
    std::optional<uint32_t> kind;
    std::optional<std::array<float, 4>> spawnPoints;  // x, z of the first and of the second
    std::optional<int32_t> spawnObject;
};

// Field names behind "zone[i].": "placementId", "reserved[k]", "rect[k]",
// "box[k]", "flags", "activations.count", "activation[j].action",
// "activation[j].vehicle", "activation[j].reserved", "kind",
// "spawnPoints[k]", "spawnObject"; the count is "zones.count".
ObjectsFileBytes WriteTriggerZoneBlock(const std::vector<TriggerZoneDescription>& zones);
