// The mission rules of the level objects file: the zones, the objectives and
// the infantry (items 5 to 7) after a fixed writer-made prefix that holds a
// building with id 100, a pick-up with id 110 and the vehicles with ids 0
// (the player's) and 50, loaded by the object world on a small terrain; then
// the zones test each vehicle at a few points, the marker query and the
// completion hooks run, and the world is cleared. Nothing may crash, leak
// or trip a sanitizer.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ObjectsFileWriter.h"
#include "battle/mission/level/MissionEvents.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/support/fixture_terrain.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainGrid.h"

namespace {

struct Fixture {
    RandomGenerator random{1};
    TerrainGrid terrain{nullptr, 0};
    std::vector<uint8_t> prefix;

    Fixture() {
        InstallMissionEvents();
        TheRandomGenerator = &random;
        TheDisplay.frame_time = 20;
        battle_support::BuildFlatCore(terrain, 50, 4);
        BattleTerrain = &terrain;
        ObjectsFileDescription d;
        d.mapObjects.resize(2);
        d.mapObjects[0].objectId = 1u << 16;
        d.mapObjects[0].placementId = 100;
        d.mapObjects[0].x = 300.0f;
        d.mapObjects[1].objectId = 5u << 16 | 1u;
        d.mapObjects[1].placementId = 110;
        d.mapObjects[1].z = -300.0f;
        d.vehicles.resize(2);
        d.vehicles[0].vehicle.type = 0;
        d.vehicles[0].vehicle.placementId = 0;
        d.vehicles[1].vehicle.type = 2;
        d.vehicles[1].vehicle.placementId = 50;
        d.vehicles[1].vehicle.x = 500.0f;
        d.extension = ObjectsFileExtension{};
        const ObjectsFileBytes whole = WriteObjectsFile(d);
        prefix.assign(whole.bytes.begin(), whole.bytes.begin() + long(whole.Offset("zones.count")));
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void RunRules(ObjectWorld& world) {
    TheObjectWorldState.playerEntry = world.FindVehicleEntry(0);
    const Vector3 points[] = {{0, 400, 0}, {500, 400, 0}, {-1200, 400, 800}, {1e9f, 0, -1e9f}};
    for (int32_t group : {0, 1, 31}) {
        TheMissionState.currentGroup = group;
        for (VehicleEntry* entry = world.vehicleEntries.head; entry; entry = entry->next) {
            for (const Vector3& p : points) {
                TheTriggerZones.TestUnit(p, entry);
                TheObjectives.OnZoneReached(group, p.x, p.y, p.z, entry->vehicle);
                TheObjectives.OnDefendZoneEntered(group, p.x, p.y, p.z);
            }
        }
        int32_t marker = 0;
        TheObjectives.FindNearestOpen(group, 0.0f, 400.0f, 0.0f, &marker);
        TheObjectives.CountOpen(group);
        TheObjectives.GetGroupKind(group);
    }
    if (VehicleEntry* german = world.FindVehicleEntry(50)) {
        TheObjectives.OnVehicleDestroyed(german);
        RemoveObjectiveTarget(german);
    }
    TheObjectives.OnMapObjectDestroyed(world.FindMapObject(100));
    TheObjectives.OnSupplyTaken(world.FindMapObject(110));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& fixture = TheFixture();
    auto* world = new ObjectWorld(&fixture.terrain);
    TheObjectWorld = world;
    std::vector<uint8_t> bytes = fixture.prefix;
    bytes.insert(bytes.end(), data, data + size);
    const size_t length = bytes.size();
    bytes.push_back(0);
    FILE* file = fmemopen(bytes.data(), length, "rb");
    world->LoadStreams(file, "fuzz.dat", nullptr, nullptr);
    if (file) std::fclose(file);
    RunRules(*world);
    world->Clear();
    delete world;
    TheObjectWorld = nullptr;
    TheObjectives.failed = 0;
    ResetObjectWorldState();
    ResetMissionState();
    ClearIdLinks();
    ClearDelayedDamage();
    RemoveAllActiveEffects();
    return 0;
}
