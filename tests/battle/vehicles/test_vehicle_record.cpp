// The vehicle record built from a type: hull numbers, the figures derived
// from the physics set, the model-space boxes, the ground height, the yaw
// sense of the turret, the editor turn, and what the destructor hands back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/pipeline/MatrixMath.h"
#include "vehicle_fixtures.h"

namespace {

using vehicle_fixtures::BattleVehicleTest;
using vehicle_fixtures::NamedNodes;
using VehicleRecord = BattleVehicleTest;

// The float nearest to two pi lies slightly above the true value. The heading tests use it both as
// the amount that a wrap adds or removes and as the exclusive upper bound of a heading.
constexpr float kTwoPi = 6.2831855f;

// The type's models and physics set have to be in place before this call, because the constructor
// reads them. A test that changes them afterwards needs ResetStats or a new vehicle to see the
// effect.
std::unique_ptr<Vehicle> Make(uint32_t type, float x = 100, float y = 0, float z = 200, float heading = 0) {
    return std::make_unique<Vehicle>(type, 0, x, y, z, heading);
}

// Runs a second generator from the fixture's seed beside the one the constructor draws from. The
// sequences match only while each constructor takes exactly one Range(1, 999) draw, so an extra
// draw from the battle generator in construction shows up here as a mismatch.
TEST_F(VehicleRecord, HullNumbersAreTheGeneratorsDrawsFromOneTo999) {
    RandomGenerator same(vehicle_fixtures::kSeed);
    bool someDiffer = false;
    uint32_t previous = 0;
    for (int i = 0; i < 1000; ++i) {
        Vehicle vehicle(0, 0, 0, 0, 0, 0);
        // Hundreds, tens and units, so digits 4, 0, 7 give 407. The first digit needs no check of
        // its own, since a value of 10 or more would push n past 999.
        const uint32_t n = vehicle.hullNumber[0] * 100 + vehicle.hullNumber[1] * 10 + vehicle.hullNumber[2];
        ASSERT_LT(vehicle.hullNumber[1], 10u);
        ASSERT_LT(vehicle.hullNumber[2], 10u);
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, 999u);
        ASSERT_EQ(n, same.Range(1, 999)) << "draw " << i;
        // The first pass is left out because previous starts at 0, which no hull number can equal,
        // and it would count as a difference by itself.
        someDiffer = someDiffer || (i > 0 && n != previous);
        previous = n;
    }
    EXPECT_TRUE(someDiffer);
}

TEST_F(VehicleRecord, ANewVehicleStartsWithTheDefaults) {
    // Three different coordinates and a heading that needs no wrapping, so that a swapped argument
    // shows in the position and home checks below.
    auto v = Make(0, 10, 20, 30, 1.5f);
    EXPECT_EQ(v->state, 0u);
    EXPECT_EQ(v->placementId, -1);
    EXPECT_EQ(v->x, 10);
    EXPECT_EQ(v->z, 30);
    EXPECT_EQ(v->heading, 1.5f);
    // The height passed in is kept here even where the terrain decides the vehicle's y.
    EXPECT_EQ(v->spareHeight, 20);
    EXPECT_EQ(v->health, 100.0f);
    EXPECT_EQ(v->roundsAP, 50);
    EXPECT_EQ(v->roundsHE, 50);
    EXPECT_EQ(v->roundsPH, 50);
    EXPECT_EQ(v->roundsHVAP, 9);
    EXPECT_EQ(v->roundsMG, 9999);
    EXPECT_EQ(v->airStrikes, 5);
    EXPECT_EQ(v->fuel, 50.0f);
    EXPECT_EQ(v->turretSoundChannel, -1);
    EXPECT_EQ(v->engineSoundChannel, -1);
    // The AI's settings and working state.
    EXPECT_EQ(v->ai.owner, v.get());
    EXPECT_EQ(v->ai.messages, nullptr);
    EXPECT_EQ(v->ai.state, AIStateParado);
    EXPECT_EQ(v->answersHelpCalls, 1);
    EXPECT_EQ(v->callsForHelp, 1);
    EXPECT_EQ(v->searchMode, 2);
    EXPECT_EQ(v->chaseMode, 2);
    EXPECT_EQ(v->roamsFree, 1);
    EXPECT_EQ(v->passesPlayer, 1);
    EXPECT_EQ(v->sightingMode, 3);
    EXPECT_EQ(v->leashRadius, 8000);
    EXPECT_EQ(v->transportTotal, 50);
    EXPECT_EQ(v->transportLoad, 20);
    EXPECT_EQ(v->loadingTime, 20.0f);
    EXPECT_EQ(v->sightClass, 2);
    EXPECT_EQ(v->reactionSkill, 1);
    EXPECT_EQ(v->aiShotTimer, 1.0f);
    EXPECT_EQ(v->turretRestored, 1);
    // The home pose is copied from the starting pose.
    EXPECT_EQ(v->homeX, 10);
    EXPECT_EQ(v->homeZ, 30);
    EXPECT_EQ(v->homeHeading, 1.5f);
    ASSERT_NE(v->path, nullptr);
    ASSERT_NE(v->patrolRoute, nullptr);
    EXPECT_EQ(v->path->Count(), 0u);
    EXPECT_EQ(v->patrolRoute->Count(), 0u);
    // No models: no instances.
    EXPECT_EQ(v->detailedModel, nullptr);
    EXPECT_EQ(v->wreckModel, nullptr);
}

