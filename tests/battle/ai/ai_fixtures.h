// The AI tests' battle: the moving-vehicle fixture with the AI's globals and
// the navigation grid cleared, and the frame time fixed.
#pragma once

#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/AISteering.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/vehicles/motion_fixtures.h"

namespace ai_fixtures {

class AITest : public motion_fixtures::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        TheNavGrid.Free();
        ResetAIGlobals();
        TheObstacleProbe = ObstacleProbe;
    }
    void TearDown() override {
        TheObstacleProbe = ObstacleProbe;
        TheNavGrid.typeImage = nullptr;
        TheNavGrid.Free();
        ResetAIGlobals();
        MotionTest::TearDown();
    }

    // A message as its senders build them.
    static AIMessage* Message(int32_t kind, float delay, float x = 0.0f, float z = 0.0f) {
        auto* m = new AIMessage;
        m->kind = kind;
        m->delay = delay;
        m->x = x;
        m->z = z;
        return m;
    }
    // The message handled at once, as the queue hands it over.
    static void Handle(Vehicle& v, int32_t kind, float x = 0.0f, float z = 0.0f) {
        AIMessage m;
        m.kind = kind;
        m.x = x;
        m.z = z;
        v.ai.HandleMessage(m);
    }
    static uint32_t Pending(const Vehicle& v, int32_t kind) {
        uint32_t n = 0;
        for (const AIMessage* m = v.ai.messages; m; m = m->next) n += m->kind == kind;
        return n;
    }
};

}  // namespace ai_fixtures

namespace ai_fixtures {

// A flat 17 x 17 core (4000 to a side, ground at 80) with an object world
// on it; vehicles are added as entries of the world.
class AIWorldTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        UseFlatWorld();
        // The sea below the flat ground: vehicles on it must not drown.
        savedSeaLevel_ = TheLevel.seaLevel;
        TheLevel.seaLevel = 0;
        NewWorld();
    }
    void TearDown() override {
        TheLevel.seaLevel = savedSeaLevel_;
        FreeWorld();
        AITest::TearDown();
    }
    void NewWorld() {
        ResetObjectWorldState();
        world_.reset();
        world_ = std::make_unique<ObjectWorld>(grid_.get());
        TheObjectWorld = world_.get();
        nextKey_ = 0;
    }
    Vehicle& Add(uint32_t type, float x, float z, float heading = 0.0f) {
        VehicleEntry* entry = world_->AddVehicle(nextKey_++, type, 0, x, 0.0f, z, heading);
        EXPECT_NE(entry, nullptr);
        Orient(*entry->vehicle);
        entry->UpdateBoxes();
        return *entry->vehicle;
    }
    // The orientation of level ground at the vehicle's heading, as the frame
    // update makes it: the third row (sin h, 0, cos h).
    static void Orient(Vehicle& v) {
        SetIdentityMatrix(v.orientation);
        v.orientation.m[0] = std::cos(v.heading);
        v.orientation.m[2] = -std::sin(v.heading);
        v.orientation.m[8] = std::sin(v.heading);
        v.orientation.m[10] = std::cos(v.heading);
    }
    // Places the vehicle and its entry's boxes.
    void Move(Vehicle& v, float x, float z) {
        v.x = x;
        v.z = z;
        if (VehicleEntry* entry = world_->FindEntryOfVehicle(&v)) entry->UpdateBoxes();
    }
    // The physics of type 0 given to another type.
    void CopyPhysics(uint32_t to) { GetVehicleType(to).physics = GetVehicleType(0).physics; }

    uint32_t nextKey_ = 0;
    int32_t savedSeaLevel_ = 0;
};

// The fixture tank with a machine gun on its turret: a support yawing above
// the turret, a base pitching on it and the muzzle 50 ahead.
inline Model3dbDescription ArmedTankDescription() {
    Model3dbDescription d = motion_fixtures::TankDescription();
    Model3dbNode& turret = d.root.children[0].children[0];
    Model3dbNode support = motion_fixtures::PlacedBox("machinegunsoporte", 0, 20, 40, {5, 5, 5});
    Model3dbNode base = motion_fixtures::PlacedBox("machinegunbase", 0, 5, 0, {3, 3, 3});
    base.children.push_back(motion_fixtures::PlacedBox("machinegun", 0, 0, -50, {1, 1, 1}));
    support.children.push_back(base);
    turret.children.push_back(support);
    return d;
}

}  // namespace ai_fixtures
