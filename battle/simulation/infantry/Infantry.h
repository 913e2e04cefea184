// The battle's soldiers: the level's infantry, the bazooka men that map
// objects send out of trigger zones, and a transport's passengers.
//
// Stand-in until the infantry lands: every list stays empty, and the
// infantry loader reads only an empty block.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/MathTypes.h"

class ObjectsFileCursor;
struct MapObject;
struct Vehicle;

// Will hold the soldier's state, animation, position, target and path.
struct Soldier {
    uint32_t key = 0;
    Soldier* next = nullptr;
};

struct SoldierList : LinkedList<Soldier> {
    // Will delete every soldier and read the infantry block. The stand-in
    // reads the marker 0, or the marker 0xFFFFFFFF with a count of 0; any
    // other block fails the cursor (not read).
    bool Load(ObjectsFileCursor& file);
    // Will draw a transport's passengers along its door path.
    void DrawPassengers(Vehicle& transport);
};

// The level's infantry and the soldiers spawned from map objects.
extern SoldierList TheLevelSoldiers;
extern SoldierList TheBazookaMen;

// The program's flag that lets soldiers walk and vehicles set off trigger
// zones: 1 in play.
extern uint32_t SimulationSwitch;

// Will make a soldier at the position (walking when walk is not 0, else a
// bazooka man running to the target), owned by the object, at the head of
// the list. The stand-in makes none and returns null.
Soldier* SpawnSoldier(SoldierList& list, const Vector3& position, int32_t walk, const Vector3& target,
                      MapObject* owner);
// Will delete every bazooka man that a trigger zone spawned (level start).
void ClearBazookaMen();
// Will put every soldier of the level's infantry back on its path.
void RestartSoldierPaths();
// Will update (and draw) every soldier of the level's infantry, deleting
// those whose update ends them; once a frame.
void UpdateSoldiers();
// Will draw and update every bazooka man, deleting those whose update ends
// them; once a frame.
void UpdateBazookaMen();