// The two edge cases must give 0. Two pi itself is outside the half-open range, and -1e-9 plus two
// pi rounds back to kTwoPi in float, because floats near 6.28 are about 5e-7 apart. A single
// addition would therefore leave the heading on the excluded bound.
TEST_F(VehicleRecord, HeadingsAreBroughtIntoZeroToTwoPi) {
    const struct {
        float given, expected;
    } cases[] = {{1.0f, 1.0f}, {7.0f, 7.0f - kTwoPi}, {-1.0f, kTwoPi - 1.0f}, {kTwoPi, 0.0f}, {-1e-9f, 0.0f}};
    for (const auto& c : cases) {
        auto v = Make(0, 0, 0, 0, c.given);
        EXPECT_NEAR(v->heading, c.expected, 1e-6) << c.given;
        EXPECT_GE(v->heading, 0.0f);
        EXPECT_LT(v->heading, kTwoPi);
    }
}

// --- Stats --------------------------------------------------------------

TEST_F(VehicleRecord, StatsFollowTheTypesPhysicsSet) {
    // A reference into the type table, so the later writes through p change what ResetStats reads
    // for the vehicle already built.
    PhysicsSet& p = GetVehicleType(0).physics;
    p.Masa = 1000;
    p.Rozamiento = 0.002f;
    p.MaxVel = 40;
    p.VelCrucero = 25;
    p.Potencia = 10;
    p.MaximaPendiente = 30 * kDegreesToRadians;
    auto v = Make(0);
    // Friction is 1000 * 0.002 = 2, which leaves 8 of the power of 10. Both speeds carry the same
    // scale, 0.0189444 per unit: 40 gives 0.7578 and 25 gives 0.4736. The drag agrees with 8 /
    // 0.7578² = 13.93, and the slope factor with 8 / 0.5236 = 15.28, where 0.5236 is 30 degrees in
    // radians.
    EXPECT_FLOAT_EQ(v->frictionForce, 2.0f);
    EXPECT_FLOAT_EQ(v->topSpeed, 0.75777775f);
    EXPECT_FLOAT_EQ(v->cruiseSpeed, 0.47361112f);
    EXPECT_FLOAT_EQ(v->dragCoefficient, 13.93177f);
    EXPECT_FLOAT_EQ(v->slopeFactor, 15.278874f);

    // Zero speed and zero slope would both be divisors. The drag then takes the fixed value 10000
    // and the slope factor 0, in place of an infinity.
    p.MaxVel = 0;
    p.MaximaPendiente = 0;
    v->ResetStats();
    EXPECT_EQ(v->dragCoefficient, 10000.0f);
    EXPECT_EQ(v->slopeFactor, 0.0f);
}

