// The state behaviours, one group per state, on the flat world: a vehicle
// that reaches a point is put there, so that each frame shows one decision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/simulation/ai/AIBehaviours.h"
#include "behaviour_fixtures.h"
#include "engine/images/Image.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

namespace {

using behaviour_fixtures::kAllied;
using behaviour_fixtures::kGerman;

constexpr float kPi = 3.1415927f;

class AIBehaviours : public behaviour_fixtures::AIBehaviourTest {
protected:
    // The waypoint labels 1, 2, 3 by their x.
    static int Label(const Route* w) { return w ? static_cast<int>(std::lround(w->x / 1000.0f)) + 2 : 0; }
    // The route as the AI reset leaves it: the first waypoint current.
    void ThreeWaypoints(Vehicle& v) {
        SetRoute(v, {{-1000, 0}, {0, 1000}, {1000, 0}});
        v.currentWaypoint = v.patrolRoute->next;
    }

    // Runs the patrol, putting the vehicle on its current waypoint before
    // each frame and letting pauses run out; the waypoints reached in order.
    std::vector<int> PatrolVisits(Vehicle& v, size_t count, std::vector<float>* pauses = nullptr) {
        std::vector<int> visits;
        for (int frame = 0; frame < 2000 && visits.size() < count; ++frame) {
            // A pause, and the "Decide" that ends it.
            if (v.ai.state != AIStatePatrulla) {
                Tick(v);
                continue;
            }
            // Standing on its waypoint, the vehicle reaches it this frame.
            Route* before = v.currentWaypoint;
            if (before) {
                Move(v, before->x, before->z);
                visits.push_back(Label(before));
            }
            Tick(v);
            if (v.ai.state == AIStateEspera && pauses) pauses->push_back(v.ai.timer);
        }
        return visits;
    }
};

// ---------------------------------------------------------------- patrols

TEST_F(AIBehaviours, PatrolModesOnThreeWaypoints) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    v.initialState = AIStatePatrulla;
    {
        ThreeWaypoints(v);
        v.patrolMode = 0;
        v.ai.SetState(AIStatePatrulla);
        EXPECT_EQ(PatrolVisits(v, 6), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    }
    {
        ThreeWaypoints(v);
        v.patrolMode = 1;
        v.ai.SetState(AIStatePatrulla);
        // The end waypoint counts as reached at once after each reversal.
        EXPECT_EQ(PatrolVisits(v, 9), (std::vector<int>{1, 2, 3, 3, 2, 1, 1, 2, 3}));
    }
    for (int32_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        ThreeWaypoints(v);
        v.patrolMode = mode;
        v.ai.SetState(AIStatePatrulla);
        RandomGenerator shadow = *TheRandomGenerator;
        const std::vector<int> visits = PatrolVisits(v, 12);
        // The destinations drawn: mode 2 (n mod 3) + 1 after each waypoint,
        // mode 3 (n mod 2) + 2 from the first and back to the first.
        std::vector<int> expected{1};
        while (expected.size() < 12) {
            if (mode == 2) expected.push_back(shadow.Next() % 3 + 1);
            else if (expected.back() == 1) expected.push_back(shadow.Next() % 2 + 2);
            else expected.push_back(1);
        }
        EXPECT_EQ(visits, expected);
    }
}

TEST_F(AIBehaviours, PatrolPausesOneWaypointAndEmptyRoutes) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    v.initialState = AIStatePatrulla;
    v.waypointPause = 2;
    v.homePause = 5;
    ThreeWaypoints(v);
    v.patrolMode = 3;
    v.ai.SetState(AIStatePatrulla);
    std::vector<float> pauses;
    PatrolVisits(v, 4, &pauses);
    ASSERT_GE(pauses.size(), 4u);
    EXPECT_FLOAT_EQ(pauses[0], 5.0f);  // leaving the first waypoint
    EXPECT_FLOAT_EQ(pauses[1], 2.0f);
    EXPECT_FLOAT_EQ(pauses[2], 5.0f);

