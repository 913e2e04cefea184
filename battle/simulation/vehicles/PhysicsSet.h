// A vehicle type's parameter set: 101 values read by key from the physics
// definition file, "Vehiculo" an integer and every other a float. The one key
// table below is shared by the loader, the lint of the definition files and
// the tests, so a key cannot be spelt two ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The class of a vehicle type, the value of "Vehiculo". Any other value is
// kept as read: such a type moves nothing, but the AI's steering still runs.
enum VehicleClass : int32_t {
    VehicleClassFixed = 0,
    VehicleClassTracked = 1,
    VehicleClassWheeled = 2,
    VehicleClassAircraft = 3,
    VehicleClassBarge = 4,
};

// Fields in key order; each is named by its key.
struct PhysicsSet {
    int32_t Vehiculo;
    float Masa, MaxVel, VelCrucero, Rozamiento;
    float TiempoRecarga, TiempoDisparo, TiempoRecargaCambio, TiempoRecargaMetralla, TiempoRecargaMachineGun;
    float Distvista1, Distvista2, Distvista3, Distvista4;
    float ErrorDisparoMin, ErrorDisparoMax;
    float AtacaMetralleta;
    float AccelPotencia, FrenoPotencia, Potencia, PotenciaBack, PotenciaPerdidaGiro, MaxPotenciaPerdidaGiro;
    float VelocidadRotacion, MaxPorcentajeRotacion, PerdidaPorcentajeRotacion, MaximaPerdidaPorcentajeRotacion;
    float AccelRotacionParado, AccelRotacion, FrenoRotacion, AccRotacionInstantanea, VelRotInstantanea;
    float VelocidadTorreta, VelocidadCanyon, Canyon_minelevation, Canyon_maxelevation, Canyon_maxrotation;
    float Canyon_intrusion, Canyon_intrusionvel;
    float MachineGun_minelevation, MachineGun_maxelevation, MachineGun_maxrotation, MachineGun_intrusion,
        MachineGun_intrusionvel;
    float Metralla_intrusion, Metralla_intrusionvel;
    float FuerzaRepulsion, RozamientoRepulsion;
    float maxSuspDetras, maxSuspDelante, maxSuspLateral, velSuspLat, velSuspFron, AccSuspLat, AccSuspFron;
    float rebSuspLateral, rebSuspFrontal, rebSuspSensposLat, rebSuspSensvelLat, rebSuspSensposFron, rebSuspSensvelFron;
    float accSuspFuerza, giroSuspFuerza, pendSuspFuerzaFrontal, pendSuspFuerzaLateral;
    float SuspDisparo, SuspDisparoLateral;
    float VelDisparoAP, VelDisparoHE, VelDisparoPH, VelDisparoHVAP;
    float DanyoAP, DanyoAPSoldado, DanyoGranada, decrementoAP, DanyoHE, DanyoPH, DanyoAvion, PorcentajePH;
    float DanyoHVAP, decrementoHVAP, DanyoMachinegun, DanyoColision, UmbralColision;
    float Radio_Expansiva_AP, Radio_Expansiva_HE, Radio_Expansiva_PH, Radio_Expansiva_HVAP,
        Radio_Expansiva_Machinegun, Radio_Expansiva_Avion, Radio_Expansiva_Granada;
    float ArmaduraBaseFrontal, ArmaduraBaseTras, ArmaduraBaseLateral, ArmaduraBaseSuperior;
    float ArmaduraTorretaFrontal, ArmaduraTorretaTras, ArmaduraTorretaLateral, ArmaduraTorretaSuperior;
    float InclinacionCaida, MaximaPendiente;
};

constexpr size_t kPhysicsKeyCount = 101;
static_assert(sizeof(PhysicsSet) == kPhysicsKeyCount * 4, "101 packed 32-bit fields");

// How a key's value is stored. The factors are single-precision, as every
// figure derived from them is.
enum class PhysicsUnit : uint8_t {
    Integer,  // "Vehiculo": the value's integer
    Plain,    // the value's float as written
    Degrees,  // written in degrees, stored in radians
    TurnLoss, // "PerdidaPorcentajeRotacion": stored times kTurnLossFactor
};

constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kTurnLossFactor = 52.785927f;

struct PhysicsKey {
    const char* name;
    size_t offset;  // of the field in PhysicsSet
    PhysicsUnit unit;
};

