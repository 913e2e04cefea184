// Damage that a blast deals to map objects and vehicles after a delay: the
// wave reaches farther targets later. One program-wide list, newest first.
// The blast adds to it; the frame update counts the delays down and applies
// what is due.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/MathTypes.h"

struct MapObject;
struct VehicleEntry;

struct DelayedDamage {
    float delay = 0.0f;  // seconds left
    int32_t amount = 0;
    Vector3 point{};      // the target's position when the blast came
    Vector3 direction{};  // from the blast centre to the target
    MapObject* building = nullptr;
    VehicleEntry* entry = nullptr;
    DelayedDamage* next = nullptr;
};

extern LinkedList<DelayedDamage> TheDelayedDamage;

// A new node at the front of the list; nothing for an amount of 0 or less,
// which would heal the target.
void AddDelayedDamage(int32_t amount, float delay, MapObject* building, VehicleEntry* entry, const Vector3& point,
                      const Vector3& direction);
// Frees every node (level start).
void ClearDelayedDamage();
// Frees the nodes aimed at a target that is about to be deleted, so that no
// node outlives what it points at.
void ForgetDelayedDamage(const MapObject* building);
void ForgetDelayedDamage(const VehicleEntry* entry);
// Will age every delayed damage by the frame time and apply and free those
// whose delay has run out; once a frame while the game is not paused.
void UpdateDelayedDamage();
