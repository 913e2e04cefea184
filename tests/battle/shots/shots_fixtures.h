// The shot tests' battle: the moving-vehicle fixture's clean state (flat
// terrain at height 80, an empty object world, the fixture tank's models),
// the battle's sound bank on the manual audio device, fixture definitions
// (a shot carrier, every impact, fire and blood system, destruction
// definitions of the fixture tank and of three buildings), a building model
// with two smoke nodes, the shooter's damage figures, and helpers that fire
// a shot and read the spawned systems off the active effect list.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/Blast.h"
#include "battle/simulation/effects/DamageModel.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/effects/WarAmbience.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "battle/support/bank_audio.h"
#include "battle/support/definitions_text.h"
#include "battle/vehicles/motion_fixtures.h"
#include "platform/crt.h"

namespace shots_fixtures {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;

// The carrier every test fires: one particle, no spread, no fall.
constexpr const char* kCarrier = "Disparo_prueba";
constexpr float kShotSpeed = 7000.0f;  // units per second: 140 a 20 ms frame

// The three fixture buildings (class 1, indexes 0 to 2): a plain one, one
// whose destruction blasts, and an indestructible one.
constexpr uint32_t kPlainBuilding = 0;
constexpr uint32_t kBlastingBuilding = 1;
constexpr uint32_t kIndestructibleBuilding = 2;
constexpr float kBuildingLife = 5000.0f;
constexpr float kBuildingHalf = 100.0f;  // the box: x and z -100..100, y 0..300
constexpr float kBuildingHeight = 300.0f;

// The systems the impacts of these tests can spawn.
inline std::vector<std::string> SpawnedBases() {
    return {kEffectGroundImpact, kEffectGroundImpactHE, kEffectGroundImpactPH, kEffectGroundImpactBullet,
            kEffectGroundImpactAircraft, kEffectWaterImpact, kEffectWaterImpactBullet, kEffectSoldierBlood,
            "Impacto_metal", "Impacto_metal_HE", "Impacto_metal_PH", "Impacto_bala_metal", "Impacto_piedra",
            "Impacto_piedra_HE", "Impacto_bala_piedra", "Explosion_edificio", "Explosion_vehiculo"};
}

inline std::string SystemsText() {
    std::string text = std::string("clase ") + kCarrier +
                       "_1{Max_particles=1;Density=1000;Total_Time=20;Life_Initial=6000;Life_variation=0;"
                       "Radio=0;Expansive=0;Energy_lost=0;Energy=7000;Gravity=0;}\n";
    for (const std::string& base : SpawnedBases()) {
        // "Impacto_piedra" has three systems only: a group with empty entries.
        const int last = base == "Impacto_piedra" ? 3 : 5;
        for (int n = 1; n <= last; ++n) {
            text += "clase " + base + "_" + std::to_string(n) +
                    "{Max_particles=1;Density=1000;Total_Time=20;Life_Initial=5000;Life_variation=0;Radio=0;"
                    "Expansive=0;Energy=0;Energy_lost=0;Gravity=0;}\n";
        }
    }
    for (int n = 1; n <= 3; ++n) {
        text += std::string("clase ") + kEffectBurningHouseSmoke + "_" + std::to_string(n) +
                "{Max_particles=1;Density=1000;Total_Time=0;Life_Initial=5000;Life_variation=0;Radio=0;"
                "Expansive=0;Energy=0;Energy_lost=0;Gravity=0;loop=1;}\n";
    }
    return text;
}

// The fixture tank's destruction class: AP 1, HE 0.5 and so on, its
// samples and systems, with its "Vida" and any further keys.
inline std::string TankDebrisClass(const std::string& life, const std::string& more = "") {
    return "clase sherman{\n\tVida=" + life +
           "; AfectaMetralleta=0.5; AfectaAP=1; AfectaHE=1; AfectaPH=1; AfectaExpansiva=0.5; AfectaAvion=1;\n"
           "\tSample_Impacto_Metralla=26; Sample_Impacto_Obus=28; Sample_Explosion=29;\n"
           "\tSistema_Impacto_Metralla=Impacto_bala_metal; Sistema_Impacto_Obus_AP=Impacto_metal;\n"
           "\tSistema_Impacto_Obus_HE=Impacto_metal_HE; Sistema_Impacto_Obus_PH=Impacto_metal_PH;\n"
           "\tSistema_Explosion=Explosion_vehiculo;\n" +
           more + "}\n";
}

// The tank's class; buildings: distinct factors, so that a wrong factor
// shows.
inline std::string DebrisText() {
    return TankDebrisClass("20000") + R"(clase bigstable{
	Vida=5000; AfectaMetralleta=0.25; AfectaAP=0.5; AfectaHE=0.75; AfectaPH=0.4; AfectaExpansiva=0.8; AfectaAvion=0.6;
	Sample_Impacto_Metralla=30; Sample_Impacto_Obus=32; Sample_Explosion=33;
	Sistema_Impacto_Metralla=Impacto_bala_piedra; Sistema_Impacto_Obus_AP=Impacto_piedra;
	Sistema_Impacto_Obus_HE=Impacto_piedra_HE; Sistema_Impacto_Obus_PH=Impacto_piedra_HE;
	Sistema_Explosion=Explosion_edificio; Puntuacion=250;
}
clase caseron{
	Clone=bigstable;
	Radio_Expansiva=600; Danyo_Expansiva=2000; Energia_Expansiva=5000; Puntuacion=300;
}
clase church{
	Clone=bigstable;
	Vida=-1;
}
clase arbusto01{
	Clone=bigstable;
}
)";
}