    // Mode 1 with a pause stops twice at each end.
    v.patrolMode = 1;
    v.homePause = 0;
    ThreeWaypoints(v);
    v.ai.SetState(AIStatePatrulla);
    EXPECT_EQ(PatrolVisits(v, 6), (std::vector<int>{1, 2, 3, 3, 2, 1}));

    // One waypoint in mode 3: nothing drawn, the waypoint stays the next one.
    v.patrolMode = 3;
    v.waypointPause = 1;
    SetRoute(v, {{1000, 0}});
    v.ai.SetState(AIStatePatrulla);
    const RandomGenerator before = *TheRandomGenerator;
    EXPECT_EQ(PatrolVisits(v, 3), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(TheRandomGenerator->lo, before.lo);
    EXPECT_EQ(TheRandomGenerator->hi, before.hi);

    // An empty route, and a mode outside the table.
    for (int32_t mode : {0, 1, 2, 3}) {
        SetRoute(v, {});
        v.patrolMode = mode;
        v.ai.SetState(AIStatePatrulla);
        Tick(v);
        EXPECT_EQ(v.ai.state, AIStateParado) << mode;
    }
    ThreeWaypoints(v);
    v.patrolMode = 7;
    v.ai.SetState(AIStatePatrulla);
    for (int frame = 0; frame < 10; ++frame) {
        Tick(v);
        EXPECT_TRUE(NoCommand(v));
    }
    EXPECT_EQ(v.ai.state, AIStatePatrulla);
    EXPECT_EQ(v.currentWaypoint, v.patrolRoute->next);
}

TEST_F(AIBehaviours, GotoStopsAfterTheLastWaypoint) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    ThreeWaypoints(v);
    v.currentWaypoint = v.patrolRoute->next;
    v.ai.SetState(AIStateGoto);
    Tick(v);
    EXPECT_FALSE(NoCommand(v));  // on its way
    std::vector<int> visits;
    for (int frame = 0; frame < 10 && v.ai.state == AIStateGoto; ++frame) {
        Route* w = v.currentWaypoint;
        if (w) {
            Move(v, w->x, w->z);
            visits.push_back(Label(w));
        }
        Tick(v);
    }
    EXPECT_EQ(visits, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v.ai.state, AIStateParado);
}

TEST_F(AIBehaviours, EscapaPatrullaRunsToTheNextWaypointWhenEngaged) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    Vehicle& enemy = AddQuiet(kAllied, 0, 1800);
    v.target = &enemy;
    v.callsForHelp = 0;
    ThreeWaypoints(v);
    v.ai.SetState(AIStateEscapaPatrulla);
    for (int frame = 0; frame < 20; ++frame) Tick(v);
    EXPECT_TRUE(NoCommand(v));
    EXPECT_EQ(v.busy, 1);
    v.engaged = 1;
    Tick(v);  // takes the first waypoint
    v.engaged = 0;
    ASSERT_NE(v.currentWaypoint, nullptr);
    Tick(v);
    EXPECT_FALSE(NoCommand(v));
    Move(v, -1000, 0);
    Tick(v);
    EXPECT_EQ(v.fleeRunActive, 0);
    EXPECT_EQ(Label(v.currentWaypoint), 2);
    for (int frame = 0; frame < 5; ++frame) {
        Tick(v);
        EXPECT_TRUE(NoCommand(v));
    }
}

// ---------------------------------------------------------------- looking and columns

