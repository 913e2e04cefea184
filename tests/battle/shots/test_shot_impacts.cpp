// Shots resolved against the battlefield: the ground for every kind, the
// sea, soldiers, buildings, vehicles, ties and shots without a shooter.
#include <algorithm>

#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

struct GroundCase {
    uint32_t kind;
    const char* systems;
    int32_t sound;
    bool blast;
};

constexpr GroundCase kGroundCases[] = {
    {ProjectileAP, kEffectGroundImpact, 6, true},
    {ProjectileHE, kEffectGroundImpactHE, 7, true},
    {ProjectilePH, kEffectGroundImpactPH, 8, true},
    {ProjectileHVAP, kEffectGroundImpact, 6, true},
    {ProjectileMachineGun, kEffectGroundImpactBullet, 12, false},
    {ProjectileAircraftGun, kEffectGroundImpactAircraft, 7, true},
    {ProjectileArtillery, kEffectGroundImpactHE, 7, true},
    {ProjectileGrenade, kEffectGroundImpact, 6, true},
};

class ShotImpactsTest : public ShotsTest {};

TEST_F(ShotImpactsTest, GroundImpactOfEveryKind) {
    for (const GroundCase& c : kGroundCases) {
        SCOPED_TRACE(c.kind);
        RemoveAllActiveEffects();
        ClearDelayedDamage();
        ShotAudio::StopAll();
        // A building 120 from the impact, so that the blast shows as its
        // delayed damage.
        world_->mapObjects.DeleteAll();
        MapObject* near = AddBuilding(kPlainBuilding, 120.0f, 0.0f);
        const Vector3 ground{0.0f, kFlatHeight, 0.0f};
        CameraAt(ground);
        // 450 above the ground at 140 a frame: the fourth frame reaches it.
        Fire(c.kind, {0.0f, kFlatHeight + 450.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, &MakeVehicle(kTankType, -1000, -1000));
        EXPECT_EQ(FramesUntilImpact(), 4);
        const std::vector<Spawned> spawned = SpawnedSystems();
        std::vector<std::string> names;
        for (const Spawned& s : spawned) {
            names.push_back(s.name);
            EXPECT_NEAR(Distance(s.origin, ground), 0.0f, 0.01f) << s.name;
            EXPECT_NEAR(s.direction.y, 1.0f, 1e-6f) << s.name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, Numbered(c.systems));
        EXPECT_EQ(PlayingSamples(), std::vector<int32_t>{c.sound});
        EXPECT_EQ(TheDelayedDamage.count, c.blast ? 1u : 0u);
        if (c.blast && TheDelayedDamage.head) {
            EXPECT_EQ(TheDelayedDamage.head->building, near);
        }
        EXPECT_EQ(ShotsInFlight(), 0u);
    }
}

}  // namespace

namespace {

// A sea model: the water node "agua" (x and z -2000..2000, its top at the
// model's 0) and a rock (x 2500..3500), under a root far away.
Model3dbDescription SeaDescription() {
    Model3dbDescription d;
    d.materials.push_back(MakePlainMaterial("agua"));
    d.root = MakeBoxNode("mar", {-10, -5000, -10}, {10, -4990, 10});
    d.root.children.push_back(MakeBoxNode("agua", {-2000, -10, -2000}, {2000, 0, 2000}));
    d.root.children.push_back(MakeBoxNode("roca", {2500, -10, -500}, {3500, 0, 500}));
    return d;
}

class SeaImpactTest : public ShotImpactsTest {
protected:
    void SetUp() override {
        ShotImpactsTest::SetUp();
        TheTypeModels.sea = Own(SeaDescription());
        ASSERT_NE(TheTypeModels.sea, nullptr);
        TheLevel.seaLevel = 200;  // 120 above the ground
    }
};

TEST_F(SeaImpactTest, WaterSplashByKindAndRandomBit) {
    struct Case {
        uint32_t kind;
        const char* systems;
        int32_t firstSample;
    };
    for (const Case& c : {Case{ProjectileAP, kEffectWaterImpact, 66}, Case{ProjectileMachineGun, kEffectWaterImpactBullet, 64}}) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << seed);
            RemoveAllActiveEffects();
            ShotAudio::StopAll();
            Vehicle& shooter = MakeVehicle();
            random_ = RandomGenerator(seed);
            RandomGenerator predict(seed);
            const int32_t expected = c.firstSample + (predict.Next() & 1);
            const Vector3 water{0.0f, 200.0f, 0.0f};
            CameraAt(water);
            Fire(c.kind, {0.0f, 650.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, &shooter);
            EXPECT_EQ(FramesUntilImpact(), 4);
            EXPECT_EQ(SpawnedNames(), Numbered(c.systems));
            for (const Spawned& s : SpawnedSystems()) {
                EXPECT_NEAR(Distance(s.origin, water), 0.0f, 0.01f);
                EXPECT_NEAR(s.direction.y, 1.0f, 1e-6f);
            }
            EXPECT_EQ(PlayingSamples(), std::vector<int32_t>{expected});
            // The shell never reached the ground below: no blast there.
            EXPECT_EQ(TheDelayedDamage.count, 0u);
        }
    }
}

