// Fights on the flat world, run through whole world frames from the AI
// reset on: the first shot a second after the reset and the next ones at
// the shot interval, no shot through a friend in the way, two opposing AI
// tanks skirmishing, the help call that brings an ally out of sight, and
// "Ataque" chasing a target that gets away.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "behaviour_fixtures.h"
#include "engine/images/Image.h"

namespace {

using behaviour_fixtures::kAllied;
using behaviour_fixtures::kGerman;

constexpr float kPi = 3.1415927f;
constexpr int kFramesPerSecond = 50;  // the fixture's 20 ms frames
constexpr float kReload = 0.5f;
constexpr float kShotPause = 1.0f;
// The AI's interval at fire-rate skill 1 on the medium difficulty: the
// reload plus a factor of 1 times the pause.
constexpr float kAIShotInterval = kReload + kShotPause;

class AIEngagement : public behaviour_fixtures::AIBehaviourTest {
protected:
    void SetUp() override {
        AIBehaviourTest::SetUp();
        SeeUpTo(2500.0f);
    }
    void SeeUpTo(float distance) {
        PhysicsSet& p = Physics();
        p.Distvista1 = p.Distvista2 = p.Distvista3 = p.Distvista4 = distance;
        p.TiempoRecarga = kReload;
        p.TiempoDisparo = kShotPause;
        CopyPhysics(kGerman);
    }
    // The player's vehicle, an entry of the world, so that the others run
    // their AI.
    Vehicle& AddPlayer(float x, float z, float heading) {
        Vehicle& v = Add(kAllied, x, z, heading);
        PlayerVehicleEntry = world_->FindEntryOfVehicle(&v);
        return v;
    }
    // The cannon shots the vehicle has put on the active effect list (the
    // list is not run, so every shot stays there).
    static uint32_t ShotsBy(const Vehicle& v) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
            const ShotRecord* shot = TheActiveEffects.slots[i]->shot;
            n += shot && shot->shooter == &v;
        }
        return n;
    }
    // Runs whole world frames; the frame numbers (from 1) at which the
    // vehicle fired.
    std::vector<int> FramesOfShots(const Vehicle& v, int frames) {
        std::vector<int> shots;
        for (int frame = 1; frame <= frames; ++frame) {
            const uint32_t before = ShotsBy(v);
            world_->Update();
            for (uint32_t k = before; k < ShotsBy(v); ++k) shots.push_back(frame);
        }
        return shots;
    }
    void TearDown() override {
        PlayerVehicleEntry = nullptr;
        AIBehaviourTest::TearDown();
    }
};

// ---------------------------------------------------------------- fire when ready

TEST_F(AIEngagement, TheFirstShotWaitsASecondAndTheNextOnesTheShotInterval) {
    AddPlayer(0, 1000, 0.0f);
    Vehicle& german = Add(kGerman, 0, -1000, kPi);  // facing the player
    german.reactionSkill = 3;                     // takes him on without delay
    world_->ResetVehicleAI();
    const std::vector<int> shots = FramesOfShots(german, 5 * kFramesPerSecond);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(german.ai.state, AIStateAtaque);
    // Aimed within a few frames, it holds fire until the reset's second has
    // run out...
    EXPECT_GE(shots.front(), kFramesPerSecond);
    EXPECT_LE(shots.front(), kFramesPerSecond + 2);
    // ...and then fires at the AI's interval, not at the reload's.
    ASSERT_GE(shots.size(), 3u);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_NEAR(shots[i] - shots[i - 1], kAIShotInterval * kFramesPerSecond, 1) << "shot " << i;
    }
}

TEST_F(AIEngagement, NoShotThroughAFriendInTheWay) {
    Vehicle& player = AddPlayer(0, 1000, 0.0f);
    Vehicle& german = AddQuiet(kGerman, 0, -1000, kPi);
    Vehicle& friendly = AddQuiet(kGerman, 0, 0, 0.5f * kPi);  // across the line of fire
    // Engaged on the player, gun laid, both timers run out.
    german.ai.SetState(AIStateAtaque);
    german.target = &player;
    german.engaged = 1;
    german.callsForHelp = 0;
    german.aiShotTimer = german.gunTimer = 0.0f;
    EXPECT_TRUE(FramesOfShots(german, kFramesPerSecond).empty());
    EXPECT_EQ(ShotsBy(friendly), 0u);
    // Made to close in, it has not yet got round the friend.
    EXPECT_LT(std::fabs(german.x), 50.0f);
    // The friend drives out of the way: the gun fires at once.
    Move(friendly, 900, 0);
    const std::vector<int> shots = FramesOfShots(german, 2);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots.front(), 1);
}

// ---------------------------------------------------------------- skirmishes

TEST_F(AIEngagement, TwoOpposingAITanksFaceToFaceExchangeShots) {
    // The player far off in a corner, out of both tanks' sight.
    AddPlayer(1800, 1800, 0.0f);
    Vehicle& german = Add(kGerman, -1500, -1000, 1.5f * kPi);  // facing east
    Vehicle& allied = Add(kAllied, -500, -1000, 0.5f * kPi);   // facing west
    world_->ResetVehicleAI();
    std::vector<int> germanShots, alliedShots;
    for (int frame = 1; frame <= 15 * kFramesPerSecond; ++frame) {
        const uint32_t g = ShotsBy(german), a = ShotsBy(allied);
        world_->Update();
        if (ShotsBy(german) > g) germanShots.push_back(frame);
        if (ShotsBy(allied) > a) alliedShots.push_back(frame);
    }
    // Neither target is the player: each skirmishes from where it stands.
    EXPECT_EQ(german.target, &allied);
    EXPECT_EQ(allied.target, &german);
    EXPECT_EQ(german.skirmishing, 1);
    EXPECT_EQ(allied.skirmishing, 1);
    EXPECT_EQ(german.ai.state, AIStateParado);
    EXPECT_EQ(allied.ai.state, AIStateParado);
    // Both fire, and go on firing at the AI's interval.
    ASSERT_GE(germanShots.size(), 2u);
    ASSERT_GE(alliedShots.size(), 2u);
    EXPECT_NEAR(germanShots[1] - germanShots[0], kAIShotInterval * kFramesPerSecond, 1);
    EXPECT_NEAR(alliedShots[1] - alliedShots[0], kAIShotInterval * kFramesPerSecond, 1);
    EXPECT_LT(Distance2D(german.x, german.z, -1500, -1000), 50.0f);
}

