// The object tests' clean battle state: every global of the world reset and
// no id links, empty effect and delayed-damage lists, no definitions but
// those a case binds, 20 ms frames, the fixed wall clock, a small flat
// terrain grid without a device (4 x 4 tiles of 1000 over x and z from
// -2000 to 2000, the ground at 400) holding the world, and the battle
// tests' type builders: models made with the model writer, definitions
// bound to types.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Model3dbShapes.h"
#include "ObjectsFileWriter.h"
#include "battle/mission/level/MissionEvents.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/fixture_terrain.h"
#include "battle/support/type_builders.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/DrawQueue.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/clock.h"

namespace objects_tests {

constexpr uint32_t kFrameMs = 20;
constexpr uint32_t kClockStartMs = 65536;
constexpr uint8_t kGroundLevel = 50;
constexpr float kGround = kGroundLevel * 8.0f;
constexpr float kHalfMap = 2000.0f;

inline Matrix4 Identity() {
    Matrix4 m;
    SetIdentityMatrix(m);
    return m;
}

using battle_support::BoxDescription;
using battle_support::ReadModel;

inline ObjectId TypeId(uint32_t objectClass, uint32_t index) { return MakeObjectId(objectClass, index); }

inline void EmptyDrawQueue() {
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        delete TheDrawQueue.entries[i].item;
        TheDrawQueue.entries[i] = {0.0f, nullptr};
    }
    TheDrawQueue.count = 0;
}

// A camera at `eye` looking along +z, with a wide frustum.
inline void PlaceCamera(Vector3 eye) {
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(static_cast<float>(M_PI / 2), 1.0f, 100000.0f);
    Matrix4 view = Identity();
    view.m[12] = -eye.x;
    view.m[13] = -eye.y;
    view.m[14] = -eye.z;
    SetViewMatrix(view);
    SetWorldMatrix(Identity());
}

inline void ResetBattleState() {
    if (TheObjectWorld) {
        delete TheObjectWorld;
        TheObjectWorld = nullptr;
    }
    ResetObjectWorldState();
    ClearIdLinks();
    RemoveAllActiveEffects();
    ClearDelayedDamage();
    FreeEffectDefinitions();
    ResetTypeModels();
    ResetVehicleCatalogue();
    ResetLevelGlobals();
    ResetMissionState();
    ResetBattleSettings();
    TheLevelSoldiers.DeleteAll();
    TheBazookaMen.DeleteAll();
    EmptyDrawQueue();
    BattleTerrain = nullptr;
    TheDisplay.frame_time = kFrameMs;
    SetFixedClockForTesting(kFrameMs, kClockStartMs);
    PlaceCamera({0.0f, 0.0f, 0.0f});
}

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMissionEvents();
        ResetBattleState();
        // The object tests' own ground, at 400 on 4 x 4 tiles of 1000 (the
        // vehicle tests' is at 80 on tiles of 2000): their figures assume it.
        ASSERT_TRUE(battle_support::BuildFlatCore(terrain_, kGroundLevel, 4));
        BattleTerrain = &terrain_;
        // The level start derives it from the sun; a zero light casts nothing.
        TheLevel.shadowDirection = {0.5f, -0.70710678f, 0.5f};
        TheObjectWorld = new ObjectWorld(&terrain_);
    }

    void TearDown() override {
        ResetBattleState();
        SetFixedClockForTesting(0, 0);
    }

    ObjectWorld& World() { return *TheObjectWorld; }

    Model* Own(std::unique_ptr<Model> model) {
        EXPECT_NE(model, nullptr);
        return types_.Own(std::move(model));
    }
    Model* Own(const Model3dbDescription& description) { return Own(ReadModel(description)); }
    Model* Box(Vector3 min, Vector3 max, const std::string& name = "root") {
        return Own(BoxDescription(min, max, name));
    }

    // The type's models as the level loader keeps them: "cacho" switched
    // off, "fijo" found, the low-detail model the detailed one when absent.
    void Install(ObjectId id, Model* detailed, Model* lowDetail = nullptr, Model* destroyed = nullptr) {
        battle_support::FixtureTypes::InstallObjectModels(id, detailed, lowDetail, destroyed);
    }

    // A definition bound to the type, with the defaults but a blocking
    // "Veo_Objeto".
    DamageBlock& Define(ObjectId id) { return types_.DefineObject(id); }
    DamageBlock& DefineVehicle(uint32_t type) { return types_.DefineVehicle(type); }

    // The sample set's models of a vehicle type, bound as the loader binds them.
    void InstallVehicleType(uint32_t type) { EXPECT_TRUE(types_.InstallGeneratedVehicle(type)) << "type " << type; }

    TerrainGrid terrain_{nullptr, 0};

private:
    battle_support::FixtureTypes types_;
};

// Loads writer-made bytes as the objects file (and a second file).
inline int32_t LoadBytes(ObjectWorld& world, const std::vector<uint8_t>& bytes,
                         const std::vector<uint8_t>* second = nullptr) {
    std::vector<uint8_t> copy = bytes;
    std::vector<uint8_t> secondCopy = second ? *second : std::vector<uint8_t>{};
    // fmemopen wants a non-empty buffer.
    copy.push_back(0);
    secondCopy.push_back(0);
    FILE* file = fmemopen(copy.data(), bytes.size(), "rb");
    FILE* other = second ? fmemopen(secondCopy.data(), second->size(), "rb") : nullptr;
    const int32_t result = world.LoadStreams(file, "test.dat", other, "second.dat");
    if (file) fclose(file);
    if (other) fclose(other);
    return result;
}

template <class T>
std::vector<T*> Elements(const LinkedList<T>& list) {
    std::vector<T*> out;
    for (T* e = list.head; e; e = e->next) out.push_back(e);
    return out;
}

}  // namespace objects_tests
