// The type table and the physics sets: names, sides and target values, the
// layering of base and partial sets, the unit conversions and the shooter
// set of soldiers' shots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "battle/simulation/vehicles/PhysicsSet.h"
#include "vehicle_fixtures.h"

namespace {

using vehicle_fixtures::BattleVehicleTest;
using VehicleCatalogue = BattleVehicleTest;

// The expected fixed columns of one vehicle type. These are set without any physics file, and a
// catalogue reset keeps them.
struct TypeRow {
    const char* name;
    int32_t side;
    int8_t target;
};

// The position in the array is the type number, which other tests here use directly: 0 is Sherman,
// 6 US Ambulance, 34 thunderbolt and 44 the last. The names also serve as section names in the
// profile, so their spaces matter.
const TypeRow kExpectedTypes[45] = {
    {"Sherman", 0, 10},
    {"ShermanB", 0, 10},
    {"panzerVpanther", 1, 10},
    {"USHalfTrack", 0, 5},
    {"hanomagSdkfz251", 1, 5},
    {"hanomagSdkfz251x2", 1, 5},
    {"US Ambulance", 0, -1},
    {"US Truck", 0, 0},
    {"US Jeep", 0, 0},
    {"US Jeep Assault", 0, 0},
    {"Sturmgeschutz 1 sin", 1, 10},
    {"Sturmgeschutz 2 sin", 1, 10},
    {"Sturmgeschutz 3 sin", 1, 10},
    {"Sturmgeschutz 1 ARMOR", 1, 10},
    {"Sturmgeschutz 2 ARMOR", 1, 10},
    {"Sturmgeschutz 3 ARMOR", 1, 10},
    {"Pzkpfw IV Amarillo sin", 1, 10},
    {"Pzkpfw IV Azul sin", 1, 10},
    {"Pzkpfw IV Verde sin", 1, 10},
    {"Pzkpfw IV Gris sin", 1, 10},
    {"Pzkpfw IV Amarillo ARMOR", 1, 10},
    {"Pzkpfw IV Azul ARMOR", 1, 10},
    {"Pzkpfw IV Verde ARMOR", 1, 10},
    {"Pzkpfw IV Gris ARMOR", 1, 10},
    {"KubelWagen1", 1, 0},
    {"KubelWagen2", 1, 0},
    {"OpelBlitz1", 1, 0},
    {"OpelBlitz2", 1, 0},
    {"GermanAmbulance", 1, -1},
    {"M40c", 0, 5},
    {"m26 pershing", 0, 10},
    {"german75mm", 1, 5},
    {"german88mm", 1, 5},
    {"Hummel", 1, 10},
    {"thunderbolt", 2, -1},
    {"tigerx1", 1, 10},
    {"tigerx2", 1, 10},
    {"tigerx3", 1, 10},
    {"tigerx4", 1, 10},
    {"barge", 0, -1},
    {"german75mmbunker", 1, 0},
    {"german88mmbunker", 1, 0},
    {"panzerVpantherX2", 1, 10},
    {"panzerVpantherX3", 1, 10},
    {"hanomagSdkfz251x3 cannon75", 1, 10},
};

// kVehicleTypeCount sets the loop's length while the expected table has 45 rows. The two have to
// stay equal, or the loop would read past the rows or leave some unchecked.
TEST_F(VehicleCatalogue, TheTypeTableHoldsEveryNameSideAndTargetValue) {
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        const VehicleType& type = GetVehicleType(t);
        EXPECT_STREQ(type.name, kExpectedTypes[t].name) << t;
        EXPECT_STREQ(VehicleTypeName(t), kExpectedTypes[t].name) << t;
        EXPECT_EQ(type.side, kExpectedTypes[t].side) << t;
        EXPECT_EQ(type.targetValue, kExpectedTypes[t].target) << t;
    }
}

TEST_F(VehicleCatalogue, TheKeyTableNamesEveryFieldOnceInFieldOrder) {
    for (size_t i = 0; i < kPhysicsKeyCount; ++i) {
        // Each field is 4 bytes wide and the keys follow the order of the structure without holes,
        // so key i lies at byte i * 4. FieldOf below depends on these offsets.
        EXPECT_EQ(kPhysicsKeys[i].offset, i * 4) << kPhysicsKeys[i].name;
        // Looking a name up must lead back to its own row. If two rows had the same name, the
        // lookup would return one index for both and one of them would fail.
        EXPECT_EQ(FindPhysicsKey(kPhysicsKeys[i].name), static_cast<int>(i));
    }
    EXPECT_EQ(FindPhysicsKey("masa"), -1);  // names are exact
    // A longer name that begins with a valid key, here MaxVel, must not match it.
    EXPECT_EQ(FindPhysicsKey("MaxVelo"), -1);
}

