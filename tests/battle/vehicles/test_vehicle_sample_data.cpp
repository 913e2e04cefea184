// The built game folder's vehicle files: the physics files give every type
// the class of its models and values the drive model can work with, and
// every model, texture and shadow exists, loads and binds as its archetype
// says.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "VehicleSet.h"
#include "engine/images/Image.h"
#include "vehicle_fixtures.h"

namespace {

using battle_support::ModelSpace;
using vehicle_fixtures::BattleVehicleTest;
using vehicle_set::Archetype;
using vehicle_set::kVehicleSetRows;

// Names are relative to the game folder the build defines, so these tests need not change the
// working directory.
std::string GamePath(const std::string& name) { return std::string(KORVALE_GAME_FOLDER) + "/" + name; }

class VehicleSampleData : public BattleVehicleTest {
protected:
    // Loads the physics sets and the profile that assigns them to types. A test that reads physics
    // or calls ApplyPhysicsSet has to call this first.
    void LoadGamePhysics() {
        LoadVehiclePhysicsFrom(GamePath("miscelanea/fisica.kfg").c_str(), GamePath("miscelanea/fisica2.kfg").c_str());
    }

    // The result is never null. A failed load is recorded with its path, and the test carries on
    // with whatever the model then holds.
    std::unique_ptr<Model> LoadModel(const std::string& path) {
        auto model = std::make_unique<Model>();
        EXPECT_EQ(model->Load(GamePath(path).c_str()), 1) << path;
        return model;
    }
};

float Degrees(float radians) { return radians / kDegreesToRadians; }

TEST_F(VehicleSampleData, ThePhysicsFilesGiveEveryTypeWorkableValues) {
    LoadGamePhysics();
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        SCOPED_TRACE(GetVehicleType(t).name);
        const PhysicsSet& p = GetVehicleType(t).physics;
        // The catalogue and kVehicleSetRows share the index t, so the rows have to stay in type
        // order.
        EXPECT_EQ(p.Vehiculo, vehicle_set::ArchetypeClass(kVehicleSetRows[t].archetype));
        EXPECT_GT(p.Masa, 0.0f);
        EXPECT_GT(p.MaximaPendiente, 0.0f);
        EXPECT_GT(p.InclinacionCaida, 0.0f);
        // A range test, which relies on the order of the class constants. Types outside it need no
        // top speed or engine power.
        if (p.Vehiculo >= VehicleClassTracked && p.Vehiculo <= VehicleClassAircraft) {
            EXPECT_GT(p.MaxVel, 0.0f);
            // Power has to exceed mass times friction, or nothing is left to accelerate the
            // vehicle from a standstill.
            EXPECT_GT(p.Potencia, p.Masa * p.Rozamiento);
        }
        // Else the gun never returns, or a bounce never decays.
        EXPECT_TRUE(p.Canyon_intrusion <= 0.0f || p.Canyon_intrusionvel > 0.0f);
        // Reads as "if there is a repulsion, its friction is positive"; a set without repulsion
        // may leave the friction at zero.
        EXPECT_TRUE(p.FuerzaRepulsion <= 0.0f || p.RozamientoRepulsion > 0.0f);
        EXPECT_GT(p.PorcentajePH, 0.0f);
        EXPECT_LE(p.PorcentajePH, 1000.0f);
        // A full traverse is written as 360; half of it would stop at the rear.
        EXPECT_NE(std::lround(Degrees(p.Canyon_maxrotation)), 180);
        // The angle is stored in radians, and turning it back into degrees may miss the whole
        // number by a rounding error, hence lround.
        EXPECT_LE(std::lround(Degrees(p.Canyon_maxrotation)), 360);
    }
    // Spot checks of the layering.
    EXPECT_EQ(GetVehicleType(0).physics.Masa, 30000.0f);
    EXPECT_EQ(GetVehicleType(1).physics.DanyoAP, 3500.0f);
    EXPECT_EQ(GetVehicleType(20).physics.ArmaduraBaseLateral, 0.3f);
    EXPECT_EQ(GetVehicleType(41).physics.Masa, 100000.0f);
    EXPECT_EQ(GetVehicleType(41).physics.VelDisparoAP, 40000.0f);
    // This set belongs to no type, so the loop above does not reach it.
    EXPECT_EQ(TheVehicleCatalogue.DefaultShooterPhysics.DanyoAP, 1500.0f);
}

