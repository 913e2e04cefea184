// Binding the named parts of the vehicle models: numbered families counted
// to the first gap, single nodes and materials, the has-gun and
// has-machine-gun bytes, the wheels' spin and the tracks' scroll factors,
// the wreck's four nodes and the map objects' smoke points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/pipeline/MatrixMath.h"
#include "vehicle_fixtures.h"

namespace {

using vehicle_fixtures::BattleVehicleTest;
using vehicle_fixtures::NamedNodes;
using VehicleBindings = BattleVehicleTest;

// One row gives the names a generated model is built from and what the binding must then report:
// five family counts and three flags held as 0 or 1. Families without a column here, such as the
// right dust and the tracks, are not checked by this table.
struct FamilyCase {
    const char* what;
    std::vector<std::string> nodes;
    std::vector<std::string> materials;
    uint32_t leftWheels, rightWheels, leftDust, exhausts, leftLights;
    uint8_t hasGun, hasMachineGun, hasDigits;
};

// Counting starts at 01 and stops at the first number missing. In the first row 01 and 02 are
// there and 03 is not, so ruedaizq04 is passed over and the count is 2. In the second row
// tuboescape03 stands without 01, so the exhausts count 0.
const FamilyCase kFamilyCases[] = {
    {"numbers after a gap are not seen", {"ruedaizq01", "ruedaizq02", "ruedaizq04"}, {}, 2, 0, 0, 0, 0, 0, 0, 0},
    {"a family without 01 counts 0", {"ruedader02", "polvoizq02", "tuboescape03"}, {}, 0, 0, 0, 0, 0, 0, 0, 0},
    {"every numbered family", {"ruedaizq01", "ruedader01", "ruedader02", "polvoizq01", "tuboescape01",
                               "tuboescape02", "faroizq01"}, {}, 1, 2, 1, 2, 1, 0, 0, 0},
    {"a gun needs turret, gun base and gun", {"canyon", "canyonbase"}, {}, 0, 0, 0, 0, 0, 0, 0, 0},
    {"turret, gun base and gun", {"torreta", "canyonbase", "canyon"}, {}, 0, 0, 0, 0, 0, 1, 0, 0},
    {"a machine gun needs all three nodes", {"machinegunsoporte", "machinegun"}, {}, 0, 0, 0, 0, 0, 0, 0, 0},
    {"mount, base and machine gun", {"machinegunsoporte", "machinegunbase", "machinegun"}, {}, 0, 0, 0, 0, 0, 0, 1,
     0},
    {"one digit material of three", {}, {"plain", "decenas"}, 0, 0, 0, 0, 0, 0, 0, 1},
    {"names in any case", {"RuedaIzq01", "TORRETA", "CanyonBase", "canyon"}, {}, 1, 0, 0, 0, 0, 1, 0, 0},
};

// The rows are bound to type 0 one after another with no reset between them, so a bind must also
// clear what the row before left. The second row expects 0 left wheels straight after the first
// bound 2.
TEST_F(VehicleBindings, FamiliesSingleNodesAndFlagsBindAsTheModelHasThem) {
    for (const FamilyCase& c : kFamilyCases) {
        SCOPED_TRACE(c.what);
        Model* model = Own(NamedNodes(c.nodes, c.materials));
        ASSERT_NE(model, nullptr);
        BindVehicleModelNodes(model, 0);
        const VehicleNodeBinding& b = GetVehicleType(0).nodes;
        EXPECT_EQ(b.leftWheels.count, c.leftWheels);
        // Count, node array and spin factor array must have the same length, because the loop
        // below uses the count alone as its limit for indexing.
        EXPECT_EQ(b.leftWheels.nodes.size(), c.leftWheels);
        EXPECT_EQ(b.leftWheels.spinFactors.size(), c.leftWheels);
        EXPECT_EQ(b.rightWheels.count, c.rightWheels);
        EXPECT_EQ(b.leftDust.count, c.leftDust);
        EXPECT_EQ(b.exhausts.count, c.exhausts);
        EXPECT_EQ(b.leftLights.count, c.leftLights);
        EXPECT_EQ(b.hasGun, c.hasGun);
        EXPECT_EQ(b.hasMachineGun, c.hasMachineGun);
        EXPECT_EQ(b.hasDigits, c.hasDigits);
        // Array slots start at 0 and names at 01, so nodes[0] must be ruedaizq01. The name is
        // built with one leading zero, which is right for up to nine wheels.
        for (uint32_t i = 0; i < b.leftWheels.count; ++i)
            EXPECT_EQ(b.leftWheels.nodes[i], model->FindNode(("ruedaizq0" + std::to_string(i + 1)).c_str()));
    }
}

// A material's index is its place in the list given to the model. "decenas" is second, so tens is
// 1, and with no hundreds material in the list that index must be -1, not 0, which would be
// "plain".
TEST_F(VehicleBindings, DigitMaterialsAreFoundByExactName) {
    Model* model = Own(NamedNodes({}, {"plain", "decenas", "Unidades"}));
    BindVehicleModelNodes(model, 0);
    const VehicleNodeBinding& b = GetVehicleType(0).nodes;
    EXPECT_EQ(b.hundreds, -1);
    EXPECT_EQ(b.tens, 1);
    // The reader stores names lower-cased, so "Unidades" is found as written
    // lower-case.
    EXPECT_EQ(b.units, model->FindMaterial("unidades"));
}

// Binds type 3 with a model that has some of the single nodes and lacks others. The indices are
// compared with FindNode on the same model, so the test does not depend on the order in which the
// nodes are stored.
TEST_F(VehicleBindings, SingleNodesTakeTheirIndicesAndMissingOnesMinusOne) {
    Model* model = Own(NamedNodes({"base", "cm", "helice", "volante", "puerta", "posa0001", "posb0002", "camarafija",
                                   "camaramachinegun", "ruedaizq01", "ruedader01"}));
    BindVehicleModelNodes(model, 3);
    const VehicleNodeBinding& b = GetVehicleType(3).nodes;
    EXPECT_EQ(b.base, model->FindNode("base"));
    EXPECT_EQ(b.centre, model->FindNode("cm"));
    EXPECT_EQ(b.propeller, model->FindNode("helice"));
    EXPECT_EQ(b.steeringWheel, model->FindNode("volante"));
    EXPECT_EQ(b.door, model->FindNode("puerta"));
    // Both seat name groups share one array: posa0001 goes to slot 1 and posb0002 to slot 5. Slot
    // 0 has no node in this model and must hold -1.
    EXPECT_EQ(b.seats[0], -1);
    EXPECT_EQ(b.seats[1], model->FindNode("posa0001"));
    EXPECT_EQ(b.seats[5], model->FindNode("posb0002"));
    EXPECT_EQ(b.cameraFixed, model->FindNode("camarafija"));
    EXPECT_EQ(b.cameraMachineGun, model->FindNode("camaramachinegun"));
    EXPECT_EQ(b.cameraPrimary, -1);
    // The front wheels have no node names of their own. They are number 01 of the left and right
    // wheel families, so the same node is reached both ways.
    EXPECT_EQ(b.frontLeftWheel, model->FindNode("ruedaizq01"));
    EXPECT_EQ(b.frontRightWheel, model->FindNode("ruedader01"));
    EXPECT_EQ(b.turret, -1);
    EXPECT_EQ(b.coaxialGun, -1);
}

// A wheel node whose own mesh is the given box, below a parent moved away
// from the root (the ancestors' transforms are part of the bounds).
Model3dbDescription WheelModel(Vector3 min, Vector3 max, bool withMesh) {
    Model3dbDescription d = NamedNodes({});
    Model3dbNode holder = MakeBoxNode("holder", {0, 0, 0}, {1, 1, 1});
    // Elements 12 and 14 are the x and z of the translation. A move shifts both ends of the
    // wheel's box alike, so its depth, and with it the spin factor, must come out the same as
    // without the parent.
    holder.local.m[12] = 300;
    holder.local.m[14] = -50;
    // The name is set after the choice, so the wheel is found and counted with or without a mesh.
    // The case without a mesh therefore tests the factor and not a missing wheel.
    Model3dbNode wheel = withMesh ? MakeBoxNode("ruedaizq01", min, max) : Model3dbNode{};
    wheel.name = "ruedaizq01";
    // The model is built from the inside out because push_back stores a copy: a change made to
    // wheel or holder after this would not reach the description.
    holder.children.push_back(wheel);
    d.root.children.push_back(holder);
    return d;
}

// The factor is 1 over half the depth along z. From -20 to 20 the depth is 40 and the radius 20,
// giving 0.05; from 3 to 13 it is 10 and 5, giving 0.2. No depth gives 0 instead of a division by
// zero, even in the row whose box is 40 high, so height plays no part.
TEST_F(VehicleBindings, AWheelsSpinFactorIsTheInverseOfItsRadiusAlongZ) {
    const struct {
        const char* what;
        Vector3 min, max;
        bool withMesh;
        float factor;
    } cases[] = {
        {"40 deep: radius 20", {-5, 0, -20}, {5, 40, 20}, true, 0.05f},
        {"10 deep", {-5, 0, 3}, {5, 10, 13}, true, 0.2f},
        {"no depth", {-5, 0, 7}, {5, 40, 7}, true, 0.0f},
        {"no mesh", {0, 0, 0}, {0, 0, 0}, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model* model = Own(WheelModel(c.min, c.max, c.withMesh));
        ASSERT_NE(model, nullptr);
        BindVehicleModelNodes(model, 0);
        const WheelFamily& wheels = GetVehicleType(0).nodes.leftWheels;
        // A wheel without depth or mesh still counts as a wheel. Stopping here also keeps the next
        // line from reading a factor that does not exist.
        ASSERT_EQ(wheels.count, 1u);
        EXPECT_FLOAT_EQ(wheels.spinFactors[0], c.factor);
    }
}

TEST_F(VehicleBindings, SpinFactorsDoNotDependOnTheWorldMatrix) {
    Model* model = Own(WheelModel({-5, 0, -20}, {5, 40, 20}, true));
    Matrix4 world;
    SetIdentityMatrix(world);
    // The turn matters more than the move, since it would change the depth along z. A box 10 wide
    // and 40 deep turned by 0.7 reaches about 37 along z, which would give a factor near 0.054
    // instead of 0.05.
    RotateMatrixY(world, 0.7f);
    world.m[12] = 1234;
    world.m[13] = -55;
    SetWorldMatrix(world);
    BindVehicleModelNodes(model, 0);
    EXPECT_FLOAT_EQ(GetVehicleType(0).nodes.leftWheels.spinFactors[0], 0.05f);
    Matrix4 after;
    GetWorldMatrix(after);
    // The comparison is exact, so the matrix has to come back unchanged to the last bit. Undoing a
    // transform by its inverse could leave small rounding differences.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after.m[k], world.m[k]) << "World is given back";
}

// "plain" takes material index 0, so the four left track materials are 1 to 4. Numbers 01 and 02
// get -0.05 and the later ones 0.1. On the right 02 is missing, so 03 is not reached and a single
// factor remains.
TEST_F(VehicleBindings, TrackMaterialsScrollBackForTheFirstTwoAndForwardAfter) {
    Model* model = Own(NamedNodes({}, {"plain", "cadenaizq01", "cadenaizq02", "cadenaizq03", "cadenaizq04",
                                       "cadenader01", "cadenader03"}));
    BindVehicleModelNodes(model, 0);
    const VehicleNodeBinding& b = GetVehicleType(0).nodes;
    ASSERT_EQ(b.leftTrack.count, 4u);
    EXPECT_EQ(b.leftTrack.materials, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(b.leftTrack.scrollFactors, (std::vector<float>{-0.05f, -0.05f, 0.1f, 0.1f}));
    EXPECT_EQ(b.rightTrack.count, 1u);
    EXPECT_EQ(b.rightTrack.scrollFactors, (std::vector<float>{-0.05f}));
}

// Installing the generated type fills two bindings for type 0, one for each level of detail. The
// low-detail model has fewer wheels and no left dust nodes, so counts taken from the detailed
// binding would be too high for it.
TEST_F(VehicleBindings, TheLowDetailBindingKeepsItsOwnCounts) {
    InstallGeneratedType(0);
    const VehicleNodeBinding& detailed = GetVehicleType(0).nodes;
    const VehicleNodeBinding& low = TheVehicleCatalogue.lowDetailNodes[0];
    EXPECT_EQ(detailed.leftWheels.count, 5u);
    EXPECT_EQ(low.leftWheels.count, 3u);
    EXPECT_EQ(detailed.leftDust.count, 2u);
    EXPECT_EQ(low.leftDust.count, 0u);
    EXPECT_EQ(low.hasGun, 1);
    EXPECT_EQ(low.leftTrack.count, 2u);
    // The indices are the low-detail model's own.
    Model* lowModel = TheTypeModels.vehicles[0].lowDetail;
    EXPECT_EQ(low.turret, lowModel->FindNode("torreta"));
    // The turret sits at a different index in the two models. An index from one binding must not
    // be used on the other model, where it would pick another node.
    EXPECT_NE(low.turret, detailed.turret);
}

// The model also has a gun, a centre node and a wheel, to show that the wreck binding passes over
// them. hasGun stays 0 although turret, gun base and gun are all present.
TEST_F(VehicleBindings, TheWreckBindingHoldsOnlyItsFourNodes) {
    Model* wreck = Own(NamedNodes({"torreta", "canyonbase", "canyon", "machinegunbase", "machinegunsoporte",
                                   "ruedaizq01", "cm"}));
    BindWreckModelNodes(wreck, 2);
    const VehicleNodeBinding& b = TheVehicleCatalogue.wreckNodes[2];
    EXPECT_EQ(b.turret, wreck->FindNode("torreta"));
    EXPECT_EQ(b.gunBase, wreck->FindNode("canyonbase"));
    EXPECT_EQ(b.mgBase, wreck->FindNode("machinegunbase"));
    EXPECT_EQ(b.mgMount, wreck->FindNode("machinegunsoporte"));
    EXPECT_EQ(b.gun, -1);
    EXPECT_EQ(b.centre, -1);
    EXPECT_EQ(b.leftWheels.count, 0u);
    EXPECT_EQ(b.hasGun, 0);

    // A null wreck keeps the earlier binding. BindVehicleModelNodes does the opposite and clears
    // its binding when given null.
    BindWreckModelNodes(nullptr, 2);
    EXPECT_EQ(TheVehicleCatalogue.wreckNodes[2].turret, wreck->FindNode("torreta")) << "null changes nothing";
}

TEST_F(VehicleBindings, ANullOrEmptyModelLeavesEveryIndexMinusOne) {
    Model* full = Own(NamedNodes({"torreta", "canyonbase", "canyon", "ruedaizq01"}, {"centenas"}));
    auto empty = std::make_unique<Model>();
    // The cast gives both list elements the type Model*. With a bare nullptr the loop could not
    // deduce one element type, and the code would not compile.
    for (Model* model : {static_cast<Model*>(nullptr), empty.get()}) {
        // The full model is bound again at the start of each round, so the -1 and 0 values below
        // are written by the second bind and are not just left from the start.
        BindVehicleModelNodes(full, 0);
        ASSERT_EQ(GetVehicleType(0).nodes.hasGun, 1);
        BindVehicleModelNodes(model, 0);
        const VehicleNodeBinding& b = GetVehicleType(0).nodes;
        EXPECT_EQ(b.turret, -1);
        EXPECT_EQ(b.hundreds, -1);
        EXPECT_EQ(b.hasGun, 0);
        EXPECT_EQ(b.hasDigits, 0);
        EXPECT_EQ(b.leftWheels.count, 0u);
        EXPECT_TRUE(b.leftWheels.nodes.empty());
    }
}

// The smaller model has no right wheels or tracks at all. Those families must become empty, as
// must left wheels 3 to 5, or indices of the first model would be used on the second.
TEST_F(VehicleBindings, ASecondBindReplacesTheFirst) {
    InstallGeneratedType(0);
    ASSERT_EQ(GetVehicleType(0).nodes.leftWheels.count, 5u);
    Model* small = Own(NamedNodes({"ruedaizq01", "ruedaizq02"}));
    BindVehicleModelNodes(small, 0);
    EXPECT_EQ(GetVehicleType(0).nodes.leftWheels.count, 2u);
    EXPECT_EQ(GetVehicleType(0).nodes.rightWheels.count, 0u);
    EXPECT_EQ(GetVehicleType(0).nodes.leftTrack.count, 0u);
}

TEST_F(VehicleBindings, FreeingTheDetailedArraysLeavesEmptyFamilies) {
    InstallGeneratedType(0);
    FreeVehicleTypeNodeArrays(0);
    const VehicleNodeBinding& b = GetVehicleType(0).nodes;
    // Lights, dust and exhausts share the NodeFamily type and fit one loop. Wheels and tracks
    // carry factors as well, have types of their own and are checked after it.
    for (const NodeFamily* family : {&b.leftLights, &b.rightLights, &b.leftDust, &b.rightDust, &b.exhausts}) {
        EXPECT_EQ(family->count, 0u);
        EXPECT_TRUE(family->nodes.empty());
    }
    EXPECT_EQ(b.leftWheels.count, 0u);
    EXPECT_TRUE(b.rightWheels.spinFactors.empty());
    EXPECT_EQ(b.leftTrack.count, 0u);
    // Single nodes stay: only the arrays are freed.
    EXPECT_GE(b.turret, 0);
    // Types outside the table are ignored.
    FreeVehicleTypeNodeArrays(45);
    // The types run from 0 to 44, so 45 is the first index past the end. The call has to return
    // without touching the table.
    BindVehicleModelNodes(nullptr, 45);
}

// Smoke names have four digits and count from 0001, so humo0000 is not part of the family and
// humo0004 lies behind the gap at 0003. The chimney nodes start with the same letters but form a
// family of their own.
TEST_F(VehicleBindings, SmokeNodesCountToTheFirstGapFromOne) {
    Model* model = Own(NamedNodes({"humo0001", "humo0002", "humo0004", "humochimenea0001", "humo0000"}));
    BindObjectSmokeNodes(model, 7);
    const ObjectSmokeNodes& smoke = TheVehicleCatalogue.objectSmoke[7];
    EXPECT_EQ(smoke.smokeCount, 2u);
    EXPECT_EQ(smoke.smokeNodes, (std::vector<int32_t>{model->FindNode("humo0001"), model->FindNode("humo0002")}));
    EXPECT_EQ(smoke.chimneySmokeCount, 1u);
    EXPECT_EQ(smoke.chimneySmokeNodes[0], model->FindNode("humochimenea0001"));
    FreeObjectSmokeNodes(7);
    EXPECT_EQ(TheVehicleCatalogue.objectSmoke[7].smokeCount, 0u);
    EXPECT_TRUE(TheVehicleCatalogue.objectSmoke[7].smokeNodes.empty());
    // Indices outside the table change nothing.
    BindObjectSmokeNodes(model, kMapObjectTypeCount);
    // kMapObjectTypeCount is one past the last valid index, the nearest value that must be
    // refused.
    FreeObjectSmokeNodes(kMapObjectTypeCount);
}

}  // namespace
