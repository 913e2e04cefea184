/*
 * Edits and queries a singly linked chain of waypoints hanging from the node it is called on,
 * whose own coordinates are not used. No tail or length is stored, so appending, counting and
 * finding the last point each walk the chain. A node is cut from its successors before it is
 * deleted, because its destructor clears whatever still hangs from it.
 */
#include "battle/simulation/ai/Route.h"

#include "battle/simulation/common/ObjectsFileCursor.h"

void Route::Clear() {
    Route* node = next;
    next = nullptr;
    while (node) {
        Route* following = node->next;
        node->next = nullptr;
        delete node;
        node = following;
    }
}

void Route::Append(float wx, float wz) {
    Route* last = this;
    while (last->next) last = last->next;
    last->next = new Route(wx, wz);
}

void Route::PushFront(float wx, float wz) {
    Route* node = new Route(wx, wz);
    node->next = next;
    next = node;
}

void Route::PopFront() {
    Route* first = next;
    if (!first) return;
    next = first->next;
    first->next = nullptr;
    delete first;
}

uint32_t Route::InsertAt(uint32_t index, float wx, float wz) {
    if (!next) {
        next = new Route(wx, wz);
        return 0;
    }
    Route* after = next;
    uint32_t position = 0;
    // With two waypoints, index 5 stops on the second at position 1, so the new one gets index 2.
    while (position < index && after->next) {
        after = after->next;
        ++position;
    }
    Route* node = new Route(wx, wz);
    node->next = after->next;
    after->next = node;
    return position + 1;
}

uint32_t Route::RemoveAt(uint32_t index) {
    Route* before = this;
    // Starting at the sentinel makes the first waypoint an ordinary case: index 0 takes no step.
    // With three waypoints, index 3 stops on the last, finds nothing after it and gives 0.
    for (uint32_t i = 0; i < index && before->next; ++i) before = before->next;
    Route* node = before->next;
    if (!node) return 0;
    before->next = node->next;
    node->next = nullptr;
    delete node;
    return 1;
}

float Route::LastX() const {
    const Route* last = this;
    while (last->next) last = last->next;
    return last == this ? 0.0f : last->x;
}

float Route::LastZ() const {
    const Route* last = this;
    while (last->next) last = last->next;
    return last == this ? 0.0f : last->z;
}

void Route::Transform(float ox, float oz, uint32_t scale) {
    const float factor = static_cast<float>(scale);
    for (Route* node = next; node; node = node->next) {
        node->x = factor * node->x + ox;
        node->z = factor * node->z + oz;
    }
}

std::unique_ptr<Route> Route::Reversed(std::unique_ptr<Route> route) {
    auto reversed = std::make_unique<Route>();
    if (!route) return reversed;
    // The nodes move across one by one, each to the front.
    while (Route* node = route->next) {
        // The old route must let go of the node before it is relinked, or both routes would own
        // it.
        route->next = node->next;
        node->next = reversed->next;
        reversed->next = node;
    }
    return reversed;
}

uint32_t Route::Count() const {
    uint32_t count = 0;
    for (const Route* node = next; node; node = node->next) ++count;
    return count;
}

Route* Route::Advance(uint32_t k) {
    Route* node = this;
    while (node && k-- > 0) node = node->next;
    return node;
}

void Route::Read(ObjectsFileCursor& cursor) {
    Clear();
    const uint32_t count = cursor.ReadU32();
    if (!cursor.CanHold(count, kWaypointRecordSize, "route", "waypoints")) return;
    // Keeping the tail here spares a walk from the start for each waypoint. After a failed read,
    // the pairs already linked stay in the route.
    Route* last = this;
    for (uint32_t i = 0; i < count; ++i) {
        const float wx = cursor.ReadFiniteF32("waypoint x");
        const float wz = cursor.ReadFiniteF32("waypoint z");
        if (cursor.Failed()) return;
        last->next = new Route(wx, wz);
        last = last->next;
    }
}
