// Stand-in bodies until the object world lands.
#include "battle/simulation/objects/ObjectWorld.h"

#include "battle/simulation/vehicles/Vehicle.h"

ObjectWorld* TheObjectWorld = nullptr;
VehicleEntry* PlayerVehicleEntry = nullptr;

VehicleEntry::~VehicleEntry() { delete vehicle; }

ObjectWorld::ObjectWorld(TerrainGrid* terrain) : terrain(terrain) { PlayerVehicleEntry = nullptr; }

ObjectWorld::~ObjectWorld() = default;

void ObjectWorld::Clear() { added_.clear(); }

void ObjectWorld::Load(const char*, const char*) {}

VehicleEntry* ObjectWorld::FindVehicleEntry(int32_t) { return nullptr; }

void ObjectWorld::ResetVehicleAI() {}

VehicleEntry* ObjectWorld::AddVehicle(uint32_t, uint32_t type, int32_t number, float x, float y, float z,
                                      float heading) {
    auto entry = std::make_unique<VehicleEntry>();
    entry->vehicle = new Vehicle(type, number, x, y, z, heading);
    added_.push_back(std::move(entry));
    return added_.back().get();
}

MapObject* ObjectWorld::AddMapObject(uint32_t, float, float, float, float, float) { return nullptr; }

MapObject* ObjectWorld::RayPickMapObject(const Vector3&, Vector3, float* t, uint32_t, int32_t) {
    if (t) *t = 1.001f;
    return nullptr;
}

void ObjectWorld::Draw() {}

void ObjectWorld::Update() {}
