// The troop transport: its trips between the first waypoint and the others,
// the boarding rate, the door, the deploy into the level's infantry, a
// transport with nothing to carry and the passengers freed with it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/simulation/ai/AIBehaviours.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "behaviour_fixtures.h"
#include "engine/models/Model.h"

namespace {

using behaviour_fixtures::kGerman;

constexpr float kDoorOpen = 2.6179938f;
constexpr uint32_t kTransport = 4;

class AITransport : public behaviour_fixtures::AIBehaviourTest {
protected:
    void SetUp() override {
        AIBehaviourTest::SetUp();
        // The fixture tank with a rear door hinged at its bottom edge.
        Model3dbDescription d = motion_fixtures::TankDescription();
        d.root.children.push_back(motion_fixtures::PlacedBox("puerta", 0, 30, 250, {100, 30, 2}));
        Model* detailed = Own(d);
        Model* low = Own(d);
        ASSERT_TRUE(detailed && low);
        InstallModels(kTransport, detailed, low);
        CopyPhysics(kTransport);
    }

    // A transport between a loading point and two drop points, in state 16.
    Vehicle& Transport(int32_t total, int32_t load, float loadingTime) {
        Vehicle& v = AddQuiet(kTransport, -1000, 0);
        SetRoute(v, {{-1000, 0}, {0, 1000}, {1000, 0}});
        v.transportTotal = total;
        v.transportLoad = load;
        v.loadingTime = loadingTime;
        v.initialState = AIStateSoldtransport;
        v.ai.SetState(AIStateSoldtransport);
        return v;
    }

    struct Trip {
        int32_t carried = 0;    // soldiers aboard when the door opened
        int32_t deployed = 0;   // infantry added by the deploy
        int loadFrames = 0;     // frames spent loading
        int doorFrames = 0;     // frames from the first opening step to open
    };

    // Runs the transport, putting it on its waypoint each frame; the trips.
    std::vector<Trip> RunTrips(Vehicle& v, int maxFrames) {
        std::vector<Trip> trips;
        Trip trip;
        for (int frame = 0; frame < maxFrames && v.ai.state != AIStateParado; ++frame) {
            if (v.ai.state == AIStateSoldtransport && v.currentWaypoint)
                Move(v, v.currentWaypoint->x, v.currentWaypoint->z);
            const AIState state = v.ai.state;
            const uint32_t infantry = TheLevelSoldiers.count;
            const float door = v.doorAngle;
            Tick(v);
            if (state == AIStateRecogeTropas) ++trip.loadFrames;
            if (state == AIStateDeployTropas && door < kDoorOpen && v.doorAngle > door) {
                ++trip.doorFrames;
                trip.carried = v.passengersAboard;
            }
            if (TheLevelSoldiers.count != infantry) {
                trip.deployed = static_cast<int32_t>(TheLevelSoldiers.count - infantry);
                EXPECT_EQ(v.passengers, nullptr);
                EXPECT_EQ(v.passengersAboard, 0);
            }
            if (state == AIStateDeployTropas && v.ai.state == AIStateSoldtransport) {
                EXPECT_EQ(v.doorAngle, 0.0f);
                trips.push_back(trip);
                trip = Trip{};
            }
        }
        return trips;
    }
};

TEST_F(AITransport, ThreeTripsOfTwentyTwentyAndTen) {
    Vehicle& v = Transport(50, 20, 20.0f);
    const std::vector<Trip> trips = RunTrips(v, 20000);
    EXPECT_EQ(v.ai.state, AIStateParado);
    ASSERT_EQ(trips.size(), 3u);
    const int32_t loads[3] = {20, 20, 10};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trips[i].carried, loads[i]);
        EXPECT_EQ(trips[i].deployed, loads[i]);
        // One soldier a second (20 s / 20): the timer goes below 0 in the
        // 51st frame of 20 ms.
        EXPECT_NEAR(trips[i].loadFrames, 51 * loads[i], loads[i] / 2);
        // 1 rad/s: 2.618 s of 20 ms frames.
        EXPECT_NEAR(trips[i].doorFrames, 131, 1);
    }
    EXPECT_EQ(v.passengersLoaded, 50);
    EXPECT_EQ(TheLevelSoldiers.count, 50u);
    // The soldiers stand where the records stood (the origin until the
    // infantry places them), on the ground.
    for (Soldier* s = TheLevelSoldiers.head; s; s = s->next) {
        EXPECT_EQ(s->position.x, 0.0f);
        EXPECT_EQ(s->position.y, BattleTerrainHeight(0.0f, 0.0f));
        EXPECT_EQ(s->owner, nullptr);
    }
}

