// Stand-in bodies until the vehicle entries land.
#include "battle/simulation/objects/VehicleEntry.h"

#include <vector>

#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/vehicles/ContactRecord.h"
#include "battle/simulation/vehicles/Vehicle.h"

VehicleEntry::VehicleEntry(uint32_t entryKey, uint32_t vehicleType, int32_t number, float x, float y, float z,
                           float heading)
    : key(entryKey), type(vehicleType) {
    vehicle = new Vehicle(vehicleType, number, x, y, z, heading);
    hullBox = vehicle->hullBox;
    UpdateBoxes();
}

VehicleEntry::~VehicleEntry() { delete vehicle; }

void VehicleEntry::UpdateBoxes() {
    if (!vehicle) return;
    Matrix4 world;
    vehicle->GetWorldMatrix(world);
    hullWorldBox = hullBox;
    TransformOrientedBox(&hullWorldBox, &world);
}

int32_t VehicleEntry::Update() {
    if (!vehicle) return 0;
    const int32_t remove = vehicle->Update();
    UpdateBoxes();
    return remove;
}

void VehicleEntry::Draw() {
    if (vehicle) vehicle->Draw();
}

uint32_t VehicleEntry::IsAheadOfFaces(const Vector2& point, const Vector2& direction) const {
    return IsAheadOfBoxFaces(hullWorldBox, point, direction);
}

ContactRecord* VehicleEntry::CollideWithVehicle(const OrientedBox& box, Vehicle* other) {
    if (!vehicle || other == vehicle) return nullptr;
    if (!OrientedBoxesOverlap(&box, &hullWorldBox)) return nullptr;
    auto* contact = new ContactRecord;
    contact->vehicleEntry = this;
    return contact;
}

VehicleEntry* VehicleEntryList::Create(uint32_t key, uint32_t type, int32_t number, float x, float y, float z,
                                       float heading) {
    return InsertSorted(new VehicleEntry(key, type, number, x, y, z, heading));
}

void VehicleEntryList::Update() {
    std::vector<VehicleEntry*> leaving;
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        if (entry->Update()) leaving.push_back(entry);
    }
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) Remove(*it);
}

void VehicleEntryList::Draw() {
    for (VehicleEntry* entry = head; entry; entry = entry->next) entry->Draw();
}

void VehicleEntryList::Remove(VehicleEntry* entry) { delete LinkedList::Remove(entry); }

VehicleEntry* VehicleEntryList::FindById(int32_t placementId) const {
    if (placementId == -1) return nullptr;
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        if (entry->vehicle && entry->vehicle->placementId == placementId) return entry;
    }
    return nullptr;
}

ContactRecord* VehicleEntryList::FirstContact(const OrientedBox& box, Vehicle* moving) const {
    for (VehicleEntry* entry = head; entry; entry = entry->next) {
        if (entry->vehicle == moving) continue;
        if (ContactRecord* contact = entry->CollideWithVehicle(box, moving)) return contact;
    }
    return nullptr;
}
