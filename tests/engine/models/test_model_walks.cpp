// The node walks that do not draw: transforms, bounds, rays, collision and
// the ground sweep, with matrices written out so that results are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/models/DrawQueue.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "model_fixtures.h"

namespace {

// Builds small models from descriptions and checks what the tree walks return and what they leave
// on the matrix stack. The base fixture creates the stack and resets world and view before a test
// body runs, because the walks start from whatever world matrix is current. Scene builders use
// whole-number offsets and axis swaps, so expected boxes and distances can be worked out by hand,
// while random rays are compared with a slow, independent triangle loop. The draw tests judge
// decisions by the contents of the draw queue, which has to be emptied while the nodes its items
// refer to still exist.
constexpr float kInf = std::numeric_limits<float>::infinity();

// root (transform) -> arm (box 0..2) -> hand (box 10..12 along x)
Model3dbDescription ThreeLevels() {
    // The nodes are values, so push_back copies them: the hand has to be complete before it goes
    // into the arm, and the arm before it goes into the root. Reading the description back gives
    // root, arm and hand the node indices 0, 1 and 2.
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("m")};
    d.root.name = "root";
    d.root.local = Translation(100, 0, 0);
    Model3dbNode arm = MakeBoxNode("arm", {0, 0, 0}, {2, 2, 2});
    arm.local = AxisSwap(0, 10, 0);
    arm.mesh = Translation(0, 0, 5);
    Model3dbNode hand = MakeBoxNode("hand", {10, 0, 0}, {12, 2, 2});
    hand.local = Translation(0, 0, 20);
    hand.mesh = AxisSwap(1, 1, 1);
    arm.children.push_back(hand);
    d.root.children.push_back(arm);
    return d;
}

// A square plate facing -z, so one placed at a positive z faces the origin. The half width decides
// which parallel rays pass beside it.
Model3dbDescription Wall(const char* name, float z, float half = 10) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("m")};
    d.root = MakeQuadNode(name, {-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}, {0, 0, -1});
    return d;
}

class ModelWalks : public ::testing::Test {
protected:
    // The stack has to exist before a matrix can be set on it. Starting both matrices at identity
    // makes world space and view space equal until a test changes one of them.
    void SetUp() override {
        CreateMatrixStack();
        SetWorldMatrix(Model3dbNode::Identity());
        SetViewMatrix(Model3dbNode::Identity());
    }
    void TearDown() override { FreeMatrixStack(); }
};

// Multiplies from left to right with the innermost matrix first, which is the row-vector order: a
// point meets the mesh matrix, then the local matrices up to the root, then the starting world
// matrix. The separate output keeps a factor from being overwritten while it is still being read.
Matrix4 Product(std::initializer_list<Matrix4> factors) {
    Matrix4 result = Model3dbNode::Identity();
    for (const Matrix4& f : factors) {
        Matrix4 next;
        MultiplyMatrices(next, result, f);
        result = next;
    }
    return result;
}

// Compares for exact equality, which works because the factors hold only whole numbers. The
// starting world matrix comes last in the product, so a walk extends the current placement and
// does not replace it.
TEST_F(ModelWalks, MeshTransformOfAGrandchildChainsTheMatrices) {
    std::unique_ptr<Model> model = ReadModelDescription(ThreeLevels());
    ASSERT_TRUE(model && model->root);
    const Matrix4 start = Translation(-7, 3, 1);
    SetWorldMatrix(start);
    int32_t hand = model->FindNode("hand");
    model->ApplyNodeMeshTransform(hand);
    Matrix4 world;
    GetWorldMatrix(world);
    ModelNode* h = model->nodes[hand];
    EXPECT_TRUE(MatricesEqual(world, Product({h->mesh_matrix, h->local_matrix, h->parent->local_matrix,
                                              model->root->local_matrix, start})));
    // The previous call left its result in the world matrix, so the start is put back; otherwise
    // the second chain would be applied on top of the first.
    SetWorldMatrix(start);
    model->ApplyNodeTransform(hand);
    GetWorldMatrix(world);
    EXPECT_TRUE(MatricesEqual(world, Product({h->local_matrix, h->parent->local_matrix, model->root->local_matrix,
                                              start})));
    SetWorldMatrix(start);
    // One index below the range and one just past its end: both calls leave the world matrix
    // untouched.
    model->ApplyNodeTransform(-1);
    model->ApplyNodeMeshTransform(static_cast<int32_t>(model->NodeCount()));
    GetWorldMatrix(world);
    EXPECT_TRUE(MatricesEqual(world, start));
}

