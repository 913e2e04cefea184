// The moving-vehicle tests' state: the vehicle fixture's clean battle with
// the test physics set, a fixture tank model (a sprung "base", a turret, two
// wheels a side, a steering wheel, dust points, an exhaust, three track
// materials a side and the hull-number digits, the hull 150 to either side),
// terrain cores (flat, a ramp, a side slope, tilted planes), an empty
// object world (or one standing on a flat terrain grid, with box models and
// collision reserves for the objects placed on it), with the helpers that
// run a frame as the frame loop runs the player's.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SampleSounds.h"
#include "SoundBankWriter.h"
#include "battle/mission/level/MissionEvents.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/bank_audio.h"
#include "battle/support/fixture_terrain.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "vehicle_fixtures.h"

namespace motion_fixtures {

// The test set: every other key 0.
constexpr const char* kTestSet = R"(clase Fisica_Sherman{
	Vehiculo=1;
	Masa=1000;
	Rozamiento=0.002;
	MaxVel=40;
	VelCrucero=25;
	Potencia=10;
	PotenciaBack=5;
	AccelPotencia=5;
	FrenoPotencia=5;
	PotenciaPerdidaGiro=0;
	MaxPotenciaPerdidaGiro=0;
	VelocidadRotacion=30;
	MaxPorcentajeRotacion=0.7;
	AccelRotacionParado=90;
	AccelRotacion=45;
	FrenoRotacion=180;
	InclinacionCaida=40;
	MaximaPendiente=30;
	accSuspFuerza=10;
	AccSuspFron=2;
	velSuspFron=1;
	rebSuspFrontal=0.5;
	rebSuspSensposFron=0.002;
	maxSuspDetras=2.5;
	maxSuspDelante=2.5;
	pendSuspFuerzaFrontal=0.1;
	AccSuspLat=2;
	velSuspLat=1;
	rebSuspLateral=0.5;
	rebSuspSensposLat=0.002;
	maxSuspLateral=2.5;
	pendSuspFuerzaLateral=0.1;
	giroSuspFuerza=0.02;
	FuerzaRepulsion=0.3;
	RozamientoRepulsion=2;
}
)";

constexpr uint32_t kTankType = 0;  // "Sherman"
constexpr float kHalfWidth = 150.0f;
constexpr float kFlatHeight = 80.0f;  // level 10 with YScale 8
constexpr float kWheelRadius = 20.0f;
// The track materials, then the digits.
enum FixtureMaterial : uint32_t {
    MaterialPlain = 0,
    MaterialLeftTrack1 = 1,
    MaterialRightTrack1 = 4,
    MaterialHundreds = 7,
    MaterialTens = 8,
    MaterialUnits = 9,
    MaterialBarrel = 10,
};