// --- Layering -------------------------------------------------------------

// Sets whose four probed keys tell them apart: Masa, MaxVel, Potencia,
// Rozamiento.
const char* const kLayeredSets =
    "clase Fisica_Sherman{\nMasa=1;\nMaxVel=2;\nPotencia=3;\nRozamiento=4;\n}\n"
    "clase A{\nMasa=10;\nMaxVel=20;\nPotencia=30;\n}\n"
    "clase B{\nMaxVel=21;\n}\n"
    "clase C{\nPotencia=32;\n}\n"
    "clase D{\nRozamiento=0.5;\n}\n";

// A is read, then a statement that stops the parse, then B.
const char* const kBrokenAfterA =
    "clase A{\nMasa=10;\nMaxVel=20;\nPotencia=30;\n}\n"
    "this is no statement;\n"
    "clase B{\nMaxVel=21;\n}\n";

// One row holds the two input texts and the four values that Sherman, type 0, must end up with.
// The four keys are enough to tell which of the sets were applied and in which order.
struct LayeringCase {
    const char* what;
    const char* kfg;  // null: no definitions file
    const char* ini;  // null: no profile file
    float masa, maxVel, potencia, rozamiento;
};

// Sets are laid over zeros in the order default, plus1 and so on, each writing just the keys it
// defines. With A, C and D, Potencia goes from 30 to 32 and Rozamiento from 0 to 0.5, while Masa
// stays 10. Fisica_Sherman steps in when the section is absent, not when a section names an empty
// or unknown set: that leaves zeros.
const LayeringCase kLayeringCases[] = {
    {"default=A gives A's keys", kLayeredSets, "[Sherman]\ndefault=A\n", 10, 20, 30, 0},
    {"plus1 overrides what B defines", kLayeredSets, "[Sherman]\ndefault=A\nplus1=B\n", 10, 21, 30, 0},
    {"a missing plus3 changes nothing, plus4 and plus5 still apply", kLayeredSets,
     "[Sherman]\ndefault=A\nplus3=Missing\nplus4=C\nplus5=D\n", 10, 20, 32, 0.5f},
    {"a missing section takes Fisica_Sherman", kLayeredSets, "[Other]\ndefault=A\n", 1, 2, 3, 4},
    {"a missing profile file takes Fisica_Sherman", kLayeredSets, nullptr, 1, 2, 3, 4},
    {"an empty default applies nothing", kLayeredSets, "[Sherman]\ndefault=\n", 0, 0, 0, 0},
    {"sections and keys in any case", kLayeredSets, "[sherman]\nDEFAULT=A\n", 10, 20, 30, 0},
    {"a value is taken whole, comment included", kLayeredSets, "[Sherman]\ndefault=A ;x\n", 0, 0, 0, 0},
    {"set names are case-sensitive", kLayeredSets, "[Sherman]\ndefault=a\n", 0, 0, 0, 0},
    {"no definitions file leaves every set zero", nullptr, "[Sherman]\ndefault=A\n", 0, 0, 0, 0},
    {"a syntax error keeps the sets before it", kBrokenAfterA, "[Sherman]\ndefault=A\nplus1=B\n", 10, 20, 30, 0},
};

TEST_F(VehicleCatalogue, BaseAndPartialSetsLayerAsTheProfileNamesThem) {
    for (const LayeringCase& c : kLayeringCases) {
        SCOPED_TRACE(c.what);
        // Resetting drops the sets parsed for the row before, so a row with no definitions or a
        // broken text cannot pass by means of older sets.
        ResetVehicleCatalogue();
        LoadPhysics(c.kfg ? c.kfg : "", c.ini ? c.ini : "");
        const PhysicsSet& sherman = GetVehicleType(0).physics;
        // The values are small whole numbers or 0.5, which a float holds exactly, so plain
        // equality is enough.
        EXPECT_EQ(sherman.Masa, c.masa);
        EXPECT_EQ(sherman.MaxVel, c.maxVel);
        EXPECT_EQ(sherman.Potencia, c.potencia);
        EXPECT_EQ(sherman.Rozamiento, c.rozamiento);
    }
}

