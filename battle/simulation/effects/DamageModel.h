// How much damage shots and collisions do to vehicles and map objects. The
// shooter's physics set gives the damage figures, the struck type's damage
// block the factors and the armour.
#pragma once

#include <cstdint>

struct DamageBlock;
struct ShotRecord;
struct Vehicle;

// The shot's damage: the raw figure of its kind from the shooter's set (AP
// and HVAP less their loss over the distance flown, measured to where the
// shell was at the end of the previous frame), times the kind's factor of
// the block when there is one. It can be negative after a long flight.
float ShotDamage(const ShotRecord& shot, const DamageBlock* block);
// The damage to a map object of that class and index within the class: 0
// for an indestructible type, never below 0. *phShare is the shooter's
// "PorcentajePH" for a phosphorus shell, else 0.
float ObjectShotDamage(uint32_t objectClass, uint32_t index, const ShotRecord& shot, float* phShare);
// The damage to a vehicle struck on that side (0 front, 1 back, 2 and 3 the
// sides, 4 the top, 5 below), on the turret when the flag is set: the
// armour there (times 5000) is taken off but for HE and phosphorus, and
// phosphorus blinds the vehicle for 9 to 11.5 s. Never below 0.
float VehicleShotDamage(Vehicle& vehicle, const ShotRecord& shot, uint32_t side, uint32_t turret, float* phShare);
// The damage that the vehicle, driving into the map object of that class and
// index this frame, does to the object's collision reserve: 0 for an object
// that cannot be crushed, or whose resistance is above the vehicle type's
// threshold; else by the speed (and a tracked hull's turn) and the frame
// time.
float CollisionDamage(uint32_t objectClass, uint32_t index, Vehicle* vehicle);
// "Vida" and "Resistencia_Colision" of the type's damage block, 0 without
// one.
float GetObjectHealth(uint32_t objectClass, uint32_t index);
float GetObjectCollisionResistance(uint32_t objectClass, uint32_t index);
// The damage block bound to the map-object type of that class and index, or
// null (no definition, or no such type).
const DamageBlock* ObjectDamageBlock(uint32_t objectClass, uint32_t index);