// Each set aims at a different way to leave the finite range: zero divisors, products that
// overflow, 1e-30 squared becoming 0, and infinite inputs. With both power and friction infinite,
// their difference would be NaN, which a clamp written with plain comparisons can let through.
TEST_F(VehicleRecord, EveryFigureIsFiniteWhateverTheSet) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float masa, rozamiento, maxVel, potencia, pendiente;
    } cases[] = {
        {"the all-zero set", 0, 0, 0, 0, 0},
        {"huge values", 3e38f, 3e38f, 3e38f, 3e38f, 1e-38f},
        {"a top speed whose square underflows", 1, 1, 1e-30f, 5, 1},
        {"infinite power", 1, 1, 40, inf, 0.5f},
        {"infinite friction", inf, 1, 40, inf, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsSet& p = GetVehicleType(0).physics;
        // Clears the fields that the cases do not set, so nothing carries over from the case
        // before.
        p = PhysicsSet{};
        p.Masa = c.masa;
        p.Rozamiento = c.rozamiento;
        p.MaxVel = c.maxVel;
        p.VelCrucero = c.maxVel;
        p.Potencia = c.potencia;
        p.MaximaPendiente = c.pendiente;
        auto v = Make(0);
        for (float figure : {v->frictionForce, v->topSpeed, v->cruiseSpeed, v->dragCoefficient, v->slopeFactor})
            EXPECT_TRUE(std::isfinite(figure)) << figure;
    }
}

TEST_F(VehicleRecord, DustStatesHoldOnePerDustNodeStartingAtKindSix) {
    // Installed before the vehicle is made, since the per-node vectors take their sizes from the
    // type's dust nodes at construction. The generated type has two on each side.
    InstallGeneratedType(0);
    auto v = Make(0);
    EXPECT_EQ(v->leftDustState, (std::vector<uint8_t>{6, 6}));
    EXPECT_EQ(v->rightDustState, (std::vector<uint8_t>{6, 6}));
    EXPECT_EQ(v->leftTrackOffsets.size(), 2u);
    EXPECT_EQ(v->rightTrackOffsets.size(), 2u);
}

// --- Boxes --------------------------------------------------------------

// A hull with a turret at (0, 50, 0) and a gun base at (0, 15, -60) in the
// turret; every mesh is a box in its node's own frame.
Model3dbDescription BoxedTurretModel(bool withGunBase, bool withTurret = true) {
    // Elements 12 to 14 of a local matrix hold the translation. In model space the turret spans y
    // 50 to 80, and in the turret's frame the gun base spans z -160 to -60. Without withTurret the
    // same mesh is named "cupola", so the geometry stays but no node is recognised as the turret.
    Model3dbDescription d;
    d.materials.push_back(MakePlainMaterial("plain"));
    d.root = MakeBoxNode("root", {-100, 0, -200}, {100, 50, 200});
    Model3dbNode turret = MakeBoxNode(withTurret ? "torreta" : "cupola", {-40, 0, -60}, {40, 30, 60});
    turret.local.m[13] = 50;
    Model3dbNode gunBase = MakeBoxNode("canyonbase", {-5, -5, -100}, {5, 5, 0});
    gunBase.local.m[13] = 15;
    gunBase.local.m[14] = -60;
    // push_back copies the node, so the gun base must be complete before it joins the turret, and
    // the turret before it joins the root.
    if (withGunBase) turret.children.push_back(gunBase);
    d.root.children.push_back(turret);
    return d;
}

void ExpectBox(const OrientedBox& box, Vector3 centre, Vector3 half) {
    EXPECT_FLOAT_EQ(box.centre.x, centre.x);
    EXPECT_FLOAT_EQ(box.centre.y, centre.y);
    EXPECT_FLOAT_EQ(box.centre.z, centre.z);
    EXPECT_FLOAT_EQ(box.half_size[0], half.x);
    EXPECT_FLOAT_EQ(box.half_size[1], half.y);
    EXPECT_FLOAT_EQ(box.half_size[2], half.z);
    // A zero box is compared by centre and size only. For the others, a 1 on the diagonal is
    // enough to show that a unit axis lies along the model's own axis.
    if (half.x != 0.0f) {
        EXPECT_EQ(box.axis[0].x, 1.0f);
        EXPECT_EQ(box.axis[1].y, 1.0f);
        EXPECT_EQ(box.axis[2].z, 1.0f);
    }
}

