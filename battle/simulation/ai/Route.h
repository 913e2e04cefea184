// A route: a list of ground waypoints behind a sentinel node of the same
// shape. An empty route is a sentinel whose next is null. A route owns its
// waypoints; deleting the sentinel deletes them all.
#pragma once

#include <cstdint>

class ObjectsFileCursor;

struct Route {
    float x = 0.0f;  // world x of a waypoint; meaningless in the sentinel
    float z = 0.0f;
    Route* next = nullptr;

    Route() = default;
    Route(float wx, float wz) : x(wx), z(wz) {}
    // Deletes every node after this one (iteratively: a long route must not
    // recurse once per waypoint).
    ~Route() { Clear(); }
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    // Deletes every waypoint after this node.
    void Clear();
    // A new waypoint after the last.
    void Append(float wx, float wz);
    uint32_t Count() const;
    // The node k steps after this one: k = 0 gives this, null past the end;
    // on the sentinel k = 1 is the first waypoint.
    Route* Advance(uint32_t k);
    // Removes every waypoint, then reads a u32 count and that many pairs of
    // f32 (x, z), appended in file order. A count that the bytes left cannot
    // hold, or a coordinate that is not finite, is a failure on the cursor.
    void Read(ObjectsFileCursor& cursor);
};

constexpr uint32_t kWaypointRecordSize = 8;
