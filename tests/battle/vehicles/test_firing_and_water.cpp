// What firing and destruction set going around a vehicle: the Germans who
// hear the player's shots, the debris that the blast of a destroyed tank
// throws, and the water that drowns it, depth by depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/effects/DebrisObject.h"
#include "combat_fixtures.h"

namespace {

using combat_fixtures::CombatTest;
using motion_fixtures::kTankType;
using motion_fixtures::PlacedBox;

constexpr uint32_t kGermanTank = 2;  // "panzerVpanther", side 1

class FiringAlerts : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        InstallCombatTank(kGermanTank);
    }
    static uint32_t HeardShots(const Vehicle& v) {
        uint32_t n = 0;
        for (const AIMessage* m = v.ai.messages; m; m = m->next) n += m->kind == AIMessageOigoDisparo;
        return n;
    }
    static const AIMessage* HeardShot(const Vehicle& v) {
        for (const AIMessage* m = v.ai.messages; m; m = m->next)
            if (m->kind == AIMessageOigoDisparo) return m;
        return nullptr;
    }
};

// The player's Sherman fires its cannon or its machine gun: a German within
// 12000 of the muzzle is posted "Oigo Disparo" with the muzzle's ground
// point and the player as sender; a German farther off and an ally of the
// player hear nothing.
TEST_F(FiringAlerts, ThePlayersShotIsHeardByTheGermansWithinReach) {
    struct Row {
        const char* what;
        bool cannon;
    };
    const Row rows[] = {{"cannon", true}, {"machine gun", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        world_->Clear();
        Vehicle& player = MakeVehicle(kTankType, 0.0f, 0.0f);
        MakePlayer(player);
        player.roundsAP = 5;
        Vehicle& near = AddCombatTank(9000.0f, 0.0f, nullptr, kGermanTank);
        Vehicle& far = AddCombatTank(0.0f, 13000.0f, nullptr, kGermanTank);
        Vehicle& ally = AddCombatTank(2000.0f, 0.0f, nullptr, kTankType);
        const uint32_t carriers = static_cast<uint32_t>(Carriers().size());
        if (row.cannon) player.FireCannon();
        else player.FireMachineGun();
        ASSERT_EQ(Carriers().size(), carriers + 1u) << "a shot left";
        EXPECT_EQ(HeardShots(near), 1u);
        EXPECT_EQ(HeardShots(far), 0u);
        EXPECT_EQ(HeardShots(ally), 0u);
        const AIMessage* heard = HeardShot(near);
        ASSERT_NE(heard, nullptr);
        EXPECT_EQ(heard->sender, &player);
        const ShotRecord& shot = *Carriers().back()->shot;
        EXPECT_EQ(heard->x, shot.origin.x);
        EXPECT_EQ(heard->z, shot.origin.z);
    }
}

// A destroyed tank's debris: the pieces of its wreck's "cacho", thrown up
// from the tank's position with the definition's "Energia_Expansiva",
// shared by "Masa_Total" and fading to nothing at "Radi_Energia".
class DestroyedDebris : public CombatTest {
protected:
    // The combat tank's wreck with two pieces under "cacho": one at the
    // hull's origin, one 300 above it.
    void InstallWreckWithPieces() {
        Model3dbDescription wreck;
        wreck.materials.push_back(MakePlainMaterial("plain"));
        wreck.root = MakeBoxNode("root", {-10, 0, -10}, {10, 10, 10});
        Model3dbNode cacho = PlacedBox("cacho", 0, 0, 0, {1, 1, 1});
        cacho.children.push_back(PlacedBox("trozo1", 0, 0, 0, {5, 5, 5}));
        cacho.children.push_back(PlacedBox("trozo2", 0, 300, 0, {5, 5, 5}));
        wreck.root.children.push_back(cacho);
        Model* detailed = Own(combat_fixtures::CombatTankDescription());
        Model* low = Own(combat_fixtures::CombatTankDescription());
        Model* destroyed = Own(wreck);
        ASSERT_TRUE(detailed && low && destroyed);
        InstallModels(kTankType, detailed, low, destroyed);
    }
    // The tank's definition anew (newest first), with its blast energy and
    // debris figures: no spread, no spin, no fall.
    static void DefineTank(float energy) {
        const std::string text = "clase sherman{\n\tVida=1000; Sample_Explosion=-1; Puntuacion=150;\n"
                                 "\tEnergia_Expansiva=" +
                                 std::to_string(energy) +
                                 ";\n\tMasa_Total=10; Radi_Energia=1000; Expansiva=0; Gravetat=0;\n"
                                 "\tVelocitat_RotacioX=0; Velocitat_RotacioY=0; Velocitat_RotacioZ=0;\n}\n";
        ConfigClass root;
        ASSERT_GE(shots_fixtures::ParseInto(text, root), 0);
        BuildDebrisDefs(TheEffectDefinitions.debrisDefs, root, TheEffectDefinitions.particleSystems);
        BindEffectDefinitions();
        ASSERT_EQ(TheEffectDefinitions.vehicles[kTankType].damage->energiaExpansiva, energy);
    }
    static DebrisObject* OnlyDebris() {
        DebrisObject* found = nullptr;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
            if (TheActiveEffects.slots[i]->kind != EffectKindDebris) continue;
            EXPECT_EQ(found, nullptr) << "one debris object";
            found = static_cast<DebrisObject*>(TheActiveEffects.slots[i]);
        }
        return found;
    }
};

