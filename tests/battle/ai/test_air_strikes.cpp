// The air-strike aircraft: the safe height over the ground ahead (a ridge,
// the terrain's edge), the height control, the fire schedule of the
// strafing run and its shots, the shooter record, and a whole strike of
// three aircraft flown until they leave, with the game folder's shot
// definition.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/mission/play/PlayerControls.h"
#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/shots/shots_fixtures.h"

namespace {

using motion_fixtures::kTankType;

constexpr uint32_t kAircraft = 34;
constexpr uint32_t kGermanTank = 2;
constexpr float kEast = 4.712389f;  // heading 3 pi / 2: flies along +x
// The fixture terrain: 81 x 81 vertices, Scale 250, 20000 to a side about
// the origin, ground at 160 but for a ridge of height 3200 whose top runs
// across x 2500..3000 (its slopes begin 250 either side).
constexpr uint32_t kSide = 81;
constexpr float kGround = 160.0f;
constexpr float kRidgeTop = 3200.0f;
constexpr float kRidgeWest = 2500.0f;

std::string GamePath(const std::string& name) { return std::string(KORVALE_GAME_FOLDER) + "/" + name; }

class AirStrike : public shots_fixtures::ShotsTest {
protected:
    void SetUp() override {
        ShotsTest::SetUp();
        std::vector<uint8_t> levels(kSide * kSide, 10);
        for (uint32_t r = 0; r < kSide; ++r)
            for (uint32_t c = 50; c <= 52; ++c) levels[r * kSide + c] = 200;
        ASSERT_TRUE(terrain_fixtures::BuildFromLevels(terrain_, levels, kSide, kSide,
                                                      terrain_fixtures::Descriptor(250, 16, 10, 10)));
        BattleTerrain = &terrain_;
        ASSERT_EQ(BattleTerrainHeight(0.0f, 0.0f), kGround);
        ASSERT_EQ(BattleTerrainHeight(kRidgeWest + 100.0f, 0.0f), kRidgeTop);
        ResetAIGlobals();
        PhysicsSet& p = Physics(kAircraft);
        p = Physics(kTankType);
        p.Vehiculo = VehicleClassAircraft;
        p.MaxVel = 400.0f;
        p.VelCrucero = 400.0f;
        p.Rozamiento = 0.0005f;
        p.DanyoAvion = 5000.0f;
        p.Radio_Expansiva_Avion = 300.0f;
        InstallTank(kAircraft);
        InstallTank(kGermanTank);
        GetVehicleType(kGermanTank).physics = Physics(kTankType);
    }
    void TearDown() override {
        RemoveAllActiveEffects();
        world_->vehicleEntries.DeleteAll();
        ResetAIGlobals();
        ShotsTest::TearDown();
    }

    Vehicle& Plane(float x, float y, float z, float heading = kEast) {
        Vehicle& v = *vehicles_.emplace_back(std::make_unique<Vehicle>(kAircraft, 0, x, y, z, heading));
        Level(v);
        return v;
    }
    // The orientation of level flight at the heading: the third row
    // (sin h, 0, cos h), so that the aircraft flies along -(sin h, cos h).
    static void Level(Vehicle& v) {
        SetIdentityMatrix(v.orientation);
        v.orientation.m[0] = std::cos(v.heading);
        v.orientation.m[2] = -std::sin(v.heading);
        v.orientation.m[8] = std::sin(v.heading);
        v.orientation.m[10] = std::cos(v.heading);
    }
    // The safe height the aircraft sees where it is: from far below, the
    // fastest climb over one very long frame stops at the safe height.
    static float SafeHeightAt(Vehicle& v) {
        const float y = v.y, rate = v.climbRate;
        const int32_t shots = v.shotsFired;
        const uint32_t frame = TheDisplay.frame_time;
        TheDisplay.frame_time = 1000000;
        v.y = -1.0e6f;
        v.climbRate = 3000.0f;
        v.shotsFired = 99;  // nothing fires while we look
        v.UpdateAircraft();
        const float seen = v.y;
        v.y = y;
        v.climbRate = rate;
        v.shotsFired = shots;
        TheDisplay.frame_time = frame;
        return seen;
    }
    static std::vector<ParticleEmitter*> Carriers() {
        std::vector<ParticleEmitter*> found;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i)
            if (TheActiveEffects.slots[i]->shot) found.push_back(static_cast<ParticleEmitter*>(TheActiveEffects.slots[i]));
        return found;
    }
};