TEST_F(ModelWalks, BoundsInViewAndWorldSpaceWithTheirFlags) {
    std::unique_ptr<Model> model = ReadModelDescription(ThreeLevels());
    ASSERT_TRUE(model && model->root);
    ModelNode* arm = model->nodes[1];
    // The arm's box (0..2)^3 + mesh (0, 0, 5) -> z 5..7, swapped x->y, y->z,
    // z->x: x 5..7, y 0..2, z 0..2, then + (0, 10, 0) and + (100, 0, 0).
    AxisBox box;
    model->GetBounds(box, NodeWalkWorldSpace);
    EXPECT_EQ(box.min_x, EmptyAxisBox().min_x);  // the root alone is empty
    arm->GetBounds(box, NodeWalkAncestors | NodeWalkWorldSpace);
    EXPECT_EQ(box.min_x, 105);
    EXPECT_EQ(box.max_x, 107);
    EXPECT_EQ(box.min_y, 10);
    EXPECT_EQ(box.max_z, 2);
    // An empty, enabled root still merges its children with flag 1.
    AxisBox all;
    // The root has no mesh and adds no box of its own, so this walk down from the root and the
    // later one from the arm through its ancestors must reach the same six numbers.
    model->GetBounds(all, NodeWalkChildren | NodeWalkWorldSpace);
    AxisBox from_arm;
    arm->GetBounds(from_arm, NodeWalkAncestors | NodeWalkChildren | NodeWalkWorldSpace);
    // A byte comparison covers the whole box at once and is stricter than comparing the sides with
    // a tolerance.
    EXPECT_EQ(0, std::memcmp(&all, &from_arm, sizeof(AxisBox)));
    // The hand: (10..12, 0..2, 0..2) through its swap and (1, 1, 1), 20 along
    // the arm's z, the arm's swap and (0, 10, 0), the root's (100, 0, 0).
    EXPECT_EQ(all.max_x, 123);
    EXPECT_EQ(all.max_y, 13);
    EXPECT_EQ(all.max_z, 13);
    EXPECT_EQ(all.min_x, 105);
    // View space: a view that moves everything by (0, 0, 50).
    SetViewMatrix(Translation(0, 0, 50));
    // Without the world-space flag the result is in view space, so the arm's z range 0..2 becomes
    // 50..52 while x keeps its world value of 107.
    AxisBox view;
    arm->GetBounds(view, NodeWalkAncestors);
    EXPECT_EQ(view.min_z, 50);
    EXPECT_EQ(view.max_x, 107);
    SetViewMatrix(Model3dbNode::Identity());
    // Flags 16 and 32 skip the first node's matrices only.
    AxisBox skipped;
    // With its local and mesh matrices skipped and no ancestors asked for, the arm's box stays at
    // the 0..2 of its vertices.
    arm->GetBounds(skipped, NodeWalkSkipLocal | NodeWalkSkipMesh | NodeWalkWorldSpace);
    EXPECT_EQ(skipped.min_x, 0);
    EXPECT_EQ(skipped.max_z, 2);
    AxisBox skipped_all;
    // The skip does not carry over to the child. The hand still goes through its own swap and
    // offset, which put its x range at 1..3, so the merged maximum is 3 and not the arm's 2.
    arm->GetBounds(skipped_all, NodeWalkSkipLocal | NodeWalkSkipMesh | NodeWalkWorldSpace | NodeWalkChildren);
    AxisBox hand_box;
    SetWorldMatrix(Model3dbNode::Identity());
    model->nodes[2]->GetBounds(hand_box, NodeWalkWorldSpace);  // the hand with its own matrices only
    EXPECT_EQ(skipped_all.max_x, std::fmax(skipped.max_x, hand_box.max_x));
    // A disabled mesh node leaves the empty box.
    arm->enabled = 0;
    // The hand is still enabled, yet the box comes out empty: disabling a node takes its whole
    // subtree out of the walk. The box held real bounds before, so this also shows that the call
    // resets its output.
    model->GetBounds(all, NodeWalkChildren | NodeWalkWorldSpace);
    EXPECT_EQ(all.min_x, kInf);
    EXPECT_EQ(all.max_y, -kInf);
}