TEST_F(AIBehaviours, VistazoLooksAheadToBothSidesAndDecides) {
    for (float maxrot : {kPi, 0.5f}) {
        SCOPED_TRACE(maxrot);
        Physics(kGerman).Canyon_maxrotation = maxrot;
        Vehicle& v = AddQuiet(kGerman, 0, 0);
        v.initialState = AIStateGoto;  // "Decide" then leads to "Goto"
        v.ai.SetState(AIStateVistazo);
        std::vector<float> reached;
        for (int frame = 0; frame < 200 && v.ai.state == AIStateVistazo; ++frame) {
            const uint8_t step = v.glanceStep;
            Tick(v);
            if (v.glanceStep != step) reached.push_back(v.turretAngle);
        }
        const float side = std::min(kPi / 3.0f, maxrot);
        ASSERT_EQ(reached.size(), 4u);
        EXPECT_FLOAT_EQ(reached[0], 0.0f);
        EXPECT_FLOAT_EQ(reached[1], side);
        EXPECT_FLOAT_EQ(reached[2], -side);
        EXPECT_FLOAT_EQ(reached[3], 0.0f);
        EXPECT_EQ(v.ai.state, AIStateDecide);
    }
}

TEST_F(AIBehaviours, SeguimientoFollowsBehindTheLeaderAndTakesOver) {
    Vehicle& leader = AddQuiet(kGerman, 0, 0, 0.0f);
    Vehicle& follower = AddQuiet(kGerman, 0, 0, 0.0f);
    Move(leader, 0, -1500);
    Move(follower, 0, 0);
    follower.linkedVehicle = &leader;
    follower.ai.SetState(AIStateSeguimiento);
    Tick(follower);
    EXPECT_EQ(follower.partner, &leader);
    EXPECT_FALSE(NoCommand(follower));
    // Within 500: no command.
    Move(follower, 0, -1200);
    Tick(follower);
    EXPECT_TRUE(NoCommand(follower));

    // The leader wrecked: the follower takes its route at its waypoint.
    SetRoute(leader, {{-1000, 0}, {0, 1000}, {1000, 0}});
    leader.currentWaypoint = leader.patrolRoute->next->next;
    leader.initialState = AIStatePatrulla;
    leader.waypointPause = 3;
    leader.homePause = 4;
    leader.patrolMode = 2;
    Vehicle& third = AddQuiet(kGerman, 0, 0);
    leader.linkedVehicle = &third;
    Route* route = leader.patrolRoute;
    Route* waypoint = leader.currentWaypoint;
    leader.state = kVehicleWreckState;
    Tick(follower);
    EXPECT_EQ(follower.ai.state, AIStatePatrulla);
    EXPECT_EQ(follower.initialState, AIStatePatrulla);
    EXPECT_EQ(follower.patrolRoute, route);
    EXPECT_EQ(follower.currentWaypoint, waypoint);
    EXPECT_EQ(leader.patrolRoute->next, nullptr);
    EXPECT_EQ(follower.waypointPause, 3);
    EXPECT_EQ(follower.homePause, 4);
    EXPECT_EQ(follower.patrolMode, 2);
    EXPECT_EQ(follower.linkedVehicle, &third);
    EXPECT_EQ(follower.partner, &third);

    // Neither leader nor link: standing, for good.
    Vehicle& alone = AddQuiet(kGerman, 0, 0);
    alone.initialState = AIStateSeguimiento;
    alone.ai.SetState(AIStateSeguimiento);
    Tick(alone);
    EXPECT_EQ(alone.ai.state, AIStateParado);
    EXPECT_EQ(alone.initialState, AIStateParado);
    // A leader that is the follower itself keeps it standing.
    Vehicle& self = AddQuiet(kGerman, 0, 0);
    self.linkedVehicle = &self;
    self.ai.SetState(AIStateSeguimiento);
    for (int frame = 0; frame < 5; ++frame) {
        Tick(self);
        EXPECT_TRUE(NoCommand(self));
    }
}

// ---------------------------------------------------------------- fighting