TEST_F(VehicleSampleData, TheStartUpLoadFindsTheFilesInTheGameFolder) {
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(KORVALE_GAME_FOLDER), 0);
    // Takes no paths, so it depends on the working directory, which is why the test moves into the
    // game folder first.
    LoadVehiclePhysics();
    // Go back before checking the types, so that later tests in the process find the directory
    // they expect.
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(GetVehicleType(34).physics.Vehiculo, VehicleClassAircraft);
    EXPECT_EQ(GetVehicleType(39).physics.Vehiculo, VehicleClassBarge);
}

TEST_F(VehicleSampleData, EverySetTheProfileNamesIsAClass) {
    LoadGamePhysics();
    // The profile is read a second time as plain text, so the check covers each assignment in it
    // and not just the final value of each type.
    std::ifstream ini(GamePath("miscelanea/fisica2.kfg"));
    ASSERT_TRUE(ini.good());
    uint32_t sections = 0, names = 0;
    for (std::string line; std::getline(ini, line);) {
        if (!line.empty() && line[0] == '[') ++sections;
        const size_t equals = line.find('=');
        // Blank lines, lines starting with a semicolon and lines without an equals sign name no
        // set; section headers normally drop out by the last condition.
        if (line.empty() || line[0] == ';' || equals == std::string::npos) continue;
        // Everything after the sign is the name. Spaces or a carriage return at the end of the
        // line would be part of it.
        const std::string name = line.substr(equals + 1);
        // A fresh set for each line: only whether the name is known matters here, not how sets
        // layer.
        PhysicsSet scratch{};
        EXPECT_EQ(ApplyPhysicsSet(scratch, name.c_str()), 1) << line;
        ++names;
    }
    EXPECT_EQ(sections, kVehicleTypeCount);
    // A type may layer several sets, so there can be more names than types, but not fewer.
    EXPECT_GE(names, kVehicleTypeCount);
}

// Checks where the node's own x axis points in model space, the first three numbers of its matrix.
// A missing node passes silently, because not all archetypes have all cameras; nodes that must
// exist are checked through the binding.
void ExpectRow0(Model& model, const char* name, float x, float y, float z) {
    const int32_t node = model.FindNode(name);
    if (node < 0) return;
    const Matrix4 m = ModelSpace(model, node);
    EXPECT_NEAR(m.m[0], x, 1e-5) << name;
    EXPECT_NEAR(m.m[1], y, 1e-5) << name;
    EXPECT_NEAR(m.m[2], z, 1e-5) << name;
}

// Half-tracks count as tracked here although they also steer with front wheels, since they have
// track materials and wheels of the same kind.
bool IsTracked(Archetype a) {
    return a == Archetype::Tank || a == Archetype::AssaultGun || a == Archetype::SelfPropelledGun ||
           a == Archetype::HalfTrack;
}