// Runs the walks one after another on the same stack and compares both matrices after each, so a
// walk that leaves something behind is named in the failure message.
TEST_F(ModelWalks, EveryWalkLeavesWorldAndViewAsItFoundThem) {
    std::unique_ptr<Model> model = ReadModelDescription(ThreeLevels());
    std::unique_ptr<Model> other = ReadModelDescription(ThreeLevels());
    ASSERT_TRUE(model && other && model->root);
    const Matrix4 sentinel = AxisSwap(3, -4, 5);
    const Matrix4 view = Translation(1, 2, 300);
    SetViewMatrix(view);
    SetWorldMatrix(sentinel);
    // Puts the sentinel one level below the working matrix. Comparing the top alone would miss a
    // walk that pops once too often and then writes the right matrix back; the final pop has to
    // uncover the sentinel unchanged.
    PushMatrix(MatrixSlotWorld);
    SetWorldMatrix(Translation(9, 9, 9));
    const Matrix4 before = Translation(9, 9, 9);
    auto check = [&](const char* walk) {
        Matrix4 world, current_view;
        GetWorldMatrix(world);
        GetViewMatrix(current_view);
        EXPECT_TRUE(MatricesEqual(world, before)) << walk;
        EXPECT_TRUE(MatricesEqual(current_view, view)) << walk;
    };
    AxisBox box;
    model->GetBounds(box, NodeWalkChildren);
    check("bounds");
    model->nodes[2]->GetBounds(box, NodeWalkAncestors | NodeWalkChildren | NodeWalkWorldSpace);
    check("bounds from a child");
    float t;
    model->RayTest({100, 0, -100}, {0, 0, 1}, t);
    check("ray");
    Vector3 contact;
    // The third argument picks the depth of the test: 1 stops at the boxes, 0 goes on to the
    // triangles. Both paths are run because they can leave the walk at different points.
    model->CollideWithTree(other.get(), Translation(0, 0, 0), 1, &contact);
    check("collision, boxes");
    model->CollideWithTree(other.get(), Translation(0, 0, 0), 0, &contact);
    check("collision, triangles");
    model->CollideBoxWithTree(model->nodes[1], before, model->nodes[1]->GetOrientedBox(), 0, &contact);
    check("box against tree");
    Transform2D frame;
    frame.SetIdentity();
    model->SweepGroundRect({{0, 50}, {1, 0}, {0, 1}, 2, 50}, frame);
    check("sweep");
    InitDrawQueue();
    // The model's opacity is used here, as the queued path is the one that stores state for later
    // drawing.
    model->opacity = 100;  // every group goes through the queue
    model->DrawTree(NodeWalkChildren);
    check("draw");
    model->nodes[2]->DrawTree(NodeWalkAncestors | NodeWalkChildren);
    check("draw from a child");
    FlushDrawQueue();
    PopMatrix(MatrixSlotWorld);
    Matrix4 world;
    GetWorldMatrix(world);
    EXPECT_TRUE(MatricesEqual(world, sentinel));
}

