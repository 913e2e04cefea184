#include "FloatingTypes.h"

#include <cstdio>
#include <filesystem>

#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"
#include "platform/profile.h"

namespace level_objects {

namespace {

// The base set a type without a section of its own takes, as in the game.
constexpr const char* kBaseSetFallback = "Fisica_Sherman";
constexpr const char* kPartialSetKeys[] = {"plus1", "plus2", "plus3", "plus4", "plus5"};
constexpr DWORD kSetNameBuffer = 256;

// The class a set gives, or `current` when it gives none (or is missing).
int32_t ClassOfSet(const ConfigClass& root, const std::string& name, int32_t current) {
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        const ConfigClass* set = root.GetSubClass(i);
        if (set->GetName() != name) continue;
        const ConfigVariable* variable = set->FindVariable("Vehiculo");
        const ConfigValue* value = variable ? variable->GetValue(0) : nullptr;
        return value && value->kind == kConfigInteger ? value->intValue : current;
    }
    return current;
}

}  // namespace

bool ReadFloatingTypes(const std::string& sources, std::set<uint32_t>* types, std::string* error) {
    const std::string setsPath = sources + "/miscelanea/fisica.kfg";
    const std::string choicePath = sources + "/miscelanea/fisica2.kfg";
    types->clear();
    // Sources without physics sets float nothing: a barge on the water is
    // then refused like anything else.
    if (!std::filesystem::exists(setsPath)) return true;
    ConfigClass root;
    FILE* file = std::fopen(setsPath.c_str(), "r");
    const int parsed = file ? root.LoadStream(file, 0) : -1;
    if (file) std::fclose(file);
    if (parsed < 0) {
        if (error) *error = setsPath + ": can't read the physics sets";
        return false;
    }
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type) {
        const char* section = kVehicleTypeRows[type].name;
        char name[kSetNameBuffer];
        GetPrivateProfileStringA(section, "default", kBaseSetFallback, name, kSetNameBuffer, choicePath.c_str());
        int32_t vehicleClass = ClassOfSet(root, name, VehicleClassFixed);
        for (const char* key : kPartialSetKeys) {
            if (GetPrivateProfileStringA(section, key, "", name, kSetNameBuffer, choicePath.c_str()) == 0) continue;
            vehicleClass = ClassOfSet(root, name, vehicleClass);
        }
        if (vehicleClass == VehicleClassBarge) types->insert(type);
    }
    return true;
}

}  // namespace level_objects