TEST_F(VehicleSampleData, EveryModelLoadsAndBindsAsItsArchetypeSays) {
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        SCOPED_TRACE(GetVehicleType(t).name);
        const Archetype archetype = kVehicleSetRows[t].archetype;
        std::unique_ptr<Model> detailed = LoadModel(vehicle_set::DetailedModelPath(t));
        std::unique_ptr<Model> low = LoadModel(vehicle_set::LowDetailModelPath(t));
        std::unique_ptr<Model> wreck = LoadModel(vehicle_set::WreckModelPath(t));
        // The tables get plain pointers to models owned by this pass of the loop. Installing also
        // fills the three node bindings read next, so they must not be read earlier.
        InstallModels(t, detailed.get(), low.get(), wreck.get());
        const VehicleNodeBinding& b = GetVehicleType(t).nodes;
        const VehicleNodeBinding& lb = TheVehicleCatalogue.lowDetailNodes[t];
        const VehicleNodeBinding& wb = TheVehicleCatalogue.wreckNodes[t];
        EXPECT_GE(b.base, 0);
        EXPECT_GE(b.centre, 0);
        EXPECT_GE(lb.base, 0);
        // -1 marks a node that was not found. The low-detail model does without the fixed camera
        // and the dust points.
        EXPECT_EQ(lb.cameraFixed, -1);
        EXPECT_EQ(lb.leftDust.count, 0u);
        switch (archetype) {
        case Archetype::Tank:
            EXPECT_EQ(b.hasGun, 1);
            EXPECT_EQ(b.hasMachineGun, 1);
            EXPECT_EQ(b.leftTrack.count, 2u);
            EXPECT_EQ(b.rightTrack.count, 2u);
            EXPECT_EQ(b.leftWheels.count, 5u);
            EXPECT_EQ(b.rightWheels.count, 5u);
            EXPECT_EQ(b.leftDust.count, 2u);
            EXPECT_EQ(b.rightDust.count, 2u);
            EXPECT_EQ(b.exhausts.count, 2u);
            EXPECT_EQ(b.hasDigits, 1);
            EXPECT_GE(b.hundreds, 0);
            EXPECT_GE(b.units, 0);
            EXPECT_GE(b.coaxialGun, 0);
            EXPECT_GE(b.cameraTurret, 0);
            // Fewer wheels than the five of the detailed model, while the gun, machine gun, digits
            // and both track parts remain.
            EXPECT_EQ(lb.leftWheels.count, 3u);
            EXPECT_EQ(lb.hasGun, 1);
            EXPECT_EQ(lb.hasMachineGun, 1);
            EXPECT_EQ(lb.hasDigits, 1);
            EXPECT_EQ(lb.leftTrack.count, 2u);
            break;
        case Archetype::AssaultGun:
            EXPECT_EQ(b.hasGun, 1);
            EXPECT_EQ(b.hasMachineGun, 1);
            EXPECT_EQ(b.hasDigits, 1);
            EXPECT_EQ(b.leftWheels.count, 5u);
            break;
        case Archetype::SelfPropelledGun:
            EXPECT_EQ(b.hasGun, 1);
            EXPECT_EQ(b.hasMachineGun, 0);
            EXPECT_EQ(b.hasDigits, 0);
            break;
        case Archetype::HalfTrack:
            EXPECT_GE(b.frontLeftWheel, 0);
            EXPECT_EQ(b.leftWheels.count, 4u);
            EXPECT_EQ(b.leftTrack.count, 2u);
            EXPECT_GE(b.door, 0);
            for (int32_t seat : b.seats) EXPECT_GE(seat, 0);
            // Exactly one of the two weapons: the sum is 1, and the next line says that only type
            // 44 has the gun.
            EXPECT_EQ(b.hasGun + b.hasMachineGun, 1);
            EXPECT_EQ(b.hasGun, t == 44 ? 1 : 0);
            break;
        case Archetype::Wheeled:
            EXPECT_GE(b.frontLeftWheel, 0);
            EXPECT_GE(b.frontRightWheel, 0);
            EXPECT_GE(b.steeringWheel, 0);
            EXPECT_EQ(b.leftWheels.count, 2u);
            EXPECT_EQ(b.leftTrack.count, 0u);
            EXPECT_EQ(b.rightTrack.count, 0u);
            EXPECT_EQ(b.hasGun, 0);
            // Type 9 is the one wheeled type with a machine gun.
            EXPECT_EQ(b.hasMachineGun, t == 9 ? 1 : 0);
            EXPECT_EQ(lb.steeringWheel, -1);
            break;
        case Archetype::FieldGun:
        case Archetype::Bunker:
            EXPECT_EQ(b.hasGun, 1);
            EXPECT_EQ(b.leftDust.count, 0u);
            EXPECT_EQ(b.exhausts.count, 0u);
            // The two archetypes share the other checks; the field gun has one wheel a side and
            // the bunker none.
            EXPECT_EQ(b.leftWheels.count, archetype == Archetype::FieldGun ? 1u : 0u);
            EXPECT_GE(b.cameraDriver, 0);
            break;
        case Archetype::Aircraft:
            EXPECT_GE(b.propeller, 0);
            EXPECT_EQ(b.leftWheels.count, 0u);
            EXPECT_EQ(b.hasGun, 0);
            // An aircraft's base is not turned: its x axis stays the model's x axis, unlike the
            // land vehicles checked after the switch.
            ExpectRow0(*detailed, "base", 1, 0, 0);
            break;
        case Archetype::Barge:
            EXPECT_GE(b.cameraFixed, 0);
            EXPECT_GE(b.cameraPower, 0);
            break;
        }
        if (IsTracked(archetype)) {
            // The spin factor turns track movement into a wheel's rotation, so at zero or below
            // the wheels would stand still or roll backwards.
            EXPECT_GT(b.leftWheels.spinFactors[0], 0.0f);
            EXPECT_EQ(b.leftTrack.scrollFactors[0], -0.05f);
        }
        // The conventions: a turned "base" on land, cameras looking along -z.
        if (archetype != Archetype::Aircraft) ExpectRow0(*detailed, "base", 0, 0, -1);
        // ExpectRow0 skips the names a model lacks, so one list serves all archetypes.
        for (const char* camera : {"camaraprimaria", "camaratorreta", "camaraconductor", "camaramachinegun",
                                   "camarapower", "camarafija"})
            ExpectRow0(*detailed, camera, 0, 0, -1);
        // The gun fires along -z at rest.
        if (b.gun >= 0) {
            const Matrix4 gun = ModelSpace(*detailed, b.gun);
            // Element 10 at 1 means the gun's z axis is the model's z axis; element 14 is its
            // position along z, and below zero puts it ahead of the origin, towards -z.
            EXPECT_NEAR(gun.m[10], 1.0f, 1e-5);
            EXPECT_LT(gun.m[14], 0.0f);
        }
        // The wreck: its posed nodes and debris pieces below "cacho".
        const int32_t cacho = wreck->FindNode("cacho");
        // Has to be fatal, because the value is used as an index just below.
        ASSERT_GE(cacho, 0);
        EXPECT_GE(wreck->nodes[cacho]->children.size(), 4u);
        EXPECT_LE(wreck->nodes[cacho]->children.size(), 8u);
        EXPECT_GE(wreck->FindNode("fijo"), 0);
        // Compares presence, not indices: the wreck has a turret exactly when the detailed model
        // has one, though the node numbers may differ.
        EXPECT_EQ(wb.turret >= 0, b.turret >= 0);
        EXPECT_EQ(wb.gunBase >= 0, b.gunBase >= 0);
        EXPECT_EQ(wb.mgMount >= 0, b.hasMachineGun == 1);
        EXPECT_EQ(wb.mgBase >= 0, b.hasMachineGun == 1);
        // Drop the pointers before the three models are destroyed at the end of this pass.
        TheTypeModels.vehicles[t] = TypeModelSet{};
    }
}