TEST_F(ModelWalks, RaysFindTheNearestNodeInFrontOfTheOrigin) {
    Model3dbDescription d = Wall("far", 50);
    // Children follow the root in the node list, so "near" is node 1 and "behind" is node 2. Both
    // plates are half as wide as the far wall, which leaves room for a ray to pass beside them.
    d.root.children.push_back(MakeQuadNode("near", {-5, -5, 20}, {5, -5, 20}, {5, 5, 20}, {-5, 5, 20}, {0, 0, -1}));
    d.root.children.push_back(MakeQuadNode("behind", {-5, -5, -30}, {5, -5, -30}, {5, 5, -30}, {-5, 5, -30}, {0, 0, 1}));
    std::unique_ptr<Model> model = ReadModelDescription(d);
    ASSERT_TRUE(model && model->root);
    float t = 0;
    ModelNode* hit = model->RayTest({0, 0, 0}, {0, 0, 1}, t);
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->GetName(), "near");
    EXPECT_EQ(t, 20);
    // The same ray with a direction twice as long covers the 20 units in 10 steps, so the
    // direction is not normalized on the way.
    hit = model->RayTest({0, 0, 0}, {0, 0, 2}, t);  // t is in units of the direction
    EXPECT_EQ(t, 10);
    // At x = 8 the ray is outside the near plate's -5..5 but within the far wall's -10..10.
    hit = model->RayTest({8, 0, 0}, {0, 0, 1}, t);  // beside "near": only the far wall
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->GetName(), "far");
    EXPECT_EQ(t, 50);
    model->nodes[1]->enabled = 0;
    hit = model->RayTest({0, 0, 0}, {0, 0, 1}, t);
    EXPECT_STREQ(hit->GetName(), "far");
    // Facing away: only "behind" lies on the line, behind the origin... in front
    // of a ray going the other way.
    hit = model->RayTest({0, 0, 0}, {0, 0, -1}, t);
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->GetName(), "behind");
    EXPECT_EQ(t, 30);
    // The origin at z = 60 lies past the far wall at 50. A miss gives a null node and also writes
    // infinity to t, so the earlier distance does not survive.
    hit = model->RayTest({0, 0, 60}, {0, 0, 1}, t);  // every wall behind
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(t, kInf);
}

TEST_F(ModelWalks, ARayFromInsideABoxFindsTheWallInFront) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("m")};
    d.root = MakeBoxNode("building", {-10, -10, -10}, {10, 10, 10});
    std::unique_ptr<Model> model = ReadModelDescription(d);
    float t = 0;
    // The wall at z = 10 points outward, away from the origin at z = 5, so this hit is on its
    // back: triangles count from either side.
    ModelNode* hit = model->RayTest({0, 0, 5}, {0, 0, 1}, t);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(t, 5);
    // The open box without its front: the only wall left is behind.
    d.root = MakeBoxNode("open", {-10, -10, -10}, {10, 10, 10}, 0, BoxFacePlusZ);
    model = ReadModelDescription(d);
    // The wall at z = -10 is on the ray's line but at t = -15, and a negative distance is no hit.
    EXPECT_EQ(model->RayTest({0, 0, 5}, {0, 0, 1}, t), nullptr);
}

TEST_F(ModelWalks, RaysParallelToATriangleMissInsideTheBand) {
    // A triangle with edges (0, 1, 0) and (1, 0, 1) in the plane x = z; a
    // ray along (0.5, -0.5, 0.5 + e) gives det = -e.
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("m")};
    d.root.name = "slanted";
    d.root.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}};
    d.root.corners = {{0, {}, 0, 0}, {1, {}, 0, 0}, {2, {}, 0, 0}};
    d.root.groups.push_back({0, 0, {{0, 1, 2}}});
    std::unique_ptr<Model> model = ReadModelDescription(d);
    ASSERT_TRUE(model && model->root);
    float t;
    // Calls the mesh's own ray test with an identity matrix, which leaves the tree walk and its
    // box checks out of the result.
    MeshNode* node = model->root->GetMeshNode();
    const Matrix4 identity = Model3dbNode::Identity();
    // The direction's x and z differ by 0.000005, which gives a determinant of that size, so the
    // triangle is treated as parallel.
    EXPECT_EQ(node->IntersectRay(identity, {0, 0.25f, -0.1f}, {0.5f, 0, 0.5f + 0.000005f}, t), 0u);
    // Starts at x = -0.1 with the plane at x = z = 0.1, so the distance is 0.2.
    EXPECT_EQ(node->IntersectRay(identity, {-0.1f, 0.25f, 0.1f}, {1, 0, 0}, t), 1u);  // across: hits
    EXPECT_FLOAT_EQ(t, 0.2f);
    // The determinant here is about 4e-5 and outside the band. This ray misses for another reason:
    // z - x starts at 3e-5 and grows, so the plane was met at t = -0.75, behind the origin.
    EXPECT_EQ(node->IntersectRay(identity, {0.25f, 0.25f, 0.25f + 0.00003f}, {0.5f, 0, 0.5f + 0.00004f}, t), 0u);
    // Nearly parallel and meeting the triangle inside, at (0.35, 0.25, 0.35)
    // 0.2 along: inside the band it misses all the same; with |det| = 2e-5,
    // just outside, it hits.
    EXPECT_EQ(node->IntersectRay(identity, {0.25f, 0.25f, 0.25f - 1e-6f}, {0.5f, 0, 0.500005f}, t), 0u);
    EXPECT_EQ(node->IntersectRay(identity, {0.25f, 0.25f, 0.25f - 4e-6f}, {0.5f, 0, 0.50002f}, t), 1u);
    // The offset of 4e-6 and the slope of 2e-5 are tiny differences between much larger floats, so
    // rounding takes a visible share of both and t needs a wide tolerance.
    EXPECT_NEAR(t, 0.2f, 0.01f);
}

