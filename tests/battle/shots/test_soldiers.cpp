// The soldier record as the shot and blast code see it: its construction,
// the two lists, and the upright box that shots test.
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

using SoldierRecordTest = ShotsTest;

// Reseeding with the same value replays the generator, so r1 and r2 are the very draws the
// constructor takes: the first sets the size, the second the look direction. Swapping the draws or
// adding one ahead of them breaks these checks.
TEST_F(SoldierRecordTest, ConstructedFromTheSystemGenerator) {
    crt::srand(321);
    const int r1 = crt::rand();
    const int r2 = crt::rand();
    crt::srand(321);
    const Vector3 at{10.0f, 20.0f, 30.0f};
    Soldier walker(at, 1, {500.0f, 0.0f, 500.0f}, nullptr);
    // The remainder is 0 to 7, so a soldier is 142 to 149 wide.
    EXPECT_EQ(walker.width, 142.0f + static_cast<float>(r1 % 8));
    EXPECT_EQ(walker.height, walker.width);
    // The factor is a hundredth of a full turn and the offset a quarter turn back: a remainder of
    // 25 gives angle 0, a look vector of (450, 0, 0).
    const float a = static_cast<float>(r2 % 100) * 0.0628318530717958f - 1.57079632679489662f;
    EXPECT_FLOAT_EQ(walker.lookVector.x, 450.0f * std::cos(a));
    EXPECT_FLOAT_EQ(walker.lookVector.z, -450.0f * std::sin(a));
    EXPECT_EQ(walker.lookVector.y, 0.0f);
    EXPECT_EQ(walker.startPoint.x, at.x);
    EXPECT_EQ(walker.position.z, at.z);
    EXPECT_EQ(walker.facing.z, -1.0f);
    EXPECT_EQ(walker.target.x, 0.0f);  // a walker's target comes from its path
    EXPECT_EQ(walker.animation, 0);
    EXPECT_EQ(walker.speed, 0.0f);
    EXPECT_EQ(walker.hit, SoldierUnhurt);
    EXPECT_EQ(walker.path, nullptr);
    // A bazooka man runs to the target.
    MapObject* owner = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    Soldier bazooka(at, 0, {500.0f, 0.0f, 500.0f}, owner);
    EXPECT_EQ(bazooka.animation, kBazookaRunAnimation);
    EXPECT_EQ(bazooka.speed, 150.0f);
    EXPECT_EQ(bazooka.target.x, 500.0f);
    EXPECT_EQ(bazooka.owner, owner);
}

TEST_F(SoldierRecordTest, SpawnLinksAtTheHead) {
    Soldier* first = SpawnSoldier(TheBazookaMen, {0, 0, 0}, 0, {1, 0, 1}, nullptr);
    Soldier* second = SpawnSoldier(TheBazookaMen, {5, 0, 5}, 0, {1, 0, 1}, nullptr);
    EXPECT_EQ(TheBazookaMen.count, 2u);
    EXPECT_EQ(TheBazookaMen.head, second);
    EXPECT_EQ(second->next, first);
    // The count belongs to the list passed in, so spawning into one leaves the other alone.
    EXPECT_EQ(TheLevelSoldiers.count, 0u);
}

TEST_F(SoldierRecordTest, ShotHitsOnlyThroughTheUprightBox) {
    Soldier* soldier = SpawnSoldier(TheLevelSoldiers, {0.0f, kFlatHeight, 0.0f}, 1, {}, nullptr);
    // Size is random, so the box is worked out from this soldier: at width 142 it reaches 113.6
    // above the ground and 21.3 to each side.
    const float top = kFlatHeight + 0.8f * soldier->height;
    const float side = 0.15f * soldier->width;
    // Above the head, beside the box, and short of it: no hit.
    EXPECT_FALSE(soldier->TestShotHit({-500.0f, top + 1.0f, 0.0f}, {500.0f, top + 1.0f, 0.0f}, ProjectileAP));
    EXPECT_FALSE(soldier->TestShotHit({-500.0f, kFlatHeight + 50.0f, side + 1.0f},
                                      {500.0f, kFlatHeight + 50.0f, side + 1.0f}, ProjectileAP));
    // This path lies on the box's axis but ends one unit before the near face, so the test must
    // stop at the segment's end.
    EXPECT_FALSE(soldier->TestShotHit({-500.0f, kFlatHeight + 50.0f, 0.0f}, {-side - 1.0f, kFlatHeight + 50.0f, 0.0f},
                                      ProjectileMachineGun));
    // A shell returns false even when it hits, so the misses are proved by the unchanged state and
    // the absence of blood.
    EXPECT_EQ(soldier->hit, SoldierUnhurt);
    EXPECT_TRUE(SpawnedSystems().empty());
    // Through the chest: a shell marks the soldier but flies on.
    EXPECT_FALSE(soldier->TestShotHit({-500.0f, kFlatHeight + 50.0f, 0.0f}, {500.0f, kFlatHeight + 50.0f, 0.0f},
                                      ProjectileHE));
    EXPECT_EQ(soldier->hit, SoldierHitByShot);
    EXPECT_EQ(SpawnedNames(), Numbered(kEffectSoldierBlood));
    // The shot travels along +x, so blood starts at the face it enters, x = -side, not at the
    // soldier's centre.
    for (const Spawned& s : SpawnedSystems()) EXPECT_NEAR(s.origin.x, -side, 0.01f);
    // A soldier already hit is not hit again.
    RemoveAllActiveEffects();
    // A bullet would return true on an unhurt soldier, so false here comes from the earlier hit.
    EXPECT_FALSE(soldier->TestShotHit({-500.0f, kFlatHeight + 50.0f, 0.0f}, {500.0f, kFlatHeight + 50.0f, 0.0f},
                                      ProjectileMachineGun));
    EXPECT_TRUE(SpawnedSystems().empty());
    // A bullet reports its hit.
    Soldier* other = SpawnSoldier(TheLevelSoldiers, {0.0f, kFlatHeight, 0.0f}, 1, {}, nullptr);
    EXPECT_TRUE(other->TestShotHit({0.0f, kFlatHeight + 50.0f, -500.0f}, {0.0f, kFlatHeight + 50.0f, 500.0f},
                                   ProjectileMachineGun));
    EXPECT_EQ(other->hit, SoldierHitByBullet);
}

TEST_F(SoldierRecordTest, SilentSamplesAndNoBlock) {
    DamageBlock block;
    block.sampleImpactoMetralla = -1;
    block.sampleImpactoObus = -1;
    block.sampleExplosion = -1;
    CameraAt({0.0f, 0.0f, 0.0f});
    PlayImpactSound({0.0f, 0.0f, 0.0f}, &block);
    PlayShellImpactSound({0.0f, 0.0f, 0.0f}, &block);
    PlayExplosionSound({0.0f, 0.0f, 0.0f}, &block);
    PlayExplosionSound({0.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_TRUE(PlayingSamples().empty());
    // The same call now plays, which shows that the -1 caused the silence above.
    block.sampleExplosion = 29;
    PlayExplosionSound({0.0f, 0.0f, 0.0f}, &block);
    EXPECT_EQ(PlayingSamples(), std::vector<int32_t>{29});
}

}  // namespace