TEST_F(VehicleSampleData, TheTexturesAndShadowsLoad) {
    for (const vehicle_set::NamedPicture& texture : vehicle_set::MakeVehicleTextures()) {
        std::unique_ptr<Image> image(Image::FromFile(GamePath(texture.path).c_str()));
        ASSERT_NE(image, nullptr);
        uint32_t width, height;
        image->GetSize(&width, &height);
        EXPECT_EQ(width, texture.picture.width) << texture.path;
        EXPECT_EQ(height, texture.picture.height) << texture.path;
        // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is
        // 64.
        EXPECT_EQ(width & (width - 1), 0u) << "a power of two: " << texture.path;
        EXPECT_EQ(image->GetBitsPerPixel(), 24) << texture.path;
    }
    for (const char* name : {"sombra01.tga", "Sombra02 cannons.tga", "Sombra03 thunder.tga"}) {
        std::unique_ptr<Image> image(Image::FromFile(GamePath(std::string("vehicles/shadows/") + name).c_str()));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetBitsPerPixel(), 32) << name;
        uint32_t width, height;
        image->GetSize(&width, &height);
        // Pixels are four bytes with the opacity first, so byte 0 of the image is the opacity of
        // its first corner.
        uint8_t peak = 0, corner = image->GetPixels()[0];
        for (uint32_t i = 0; i < width * height; ++i) {
            const uint8_t* p = image->GetPixels() + i * 4;
            peak = std::max(peak, p[0]);
            // The OR is zero only if all three colour bytes are zero, so a shadow can darken the
            // ground but not tint it.
            EXPECT_EQ(p[1] | p[2] | p[3], 0) << "black: " << name;
        }
        EXPECT_EQ(peak, 160) << name;
        // The corner has to be fully transparent, or the square outline of the picture would show
        // around the shadow. The peak of 160 leaves the ground visible: about 63 percent opacity.
        EXPECT_EQ(corner, 0) << name;
    }
}

}  // namespace
