// The weapon and damage tests' battle: the shot tests' state (flat ground
// at 80, an empty object world, the battle's samples on the manual device,
// the impact and explosion systems and the buildings), with a combat tank
// that has every part these tests reach ("cm" tilted in the hull, a machine
// gun on the hull front, a propeller, a coaxial gun) and variants that
// lack them, a wreck model with its "cacho", the firing and smoke systems,
// and the tank's destruction figures: "Vida" 1000, "Puntuacion" 150.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/shots/shots_fixtures.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/effects/EffectNames.h"

namespace combat_fixtures {

using motion_fixtures::NearVector;
using motion_fixtures::PlacedBox;
using motion_fixtures::TankOptions;
using shots_fixtures::Spawned;

constexpr float kLife = 1000.0f;
constexpr int32_t kPoints = 150;
constexpr int32_t kExplosionSample = 29;
constexpr float kBlastRadius = 600.0f;
constexpr float kCentreTilt = 0.5f;  // "cm" pitched about x, so that its up axis leans
constexpr float kCentreHeight = 30.0f;
// The types that fire artillery whatever shell is chosen.
constexpr uint32_t kFieldGunA = 29;
constexpr uint32_t kFieldGunB = 33;
constexpr uint32_t kIndestructibleType = 1;  // "ShermanB" with "Vida" -1

struct CombatOptions {
    bool gun = true;
    bool centre = true;
    bool machineGun = true;
};

inline Model3dbDescription CombatTankDescription(const CombatOptions& options = {}) {
    TankOptions tank;
    tank.turret = options.gun;
    Model3dbDescription d = motion_fixtures::TankDescription(tank);
    if (options.gun) {
        // The coaxial gun rides on the turret (root > base > torreta).
        d.root.children[0].children[0].children.push_back(PlacedBox("metralleta", 30, 0, -60, {2, 2, 2}));
    }
    if (options.centre) {
        Model3dbNode cm = PlacedBox("cm", 0, kCentreHeight, 0, {2, 2, 2});
        RotateMatrixX(cm.local, kCentreTilt);
        d.root.children.push_back(cm);
    }
    if (options.machineGun) {
        Model3dbNode mount = PlacedBox("machinegunsoporte", 60, 60, -200, {4, 4, 4});
        Model3dbNode base = PlacedBox("machinegunbase", 0, 0, 0, {3, 3, 3});
        base.children.push_back(PlacedBox("machinegun", 0, 0, -30, {1, 1, 1}));
        mount.children.push_back(base);
        d.root.children.push_back(mount);
    }
    d.root.children.push_back(PlacedBox("helice", 0, 30, 255, {10, 10, 2}));
    return d;
}

inline Model3dbDescription WreckDescription() { return vehicle_fixtures::NamedNodes({"cacho", "torreta"}); }

// The systems that the weapons and the damage smoke spawn.
inline std::string CombatSystemsText() {
    std::vector<std::string> names = {"Canon_Disparo_1", "Canon_Disparo_HE_1", "Canon_Disparo_PH_1",
                                      "Canon_Disparo_AR_1", "Metralleta_Disparo_1"};
    std::string text;
    for (const std::string& name : names) {
        text += "clase " + name +
                "{Max_particles=1;Density=1000;Total_Time=20;Life_Initial=6000;Life_variation=0;Radio=0;"
                "Expansive=0;Energy_lost=0;Energy=7000;Gravity=0;}\n";
    }
    std::vector<std::string> flashes;
    for (int n = 1; n <= 2; ++n) {
        flashes.push_back(std::string(kEffectMuzzleFire) + "_" + std::to_string(n));
        flashes.push_back(std::string(kEffectMuzzleSmoke) + "_" + std::to_string(n));
    }
    for (int n = 1; n <= 5; ++n) flashes.push_back(std::string(kEffectMachineGunFire) + "_" + std::to_string(n));
    for (const std::string& name : flashes) {
        text += "clase " + name +
                "{Max_particles=1;Density=1000;Total_Time=20;Life_Initial=200;Life_variation=0;Radio=0;"
                "Expansive=0;Energy=0;Energy_lost=0;Gravity=0;}\n";
    }
    for (const char* base : {kEffectVehicleDamage1, kEffectVehicleDamage2, kEffectSoldierDamage1,
                             kEffectSoldierDamage2}) {
        for (int n = 1; n <= 5; ++n) {
            text += std::string("clase ") + base + "_" + std::to_string(n) +
                    "{Max_particles=20;Density=50;Total_Time=0;Life_Initial=400;Life_variation=0;Radio=0;"
                    "Expansive=0;Energy=0;Energy_lost=0;Gravity=0;}\n";
        }
    }
    return text;
}

// Newest first: these classes hide the shot tests' own "sherman", with a
// life a few shells take and a blast and points of its own.
inline std::string CombatDebrisText() {
    return shots_fixtures::TankDebrisClass(
               "1000", "\tRadio_Expansiva=600; Danyo_Expansiva=3000; Energia_Expansiva=2000; Puntuacion=150;\n") +
           R"(clase shermanb{
	Clone=sherman;
	Vida=-1;
}
)";
}

