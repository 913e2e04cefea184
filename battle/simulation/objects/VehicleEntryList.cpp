// The operations on the list of vehicle entries and on one vehicle cell.
#include <cmath>
#include <vector>

#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/ObjectsFileSource.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

// Slightly past the segment's end, so that a hit at exactly 1.0 still passes the strict comparison
// in PickBySegment.
constexpr float kPickStart = 1.001f;

// The vehicle cells that hold this list's entries: those of the world the
// list belongs to; none for a list of its own.
std::vector<VehicleCell>* CellsOf(const VehicleEntryList* list) {
    ObjectWorld* world = TheObjectWorld;
    return world && &world->vehicleEntries == list ? &world->vehicleCells : nullptr;
}

}  // namespace

bool VehicleEntryList::Read(ObjectsFileCursor& file, ObjectsFileSource& source) {
    // Comes before the count is checked, so a refused count leaves the list empty and not with its
    // old entries.
    DeleteAll();
    const uint32_t total = file.ReadU32();
    if (!source.CountFits(file, total, kVehicleEntryMinimumSize, "the vehicle entries' count", "vehicle entries")) {
        return false;
    }
    for (uint32_t i = 0; i < total; ++i) {
        const std::string record = RecordName("vehicle entry", i, total);
        if (!source.Fits(file, kVehicleEntryMinimumSize, record)) return false;
        auto* entry = new VehicleEntry;
        // An entry joins the list only once it has been read whole; a failed one was never linked
        // and can simply be deleted below.
        if (entry->Read(file)) {
            InsertSorted(entry);
            continue;
        }
        // The vehicles read so far have registered links into fields that
        // may go with a later restart; none of this load's links is kept.
        ClearIdLinks();
        delete entry;
        source.Stop(record);
        return false;
    }
    return true;
}

VehicleEntry* VehicleEntryList::Create(uint32_t key, uint32_t vehicleType, int32_t number, float x, float y, float z,
                                       float heading) {
    // The list owns the new entry; the returned pointer is good until Remove or DeleteAll frees
    // it.
    auto* entry = new VehicleEntry(key, vehicleType, number, x, y, z, heading);
    InsertSorted(entry);
    return entry;
}

void VehicleEntryList::Draw() {
    for (VehicleEntry* entry = head; entry; entry = entry->next) entry->Draw();
}

void VehicleEntryList::Update() {
    // Collected first and removed after the walk, because Remove frees the entry and the loop
    // still needs its next pointer.
    std::vector<VehicleEntry*> leaving;
    for (VehicleEntry* entry = head; entry; entry = entry->next)
        if (entry->Update()) leaving.push_back(entry);
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) Remove(*it);
}

void VehicleEntryList::Remove(VehicleEntry* entry) {
    if (!entry) return;
    // Must precede Release, which clears the vehicle pointer by which the others recognise what to
    // forget.
    ForgetVehicle(entry);
    // An entry that is not in this list is not freed, though the list's vehicles have already
    // dropped their pointers to its vehicle.
    if (!LinkedList<VehicleEntry>::Remove(entry)) return;
    ForgetEntryGlobals(entry);
    // The cells were filled at the frame's start; a sweep before the next
    // fill must not meet the freed entry.
    if (std::vector<VehicleCell>* cells = CellsOf(this))
        for (VehicleCell& cell : *cells) std::erase(cell.entries, entry);
    entry->Release();
    delete entry;
}

void VehicleEntryList::ForgetVehicle(const VehicleEntry* gone) {
    for (VehicleEntry* entry = head; entry; entry = entry->next) entry->ForgetVehicle(gone);
}

void VehicleEntryList::NormaliseIds() {
    for (VehicleEntry* entry = head; entry; entry = entry->next) entry->NormaliseId();
}

VehicleEntry* VehicleEntryList::FindById(PlacementId id) const {
    // Any number of vehicles can carry this value after NormaliseId, so it identifies none of
    // them.
    if (id == kNoPlacementId) return nullptr;
    for (VehicleEntry* entry = head; entry; entry = entry->next)
        if (entry->vehicle && entry->vehicle->placementId == id) return entry;
    return nullptr;
}

VehicleEntry* VehicleEntryList::FindByVehicle(const Vehicle* vehicle) const {
    // Without this a null argument would match an entry that holds no vehicle.
    if (!vehicle) return nullptr;
    for (VehicleEntry* entry = head; entry; entry = entry->next)
        if (entry->vehicle == vehicle) return entry;
    return nullptr;
}

uint32_t VehicleEntryList::AnyAheadOfFaces(const Vector2& point, const Vector2& direction) const {
    for (VehicleEntry* entry = head; entry; entry = entry->next)
        if (entry->IsAheadOfFaces(point, direction)) return 1;
    return 0;
}

uint32_t VehicleEntryList::AnyCovering(const Vector2& point) const {
    for (VehicleEntry* entry = head; entry; entry = entry->next)
        if (entry->vehicle && PointInOrientedRect(point.x, point.y, &entry->groundRect)) return 1;
    return 0;
}

