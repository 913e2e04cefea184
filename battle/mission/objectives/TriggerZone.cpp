// Stand-in bodies until the trigger zones land.
#include "battle/mission/objectives/TriggerZone.h"

#include "battle/simulation/common/ObjectsFileCursor.h"

TriggerZoneList TheTriggerZones;

bool TriggerZoneList::Load(ObjectsFileCursor& file) {
    const uint32_t zones = file.ReadU32();
    if (file.Failed()) return false;
    if (zones == 0) return true;
    file.Fail("trigger zones: a block of " + std::to_string(zones) + " zones, which this build does not read");
    return false;
}

void TriggerZoneList::Clear() {}

void TriggerZoneList::NormaliseIds() {}

void TriggerZoneList::TestUnit(const Vector3&, VehicleEntry*) {}

void TriggerZoneList::RemoveUnit(const VehicleEntry*) {}

void TriggerZoneList::ForgetSpawnObject(const MapObject*) {}
