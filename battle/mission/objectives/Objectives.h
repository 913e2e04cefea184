// The mission's objectives, in numbered groups.
//
// Stand-in until the objectives land: the list is empty.
#pragma once

#include <cstdint>

class ObjectiveList {
public:
    // Will count the objectives of the group that are neither done nor of
    // kind Defend.
    uint32_t CountOpen(int32_t group) const;
    // Will give 0 when the group has only objectives other than Defend (or
    // none), 2 when it has only Defend objectives, 1 when it has both.
    int32_t GetGroupKind(int32_t group) const;
};

extern ObjectiveList TheObjectives;
