// The built game folder against what shots, impacts and blasts look up: the
// systems they spawn, the destruction definitions' keys, the physics sets'
// damage figures, the sea's water node and the buildings' smoke nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "battle/mission/level/LevelModels.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

namespace {

const std::string kGameFolder = KORVALE_GAME_FOLDER;

// Each test runs inside the game folder with the real effect definitions and vehicle physics
// loaded into the global tables, and leaves those tables empty or reset for whatever test comes
// next.
class ShotSampleData : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        // The loaders take relative paths, so the folder has to change before any of them runs;
        // TearDown goes back to start_.
        std::filesystem::current_path(kGameFolder);
        // Active effects are spawned from the definitions, so they go before the definitions are
        // freed, here and in TearDown.
        RemoveAllActiveEffects();
        FreeEffectDefinitions();
        // The loader's messages are caught and dropped to keep the test output readable; a system
        // that failed to load shows up as a failed lookup in the tests.
        testing::internal::CaptureStderr();
        LoadEffectDefinitions("Textures/");
        testing::internal::GetCapturedStderr();
        ResetVehicleCatalogue();
        LoadVehiclePhysics();
    }
    void TearDown() override {
        RemoveAllActiveEffects();
        FreeEffectDefinitions();
        ResetVehicleCatalogue();
        std::filesystem::current_path(start_);
    }
    static bool Defined(const std::string& name) {
        return FindParticleSystemDef(TheEffectDefinitions.particleSystems, name) != nullptr;
    }
    std::filesystem::path start_;
};

// A key of the class or of the classes it clones, in the parsed file.
const ConfigVariable* FindWithClones(const ConfigClass& root, const ConfigClass& config, const std::string& key) {
    const ConfigClass* at = &config;
    // The depth limit ends the search when classes clone each other in a circle, which would
    // otherwise loop for good.
    for (int depth = 0; at && depth < 32; ++depth) {
        // The class's own key is tried before its base, so a value given in the class hides the
        // cloned one.
        if (const ConfigVariable* v = at->FindVariable(key)) return v;
        const ConfigVariable* clone = at->FindVariable("Clone");
        if (!clone || !clone->GetValue(0)) return nullptr;
        const std::string base = clone->GetValue(0)->text;
        const ConfigClass* next = nullptr;
        // Bases are looked for among the root's direct subclasses only. If two share the name, the
        // last one is taken; if none has it, next stays null and the search ends with nullptr.
        for (int i = 0; i < root.GetSubClassCount(); ++i)
            if (root.GetSubClass(i)->GetName() == base) next = root.GetSubClass(i);
        at = next;
    }
    return nullptr;
}

TEST_F(ShotSampleData, EveryImpactSystemIsDefined) {
    // A set, because several projectile kinds share a base name and each should be checked once.
    std::set<std::string> bases{kEffectWaterImpact, kEffectWaterImpactBullet, kEffectSoldierBlood};
    for (const ProjectileKindInfo& kind : kProjectileKinds) bases.insert(kind.terrainSystem);
    // The empty suffix gives the plain Impacto_tierra, so five ground groups are checked here
    // whatever the kinds' table names.
    for (const char* suffix : {"", "_HE", "_PH", "_bala", "_avion"}) bases.insert(std::string("Impacto_tierra") + suffix);
    for (const std::string& base : bases)
        for (int n = 1; n <= 5; ++n) EXPECT_TRUE(Defined(base + "_" + std::to_string(n))) << base << "_" << n;
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Defined(std::string(kEffectBurningHouseSmoke) + "_" + std::to_string(n)));
}

TEST_F(ShotSampleData, CarriersFlyStraightAndFar) {
    for (const SpawnedEffectName& entry : kSpawnedEffectNames) {
        if (!entry.shotCarrier) continue;
        const std::string name = std::string(entry.base) + "_1";
        const ParticleSystemDef* def = FindParticleSystemDef(TheEffectDefinitions.particleSystems, name);
        ASSERT_NE(def, nullptr) << name;
        // A shot follows the single particle of its carrier, so a second one would have no shot.
        // The life and energy checks below also support the range sum at the end, which holds only
        // if neither life nor speed varies.
        EXPECT_EQ(def->maxParticles, 1) << name;
        EXPECT_EQ(def->radio, 0.0f) << name;
        EXPECT_EQ(def->expansive, 0.0f) << name;
        EXPECT_EQ(def->lifeVariation, 0) << name;
        EXPECT_EQ(def->energyLost, 0.0f) << name;
    }
    // A tank shell crosses the 4000 of the sample map at its muzzle speed.
    const ParticleSystemDef* shell = FindParticleSystemDef(TheEffectDefinitions.particleSystems, "Canon_Disparo_1");
    const float speed = GetVehicleType(0).physics.VelDisparoAP;
    ASSERT_GT(speed, 0.0f);
    // Life is in milliseconds, hence the 0.001. At a speed of 1400, for example, the life would
    // have to exceed about 2857 to cover 4000.
    EXPECT_GT(static_cast<float>(shell->lifeInitial) * 0.001f * speed, 4000.0f);
}

