// The pick-up amounts of "conf.ini" ("VALOR_ITEMS") at the ends of the
// 32-bit range, on the sanitizer build: mission 1 with a row of every kind of
// pick-up on its road (the sample missions hold them apart, mission 5's under
// the guns), driven over in-process, where the counts are read, and by
// KRMAP.vkx on the script pickup_row_quit.txt. No amount overflows anything,
// each count stops at its cap (or at 0) and the mission goes on until the
// menu's quit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "BattleRun.h"
#include "InProcessCampaign.h"
#include "SampleBattle.h"
#include "SampleLevelObjects.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "support/ProgramRun.h"

namespace {

using battle_run::RunBattle;
using test_support::LinkedGameFolder;
using test_support::ProgramRunResult;

// Mission 1's objects file with the row: the pick-ups AP, HE, PH, HVAP, air
// strike, health and fuel (in that order along the road, fuel and health
// last, since either may run out) every 200 from 400 ahead of the player's
// start, on the line it drives ("Rumbo" 0.0997), up to z = 28408; the
// mission's own fuel lies further on, at z = 27711.
constexpr float kRowEndZ = 28400.0f;

std::string MissionOneWithThePickUpRow() {
    ObjectsFileDescription level = sample_level_objects::Describe(KORVALE_SAMPLE_SOURCES, "nivel01");
    const uint32_t kinds[] = {0, 2, 3, 5, 6, 4, 1};
    float ahead = 400.0f;
    for (uint32_t kind : kinds) {
        MapObjectDescription item;
        item.objectId = 5u << 16 | kind;
        item.x = 5800.0f - 0.0995f * ahead;
        item.z = 30000.0f - 0.995f * ahead;
        level.mapObjects.push_back(item);
        ahead += 200.0f;
    }
    return sample_level_objects::Bytes(WriteObjectsFile(level));
}

// Every key of the section, for every difficulty, at one value.
std::string PickupSettings(int64_t amount) {
    std::string conf = "[KQ]\r\nXRes=640\r\n[VALOR_ITEMS]\r\n";
    for (const char* key : {"Item_AP_", "Item_HE_", "Item_PH_", "Item_HVAP_", "Item_Vida_", "Item_Gasofa_"})
        for (const char* row : {"Facil", "Medio", "Dificil"}) conf += std::string(key) + row + "=" + std::to_string(amount) + "\r\n";
    return conf + "Item_avion=" + std::to_string(amount) + "\r\n";
}

struct PickupRun {
    int exitCode = -1;
    std::string handOver;
    std::string frame;  // the bytes of frame 95, after the row and the stop
};

PickupRun Play(int64_t amount) {
    LinkedGameFolder folder;
    EXPECT_TRUE(folder.MakeRealFolder("data"));
    EXPECT_TRUE(folder.WriteFile("data/nivel01.dat", MissionOneWithThePickUpRow()));
    EXPECT_TRUE(folder.WriteFile("conf.ini", PickupSettings(amount)));
    EXPECT_TRUE(folder.WriteFile("leveldata.txt", "1\r\n0\r\n0"));
    const ProgramRunResult run = RunBattle(folder, "pickup_row_quit.txt", "95", 100);
    EXPECT_EQ(run.error_output.find("runtime error"), std::string::npos) << run.error_output;
    PickupRun result;
    result.exitCode = run.exit_code;
    result.handOver = folder.ReadFile("leveldata.txt").value_or("");
    result.frame = battle_run::FrameBytes(folder, run, 0);
    return result;
}

// The row's pick-ups still on the map.
uint32_t RowLeft() {
    uint32_t left = 0;
    for (const MapObject* object = TheObjectWorld->mapObjects.head; object; object = object->next)
        left += object->ObjectClass() == MapObjectClassItem && object->position.z > kRowEndZ && !object->IsDestroyed();
    return left;
}

class PickupAmountsInProcess : public sample_battle::InProcessCampaign {
protected:
    void PrepareFolder() override {
        ASSERT_TRUE(folder_.MakeRealFolder("data"));
        ASSERT_TRUE(folder_.WriteFile("data/nivel01.dat", MissionOneWithThePickUpRow()));
    }
    void TearDown() override {
        InProcessCampaign::TearDown();
        ResetBattleSettings();
    }
};

// Driven over the row with Up held: each count stops at its cap (the
// mission's maximum health for health), or, for the most negative amount, at
// 0 (the tank runs dry on the last pick-up and rolls to a stop).
TEST_F(PickupAmountsInProcess, EachCountEndsAtItsCapOrAtZero) {
    for (const int64_t amount : {int64_t{2147483647}, int64_t{-2147483648LL}}) {
        SCOPED_TRACE(amount);
        ASSERT_TRUE(folder_.WriteFile("conf.ini", PickupSettings(amount)));
        std::string error;
        ASSERT_TRUE(sample_battle::StartMission(1, &error)) << error;
        ReadBattleSettings();
        ASSERT_EQ(RowLeft(), 7u);
        sample_battle::DriveKeys keys;
        keys.forward = true;
        for (int frame = 0; frame < 200 && RowLeft() > 0; ++frame) sample_battle::RunSimulationFrame(50, keys);
        ASSERT_EQ(RowLeft(), 0u);
        const Vehicle& v = *sample_battle::Player();
        const bool top = amount > 0;
        EXPECT_EQ(v.roundsAP, top ? 99 : 0);
        EXPECT_EQ(v.roundsHE, top ? 99 : 0);
        EXPECT_EQ(v.roundsPH, top ? 99 : 0);
        EXPECT_EQ(v.roundsHVAP, top ? 9 : 0);
        EXPECT_EQ(v.airStrikes, top ? 9 : 0);
        EXPECT_EQ(v.health, top ? ThePlayerSupplies.health : 0.0f);
        EXPECT_EQ(v.fuel, top ? 200.0f : 0.0f);
        EXPECT_EQ(TheMissionState.outcome, OutcomeLeft) << "the mission goes on";
        sample_battle::EndMission();
    }
}

// 2147483647 of everything leaves every count at its cap, as 100000 does
// (far past every cap, and far from overflowing); -2147483648 leaves every
// count at 0 (the fuel too, so the tank stalls), as -100000 does: the runs'
// frames after the row are the same, HUD and all. Each mission goes on
// until the menu's quit, which hands the mission over as abandoned.
TEST(PickupAmountsEndToEnd, EveryPickUpAtTheEndsOfTheRangeStopsAtItsCapOrAtZero) {
    const struct {
        int64_t extreme, moderate;
    } cases[] = {{2147483647, 100000}, {-2147483648LL, -100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extreme);
        const PickupRun extreme = Play(c.extreme), moderate = Play(c.moderate);
        for (const PickupRun* run : {&extreme, &moderate}) {
            EXPECT_EQ(run->exitCode, 0);
            EXPECT_EQ(run->handOver, "1\r\n0\r\n0");
            EXPECT_FALSE(run->frame.empty());
        }
        EXPECT_TRUE(extreme.frame == moderate.frame) << "the frames after the row differ";
    }
}

}  // namespace
