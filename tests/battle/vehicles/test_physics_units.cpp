// The units in which a physics set stores each of its keys: the angles that
// the file writes in degrees are kept in radians, the wheeled turn loss is
// scaled, and every other key is kept as written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/simulation/vehicles/PhysicsSet.h"
#include "vehicle_fixtures.h"

namespace {

using PhysicsUnits = vehicle_fixtures::BattleVehicleTest;

// Ties a key's text to the member that should hold it. The member pointer is a second route to the
// field, independent of the offset in kPhysicsKeys, so the test can set one against the other.
struct ConvertedKey {
    const char* key;
    float PhysicsSet::*field;
    double factor;
};

constexpr double kRadiansPerDegree = 0.017453292519943278;

// Every converted key, by name and field.
const ConvertedKey kConvertedKeys[] = {
    {"ErrorDisparoMin", &PhysicsSet::ErrorDisparoMin, kRadiansPerDegree},
    {"ErrorDisparoMax", &PhysicsSet::ErrorDisparoMax, kRadiansPerDegree},
    {"VelocidadRotacion", &PhysicsSet::VelocidadRotacion, kRadiansPerDegree},
    {"PerdidaPorcentajeRotacion", &PhysicsSet::PerdidaPorcentajeRotacion, 52.785927},
    {"AccelRotacionParado", &PhysicsSet::AccelRotacionParado, kRadiansPerDegree},
    {"AccelRotacion", &PhysicsSet::AccelRotacion, kRadiansPerDegree},
    {"FrenoRotacion", &PhysicsSet::FrenoRotacion, kRadiansPerDegree},
    {"VelocidadTorreta", &PhysicsSet::VelocidadTorreta, kRadiansPerDegree},
    {"VelocidadCanyon", &PhysicsSet::VelocidadCanyon, kRadiansPerDegree},
    {"Canyon_minelevation", &PhysicsSet::Canyon_minelevation, kRadiansPerDegree},
    {"Canyon_maxelevation", &PhysicsSet::Canyon_maxelevation, kRadiansPerDegree},
    {"Canyon_maxrotation", &PhysicsSet::Canyon_maxrotation, kRadiansPerDegree},
    {"MachineGun_minelevation", &PhysicsSet::MachineGun_minelevation, kRadiansPerDegree},
    {"MachineGun_maxelevation", &PhysicsSet::MachineGun_maxelevation, kRadiansPerDegree},
    {"MachineGun_maxrotation", &PhysicsSet::MachineGun_maxrotation, kRadiansPerDegree},
    {"maxSuspDetras", &PhysicsSet::maxSuspDetras, kRadiansPerDegree},
    {"maxSuspDelante", &PhysicsSet::maxSuspDelante, kRadiansPerDegree},
    {"maxSuspLateral", &PhysicsSet::maxSuspLateral, kRadiansPerDegree},
    {"SuspDisparo", &PhysicsSet::SuspDisparo, kRadiansPerDegree},
    {"SuspDisparoLateral", &PhysicsSet::SuspDisparoLateral, kRadiansPerDegree},
    {"InclinacionCaida", &PhysicsSet::InclinacionCaida, kRadiansPerDegree},
    {"MaximaPendiente", &PhysicsSet::MaximaPendiente, kRadiansPerDegree},
};

// The match is exact, case included. A null result means that the key is expected to be stored as
// written.
const ConvertedKey* Converted(const char* key) {
    for (const ConvertedKey& c : kConvertedKeys)
        if (std::strcmp(c.key, key) == 0) return &c;
    return nullptr;
}

// One set that writes every key, key i the value 10 + i (and "Vehiculo" 1):
// the 22 converted keys come back converted, all others as written.
TEST_F(PhysicsUnits, EachKeyIsStoredInItsOwnUnit) {
    // This pins the table's length, and the count at the end of the test pins how many keys
    // matched it. A misspelt name in the table would match no key and leave that count short of
    // 22.
    static_assert(sizeof kConvertedKeys / sizeof kConvertedKeys[0] == 22);
    std::string kfg = "clase Fisica_Sherman{\n";
    for (size_t i = 0; i < kPhysicsKeyCount; ++i) {
        // Each key gets a value of its own, so a value that lands in another key's field shows up:
        // key 1 writes 11, key 2 writes 12. Key 0 is "Vehiculo", which names the vehicle instead
        // of measuring something; written as 1, it brings the set to type 0, read below.
        const int written = i == 0 ? 1 : 10 + static_cast<int>(i);
        kfg += std::string(kPhysicsKeys[i].name) + "=" + std::to_string(written) + ";\n";
    }
    kfg += "}\n";
    LoadPhysics(kfg, "");
    const PhysicsSet& set = GetVehicleType(0).physics;
    EXPECT_EQ(set.Vehiculo, 1);
    uint32_t converted = 0;
    // Starts at 1 because key 0 does not follow the 10 + i rule and has been checked above.
    for (size_t i = 1; i < kPhysicsKeyCount; ++i) {
        const char* key = kPhysicsKeys[i].name;
        const double written = 10.0 + static_cast<double>(i);
        const ConvertedKey* c = Converted(key);
        float stored;
        // Reads the field through the key table's own offset. This holds only while every key
        // after the first is stored as a float.
        std::memcpy(&stored, reinterpret_cast<const unsigned char*>(&set) + kPhysicsKeys[i].offset, sizeof stored);
        if (c) {
            ++converted;
            // Both sides should be the same four bytes, so the comparison is exact. An offset that
            // pointed at another field would give a different number.
            EXPECT_EQ(stored, set.*(c->field)) << key << ": the key's own field";
            // The tolerance is one millionth of the expected value, enough for rounding to float:
            // 20 degrees should give about 0.349066, give or take 0.00000035.
            EXPECT_NEAR(stored, written * c->factor, written * c->factor * 1e-6) << key;
        } else {
            // Small whole numbers are exact in a float, so no tolerance is needed.
            EXPECT_EQ(stored, static_cast<float>(written)) << key << " as written";
        }
    }
    EXPECT_EQ(converted, 22u) << "every converted key is among the set's keys";
}

}  // namespace
