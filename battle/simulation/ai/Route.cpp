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
    Route* last = this;
    for (uint32_t i = 0; i < count; ++i) {
        const float wx = cursor.ReadFiniteF32("waypoint x");
        const float wz = cursor.ReadFiniteF32("waypoint z");
        if (cursor.Failed()) return;
        last->next = new Route(wx, wz);
        last = last->next;
    }
}