TEST_F(VehicleRecord, BoxesOfAKnownModel) {
    InstallModels(0, Own(BoxedTurretModel(true)));
    auto v = Make(0);
    EXPECT_FLOAT_EQ(v->modelBounds.min_z, -200);
    // The turret's offset of 50 plus its height of 30.
    EXPECT_FLOAT_EQ(v->modelBounds.max_y, 80);
    // Only the hull mesh counts here: y 0 to 50 gives centre 25 and half size 25. The turret above
    // it has boxes of its own.
    ExpectBox(v->hullBox, {0, 25, 0}, {100, 25, 200});
    // The turret's boxes in its own frame: with the barrel reaching to
    // z = -160, and without it.
    ExpectBox(v->turretGunBox, {0, 15, -50}, {40, 15, 110});
    ExpectBox(v->turretBox, {0, 15, 0}, {40, 15, 60});
    // The flat form starts with the centre and ends with the half sizes, which leaves the nine
    // floats between them for the three axes.
    float hull[15];
    v->GetHullBox(hull);
    EXPECT_EQ(hull[0], v->hullBox.centre.x);
    EXPECT_EQ(hull[1], 25.0f);
    EXPECT_EQ(hull[14], 200.0f);
}

TEST_F(VehicleRecord, WithoutAGunBaseTheTurretBoxIsTheTurretGunBox) {
    InstallModels(0, Own(BoxedTurretModel(false)));
    auto v = Make(0);
    ExpectBox(v->turretBox, {0, 15, 0}, {40, 15, 60});
    ExpectBox(v->turretGunBox, {0, 15, 0}, {40, 15, 60});
}

TEST_F(VehicleRecord, WithoutATurretTheHullBoxCoversTheWholeModel) {
    InstallModels(0, Own(BoxedTurretModel(true, false)));
    auto v = Make(0);
    // With no turret to set apart, the box also takes in the upper mesh: y 0 to 80 gives centre 40
    // and half size 40.
    ExpectBox(v->hullBox, {0, 40, 0}, {100, 40, 200});
    ExpectBox(v->turretBox, {0, 0, 0}, {0, 0, 0});
    ExpectBox(v->turretGunBox, {0, 0, 0}, {0, 0, 0});
}

// The world matrix is shared state. Building the boxes must neither read the caller's rotation and
// shift into them nor leave the matrix changed, hence the exact comparison at the end.
TEST_F(VehicleRecord, BoxesDoNotDependOnTheWorldMatrix) {
    InstallModels(0, Own(BoxedTurretModel(true)));
    Matrix4 world;
    SetIdentityMatrix(world);
    RotateMatrixY(world, 1.1f);
    world.m[12] = 5000;
    SetWorldMatrix(world);
    auto v = Make(0);
    ExpectBox(v->hullBox, {0, 25, 0}, {100, 25, 200});
    ExpectBox(v->turretGunBox, {0, 15, -50}, {40, 15, 110});
    Matrix4 after;
    GetWorldMatrix(after);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after.m[k], world.m[k]);
}

TEST_F(VehicleRecord, AnEmptyModelGivesZeroBoxes) {
    auto empty = std::make_unique<Model>();
    InstallModels(0, empty.get());
    auto v = Make(0);
    ExpectBox(v->hullBox, {0, 0, 0}, {0, 0, 0});
    ExpectBox(v->turretBox, {0, 0, 0}, {0, 0, 0});
    // A model without meshes must report zero bounds, not the inverted extremes that a minimum and
    // maximum search usually starts from.
    EXPECT_EQ(v->modelBounds.min_x, 0.0f);
    EXPECT_EQ(v->modelBounds.max_z, 0.0f);
    ASSERT_NE(v->detailedModel, nullptr);
    EXPECT_EQ(v->detailedModel->root, nullptr);
    // The model belongs to this test, so the vehicle that uses it goes first, and the type table
    // then drops its pointer before the model is freed at the end of the scope.
    v.reset();
    TheTypeModels.vehicles[0] = TypeModelSet{};
}