TEST_F(SeaImpactTest, AnotherNodeOfTheSeaModelIsGround) {
    const Vector3 rock{3000.0f, 200.0f, 0.0f};
    CameraAt(rock);
    Fire(ProjectileHE, {3000.0f, 650.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, &MakeVehicle());
    EXPECT_EQ(FramesUntilImpact(), 4);
    EXPECT_EQ(SpawnedNames(), Numbered(kEffectGroundImpactHE));
    EXPECT_TRUE(PlayingSamples().empty());
}

TEST_F(SeaImpactTest, ZeroLengthSegmentIsNoImpact) {
    // A carrier that does not move has no direction to test along: it
    // stays in flight, and nothing fails.
    ParticleEmitter* carrier = Fire(ProjectileAP, {0.0f, 201.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, nullptr, 0.0f);
    ASSERT_NE(carrier, nullptr);
    for (int i = 0; i < 5; ++i) UpdateActiveEffects(0);
    EXPECT_EQ(ShotsInFlight(), 1u);
    EXPECT_EQ(SpawnedSystems().size(), 0u);
    EXPECT_EQ(TestSeaImpact({0.0f, 201.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, ProjectileAP), 0);
    const float nan = std::nanf("");
    EXPECT_EQ(TestSeaImpact({0.0f, 201.0f, 0.0f}, {0.0f, nan, 0.0f}, ProjectileAP), 0);
}

TEST_F(SeaImpactTest, NoSeaModelOrNoRootIsNoImpact) {
    TheTypeModels.sea = nullptr;
    EXPECT_EQ(TestSeaImpact({0.0f, 650.0f, 0.0f}, {0.0f, -1000.0f, 0.0f}, ProjectileAP), 0);
    Model empty;
    TheTypeModels.sea = &empty;
    EXPECT_EQ(TestSeaImpact({0.0f, 650.0f, 0.0f}, {0.0f, -1000.0f, 0.0f}, ProjectileAP), 0);
    TheTypeModels.sea = nullptr;
}

// Soldiers stand 400 apart on the shot's line at z 500 and 900, a tank at
// z 1500 behind them; the shot flies 50 above the ground along +z.
class SoldierShotTest : public ShotImpactsTest {
protected:
    void SetUp() override {
        ShotImpactsTest::SetUp();
        second_ = SpawnSoldier(TheLevelSoldiers, {0.0f, kFlatHeight, 900.0f}, 1, {}, nullptr);
        first_ = SpawnSoldier(TheLevelSoldiers, {0.0f, kFlatHeight, 500.0f}, 1, {}, nullptr);
        tank_ = AddTank(0.0f, 1500.0f);
        ASSERT_NE(tank_, nullptr);
        startHealth_ = tank_->vehicle->health;
    }
    Soldier* first_ = nullptr;
    Soldier* second_ = nullptr;
    VehicleEntry* tank_ = nullptr;
    float startHealth_ = 0.0f;
};

TEST_F(SoldierShotTest, BulletStopsAtTheFirstSoldier) {
    CameraAt({0.0f, kFlatHeight, 500.0f});
    Fire(ProjectileMachineGun, {0.0f, kFlatHeight + 50.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &MakeVehicle(kTankType, 0, -3000));
    EXPECT_GT(FramesUntilImpact(), 0);
    EXPECT_EQ(first_->hit, SoldierHitByBullet);
    EXPECT_EQ(second_->hit, SoldierUnhurt);
    EXPECT_EQ(tank_->vehicle->health, startHealth_);
    EXPECT_EQ(SpawnedNames(), Numbered(kEffectSoldierBlood));
    // The five blood directions: up, and up-tilted toward +x, -x, +z, -z.
    std::vector<Spawned> blood = SpawnedSystems();
    for (const Spawned& s : blood) {
        EXPECT_NEAR(s.origin.z, 500.0f - 0.15f * first_->width, 0.01f);
        EXPECT_GT(s.direction.y, 0.7f);
    }
}

TEST_F(SoldierShotTest, ShellPassesThroughSoldiersAndHitsTheVehicle) {
    CameraAt({0.0f, kFlatHeight, 1250.0f});
    Fire(ProjectileAP, {0.0f, kFlatHeight + 50.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &MakeVehicle(kTankType, 0, -3000));
    EXPECT_GT(FramesUntilImpact(), 0);
    EXPECT_EQ(first_->hit, SoldierHitByShot);
    EXPECT_EQ(second_->hit, SoldierHitByShot);
    EXPECT_LT(tank_->vehicle->health, startHealth_);
}

TEST_F(SoldierShotTest, ShotWithoutShooterSkipsTheSoldiers) {
    Fire(ProjectileAP, {0.0f, kFlatHeight + 50.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, nullptr);
    EXPECT_GT(FramesUntilImpact(), 0);
    EXPECT_EQ(first_->hit, SoldierUnhurt);
    EXPECT_EQ(second_->hit, SoldierUnhurt);
    // It ended on the tank (whose armour the soldiers' shell does not pierce).
    EXPECT_NE(tank_->vehicle->attachedEffects, nullptr);
}

// A building whose front (z 900) faces a shot along +z 50 above the ground,
// and a second one 150 to its side, in reach of every blast.
class BuildingShotTest : public ShotImpactsTest {
protected:
    void SetUp() override {
        ShotImpactsTest::SetUp();
        target_ = AddBuilding(kPlainBuilding, 0.0f, 1000.0f);
        beside_ = AddBuilding(kPlainBuilding, 150.0f, 1000.0f);
        ASSERT_TRUE(target_ && beside_);
    }
    MapObject* target_ = nullptr;
    MapObject* beside_ = nullptr;
};

TEST_F(BuildingShotTest, ImpactGroupSoundDamageAndBlastByKind) {
    struct Case {
        uint32_t kind;
        const char* systems;
        int last;
        int32_t sound;
        float factor;
    };
    const Case cases[] = {
        {ProjectileAP, "Impacto_piedra", 3, 32, 0.5f},
        {ProjectileHE, "Impacto_piedra_HE", 5, 32, 0.75f},
        {ProjectilePH, "Impacto_piedra_HE", 5, 32, 0.4f},
        {ProjectileMachineGun, "Impacto_bala_piedra", 5, 30, 0.25f},
    };
    const Vector3 face{0.0f, kFlatHeight + 50.0f, 1000.0f - kBuildingHalf};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RemoveAllActiveEffects();
        ClearDelayedDamage();
        ShotAudio::StopAll();
        target_->health = kBuildingLife;
        target_->burnTime = 0;
        target_->burnRate = 0.0f;
        CameraAt(face);
        Vehicle& shooter = MakeVehicle(kTankType, 0, -3000);
        Fire(c.kind, {0.0f, face.y, 0.0f}, {0.0f, 0.0f, 1.0f}, &shooter);
        // 140 a frame: the seventh frame crosses z 900 from 840.
        EXPECT_EQ(FramesUntilImpact(), 7);
        const std::vector<Spawned> spawned = SpawnedSystems();
        EXPECT_EQ(SpawnedNames(), Numbered(c.systems, c.last));
        for (const Spawned& s : spawned) {
            EXPECT_NEAR(Distance(s.origin, face), 0.0f, 0.05f) << s.name;
            EXPECT_NEAR(s.direction.z, 1.0f, 1e-6f) << s.name;
        }
        EXPECT_EQ(PlayingSamples(), std::vector<int32_t>{c.sound});
        // The damage by the distance flown to the previous frame's point.
        ShotRecord record{0, c.kind, {0.0f, face.y, 0.0f}, {0.0f, face.y, 840.0f}, &shooter};
        const float expected = ShotDamage(record, nullptr) * c.factor;
        if (c.kind == ProjectilePH) {
            EXPECT_EQ(target_->health, kBuildingLife);
            EXPECT_EQ(target_->burnTime, 2000u);
            EXPECT_NEAR(target_->burnRate * 2000.0f, expected, 0.01f);
        } else {
            EXPECT_NEAR(kBuildingLife - target_->health, expected, 0.01f);
        }
        // The blast reaches the other building only, and a bullet's none.
        std::vector<const DelayedDamage*> nodes = DelayedNodes();
        ASSERT_EQ(nodes.size(), c.kind == ProjectileMachineGun ? 0u : 1u);
        if (!nodes.empty()) {
            EXPECT_EQ(nodes[0]->building, beside_);
        }
    }
}

TEST_F(BuildingShotTest, BuildingWinsATieWithAVehicle) {
    // The tank's front (z 750) is the building's front: the building at
    // z 850 stands over the tank at z 1000.
    world_->mapObjects.DeleteAll();
    MapObject* building = AddBuilding(kPlainBuilding, 0.0f, 850.0f);
    VehicleEntry* tank = AddTank(0.0f, 1000.0f);
    const float tankHealth = tank->vehicle->health;
    Fire(ProjectileAP, {0.0f, kFlatHeight + 30.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &MakeVehicle(kTankType, 0, -3000));
    EXPECT_GT(FramesUntilImpact(), 0);
    EXPECT_LT(building->health, kBuildingLife);
    EXPECT_EQ(tank->vehicle->health, tankHealth);
}

TEST_F(BuildingShotTest, ShotWithoutShooterUsesTheDefaultShooter) {
    // Radius 130: the building 120 from the ground impact is reached, the
    // one 140 away is not.
    world_->mapObjects.DeleteAll();
    MapObject* reached = AddBuilding(kPlainBuilding, 120.0f, 0.0f);
    MapObject* missed = AddBuilding(kPlainBuilding, -140.0f, 0.0f);
    Fire(ProjectileAP, {0.0f, kFlatHeight + 450.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, nullptr);
    EXPECT_EQ(FramesUntilImpact(), 4);
    ShotRecord record{0, ProjectileAP, {0.0f, kFlatHeight + 450.0f, 0.0f}, {0.0f, kFlatHeight + 30.0f, 0.0f}, nullptr};
    EXPECT_EQ(ShotBlastRadius(record), 130.0f);
    std::vector<const DelayedDamage*> nodes = DelayedNodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->building, reached);
    (void)missed;
    // The amount is the default shooter's AP, 1500 less its loss over 420.
    const float d2 = 120.0f * 120.0f;
    const int32_t base = static_cast<int32_t>((1.0f - d2 / (130.0f * 130.0f)) * (1500.0f - 420.0f * 0.02f));
    EXPECT_EQ(nodes[0]->amount, static_cast<int32_t>(static_cast<int32_t>(base * 0.8f) * 0.5f));
}

}  // namespace

namespace {

// A target tank 3000 along +z facing the shooter, the player's vehicle.
class VehicleShotTest : public ShotImpactsTest {
protected:
    void SetUp() override {
        ShotImpactsTest::SetUp();
        target_ = AddTank(0.0f, 3000.0f, kHeadingTowardShooter);
        ASSERT_NE(target_, nullptr);
        PlayerVehicleEntry = target_;
    }
    void TearDown() override {
        PlayerVehicleEntry = nullptr;
        ShotImpactsTest::TearDown();
    }
    static constexpr float kHeadingTowardShooter = 0.0f;
    VehicleEntry* target_ = nullptr;
};

TEST_F(VehicleShotTest, SideTurretDamageShakeAndAttachedSystems) {
    struct Case {
        uint32_t kind;
        float height;  // above the ground: 50 the hull, 100 the turret
        uint32_t turret;
        float armour;  // taken off, times 5000
        const char* systems;
        int32_t sound;
        float shake;
    };
    const Case cases[] = {
        {ProjectileAP, 30.0f, 0, 0.3f, "Impacto_metal", 28, 4.0f},
        {ProjectileAP, 100.0f, 1, 0.4f, "Impacto_metal", 28, 4.0f},
        {ProjectileHE, 30.0f, 0, 0.0f, "Impacto_metal_HE", 28, 4.0f},
        {ProjectilePH, 100.0f, 1, 0.0f, "Impacto_metal_PH", 28, 4.0f},
        {ProjectileHVAP, 30.0f, 0, 0.3f, "Impacto_metal", 28, 4.0f},
        {ProjectileMachineGun, 30.0f, 0, 0.3f, "Impacto_bala_metal", 26, 0.0f},
    };
    Vehicle& shooter = MakeVehicle(kTankType, 0.0f, -5000.0f);
    Vehicle& vehicle = *target_->vehicle;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.height);
        RemoveAllActiveEffects();
        ShotAudio::StopAll();
        EmitterChain::Stop(vehicle.attachedEffects);
        ResetMissionState();
        vehicle.health = 20000.0f;
        vehicle.blindTimer = 0.0f;
        const Vector3 from{0.0f, kFlatHeight + c.height, 0.0f};
        CameraAt({0.0f, from.y, 2800.0f});
        Fire(c.kind, from, {0.0f, 0.0f, 1.0f}, &shooter);
        const int frames = FramesUntilImpact();
        ASSERT_GT(frames, 0);
        // The hit point on the face that looks at the shooter: front, on the
        // turret or the hull.
        const std::vector<Spawned> spawned = SpawnedSystems();
        ASSERT_EQ(spawned.size(), 5u);
        const Vector3 hit = spawned[0].origin;
        ModelNode* node = nullptr;
        Vector3 point;
        ASSERT_EQ(world_->RayTestVehicles(from, {0.0f, 0.0f, 4000.0f}, &point, &node, &shooter), target_);
        uint32_t turret = 9;
        EXPECT_EQ(target_->GetHitSide(&turret, node, point), 0u);
        EXPECT_EQ(turret, c.turret);
        EXPECT_NEAR(Distance(hit, point), 0.0f, 0.05f);
        EXPECT_EQ(SpawnedNames(), Numbered(c.systems));
        EXPECT_EQ(PlayingSamples(), std::vector<int32_t>{c.sound});
        EXPECT_EQ(TheMissionState.shakeATarget, c.shake);
        EXPECT_EQ(TheMissionState.shakeBTarget, c.shake);
        // The damage: the raw figure at the previous frame's point, less the
        // armour there; the tank's factors are 1 but the bullet's 0.5.
        ShotRecord record{0, c.kind, from, {from.x, from.y, 140.0f * static_cast<float>(frames - 1)}, &shooter};
        float expected = ShotDamage(record, TheEffectDefinitions.vehicles[kTankType].damage) - c.armour * 5000.0f;
        expected = std::max(expected, 0.0f);
        if (c.kind == ProjectilePH) {
            // Phosphorus burns on the entry instead: the whole amount, spread
            // over the time of its share.
            EXPECT_EQ(vehicle.health, 20000.0f);
            EXPECT_GT(target_->burnTime, 0u);
            EXPECT_NEAR(static_cast<float>(target_->burnTime) * target_->burnRate, expected, 0.5f);
        } else {
            EXPECT_NEAR(20000.0f - vehicle.health, expected, 0.05f);
        }
        if (c.kind == ProjectilePH) {
            EXPECT_GE(vehicle.blindTimer, 9.0f);
            EXPECT_LE(vehicle.blindTimer, 11.5f);
        } else {
            EXPECT_EQ(vehicle.blindTimer, 0.0f);
        }
        // The five systems ride on the hull: kept by its chain, born at the
        // hit point and pointing along the shot, given in its frame.
        uint32_t attached = 0;
        for (EmitterChain* link = vehicle.attachedEffects; link; link = link->next) {
            ++attached;
            ASSERT_NE(link->emitter, nullptr);
            EXPECT_EQ(link->emitter->autoDelete, 0);
            EXPECT_EQ(link->keep, 0);
            const Vector3 local{hit.x - vehicle.x, hit.y - vehicle.y, hit.z - vehicle.z};
            float lp[3];
            float lq[3];
            for (int axis = 0; axis < 3; ++axis) {
                const float* row = &vehicle.orientation.m[axis * 4];
                lp[axis] = local.x * row[0] + local.y * row[1] + local.z * row[2];
                lq[axis] = lp[axis] - row[2];
            }
            EXPECT_NEAR(link->p.x, lp[0], 0.01f);
            EXPECT_NEAR(link->p.y, lp[1], 0.01f);
            EXPECT_NEAR(link->p.z, lp[2], 0.01f);
            EXPECT_NEAR(link->q.x, lq[0], 0.01f);
            EXPECT_NEAR(link->q.y, lq[1], 0.01f);
            EXPECT_NEAR(link->q.z, lq[2], 0.01f);
        }
        EXPECT_EQ(attached, 5u);
        // The blast skips the tank the shot struck.
        for (const DelayedDamage* n : DelayedNodes()) EXPECT_NE(n->entry, target_);
    }
}

TEST_F(VehicleShotTest, TheShooterIsNotHitByItsOwnShot) {
    // Fired from inside the target itself: the ray test skips the shooter,
    // and the shell flies on to the ground far behind.
    Vehicle& vehicle = *target_->vehicle;
    const float health = vehicle.health;
    Fire(ProjectileAP, {0.0f, kFlatHeight + 30.0f, 3000.0f}, {0.0f, -0.05f, 1.0f}, &vehicle);
    EXPECT_GT(FramesUntilImpact(), 0);
    EXPECT_EQ(vehicle.health, health);
    EXPECT_EQ(vehicle.attachedEffects, nullptr);
}

}  // namespace
