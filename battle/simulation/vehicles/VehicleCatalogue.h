// The 45 vehicle types: each type's name (its key in every data file), side
// and worth as a target, its parameter set and the bindings of its three
// models. Everything here is filled at start-up or at level load and only
// read afterwards.
#pragma once

#include <cstdint>

#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"

// Types with fixed roles elsewhere.
constexpr uint32_t kAirStrikeVehicleType = 34;

struct VehicleType {
    const char* name;
    int32_t side;
    // -1, 0, 5 or 10: what the type is worth to an AI gunner; 10 draws AP.
    int8_t targetValue;
    PhysicsSet physics;
    VehicleNodeBinding nodes;  // of the detailed model
};


struct VehicleCatalogueTables {
    VehicleType types[kVehicleTypeCount];
    VehicleNodeBinding lowDetailNodes[kVehicleTypeCount];
    VehicleNodeBinding wreckNodes[kVehicleTypeCount];
    // The set of shots that no vehicle fired (the soldiers'): the damage
    // figures of type 0, everything else 0.
    PhysicsSet DefaultShooterPhysics;
    // The parsed physics definitions: one top-level class per set.
    ConfigClass physicsRoot;
    ObjectSmokeNodes objectSmoke[kMapObjectTypeCount];
};

extern VehicleCatalogueTables TheVehicleCatalogue;

// Back to the program-start state: the names, sides and target values, every
// set zero, every binding empty, no definitions.
void ResetVehicleCatalogue();

// The type's record; the caller has checked type < kVehicleTypeCount.
inline VehicleType& GetVehicleType(uint32_t type) { return TheVehicleCatalogue.types[type]; }
inline const char* VehicleTypeName(uint32_t type) { return kVehicleTypeRows[type].name; }