TEST_F(VehicleRecord, ATypeWithoutAWreckModelHasNoWreckInstance) {
    // One installed model is enough for both the detailed and the low-detail instance, while the
    // wreck gets no substitute and users of wreckModel must expect null.
    InstallModels(0, Own(BoxedTurretModel(true)));
    auto v = Make(0);
    EXPECT_NE(v->detailedModel, nullptr);
    EXPECT_NE(v->lowDetailModel, nullptr);
    EXPECT_EQ(v->wreckModel, nullptr);
}

// --- Height -------------------------------------------------------------

TEST_F(VehicleRecord, GroundVehiclesStandOnTheTerrainAndAircraftKeepTheirHeight) {
    UseFlatTerrain(10);
    const float ground = BattleTerrainHeight(1000, 1000);
    ASSERT_GT(ground, 0.0f);
    // The class is read during construction, so it is set before the aircraft is made. Both
    // vehicles are given a height of 3000, far from the ground, to tell the two rules apart.
    GetVehicleType(34).physics.Vehiculo = VehicleClassAircraft;
    auto aircraft = Make(34, 1000, 3000, 1000);
    EXPECT_EQ(aircraft->y, 3000.0f);
    auto tank = Make(0, 1000, 3000, 1000);
    EXPECT_EQ(tank->y, ground);
    EXPECT_EQ(tank->spareHeight, 3000.0f);
    BattleTerrain = nullptr;
    EXPECT_EQ(Make(0, 1000, 3000, 1000)->y, 0.0f) << "no terrain: height 0";
}

// --- Accessors and the yaw sense ----------------------------------------

TEST_F(VehicleRecord, TheCannonFiresWhereTheDrawnBarrelPoints) {
    InstallGeneratedType(0);
    const float kQuarter = 1.5707964f;
    const struct {
        float heading, turret;
    } cases[] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {1.0f, -0.7f}, {2.0f, kQuarter}, {4.0f, -kQuarter}, {5.5f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " turret " << c.turret);
        auto v = Make(0, 300, 0, -400, c.heading);
        // Orientation and heading are separate fields. The matrix is rebuilt here by hand so that
        // both describe the same direction.
        SetIdentityMatrix(v->orientation);
        RotateMatrixY(v->orientation, v->heading);
        v->turretAngle = c.turret;
        // The angle field and the drawn node are set together, as the test is about the two
        // agreeing.
        PoseYawNode(v->detailedModel, GetVehicleType(0).nodes.turret, v->turretAngle);
        Vector3 position, direction;
        v->GetCannonPose(position, direction);
        // Forward is -z, and a positive turret angle turns against the heading. Heading 1.0 with
        // turret -0.7 gives bearing 1.7, so the direction is about (-0.99, 0, 0.13).
        const float bearing = c.heading - c.turret;
        EXPECT_NEAR(direction.x, -std::sin(bearing), 1e-5);
        EXPECT_NEAR(direction.y, 0.0f, 1e-5);
        EXPECT_NEAR(direction.z, -std::cos(bearing), 1e-5);
        // The muzzle lies ahead of the turret along that bearing.
        Matrix4 turret;
        v->GetTurretMatrix(turret);
        // The dot product with the firing direction measures how far the muzzle lies in front of
        // the turret's origin. A barrel drawn the opposite way would give a negative number.
        const float ahead = (position.x - turret.m[12]) * direction.x + (position.z - turret.m[14]) * direction.z;
        EXPECT_GT(ahead, 50.0f);
    }
}

TEST_F(VehicleRecord, PosesRestoreTheRestMatrixFirst) {
    InstallGeneratedType(0);
    auto v = Make(0);
    const int32_t turret = GetVehicleType(0).nodes.turret;
    const Matrix4 rest = v->detailedModel->nodes[turret]->local_matrix;
    PoseYawNode(v->detailedModel, turret, 0.4f);
    // Posing twice by the same angle must leave 0.4, not 0.8, because each call starts again from
    // the rest matrix.
    PoseYawNode(v->detailedModel, turret, 0.4f);
    Matrix4 expected = rest;
    // The node turns by the negative angle, the same sense that makes the bearing heading minus
    // turret angle.
    RotateMatrixY(expected, -0.4f);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(v->detailedModel->nodes[turret]->local_matrix.m[k], expected.m[k]);
    PoseYawNode(v->detailedModel, turret, 0.0f);
    // Compared exactly, since angle 0 has to bring back the rest matrix without any rounding drift
    // from the poses before it.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(v->detailedModel->nodes[turret]->local_matrix.m[k], rest.m[k]);
    // Out of range or without an instance: nothing.
    PoseYawNode(v->detailedModel, 100000, 1.0f);
    PoseYawNode(nullptr, turret, 1.0f);
    PosePitchNode(v->detailedModel, -1, 1.0f);
}