// A bank of the battle's 70 samples, each a short run of its own number
// (the battle's real sounds take seconds to synthesise under the
// sanitizers), on the manual device.
class ShotAudio : public battle_support::BankAudio {
public:
    static constexpr uint32_t kSamples = 70;
    void Start() {
        static const std::vector<uint8_t> bytes = [] {
            std::vector<SoundBankSample> samples;
            for (uint32_t i = 0; i < kSamples; ++i)
                samples.push_back(Sample8(std::vector<int8_t>(256, static_cast<int8_t>(i))));
            return WriteSoundBank(samples).bytes;
        }();
        BankAudio::Start(bytes);
    }
};

inline int ParseInto(const std::string& source, ConfigClass& root) {
    return battle_support::ParseDefinitions(source, root);
}

// The fixture building: a box with two smoke nodes on its roof.
inline Model3dbDescription BuildingDescription() {
    Model3dbDescription d;
    d.materials.push_back(MakePlainMaterial("plain"));
    d.root = MakeBoxNode("casa", {-kBuildingHalf, 0, -kBuildingHalf}, {kBuildingHalf, kBuildingHeight, kBuildingHalf});
    d.root.children.push_back(motion_fixtures::PlacedBox("humo0001", 50, 300, 0, {2, 2, 2}));
    d.root.children.push_back(motion_fixtures::PlacedBox("humo0002", -50, 300, 0, {2, 2, 2}));
    return d;
}

// One system spawned on the active effect list.
struct Spawned {
    std::string name;
    Vector3 origin;
    Vector3 direction;
    uint8_t autoDelete;
};

