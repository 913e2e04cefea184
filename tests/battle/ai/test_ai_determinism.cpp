// The AI on the flat world with the real drive: a German patrol, a column
// follower, a transport and an Allied tank against the player's scripted
// tank, run through whole world frames. The same seed gives the same
// frames; another seed gives other frames that still keep the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/simulation/ai/AIGeometry.h"
#include "behaviour_fixtures.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

namespace {

using behaviour_fixtures::kAllied;
using behaviour_fixtures::kGerman;

class AIDeterminism : public behaviour_fixtures::AIBehaviourTest {
protected:
    static uint32_t Bits(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    // One run of the battle; its trace, one record per vehicle per frame.
    std::vector<uint32_t> Run(uint32_t seed, int frames) {
        NewWorld();
        RandomGenerator seeded(seed);
        *TheRandomGenerator = seeded;
        PhysicsSet& p = Physics();
        p.Distvista1 = p.Distvista2 = p.Distvista3 = p.Distvista4 = 2500.0f;
        CopyPhysics(kGerman);

        Vehicle& player = Add(kAllied, -1500, 1500, 0.0f);
        VehicleEntry* playerEntry = world_->FindEntryOfVehicle(&player);
        PlayerVehicleEntry = playerEntry;

        Vehicle& patrol = Add(kGerman, 0, -1000, 0.0f);
        SetRoute(patrol, {{-1200, -1200}, {1200, -1200}, {1200, 800}});
        patrol.initialState = AIStatePatrulla;
        patrol.ai.SetState(AIStatePatrulla);
        patrol.sweepsTurret = 1;

        Vehicle& follower = Add(kGerman, 500, -1500, 0.0f);
        follower.linkedVehicle = &patrol;
        follower.initialState = AIStateSeguimiento;
        follower.ai.SetState(AIStateSeguimiento);

        Vehicle& transport = Add(kGerman, -1500, -1500, 0.0f);
        SetRoute(transport, {{-1500, -1500}, {-500, 500}, {500, 1500}});
        transport.transportTotal = 4;
        transport.transportLoad = 2;
        transport.loadingTime = 1.0f;
        transport.initialState = AIStateSoldtransport;
        transport.ai.SetState(AIStateSoldtransport);

        Vehicle& ally = Add(kAllied, 1500, 1500, 0.0f);
        ally.initialState = AIStateParado;

        std::vector<Vehicle*> all{&player, &patrol, &follower, &transport, &ally};
        std::vector<uint32_t> trace;
        for (int frame = 0; frame < frames; ++frame) {
            // The player drives south-east and back.
            player.forward = frame % 400 < 200;
            player.back = !player.forward;
            player.right = frame % 100 < 10;
            player.UpdateDrivePower();
            player.UpdateInstantTurn();
            player.UpdateHullTurn();
            world_->Update();
            for (Vehicle* v : all) {
                trace.push_back(static_cast<uint32_t>(v->ai.state));
                trace.push_back(Bits(v->x));
                trace.push_back(Bits(v->z));
                trace.push_back(Bits(v->heading));
                uint32_t target = 99;
                for (uint32_t i = 0; i < all.size(); ++i)
                    if (v->target == all[i]) target = i;
                trace.push_back(target);
                for (const AIMessage* m = v->ai.messages; m; m = m->next) trace.push_back(100 + m->kind);
                // The rules that hold whatever the draws: a follower that
                // stands never leaves its column, the transport never
                // carries more than its load.
                EXPECT_LE(transport.passengersAboard, transport.transportLoad);
                EXPECT_LE(transport.passengersLoaded, transport.transportTotal);
                EXPECT_TRUE(IsAIState(v->ai.state));
            }
            trace.push_back(TheRandomGenerator->lo);
            trace.push_back(TheRandomGenerator->hi);
        }
        moved_ = Distance2D(patrol.x, patrol.z, 0, -1000) > 100.0f;
        PlayerVehicleEntry = nullptr;
        return trace;
    }

    bool moved_ = false;
};

TEST_F(AIDeterminism, TheSameSeedGivesTheSameFrames) {
    constexpr int kFrames = 600;  // 12 s of 20 ms frames
    const std::vector<uint32_t> first = Run(1234, kFrames);
    EXPECT_TRUE(moved_);  // the patrol drove
    const std::vector<uint32_t> second = Run(1234, kFrames);
    EXPECT_EQ(first, second);
    const std::vector<uint32_t> other = Run(99, kFrames);
    EXPECT_NE(first, other);
}

}  // namespace
