// The sample campaign's scores: points are for enemies. Every Allied type
// and the air-strike aircraft give none when they are destroyed, every
// German type but the ambulance gives some; in a started mission, losing the player's tank
// and an Allied truck adds nothing, a Panzer IV its points.
#include <gtest/gtest.h>

#include <string>

#include "InProcessCampaign.h"
#include "SampleBattle.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"

namespace {

constexpr uint32_t kUsTruck = 7;
constexpr uint32_t kPanzerIV = 16;

// The sample game folder as the battle program sees it, with the
// definitions and the types' models loaded.
class SampleScores : public sample_battle::InProcessCampaign {};

// The German ambulance, no target for anyone (its target value is -1), is
// worth nothing either.
TEST_F(SampleScores, OnlyGermanTypesGivePoints) {
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type) {
        SCOPED_TRACE(kVehicleTypeRows[type].name);
        const DamageBlock* damage = TheEffectDefinitions.vehicles[type].damage;
        ASSERT_NE(damage, nullptr);
        if (kVehicleTypeRows[type].side == SideGerman && kVehicleTypeRows[type].targetValue >= 0) {
            EXPECT_GT(damage->puntuacion, 0);
        } else {
            EXPECT_EQ(damage->puntuacion, 0);
        }
    }
}

TEST_F(SampleScores, DestroyingFriendsScoresNothingAndAnEnemyItsPoints) {
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(1, &error)) << error;
    Vehicle* player = sample_battle::Player();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(kVehicleTypeRows[player->type].side, SideAllied);
    ASSERT_EQ(kVehicleTypeRows[kUsTruck].side, SideAllied);
    ASSERT_EQ(kVehicleTypeRows[kPanzerIV].side, SideGerman);
    // Far from the player and from each other, so that no blast reaches
    // another; neither is any objective's target.
    VehicleEntry* truck =
        TheObjectWorld->AddVehicle(kUsTruck, kUsTruck, 0, player->x + 3000.0f, player->y, player->z, 0.0f);
    VehicleEntry* panzer =
        TheObjectWorld->AddVehicle(kPanzerIV, kPanzerIV, 0, player->x - 3000.0f, player->y, player->z, 0.0f);
    ASSERT_TRUE(truck && truck->vehicle && panzer && panzer->vehicle);
    const uint32_t start = TheMissionState.score;
    player->TakeDamage(1e9f, 0.0f);
    ASSERT_EQ(player->state, kVehicleWreckState);
    EXPECT_EQ(TheMissionState.score, start);
    truck->vehicle->TakeDamage(1e9f, 0.0f);
    ASSERT_EQ(truck->vehicle->state, kVehicleWreckState);
    EXPECT_EQ(TheMissionState.score, start);
    panzer->vehicle->TakeDamage(1e9f, 0.0f);
    ASSERT_EQ(panzer->vehicle->state, kVehicleWreckState);
    const int32_t points = TheEffectDefinitions.vehicles[kPanzerIV].damage->puntuacion;
    EXPECT_GT(points, 0);
    EXPECT_EQ(TheMissionState.score, start + static_cast<uint32_t>(points));
}

}  // namespace