TEST_F(ShotSampleData, DestructionDefinitionsGiveTheirKeys) {
    ConfigClass root;
    // The file is parsed again because a loaded number does not show whether its key was present
    // or merely left at a default.
    ASSERT_EQ(root.LoadFile("miscelanea/gfx3d.kfg", 0), 0);
    const char* keys[] = {"Vida", "AfectaMetralleta", "AfectaAP", "AfectaHE", "AfectaPH", "AfectaExpansiva",
                          "AfectaAvion", "Sample_Impacto_Metralla", "Sample_Impacto_Obus", "Sample_Explosion",
                          "Sistema_Impacto_Metralla", "Sistema_Impacto_Obus_AP", "Sistema_Impacto_Obus_HE",
                          "Sistema_Impacto_Obus_PH", "Sistema_Explosion", "Radio_Expansiva", "Danyo_Expansiva",
                          "Energia_Expansiva", "Puntuacion"};
    std::set<std::string> typeKeys;
    for (uint32_t t = 0; t < kMapObjectTypeCount; ++t) typeKeys.insert(MakeDefinitionKey(kMapObjectTypeNames[t]));
    uint32_t checked = 0;
    bool indestructible = false;
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        const ConfigClass& config = *root.GetSubClass(i);
        // The file holds classes for other things too; only those named after a map object type
        // must carry the keys.
        if (!typeKeys.count(config.GetName())) continue;
        ++checked;
        for (const char* key : keys) EXPECT_NE(FindWithClones(root, config, key), nullptr) << config.GetName() << " " << key;
    }
    // A type without a class, or two types sharing one definition key, would leave the count
    // short, so the loop above cannot pass by checking too little.
    EXPECT_EQ(checked, kMapObjectTypeCount);
    for (const EffectBinding& binding : TheEffectDefinitions.objects) {
        ASSERT_NE(binding.damage, nullptr);
        // A vida of exactly -1 marks an object that cannot be destroyed; the data must hold at
        // least one, so that this case stays in use.
        if (binding.damage->vida == -1.0f) indestructible = true;
        EXPECT_TRUE(binding.damage->radioExpansiva >= 0.0f);
    }
    EXPECT_TRUE(indestructible);
}

TEST_F(ShotSampleData, PhysicsSetsCarryTheDamageFigures) {
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type) {
        SCOPED_TRACE(type);
        const PhysicsSet& s = GetVehicleType(type).physics;
        for (float value : {s.DanyoAP, s.DanyoAPSoldado, s.DanyoGranada, s.decrementoAP, s.DanyoHE, s.DanyoPH,
                            s.DanyoAvion, s.DanyoHVAP, s.decrementoHVAP, s.DanyoMachinegun, s.Radio_Expansiva_AP,
                            s.Radio_Expansiva_HE, s.Radio_Expansiva_PH, s.Radio_Expansiva_HVAP,
                            s.Radio_Expansiva_Machinegun, s.Radio_Expansiva_Avion, s.Radio_Expansiva_Granada}) {
            // Zero fails as well as a negative value: a kind with no damage, loss over distance or
            // radius is not accepted for any vehicle type.
            EXPECT_GT(value, 0.0f);
        }
        EXPECT_GT(s.PorcentajePH, 0.0f);
        // The upper bound is 1000, not 100, so a share of 250 passes while 0 fails above.
        EXPECT_LE(s.PorcentajePH, 1000.0f);
    }
    // This set stands in for shots that have no shooter, so it needs figures of its own.
    const PhysicsSet& soldiers = TheVehicleCatalogue.DefaultShooterPhysics;
    EXPECT_GT(soldiers.DanyoAP, 0.0f);
    EXPECT_GT(soldiers.DanyoGranada, 0.0f);
}

TEST_F(ShotSampleData, TheSeaHasWaterAndTheBuildingsSmokeNodes) {
    Model sea("environment/mar.3db");
    // FindNode gives an index, negative when the name is absent; 0 is a valid node.
    ASSERT_GE(sea.FindNode("agua"), 0);
    // A shell falling through the sea model at the sea level lands in it.
    RandomGenerator random(1);
    RandomGenerator* saved = TheRandomGenerator;
    // A sea impact draws a random bit to choose its splash sample, so a generator must be in
    // place. This one is local, as is the sea model, so both global pointers are put back before
    // the test ends.
    TheRandomGenerator = &random;
    // Keeps a world transform left by earlier work from shifting the sea model under the shot.
    LoadIdentityMatrix(MatrixSlotWorld);
    TheTypeModels.sea = &sea;
    TheLevel.seaLevel = 200;
    // The second argument is the whole step, not a unit direction: y runs from 400 to 100 and
    // crosses the sea level of 200 two thirds of the way down.
    EXPECT_EQ(TestSeaImpact({10.0f, 400.0f, 10.0f}, {0.0f, -300.0f, 0.0f}, ProjectileAP), 1);
    TheTypeModels.sea = nullptr;
    TheRandomGenerator = saved;
    RemoveAllActiveEffects();
    for (const TypeModelTable& table : MapObjectModelTables()) {
        if (table.firstType != kMapObjectClassBase[MapObjectClassBuilding]) continue;
        for (const char* name : table.names) {
            // Name tables may have empty entries, which have no model to load.
            if (!name) continue;
            Model building(ModelPathsFor(table.folders, name).detailed.c_str());
            // Only the detailed model of each building is checked for the smoke node.
            EXPECT_GE(building.FindNode("humo0001"), 0) << name;
        }
    }
}

}  // namespace