inline float Distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class ShotsTest : public motion_fixtures::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        audio_.Start();
        ResetShotState();
        UseFlatTerrain(10);
        InstallTank();
        SetDamageFigures();
        ConfigClass systems, debris;
        ASSERT_GE(ParseInto(SystemsText(), systems), 0);
        ASSERT_GE(ParseInto(DebrisText(), debris), 0);
        BuildParticleSystems(TheEffectDefinitions.particleSystems, systems);
        BuildDebrisDefs(TheEffectDefinitions.debrisDefs, debris, TheEffectDefinitions.particleSystems);
        BindEffectDefinitions();
        ASSERT_NE(TheEffectDefinitions.vehicles[kTankType].damage, nullptr);
        Model* building = Own(BuildingDescription());
        ASSERT_NE(building, nullptr);
        for (uint32_t index : {kPlainBuilding, kBlastingBuilding, kIndestructibleBuilding}) {
            const uint32_t type = ObjectTypeIndex(MakeObjectId(MapObjectClassBuilding, index));
            ASSERT_NE(TheEffectDefinitions.objects[type].damage, nullptr) << type;
            TheTypeModels.objects[type].detailed = building;
            BindObjectSmokeNodes(building, type);
        }
    }

    void TearDown() override {
        RemoveAllActiveEffects();
        ResetShotState();
        audio_.Stop();
        MotionTest::TearDown();
    }

    static void ResetShotState() {
        TheLevelSoldiers.DeleteAll();
        TheBazookaMen.DeleteAll();
        ClearDelayedDamage();
        ResetWarAmbience();
        TheTypeModels.sea = nullptr;
        TheLevel.seaLevel = 0;
        ResetMissionState();
        crt::srand(1);
    }

    // DanyoAP 3000, decrementoAP 2, DanyoHE 2000, armour 0.3 base front and
    // 0.4 turret front; the soldiers' (default) set has its own figures.
    void SetDamageFigures() {
        for (uint32_t type = 0; type < kVehicleTypeCount; ++type) {
            PhysicsSet& s = GetVehicleType(type).physics;
            s.DanyoAP = 3000;
            s.decrementoAP = 2;
            s.DanyoHE = 2000;
            s.DanyoPH = 1000;
            s.PorcentajePH = 0.5f;
            s.DanyoHVAP = 3500;
            s.decrementoHVAP = 1;
            s.DanyoMachinegun = 20;
            s.DanyoAvion = 800;
            s.DanyoGranada = 600;
            s.ArmaduraBaseFrontal = 0.3f;
            s.ArmaduraBaseTras = 0.1f;
            s.ArmaduraBaseLateral = 0.2f;
            s.ArmaduraBaseSuperior = 0.05f;
            s.ArmaduraTorretaFrontal = 0.4f;
            s.ArmaduraTorretaTras = 0.15f;
            s.ArmaduraTorretaLateral = 0.25f;
            s.ArmaduraTorretaSuperior = 0.06f;
            s.Radio_Expansiva_AP = 200;
            s.Radio_Expansiva_HE = 400;
            s.Radio_Expansiva_PH = 300;
            s.Radio_Expansiva_HVAP = 150;
            s.Radio_Expansiva_Machinegun = 10;
            s.Radio_Expansiva_Avion = 350;
            s.Radio_Expansiva_Granada = 250;
        }
        PhysicsSet& d = TheVehicleCatalogue.DefaultShooterPhysics;
        d = PhysicsSet{};
        d.DanyoAP = 1500;
        d.decrementoAP = 2;
        d.DanyoHE = 2000;
        d.DanyoGranada = 600;
        d.DanyoMachinegun = 20;
    }

    // A building of the class-1 index at the ground point, its front toward -z.
    MapObject* AddBuilding(uint32_t index, float x, float z) {
        return world_->AddMapObject(MakeObjectId(MapObjectClassBuilding, index), x, kFlatHeight, z, 0.0f, 0.0f);
    }
    VehicleEntry* AddTank(float x, float z, float heading = 0.0f) {
        static uint32_t key = 1;
        return world_->AddVehicle(key++, kTankType, 0, x, 0.0f, z, heading);
    }

    // A shot of the kind from the point along the direction, on a listed
    // carrier: the carrier.
    ParticleEmitter* Fire(uint32_t kind, const Vector3& from, const Vector3& direction, Vehicle* shooter,
                          float speed = kShotSpeed) {
        auto* shot = new ShotRecord;
        shot->kind = kind;
        shot->origin = from;
        shot->position = from;
        shot->shooter = shooter;
        return SpawnEffect(kCarrier, 1, from, direction, nullptr, shot, speed);
    }

    static uint32_t ShotsInFlight() {
        uint32_t n = 0;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i)
            if (TheActiveEffects.slots[i]->shot) ++n;
        return n;
    }

    // Frames until no shot is in flight: the number of the frame that ended
    // the last one (1 for the first), or 0 when they still fly after max.
    static int FramesUntilImpact(int max = 200) {
        for (int frame = 1; frame <= max; ++frame) {
            UpdateActiveEffects(0);
            if (ShotsInFlight() == 0) return frame;
        }
        return 0;
    }

    // The named systems on the list (the carriers and unnamed ones left out).
    static std::vector<Spawned> SpawnedSystems() {
        std::vector<Spawned> found;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
            Effect* effect = TheActiveEffects.slots[i];
            if (effect->kind != EffectKindEmitter || effect->shot) continue;
            auto* emitter = static_cast<ParticleEmitter*>(effect);
            if (!emitter->definition) continue;
            found.push_back({emitter->definition->name, emitter->origin, emitter->direction, emitter->autoDelete});
        }
        return found;
    }
    static std::vector<std::string> SpawnedNames() {
        std::vector<std::string> names;
        for (const Spawned& s : SpawnedSystems()) names.push_back(s.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> Numbered(const std::string& base, int last = 5) {
        std::vector<std::string> names;
        for (int n = 1; n <= last; ++n) names.push_back(base + "_" + std::to_string(n));
        return names;
    }

    // The camera at the point, so that every sound there is heard whole.
    static void CameraAt(const Vector3& p) { SetViewMatrix(motion_fixtures::Translation(-p.x, -p.y, -p.z)); }

    // The samples playing now, in channel order.
    std::vector<int32_t> PlayingSamples() const { return audio_.PlayingSamples(); }

    static std::vector<const DelayedDamage*> DelayedNodes() {
        std::vector<const DelayedDamage*> nodes;
        for (const DelayedDamage* n = TheDelayedDamage.head; n; n = n->next) nodes.push_back(n);
        return nodes;
    }

    ShotAudio audio_;
};

}  // namespace shots_fixtures