// The brute-force oracle: every triangle of the generated model in world space.
float OracleDistance(Model& model, const Vector3& o, const Vector3& d, bool& grazing) {
    // Solves for the barycentric coordinates u and v and the distance t of each triangle, in
    // double precision and without boxes or early exits, so that it shares no shortcut with the
    // walk under test. It stays at infinity if nothing is hit.
    float best = kInf;
    grazing = false;
    for (ModelNode* n : model.nodes) {
        // Each node starts again from identity; otherwise the matrices of the node before would be
        // chained into this one.
        SetWorldMatrix(Model3dbNode::Identity());
        n->ApplyMeshTransform();
        Matrix4 world;
        GetWorldMatrix(world);
        // The result is used directly, so the oracle needs a model in which every node carries a
        // mesh.
        MeshNode* m = n->GetMeshNode();
        for (FaceGroup* g = m->groups; g; g = g->next) {
            for (size_t i = 0; i < g->indices.size(); i += 3) {
                Vector3 p[3];
                for (int k = 0; k < 3; ++k) {
                    const Vector3& q = m->positions[m->corners[g->indices[i + k]].position];
                    TransformPointByMatrix(p[k], world, q.x, q.y, q.z);
                }
                double e1[3] = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
                double e2[3] = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
                double pv[3] = {d.y * e2[2] - d.z * e2[1], d.z * e2[0] - d.x * e2[2], d.x * e2[1] - d.y * e2[0]};
                double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
                // Skips triangles almost parallel to the ray, where dividing by the determinant
                // would blow up the rounding error.
                if (std::fabs(det) < 1e-3) continue;
                double s[3] = {o.x - p[0].x, o.y - p[0].y, o.z - p[0].z};
                double u = (s[0] * pv[0] + s[1] * pv[1] + s[2] * pv[2]) / det;
                double qv[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
                double v = (d.x * qv[0] + d.y * qv[1] + d.z * qv[2]) / det;
                double t = (e2[0] * qv[0] + e2[1] * qv[1] + e2[2] * qv[2]) / det;
                const double margin = 1e-3;
                bool inside = u >= 0 && v >= 0 && u + v <= 1;
                // Marks rays that pass within 0.001 of an edge on either side. With v = 0.5, both
                // u = 0.0005 and u = -0.0005 count, because single and double precision may
                // disagree there about whether the ray hits.
                bool near_edge = u > -margin && v > -margin && u + v < 1 + margin &&
                                 (u < margin || v < margin || u + v > 1 - margin);
                if (near_edge && t >= -0.01) grazing = true;
                if (inside && t >= 0 && t < best) best = static_cast<float>(t);
            }
        }
    }
    // The ray walk that follows starts from the current world matrix, so the oracle must not leave
    // the last node's placement in it.
    SetWorldMatrix(Model3dbNode::Identity());
    return best;
}

TEST_F(ModelWalks, RandomRaysAgreeWithABruteForceOracle) {
    std::unique_ptr<Model> model = ReadModelDescription(MakeMultiNodeModel(600, 7, 3));
    ASSERT_TRUE(model && model->root);
    std::mt19937 random(11);
    // Origins spread over 600 units each way and targets over half of that, so the rays aim at the
    // middle of the scene and enough of them hit something.
    std::uniform_real_distribution<float> spread(-600.0f, 600.0f);
    int hits = 0, compared = 0;
    for (int i = 0; i < 300; ++i) {
        Vector3 o{spread(random), spread(random), spread(random)};
        Vector3 target{spread(random) * 0.5f, spread(random) * 0.5f, spread(random) * 0.5f};
        Vector3 d{target.x - o.x, target.y - o.y, target.z - o.z};
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // With a direction of length 1, t is the distance in world units, which gives the
        // tolerance below a meaning.
        d = {d.x / length, d.y / length, d.z / length};
        bool grazing;
        float expected = OracleDistance(*model, o, d, grazing);
        if (grazing) continue;
        float t;
        ModelNode* hit = model->RayTest(o, d, t);
        ++compared;
        if (expected == kInf) {
            EXPECT_EQ(hit, nullptr) << i;
        } else {
            ++hits;
            ASSERT_NE(hit, nullptr) << i;
            // The tolerance grows with distance: 0.5 at 500 units, but no less than 0.001 for hits
            // closer than 1.
            EXPECT_NEAR(t, expected, 1e-3f * std::fmax(1.0f, expected)) << i;
        }
    }
    // Guards against an empty success: if grazing rays or misses took over, the loop would pass
    // while checking almost nothing. The limits are loose because the standard does not fix how
    // uniform_real_distribution maps the generator's output, so other libraries may produce other
    // rays.
    EXPECT_GT(compared, 200);
    EXPECT_GT(hits, 10);
}

TEST_F(ModelWalks, TreesCollideByBoxesOrByTriangles) {
    Model3dbDescription a = Wall("a", 0);
    Model3dbDescription b;
    b.materials = {MakePlainMaterial("m")};
    b.root = MakeQuadNode("b", {-10, 5, -10}, {10, 5, -10}, {10, 5, 10}, {-10, 5, 10}, {0, 1, 0});
    std::unique_ptr<Model> first = ReadModelDescription(a);
    std::unique_ptr<Model> second = ReadModelDescription(b);
    ASSERT_TRUE(first && second);
    Vector3 contact{};
    // The upright plate at z = 0 and the flat one at y = 5 cross along the
    // line y = 5, z = 0.
    EXPECT_EQ(first->CollideWithTree(second.get(), Translation(0, 0, 0), 1, &contact), 1u);
    // The contact's x is left unchecked, since any point along the shared line would do.
    EXPECT_EQ(first->CollideWithTree(second.get(), Translation(0, 0, 0), 0, &contact), 1u);
    EXPECT_NEAR(contact.y, 5, 1e-4);
    EXPECT_NEAR(contact.z, 0, 1e-4);
    // In the world: the first model moved by (0, 0, 100), the second along with it.
    SetWorldMatrix(Translation(0, 0, 100));
    // The receiver is placed by the current world matrix and the other model by the matrix passed
    // in, so both have to move by 100. The contact comes back in world space, at z = 100.
    EXPECT_EQ(first->CollideWithTree(second.get(), Translation(0, 0, 100), 0, &contact), 1u);
    EXPECT_NEAR(contact.z, 100, 1e-4);
    SetWorldMatrix(Model3dbNode::Identity());
    // A box that overlaps while the meshes do not: a big open box around a
    // small plate.
    Model3dbDescription shell;
    shell.materials = {MakePlainMaterial("m")};
    shell.root = MakeBoxNode("shell", {-50, -50, -50}, {50, 50, 50});
    std::unique_ptr<Model> outer = ReadModelDescription(shell);
    // The plate reaches 10 units from the center and the shell's walls are 50 away. The boxes
    // overlap but no triangles cross, so being enclosed does not count as a collision at triangle
    // level.
    EXPECT_EQ(outer->CollideWithTree(first.get(), Translation(0, 0, 0), 1, &contact), 1u);
    EXPECT_EQ(outer->CollideWithTree(first.get(), Translation(0, 0, 0), 0, &contact), 0u);
    // A disabled node takes no part.
    second->root->enabled = 0;
    EXPECT_EQ(first->CollideWithTree(second.get(), Translation(0, 0, 0), 1, &contact), 0u);
    // A model without a root can stand on either side of the call and simply collides with
    // nothing.
    Model empty;
    EXPECT_EQ(empty.CollideWithTree(first.get(), Translation(0, 0, 0), 1, &contact), 0u);
    EXPECT_EQ(first->CollideWithTree(&empty, Translation(0, 0, 0), 1, &contact), 0u);
}

TEST_F(ModelWalks, SweepFindsTheObstacleAheadOnly) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("m")};
    d.root.name = "root";
    d.root.children.push_back(MakeBoxNode("ahead", {-10, 0, 25}, {10, 5, 35}));
    d.root.children.push_back(MakeBoxNode("aside", {40, 0, 25}, {60, 5, 35}));
    std::unique_ptr<Model> model = ReadModelDescription(d);
    ASSERT_TRUE(model && model->root);
    // A mover 4 wide travelling 100 along z from the origin.
    const OrientedRect mover{{0, 50}, {1, 0}, {0, 1}, 2, 50};
    Transform2D frame;
    frame.SetIdentity();  // from the start, x across and z along
    // The result is a fraction of the mover's length: the obstacle begins at z = 25 of 100, hence
    // 0.25.
    EXPECT_NEAR(model->SweepGroundRect(mover, frame), 0.25f, 1e-6f);
    // The box aside starts at x = 40 while the mover covers -2..2, so its own sweep reports
    // infinity, the value for a free path.
    EXPECT_EQ(model->nodes[2]->SweepGroundRect(mover, frame), kInf);
    model->nodes[1]->enabled = 0;
    EXPECT_EQ(model->SweepGroundRect(mover, frame), kInf);
    Model empty;
    EXPECT_EQ(empty.SweepGroundRect(mover, frame), kInf);
}

