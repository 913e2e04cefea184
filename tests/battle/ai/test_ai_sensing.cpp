// Sensing: view distances, the occlusion of the sight line by terrain, map
// objects and vehicles, the enemy search with its scores and side rules, and
// the line of fire along the barrel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai_fixtures.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/AISensing.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/FloatToInt.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr ObjectId kBlock = MakeObjectId(MapObjectClassBuilding, 0);

class AISensing : public ai_fixtures::AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        InstallTank(0);
        InstallTank(2);
        InstallTank(28);
        PhysicsSet& p = Physics();
        p.Distvista1 = 8000.5f;
        p.Distvista2 = 6000.0f;
        p.Distvista3 = 4000.0f;
        p.Distvista4 = 2000.0f;
        CopyPhysics(2);
    }
};

TEST_F(AISensing, ViewDistanceByAngleClassAndDifficulty) {
    Vehicle& v = Add(0, 0, 0);
    const float bands[6] = {0.39f, 0.41f, 0.69f, 0.71f, 1.59f, 1.61f};
    const float base[6] = {8000, 6000, 6000, 4000, 4000, 2000};
    const float factors[5] = {0.3f, 0.6f, 0.9f, 1.1f, 1.3f};
    for (uint32_t difficulty = 0; difficulty <= 2; ++difficulty) {
        TheBattleSettings.difficulty = difficulty;
        for (int32_t sightClass = 0; sightClass <= 3; ++sightClass) {
            v.sightClass = sightClass;
            const int32_t index = sightClass + 1 - (difficulty == 0) + (difficulty == 2);
            for (int i = 0; i < 6; ++i) {
                const float expected =
                    index <= 4 ? float(FloatToInt(base[i] * factors[index])) : base[i];  // 8000.5 cut to 8000 first
                EXPECT_EQ(v.ViewDistance(bands[i]), expected)
                    << "difficulty " << difficulty << " class " << sightClass << " g " << bands[i];
            }
        }
    }
    // Not seen at a distance equal to the view distance.
    TheBattleSettings.difficulty = 1;
    v.sightClass = 3;  // index 4: x 1.3
    Vehicle& far = Add(2, 0, 0);
    Move(far, 1500, 0);
    BattleTerrain = nullptr;
    v.sightClass = 2;  // x 1.1: 2000 x 1.1 = 2200 behind
    EXPECT_TRUE(v.CanSeeAlong(far, 0.0f));
    Move(far, 2200, 0);
    EXPECT_FALSE(v.CanSeeAlong(far, kPi));
}

struct OcclusionCase {
    std::string name;
    float dx, dz;       // the direction of the other
    char obstacle;      // 'h' hill, 'b' box, 'v' vehicle, ' ' none
    float at;           // the obstacle's distance
    bool seen;
};

TEST_F(AISensing, OcclusionInEveryDirection) {
    InstallObjectModel(kBlock, {-100, 0, -100}, {100, 300, 100});
    const struct {
        const char* name;
        float dx, dz;
    } directions[] = {{"north", 0, 1}, {"south", 0, -1}, {"east", 1, 0}, {"west", -1, 0}};
    std::vector<OcclusionCase> cases;
    for (const auto& d : directions) {
        cases.push_back({std::string(d.name) + " open", d.dx, d.dz, ' ', 0, true});
        for (char obstacle : {'h', 'b', 'v'}) {
            cases.push_back({std::string(d.name) + " " + obstacle + " in front", d.dx, d.dz, obstacle, 750, false});
            cases.push_back({std::string(d.name) + " " + obstacle + " beyond", d.dx, d.dz, obstacle, 1750, true});
        }
    }
    for (const OcclusionCase& k : cases) {
        SCOPED_TRACE(k.name);
        NewWorld();
        std::vector<uint8_t> levels = terrain_fixtures::Flat(17, 17, 10);
        TerrainCore hill;
        if (k.obstacle == 'h') {
            const int column = int((k.dx * k.at + 2000) / 250), row = int((2000 - k.dz * k.at) / 250);
            levels[size_t(row) * 17 + size_t(column)] = 70;
            ASSERT_TRUE(battle_support::BuildFixtureCore(hill, levels));
            BattleTerrain = &hill;
        } else {
            BattleTerrain = grid_.get();
        }
        Vehicle& eye = Add(0, 0, 0);
        Vehicle& other = Add(2, k.dx * 1250, k.dz * 1250);
        if (k.obstacle == 'b') world_->AddMapObject(kBlock, k.dx * k.at, 80, k.dz * k.at, 0, 0);
        if (k.obstacle == 'v') Add(0, k.dx * k.at, k.dz * k.at);
        const float bearing = BearingOf(0, 0, other.x, other.z, 1250);
        EXPECT_EQ(eye.CanSeeAlong(other, bearing), k.seen);
        // The look that points away (2000 x 1.1 behind) sees it unless
        // something is in the way.
        EXPECT_EQ(eye.CanSeeAlong(other, bearing + kPi), k.seen);
        BattleTerrain = grid_.get();
    }
}

