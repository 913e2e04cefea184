// The built game folder's data for firing and destruction: every vehicle
// type's destruction figures are written out, the weapon figures let every
// gun fire and return, and the models hold the nodes that firing, smoke
// and destruction read, with the axes they assume.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>

#include "VehicleSet.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "vehicle_fixtures.h"

namespace {

using battle_support::ModelSpace;
using vehicle_fixtures::BattleVehicleTest;

// Takes a path relative to the game folder, without a leading slash, because the slash is added
// here.
std::string GamePath(const std::string& name) { return std::string(KORVALE_GAME_FOLDER) + "/" + name; }

class VehicleCombatSampleData : public BattleVehicleTest {
protected:
    // A failed load is recorded with its path, but the model is returned all the same and is never
    // null, so the tests can use it without a check of their own. The caller owns it.
    std::unique_ptr<Model> LoadModel(const std::string& path) {
        auto model = std::make_unique<Model>();
        EXPECT_EQ(model->Load(GamePath(path).c_str()), 1) << path;
        return model;
    }
};

// The class of the name (compared without case), or null.
const ConfigClass* ClassNamed(const ConfigClass& root, const std::string& name) {
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        const ConfigClass* c = root.GetSubClass(i);
        // Equal lengths are required first, which lets the loop below use one index for both names
        // without running past either.
        if (c->GetName().size() != name.size()) continue;
        bool same = true;
        // The casts matter: std::tolower is undefined for a negative value, which a plain char
        // above 127 can be.
        for (size_t k = 0; k < name.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(c->GetName()[k])) ==
                   std::tolower(static_cast<unsigned char>(name[k]));
        if (same) return c;
    }
    return nullptr;
}

// The key in the class or in what it clones.
bool HasKey(const ConfigClass& root, const ConfigClass* c, const char* key) {
    // The limit of 16 classes ends the walk when clones name each other in a circle. The class
    // itself is the first one looked at, so up to 15 clones follow it.
    for (int depth = 0; c && depth < 16; ++depth) {
        if (c->FindVariable(key)) return true;
        const ConfigVariable* clone = c->FindVariable("Clone");
        // A Clone without a value, or one that names no class directly under the root, makes c
        // null and ends the walk with false.
        c = clone && clone->GetValue(0) ? ClassNamed(root, clone->GetValue(0)->text) : nullptr;
    }
    return false;
}

TEST_F(VehicleCombatSampleData, EveryTypeWritesItsDestructionFigures) {
    ConfigClass root;
    // LoadFile reports success with 0, whereas Model::Load above reports it with 1.
    ASSERT_EQ(root.LoadFile(GamePath("miscelanea/gfx3d.kfg").c_str(), 0), 0);
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        SCOPED_TRACE(VehicleTypeName(t));
        const ConfigClass* c = ClassNamed(root, MakeDefinitionKey(VehicleTypeName(t)));
        ASSERT_NE(c, nullptr);
        // A figure inherited through Clone counts as written, so a type fails just for the keys
        // that its whole chain lacks.
        for (const char* key : {"Vida", "Danyo_Expansiva", "Radio_Expansiva", "Energia_Expansiva", "Puntuacion",
                                "Sample_Explosion", "Sistema_Explosion"})
            EXPECT_TRUE(HasKey(root, c, key)) << key;
    }

    // The effects are loaded by a relative path, so the working directory has to be the game
    // folder meanwhile. It belongs to the whole process and is put back for the tests that follow.
    // getcwd allocates the string here, hence the free.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(KORVALE_GAME_FOLDER), 0);
    LoadEffectDefinitions("Textures/");
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        SCOPED_TRACE(VehicleTypeName(t));
        const DamageBlock* block = TheEffectDefinitions.vehicles[t].damage;
        ASSERT_NE(block, nullptr);
        for (const ParticleSystemDef* system : block->sistemaExplosion) EXPECT_NE(system, nullptr);
        // -1 is the mark of an indestructible type. Zero and other negative values are refused.
        EXPECT_TRUE(block->vida > 0.0f || block->vida == -1.0f);
        EXPECT_GE(block->puntuacion, 0);
    }
}

