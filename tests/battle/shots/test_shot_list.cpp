// Shots on the active effect list: a paused battle, carriers freed with their
// shots on every path, a list of thousands, and forgotten shooters.
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

using ShotListTest = ShotsTest;

// The argument of UpdateActiveEffects is the pause flag: with 1, a shot's carrier holds still
// while other effects run on.
TEST_F(ShotListTest, PausedShellStandsWhileSmokeMoves) {
    ParticleEmitter* shell = Fire(ProjectileAP, {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &MakeVehicle());
    ParticleEmitter* smoke = SpawnEffect("Impacto_tierra", 1, {0.0f, 500.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, nullptr,
                                         nullptr, 300.0f);
    ASSERT_TRUE(shell && smoke);
    UpdateActiveEffects(0);
    const Vector3 shellAt = shell->particles[0].position;
    const Vector3 shotAt = shell->shot->position;
    const Vector3 smokeAt = smoke->particles[0].position;
    for (int i = 0; i < 10; ++i) UpdateActiveEffects(1);
    // Both copies of the position must hold, the particle's and the shot record's, and exactly, so
    // no tolerance is allowed.
    EXPECT_EQ(Distance(shell->particles[0].position, shellAt), 0.0f);
    EXPECT_EQ(Distance(shell->shot->position, shotAt), 0.0f);
    EXPECT_GT(Distance(smoke->particles[0].position, smokeAt), 10.0f);
    UpdateActiveEffects(0);
    // The first running frame advances the usual 140 and no more: the ten paused frames are not
    // made up for.
    EXPECT_NEAR(shell->particles[0].position.z - shellAt.z, 140.0f, 0.01f);
    EXPECT_NEAR(shell->shot->position.z - shotAt.z, 140.0f, 0.01f);
}

TEST_F(ShotListTest, CarriersLeaveWithTheirShotsOnEveryPath) {
    // A hit, a carrier whose particle dies (short life, aimed at the sky),
    // and carriers still in flight at a restart: the sanitizers see any
    // leak or second free.
    Fire(ProjectileHE, {0.0f, kFlatHeight + 100.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, &MakeVehicle());
    ParticleEmitter* skyward = Fire(ProjectileAP, {0.0f, 500.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, nullptr);
    ASSERT_NE(skyward, nullptr);
    // With its life cut to 50 the particle dies within the four frames below, so this carrier ends
    // without an impact.
    skyward->lives[0] = 50;
    for (int i = 0; i < 3; ++i) Fire(ProjectileAP, {0.0f, 500.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_EQ(ShotsInFlight(), 5u);
    for (int i = 0; i < 4; ++i) UpdateActiveEffects(0);
    // The HE shell starts 100 above the ground, less than one frame's 140, and lands at once; the
    // skyward one expires. Of 5 that leaves the three flying along +x.
    EXPECT_EQ(ShotsInFlight(), 3u);
    RemoveAllActiveEffects();
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

TEST_F(ShotListTest, FiveThousandEffectsAreAllKeptAndUpdated) {
    for (int i = 0; i < 5000; ++i) {
        ASSERT_NE(Fire(ProjectileAP, {static_cast<float>(i), 5000.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, nullptr), nullptr);
    }
    EXPECT_EQ(TheActiveEffects.count, 5000u);
    UpdateActiveEffects(0);
    EXPECT_EQ(ShotsInFlight(), 5000u);
    // Reading shot in every slot relies on the list holding nothing but carriers. A z of 140 after
    // one frame shows that none was skipped (0) or updated twice (280).
    for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
        ASSERT_NEAR(TheActiveEffects.slots[i]->shot->position.z, 140.0f, 0.01f) << i;
    }
}

TEST_F(ShotListTest, ADeletedShooterIsForgotten) {
    // Owned here instead of made by MakeVehicle, so that the test can destroy it while its shell
    // is in flight.
    auto shooter = std::make_unique<Vehicle>(kTankType, 0, 0.0f, 0.0f, -3000.0f, 0.0f);
    ParticleEmitter* carrier = Fire(ProjectileAP, {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, shooter.get());
    ParticleEmitter* other = Fire(ProjectileAP, {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &MakeVehicle());
    shooter.reset();
    // The pointer has to be cleared in the shots of the deleted vehicle and left alone in the
    // others, since later radius and damage lookups go through it.
    EXPECT_EQ(carrier->shot->shooter, nullptr);
    EXPECT_NE(other->shot->shooter, nullptr);
    // It flies on with the default shooter's values.
    UpdateActiveEffects(0);
    EXPECT_EQ(ShotsInFlight(), 2u);
    EXPECT_EQ(ShotBlastRadius(*carrier->shot), kDefaultShotBlastRadius);
}

TEST_F(ShotListTest, ANonFiniteProjectileHitsNothingAndLeaves) {
    ParticleEmitter* carrier = Fire(ProjectileAP, {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &MakeVehicle());
    ASSERT_NE(carrier, nullptr);
    // Comparisons with NaN are false, so an ordinary hit or range check cannot be counted on to
    // end this flight. The carrier must still be gone within three frames, leaving no impact
    // system and no delayed damage.
    carrier->particles[0].position.y = std::nanf("");
    carrier->particles[0].velocity.y = std::nanf("");
    for (int i = 0; i < 3; ++i) UpdateActiveEffects(0);
    EXPECT_EQ(ShotsInFlight(), 0u);
    EXPECT_TRUE(SpawnedSystems().empty());
    EXPECT_EQ(TheDelayedDamage.count, 0u);
}

}  // namespace