// Keeps the smallest fraction; of two equal hits the earlier in the list wins. When nothing is
// hit, t receives the starting value 1.001, so the returned pointer is what tells a hit from a
// miss.
VehicleEntry* VehicleEntryList::PickBySegment(const Vector3& origin, const Vector3& delta, float* t) const {
    float best = kPickStart;
    VehicleEntry* picked = nullptr;
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        const float hit = entry->SegmentHit(origin, delta);
        if (hit >= 0.0f && hit < best) {
            best = hit;
            picked = entry;
        }
    }
    *t = best;
    return picked;
}

VehicleEntry* VehicleEntryList::RayTestNearest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode,
                                               float* t, const Vehicle* skip) const {
    // Negative means nothing found yet, and is also what t receives on a miss. Distances of 40, 25
    // and 30 leave 25, with the node of that same entry; hitNode stays untouched when no entry is
    // hit.
    float best = -1.0f;
    VehicleEntry* nearest = nullptr;
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        if (skip && entry->vehicle == skip) continue;
        ModelNode* node = nullptr;
        float distance;
        if (!entry->RayTest(origin, direction, &node, &distance)) continue;
        if (best < 0.0f || distance < best) {
            best = distance;
            nearest = entry;
            if (hitNode) *hitNode = node;
        }
    }
    *t = best;
    return nearest;
}

// Returns the first touch in list order, not the nearest, and passes ownership of the record to
// the caller.
ContactRecord* VehicleEntryList::FirstContact(const OrientedBox& box, Vehicle* moving) const {
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        if (entry->vehicle == moving) continue;
        if (ContactRecord* contact = entry->CollideWithVehicle(box, moving)) return contact;
    }
    return nullptr;
}

// Nothing is damaged during this walk: each hit is queued, so no vehicle changes state and no
// entry leaves the list while it is being stepped through. Wrecks, the excluded entry and types
// without a damage block are passed over.
void VehicleEntryList::ApplyBlast(const BlastArguments& blast) const {
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        Vehicle* vehicle = entry->vehicle;
        if (!vehicle || entry == TheObjectWorldState.excludedEntry || vehicle->state == kVehicleWreckState) continue;
        const DamageBlock* definition = TheEffectDefinitions.vehicles[vehicle->type].damage;
        if (!definition) continue;
        const Vector3 position{vehicle->x, vehicle->y, vehicle->z};
        const float dx = position.x - blast.centre.x;
        const float dy = position.y - blast.centre.y;
        const float dz = position.z - blast.centre.z;
        const float distanceSquared = dx * dx + dy * dy + dz * dz;
        const int32_t damage = BlastDamage(*definition, distanceSquared, blast);
        if (damage <= 0) continue;
        // The delay grows with distance and reaches delayScale at the blast radius: at distance
        // 30, with a squared radius of 3600 and a scale of 2, it is 30 / 60 * 2 = 1.
        const float delay = std::sqrt(distanceSquared) / std::sqrt(blast.radiusSquared) * blast.delayScale;
        AddDelayedDamage(damage, delay, nullptr, entry, position, Vector3{dx, dy, dz});
    }
}

void VehicleEntryList::AddToCells(ObjectWorld& world) const {
    GridCellRange range;
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        if (!world.CellRangeOfRect(entry->groundRect, range)) return;
        // Both ends of the range are included: columns 2 to 3 on row 5 put the entry into two
        // cells. A sweep over several cells can therefore meet the same entry more than once.
        for (uint32_t row = range.z0; row <= range.z1; ++row)
            for (uint32_t column = range.x0; column <= range.x1; ++column)
                world.VehicleCellAt(column, row).entries.push_back(entry);
    }
}

void VehicleEntryList::DeleteAll() {
    // The cells hold plain pointers to the entries, so they are emptied before any entry is freed.
    if (std::vector<VehicleCell>* cells = CellsOf(this))
        for (VehicleCell& cell : *cells) cell.entries.clear();
    // Always takes the head, until the list is empty. ForgetVehicle is not called as in Remove,
    // since every vehicle in the list is going.
    while (VehicleEntry* entry = LinkedList<VehicleEntry>::Remove(head)) {
        ForgetEntryGlobals(entry);
        entry->Release();
        delete entry;
    }
}

float VehicleCell::SweepNearest(const OrientedRect& mover, const Vehicle* moving, Vehicle** blocking) const {
    float best = 1.0f;
    for (VehicleEntry* entry : entries) {
        float fraction;
        // The fraction is set only when the test returns 1, so the order of these two conditions
        // matters. As best starts at 1.0, a fraction of exactly 1.0 does not block.
        if (entry->SweepTest(mover, moving, &fraction) && fraction < best) {
            best = fraction;
            *blocking = entry->vehicle;
        }
    }
    return best;
}
