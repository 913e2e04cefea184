// Writes the infantry block of the level objects file in either form: the
// marker 0xFFFFFFFF, a count and the current records (117 bytes of state,
// then the path, the loops word and a trailing word); or an older form whose
// marker is the count of 117-byte records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ObjectsFileBytes.h"
#include "VehicleRecordWriter.h"

struct SoldierDescription {
    int32_t state = 0;
    int32_t animation = 0;
    uint8_t reverse = 0;
    int32_t walkMode = 0;
    int32_t spare1 = 0;
    int32_t animClock = 0;
    int32_t frame = 0;
    float width = 142.0f, height = 142.0f;
    float speed = 0.0f;
    std::array<float, 3> position{};
    std::array<float, 3> target{};
    int32_t spare2 = 0;
    float lift = 0.0f, liftSpeed = 0.0f, liftBase = 0.0f;
    int32_t hit = 0;
    std::array<float, 3> blastCentre{};
    std::array<float, 3> slide{};
    std::array<float, 3> lookVector{};
    // The current form only.
    std::vector<WaypointDescription> path;
    int32_t loops = 0;
    uint32_t trailing = 0;
};

struct InfantryDescription {
    bool oldForm = false;
    std::vector<SoldierDescription> soldiers;
};

// Field names: "infantry.marker", "infantry.count" (current form), and
// behind "soldier[i].": "state", "animation", "reverse", "walkMode",
// "spare1", "animClock", "frame", "width", "height", "speed",
// "position[k]", "target[k]", "spare2", "lift", "liftSpeed", "liftBase",
// "hit", "blastCentre[k]", "slide[k]", "lookVector[k]", and in the current
// form "path.count", "path[j].x", "path[j].z", "loops", "trailing".
ObjectsFileBytes WriteInfantryBlock(const InfantryDescription& description);