inline Matrix4 Translation(float x, float y, float z) {
    Matrix4 m = Model3dbNode::Identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A node of a small box about its own origin, placed at (x, y, z).
inline Model3dbNode PlacedBox(const std::string& name, float x, float y, float z, Vector3 half, uint32_t material = 0) {
    Model3dbNode node = MakeBoxNode(name, {-half.x, -half.y, -half.z}, {half.x, half.y, half.z}, material);
    node.local = Translation(x, y, z);
    return node;
}

struct TankOptions {
    bool base = true;
    bool wheels = true;
    bool turret = true;
    bool dust = true;
    bool exhaust = true;
    uint8_t digits = 7;  // bit 0 "centenas", bit 1 "decenas", bit 2 "unidades"
    uint32_t tracksPerSide = 3;
    float bodyRed = 1.0f, bodyGreen = 1.0f, bodyBlue = 1.0f;
};

// The fixture tank, front along -z: the hull spans x -150..150, y 0..60,
// z -250..250; the turret stands on the body with its barrel along -z.
inline Model3dbDescription TankDescription(const TankOptions& options = {}) {
    Model3dbDescription d;
    d.materials.push_back(MakePlainMaterial("plain", options.bodyRed, options.bodyGreen, options.bodyBlue));
    for (uint32_t i = 1; i <= 3; ++i) {
        d.materials.push_back(MakePlainMaterial(i <= options.tracksPerSide ? "cadenaizq0" + std::to_string(i) : "spare"));
    }
    for (uint32_t i = 1; i <= 3; ++i) {
        d.materials.push_back(MakePlainMaterial(i <= options.tracksPerSide ? "cadenader0" + std::to_string(i) : "spare"));
    }
    const char* digitNames[3] = {"centenas", "decenas", "unidades"};
    for (uint32_t i = 0; i < 3; ++i) {
        d.materials.push_back(MakePlainMaterial((options.digits >> i) & 1 ? digitNames[i] : "spare"));
    }
    d.materials.push_back(MakePlainMaterial("barrel", 1.0f, 0.0f, 0.0f));

    d.root = MakeBoxNode("hull", {-kHalfWidth, 0, -250}, {kHalfWidth, 60, 250});
    Model3dbNode body = PlacedBox(options.base ? "base" : "body", 0, 60, 0, {100, 20, 150});
    if (options.turret) {
        Model3dbNode turret = PlacedBox("torreta", 0, 40, 0, {60, 20, 60});
        Model3dbNode gunBase = PlacedBox("canyonbase", 0, 0, -60, {10, 10, 10});
        Model3dbNode barrel = MakeBoxNode("barrelmesh", {-8, -8, -140}, {8, 8, 0}, MaterialBarrel);
        Model3dbNode muzzle = PlacedBox("canyon", 0, 0, -140, {1, 1, 1}, MaterialBarrel);
        gunBase.children.push_back(barrel);
        gunBase.children.push_back(muzzle);
        turret.children.push_back(gunBase);
        body.children.push_back(turret);
    }
    d.root.children.push_back(body);
    if (options.wheels) {
        const Vector3 wheel{10, kWheelRadius, kWheelRadius};
        d.root.children.push_back(PlacedBox("ruedaizq01", 140, 20, -180, wheel));
        d.root.children.push_back(PlacedBox("ruedaizq02", 140, 20, 180, wheel));
        d.root.children.push_back(PlacedBox("ruedader01", -140, 20, -180, wheel));
        d.root.children.push_back(PlacedBox("ruedader02", -140, 20, 180, wheel));
        d.root.children.push_back(PlacedBox("volante", 0, 50, -200, {5, 5, 5}));
    }
    if (options.dust) {
        d.root.children.push_back(PlacedBox("polvoizq01", 140, 5, 240, {2, 2, 2}));
        d.root.children.push_back(PlacedBox("polvoder01", -140, 5, 240, {2, 2, 2}));
    }
    if (options.exhaust) d.root.children.push_back(PlacedBox("tuboescape01", 0, 40, 245, {2, 2, 2}));
    return d;
}

class MotionTest : public vehicle_fixtures::BattleVehicleTest {
protected:
    void SetUp() override {
        BattleVehicleTest::SetUp();
        InstallMissionEvents();
        ResetMissionState();
        ResetBattleSettings();
        ResetLevelGlobals();
        TheTriggerZones.Clear();
        TheObjectives.Clear();
        TheObjectives.failed = 0;
        TheNavGrid.typeImage = nullptr;
        TheNavGrid.cellSize = 0;
        LoadPhysics(kTestSet, "");
        ResetObjectWorldState();
        world_ = std::make_unique<ObjectWorld>(nullptr);
        TheObjectWorld = world_.get();
    }

    void TearDown() override {
        FreeWorld();
        ResetObjectWorldState();
        TheNavGrid.typeImage = nullptr;
        TheNavGrid.cellSize = 0;
        ResetLevelGlobals();
        BattleVehicleTest::TearDown();
    }

    PhysicsSet& Physics(uint32_t type = kTankType) { return GetVehicleType(type).physics; }

    // The fixture tank's models for the type (the low-detail one a copy of
    // its own, so that both instances can be told apart).
    void InstallTank(uint32_t type = kTankType, const TankOptions& options = {}) {
        Model* detailed = Own(TankDescription(options));
        Model* low = Own(TankDescription(options));
        ASSERT_TRUE(detailed && low);
        InstallModels(type, detailed, low);
    }

    // A vehicle of the fixture, owned by the test.
    Vehicle& MakeVehicle(uint32_t type = kTankType, float x = 0.0f, float z = 0.0f, float heading = 0.0f) {
        vehicles_.push_back(std::make_unique<Vehicle>(type, 0, x, 0.0f, z, heading));
        return *vehicles_.back();
    }

    // Levels of a 17 by 17 core, Scale 250, YScale 8: 4000 to a side,
    // centred on the origin; row 0 is the north edge.
    void UseLevels(const std::vector<uint8_t>& levels) {
        ASSERT_TRUE(battle_support::BuildFixtureCore(terrain_, levels));
        BattleTerrain = &terrain_;
    }
    // Rising `step` levels a row southward from level 10 at the north edge.
    void UseRamp(uint8_t step) {
        std::vector<uint8_t> levels(17 * 17);
        for (uint32_t r = 0; r < 17; ++r)
            for (uint32_t c = 0; c < 17; ++c) levels[r * 17 + c] = static_cast<uint8_t>(10 + step * r);
        UseLevels(levels);
    }
    // Rising `step` levels a column eastward.
    void UseSideSlope(uint8_t step) {
        std::vector<uint8_t> levels(17 * 17);
        for (uint32_t r = 0; r < 17; ++r)
            for (uint32_t c = 0; c < 17; ++c) levels[r * 17 + c] = static_cast<uint8_t>(10 + step * c);
        UseLevels(levels);
    }
    // A plane rising a levels a column and b levels a row.
    void UsePlane(uint8_t a, uint8_t b) {
        std::vector<uint8_t> levels(17 * 17);
        for (uint32_t r = 0; r < 17; ++r)
            for (uint32_t c = 0; c < 17; ++c) levels[r * 17 + c] = static_cast<uint8_t>(10 + a * c + b * r);
        UseLevels(levels);
    }

    // The player's entry for the vehicle, so that it runs no AI and hears
    // its engine; the entry owns nothing.
    void MakePlayer(Vehicle& vehicle) {
        playerEntry_.vehicle = &vehicle;
        PlayerVehicleEntry = &playerEntry_;
    }

    // One frame as the frame loop runs the player's vehicle: the
    // controllers, then the update.
    int32_t Frame(Vehicle& v) {
        v.UpdateDrivePower();
        v.UpdateInstantTurn();
        v.UpdateHullTurn();
        return v.Update();
    }
    void Frames(Vehicle& v, int n) {
        for (int i = 0; i < n; ++i) Frame(v);
    }
    void Commands(Vehicle& v, uint8_t forward, uint8_t back, uint8_t left, uint8_t right) {
        v.forward = forward;
        v.back = back;
        v.left = left;
        v.right = right;
    }

    // The flat ground at 80 as a terrain grid, the battle's terrain, with a
    // new object world standing on it: the world's grid needs the terrain
    // before the world is made.
    void UseFlatWorld() {
        world_.reset();
        grid_ = std::make_unique<TerrainGrid>(nullptr, 0);
        ASSERT_TRUE(battle_support::BuildFlatCore(*grid_, 10));
        BattleTerrain = grid_.get();
        world_ = std::make_unique<ObjectWorld>(grid_.get());
        TheObjectWorld = world_.get();
    }
    // The vehicles, the object world and its terrain grid gone, in that order.
    void FreeWorld() {
        vehicles_.clear();
        world_.reset();
        TheObjectWorld = nullptr;
        grid_.reset();
        BattleTerrain = nullptr;
    }
    // A box model for the object type, from min to max about its origin.
    void InstallObjectModel(ObjectId id, Vector3 min, Vector3 max) { types_.InstallObjectBox(id, min, max); }
    // The object type's damage block alone, with its collision reserve.
    DamageBlock& DefineCollisionReserve(ObjectId id, float reserve) {
        return types_.DefineCollisionReserve(id, reserve);
    }
    // A map object of the type on the flat ground, unturned.
    MapObject& PlaceObject(ObjectId id, float x, float z) {
        MapObject* object = world_->AddMapObject(id, x, kFlatHeight, z, 0.0f, 0.0f);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    std::unique_ptr<TerrainGrid> grid_;  // with UseFlatWorld
    std::unique_ptr<ObjectWorld> world_;
    std::vector<std::unique_ptr<Vehicle>> vehicles_;

private:
    struct NonOwningEntry : VehicleEntry {
        ~NonOwningEntry() { vehicle = nullptr; }
    };
    NonOwningEntry playerEntry_;
};

// The sound system on the manual device with the sample battle bank as the
// battle's, and the camera at the origin.
class BattleAudio : public battle_support::BankAudio {
public:
    void Start() { BankAudio::Start(WriteSoundBank(BattleSounds()).bytes, true); }
};

// What the hull meets in the object world: the fixture tank's models on the
// flat world, with the battle's sounds playing.
class ContactTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        InstallTank();
        UseFlatWorld();
        audio_.Start();
    }
    void TearDown() override {
        audio_.Stop();
        MotionTest::TearDown();
    }

    BattleAudio audio_;
};

// Relative closeness: |actual - expected| <= tolerance * |expected| (or the
// tolerance itself around 0).
inline ::testing::AssertionResult Near(double actual, double expected, double tolerance) {
    const double bound = expected == 0.0 ? tolerance : std::fabs(expected) * tolerance;
    if (std::fabs(actual - expected) <= bound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " (relative) of " << expected;
}

// Each coordinate within the tolerance.
inline ::testing::AssertionResult NearVector(const Vector3& actual, const Vector3& expected, float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                         << tolerance << " of (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

}  // namespace motion_fixtures