TEST_F(AIBehaviours, AtaqueBrakesFirstAndLeavesByTheSearchMode) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    Vehicle& player = AddQuiet(kAllied, 0, 0);
    Vehicle& other = AddQuiet(kAllied, 0, 0);
    MakePlayer(player);
    Move(player, 0, 2000);
    Move(other, 0, 2000);
    v.ai.SetState(AIStateAtaque);
    v.target = &player;
    v.engaged = 1;
    v.callsForHelp = 0;
    v.speed = 1.0f;
    v.gunTimer = 5.0f;  // no shot
    Tick(v);
    EXPECT_EQ(v.back, 1);  // the first engaged frame brakes
    EXPECT_EQ(v.engagedLastFrame, 1.0f);
    EXPECT_EQ(v.ai.state, AIStateAtaque);
    // Made to close in: it chases.
    v.speed = 0.0f;
    v.mustCloseIn = 1;
    ai_behaviour::RunBehaviour(v, player.x, player.z);
    EXPECT_TRUE(v.forward || v.left || v.right);

    struct Lost {
        int32_t searchMode;
        Vehicle* target;
        AIState expected;
    };
    const Lost cases[] = {
        {0, &player, AIStateDecide}, {1, &other, AIStateBuscaAtaque}, {2, &player, AIStateBuscaAtaque},
        {2, &other, AIStateDecide},  {1, nullptr, AIStateDecide},
    };
    for (const Lost& c : cases) {
        v.ai.SetState(AIStateAtaque);
        v.searchMode = c.searchMode;
        v.target = c.target;
        v.engaged = 0;
        ai_behaviour::RunBehaviour(v, 0, 0);
        EXPECT_EQ(v.ai.state, c.expected) << "search mode " << c.searchMode;
    }
    // "BuscaAtaque" drives to lastKnown, then looks around; a wreck ends it.
    v.ai.SetState(AIStateBuscaAtaque);
    v.target = &other;
    v.lastKnownX = 0;
    v.lastKnownZ = 1500;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateBuscaAtaque);
    Move(v, 0, 1400);
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateVistazo);
    v.ai.SetState(AIStateBuscaAtaque);
    other.state = kVehicleWreckState;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateDecide);
}

TEST_F(AIBehaviours, DefiendeZonaKeepsToItsLeash) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    Vehicle& enemy = AddQuiet(kAllied, 0, 0);
    v.roamsFree = 0;
    v.leashRadius = 1000;
    v.homeX = v.homeZ = 0;
    v.target = &enemy;
    // Out of sight (the fixture types see nothing), lastKnown beyond the leash.
    v.ai.SetState(AIStateDefiendeZona);
    v.lastKnownX = 1500;
    v.lastKnownZ = 0;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateVistazo);
    // Within the leash it drives there first.
    v.ai.SetState(AIStateDefiendeZona);
    v.lastKnownX = 900;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateDefiendeZona);
    EXPECT_FALSE(NoCommand(v));
    // In sight, made to close in beyond the leash: it gives up.
    PhysicsSet& p = Physics(kGerman);
    p.Distvista1 = p.Distvista2 = p.Distvista3 = p.Distvista4 = 6000.0f;
    Move(enemy, 0, 3000);
    Move(v, 0, 1200);
    v.gunTimer = 5.0f;
    v.mustCloseIn = 1;
    ASSERT_TRUE(v.CanSee(enemy));
    ai_behaviour::RunBehaviour(v, enemy.x, enemy.z);
    EXPECT_EQ(v.ai.state, AIStateDecide);
    // No target at all: "Decide".
    v.ai.SetState(AIStateDefiendeZona);
    v.target = nullptr;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateDecide);
}

TEST_F(AIBehaviours, ArtilleryTypesHoldTheirGunStateAndForgetTheirTarget) {
    for (uint32_t type : {29u, 33u}) {
        InstallTank(type);
        CopyPhysics(type);
        Vehicle& gun = AddQuiet(type, 0, 0);
        Vehicle& enemy = AddQuiet(kAllied, 0, 3000);
        gun.ai.SetState(AIStatePatrulla);
        Tick(gun);
        EXPECT_EQ(gun.ai.state, AIStateArtilleria) << type;
        gun.target = &enemy;
        Tick(gun);
        EXPECT_EQ(gun.target, nullptr);
        EXPECT_EQ(gun.turretRestored, 0);
    }
}