TEST(AISightRule, BlockedOnlyBetweenTheEnds) {
    const Vector3 start{0, 100, 0}, end{1000, 0, 0};
    EXPECT_TRUE(SightBlockedAt(start, end, {500, 50, 0}));
    EXPECT_FALSE(SightBlockedAt(start, end, {995, 0.5f, 0}));   // at the other's feet
    EXPECT_FALSE(SightBlockedAt(start, end, {-10, 101, 0}));    // behind the eye
    EXPECT_FALSE(SightBlockedAt(start, end, {1500, -50, 0}));   // beyond the other
    EXPECT_TRUE(SightBlockedAt({0, 100, 0}, {0, 0, 1000}, {0, 50, 500}));  // the same x
    EXPECT_FALSE(SightBlockedAt(start, start, {0, 100, 0}));
}

TEST_F(AISensing, SearchScoresAndOrder) {
    BattleTerrain = nullptr;
    Vehicle& searcher = Add(0, 0, 0);  // the turret looks along bearing pi / 2 (south)
    // Two enemies at the same distance, both clockwise of the turret (g < 0):
    // equal scores, the first of the list wins.
    Vehicle& first = Add(2, 0, 0);
    Vehicle& second = Add(2, 0, 0);
    Move(first, 1000 * std::cos(kPi / 2 - 0.3f), -1000 * std::sin(kPi / 2 - 0.3f));
    Move(second, 1000 * std::cos(kPi / 2 - 0.6f), -1000 * std::sin(kPi / 2 - 0.6f));
    VehicleEntry* head = world_->vehicleEntries.head;
    Vehicle* listedFirst = nullptr;
    for (VehicleEntry* e = head; e; e = e->next)
        if (e->vehicle == &first || e->vehicle == &second) {
            listedFirst = e->vehicle;
            break;
        }
    EXPECT_TRUE(searcher.SearchForEnemy());
    EXPECT_EQ(searcher.target, listedFirst);
    // The current target keeps its place by its bonus.
    Vehicle* other = listedFirst == &first ? &second : &first;
    searcher.target = other;
    EXPECT_TRUE(searcher.SearchForEnemy());
    EXPECT_EQ(searcher.target, other);
    // A wreck and the searcher itself are never taken.
    first.state = second.state = kVehicleWreckState;
    searcher.target = nullptr;
    EXPECT_FALSE(searcher.SearchForEnemy());
    EXPECT_EQ(searcher.target, nullptr);
}

TEST_F(AISensing, AnEnemyWorthNothingIsSeenButNotTargeted) {
    BattleTerrain = nullptr;
    Physics().Distvista4 = 20000.0f;
    Vehicle& searcher = Add(0, 0, 0);
    Vehicle& ambulance = Add(28, 0, 0);  // German, worth -1
    // 12000 away and 3.0 rad counter-clockwise of the turret: 1 - 1 + 0 + 0.
    Move(ambulance, 12000 * std::cos(kPi / 2 + 3.0f), -12000 * std::sin(kPi / 2 + 3.0f));
    searcher.target = &searcher;
    EXPECT_TRUE(searcher.SearchForEnemy());
    EXPECT_EQ(searcher.target, nullptr);
}

TEST_F(AISensing, APlayerInAGermanVehicle) {
    BattleTerrain = nullptr;
    Vehicle& allied = Add(0, 0, 0);  // looks south
    Vehicle& german = Add(2, 0, -1600);
    german.heading = kPi;  // looks north
    Vehicle& player = Add(2, 600, -1600);
    MakePlayer(player);
    EXPECT_TRUE(allied.SearchForEnemy());
    EXPECT_EQ(allied.target, &german);
    // The Allies never take him, revealed or not.
    german.state = kVehicleWreckState;
    allied.target = nullptr;
    EXPECT_FALSE(allied.SearchForEnemy());
    player.revealed = 1;
    EXPECT_FALSE(allied.SearchForEnemy());
    EXPECT_EQ(allied.target, nullptr);
    // The Germans only once he gave himself away.
    german.state = 0;
    allied.state = kVehicleWreckState;
    player.revealed = 0;
    german.target = nullptr;
    EXPECT_FALSE(german.SearchForEnemy());
    player.revealed = 1;
    EXPECT_TRUE(german.SearchForEnemy());
    EXPECT_EQ(german.target, &player);
}

TEST_F(AISensing, LineOfFireAlongTheBarrel) {
    Vehicle& gun = Add(0, 0, 0);  // the barrel points along -z
    Vehicle& target = Add(2, 0, -1000);
    EXPECT_TRUE(gun.HasLineOfFire(target, 0));  // the own hull round the muzzle is skipped
    Vehicle& between = Add(0, 0, -500);
    EXPECT_FALSE(gun.HasLineOfFire(target, 0));
    Move(between, 600, -500);
    EXPECT_TRUE(gun.HasLineOfFire(target, 0));
    // Turned away, the barrel meets nothing.
    gun.PoseTurretNodes(kPi / 2, 0);
    EXPECT_FALSE(gun.HasLineOfFire(target, 0));
    // Without a machine gun there is no line of fire for it.
    EXPECT_FALSE(gun.HasLineOfFire(target, 1));
}

}  // namespace
