// Loading the types' parameter sets: every top-level class of the physics
// definitions is one set, and the profile file names, per type, a base set
// and up to five partial sets layered over it.
#include <cstring>

#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "platform/profile.h"

namespace {

constexpr const char* kPhysicsDefinitionsPath = "miscelanea/fisica.kfg";
constexpr const char* kPhysicsChoicePath = "miscelanea/fisica2.kfg";
constexpr const char* kBaseSetFallback = "Fisica_Sherman";
constexpr const char* kPartialSetKeys[] = {"plus1", "plus2", "plus3", "plus4", "plus5"};
constexpr DWORD kSetNameBuffer = 256;

ConfigClass* FindPhysicsSetClass(const char* name) {
    const ConfigClass& root = TheVehicleCatalogue.physicsRoot;
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        ConfigClass* set = root.GetSubClass(i);
        if (set->GetName() == name) return set;
    }
    return nullptr;
}

void StoreKey(PhysicsSet& target, const PhysicsKey& key, const ConfigValue& value) {
    unsigned char* field = reinterpret_cast<unsigned char*>(&target) + key.offset;
    if (key.unit == PhysicsUnit::Integer) {
        std::memcpy(field, &value.intValue, sizeof(int32_t));
    } else {
        float stored = ConvertPhysicsValue(key.unit, value.floatValue);
        std::memcpy(field, &stored, sizeof(float));
    }
}

void ApplyNamedSet(PhysicsSet& target, const char* section, const char* key, const char* fallback,
                   const char* iniPath) {
    char name[kSetNameBuffer];
    GetPrivateProfileStringA(section, key, fallback, name, kSetNameBuffer, iniPath);
    ApplyPhysicsSet(target, name);
}

// Soldiers' shots carry the damage figures of type 0; their AP shot is
// type 0's soldier AP damage.
void FillDefaultShooterPhysics() {
    const PhysicsSet& first = TheVehicleCatalogue.types[0].physics;
    PhysicsSet& shooter = TheVehicleCatalogue.DefaultShooterPhysics;
    shooter = PhysicsSet{};
    shooter.DanyoAP = first.DanyoAPSoldado;
    shooter.DanyoAPSoldado = first.DanyoAPSoldado;
    shooter.DanyoGranada = first.DanyoGranada;
    shooter.decrementoAP = first.decrementoAP;
    shooter.DanyoHE = first.DanyoHE;
    shooter.DanyoPH = first.DanyoPH;
    shooter.DanyoAvion = first.DanyoAvion;
    shooter.PorcentajePH = first.PorcentajePH;
    shooter.DanyoHVAP = first.DanyoHVAP;
    shooter.decrementoHVAP = first.decrementoHVAP;
    shooter.DanyoMachinegun = first.DanyoMachinegun;
}

}  // namespace

int32_t ApplyPhysicsSet(PhysicsSet& target, const char* name) {
    const ConfigClass* set = name ? FindPhysicsSetClass(name) : nullptr;
    if (!set) return 0;
    for (const PhysicsKey& key : kPhysicsKeys) {
        const ConfigVariable* variable = set->FindVariable(key.name);
        // A variable written with an empty list has no value to take.
        const ConfigValue* value = variable ? variable->GetValue(0) : nullptr;
        if (value) StoreKey(target, key, *value);
    }
    return 1;
}

void LoadVehiclePhysicsFrom(const char* kfgPath, const char* iniPath) {
    ConfigClass& root = TheVehicleCatalogue.physicsRoot;
    root.Clear();
    // A syntax error keeps the sets before it; a missing file leaves none.
    root.LoadFile(kfgPath, 0);
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        PhysicsSet& physics = TheVehicleCatalogue.types[t].physics;
        physics = PhysicsSet{};
        const char* section = kVehicleTypeRows[t].name;
        ApplyNamedSet(physics, section, "default", kBaseSetFallback, iniPath);
        for (const char* key : kPartialSetKeys) ApplyNamedSet(physics, section, key, "", iniPath);
    }
    FillDefaultShooterPhysics();
    // The aircraft guns' shots take the air-strike type's damage figures.
    AirStrikeShooter().type = kAirStrikeVehicleType;
}

void LoadVehiclePhysics() { LoadVehiclePhysicsFrom(kPhysicsDefinitionsPath, kPhysicsChoicePath); }