TEST_F(VehicleCatalogue, EveryTypeReadsTheSectionOfItsOwnName) {
    // Both section names contain spaces and must be matched as a whole. Type 6 gets A and then D,
    // so Masa is 10 and Rozamiento 0.5. Type 44 gets C alone, and its Masa stays 0 instead of
    // taking the 1 of Fisica_Sherman.
    LoadPhysics(kLayeredSets, "[US Ambulance]\ndefault=A\nplus1=D\n[hanomagSdkfz251x3 cannon75]\ndefault=C\n");
    EXPECT_EQ(GetVehicleType(6).physics.Masa, 10);
    EXPECT_EQ(GetVehicleType(6).physics.Rozamiento, 0.5f);
    EXPECT_EQ(GetVehicleType(44).physics.Potencia, 32);
    EXPECT_EQ(GetVehicleType(44).physics.Masa, 0);
    // The others have no section: the fallback set.
    EXPECT_EQ(GetVehicleType(5).physics.Masa, 1);
}

TEST_F(VehicleCatalogue, ApplyPhysicsSetReportsWhetherTheSetExists) {
    // The sets must be loaded first, because ApplyPhysicsSet looks its name up among those already
    // parsed.
    LoadPhysics(kLayeredSets, "");
    PhysicsSet target{};
    // 99 occurs in none of the sets, so it shows whether a call wrote to Masa. B defines MaxVel
    // alone and must leave it.
    target.Masa = 99;
    EXPECT_EQ(ApplyPhysicsSet(target, "Missing"), 0);
    EXPECT_EQ(target.Masa, 99);
    EXPECT_EQ(ApplyPhysicsSet(target, "B"), 1);
    EXPECT_EQ(target.Masa, 99);  // keys the set does not define stay
    EXPECT_EQ(target.MaxVel, 21);
    // A null name is answered like an unknown one, with 0.
    EXPECT_EQ(ApplyPhysicsSet(target, nullptr), 0);
}

// The second profile names B, which sets MaxVel alone. If the first load's values were kept, Masa
// would still be 10 and Rozamiento 0.5.
TEST_F(VehicleCatalogue, ASecondLoadStartsEveryTypeFromZero) {
    LoadPhysics(kLayeredSets, "[Sherman]\ndefault=A\nplus1=D\n");
    LoadPhysics(kLayeredSets, "[Sherman]\ndefault=B\n");
    EXPECT_EQ(GetVehicleType(0).physics.Masa, 0);
    EXPECT_EQ(GetVehicleType(0).physics.Rozamiento, 0);
    EXPECT_EQ(GetVehicleType(0).physics.MaxVel, 21);
}

// --- Conversions ------------------------------------------------------------

struct ConversionCase {
    const char* statement;  // in set "Probe", over a base set with Masa=5
    const char* key;
    float expected;
};

// Angles are written in degrees and stored in radians: 30 becomes 30 * pi / 180, about 0.5236.
// Text that is no number is stored as 0, while an unknown key or an empty list stores nothing and
// leaves the base value 5. A list gives its first element; [8,7] proves this, since the 5 from
// [5,7] equals the base value.
const ConversionCase kConversionCases[] = {
    {"VelocidadTorreta=30;", "VelocidadTorreta", 0.52359879f},
    {"AccelRotacion=57;", "AccelRotacion", 0.994837642f},
    {"PerdidaPorcentajeRotacion=1;", "PerdidaPorcentajeRotacion", 52.785927f},
    {"MaximaPendiente=30;", "MaximaPendiente", 0.52359879f},
    {"Masa=abc;", "Masa", 0.0f},
    {"Masa = 30;", "Masa", 5.0f},  // the name is "Masa ": no key
    {"Masa=[];", "Masa", 5.0f},
    {"Masa=[5,7];", "Masa", 5.0f},
    {"Masa=[8,7];", "Masa", 8.0f},
    {"Masa=12;", "Masa", 12.0f},
    {"MaxVel=40;", "MaxVel", 40.0f},  // no unit: as written
};

// Reads a field by its key name, as a float. The key must be in the table, because the index is
// used unchecked and -1 would read before its start. Vehiculo is an integer, so the tests read
// that field directly.
float FieldOf(const PhysicsSet& set, const char* key) {
    const int index = FindPhysicsKey(key);
    float value;
    // Copying the bytes is the well-defined way to read a float at a computed offset.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&set) + kPhysicsKeys[index].offset, sizeof value);
    return value;
}

