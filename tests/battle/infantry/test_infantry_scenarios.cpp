// Infantry scenes played for many frames: soldiers on their paths with the
// player out of reach, and a busier scene (grenades at the player, a tank
// driving through, a bazooka man) played twice from the same seeds, which
// must give the same frames bit for bit.
#include "infantry_fixtures.h"

#include <cstring>

#include "battle/simulation/objects/MapObject.h"

using namespace infantry_fixtures;

namespace {

class InfantryScenariosTest : public InfantryTest {
protected:
    // Three soldiers on paths, one looping.
    void PlaceWalkers() {
        GivePath(*AddSoldier(0.0f, 0.0f), {{0.0f, -600.0f}, {400.0f, -600.0f}}, 0);
        GivePath(*AddSoldier(600.0f, 0.0f), {{600.0f, 600.0f}, {900.0f, 300.0f}, {600.0f, 0.0f}}, 1);
        GivePath(*AddSoldier(-600.0f, 0.0f), {{-600.0f, -900.0f}}, 0);
        RestartSoldierPaths();
    }

    static void Mix(uint64_t& hash, uint32_t word) {
        hash ^= word;
        hash *= 1099511628211ull;
    }
    static uint32_t Bits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
    // Every soldier's state, animation, frame, position and hit, and the
    // engine generator's two words, frame by frame.
    static void Trace(uint64_t& hash) {
        for (const SoldierList* list : {&TheLevelSoldiers, &TheBazookaMen}) {
            for (const Soldier* s = list->head; s; s = s->next) {
                for (int32_t v : {s->state, s->animation, s->frame, s->hit}) Mix(hash, static_cast<uint32_t>(v));
                for (float f : {s->position.x, s->position.y, s->position.z}) Mix(hash, Bits(f));
            }
        }
        Mix(hash, TheRandomGenerator->lo);
        Mix(hash, TheRandomGenerator->hi);
    }

    uint64_t PlayBusyScene() {
        ResetInfantry();
        TheInfantry.playSample = RecordSample;
        RemoveAllActiveEffects();
        if (!player_) player_ = AddPlayer(0.0f, -1800.0f);
        if (!tank_) tank_ = AddTank(3000.0f, -300.0f);
        if (!building_) building_ = AddBuilding(shots_fixtures::kPlainBuilding, -1500.0f, 500.0f);
        crt::srand(1);
        *TheRandomGenerator = RandomGenerator(7);
        PlaceWalkers();
        building_->spawnTime = 0;
        MoveVehicle(*player_, 0.0f, -1800.0f);
        building_->SpawnBazookaMan(Vector2{-1500.0f, 300.0f}, Vector2{-1300.0f, -200.0f});
        uint64_t hash = 1469598103934665603ull;
        for (int frame = 0; frame < 1500; ++frame) {
            // The player closes in; a tank drives west through the walkers.
            if (frame < 500) MoveVehicle(*player_, 0.0f, -1800.0f + float(frame) * 0.8f);
            MoveVehicle(*tank_, 3000.0f - float(frame) * 4.0f, -300.0f);
            UpdateSoldiers();
            UpdateBazookaMen();
            Trace(hash);
        }
        grenades_ = Shots(7).size();
        return hash;
    }

    VehicleEntry* player_ = nullptr;
    VehicleEntry* tank_ = nullptr;
    MapObject* building_ = nullptr;
    size_t grenades_ = 0;
};

TEST_F(InfantryScenariosTest, WalkersWithThePlayerOutOfReach) {
    VehicleEntry* player = AddPlayer(0.0f, 4000.0f);
    MoveVehicle(*player, 0.0f, 4000.0f);
    PlaceWalkers();
    float travelled = 0.0f;
    for (int frame = 0; frame < 3000; ++frame) {  // 60 s
        std::vector<Vector3> before;
        for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) before.push_back(s->position);
        UpdateSoldiers();
        size_t i = 0;
        for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next, ++i) {
            ASSERT_NE(s->state, 2);
            travelled += std::hypot(s->position.x - before[i].x, s->position.z - before[i].z);
        }
    }
    EXPECT_TRUE(Shots(7).empty());
    // Two of them walk all the time at about 100 a second; the third stands
    // at his one waypoint.
    EXPECT_GT(travelled, 10000.0f);
    for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) EXPECT_EQ(s->hit, SoldierUnhurt);
}

TEST_F(InfantryScenariosTest, TheSameSeedsGiveTheSameFrames) {
    const uint64_t first = PlayBusyScene();
    const size_t firstGrenades = grenades_;
    const uint64_t second = PlayBusyScene();
    EXPECT_EQ(first, second);
    EXPECT_EQ(grenades_, firstGrenades);
    EXPECT_GT(firstGrenades, 0u);
}

}  // namespace