// A root at z 100 in front of the camera with an opaque box "steel" and a
// box "glass" of two groups in a translucent material, its mesh 7 further.
Model3dbDescription SteelAndGlass() {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("steel"), MakePlainMaterial("glass")};
    d.materials[1].slots = {{0, 1.0f, ""}, {1, 0.0f, "GLASS.TGA"}, {6, 0.0f, "GLASSA.TGA"}};
    d.root.name = "root";
    d.root.local = Translation(0, 0, 100);
    d.root.children.push_back(MakeBoxNode("steel", {-1, -1, -1}, {1, 1, 1}, 0));
    Model3dbNode glass = MakeBoxNode("glass", {-1, -1, -1}, {1, 1, 1}, 1);
    glass.mesh = Translation(0, 0, 7);
    // Copies the full group of 12 triangles before the original is cut. The copy keeps the first 4
    // and the original the other 8, so the box stays whole but is drawn as two groups of one
    // material.
    Model3dbGroup second = glass.groups[0];
    second.triangles.resize(4);
    glass.groups[0].triangles.erase(glass.groups[0].triangles.begin(), glass.groups[0].triangles.begin() + 4);
    glass.groups.push_back(second);
    d.root.children.push_back(glass);
    return d;
}

struct Queued {
    float depth;
    uint32_t flags;
    uint32_t alpha;
    // Borrowed from the node, so it is to be read while the model or instance still exists.
    const char* node;
};