TEST_F(AITransport, TheDoorOpensToExactlyItsAngleAndWaitsFiveSeconds) {
    Vehicle& v = Transport(50, 2, 0.0f);
    v.ai.SetState(AIStateRecogeTropas);
    for (int frame = 0; frame < 10 && v.ai.state == AIStateRecogeTropas; ++frame) Tick(v);
    ASSERT_EQ(v.passengersAboard, 2);
    ASSERT_NE(v.passengers, nullptr);
    // The records number the boarding order from the counter.
    EXPECT_EQ(v.passengers->count, 2u);
    EXPECT_EQ(v.passengers->head->state, 1);
    EXPECT_EQ(v.passengers->head->next->state, 0);
    v.ai.SetState(AIStateDeployTropas);
    const int32_t door = vehicle_motion::DetailedBinding(v).door;
    ASSERT_GE(door, 0);
    ModelNode* node = vehicle_motion::NodeOf(v.detailedModel, door);
    ASSERT_NE(node, nullptr);
    int frames = 0;
    while (v.doorAngle != kDoorOpen && frames < 1000) {
        Tick(v);
        ++frames;
    }
    EXPECT_EQ(v.doorAngle, kDoorOpen);
    EXPECT_NEAR(v.ai.timer, 5.0f, 1e-6f);
    // Posed about its own x axis: the y axis turned by the full opening.
    EXPECT_NEAR(node->local_matrix.m[5], std::cos(kDoorOpen), 1e-4f);
    ModelNode* lowNode = vehicle_motion::NodeOf(v.lowDetailModel, vehicle_motion::LowDetailBinding(v).door);
    ASSERT_NE(lowNode, nullptr);
    EXPECT_NEAR(lowNode->local_matrix.m[5], std::cos(kDoorOpen), 1e-4f);
    // Still aboard for 5 s.
    frames = 0;
    while (v.passengersAboard > 0 && frames < 1000) {
        Tick(v);
        ++frames;
    }
    EXPECT_NEAR(frames, 251, 1);
    EXPECT_EQ(TheLevelSoldiers.count, 2u);
    // The door closes, then the transport drives again.
    frames = 0;
    while (v.ai.state == AIStateDeployTropas && frames < 1000) {
        Tick(v);
        ++frames;
    }
    EXPECT_NEAR(frames, 131, 1);
    EXPECT_EQ(v.ai.state, AIStateSoldtransport);
    EXPECT_NEAR(node->local_matrix.m[5], 1.0f, 1e-6f);
}

TEST_F(AITransport, NothingToCarryAndOneWaypoint) {
    // A load or a total not above 0: it stops at its first waypoint.
    for (auto [total, load] : {std::pair{50, 0}, std::pair{0, 20}, std::pair{-5, 20}}) {
        Vehicle& v = Transport(total, load, 20.0f);
        RunTrips(v, 100);
        EXPECT_EQ(v.ai.state, AIStateParado) << total << " " << load;
        EXPECT_EQ(v.passengersLoaded, 0);
        EXPECT_EQ(v.passengers, nullptr);
        // Made to load anyway, it stops instead of loading for ever.
        v.ai.SetState(AIStateRecogeTropas);
        Tick(v);
        EXPECT_EQ(v.ai.state, AIStateParado);
    }
    // One waypoint: it loads and unloads where it stands.
    Vehicle& v = Transport(30, 20, 0.0f);
    SetRoute(v, {{-1000, 0}});
    const std::vector<Trip> trips = RunTrips(v, 5000);
    ASSERT_EQ(trips.size(), 2u);
    EXPECT_EQ(trips[0].deployed, 20);
    EXPECT_EQ(trips[1].deployed, 10);
    EXPECT_EQ(v.ai.state, AIStateParado);
}

TEST_F(AITransport, PassengersAreFreedWithTheirTransport) {
    // LeakSanitizer reports the records if the vehicle does not free them.
    Vehicle& v = Transport(50, 20, 0.0f);
    v.ai.SetState(AIStateRecogeTropas);
    for (int frame = 0; frame < 5; ++frame) Tick(v);
    ASSERT_EQ(v.passengersAboard, 5);
    VehicleEntry* entry = world_->FindEntryOfVehicle(&v);
    ASSERT_NE(entry, nullptr);
    NewWorld();  // deletes every entry and its vehicle
    SUCCEED();
}

}  // namespace
