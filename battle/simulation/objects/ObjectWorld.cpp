// Stand-in bodies until the object world lands.
#include "battle/simulation/objects/ObjectWorld.h"

#include <cmath>

#include "battle/simulation/vehicles/ContactRecord.h"

ObjectWorld* TheObjectWorld = nullptr;
VehicleEntry* PlayerVehicleEntry = nullptr;
MapObject* BlastExcludedObject = nullptr;
VehicleEntry* BlastExcludedEntry = nullptr;

ObjectWorld::ObjectWorld(TerrainGrid* terrain) : terrain(terrain) { PlayerVehicleEntry = nullptr; }

ObjectWorld::~ObjectWorld() { Clear(); }

void ObjectWorld::Clear() {
    vehicleEntries.DeleteAll();
    mapObjects.DeleteAll();
    PlayerVehicleEntry = nullptr;
    BlastExcludedObject = nullptr;
    BlastExcludedEntry = nullptr;
}

void ObjectWorld::Load(const char*, const char*) {}

void ObjectWorld::Update() { vehicleEntries.Update(); }

void ObjectWorld::Draw() { vehicleEntries.Draw(); }

MapObject* ObjectWorld::AddMapObject(uint32_t objectId, float x, float y, float z, float directionX,
                                     float directionZ) {
    auto* object = new MapObject(objectId, x, y, z);
    const float length = std::sqrt(directionX * directionX + directionZ * directionZ);
    if (length > 0.0f) {
        float heading = std::acos(directionX / length);
        if (directionZ >= 0.0f) heading = 6.2831855f - heading;
        object->SetHeading(heading - 1.5707964f);
    }
    return mapObjects.InsertSorted(object);
}

VehicleEntry* ObjectWorld::AddVehicle(uint32_t key, uint32_t type, int32_t number, float x, float y, float z,
                                      float heading) {
    return vehicleEntries.Create(key, type, number, x, y, z, heading);
}

VehicleEntry* ObjectWorld::FindVehicleEntry(int32_t placementId) { return vehicleEntries.FindById(placementId); }

ContactRecord* ObjectWorld::FindContact(const OrientedBox& box, Vehicle* vehicle) {
    if (ContactRecord* contact = vehicleEntries.FirstContact(box, vehicle)) return contact;
    for (MapObject* object = mapObjects.head; object; object = object->next) {
        if (ContactRecord* contact = object->CollideWithVehicle(box, vehicle)) return contact;
    }
    return nullptr;
}

void ObjectWorld::ResetVehicleAI() {}