TEST_F(VehicleRecord, WithoutAGunThePoseIsThePositionAndForward) {
    // No model is installed, so there are no gun or turret nodes to read. The cannon pose falls
    // back to the vehicle's position and forward direction, and the turret matrix to the world
    // matrix.
    auto v = Make(0, 10, 0, 20);
    SetIdentityMatrix(v->orientation);
    RotateMatrixY(v->orientation, 1.0f);
    Vector3 position, direction;
    v->GetCannonPose(position, direction);
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_EQ(position.z, 20.0f);
    EXPECT_NEAR(direction.x, -std::sin(1.0f), 1e-6);
    EXPECT_NEAR(direction.z, -std::cos(1.0f), 1e-6);
    Matrix4 world, turret;
    v->GetWorldMatrix(world);
    v->GetTurretMatrix(turret);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(turret.m[k], world.m[k]);
    EXPECT_EQ(world.m[12], 10.0f);
    EXPECT_EQ(world.m[15], 1.0f);
}

TEST_F(VehicleRecord, RestNodeMatricesPlaceTheModelsNodesByTheVehicle) {
    InstallGeneratedType(0);
    auto v = Make(0, 1000, 0, 2000);
    const int32_t dust = GetVehicleType(0).nodes.leftDust.nodes[0];
    Matrix4 m;
    v->GetRestNodeMatrix(dust, m);
    // Dust points stand 2 above the ground, behind the track, with row 1 up.
    EXPECT_NEAR(m.m[13], 2.0f, 1e-4);
    // At heading 0 the vehicle faces -z, so behind it means a z greater than its own 2000.
    EXPECT_GT(m.m[14], 2000.0f);
    EXPECT_GT(m.m[12], 1000.0f) << "the left side is +x";
    EXPECT_NEAR(m.m[5], 1.0f, 1e-6);
}

// --- The editor turn ----------------------------------------------------

TEST_F(VehicleRecord, TheEditorTurnsByFrameTimeAndStep) {
    const struct {
        int32_t step;
        // The size has two levels, a factor of ten apart: 2 turns fast and 1 slowly, -1 slowly the
        // other way. Steps below -1 turn fast the other way, and so does 0, which does not mean
        // standing still.
        float change;
    } cases[] = {{2, 0.017f}, {1, 0.0017f}, {-1, -0.0017f}, {-5, -0.017f}, {0, -0.017f}};
    for (const auto& c : cases) {
        auto v = Make(0, 0, 0, 0, 1.0f);
        v->RotateHeading(c.step);
        EXPECT_NEAR(v->heading - 1.0f, c.change, 1e-6) << "step " << c.step;
    }
    auto v = Make(0, 0, 0, 0, 6.28f);
    v->RotateHeading(2);
    // 6.297 passes two pi and wraps to about 0.0138. In the other direction below, -0.016 wraps to
    // about 6.2672.
    EXPECT_NEAR(v->heading, 6.28f + 0.017f - kTwoPi, 1e-5);
    v->heading = 0.001f;
    v->RotateHeading(-3);
    EXPECT_NEAR(v->heading, 0.001f - 0.017f + kTwoPi, 1e-5);
}

// --- Emitter slots and the destructor -------------------------------------

TEST_F(VehicleRecord, EveryDustAndExhaustNodeHasASlot) {
    InstallGeneratedType(0);
    auto v = Make(0);
    EXPECT_EQ(v->leftDustEmitters.size(), 2u);
    EXPECT_EQ(v->rightDustEmitters.size(), 2u);
    EXPECT_EQ(v->exhaustEmitters.size(), 2u);
    InstallGeneratedType(31);  // a field gun: no dust, no exhaust
    auto gun = Make(31);
    EXPECT_TRUE(gun->leftDustEmitters.empty());
    EXPECT_TRUE(gun->exhaustEmitters.empty());
}

