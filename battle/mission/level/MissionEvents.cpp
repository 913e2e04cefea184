/*
 * Passes what the simulation reports through the BattleEvents interface on to the trigger zones,
 * the objectives and the mission editor. A single listener without state of its own does this:
 * each override hands its arguments to the global that keeps the data. Loading, clearing and
 * removal travel the same road, so those globals hear of a vehicle, map object or soldier that
 * goes and can drop their pointers to it.
 */
#include "battle/mission/level/MissionEvents.h"

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/common/BattleEvents.h"

namespace {

class MissionEvents final : public BattleEvents {
public:
    bool ReadTriggerZones(ObjectsFileCursor& file, ObjectsFileSource& source) override {
        return TheTriggerZones.Load(file, source);
    }
    bool ReadObjectives(ObjectsFileCursor& file, ObjectsFileSource& source) override {
        return TheObjectives.Load(file, source);
    }
    void OnWorldCleared() override {
        TheTriggerZones.Clear();
        TheObjectives.Clear();
    }
    void OnIdsNormalised() override { TheTriggerZones.NormaliseIds(); }

    void OnVehicleUpdated(const Vector3& position, VehicleEntry* entry) override {
        TheTriggerZones.TestUnit(position, entry);
    }
    void OnZoneReached(int32_t group, float x, float y, float z, const Vehicle* vehicle) override {
        TheObjectives.OnZoneReached(group, x, y, z, vehicle);
    }
    void OnDefendZoneEntered(int32_t group, float x, float y, float z) override {
        TheObjectives.OnDefendZoneEntered(group, x, y, z);
    }

    void OnVehicleDestroyed(const VehicleEntry* entry) override { TheObjectives.OnVehicleDestroyed(entry); }
    // The leading :: reaches the free function. Without it the name would find this member again
    // and the call would never end.
    void RemoveObjectiveTarget(const VehicleEntry* entry) override { ::RemoveObjectiveTarget(entry); }
    void OnMapObjectDestroyed(const MapObject* object) override { TheObjectives.OnMapObjectDestroyed(object); }
    void OnSupplyTaken(const MapObject* object) override { TheObjectives.OnSupplyTaken(object); }

    // The editor first: its selection may name the entry's vehicle.
    void OnRemoved(const VehicleEntry* entry) override {
        EditorForget(entry);
        TheObjectives.ForgetTarget(entry);
        TheTriggerZones.RemoveUnit(entry);
    }
    void OnRemoved(const MapObject* object) override {
        EditorForget(object);
        TheObjectives.ForgetTarget(object);
        TheTriggerZones.ForgetSpawnObject(object);
    }
    void OnRemoved(const Soldier* soldier) override { EditorForget(soldier); }
};

// Lives as long as the process, so the pointer given to InstallBattleEvents stays valid and nobody
// has to release it.
MissionEvents TheMissionEvents;

}  // namespace

void InstallMissionEvents() { InstallBattleEvents(&TheMissionEvents); }