// The queue's contents in queueing order; the queue is emptied.
std::vector<Queued> TakeQueue() {
    std::vector<Queued> queued;
    // Entries are counted from 1 up to and including count; slot 0 holds no queued item.
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        // Items of other kinds give a null cast and are left out. The values are copied now
        // because the items do not outlast the drawing below.
        auto* item = dynamic_cast<QueuedFaceGroup*>(TheDrawQueue.entries[i].item);
        if (item) queued.push_back({TheDrawQueue.entries[i].depth, item->flags, item->alpha, item->node->GetName()});
    }
    DrawQueuedItems();
    return queued;
}

class ModelWalksDrawDecisions : public ModelWalks {
protected:
    // The base setup comes first, as the view and projection calls below build on its matrix
    // stack. If the assertion fails, the test body is skipped but TearDown still runs.
    void SetUp() override {
        ModelWalks::SetUp();
        InitDrawQueue();
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        SetPerspective(1.0f, 1.0f, 1000.0f);
        model_ = ReadModelDescription(SteelAndGlass());
        ASSERT_TRUE(model_ && model_->root);
        // No texture loads here; the slots alone make "glass" translucent.
        model_->LoadMaterialTextures("", 0);
    }
    // Empties the queue while model_ and the matrix stack still exist, even when a test stopped
    // early and left items behind.
    void TearDown() override {
        DrawQueuedItems();
        ModelWalks::TearDown();
    }
    std::unique_ptr<Model> model_;
};