TEST_F(DestroyedDebris, ThePiecesFlyWithTheBlastEnergy) {
    InstallWreckWithPieces();
    for (float energy : {2000.0f, 500.0f}) {
        SCOPED_TRACE(energy);
        RemoveAllActiveEffects();
        world_->Clear();
        DefineTank(energy);
        Vehicle& v = AddCombatTank(300.0f, -200.0f);
        v.TakeDamage(2000.0f, 0.0f);
        ASSERT_EQ(v.state, kVehicleWreckState);
        DebrisObject* debris = OnlyDebris();
        ASSERT_NE(debris, nullptr);
        ASSERT_EQ(debris->pieceCount, 2);
        // Full speed at the tank's position, seven tenths 300 above it.
        const float share[2] = {1.0f, 0.7f};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const DebrisPiece& piece = debris->pieces[i];
            EXPECT_NEAR(piece.matrix.m[12], v.x, 1e-3f);
            EXPECT_NEAR(piece.matrix.m[13], v.y + 300.0f * static_cast<float>(i), 1e-2f);
            EXPECT_NEAR(piece.matrix.m[14], v.z, 1e-3f);
            EXPECT_NEAR(piece.velocity.x, 0.0f, 1e-4f);
            EXPECT_NEAR(piece.velocity.y, share[i] * energy / 10.0f, 1e-3f * energy);
            EXPECT_NEAR(piece.velocity.z, 0.0f, 1e-4f);
        }
    }
}

class DeepWater : public CombatTest {};

// The vehicle 200 high with its origin at y 100: its middle at 200 and 30 %
// of it at 160. Water above the middle takes 10000 a second; water above
// 30 % only a tenth of the health a second (at least 50); lower water
// nothing. Each depth within half a unit of a line tells its factor.
TEST_F(DeepWater, TheDepthAgainstTheHullsMiddleAndItsThirtyPercent) {
    struct Row {
        float water;
        uint32_t ms;
        float health, loss;
    };
    const Row rows[] = {
        {250.0f, 20, 20000.0f, 200.0f},   {200.5f, 20, 20000.0f, 200.0f}, {200.5f, 50, 20000.0f, 500.0f},
        {200.5f, 100, 20000.0f, 1000.0f}, {200.0f, 20, 20000.0f, 40.0f},  {199.5f, 20, 1000.0f, 2.0f},
        {160.5f, 20, 1000.0f, 2.0f},      {160.5f, 20, 100.0f, 1.0f},     {160.0f, 20, 1000.0f, 0.0f},
        {159.5f, 20, 1000.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "water " << row.water << ", " << row.ms << " ms, health " << row.health);
        TheDisplay.frame_time = row.ms;
        Vehicle& v = MakeWadingVehicle(row.health);
        v.CheckDrowning(row.water);
        EXPECT_NEAR(v.health, row.health - row.loss, 1e-3f);
    }
}

}  // namespace