#define KORVALE_PHYSICS_KEY(field, unit) {#field, offsetof(PhysicsSet, field), PhysicsUnit::unit}
inline constexpr PhysicsKey kPhysicsKeys[kPhysicsKeyCount] = {
    KORVALE_PHYSICS_KEY(Vehiculo, Integer),
    KORVALE_PHYSICS_KEY(Masa, Plain),
    KORVALE_PHYSICS_KEY(MaxVel, Plain),
    KORVALE_PHYSICS_KEY(VelCrucero, Plain),
    KORVALE_PHYSICS_KEY(Rozamiento, Plain),
    KORVALE_PHYSICS_KEY(TiempoRecarga, Plain),
    KORVALE_PHYSICS_KEY(TiempoDisparo, Plain),
    KORVALE_PHYSICS_KEY(TiempoRecargaCambio, Plain),
    KORVALE_PHYSICS_KEY(TiempoRecargaMetralla, Plain),
    KORVALE_PHYSICS_KEY(TiempoRecargaMachineGun, Plain),
    KORVALE_PHYSICS_KEY(Distvista1, Plain),
    KORVALE_PHYSICS_KEY(Distvista2, Plain),
    KORVALE_PHYSICS_KEY(Distvista3, Plain),
    KORVALE_PHYSICS_KEY(Distvista4, Plain),
    KORVALE_PHYSICS_KEY(ErrorDisparoMin, Degrees),
    KORVALE_PHYSICS_KEY(ErrorDisparoMax, Degrees),
    KORVALE_PHYSICS_KEY(AtacaMetralleta, Plain),
    KORVALE_PHYSICS_KEY(AccelPotencia, Plain),
    KORVALE_PHYSICS_KEY(FrenoPotencia, Plain),
    KORVALE_PHYSICS_KEY(Potencia, Plain),
    KORVALE_PHYSICS_KEY(PotenciaBack, Plain),
    KORVALE_PHYSICS_KEY(PotenciaPerdidaGiro, Plain),
    KORVALE_PHYSICS_KEY(MaxPotenciaPerdidaGiro, Plain),
    KORVALE_PHYSICS_KEY(VelocidadRotacion, Degrees),
    KORVALE_PHYSICS_KEY(MaxPorcentajeRotacion, Plain),
    KORVALE_PHYSICS_KEY(PerdidaPorcentajeRotacion, TurnLoss),
    KORVALE_PHYSICS_KEY(MaximaPerdidaPorcentajeRotacion, Plain),
    KORVALE_PHYSICS_KEY(AccelRotacionParado, Degrees),
    KORVALE_PHYSICS_KEY(AccelRotacion, Degrees),
    KORVALE_PHYSICS_KEY(FrenoRotacion, Degrees),
    KORVALE_PHYSICS_KEY(AccRotacionInstantanea, Plain),
    KORVALE_PHYSICS_KEY(VelRotInstantanea, Plain),
    KORVALE_PHYSICS_KEY(VelocidadTorreta, Degrees),
    KORVALE_PHYSICS_KEY(VelocidadCanyon, Degrees),
    KORVALE_PHYSICS_KEY(Canyon_minelevation, Degrees),
    KORVALE_PHYSICS_KEY(Canyon_maxelevation, Degrees),
    KORVALE_PHYSICS_KEY(Canyon_maxrotation, Degrees),
    KORVALE_PHYSICS_KEY(Canyon_intrusion, Plain),
    KORVALE_PHYSICS_KEY(Canyon_intrusionvel, Plain),
    KORVALE_PHYSICS_KEY(MachineGun_minelevation, Degrees),
    KORVALE_PHYSICS_KEY(MachineGun_maxelevation, Degrees),
    KORVALE_PHYSICS_KEY(MachineGun_maxrotation, Degrees),
    KORVALE_PHYSICS_KEY(MachineGun_intrusion, Plain),
    KORVALE_PHYSICS_KEY(MachineGun_intrusionvel, Plain),
    KORVALE_PHYSICS_KEY(Metralla_intrusion, Plain),
    KORVALE_PHYSICS_KEY(Metralla_intrusionvel, Plain),
    KORVALE_PHYSICS_KEY(FuerzaRepulsion, Plain),
    KORVALE_PHYSICS_KEY(RozamientoRepulsion, Plain),
    KORVALE_PHYSICS_KEY(maxSuspDetras, Degrees),
    KORVALE_PHYSICS_KEY(maxSuspDelante, Degrees),
    KORVALE_PHYSICS_KEY(maxSuspLateral, Degrees),
    KORVALE_PHYSICS_KEY(velSuspLat, Plain),
    KORVALE_PHYSICS_KEY(velSuspFron, Plain),
    KORVALE_PHYSICS_KEY(AccSuspLat, Plain),
    KORVALE_PHYSICS_KEY(AccSuspFron, Plain),
    KORVALE_PHYSICS_KEY(rebSuspLateral, Plain),
    KORVALE_PHYSICS_KEY(rebSuspFrontal, Plain),
    KORVALE_PHYSICS_KEY(rebSuspSensposLat, Plain),
    KORVALE_PHYSICS_KEY(rebSuspSensvelLat, Plain),
    KORVALE_PHYSICS_KEY(rebSuspSensposFron, Plain),
    KORVALE_PHYSICS_KEY(rebSuspSensvelFron, Plain),
    KORVALE_PHYSICS_KEY(accSuspFuerza, Plain),
    KORVALE_PHYSICS_KEY(giroSuspFuerza, Plain),
    KORVALE_PHYSICS_KEY(pendSuspFuerzaFrontal, Plain),
    KORVALE_PHYSICS_KEY(pendSuspFuerzaLateral, Plain),
    KORVALE_PHYSICS_KEY(SuspDisparo, Degrees),
    KORVALE_PHYSICS_KEY(SuspDisparoLateral, Degrees),
    KORVALE_PHYSICS_KEY(VelDisparoAP, Plain),
    KORVALE_PHYSICS_KEY(VelDisparoHE, Plain),
    KORVALE_PHYSICS_KEY(VelDisparoPH, Plain),
    KORVALE_PHYSICS_KEY(VelDisparoHVAP, Plain),
    KORVALE_PHYSICS_KEY(DanyoAP, Plain),
    KORVALE_PHYSICS_KEY(DanyoAPSoldado, Plain),
    KORVALE_PHYSICS_KEY(DanyoGranada, Plain),
    KORVALE_PHYSICS_KEY(decrementoAP, Plain),
    KORVALE_PHYSICS_KEY(DanyoHE, Plain),
    KORVALE_PHYSICS_KEY(DanyoPH, Plain),
    KORVALE_PHYSICS_KEY(DanyoAvion, Plain),
    KORVALE_PHYSICS_KEY(PorcentajePH, Plain),
    KORVALE_PHYSICS_KEY(DanyoHVAP, Plain),
    KORVALE_PHYSICS_KEY(decrementoHVAP, Plain),
    KORVALE_PHYSICS_KEY(DanyoMachinegun, Plain),
    KORVALE_PHYSICS_KEY(DanyoColision, Plain),
    KORVALE_PHYSICS_KEY(UmbralColision, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_AP, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_HE, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_PH, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_HVAP, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_Machinegun, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_Avion, Plain),
    KORVALE_PHYSICS_KEY(Radio_Expansiva_Granada, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraBaseFrontal, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraBaseTras, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraBaseLateral, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraBaseSuperior, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraTorretaFrontal, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraTorretaTras, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraTorretaLateral, Plain),
    KORVALE_PHYSICS_KEY(ArmaduraTorretaSuperior, Plain),
    KORVALE_PHYSICS_KEY(InclinacionCaida, Degrees),
    KORVALE_PHYSICS_KEY(MaximaPendiente, Degrees),
};
#undef KORVALE_PHYSICS_KEY