class CombatTest : public shots_fixtures::ShotsTest {
protected:
    void SetUp() override {
        ShotsTest::SetUp();
        ConfigClass systems, debris;
        ASSERT_GE(shots_fixtures::ParseInto(CombatSystemsText(), systems), 0);
        ASSERT_GE(shots_fixtures::ParseInto(CombatDebrisText(), debris), 0);
        BuildParticleSystems(TheEffectDefinitions.particleSystems, systems);
        BuildDebrisDefs(TheEffectDefinitions.debrisDefs, debris, TheEffectDefinitions.particleSystems);
        BindEffectDefinitions();
        ASSERT_EQ(TheEffectDefinitions.vehicles[motion_fixtures::kTankType].damage->vida, kLife);
        InstallCombatTank(motion_fixtures::kTankType);
        TheBattleSettings.difficulty = 1;
    }

    // The combat tank's three models for the type, and the weapon figures.
    void InstallCombatTank(uint32_t type, const CombatOptions& options = {}) {
        Model* detailed = Own(CombatTankDescription(options));
        Model* low = Own(CombatTankDescription(options));
        Model* wreck = Own(WreckDescription());
        ASSERT_TRUE(detailed && low && wreck);
        InstallModels(type, detailed, low, wreck);
        PhysicsSet& p = Physics(type);
        p.TiempoRecarga = 1.0f;
        p.TiempoDisparo = 2.0f;
        p.TiempoRecargaMachineGun = 0.1f;
        p.Canyon_intrusion = 10.0f;
        p.Canyon_intrusionvel = 10.0f;  // 0.2 a 20 ms frame
        p.MachineGun_intrusion = 3.0f;
        p.MachineGun_intrusionvel = 30.0f;
        p.Metralla_intrusionvel = 100.0f;
        p.SuspDisparo = 0.05f;
        p.SuspDisparoLateral = 0.04f;
        p.maxSuspDelante = 0.03f;
        p.maxSuspDetras = 0.1f;
        p.maxSuspLateral = 0.02f;
        p.VelDisparoAP = 1000.0f;
        p.VelDisparoHE = 1100.0f;
        p.VelDisparoPH = 1200.0f;
        p.VelDisparoHVAP = 1300.0f;
    }

    // A tank with an entry in the object world (the entry owns it).
    Vehicle& AddCombatTank(float x, float z, VehicleEntry** entry = nullptr, uint32_t type = motion_fixtures::kTankType) {
        static uint32_t key = 1000;
        VehicleEntry* e = world_->AddVehicle(key++, type, 0, x, 0.0f, z, 0.0f);
        if (entry) *entry = e;
        return *e->vehicle;
    }

    // A vehicle 200 high, its model from -50 to 150 about its origin at
    // y 100, of the health: what the water's depth is measured against.
    Vehicle& MakeWadingVehicle(float health) {
        Vehicle& v = MakeVehicle();
        v.modelBounds.min_y = -50.0f;
        v.modelBounds.max_y = 150.0f;
        v.y = 100.0f;
        v.health = health;
        return v;
    }

    // The carriers on the list (the effects with a shot).
    static std::vector<ParticleEmitter*> Carriers() {
        std::vector<ParticleEmitter*> found;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
            Effect* effect = TheActiveEffects.slots[i];
            if (effect->shot) found.push_back(static_cast<ParticleEmitter*>(effect));
        }
        return found;
    }
    static uint32_t CountKind(uint32_t kind) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i)
            if (TheActiveEffects.slots[i]->kind == kind) ++n;
        return n;
    }
    static uint32_t CountNamed(const std::string& name) {
        uint32_t n = 0;
        for (const Spawned& s : SpawnedSystems())
            if (s.name == name) ++n;
        return n;
    }
    // The samples heard since the last call; every channel silent afterwards.
    std::vector<int32_t> Heard() {
        std::vector<int32_t> samples = PlayingSamples();
        shots_fixtures::ShotAudio::StopAll();
        return samples;
    }
    static bool Contains(const std::vector<int32_t>& samples, int32_t sample) {
        return std::find(samples.begin(), samples.end(), sample) != samples.end();
    }
    static std::vector<EmitterChain*> Chain(const Vehicle& v) {
        std::vector<EmitterChain*> nodes;
        for (EmitterChain* n = v.attachedEffects; n; n = n->next) nodes.push_back(n);
        return nodes;
    }
    static ModelNode* Node(NodeTree* tree, const char* name) {
        const int32_t index = tree ? tree->FindNode(name) : -1;
        return index >= 0 ? tree->nodes[index] : nullptr;
    }
};

inline float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace combat_fixtures