// ---------------------------------------------------------------- moving about

TEST_F(AIBehaviours, DecideAndGoingHome) {
    Vehicle& v = AddQuiet(kGerman, 0, 0, 0.0f);
    const struct {
        int32_t initial;
        AIState expected;
    } decisions[] = {{0, AIStateVuelveAinicio},
                     {17, AIStateVuelveAinicio},
                     {1, AIStatePatrulla},
                     {6, AIStateDeambula},
                     {15, AIStateGoto}};
    for (const auto& d : decisions) {
        v.initialState = d.initial;
        v.ai.SetState(AIStateDecide);
        ai_behaviour::RunBehaviour(v, 0, 0);
        EXPECT_EQ(v.ai.state, d.expected) << d.initial;
    }
    // Home far away: a route search toward it ("Destino").
    v.initialState = AIStateParado;
    v.homeX = 1500;
    v.homeZ = 0;
    v.homeHeading = 1.0f;
    v.ai.SetState(AIStateVuelveAinicio);
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.ai.state, AIStateDestino);
    EXPECT_EQ(v.pathAnswersCall, 0);
    EXPECT_EQ(v.goalX, 1500.0f);
    // At home and standing, a tracked tank turns to the home heading...
    Move(v, 1400, 0);
    v.speed = 0.0f;
    v.ai.SetState(AIStateVuelveAinicio);
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_TRUE(v.left || v.right);
    EXPECT_EQ(v.ai.state, AIStateVuelveAinicio);
    // ...a wheeled one does not.
    Physics(kGerman).Vehiculo = VehicleClassWheeled;
    v.left = v.right = 0;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_TRUE(NoCommand(v));
    EXPECT_EQ(v.ai.state, AIStateParado);
}

TEST_F(AIBehaviours, DeambulaDrawsTwoValuesATryAndNeverTakesAClosedGoal) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    v.ai.SetState(AIStateDeambula);
    // A grid whose every cell is of type 0: no goal is ever accepted.
    TheNavGrid.Build(500, "", BattleTerrain);
    ASSERT_TRUE(TheNavGrid.Usable());
    RandomGenerator shadow = *TheRandomGenerator;
    ai_behaviour::RunBehaviour(v, 0, 0);
    for (int i = 0; i < 2 * 101; ++i) shadow.Next();
    EXPECT_EQ(TheRandomGenerator->lo, shadow.lo);
    EXPECT_EQ(TheRandomGenerator->hi, shadow.hi);
    EXPECT_EQ(v.path->next, nullptr);
    EXPECT_EQ(v.ai.state, AIStateDeambula);  // tries again next frame
    delete TheNavGrid.typeImage;  // the fixture's tear-down leaves images alone
    TheNavGrid.typeImage = nullptr;
    // Without terrain nothing is tried.
    BattleTerrain = nullptr;
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_EQ(v.path->next, nullptr);
    BattleTerrain = grid_.get();
    // A path being followed is followed.
    v.path->Append(0, 1500);
    ai_behaviour::RunBehaviour(v, 0, 0);
    EXPECT_FALSE(NoCommand(v));
}

