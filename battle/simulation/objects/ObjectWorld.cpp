// Stand-in bodies until the object world lands.
#include "battle/simulation/objects/ObjectWorld.h"

ObjectWorld* TheObjectWorld = nullptr;
VehicleEntry* PlayerVehicleEntry = nullptr;

ObjectWorld::ObjectWorld(TerrainGrid* terrain) : terrain(terrain) { PlayerVehicleEntry = nullptr; }

ObjectWorld::~ObjectWorld() = default;

void ObjectWorld::Clear() {}

void ObjectWorld::Load(const char*, const char*) {}

VehicleEntry* ObjectWorld::FindVehicleEntry(int32_t) { return nullptr; }

void ObjectWorld::ResetVehicleAI() {}
