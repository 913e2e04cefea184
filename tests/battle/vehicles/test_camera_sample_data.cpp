// The built game folder's vehicles as the aiming and the cameras need them:
// the sample level's player drives a type with all six camera nodes (the
// aimed ones riding on the turret, the primary one looking to the front),
// every placed type that fights has its gun and traverse values, and the
// physics files give the aiming workable speeds and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VehicleSet.h"
#include "vehicle_fixtures.h"

namespace {

using battle_support::ModelSpace;
using vehicle_fixtures::BattleVehicleTest;
using vehicle_set::Archetype;
using vehicle_set::kVehicleSetRows;

std::string GamePath(const std::string& name) { return std::string(KORVALE_GAME_FOLDER) + "/" + name; }

// The type named in each vehicle class of the level's source, the player's
// ("jugador") first.
struct PlacedTypes {
    int32_t player = -1;
    std::vector<uint32_t> all;
};

int32_t TypeNamed(const std::string& name) {
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t)
        if (name == GetVehicleType(t).name) return static_cast<int32_t>(t);
    return -1;
}

PlacedTypes ReadPlacedTypes(const std::string& path) {
    PlacedTypes placed;
    std::ifstream in(path);
    std::string line, currentClass;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const std::string text = line.substr(start);
        if (text.rfind("clase ", 0) == 0) currentClass = text.substr(6, text.find('{') - 6);
        if (text.rfind("Vehiculo=", 0) != 0) continue;
        const std::string name = text.substr(9, text.find(';') - 9);
        const int32_t type = TypeNamed(name);
        EXPECT_GE(type, 0) << name;
        if (type < 0) continue;
        placed.all.push_back(static_cast<uint32_t>(type));
        if (currentClass == "jugador") placed.player = type;
    }
    return placed;
}

bool Fights(Archetype a) {
    return a == Archetype::Tank || a == Archetype::AssaultGun || a == Archetype::SelfPropelledGun ||
           a == Archetype::FieldGun || a == Archetype::Bunker;
}

bool Below(Model& model, int32_t node, const char* ancestor) {
    for (ModelNode* n = model.nodes[node]->parent; n; n = n->parent)
        if (n->GetName() && std::string(n->GetName()) == ancestor) return true;
    return false;
}

class VehicleCombatSampleData : public BattleVehicleTest {
protected:
    void SetUp() override {
        BattleVehicleTest::SetUp();
        LoadVehiclePhysicsFrom(GamePath("miscelanea/fisica.kfg").c_str(), GamePath("miscelanea/fisica2.kfg").c_str());
        placed_ = ReadPlacedTypes(KORVALE_LEVEL_SOURCE);
        ASSERT_GE(placed_.player, 0);
        ASSERT_GE(placed_.all.size(), 2u);
    }

    std::unique_ptr<Model> LoadModel(const std::string& path) {
        auto model = std::make_unique<Model>();
        EXPECT_EQ(model->Load(GamePath(path).c_str()), 1) << path;
        return model;
    }

    PlacedTypes placed_;
};

TEST_F(VehicleCombatSampleData, ThePlayersTypeHasEveryCameraLookingWhereItShould) {
    const uint32_t t = static_cast<uint32_t>(placed_.player);
    std::unique_ptr<Model> detailed = LoadModel(vehicle_set::DetailedModelPath(t));
    InstallModels(t, detailed.get());
    const VehicleNodeBinding& b = GetVehicleType(t).nodes;
    for (int32_t node : {b.cameraPrimary, b.cameraTurret, b.cameraDriver, b.cameraMachineGun, b.cameraPower,
                         b.cameraFixed}) {
        ASSERT_GE(node, 0);
        // Row 0 where it looks, row 1 up: a proper frame.
        const Matrix4 m = ModelSpace(*detailed, node);
        const float dot = m.m[0] * m.m[4] + m.m[1] * m.m[5] + m.m[2] * m.m[6];
        EXPECT_NEAR(dot, 0.0f, 1e-5f) << detailed->nodes[node]->GetName();
        EXPECT_GT(m.m[5], 0.9f) << detailed->nodes[node]->GetName();
    }
    // The views that follow the aim ride on the turret.
    EXPECT_TRUE(Below(*detailed, b.cameraPrimary, "torreta"));
    EXPECT_TRUE(Below(*detailed, b.cameraPower, "torreta"));
    EXPECT_TRUE(Below(*detailed, b.cameraMachineGun, "machinegunbase"));
    // The primary camera looks to the model's front (-z) within 10 degrees.
    const Matrix4 primary = ModelSpace(*detailed, b.cameraPrimary);
    const float length = std::sqrt(primary.m[0] * primary.m[0] + primary.m[1] * primary.m[1] + primary.m[2] * primary.m[2]);
    EXPECT_GT(-primary.m[2] / length, std::cos(10.0f * kDegreesToRadians));
    // It stands behind and above the turret, so the eased view sees past it.
    const Matrix4 turret = ModelSpace(*detailed, b.turret);
    EXPECT_GT(primary.m[13], turret.m[13]);
    EXPECT_GT(primary.m[14], turret.m[14]);
    TheTypeModels.vehicles[t] = TypeModelSet{};
}

TEST_F(VehicleCombatSampleData, EveryPlacedFighterAimsWithinWorkableLimits) {
    for (uint32_t t : placed_.all) {
        SCOPED_TRACE(GetVehicleType(t).name);
        const Archetype archetype = kVehicleSetRows[t].archetype;
        std::unique_ptr<Model> detailed = LoadModel(vehicle_set::DetailedModelPath(t));
        std::unique_ptr<Model> low = LoadModel(vehicle_set::LowDetailModelPath(t));
        InstallModels(t, detailed.get(), low.get());
        const VehicleNodeBinding& b = GetVehicleType(t).nodes;
        const VehicleNodeBinding& lb = TheVehicleCatalogue.lowDetailNodes[t];
        const PhysicsSet& p = GetVehicleType(t).physics;
        if (Fights(archetype)) {
            EXPECT_EQ(b.hasGun, 1);
            EXPECT_EQ(lb.hasGun, 1);
            EXPECT_GT(p.VelocidadTorreta, 0.0f);
            EXPECT_GT(p.VelocidadCanyon, 0.0f);
            EXPECT_LE(p.Canyon_minelevation, p.Canyon_maxelevation);
            EXPECT_GT(p.Canyon_maxelevation, 0.0f);
            EXPECT_GT(std::fabs(p.Canyon_maxrotation), 0.0f);
            // A turret that turns all the way round is written as 360.
            if (archetype == Archetype::Tank) {
                EXPECT_NEAR(p.Canyon_maxrotation, 360.0f * kDegreesToRadians, 1e-5f);
            }
        }
        if (b.hasMachineGun) {
            EXPECT_LE(p.MachineGun_minelevation, p.MachineGun_maxelevation);
            EXPECT_GT(p.MachineGun_maxrotation, 0.0f);
        }
        // Where there is a camera, it looks along row 0 with row 1 up.
        for (int32_t node : {b.cameraPrimary, b.cameraTurret, b.cameraDriver, b.cameraMachineGun, b.cameraPower,
                             b.cameraFixed}) {
            if (node < 0) continue;
            const Matrix4 m = ModelSpace(*detailed, node);
            EXPECT_GT(m.m[5], 0.9f) << detailed->nodes[node]->GetName();
        }
        TheTypeModels.vehicles[t] = TypeModelSet{};
    }
}

}  // namespace