// The index of the key of exactly that name (case included) in
// kPhysicsKeys, or -1.
inline int FindPhysicsKey(std::string_view name) {
    for (size_t i = 0; i < kPhysicsKeyCount; ++i)
        if (name == kPhysicsKeys[i].name) return static_cast<int>(i);
    return -1;
}

// A float key's value as stored, from the value the file wrote.
constexpr float ConvertPhysicsValue(PhysicsUnit unit, float written) {
    switch (unit) {
    case PhysicsUnit::Degrees: return written * kDegreesToRadians;
    case PhysicsUnit::TurnLoss: return written * kTurnLossFactor;
    case PhysicsUnit::Integer:
    case PhysicsUnit::Plain: break;
    }
    return written;
}

// --- Loading (PhysicsSet.cpp, in the battle library) ---

// Parses "miscelanea/fisica.kfg" and gives every type its sets as
// "miscelanea/fisica2.kfg" names them; once, at start-up. Nothing is
// reported: a type whose sets are missing keeps all zeros.
void LoadVehiclePhysics();
// The same from the two given paths.
void LoadVehiclePhysicsFrom(const char* kfgPath, const char* iniPath);

// Copies the keys that the set of exactly that name defines into target,
// with their unit conversions; 1, or 0 (nothing copied) when no top-level
// class of the definitions bears the name.
int32_t ApplyPhysicsSet(PhysicsSet& target, const char* name);
