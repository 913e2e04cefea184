// Which of the enemies in sight becomes the target: the nearer of two alike,
// the nearer of a half-track and a distant tank, the first listed when both
// stand beyond the distance term's cap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai_fixtures.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr uint32_t kSearcherType = 0;  // Allied
constexpr uint32_t kTank = 2;          // German, worth 10
constexpr uint32_t kHalfTrack = 4;     // German, worth 5

class AITargetChoice : public ai_fixtures::AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        for (uint32_t type : {kSearcherType, kTank, kHalfTrack}) InstallTank(type);
        PhysicsSet& p = Physics();
        p.Distvista1 = p.Distvista2 = p.Distvista3 = p.Distvista4 = 30000.0f;
        CopyPhysics(kTank);
        CopyPhysics(kHalfTrack);
        // No ground to hide behind: only the scores decide.
        BattleTerrain = nullptr;
    }
};

struct Candidate {
    uint32_t type;
    float distance;
    float offTurret;  // radians clockwise of the turret's direction: no angle penalty
};

struct ChoiceCase {
    const char* name;
    std::vector<Candidate> candidates;  // in the entry list's order
    size_t chosen;
};

TEST_F(AITargetChoice, NearerEnemiesScoreHigher) {
    // Scores: 1 + worth - int(min(d, 10000) / 1000 - 10) + 10 on these bearings.
    const ChoiceCase cases[] = {
        // 30 against 26.
        {"the nearer of two tanks, listed second", {{kTank, 5000, 0.9f}, {kTank, 1000, 0.2f}}, 1},
        {"the nearer of two tanks, listed first", {{kTank, 1000, 0.2f}, {kTank, 5000, 0.9f}}, 0},
        // 25 against 24: a near half-track before a far tank...
        {"a near half-track before a far tank", {{kTank, 7000, 0.9f}, {kHalfTrack, 1000, 0.2f}}, 1},
        // ...but not before a tank at the same distance (30 against 25).
        {"a tank before a half-track as near", {{kHalfTrack, 1000, 0.2f}, {kTank, 1000, 0.9f}}, 1},
        // Beyond 10000 the distance no longer counts: the first listed.
        {"both beyond the cap", {{kTank, 12000, 0.2f}, {kTank, 16000, 0.9f}}, 0},
        {"both beyond the cap, the farther first", {{kTank, 16000, 0.9f}, {kTank, 12000, 0.2f}}, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Vehicle& searcher = Add(kSearcherType, 0, 0);  // its turret looks along bearing pi / 2
        std::vector<Vehicle*> placed;
        for (const Candidate& k : c.candidates) {
            const float bearing = kPi / 2 - k.offTurret;
            Vehicle& enemy = Add(k.type, 0, 0);
            Move(enemy, k.distance * std::cos(bearing), -k.distance * std::sin(bearing));
            placed.push_back(&enemy);
        }
        // Entries are listed as added.
        std::vector<Vehicle*> listed;
        for (VehicleEntry* e = world_->vehicleEntries.head; e; e = e->next)
            if (e->vehicle != &searcher) listed.push_back(e->vehicle);
        ASSERT_EQ(listed, placed);
        EXPECT_TRUE(searcher.SearchForEnemy());
        EXPECT_EQ(searcher.target, placed[c.chosen]);
    }
}

}  // namespace
