#include "battle/simulation/objects/DelayedDamage.h"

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

// Stand-in until the damage model's update lands: it will age every delayed
// damage by the frame time and apply and free those whose delay has run out.
void UpdateDelayedDamage() {}
