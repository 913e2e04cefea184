/*
 * Holds the one catalogue of vehicle types and resets it in place, copying the fixed columns from
 * kVehicleTypeRows and emptying the rest.
 */
#include "battle/simulation/vehicles/VehicleCatalogue.h"

// Must stay defined above catalogueStart: objects in one source file are constructed in order of
// definition, and that constructor writes into this one.
VehicleCatalogueTables TheVehicleCatalogue;

namespace {

// Fills the fixed columns before anything runs, so that the table reads
// right from program start.
struct CatalogueStart {
    CatalogueStart() { ResetVehicleCatalogue(); }
} catalogueStart;

}  // namespace

void ResetVehicleCatalogue() {
    VehicleCatalogueTables& catalogue = TheVehicleCatalogue;
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        VehicleType& type = catalogue.types[t];
        // Only the pointer is copied, so the name shares the row's text.
        type.name = kVehicleTypeRows[t].name;
        type.side = kVehicleTypeRows[t].side;
        type.targetValue = kVehicleTypeRows[t].targetValue;
        type.physics = PhysicsSet{};
        type.nodes = VehicleNodeBinding{};
        catalogue.lowDetailNodes[t] = VehicleNodeBinding{};
        catalogue.wreckNodes[t] = VehicleNodeBinding{};
    }
    catalogue.DefaultShooterPhysics = PhysicsSet{};
    catalogue.physicsRoot.Clear();
    for (ObjectSmokeNodes& smoke : catalogue.objectSmoke) smoke = ObjectSmokeNodes{};
}
