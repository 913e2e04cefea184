// What the battlefield tells the mission played on it. The simulation knows
// nothing of objectives, trigger zones or the editor: it reports here, at
// the point where a thing happens, so that whatever listens runs inside the
// sequence that caused it (a destroyed vehicle's objectives hear of it
// before its type's points are added). The mission installs its listener at
// the level start; a test may install a recorder of its own.
//
// Without a listener nothing hears the events, and the objects file's
// blocks of trigger zones and objectives are not read: the load stops there.
#pragma once

#include <cstdint>

class ObjectsFileCursor;
struct MapObject;
struct ObjectsFileSource;
struct Soldier;
struct Vector3;
struct Vehicle;
struct VehicleEntry;

class BattleEvents {
public:
    // The level objects file: its blocks of trigger zones and of objectives,
    // between the vehicles and the infantry. False when a block is cut or
    // malformed. The records a reader leaves out, and the one at which it
    // stops, are reported to the source, as the simulation's own are.
    virtual bool ReadTriggerZones(ObjectsFileCursor& file, ObjectsFileSource& source);
    virtual bool ReadObjectives(ObjectsFileCursor& file, ObjectsFileSource& source);
    // The object world is cleared or goes: the zones and objectives that
    // name its records go with it.
    virtual void OnWorldCleared() {}
    // The world's placement ids were normalised (every negative id is -1).
    virtual void OnIdsNormalised() {}

    // Every frame after a vehicle entry's update, while the simulation runs:
    // its vehicle stands at the position.
    virtual void OnVehicleUpdated(const Vector3& /*position*/, VehicleEntry* /*entry*/) {}
    // At the end of a vehicle's frame update, with the current objective
    // group: an Allied vehicle stands at the point...
    virtual void OnZoneReached(int32_t /*group*/, float /*x*/, float /*y*/, float /*z*/, const Vehicle* /*vehicle*/) {}
    // ... or a German one.
    virtual void OnDefendZoneEntered(int32_t /*group*/, float /*x*/, float /*y*/, float /*z*/) {}

    // A vehicle is destroyed: called once it is a wreck with its sounds
    // stopped, before its attached effects stop and its points are added
    // (the entry may be null for a vehicle outside the world)...
    virtual void OnVehicleDestroyed(const VehicleEntry* /*entry*/) {}
    // ... and after the points: the first objective aimed at the entry goes
    // (the wreck stays on the map).
    virtual void RemoveObjectiveTarget(const VehicleEntry* /*entry*/) {}
    // A map object is destroyed: after its debris, before its destroyed flag.
    virtual void OnMapObjectDestroyed(const MapObject* /*object*/) {}
    // The player's vehicle took the pick-up's supply; the pick-up is
    // destroyed next.
    virtual void OnSupplyTaken(const MapObject* /*object*/) {}

    // A record leaves the battlefield: nothing may keep pointing at it. A
    // vehicle entry still holds its vehicle here; a map object has left the
    // grid.
    virtual void OnRemoved(const VehicleEntry* /*entry*/) {}
    virtual void OnRemoved(const MapObject* /*object*/) {}
    virtual void OnRemoved(const Soldier* /*soldier*/) {}

protected:
    // Never deleted through the interface; trivial, so that a listener of
    // static storage still answers a record freed at the process's exit.
    ~BattleEvents() = default;
};

// The listener the events go to: the one installed, else one that hears
// nothing.
BattleEvents& TheBattleEvents();
// Installs the listener (null: none) and gives the one it replaces, so that
// a test can put it back. A listener must outlive its installation.
BattleEvents* InstallBattleEvents(BattleEvents* listener);
