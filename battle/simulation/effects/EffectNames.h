// The particle systems that the program spawns by name: each base name with
// the indexes it is spawned with ("<base>_<n>"), or none ("<base>" as it
// stands). Spawning code takes its names from here, and the data files must
// define every one of them.
#pragma once

#include <cstdint>

// Shot carriers: the projectile is the carrier's first particle.
constexpr const char* kEffectShellAP = "Canon_Disparo";
constexpr const char* kEffectShellHE = "Canon_Disparo_HE";
constexpr const char* kEffectShellPH = "Canon_Disparo_PH";
constexpr const char* kEffectShellArtillery = "Canon_Disparo_AR";
constexpr const char* kEffectMachineGunBullet = "Metralleta_Disparo";
constexpr const char* kEffectAircraftBullet = "Avion_Disparo";
constexpr const char* kEffectSoldierShell = "Canon_Disparo_Soldado";
constexpr const char* kEffectGrenade = "Disparo_Granada";
// Muzzles.
constexpr const char* kEffectMuzzleFire = "Canon_Fuego";
constexpr const char* kEffectMuzzleSmoke = "Canon_Humo";
constexpr const char* kEffectMachineGunFire = "Metralleta_Fuego";
// Impacts on the ground and in the water.
constexpr const char* kEffectGroundImpact = "Impacto_tierra";
constexpr const char* kEffectGroundImpactHE = "Impacto_tierra_HE";
constexpr const char* kEffectGroundImpactPH = "Impacto_tierra_PH";
constexpr const char* kEffectGroundImpactBullet = "Impacto_tierra_bala";
constexpr const char* kEffectGroundImpactAircraft = "Impacto_tierra_avion";
constexpr const char* kEffectWaterImpact = "Impacto_agua";
constexpr const char* kEffectWaterImpactBullet = "Impacto_agua_bala";
// Buildings.
constexpr const char* kEffectChimneySmoke = "Humo_chimenea";
constexpr const char* kEffectBurningHouseSmoke = "Humo_fuego_casa";
// Dust of the tracks by ground kind, and exhausts.
constexpr const char* kEffectTrackDust = "Polvo_cadena";
constexpr const char* kEffectTrackDustWater = "Polvo_cadena_agua";
constexpr const char* kEffectTrackDustRough = "Polvo_cadena_abrupto";
constexpr const char* kEffectTrackDustGrassField = "Polvo_cadena_campotraves_hierba";
constexpr const char* kEffectTrackDustField = "Polvo_cadena_campotraves";
constexpr const char* kEffectExhaust = "Tubo_escape";
// Damage smoke of vehicles and soldiers.
constexpr const char* kEffectVehicleDamage1 = "Vehiculo_danyo1";
constexpr const char* kEffectVehicleDamage2 = "Vehiculo_danyo2";
constexpr const char* kEffectSoldierDamage1 = "Personaje_danyo1";
constexpr const char* kEffectSoldierDamage2 = "Personaje_danyo2";
// Pick-ups.
constexpr const char* kEffectPickupAmmunition = "Coge_municion";
constexpr const char* kEffectPickupFuel = "Coge_gasolina";
constexpr const char* kEffectPickupAmmunitionHE = "Coge_municion_HE";
constexpr const char* kEffectPickupAmmunitionPH = "Coge_municion_PH";
constexpr const char* kEffectPickupHealth = "Coge_vida";
constexpr const char* kEffectPickupAmmunitionHVAP = "Coge_municion_APHV";
constexpr const char* kEffectPickupAircraft = "Coge_Avion";
// Soldiers hit.
constexpr const char* kEffectSoldierBlood = "Soldado_sangre";

struct SpawnedEffectName {
    const char* base;
    int32_t firstIndex;  // 0 for none: the base name as it stands
    int32_t lastIndex;
    uint8_t shotCarrier;  // 1: carries a projectile as its first particle
};

constexpr SpawnedEffectName kSpawnedEffectNames[] = {
    {kEffectShellAP, 1, 1, 1},
    {kEffectShellHE, 1, 1, 1},
    {kEffectShellPH, 1, 1, 1},
    {kEffectShellArtillery, 1, 1, 1},
    {kEffectMachineGunBullet, 1, 1, 1},
    {kEffectAircraftBullet, 1, 1, 1},
    {kEffectSoldierShell, 1, 1, 1},
    {kEffectGrenade, 1, 1, 1},
    {kEffectMuzzleFire, 1, 2, 0},
    {kEffectMuzzleSmoke, 1, 2, 0},
    {kEffectMachineGunFire, 1, 5, 0},
    {kEffectGroundImpact, 1, 5, 0},
    {kEffectGroundImpactHE, 1, 5, 0},
    {kEffectGroundImpactPH, 1, 5, 0},
    {kEffectGroundImpactBullet, 1, 5, 0},
    {kEffectGroundImpactAircraft, 1, 5, 0},
    {kEffectWaterImpact, 1, 5, 0},
    {kEffectWaterImpactBullet, 1, 5, 0},
    {kEffectChimneySmoke, 0, 0, 0},
    {kEffectBurningHouseSmoke, 1, 3, 0},
    {kEffectTrackDust, 0, 0, 0},
    {kEffectTrackDustWater, 0, 0, 0},
    {kEffectTrackDustRough, 0, 0, 0},
    {kEffectTrackDustGrassField, 0, 0, 0},
    {kEffectTrackDustField, 0, 0, 0},
    {kEffectExhaust, 0, 0, 0},
    {kEffectVehicleDamage1, 1, 5, 0},
    {kEffectVehicleDamage2, 1, 5, 0},
    {kEffectSoldierDamage1, 1, 5, 0},
    {kEffectSoldierDamage2, 1, 5, 0},
    {kEffectPickupAmmunition, 1, 5, 0},
    {kEffectPickupFuel, 1, 5, 0},
    {kEffectPickupAmmunitionHE, 1, 5, 0},
    {kEffectPickupAmmunitionPH, 1, 5, 0},
    {kEffectPickupHealth, 1, 5, 0},
    {kEffectPickupAmmunitionHVAP, 1, 5, 0},
    {kEffectPickupAircraft, 1, 5, 0},
    {kEffectSoldierBlood, 1, 5, 0},
};