TEST_F(AirStrike, TheSafeHeightLooks2000AheadAndStopsAtTheEdge) {
    struct Case {
        const char* what;
        float x, z, heading;
        float expected;
    } cases[] = {
        {"level ground", 0.0f, 0.0f, kEast, kGround + 1000.0f},
        {"the ridge 2000 ahead", kRidgeWest - 2000.0f, 0.0f, kEast, kRidgeTop + 1000.0f},
        {"the ridge just beyond 2000", kRidgeWest - 2300.0f, 0.0f, kEast, kGround + 1000.0f},
        {"the ridge behind", kRidgeWest - 500.0f, 0.0f, kEast + 3.1415927f, kGround + 1000.0f},
        {"over the ridge", kRidgeWest + 200.0f, 0.0f, kEast, kRidgeTop + 1000.0f},
        {"beyond the edge", 10500.0f, 0.0f, kEast, 200.0f + 1000.0f},
        {"the edge ahead", 9900.0f, 0.0f, kEast, kGround + 1000.0f},
    };
    TheLevel.seaLevel = 200;
    for (const Case& c : cases) {
        Vehicle& v = Plane(c.x, 3000.0f, c.z, c.heading);
        EXPECT_NEAR(SafeHeightAt(v), c.expected, 0.01f) << c.what;
        EXPECT_EQ(v.clearance, 1000.0f);
        EXPECT_EQ(v.forward, 1);
    }
    // Without terrain every sample is outside: the sea level plus 1000.
    BattleTerrain = nullptr;
    Vehicle& v = Plane(0.0f, 3000.0f, 0.0f);
    EXPECT_NEAR(SafeHeightAt(v), 1200.0f, 0.01f);
}

// Over the ridge the climb rate grows 2000 a second up to 3000 (1.5 s of
// climbing) and never past it; the aircraft never climbs above the safe
// height, and once over it levels off without sinking below it.
TEST_F(AirStrike, OverTheRidgeTheClimbRateReaches3000After1Point5Seconds) {
    Vehicle& v = Plane(0.0f, kGround + 1000.0f, 0.0f);
    int climbingFrames = 0;
    int framesToFull = 0;
    float top = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        const float safe = SafeHeightAt(v);
        const float before = v.y;
        v.UpdateAircraft();
        ASSERT_LE(v.climbRate, 3000.0f);
        if (before < safe) {
            ASSERT_LE(v.y, safe + 0.01f) << frame;
        }
        // A frame that begins at or above the safe height never ends below
        // it, and one that begins below it never ends lower.
        if (before >= safe) {
            ASSERT_GE(v.y, safe - 0.01f) << frame;
        } else {
            ASSERT_GE(v.y, before) << frame;
        }
        if (v.climbRate > 0.0f) ++climbingFrames;
        if (!framesToFull && v.climbRate >= 3000.0f) framesToFull = climbingFrames;
        top = std::fmax(top, v.y);
        // East at 500 a second: the ridge stays ahead while it climbs.
        v.x += 10.0f;
    }
    EXPECT_GE(framesToFull, 75);
    EXPECT_LE(framesToFull, 76);
    // It rises to the ridge's safe height (the rate's momentum carries it
    // well above: the sink band slows a climb by 1000 a second only), and behind the ridge settles back on the plain's.
    EXPECT_GE(top, kRidgeTop + 1000.0f - 0.01f);
    EXPECT_NEAR(v.y, kGround + 1000.0f, 0.01f);
    EXPECT_EQ(v.climbRate, 0.0f);
}

