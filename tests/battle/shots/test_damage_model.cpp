// The damage of shots by kind, block, distance, side and turret, of
// collisions, and the getters of the damage block.
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

using ShotDamageTest = ShotsTest;

// Checks how a shot's damage is built up in stages. ShotDamage takes the shooter's figure for the
// kind, lowers it by distance for AP and HVAP and applies the target block's factor;
// ObjectShotDamage and VehicleShotDamage add the refusals, the phosphorus share and, for vehicles,
// armour and blinding. The helper puts the start at the origin and the end at the flown distance
// along z. CollisionDamage works from speed and turning instead. Tests edit the type definitions
// in place, and the next call sees the change.
ShotRecord Shot(uint32_t kind, float flown, Vehicle* shooter) {
    return ShotRecord{0, kind, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, flown}, shooter};
}

TEST_F(ShotDamageTest, RawDamageAndFactorByKind) {
    Vehicle& shooter = MakeVehicle();
    const DamageBlock* building = ObjectDamageBlock(MapObjectClassBuilding, kPlainBuilding);
    ASSERT_NE(building, nullptr);
    struct Case {
        uint32_t kind;
        float raw;     // at 50 flown
        float factor;  // the building's
    };
    // Only AP and HVAP lose damage on the way: AP is 3000 - 50 x 2 x 0.01 = 2999, HVAP 3500 - 0.5
    // = 3499.5. A direct machine gun hit does count against a building, unlike a machine gun
    // blast.
    const Case cases[] = {
        {ProjectileAP, 3000.0f - 50.0f * 2.0f * 0.01f, 0.5f}, {ProjectileHE, 2000.0f, 0.75f},
        {ProjectilePH, 1000.0f, 0.4f},  {ProjectileHVAP, 3500.0f - 50.0f * 0.01f, 0.5f},
        {ProjectileMachineGun, 20.0f, 0.25f}, {ProjectileAircraftGun, 800.0f, 0.6f},
        {ProjectileArtillery, 800.0f, 0.6f}, {ProjectileGrenade, 600.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ShotRecord shot = Shot(c.kind, 50.0f, &shooter);
        // Without a block no factor is applied, which gives the raw figure.
        EXPECT_FLOAT_EQ(ShotDamage(shot, nullptr), c.raw);
        EXPECT_FLOAT_EQ(ShotDamage(shot, building), c.raw * c.factor);
        // Starts at a value no shot gives, so the check also proves that the share is written for
        // kinds without one.
        float share = -1.0f;
        EXPECT_FLOAT_EQ(ObjectShotDamage(MapObjectClassBuilding, kPlainBuilding, shot, &share), c.raw * c.factor);
        EXPECT_EQ(share, c.kind == ProjectilePH ? 0.5f : 0.0f);
    }
    // The soldiers' shot: the default shooter's figures.
    EXPECT_FLOAT_EQ(ShotDamage(Shot(ProjectileAP, 0.0f, nullptr), nullptr), 1500.0f);
}

TEST_F(ShotDamageTest, VehicleDamageBySideTurretAndKind) {
    Vehicle& shooter = MakeVehicle();
    Vehicle& target = MakeVehicle(kTankType, 0.0f, 3000.0f);
    struct Case {
        uint32_t kind;
        uint32_t side;
        uint32_t turret;
        float damage;
    };
    // AP at 5000 flown: 3000 - 100 = 2900, less the armour times 5000.
    const Case cases[] = {
        {ProjectileAP, 0, 0, 1400.0f}, {ProjectileAP, 0, 1, 900.0f},  {ProjectileAP, 5, 0, 2900.0f},
        {ProjectileAP, 1, 0, 2400.0f}, {ProjectileAP, 2, 0, 1900.0f}, {ProjectileAP, 3, 1, 1650.0f},
        {ProjectileAP, 4, 1, 2600.0f}, {ProjectileHE, 0, 0, 2000.0f}, {ProjectileHE, 0, 1, 2000.0f},
        {ProjectilePH, 0, 1, 1000.0f}, {ProjectileMachineGun, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " side " << c.side << " turret " << c.turret);
        float share = -1.0f;
        // The target is shared by all cases, so a phosphorus hit would otherwise leave its
        // blinding for the next one to find.
        target.blindTimer = 0.0f;
        EXPECT_NEAR(VehicleShotDamage(target, Shot(c.kind, 5000.0f, &shooter), c.side, c.turret, &share), c.damage,
                    0.01f);
        if (c.kind == ProjectilePH) {
            EXPECT_EQ(share, 0.5f);
            // Besides its damage, phosphorus blinds the vehicle for 9 to 11.5 s.
            EXPECT_GE(target.blindTimer, 9.0f);
            EXPECT_LE(target.blindTimer, 11.5f);
        } else {
            EXPECT_EQ(share, 0.0f);
            EXPECT_EQ(target.blindTimer, 0.0f);
        }
    }
}

TEST_F(ShotDamageTest, BlindTimerComesFromTheEngineGenerator) {
    Vehicle& shooter = MakeVehicle();
    Vehicle& target = MakeVehicle(kTankType, 0.0f, 3000.0f);
    // Seeded after the vehicles are made, so that numbers drawn while making them cannot shift the
    // sequence. The blinding has to be the first draw in VehicleShotDamage; another draw before it
    // would break the match.
    random_ = RandomGenerator(77);
    RandomGenerator predict(77);
    float share;
    VehicleShotDamage(target, Shot(ProjectilePH, 0.0f, &shooter), 0, 0, &share);
    EXPECT_FLOAT_EQ(target.blindTimer, static_cast<float>(predict.Range(9000, 11500)) * 0.001f);
}

TEST_F(ShotDamageTest, LongFlightsAndIndestructibleTypesDoNoDamage) {
    Vehicle& shooter = MakeVehicle();
    Vehicle& target = MakeVehicle(kTankType, 0.0f, 3000.0f);
    // Beyond DanyoAP / (decrementoAP x 0.01) = 150000 the raw figure is
    // negative: nothing is handed on, to a building or a vehicle.
    const ShotRecord far = Shot(ProjectileAP, 160000.0f, &shooter);
    // At 160000 the figure is 3000 - 3200 = -200. ShotDamage hands out the negative value, and it
    // is the object and vehicle functions that turn it into 0.
    EXPECT_LT(ShotDamage(far, nullptr), 0.0f);
    float share;
    EXPECT_EQ(ObjectShotDamage(MapObjectClassBuilding, kPlainBuilding, far, &share), 0.0f);
    // Side 5 has no armour, so the 0 comes from the distance alone.
    EXPECT_EQ(VehicleShotDamage(target, far, 5, 0, &share), 0.0f);
    // "Vida" -1.
    EXPECT_EQ(ObjectShotDamage(MapObjectClassBuilding, kIndestructibleBuilding, Shot(ProjectileHE, 0, &shooter), &share),
              0.0f);
    TheEffectDefinitions.vehicles[kTankType].damage->vida = -1.0f;
    EXPECT_EQ(VehicleShotDamage(target, Shot(ProjectileHE, 0, &shooter), 0, 0, &share), 0.0f);
    // No such type, and a type without a definition.
    EXPECT_EQ(ObjectDamageBlock(MapObjectClassBuilding, 500), nullptr);
    // Classes outside the known range give null, so callers must check before using the block.
    EXPECT_EQ(ObjectDamageBlock(0, 0), nullptr);
    EXPECT_EQ(ObjectDamageBlock(9, 0), nullptr);
    EXPECT_GT(ObjectShotDamage(MapObjectClassProp, 0, Shot(ProjectileHE, 0, &shooter), &share), 0.0f);
    // A negative factor makes no healing shot.
    TheEffectDefinitions.objects[ObjectTypeIndex(MakeObjectId(MapObjectClassBuilding, kPlainBuilding))]
        .damage->afectaHE = -2.0f;
    // 2000 x -2 would be -4000, and taking that off the health would raise it.
    EXPECT_EQ(ObjectShotDamage(MapObjectClassBuilding, kPlainBuilding, Shot(ProjectileHE, 0, &shooter), &share), 0.0f);
}

TEST_F(ShotDamageTest, CollisionDamage) {
    Vehicle& tank = MakeVehicle();
    PhysicsSet& set = GetVehicleType(kTankType).physics;
    set.Vehiculo = VehicleClassTracked;
    set.DanyoColision = 1.0f;
    set.UmbralColision = 100.0f;
    DamageBlock* wall = TheEffectDefinitions.objects[ObjectTypeIndex(MakeObjectId(MapObjectClassBuilding, kPlainBuilding))].damage;
    wall->resistenciaColision = 50.0f;
    tank.speed = 0.5f;
    tank.turnValue = 0.0f;
    // The wall's resistance of 50 lies below the vehicle's threshold of 100, so the collision does
    // harm.
    EXPECT_NEAR(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 0.52785927f, 1e-6f);
    EXPECT_EQ(GetObjectHealth(MapObjectClassBuilding, kPlainBuilding), kBuildingLife);
    EXPECT_EQ(GetObjectCollisionResistance(MapObjectClassBuilding, kPlainBuilding), 50.0f);
    // Reversing counts the same; a tracked hull's turn adds its rate.
    tank.speed = -0.5f;
    EXPECT_NEAR(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 0.52785927f, 1e-6f);
    tank.speed = 0.5f;
    tank.turnValue = 1.0f;
    set.VelocidadRotacion = 0.5f;
    // The turn adds 1.0 x 0.5 to the speed of 0.5, and the damage doubles with the sum.
    EXPECT_NEAR(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 2.0f * 0.52785927f, 1e-5f);
    set.Vehiculo = VehicleClassWheeled;
    // The turn value is still set, but a wheeled vehicle counts its speed only.
    EXPECT_NEAR(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 0.52785927f, 1e-6f);
    // Above the threshold, and the two -1 guards.
    wall->resistenciaColision = 150.0f;
    EXPECT_EQ(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 0.0f);
    // -1 is below the threshold too, so it would pass that comparison and needs a check of its
    // own.
    wall->resistenciaColision = -1.0f;
    EXPECT_EQ(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 0.0f);
    // Back to a resistance that lets damage through, so that the next 0 comes from the health of
    // -1.
    wall->resistenciaColision = 50.0f;
    wall->vida = -1.0f;
    EXPECT_EQ(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, &tank), 0.0f);
    EXPECT_EQ(CollisionDamage(MapObjectClassBuilding, kPlainBuilding, nullptr), 0.0f);
}

}  // namespace