TEST_F(VehicleRecord, EachSlotOwnsTheEmitterMadeForItsNode) {
    InstallGeneratedType(0);
    auto v = Make(0);
    ASSERT_EQ(TheActiveEffects.count, 6u);
    for (std::vector<Effect*>* slots : {&v->leftDustEmitters, &v->rightDustEmitters, &v->exhaustEmitters}) {
        // Taken by reference, because the emitter stores the address of the vector element itself.
        // Resizing one of these vectors while its emitters live would leave their ownerSlot
        // pointing at freed memory.
        for (Effect*& slot : *slots) {
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->ownerSlot, &slot);
            EXPECT_EQ(slot->autoDelete, 1);
        }
    }
    // Without definitions the emitters end at their first update, and the
    // list's deletion empties the slots.
    UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 0u);
    for (Effect* slot : v->leftDustEmitters) EXPECT_EQ(slot, nullptr);
    for (Effect* slot : v->exhaustEmitters) EXPECT_EQ(slot, nullptr);
}

TEST_F(VehicleRecord, TheDestructorHandsEveryEmitterBackToDieOut) {
    InstallGeneratedType(0);
    auto v = Make(0);
    std::vector<ParticleEmitter*> emitters;
    for (std::vector<Effect*>* slots : {&v->leftDustEmitters, &v->rightDustEmitters, &v->exhaustEmitters}) {
        for (Effect* slot : *slots) {
            ASSERT_NE(slot, nullptr);
            emitters.push_back(static_cast<ParticleEmitter*>(slot));
            // Cleared so that the 1 found after the destructor can only have been set by it.
            emitters.back()->autoDelete = 0;  // as if the frame update kept it
        }
    }
    ASSERT_EQ(emitters.size(), 6u);
    // A stack object, so the chain may only mark it for ending and must not delete it. It outlives
    // the vehicle, which lets the test read it afterwards.
    ParticleEmitter attached;
    v->attachedEffects = EmitterChain::Push(v->attachedEffects, &attached, {}, {}, 0);
    ASSERT_EQ(attached.autoDelete, 0);
    // Routes and messages are the vehicle's to free.
    v->patrolRoute->Append(1, 2);
    v->patrolRoute->Append(3, 4);
    // Two linked messages, so the destructor has to follow next and not free just the head.
    v->ai.messages = new AIMessage;
    v->ai.messages->next = new AIMessage;

    // The pointers gathered above stay valid after this, since the active effects list deletes the
    // emitters and not the vehicle. Their ownerSlot must be null by now, because the vectors
    // holding the slots are gone and the list would otherwise write into them.
    v.reset();
    for (ParticleEmitter* emitter : emitters) {
        EXPECT_EQ(emitter->stopped, 1);
        EXPECT_EQ(emitter->emissionFactor, 0.0f);
        EXPECT_EQ(emitter->autoDelete, 1);
        EXPECT_EQ(emitter->ownerSlot, nullptr);
    }
    EXPECT_EQ(attached.autoDelete, 1);
    EXPECT_EQ(attached.emissionFactor, 0.0f);
    // The list deletes them once they end, writing to no freed slot.
    UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

// ResetStats does more than recompute the figures: it also empties the effect chain and tells each
// attached emitter to end. Code that calls it on a vehicle in use loses its attached effects.
TEST_F(VehicleRecord, ResettingTheStatsStopsTheAttachedEffects) {
    auto v = Make(0);
    ParticleEmitter smoke;
    v->attachedEffects = EmitterChain::Push(v->attachedEffects, &smoke, {}, {}, 1);
    v->ResetStats();
    EXPECT_EQ(v->attachedEffects, nullptr);
    EXPECT_EQ(smoke.autoDelete, 1);
    EXPECT_EQ(smoke.emissionFactor, 0.0f);
}

TEST_F(VehicleRecord, RunTimeTypesOutsideTheTableFallBackToTheFirst) {
    // The stored type becomes 0 as well, so later lookups by v->type stay inside the table.
    auto v = Make(45);
    EXPECT_EQ(v->type, 0u);
}

}  // namespace
