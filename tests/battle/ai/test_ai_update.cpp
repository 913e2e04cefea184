// The AI's frame: blindness, the search for enemies and its period, a lost
// target, dormant vehicles, the turret's rest and sweep, and the pursuit test.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/simulation/ai/AIBehaviours.h"
#include "behaviour_fixtures.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

namespace {

using behaviour_fixtures::kAllied;
using behaviour_fixtures::kGerman;

constexpr float kPi = 3.1415927f;

class AIUpdate : public behaviour_fixtures::AIBehaviourTest {
protected:
    // Both types see 6000 whatever the angle.
    void SeeFar() {
        PhysicsSet& p = Physics();
        p.Distvista1 = p.Distvista2 = p.Distvista3 = p.Distvista4 = 6000.0f;
        CopyPhysics(kGerman);
    }
};

TEST_F(AIUpdate, ABlindCrewDoesNothingAndSearchesOnceItSees) {
    SeeFar();
    Vehicle& v = Add(kGerman, 0, 0);
    Vehicle& enemy = Add(kAllied, 0, 0);
    Move(enemy, 0, 1000);
    SetRoute(v, {{0, -1500}});
    v.ai.SetState(AIStatePatrulla);
    v.ai.Post(Message(AIMessagePideAyuda, 0.5f));
    v.sightingTimer = 0.7f;
    v.blindTimer = 2.0f;
    int frames = 0;
    while (v.blindTimer > 0.0f && frames < 1000) {
        Tick(v);
        ++frames;
        ASSERT_TRUE(NoCommand(v)) << "frame " << frames;
    }
    EXPECT_NEAR(frames, 100, 1);
    EXPECT_EQ(v.target, nullptr);
    ASSERT_NE(v.ai.messages, nullptr);
    EXPECT_FLOAT_EQ(v.ai.messages->delay, 0.5f);  // not aged
    EXPECT_EQ(v.currentWaypoint, nullptr);
    // The frame that took the timer below 0 asked for a search at once.
    EXPECT_EQ(v.sightingTimer, 0.0f);
    EXPECT_EQ(v.target, nullptr);
    Tick(v);
    EXPECT_EQ(v.target, &enemy);
    EXPECT_EQ(Pending(v, AIMessageTeVeo), 1u);
}

TEST_F(AIUpdate, TheSightingPeriodAndAWreckedTarget) {
    SeeFar();
    Vehicle& v = Add(kGerman, 0, 0);
    Vehicle& first = Add(kAllied, 0, 0);
    Move(first, 0, 1000);
    for (uint32_t seed : {1u, 77u, 40000u}) {
        RandomGenerator seeded(seed);
        *TheRandomGenerator = seeded;
        RandomGenerator shadow(seed);
        v.sightingTimer = 0.0f;
        v.engaged = 0;
        v.ai.FreeMessages();
        Tick(v);
        // The search draws once for the reaction delay's factor, then once for
        // the period.
        shadow.Next();
        const uint16_t n = shadow.Next();
        EXPECT_FLOAT_EQ(v.sightingTimer, 1.0f + static_cast<float>(n % 60) * 0.01f) << "seed " << seed;
        ASSERT_EQ(Pending(v, AIMessageTeVeo), 1u);
        EXPECT_GE(v.ai.messages->delay, 0.7f * v.ai.ReactionDelay());
        EXPECT_LE(v.ai.messages->delay, 1.3f * v.ai.ReactionDelay());
    }
    // Engaged with a target that is then destroyed: the next frame searches
    // again and a new enemy is taken on without delay.
    v.ai.FreeMessages();
    v.target = &first;
    v.engaged = 1;
    v.callsForHelp = 0;
    first.state = kVehicleWreckState;
    Tick(v);
    EXPECT_EQ(v.sightingTimer, -1.0f);
    EXPECT_EQ(v.engaged, 0);
    Vehicle& second = Add(kAllied, 0, 0);
    Move(second, 1000, 0);
    Tick(v);
    EXPECT_EQ(v.target, &second);
    ASSERT_EQ(Pending(v, AIMessageTeVeo), 1u);
    EXPECT_EQ(v.ai.messages->delay, 0.0f);
}

TEST_F(AIUpdate, ADormantVehicleWatchesAndWakesOnASighting) {
    SeeFar();
    Vehicle& v = Add(kGerman, 0, 0);
    SetRoute(v, {{0, -1500}, {1500, 0}});
    v.ai.SetState(AIStatePatrulla);
    v.dormant = 1;
    v.turretRestored = 1;
    v.turretAngle = 0.5f;
    for (int frame = 0; frame < 30; ++frame) Tick(v);
    EXPECT_EQ(v.currentWaypoint, nullptr);  // no behaviour
    EXPECT_TRUE(NoCommand(v));
    EXPECT_FLOAT_EQ(v.turretAngle, 0.0f);  // but the turret's rest
    Vehicle& enemy = Add(kAllied, 0, 0);
    Move(enemy, 0, 1000);
    v.sightingTimer = 0.0f;
    Tick(v);
    EXPECT_EQ(v.dormant, 0);
    EXPECT_EQ(v.target, &enemy);
}

TEST_F(AIUpdate, TheTurretSweepHoldsEachPositionTwoSeconds) {
    for (float maxrot : {kPi, 0.5f}) {
        SCOPED_TRACE(maxrot);
        Physics(kGerman).Canyon_maxrotation = maxrot;
        Vehicle& v = AddQuiet(kGerman, 0, 0);
        v.sweepsTurret = 1;
        const float side = std::min(kPi / 4.0f, maxrot);
        const float expected[5] = {0.0f, side, 0.0f, -side, 0.0f};
        // Frames spent at each held angle, in order.
        std::vector<std::pair<float, int>> holds;
        for (int frame = 0; frame < 700; ++frame) {
            Tick(v);
            if (holds.empty() || holds.back().first != v.turretAngle) holds.push_back({v.turretAngle, 0});
            ++holds.back().second;
        }
        std::vector<std::pair<float, int>> held;
        for (const auto& h : holds)
            if (h.second > 10) held.push_back(h);
        ASSERT_GE(held.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(held[i].first, expected[i]) << "position " << i;
            if (i > 0 && i < 4) {
                EXPECT_NEAR(held[i].second, 100, 2) << "position " << i;
            }
        }
    }
    // Without the sweep the turret is held forward.
    Vehicle& still = AddQuiet(kGerman, 0, 0);
    still.turretAngle = 1.0f;
    still.gunElevation = 0.2f;
    for (int frame = 0; frame < 50; ++frame) Tick(still);
    EXPECT_EQ(still.turretAngle, 0.0f);
    EXPECT_EQ(still.gunElevation, 0.0f);
}

struct PursuitCase {
    float d;
    float v;
    bool nearer;  // d0 >= d: the target is not getting away
    bool away;    // the expected "getting away"
};

TEST_F(AIUpdate, ThePursuitTest) {
    Vehicle& v = AddQuiet(kGerman, 0, 0);
    Vehicle& player = AddQuiet(kAllied, 0, 0);
    Vehicle& other = AddQuiet(kAllied, 0, 0);
    MakePlayer(player);
    const PursuitCase cases[] = {
        {5999, 0.51f, false, false}, {6001, 0.29f, false, false}, {6001, 0.31f, false, false},
        {6001, 0.51f, false, true},  {8001, 0.29f, false, false}, {8001, 0.31f, false, true},
        {10001, 0.29f, false, true}, {10001, 0.51f, true, false},
        {8001, 0.51f, true, false},
    };
    for (const PursuitCase& c : cases) {
        for (Vehicle* target : {&player, &other}) {
            for (int32_t chaseMode : {0, 1, 2}) {
                SCOPED_TRACE(::testing::Message() << "d " << c.d << " v " << c.v << " nearer " << c.nearer << " mode "
                                                  << chaseMode << " player " << (target == &player));
                v.chaseMode = chaseMode;
                v.target = target;
                // The target moved v x 20 units this frame straight away from
                // the vehicle (or, nearer, toward it).
                target->x = c.d;
                target->z = 0;
                const float moved = c.v * 20.0f;
                v.lastKnownX = c.nearer ? c.d + moved : c.d - moved;
                v.lastKnownZ = 0;
                const bool allowed = chaseMode == 1 || (chaseMode == 2 && target == &player);
                EXPECT_EQ(ai_behaviour::PursuitTest(v), allowed && c.away);
            }
        }
    }
    // Before the first timed frame the target counts as standing.
    TheDisplay.frame_time = 0;
    v.chaseMode = 1;
    v.target = &other;
    other.x = 7000;
    v.lastKnownX = 6000;
    EXPECT_FALSE(ai_behaviour::PursuitTest(v));
    TheDisplay.frame_time = 20;
    EXPECT_TRUE(ai_behaviour::PursuitTest(v));
}

}  // namespace