TEST_F(AirStrike, TheHeightControlAboveBetweenAndBelowTheSafeHeight) {
    const float H = kGround + 1000.0f;
    struct Case {
        const char* what;
        uint32_t frameMs;
        float y, rate;
        float expectedY, expectedRate;
    } cases[] = {
        {"well above: sinks faster", 20, H + 600.0f, -1000.0f, H + 600.0f - 20.4f, -1020.0f},
        {"well above: the rate stops at -3000", 20, H + 600.0f, -2990.0f, H + 540.0f, -3000.0f},
        {"well above: never below H", 200, H + 501.0f, -3000.0f, H, -3000.0f},
        {"between: a climb levels off", 20, H + 100.0f, 1000.0f, H + 118.0f, 900.0f},
        {"between: a sink levels off at 0", 20, H + 100.0f, -50.0f, H + 100.0f, 0.0f},
        {"between: a sink stops on H", 20, H + 10.0f, -3000.0f, H, -2900.0f},
        {"below: climbs faster", 20, H - 500.0f, 1000.0f, H - 479.2f, 1040.0f},
        {"below: the rate stops at 3000", 20, H - 500.0f, 2990.0f, H - 440.0f, 3000.0f},
        {"below: never above H", 20, H - 10.0f, 2000.0f, H, 2040.0f},
        {"below: a sink goes no lower", 20, H - 100.0f, -3000.0f, H - 100.0f, -2960.0f},
    };
    for (const Case& c : cases) {
        TheDisplay.frame_time = c.frameMs;
        Vehicle& v = Plane(0.0f, c.y, 0.0f);
        v.climbRate = c.rate;
        v.UpdateAircraft();
        EXPECT_NEAR(v.y, c.expectedY, 0.01f) << c.what;
        EXPECT_NEAR(v.climbRate, c.expectedRate, 0.01f) << c.what;
    }
}

TEST_F(AirStrike, SixShotsFrom2000To7000PastTheHomePoint) {
    Vehicle& v = Plane(-5000.0f, 3000.0f, 0.0f);
    std::vector<float> shotAt;
    for (float flown = 0.0f; flown <= 9000.0f; flown += 50.0f) {
        v.x = -5000.0f + flown;
        const int32_t before = v.shotsFired;
        v.UpdateAircraft();
        ASSERT_LE(v.shotsFired - before, 1);
        if (v.shotsFired > before) shotAt.push_back(flown);
    }
    EXPECT_EQ(shotAt, (std::vector<float>{2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f}));
    EXPECT_EQ(Carriers().size(), 6u);

    // Moved at once from 1900 to 4500: one shot a frame while three are owed.
    Vehicle& jump = Plane(0.0f, 3000.0f, 0.0f);
    jump.x = 1900.0f;
    jump.UpdateAircraft();
    EXPECT_EQ(jump.shotsFired, 0);
    jump.x = 4500.0f;
    for (int32_t expected : {1, 2, 3, 3}) {
        jump.UpdateAircraft();
        EXPECT_EQ(jump.shotsFired, expected);
    }
    // Past 8000 the shots still owed are dropped.
    jump.x = 8000.0f;
    for (int i = 0; i < 3; ++i) jump.UpdateAircraft();
    EXPECT_EQ(jump.shotsFired, 3);
}

TEST_F(AirStrike, EachShotFallsFromTheAircraftWithTheShooterRecord) {
    Vehicle& v = Plane(0.0f, 2500.0f, 0.0f);
    v.x = 2100.0f;
    v.z = 30.0f;
    v.UpdateAircraft();
    const float y = v.y;
    const std::vector<ParticleEmitter*> carriers = Carriers();
    ASSERT_EQ(carriers.size(), 1u);
    const ParticleEmitter& carrier = *carriers[0];
    const ShotRecord& shot = *carrier.shot;
    EXPECT_EQ(shot.state, 0u);
    EXPECT_EQ(shot.kind, static_cast<uint32_t>(ProjectileAircraftGun));
    EXPECT_EQ(shot.shooter, &AirStrikeShooter());
    EXPECT_EQ(shot.shooter->type, kAircraft);
    for (const Vector3& p : {shot.origin, shot.position, carrier.origin}) {
        EXPECT_EQ(p.x, 2100.0f);
        EXPECT_EQ(p.y, y);
        EXPECT_EQ(p.z, 30.0f);
    }
    EXPECT_EQ(carrier.direction.x, 0.0f);
    EXPECT_EQ(carrier.direction.y, -1.0f);
    EXPECT_EQ(carrier.direction.z, 0.0f);
    EXPECT_EQ(carrier.values.energy, 0.0f);

    // While paused nothing fires, and the vehicle update moves nothing.
    RemoveAllActiveEffects();
    TheMissionState.paused = 1;
    v.x = 3100.0f;
    v.UpdateAircraft();
    EXPECT_EQ(v.shotsFired, 1);
    EXPECT_TRUE(Carriers().empty());
    v.speed = 5.0f;
    v.Update();
    EXPECT_EQ(v.x, 3100.0f);
    TheMissionState.paused = 0;
}