// ---------------------------------------------------------------- help calls

TEST_F(AIEngagement, AnEngagedTankCallsAnAllyOutOfSight) {
    Vehicle& player = AddPlayer(0, 1000, 0.0f);
    Vehicle& engaged = Add(kGerman, 0, -1000, kPi);
    // Beyond the 2500 of its sight from the player: it sees nothing of the
    // fight.
    Vehicle& ally = Add(kGerman, -1500, -1500, kPi);
    TheNavGrid.Build(250, "", BattleTerrain);
    ASSERT_TRUE(TheNavGrid.Usable());
    delete TheNavGrid.typeImage;  // no road image: every cell of one kind
    TheNavGrid.typeImage = nullptr;
    world_->ResetVehicleAI();
    int engagedAt = 0, calledAt = 0, answeredAt = 0;
    for (int frame = 1; frame <= 25 * kFramesPerSecond && !answeredAt; ++frame) {
        world_->Update();
        if (!engagedAt && engaged.engaged) engagedAt = frame;
        if (!calledAt && Pending(ally, AIMessageDoyAyuda)) calledAt = frame;
        if (!answeredAt && ally.ai.state == AIStateDestino) answeredAt = frame;
        ASSERT_EQ(ally.target, nullptr) << "frame " << frame;
    }
    ASSERT_GT(engagedAt, 0);
    ASSERT_GT(calledAt, 0) << "no help call";
    ASSERT_GT(answeredAt, 0) << "the call is not answered";
    // "PideAyuda" is posted for 8 s, scaled by 0.7 to 1.3; the ally answers
    // after its own reaction delay of 3 s.
    const float calledAfter = float(calledAt - engagedAt) / kFramesPerSecond;
    EXPECT_GE(calledAfter, 0.7f * 8.0f - 0.05f);
    EXPECT_LE(calledAfter, 1.3f * 8.0f + 0.05f);
    EXPECT_NEAR(float(answeredAt - calledAt) / kFramesPerSecond, ally.ai.ReactionDelay(), 0.05f);
    // It drives toward the engaged tank's target.
    EXPECT_EQ(ally.pathAnswersCall, 1);
    EXPECT_EQ(ally.goalX, player.x);
    EXPECT_EQ(ally.goalZ, player.z);
    const float before = Distance2D(ally.x, ally.z, player.x, player.z);
    for (int frame = 0; frame < 3 * kFramesPerSecond; ++frame) world_->Update();
    EXPECT_LT(Distance2D(ally.x, ally.z, player.x, player.z), before - 100.0f);
}

// ---------------------------------------------------------------- pursuit

struct ChaseCase {
    const char* name;
    int32_t chaseMode;
    float playerSpeed;  // units per ms, straight away from the German
    bool chases;
};

TEST_F(AIEngagement, AtaqueChasesATargetThatGetsAway) {
    // A field 16000 to a side: room for the pursuit's distances.
    auto field = std::make_unique<TerrainGrid>(nullptr, 0);
    ASSERT_TRUE(terrain_fixtures::BuildFromLevels(*field, terrain_fixtures::Flat(17, 17, 10), 17, 17,
                                                  terrain_fixtures::Descriptor(1000, 8, 2, 2)));
    world_.reset();
    TheObjectWorld = nullptr;
    grid_ = std::move(field);
    BattleTerrain = grid_.get();
    SeeUpTo(20000.0f);
    const ChaseCase cases[] = {
        {"beyond 10000 and driving away", 2, 0.2f, true},
        {"beyond 10000 and standing", 2, 0.0f, false},
        {"driving away from one that never pursues", 0, 0.2f, false},
    };
    for (const ChaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Vehicle& player = AddPlayer(0, 4600, kPi);
        Vehicle& german = Add(kGerman, 0, -6000, kPi);  // facing the player
        german.reactionSkill = 3;
        german.chaseMode = c.chaseMode;
        world_->ResetVehicleAI();
        // Engaged, and the first engaged frame braked.
        for (int frame = 0; frame < 10; ++frame) world_->Update();
        ASSERT_EQ(german.ai.state, AIStateAtaque);
        ASSERT_EQ(german.mustCloseIn, 0);
        const float startZ = german.z;
        for (int frame = 0; frame < 3 * kFramesPerSecond; ++frame) {
            Move(player, player.x, player.z + c.playerSpeed * 20.0f);
            world_->Update();
            ASSERT_EQ(german.mustCloseIn, 0);
            ASSERT_EQ(german.ai.state, AIStateAtaque);
        }
        if (c.chases) {
            EXPECT_GT(german.z - startZ, 100.0f);
        } else {
            EXPECT_LT(std::fabs(german.z - startZ), 1.0f);
        }
    }
}

}  // namespace