TEST_F(VehicleCombatSampleData, EveryGunFiresAndReturns) {
    LoadVehiclePhysicsFrom(GamePath("miscelanea/fisica.kfg").c_str(), GamePath("miscelanea/fisica2.kfg").c_str());
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        SCOPED_TRACE(VehicleTypeName(t));
        std::unique_ptr<Model> detailed = LoadModel(vehicle_set::DetailedModelPath(t));
        // The fixture gets a bare pointer while the unique_ptr keeps ownership, so the model is
        // taken out again at the end of the round, before it is freed.
        InstallModels(t, detailed.get());
        const VehicleNodeBinding& b = GetVehicleType(t).nodes;
        const PhysicsSet& p = GetVehicleType(t).physics;
        if (b.hasGun) {
            EXPECT_GT(p.TiempoRecarga, 0.0f);
            // A recoil distance above zero needs a speed above zero to return with: 10 with speed
            // 0 would fail, 0 with speed 0 passes. The machine gun and Metralla follow the same
            // rule.
            EXPECT_TRUE(p.Canyon_intrusion <= 0.0f || p.Canyon_intrusionvel > 0.0f);
            for (float speed : {p.VelDisparoAP, p.VelDisparoHE, p.VelDisparoPH, p.VelDisparoHVAP})
                EXPECT_GT(speed, 0.0f);
        }
        if (b.hasMachineGun) {
            EXPECT_GT(p.TiempoRecargaMachineGun, 0.0f);
            EXPECT_TRUE(p.MachineGun_intrusion <= 0.0f || p.MachineGun_intrusionvel > 0.0f);
        }
        EXPECT_TRUE(p.Metralla_intrusion <= 0.0f || p.Metralla_intrusionvel > 0.0f);
        // The kick's ranges are not empty.
        EXPECT_LE(-p.maxSuspDelante, p.maxSuspDetras);
        EXPECT_GE(p.maxSuspLateral, 0.0f);
        InstallModels(t, nullptr);
    }
}

TEST_F(VehicleCombatSampleData, TheModelsHoldTheNodesFiringAndDestructionRead) {
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        SCOPED_TRACE(VehicleTypeName(t));
        std::unique_ptr<Model> detailed = LoadModel(vehicle_set::DetailedModelPath(t));
        std::unique_ptr<Model> low = LoadModel(vehicle_set::LowDetailModelPath(t));
        std::unique_ptr<Model> wreck = LoadModel(vehicle_set::WreckModelPath(t));
        InstallModels(t, detailed.get(), low.get(), wreck.get());
        const VehicleNodeBinding& b = GetVehicleType(t).nodes;
        const VehicleNodeBinding& lb = TheVehicleCatalogue.lowDetailNodes[t];
        AxisBox bounds;
        // With the identity as world matrix, the world-space bounds come out in the model's own
        // space, where the node positions below are measured.
        LoadIdentityMatrix(MatrixSlotWorld);
        detailed->GetBounds(bounds, NodeWalkChildren | NodeWalkWorldSpace);
        // "cm" inside the hull: smoke and explosions start there.
        ASSERT_GE(b.centre, 0);
        const Matrix4 cm = ModelSpace(*detailed, b.centre);
        // Elements 12 to 14 of a matrix are its translation, so these six checks place the node
        // inside the box on x, y and z.
        EXPECT_GE(cm.m[12], bounds.min_x);
        EXPECT_LE(cm.m[12], bounds.max_x);
        EXPECT_GE(cm.m[13], bounds.min_y);
        EXPECT_LE(cm.m[13], bounds.max_y);
        EXPECT_GE(cm.m[14], bounds.min_z);
        EXPECT_LE(cm.m[14], bounds.max_z);
        // Guns fire along -z at rest, from the front half for a forward gun.
        if (b.hasGun) {
            const Matrix4 gun = ModelSpace(*detailed, b.gun);
            // Element 10 is the z part of the node's z axis. A value of 1 means the axis is
            // parallel to the model's, so the gun's -z is the hull's -z.
            EXPECT_NEAR(gun.m[10], 1.0f, 1e-4f);
            EXPECT_GE(lb.gun, 0);
            EXPECT_EQ(lb.hasGun, b.hasGun);
        }
        if (b.hasMachineGun) {
            const Matrix4 mg = ModelSpace(*detailed, b.machineGun);
            EXPECT_NEAR(mg.m[10], 1.0f, 1e-4f);
        }
        // Node indices start at 0, so 0 is a find too.
        EXPECT_GE(wreck->FindNode("cacho"), 0);
        // All three models are taken out before their owners free them at the end of the round.
        InstallModels(t, nullptr);
    }
}

}  // namespace
