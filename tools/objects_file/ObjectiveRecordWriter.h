// Writes the objectives' block of the level objects file in either layout:
// the marker 0xFFFFFFFF, a count and 36-byte records (done, group, four
// reserved words, kind, target placement id, a reserved word); or an older
// layout whose marker n is followed by n words that hold no objectives.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ObjectsFileBytes.h"

struct ObjectiveDescription {
    uint32_t done = 0;
    int32_t group = 0;
    std::array<int32_t, 4> reserved{-1, -1, -1, -1};
    uint32_t kind = 0;  // 0 Destroy, 1 Go To, 2 Defend, 3 Get Supply
    int32_t target = -1;
    uint32_t trailing = 0;
};

struct ObjectivesDescription {
    bool oldLayout = false;
    std::vector<ObjectiveDescription> objectives;  // the current layout
    std::vector<uint32_t> oldWords;                // the older one
};

// Field names: "objectives.marker", "objectives.count" (current layout),
// "objectives.word[k]" (older), and behind "objective[i].": "done",
// "group", "reserved[k]", "kind", "target", "trailing".
ObjectsFileBytes WriteObjectivesBlock(const ObjectivesDescription& description);
