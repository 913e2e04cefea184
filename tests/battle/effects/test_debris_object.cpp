// Debris objects: the pieces from a destroyed model's "cacho" node, their
// speeds and spins, the fall, the end, and spawning by type.
#include <memory>

#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "effects_test_support.h"
#include "engine/models/model_fixtures.h"

namespace effects_tests {
namespace {

// A model whose "cacho" node (under the root, itself moved up by 5) holds
// pieces at the given places.
std::unique_ptr<Model> DebrisModel(const std::vector<Vector3>& pieces, bool withCacho = true) {
    Model3dbDescription description;
    description.materials.emplace_back();
    description.root = MakeBoxNode("root", {-1, -1, -1}, {1, 1, 1});
    // Without "cacho" the same node is called "fijo": the tree keeps its shape and only the lookup
    // by name fails.
    Model3dbNode cacho = MakeBoxNode(withCacho ? "cacho" : "fijo", {-1, -1, -1}, {1, 1, 1});
    // This offset adds to every piece's own: one asked for at (10, 0, 0) ends at (10, 5, 0) in the
    // model. The distances expected in the tests include these 5 units.
    cacho.local = Translation(0.0f, 5.0f, 0.0f);
    for (size_t i = 0; i < pieces.size(); ++i) {
        Model3dbNode piece = MakeBoxNode("pieza" + std::to_string(i), {-1, -1, -1}, {1, 1, 1});
        piece.local = Translation(pieces[i].x, pieces[i].y, pieces[i].z);
        cacho.children.push_back(std::move(piece));
    }
    description.root.children.push_back(std::move(cacho));
    int result = 0;
    auto model = ReadModelDescription(description, &result);
    // An EXPECT, since ASSERT returns without a value and can't be used in a function that returns
    // a model.
    EXPECT_EQ(result, 1);
    return model;
}

class DebrisObjectTest : public EffectsTest {
protected:
    // A debris object of the physics, built from the model's "cacho".
    std::unique_ptr<DebrisObject> Build(Model* model, const DebrisPhysics& physics, Vector3 direction, float energy,
                                        Vector3 centre, const Matrix4& placement) {
        auto debris = std::make_unique<DebrisObject>();
        // The physics must be in place before Build, which draws the speeds and spins from it. It
        // is assigned by value, so a test may change its own copy afterwards for the next object.
        debris->physics = physics;
        debris->Build(model, model->FindNode("cacho"), direction, energy, centre, placement);
        // The object is not in the effect list, so the test calls Update itself. Its pieces point
        // to nodes of the model, which has to outlive it.
        return debris;
    }
};

TEST_F(DebrisObjectTest, PiecesFlyFromTheCentreWithTheirSpins) {
    auto model = DebrisModel({{10, 0, 0}, {0, 20, 0}, {0, 0, 30}});
    DebrisPhysics physics;
    physics.velocitatRotacio[0] = 0.1f;
    physics.velocitatRotacio[1] = 0.2f;
    physics.velocitatRotacio[2] = 0.3f;
    const Matrix4 placement = Translation(1000.0f, 0.0f, 0.0f);
    const Vector3 centre{1000.0f, 0.0f, 0.0f};
    // The direction has length 3 on purpose. The expected values below start from a y of 1, so
    // they match only if Build brings it to unit length before adding the spread.
    auto debris = Build(model.get(), physics, {0.0f, 3.0f, 0.0f}, 5000.0f, centre, placement);
    ASSERT_EQ(debris->pieceCount, 3);

    // Starts from the seed that SetUp gave the real generator, so it follows Build draw by draw.
    // Each piece takes six: three for the direction, then three for the spin. An extra draw
    // anywhere before or between them would shift all later values.
    HandRandom random(kSeed);
    const Vector3 places[3] = {{1010, 5, 0}, {1000, 25, 0}, {1000, 5, 30}};
    for (int i = 0; i < 3; ++i) {
        const DebrisPiece& piece = debris->pieces[i];
        EXPECT_EQ(piece.matrix.m[12], places[i].x) << i;
        EXPECT_EQ(piece.matrix.m[13], places[i].y);
        EXPECT_EQ(piece.matrix.m[14], places[i].z);
        EXPECT_EQ(std::string(piece.node->GetName()), "pieza" + std::to_string(i));
        // Separate declarators are evaluated from left to right, which fixes the order of the
        // draws as x, y, z.
        const float rx = random.Next01(), ry = random.Next01(), rz = random.Next01();
        // The spread moves each component by at most 0.2 either way: a draw of 0 gives -0.2, a
        // draw of 1 gives +0.2. The sum is brought back to unit length below, so the spread turns
        // the piece without changing its speed.
        const double hx = 0.4 * (rx - 0.5f), hy = 1.0 + 0.4f * (ry - 0.5f), hz = 0.4 * (rz - 0.5f);
        const double length = std::sqrt(hx * hx + hy * hy + hz * hz);
        const double dx = places[i].x - centre.x, dy = places[i].y - centre.y, dz = places[i].z - centre.z;
        // Speed falls in a straight line with the distance from the centre and reaches 0 at 1000.
        // The first piece is off by (10, 5, 0), a distance of 11.18, which gives (1 - 0.01118) *
        // 5000 / 100 = 49.44.
        const double speed = (1.0 - std::sqrt(dx * dx + dy * dy + dz * dz) / 1000.0) * 5000.0 / 100.0;
        EXPECT_NEAR(piece.velocity.x, hx / length * speed, 1e-3) << i;
        EXPECT_NEAR(piece.velocity.y, hy / length * speed, 1e-3) << i;
        EXPECT_NEAR(piece.velocity.z, hz / length * speed, 1e-3) << i;
        for (int axis = 0; axis < 3; ++axis) {
            // Spins are spread evenly between minus and plus the axis's limit: on the first axis a
            // draw of 0 gives -0.1 and a draw of 1 gives 0.1.
            EXPECT_FLOAT_EQ(piece.spin[axis], (2.0f * random.Next01() - 1.0f) * physics.velocitatRotacio[axis]);
        }
    }
}

TEST_F(DebrisObjectTest, APieceAtTheReachOfTheBlastGetsNoSpeed) {
    // With the node's 5 units the pieces stand at 1000, exactly the reach, and at 2005. For the
    // second the formula alone would give (1 - 2.005) * 50 = -50.25, a flight towards the centre,
    // so it has to be cut at 0.
    auto model = DebrisModel({{0, 995, 0}, {0, 2000, 0}});
    DebrisPhysics physics;
    auto debris = Build(model.get(), physics, {0, 1, 0}, 5000.0f, {0, 0, 0}, IdentityMatrix());
    ASSERT_EQ(debris->pieceCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(debris->pieces[i].velocity.x, 0.0f);
        EXPECT_EQ(debris->pieces[i].velocity.y, 0.0f);
        EXPECT_EQ(debris->pieces[i].velocity.z, 0.0f);
    }
    // No mass, no reach or no direction: no speed, and no NaN.
    for (auto change : {+[](DebrisPhysics& p) { p.masaTotal = 0.0f; },
                        +[](DebrisPhysics& p) { p.radiEnergia = 0.0f; }}) {
        // The piece is 895 from the centre here, inside the default reach, so the missing speed
        // comes from the changed field and not from the distance.
        DebrisPhysics odd;
        change(odd);
        auto still = Build(model.get(), odd, {0, 1, 0}, 5000.0f, {0, 900, 0}, IdentityMatrix());
        EXPECT_EQ(still->pieces[0].velocity.y, 0.0f);
    }
    // With neither spread nor direction the vector to normalise has length 0, and dividing by it
    // would give NaN.
    DebrisPhysics noSpread;
    noSpread.expansiva = 0.0f;
    auto nowhere = Build(model.get(), noSpread, {0, 0, 0}, 5000.0f, {0, 900, 0}, IdentityMatrix());
    EXPECT_TRUE(Finite(nowhere->pieces[0].velocity));
    EXPECT_EQ(nowhere->pieces[0].velocity.y, 0.0f);
}

TEST_F(DebrisObjectTest, TheFallMatchesTheClosedFormAndFrictionSlowsIt) {
    auto model = DebrisModel({{0, 0, 0}});
    DebrisPhysics physics;
    // No spread, so the piece flies straight up and its speed can be written down: 0.995 * 400 =
    // 398.
    physics.expansiva = 0.0f;
    physics.tempsTotal = 0.0f;
    for (int i = 0; i < 3; ++i) physics.velocitatRotacio[i] = 0.0f;
    auto debris = Build(model.get(), physics, {0, 1, 0}, 40000.0f, {0, 0, 0}, IdentityMatrix());
    const float v0 = debris->pieces[0].velocity.y;
    ASSERT_NEAR(v0, (1.0f - 5.0f / 1000.0f) * 400.0f, 1e-3);
    for (int n = 1; n <= 100; ++n) {
        ASSERT_EQ(debris->Update(), 1);
        const double t = n * 0.02;
        // After one frame 5 + 7.96 - 0.1364 = 12.8236. The tolerance holds only if each step
        // includes the half t squared term: adding the new speed times the frame time would be
        // 13.64 off after 100 frames.
        EXPECT_NEAR(debris->pieces[0].matrix.m[13], 5.0 + v0 * t + 0.5 * -682.0 * t * t, 1e-2) << n;
        EXPECT_NEAR(debris->pieces[0].velocity.y, v0 - 682.0 * t, 1e-3) << n;
    }
    physics.coeficientFriccio = 0.5f;
    physics.gravetat = 0.0f;
    auto slowed = Build(model.get(), physics, {0, 1, 0}, 40000.0f, {0, 0, 0}, IdentityMatrix());
    slowed->Update();
    // Gravity is off, so friction acts alone: 398 - 0.5 * 398 * 0.02 = 394.02 after one frame.
    EXPECT_FLOAT_EQ(slowed->pieces[0].velocity.y, v0 - 0.5f * v0 * 0.02f);
}

TEST_F(DebrisObjectTest, TheObjectEndsAfterItsTime) {
    auto model = DebrisModel({{0, 0, 0}});
    DebrisPhysics physics;
    physics.tempsTotal = 100.0f;
    auto debris = Build(model.get(), physics, {0, 1, 0}, 100.0f, {0, 0, 0}, IdentityMatrix());
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(debris->Update(), 1) << frame;  // 100 ms is not past
    // The sixth frame brings the age to 120 ms, the first value above 100.
    EXPECT_EQ(debris->Update(), 0);
    // A time of 0 runs until the restart.
    physics.tempsTotal = 0.0f;
    auto lasting = Build(model.get(), physics, {0, 1, 0}, 100.0f, {0, 0, 0}, IdentityMatrix());
    for (int frame = 0; frame < 500; ++frame) ASSERT_EQ(lasting->Update(), 1);
}

TEST_F(DebrisObjectTest, WithoutCachoThereAreNoPiecesAndItEndsAtOnce) {
    auto model = DebrisModel({{0, 0, 0}}, false);
    ASSERT_EQ(model->FindNode("cacho"), -1);
    DebrisPhysics physics;
    auto debris = Build(model.get(), physics, {0, 1, 0}, 100.0f, {0, 0, 0}, IdentityMatrix());
    EXPECT_EQ(debris->pieceCount, 0);
    EXPECT_EQ(debris->Update(), 0);
    // Nor with an index beyond the model's nodes.
    debris->Build(model.get(), 1000, {0, 1, 0}, 100.0f, {}, IdentityMatrix());
    EXPECT_EQ(debris->pieceCount, 0);
}

TEST_F(DebrisObjectTest, AtMostAHundredPieces) {
    std::vector<Vector3> places(120, Vector3{0, 0, 0});
    auto model = DebrisModel(places);
    DebrisPhysics physics;
    auto debris = Build(model.get(), physics, {0, 1, 0}, 100.0f, {0, 0, 0}, IdentityMatrix());
    EXPECT_EQ(debris->pieceCount, kMaxDebrisPieces);
    // The first hundred children are kept in their order and the other twenty are left out, so the
    // last slot holds "pieza99".
    EXPECT_EQ(std::string(debris->pieces[99].node->GetName()), "pieza99");
}

TEST_F(DebrisObjectTest, PiecesAreDrawnUnderTheirOwnMatrixAndTheWorldIsKept) {
    auto model = DebrisModel({{0, 0, 0}, {50, 0, 0}});
    model->opacity = 128;  // every face group goes through the draw queue
    DebrisPhysics physics;
    auto debris = Build(model.get(), physics, {0, 1, 0}, 1000.0f, {0, 0, 0}, Translation(0, 0, 500));
    ASSERT_EQ(debris->Update(), 1);
    std::vector<const QueuedFaceGroup*> groups;
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        if (auto* group = dynamic_cast<const QueuedFaceGroup*>(TheDrawQueue.entries[i].item)) groups.push_back(group);
    }
    ASSERT_EQ(groups.size(), 2u);
    // One group for each piece, queued in the order of the pieces. The matrices differ by 50 in x,
    // so a world matrix shared by both would fail here.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(MatricesEqual(groups[i]->world, debris->pieces[i].matrix)) << i;
    Matrix4 world;
    GetWorldMatrix(world);
    // Update changes the world matrix for each piece and must put back the identity set by
    // ResetCamera, or whatever is drawn next would be placed by the last piece.
    EXPECT_TRUE(MatricesEqual(world, IdentityMatrix()));
}

using DebrisSpawnTest = DebrisObjectTest;

TEST_F(DebrisSpawnTest, WithoutAModelOrADefinitionNothingIsLeft) {
    auto model = DebrisModel({{0, 0, 0}});
    const uint32_t farmhouse = 12;
    // No destroyed model.
    ASSERT_EQ(LoadDebrisText("clase farmhouse_02{Temps_Total=40;}"), 0);
    // The definition for this type is loaded, so the null can only come from the missing model.
    // The next type turns this round, with a model and no definition.
    EXPECT_EQ(SpawnObjectDebris(farmhouse, {}, {0, 1, 0}, 100.0f, IdentityMatrix(), nullptr, nullptr), nullptr);
    EXPECT_EQ(TheActiveEffects.count, 0u);
    // A model but no definition.
    TheTypeModels.objects[farmhouse + 1].destroyed = model.get();
    TheTypeModels.objects[farmhouse + 1].cachoNode = model->FindNode("cacho");
    EXPECT_EQ(SpawnObjectDebris(farmhouse + 1, {}, {0, 1, 0}, 100.0f, IdentityMatrix(), nullptr, nullptr), nullptr);
    EXPECT_EQ(TheActiveEffects.count, 0u);
    // Out of range.
    EXPECT_EQ(SpawnObjectDebris(kMapObjectTypeCount, {}, {0, 1, 0}, 1, IdentityMatrix(), nullptr, nullptr), nullptr);
    EXPECT_EQ(SpawnVehicleDebris(kVehicleTypeCount, {}, {0, 1, 0}, 1, IdentityMatrix(), nullptr, nullptr), nullptr);
}

TEST_F(DebrisSpawnTest, ObjectsAndVehiclesBreakByTheirDefinitions) {
    auto model = DebrisModel({{0, 0, 0}, {1, 0, 0}});
    ASSERT_EQ(LoadDebrisText("clase Farmhouse_02{Temps_Total=40;Masa_Total=7;} clase sherman{Temps_Total=1000;}"), 0);
    TheTypeModels.objects[12].destroyed = model.get();
    TheTypeModels.objects[12].cachoNode = model->FindNode("cacho");
    TheTypeModels.vehicles[0].destroyed = model.get();
    TheTypeModels.vehicles[0].cachoNode = model->FindNode("cacho");
    Effect* slot = nullptr;
    DebrisObject* house = SpawnObjectDebris(12, {0, 0, 0}, {0, 1, 0}, 100.0f, IdentityMatrix(), &slot, nullptr);
    ASSERT_NE(house, nullptr);
    // The test fills the slot itself. It starts as null, so without this the check after the
    // house's end would pass even if nothing had cleared it.
    slot = house;
    EXPECT_EQ(house->kind, EffectKindDebris);
    EXPECT_EQ(house->physics.masaTotal, 7.0f);
    EXPECT_EQ(house->pieceCount, 2);
    DebrisObject* tank = SpawnVehicleDebris(0, {0, 0, 0}, {0, 1, 0}, 100.0f, IdentityMatrix(), nullptr, nullptr);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->physics.tempsTotal, 1000.0f);
    EXPECT_EQ(TheActiveEffects.count, 2u);
    // 40 ms is past after three frames; the house's slot hears of it.
    for (int frame = 0; frame < 3; ++frame) UpdateActiveEffects(0);
    EXPECT_EQ(slot, nullptr);
    // Only the tank is left: its 1000 ms are far from over at 60.
    EXPECT_EQ(TheActiveEffects.count, 1u);
    // Debris moves on while paused.
    const float y = tank->pieces[0].matrix.m[13];
    UpdateActiveEffects(1);
    EXPECT_NE(tank->pieces[0].matrix.m[13], y);
}

}  // namespace
}  // namespace effects_tests
