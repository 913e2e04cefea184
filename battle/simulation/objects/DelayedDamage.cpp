#include "battle/simulation/objects/DelayedDamage.h"

#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/display/FramePresentation.h"

LinkedList<DelayedDamage> TheDelayedDamage;

namespace {

template <class Target>
void ForgetTarget(const Target* target, Target* DelayedDamage::*field) {
    if (!target) return;
    DelayedDamage** link = &TheDelayedDamage.head;
    while (*link) {
        DelayedDamage* node = *link;
        if (node->*field == target) {
            *link = node->next;
            --TheDelayedDamage.count;
            delete node;
        } else {
            link = &node->next;
        }
    }
}

}  // namespace

void AddDelayedDamage(int32_t amount, float delay, MapObject* building, VehicleEntry* entry, const Vector3& point,
                      const Vector3& direction) {
    if (amount <= 0) return;
    auto* node = new DelayedDamage;
    node->delay = delay;
    node->amount = amount;
    node->point = point;
    node->direction = direction;
    node->building = building;
    node->entry = entry;
    node->next = TheDelayedDamage.head;
    TheDelayedDamage.head = node;
    ++TheDelayedDamage.count;
}

void ClearDelayedDamage() { TheDelayedDamage.DeleteAll(); }

void ForgetDelayedDamage(const MapObject* building) { ForgetTarget(building, &DelayedDamage::building); }

void ForgetDelayedDamage(const VehicleEntry* entry) { ForgetTarget(entry, &DelayedDamage::entry); }

void ApplyDelayedDamage(const DelayedDamage& node) {
    const float amount = static_cast<float>(node.amount);
    if (node.building) {
        node.building->TakeDamage(amount, node.point, node.direction, amount, 0.0f, 0);
    } else if (node.entry && node.entry->vehicle) {
        node.entry->vehicle->TakeDamage(amount, 0.0f);
    }
}

void UpdateDelayedDamage() {
    if (TheMissionState.paused) return;
    const float seconds = static_cast<float>(GetFrameTime()) * 0.001f;
    // Applying a node may destroy a building whose blast adds nodes: the
    // walk runs over a detached list, so that nothing is unlinked from a
    // list that changes under it.
    DelayedDamage* pending = TheDelayedDamage.head;
    TheDelayedDamage.head = nullptr;
    TheDelayedDamage.count = 0;
    DelayedDamage* survivors = nullptr;
    DelayedDamage** survivorsTail = &survivors;
    uint32_t surviving = 0;
    while (pending) {
        DelayedDamage* node = pending;
        pending = node->next;
        node->next = nullptr;
        node->delay -= seconds;
        if (node->delay < 0.0f) {
            ApplyDelayedDamage(*node);
            delete node;
        } else {
            *survivorsTail = node;
            survivorsTail = &node->next;
            ++surviving;
        }
    }
    // The survivors, in their order, go behind the nodes added meanwhile
    // (the newest).
    DelayedDamage** tail = &TheDelayedDamage.head;
    while (*tail) tail = &(*tail)->next;
    *tail = survivors;
    TheDelayedDamage.count += surviving;
}