TEST_F(AIBehaviours, EscapaRunsFromTheThreatThenWaits) {
    Vehicle& v = AddQuiet(kGerman, 0, 0, 0.0f);
    Vehicle& enemy = AddQuiet(kAllied, 0, 0);
    Move(enemy, 0, 1000);
    v.target = &enemy;
    v.ai.SetState(AIStateEscapa);
    EXPECT_EQ(v.busy, 1);
    // Engaged: the threat is the target; the goal lies away from it, clamped
    // 1000 inside the 4000-wide terrain.
    v.engaged = 1;
    ai_behaviour::RunBehaviour(v, enemy.x, enemy.z);
    EXPECT_FLOAT_EQ(v.ai.timer, 15.0f);
    // 5000 away it would be clamped to 1000 from the vehicle, too near: the
    // other way, clamped the same.
    EXPECT_FLOAT_EQ(v.goalX, 0.0f);
    EXPECT_FLOAT_EQ(v.goalZ, 1000.0f);
    EXPECT_FLOAT_EQ(v.ai.auxTimer, 15.0f);
    // A threat on the vehicle itself: it flees along its direction of travel.
    v.ai.auxTimer = -1.0f;
    ai_behaviour::RunBehaviour(v, v.x, v.z);
    EXPECT_TRUE(std::isfinite(v.goalX) && std::isfinite(v.goalZ));
    EXPECT_FLOAT_EQ(v.goalX, 0.0f);
    EXPECT_FLOAT_EQ(v.goalZ, 1000.0f);
    // Off centre, away from the threat.
    Move(v, 0, 1200);
    v.ai.auxTimer = -1.0f;
    ai_behaviour::RunBehaviour(v, 0, 1500);
    EXPECT_FLOAT_EQ(v.goalZ, -1000.0f);
    // Contact lost: 15 s later "Espera" for 20 s, then "Decide".
    v.engaged = 0;
    v.initialState = AIStateGoto;
    int frames = 0;
    while (v.ai.state == AIStateEscapa && frames < 2000) {
        Tick(v);
        ++frames;
    }
    EXPECT_NEAR(frames, 750, 2);
    EXPECT_EQ(v.ai.state, AIStateEspera);
    EXPECT_EQ(v.busy, 0);
    frames = 0;
    while (v.ai.state == AIStateEspera && frames < 2000) {
        Tick(v);
        ++frames;
    }
    EXPECT_NEAR(frames, 1000, 2);
}

// ---------------------------------------------------------------- ambulances

TEST_F(AIBehaviours, TheAmbulanceReachesAndRepairsItsPatient) {
    Vehicle& ambulance = AddQuiet(kGerman, 0, 0);
    Vehicle& patient = AddQuiet(kGerman, 0, 0);
    Move(patient, 0, 1500);
    const float full = patient.health;
    patient.health = 60.0f;
    patient.ai.SetState(AIStateEsperaAmbulancia);
    ambulance.initialState = AIStateAmbulancia;
    ambulance.partner = &patient;
    ambulance.ai.SetState(AIStateAmbulanciaGoto);
    Tick(ambulance);
    EXPECT_FALSE(NoCommand(ambulance));
    Move(ambulance, 0, 1100);
    Tick(ambulance);
    EXPECT_EQ(ambulance.ai.state, AIStateAmbulanciaRepara);
    int frames = 0;
    while (ambulance.ai.state == AIStateAmbulanciaRepara && frames < 2000) {
        Tick(ambulance);
        ++frames;
    }
    EXPECT_NEAR(frames, 500, 2);
    EXPECT_EQ(patient.health, full);
    EXPECT_EQ(patient.ai.state, AIStateDecide);
    EXPECT_EQ(ambulance.ai.state, AIStateDecide);
    Tick(ambulance);
    EXPECT_EQ(ambulance.ai.state, AIStateVuelveAinicio);

    // The patient leaving its wait sends the ambulance to "Decide".
    patient.ai.SetState(AIStateEsperaAmbulancia);
    ambulance.ai.SetState(AIStateAmbulanciaGoto);
    patient.ai.SetState(AIStateParado);
    Tick(ambulance);
    EXPECT_EQ(ambulance.ai.state, AIStateDecide);
    EXPECT_EQ(ambulance.partner, nullptr);
    ambulance.partner = &patient;
    ambulance.ai.SetState(AIStateAmbulanciaRepara);
    patient.state = kVehicleWreckState;
    Tick(ambulance);
    EXPECT_EQ(ambulance.ai.state, AIStateDecide);
}

}  // namespace