TEST_F(VehicleCatalogue, EveryKeyIsStoredWithItsUnitConversion) {
    for (const ConversionCase& c : kConversionCases) {
        SCOPED_TRACE(c.statement);
        ResetVehicleCatalogue();
        // Base is applied before Probe, so a Masa of 5 means the statement stored nothing and a 0
        // means it stored zero. Without the base set the two could not be told apart.
        LoadPhysics(std::string("clase Base{\nMasa=5;\n}\nclase Probe{\n") + c.statement + "\n}\n",
                    "[Sherman]\ndefault=Base\nplus1=Probe\n");
        EXPECT_EQ(FieldOf(GetVehicleType(0).physics, c.key), c.expected);
    }
}

// The fraction is cut off toward zero: 1.7 gives 1, and -1.5 gives -1 where rounding down would
// give -2. A word gives 0.
TEST_F(VehicleCatalogue, TheClassIsTheIntegerOfItsValue) {
    const struct {
        const char* value;
        int32_t expected;
    } cases[] = {{"1.7", 1}, {"2", 2}, {"-1.5", -1}, {"7", 7}, {"tracked", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ResetVehicleCatalogue();
        // No section is given, so type 0 takes its value from Fisica_Sherman, the fallback set.
        LoadPhysics(std::string("clase Fisica_Sherman{\nVehiculo=") + c.value + ";\n}\n", "");
        EXPECT_EQ(GetVehicleType(0).physics.Vehiculo, c.expected);
    }
}

// --- The shooter set ----------------------------------------------------

TEST_F(VehicleCatalogue, TheShooterSetTakesTypeZerosDamageFiguresOnly) {
    // Every key of type 0 distinct: key i holds i + 1.
    std::string kfg = "clase Fisica_Sherman{\n";
    // The numbering starts at 1 so that no key holds 0. A zero in the shooter set then means that
    // the key was not copied.
    for (size_t i = 0; i < kPhysicsKeyCount; ++i)
        kfg += std::string(kPhysicsKeys[i].name) + "=" + std::to_string(i + 1) + ";\n";
    kfg += "}\n";
    LoadPhysics(kfg, "");
    const PhysicsSet& first = GetVehicleType(0).physics;
    const PhysicsSet& shooter = TheVehicleCatalogue.DefaultShooterPhysics;
    const char* const copied[] = {"DanyoAPSoldado", "DanyoGranada", "decrementoAP",  "DanyoHE",         "DanyoPH",
                                  "DanyoAvion",     "PorcentajePH", "DanyoHVAP",     "decrementoHVAP", "DanyoMachinegun"};
    // The shooter's DanyoAP comes from DanyoAPSoldado and not from type 0's own DanyoAP. This is
    // the one figure that changes its name on the way; DanyoAPSoldado is also copied under its own
    // name.
    EXPECT_EQ(shooter.DanyoAP, first.DanyoAPSoldado);
    for (size_t i = 0; i < kPhysicsKeyCount; ++i) {
        const char* key = kPhysicsKeys[i].name;
        // DanyoAP starts out as copied because it is not in the list, which holds the keys that
        // keep their names.
        bool isCopied = std::strcmp(key, "DanyoAP") == 0;
        for (const char* name : copied) isCopied = isCopied || std::strcmp(key, name) == 0;
        if (isCopied) {
            EXPECT_NE(FieldOf(shooter, key), 0.0f) << key;
            // Comparing DanyoAP with the same key of type 0 would fail, since its value has
            // another source. It was checked against that source above.
            if (std::strcmp(key, "DanyoAP") != 0) {
                EXPECT_EQ(FieldOf(shooter, key), FieldOf(first, key)) << key;
            }
        } else if (i == 0) {
            // Key 0 is the integer field, so it is compared as an integer and not through FieldOf.
            EXPECT_EQ(shooter.Vehiculo, 0);
        } else {
            EXPECT_EQ(FieldOf(shooter, key), 0.0f) << key;
        }
    }
}

// The loaded value is confirmed first, so the zero after the reset is known to come from the
// reset.
TEST_F(VehicleCatalogue, ResetKeepsTheFixedColumnsAndClearsTheRest) {
    LoadPhysics(kLayeredSets, "");
    ASSERT_EQ(GetVehicleType(0).physics.Masa, 1);
    ResetVehicleCatalogue();
    EXPECT_EQ(GetVehicleType(0).physics.Masa, 0);
    // The parsed sets go as well as the values, so the definitions have to be loaded again before
    // a set can be applied by name.
    EXPECT_EQ(TheVehicleCatalogue.physicsRoot.GetSubClassCount(), 0);
    EXPECT_STREQ(GetVehicleType(34).name, "thunderbolt");
    EXPECT_EQ(GetVehicleType(34).side, SideNeither);
}

}  // namespace
