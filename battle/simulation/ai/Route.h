// A route: a list of ground waypoints behind a sentinel node of the same
// shape. An empty route is a sentinel whose next is null. A route owns its
// waypoints; deleting the sentinel deletes them all.
#pragma once

#include <cstdint>
#include <memory>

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
    // A new waypoint before the first.
    void PushFront(float wx, float wz);
    // Deletes the first waypoint, if any.
    void PopFront();
    // Inserts after the waypoint of that 0-based index (after the last when
    // the index is past the end; as the only waypoint of an empty route,
    // index 0); the new waypoint's index.
    uint32_t InsertAt(uint32_t index, float wx, float wz);
    // Deletes the waypoint of that index: 1, or 0 when there is none.
    uint32_t RemoveAt(uint32_t index);
    uint32_t Count() const;
    // The last waypoint's x or z; 0 for an empty route.
    float LastX() const;
    float LastZ() const;
    // Every waypoint becomes (scale x + ox, scale z + oz).
    void Transform(float ox, float oz, uint32_t scale);
    // A new route with the waypoints in reverse order; the given route is
    // consumed (its nodes move into the new one).
    static std::unique_ptr<Route> Reversed(std::unique_ptr<Route> route);
    // The node k steps after this one: k = 0 gives this, null past the end;
    // on the sentinel k = 1 is the first waypoint.
    Route* Advance(uint32_t k);
    // Removes every waypoint, then reads a u32 count and that many pairs of
    // f32 (x, z), appended in file order. A count that the bytes left cannot
    // hold, or a coordinate that is not finite, is a failure on the cursor.
    void Read(ObjectsFileCursor& cursor);
};

constexpr uint32_t kWaypointRecordSize = 8;