TEST_F(AirStrike, TheShooterRecordIsAWholeVehicleOfTheAirStrikeType) {
    Vehicle& shooter = AirStrikeShooter();
    EXPECT_EQ(&shooter, TheAIGlobals.airStrikeShooter);
    EXPECT_EQ(shooter.type, kAircraft);
    EXPECT_EQ(shooter.ai.owner, nullptr);
    EXPECT_EQ(shooter.ai.messages, nullptr);
    EXPECT_EQ(shooter.ai.state, AIStateParado);
    EXPECT_EQ(shooter.detailedModel, nullptr);
    // Loading the physics keeps it of the air-strike type.
    shooter.type = 0;
    LoadVehiclePhysicsFrom("missing.kfg", "missing.ini");
    EXPECT_EQ(AirStrikeShooter().type, kAircraft);
    // The damage code reads it through its type like any shooter's: under
    // the address sanitizer every field of the record is readable.
    SetDamageFigures();
    Physics(kAircraft).DanyoAvion = 5000.0f;
    ShotRecord shot;
    shot.kind = ProjectileAircraftGun;
    shot.shooter = &shooter;
    EXPECT_EQ(ShooterPhysics(shot).DanyoAvion, 5000.0f);
    EXPECT_EQ(shooter.shotsFired, 0);
    EXPECT_EQ(shooter.passengers, nullptr);
    EXPECT_EQ(shooter.health, 0.0f);
}


// A whole strike over the fixture ground with the game folder's shot: three
// aircraft placed as the player's strike places them, flown as the vehicle
// update flies a vehicle without a driver, until the vehicle update removes
// them far from the player.
TEST_F(AirStrike, AStrikeOfThreeStrafesItsRunAndLeaves) {
    ConfigClass sample;
    ASSERT_GE(sample.LoadFile(GamePath("miscelanea/gfx.kfg").c_str(), 0), 0);
    BuildParticleSystems(TheEffectDefinitions.particleSystems, sample);
    ASSERT_NE(FindParticleSystemDef(TheEffectDefinitions.particleSystems, "Avion_Disparo_1"), nullptr);

    const float playerX = -8000.0f, playerZ = 0.0f;
    VehicleEntry* playerEntry = world_->AddVehicle(1, kTankType, 0, playerX, 0.0f, playerZ, 0.0f);
    Vector2 points[3];
    AirStrikePoints(playerX, playerZ, kEast, points);
    std::vector<Vehicle*> planes;
    for (uint32_t i = 0; i < 3; ++i) {
        VehicleEntry* entry = world_->AddVehicle(10 + i, kAircraft, 0, points[i].x, 3000.0f, points[i].y, kEast);
        ASSERT_NE(entry, nullptr);
        Level(*entry->vehicle);
        entry->vehicle->speed = 400.0f * kSpeedUnitsPerMs;
        planes.push_back(entry->vehicle);
    }
    // A German tank on the course that has taken the middle aircraft as its
    // target, and a tank put under the middle aircraft's first shot.
    Vehicle& german = *world_->AddVehicle(2, kGermanTank, 0, 0.0f, 0.0f, 5000.0f, 0.0f)->vehicle;
    german.target = planes[1];
    Vehicle* struck = nullptr;
    float struckHealth = 0.0f;

    std::vector<int> firedAt;  // the frame of every shot
    int frame = 0;
    auto farFromPlayer = [&] {
        for (const Vehicle* p : planes)
            if (std::hypot(p->x - playerX, p->z - playerZ) <= 20000.0f) return false;
        return true;
    };
    for (; frame < 2000 && !farFromPlayer(); ++frame) {
        for (Vehicle* p : planes) {
            const int32_t before = p->shotsFired;
            p->UpdateAircraft();
            if (p->shotsFired > before) {
                firedAt.push_back(frame);
                if (p == planes[1] && !struck) {
                    struck = world_->AddVehicle(3, kTankType, 0, p->x, 0.0f, p->z, 0.0f)->vehicle;
                    struckHealth = struck->health;
                }
            }
            p->UpdateDrivePower();
            p->UpdateInstantTurn();
            p->UpdateHullTurn();
        }
        world_->Update();
        UpdateActiveEffects(0);
        // Every shot comes down within 2 s of leaving its aircraft.
        uint32_t recent = 0;
        for (int f : firedAt) recent += frame - f < 100;
        ASSERT_LE(ShotsInFlight(), recent) << "frame " << frame;
        for (const Vehicle* p : planes) ASSERT_GE(p->y, kGround + 1000.0f - 0.01f);
    }
    ASSERT_TRUE(farFromPlayer()) << "still near after " << frame << " frames";
    EXPECT_EQ(firedAt.size(), 18u);
    for (const Vehicle* p : planes) EXPECT_EQ(p->shotsFired, 6);
    for (int i = 0; i < 100 && ShotsInFlight(); ++i) UpdateActiveEffects(0);
    EXPECT_EQ(ShotsInFlight(), 0u);
    for (const Vehicle* p : planes) {
        EXPECT_NE(p->state, kVehicleWreckState) << "struck by its own shot";
        EXPECT_EQ(p->health, planes[0]->health);
    }
    ASSERT_NE(struck, nullptr);
    EXPECT_LT(struck->health, struckHealth) << "the shot takes the air-strike type's damage";
    EXPECT_EQ(german.target, planes[1]);
    EXPECT_FALSE(german.ai.HasMessage(AIMessageOigoDisparo)) << "aircraft guns raise no noise alert";

    // The vehicle update removes them once the player is there to be far from.
    PlayerVehicleEntry = playerEntry;
    world_->Update();
    for (const VehicleEntry* e = world_->vehicleEntries.head; e; e = e->next)
        EXPECT_NE(e->type, kAircraft) << "an aircraft is still in the world";
    EXPECT_EQ(german.target, nullptr);
    // Nothing reads a removed aircraft afterwards (the address sanitizer).
    for (int i = 0; i < 5; ++i) {
        world_->Update();
        UpdateActiveEffects(0);
    }
    PlayerVehicleEntry = nullptr;
}