// With the glass disabled just the opaque steel is left, and it is drawn at once. Enabled again,
// the glass adds one entry for each of its two groups.
TEST_F(ModelWalksDrawDecisions, OnlyTranslucentGroupsOfAnOpaqueModelAreQueued) {
    model_->nodes[2]->enabled = 0;
    model_->DrawTree(NodeWalkChildren);
    EXPECT_TRUE(TakeQueue().empty());  // opaque material, opaque model
    model_->nodes[2]->enabled = 1;
    model_->DrawTree(NodeWalkChildren);
    std::vector<Queued> queued = TakeQueue();
    ASSERT_EQ(queued.size(), 2u);
    for (const Queued& q : queued) {
        EXPECT_STREQ(q.node, "glass");
        // The depth comes from the node's placement at z = 100, not from its mesh at 107, so both
        // groups of the node share one sort depth.
        EXPECT_EQ(q.depth, 100.0f);  // before the mesh matrix's 7
        EXPECT_EQ(q.alpha, 255u);
        EXPECT_EQ(q.flags, uint32_t{FrustumInside});
    }
}

// Three entries are one steel group and two of glass. The caller's shadow flag travels with each
// item next to the frustum result, so the delayed drawing still knows about it.
TEST_F(ModelWalksDrawDecisions, AFadedModelQueuesEveryGroupWithItsOpacity) {
    model_->opacity = 100;
    model_->DrawTree(NodeWalkChildren | NodeWalkShadow);
    std::vector<Queued> queued = TakeQueue();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_STREQ(queued[0].node, "steel");
    for (const Queued& q : queued) {
        EXPECT_EQ(q.alpha, 100u);
        EXPECT_EQ(q.flags, uint32_t{FrustumInside} | NodeWalkShadow);
    }
}

TEST_F(ModelWalksDrawDecisions, AnInstancesOwnOpacityIsNeverRead) {
    std::unique_ptr<ModelInstance> instance(CreateModelInstance(model_.get()));
    ASSERT_TRUE(instance);
    instance->opacity = 100;
    // Disabling the glass leaves just steel, which would be queued if the instance's opacity of
    // 100 counted.
    instance->nodes[2]->enabled = 0;
    instance->DrawTree(NodeWalkChildren);
    EXPECT_TRUE(TakeQueue().empty());
    // The model's opacity reaches the instance's draw.
    model_->opacity = 40;
    instance->DrawTree(NodeWalkChildren);
    // Takes the items before the instance is destroyed at the end of this body, which happens
    // ahead of the fixture's TearDown.
    std::vector<Queued> queued = TakeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].alpha, 40u);
}

TEST_F(ModelWalksDrawDecisions, NodesOutsideTheViewQueueNothing) {
    model_->opacity = 100;
    model_->root->local_matrix = Translation(0, 0, -100);  // behind the camera
    model_->DrawTree(NodeWalkChildren);
    EXPECT_TRUE(TakeQueue().empty());
    model_->root->local_matrix = Translation(0, 0, 1.5f);  // crossing the near plane
    // At 1.5 the steel box spans z 0.5..2.5 and straddles the near plane, while the glass spans
    // 7.5..9.5. The frustum result is therefore worked out for each mesh and not taken over from
    // the root.
    model_->DrawTree(NodeWalkChildren);
    std::vector<Queued> queued = TakeQueue();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].flags, uint32_t{FrustumCrossing});
    EXPECT_EQ(queued[1].flags, uint32_t{FrustumInside});  // the glass mesh lies 7 further
}

}  // namespace
