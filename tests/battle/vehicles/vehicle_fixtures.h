// The vehicle tests' clean battle state: every global of the vehicle code
// reset, a seeded random generator, no terrain or a flat one, World the
// identity, no effect definitions and an empty effect list, the battle
// tests' type builders (the sample set's generated models read from memory,
// or hand-made ones, put into the per-type model table), and physics files
// written to a scratch folder and loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Model3dbShapes.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/Model.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainCore.h"
#include "battle/support/fixture_terrain.h"
#include "battle/support/type_builders.h"

namespace vehicle_fixtures {

constexpr uint32_t kSeed = 12345;

// A model read from a description through the engine's reader; null when
// the writer refuses it or the reader fails.
inline std::unique_ptr<Model> ReadDescription(const Model3dbDescription& description) {
    return battle_support::ReadModel(description);
}

// A one-node description holding nodes of the given names, each a small box
// at its own place below the root, in order.
inline Model3dbDescription NamedNodes(const std::vector<std::string>& names,
                                      const std::vector<std::string>& materials = {}) {
    Model3dbDescription description;
    for (const std::string& name : materials) description.materials.push_back(MakePlainMaterial(name));
    if (description.materials.empty()) description.materials.push_back(MakePlainMaterial("plain"));
    description.root = MakeBoxNode("root", {-10, 0, -10}, {10, 10, 10});
    float x = 20;
    for (const std::string& name : names) {
        description.root.children.push_back(MakeBoxNode(name, {x, 0, 0}, {x + 5, 5, 5}));
        x += 10;
    }
    return description;
}

class BattleVehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetVehicleCatalogue();
        ResetTypeModels();
        ClearIdLinks();
        RemoveAllActiveEffects();
        FreeEffectDefinitions();
        savedRandom_ = TheRandomGenerator;
        TheRandomGenerator = &random_;
        BattleTerrain = nullptr;
        LoadIdentityMatrix(MatrixSlotWorld);
        TheDisplay.frame_time = 20;
    }

    void TearDown() override {
        // The vehicles are gone: their emitters, handed back, go with the list.
        RemoveAllActiveEffects();
        FreeEffectDefinitions();
        ResetVehicleCatalogue();
        ResetTypeModels();
        ClearIdLinks();
        TheRandomGenerator = savedRandom_;
        BattleTerrain = nullptr;
        TheDisplay.frame_time = 0;
        if (!scratch_.empty()) {
            const std::string command = "rm -rf '" + scratch_ + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    // Keeps the model for the test's duration.
    Model* Own(std::unique_ptr<Model> model) { return types_.Own(std::move(model)); }
    Model* Own(const Model3dbDescription& description) { return types_.Own(description); }

    // The type's three models in the model table, bound as the level loader
    // binds them; the low-detail model falls back on the detailed one.
    void InstallModels(uint32_t type, Model* detailed, Model* lowDetail = nullptr, Model* wreck = nullptr) {
        battle_support::FixtureTypes::InstallVehicleModels(type, detailed, lowDetail, wreck);
    }

    // The sample set's three models of the type.
    void InstallGeneratedType(uint32_t type) {
        ASSERT_TRUE(types_.InstallGeneratedVehicle(type)) << "type " << type;
    }

    // A folder of the test's own for files; created on first use.
    std::string Scratch() {
        if (scratch_.empty()) {
            char pattern[] = "/tmp/korvale-vehicles-XXXXXX";
            if (mkdtemp(pattern)) scratch_ = pattern;
        }
        return scratch_;
    }

    std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
        const std::string path = Scratch() + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    // Writes both physics files and loads them; an empty text leaves its
    // file out.
    void LoadPhysics(const std::string& kfg, const std::string& ini) {
        const std::string kfgPath = kfg.empty() ? Scratch() + "/missing.kfg" : WriteScratchFile("fisica.kfg", kfg);
        const std::string iniPath = ini.empty() ? Scratch() + "/missing.ini" : WriteScratchFile("fisica2.kfg", ini);
        LoadVehiclePhysicsFrom(kfgPath.c_str(), iniPath.c_str());
    }

    // A flat terrain at level `level` (height level * 8) as the battle's.
    void UseFlatTerrain(uint8_t level) {
        ASSERT_TRUE(battle_support::BuildFlatCore(terrain_, level));
        BattleTerrain = &terrain_;
    }

    RandomGenerator random_{kSeed};
    TerrainCore terrain_;
    battle_support::FixtureTypes types_;

private:
    RandomGenerator* savedRandom_ = nullptr;
    std::string scratch_;
};

}  // namespace vehicle_fixtures