// The game folder has what the air strikes read.
TEST_F(AirStrike, TheGameFolderHasTheAircraftAndItsShot) {
    ConfigClass sample;
    ASSERT_GE(sample.LoadFile(GamePath("miscelanea/gfx.kfg").c_str(), 0), 0);
    LinkedList<ParticleSystemDef> systems;
    BuildParticleSystems(systems, sample);
    const ParticleSystemDef* shot = FindParticleSystemDef(systems, "Avion_Disparo_1");
    ASSERT_NE(shot, nullptr);
    // Launched with no speed, only its gravity brings it down: 1000 units
    // in under a second, straight, and alive long enough to land.
    EXPECT_LE(shot->gravity, -2000.0f) << "a shot launched with no speed must fall";
    EXPECT_EQ(shot->energyLost, 0.0f);
    EXPECT_EQ(shot->expansive, 0.0f);
    EXPECT_GE(shot->maxParticles, 1);
    EXPECT_GE(shot->density, 1.0f);
    EXPECT_GE(shot->lifeInitial, 3000);
    systems.DeleteAll();

    LoadVehiclePhysicsFrom(GamePath("miscelanea/fisica.kfg").c_str(), GamePath("miscelanea/fisica2.kfg").c_str());
    const PhysicsSet& p = GetVehicleType(kAircraft).physics;
    EXPECT_EQ(p.Vehiculo, VehicleClassAircraft);
    EXPECT_GT(p.Potencia, p.Masa * p.Rozamiento);
    EXPECT_GT(p.MaxVel, 0.0f);
    EXPECT_NE(p.DanyoAvion, 0.0f);
    EXPECT_NE(p.Radio_Expansiva_Avion, 0.0f);
    EXPECT_EQ(AirStrikeShooter().type, kAircraft);
    Model model;
    ASSERT_EQ(model.Load(GamePath("vehicles/thunderbolt.3db").c_str()), 1);
    EXPECT_GE(model.FindNode("base"), 0);
}

}  // namespace
