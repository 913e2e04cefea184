// The AI behaviour tests' battle: the flat object world of the AI tests with
// an Allied (type 0) and a German (type 2) tank type whose turret turns fast,
// a vehicle's AI run one frame at a time, and patrol routes built in place.
#pragma once

#include <cmath>
#include <vector>

#include "ai_fixtures.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/infantry/Soldier.h"

namespace behaviour_fixtures {

constexpr uint32_t kAllied = 0;
constexpr uint32_t kGerman = 2;

class AIBehaviourTest : public ai_fixtures::AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        InstallTank(kAllied);
        InstallTank(kGerman);
        PhysicsSet& p = Physics();
        p.VelocidadTorreta = 4.0f;
        p.VelocidadCanyon = 4.0f;
        p.Canyon_maxrotation = 3.1415927f;
        CopyPhysics(kGerman);
        TheLevelSoldiers.DeleteAll();
    }
    void TearDown() override {
        TheLevelSoldiers.DeleteAll();
        AIWorldTest::TearDown();
    }

    // A vehicle of the world that searches for nothing on its own: no view.
    Vehicle& AddQuiet(uint32_t type, float x, float z, float heading = 0.0f) {
        Vehicle& v = Add(type, x, z, heading);
        v.sightingTimer = 1.0e6f;
        return v;
    }
    // One frame of the vehicle's AI as the vehicle update runs it: the drive
    // commands cleared, then the AI.
    static void Tick(Vehicle& v) {
        v.forward = v.back = v.left = v.right = 0;
        v.ai.Update();
    }
    static bool NoCommand(const Vehicle& v) { return !v.forward && !v.back && !v.left && !v.right; }
    static void SetRoute(Vehicle& v, const std::vector<std::pair<float, float>>& points) {
        v.patrolRoute->Clear();
        for (const auto& [x, z] : points) v.patrolRoute->Append(x, z);
        v.currentWaypoint = nullptr;
    }
};

}  // namespace behaviour_fixtures
