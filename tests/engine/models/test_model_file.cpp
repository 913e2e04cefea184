// The .3db reader against writer-made files: valid files, every refused
// form of Bad input, the round trip, instances and the name lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/images/Material.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "model_fixtures.h"

namespace {

// A transform root "Root" with two children: "Turret", a box of two groups
// (the second of kind 1), and "Hull", a quad with a child of its own.
Model3dbDescription TankLike() {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("cadenaizq01"), MakePlainMaterial("hull", 0.5f, 0.5f, 0.5f)};
    // Bits 0, 1 and 6 make the slot mask 0x43. The refused mask 0x1043 further down is this one
    // with bit 12 added.
    d.materials[1].slots = {{0, 1.0f, ""}, {1, 0.5f, "BASE.TGA"}, {6, 0.25f, "ALPHA.TGA"}};
    d.root.name = "Root";
    d.root.local = AxisSwap(1, 2, 3);
    Model3dbNode turret = MakeBoxNode("Turret", {-1, -1, -1}, {1, 1, 1});
    turret.local = Translation(0, 5, 0);
    turret.mesh = Translation(0, 0, 2);
    // split the box's 12 triangles into 10 of kind 0 and 2 of kind 1
    Model3dbGroup second = turret.groups[0];
    second.kind = 1;
    second.material = 1;
    // The copy drops the first 10 triangles and the original keeps just those, so each of the 12
    // lands in exactly one group. The copy has to be taken before the resize, or the last two
    // would be lost.
    second.triangles.erase(second.triangles.begin(), second.triangles.begin() + 10);
    turret.groups[0].triangles.resize(10);
    turret.groups.push_back(second);
    Model3dbNode hull = MakeQuadNode("Hull", {0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 1, 0}, 1);
    hull.children.push_back(MakeBoxNode("gun", {0, 0, 0}, {1, 1, 1}));
    // Children are copied by value, so the hull must already hold its gun here. In pre-order the
    // nodes become root 0, turret 1, hull 2 and gun 3, the indices that the tests below rely on.
    d.root.children = {turret, hull};
    return d;
}

// Gives each test its own matrix stack. The models are locals of the test bodies, so they are
// destroyed before TearDown frees the stack.
class ModelFile : public ::testing::Test {
protected:
    void SetUp() override { CreateMatrixStack(); }
    void TearDown() override { FreeMatrixStack(); }

    // Checks that a refused file yields a model object with nothing in it: no root, nodes,
    // materials or vertices, even when the reader had got past valid records before the bad one.
    // The result starts at -1 so that a reader that never sets it is not taken for one that
    // returned 0.
    static void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
        int result = -1;
        std::unique_ptr<Model> model = ReadModelBytes(bytes, &result);
        EXPECT_EQ(result, 0) << what;
        EXPECT_EQ(model->root, nullptr) << what;
        EXPECT_EQ(model->MaterialCount(), 0u) << what;
        EXPECT_EQ(model->NodeCount(), 0u) << what;
        EXPECT_EQ(model->vertex_count, 0u) << what;
    }
};

TEST_F(ModelFile, ReadsTransformNodesNamesAndBothGroupKinds) {
    int result = 0;
    std::unique_ptr<Model> model = ReadModelDescription(TankLike(), &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(model->NodeCount(), 4u);
    EXPECT_EQ(model->root->IsEmpty(), 1u);
    EXPECT_EQ(model->root->children.size(), 2u);
    // Names come back in lower case although the writer was given "Root", "Turret" and "Hull".
    EXPECT_STREQ(model->nodes[0]->GetName(), "root");
    EXPECT_STREQ(model->nodes[1]->GetName(), "turret");
    EXPECT_STREQ(model->nodes[2]->GetName(), "hull");
    EXPECT_STREQ(model->nodes[3]->GetName(), "gun");
    // After the kind-1 group's 2 x 6 words the child count still reads right:
    // the turret has no children and the hull's child follows.
    EXPECT_TRUE(model->nodes[1]->children.empty());
    EXPECT_EQ(model->nodes[2]->children.size(), 1u);
    MeshNode* turret = model->nodes[1]->GetMeshNode();
    ASSERT_NE(turret->groups, nullptr);
    ASSERT_NE(turret->groups->next, nullptr);
    // The group was written with kind 1 but is held as kind 0 once read, so the kind in the file
    // can't be recovered from the model.
    EXPECT_EQ(turret->groups->next->kind, 0u);
    EXPECT_EQ(turret->groups->next->triangle_count, 2u);
    EXPECT_EQ(turret->groups->next->material, 1u);
    EXPECT_EQ(turret->triangle_count, 12u);
    EXPECT_EQ(model->MaterialCount(), 2u);
}

TEST_F(ModelFile, ReadsSlotsInAscendingBitOrderWithTheirAmounts) {
    std::unique_ptr<Model> model = ReadModelDescription(TankLike());
    ASSERT_TRUE(model && model->root);
    const Material* hull = model->materials[1];
    EXPECT_EQ(hull->slot_amount[0], 1.0f);
    EXPECT_EQ(hull->slot_amount[1], 0.5f);
    EXPECT_EQ(hull->slot_amount[6], 0.25f);
    EXPECT_STREQ(hull->slot_name[1], "BASE.TGA");
    EXPECT_STREQ(hull->slot_name[6], "ALPHA.TGA");
    // A bit missing from the mask leaves its slot name null rather than empty.
    EXPECT_EQ(hull->slot_name[2], nullptr);
}

TEST_F(ModelFile, AcceptsGroupsPastTheCountEmptyGroupsAndTrailingBytes) {
    Model3dbDescription d = TankLike();
    Model3dbNode& turret = d.root.children[0];
    turret.groups.insert(turret.groups.begin(), Model3dbGroup{0, 0, {}});  // no triangles: read, not stored
    // The reader goes on until the running sum reaches the declared count: 0, then 10, still below
    // 11, then 12, which ends the list.
    turret.triangle_count = 11;  // the last group takes the sum past it
    d.trailing = {1, 2, 3, 4, 5};
    int result = 0;
    std::unique_ptr<Model> model = ReadModelDescription(d, &result);
    ASSERT_EQ(result, 1);
    MeshNode* node = model->nodes[1]->GetMeshNode();
    // The node keeps the declared 11, not the 12 triangles its groups really hold.
    EXPECT_EQ(node->triangle_count, 11u);
    int groups = 0;
    for (FaceGroup* g = node->groups; g; g = g->next) ++groups;
    // Three groups were written, but the empty one is not linked into the list.
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(model->NodeCount(), 4u);
}

TEST_F(ModelFile, RoundTripKeepsTheTree) {
    Model3dbDescription d = TankLike();
    std::unique_ptr<Model> model = ReadModelDescription(d);
    ASSERT_TRUE(model && model->root);
    // The flattened list has the same order as the model's node array, so index i names the same
    // node in both.
    std::vector<const Model3dbNode*> written = FlattenModel3dbNodes(d);
    ASSERT_EQ(written.size(), model->NodeCount());
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i]->name);
        const Model3dbNode& w = *written[i];
        MeshNode* r = model->nodes[i]->GetMeshNode();
        std::string lower = w.name;
        // The cast to unsigned char matters because tolower is undefined for negative values other
        // than EOF, which a plain char above 127 may be.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_STREQ(r->name, lower.c_str());
        EXPECT_TRUE(MatricesEqual(r->local_matrix, w.local));
        EXPECT_TRUE(MatricesEqual(r->mesh_matrix, w.mesh));
        ASSERT_EQ(r->position_count, w.positions.size());
        ASSERT_EQ(r->corner_count, w.corners.size());
        EXPECT_EQ(r->children.size(), w.children.size());
        // Twelve bytes are the three floats of a position, so this demands identical bits and not
        // just equal values.
        for (size_t p = 0; p < w.positions.size(); ++p) EXPECT_EQ(0, std::memcmp(&r->positions[p], &w.positions[p], 12));
        for (size_t c = 0; c < w.corners.size(); ++c) {
            EXPECT_EQ(r->corners[c].position, w.corners[c].position);
            EXPECT_EQ(r->corners[c].nx, w.corners[c].normal.x);
            EXPECT_EQ(r->corners[c].v, w.corners[c].v);
        }
        if (!w.positions.empty()) {
            // The box covers the raw positions, with neither node matrix applied: the turret's
            // max_z is 1 although its mesh matrix moves it by 2.
            AxisBox box = r->GetAxisBox();
            // The limits start inside out, so the first position replaces both.
            float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
            for (const Vector3& p : w.positions) {
                const float* f = &p.x;
                for (int k = 0; k < 3; ++k) low[k] = std::fmin(low[k], f[k]), high[k] = std::fmax(high[k], f[k]);
            }
            EXPECT_EQ(box.min_x, low[0]);
            EXPECT_EQ(box.max_z, high[2]);
            // The oriented box starts aligned to the axes and is derived from the same extremes.
            // The hull spans x from 0 to 4, which gives a centre of 2.
            const OrientedBox& ob = r->GetOrientedBox();
            EXPECT_EQ(ob.centre.x, (low[0] + high[0]) / 2);
            EXPECT_EQ(ob.half_size[1], (high[1] - low[1]) / 2);
            EXPECT_EQ(ob.axis[2].z, 1.0f);
        }
        FaceGroup* g = r->groups;
        for (const Model3dbGroup& wg : w.groups) {
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(g->indices.size(), wg.triangles.size() * 3);
            // Indices are stored flat, three to a triangle, so corner k of triangle t is at t * 3
            // + k.
            for (size_t t = 0; t < wg.triangles.size(); ++t)
                for (int k = 0; k < 3; ++k) EXPECT_EQ(g->indices[t * 3 + k], wg.triangles[t][k]);
            EXPECT_EQ(g->material, wg.material);
            g = g->next;
        }
        // The list must end together with the written groups, which catches any extra group the
        // reader might add.
        EXPECT_EQ(g, nullptr);
    }
    EXPECT_STREQ(model->materials[0]->name, "cadenaizq01");
    EXPECT_EQ(model->materials[1]->diffuse[0], 0.5f);
}

TEST_F(ModelFile, RefusesWrongMagicNoMaterialsAndEveryCutFile) {
    Model3dbImage image = WriteModel3db(TankLike());
    ASSERT_TRUE(image.ok());
    std::vector<uint8_t> wrong = image.bytes;
    // Only the last byte of the magic changes, so a check of the first three would let this
    // through.
    wrong[3] = 'E';  // "3DBE"
    ExpectRefused(wrong, "3DBE");
    std::vector<uint8_t> none = image.bytes;
    PutModel3dbU32(none, image.Offset("material_count"), 0);
    ExpectRefused(none, "no materials");
    // Runs from the empty file to one byte short of the whole. The fixture has no trailing bytes,
    // so even the longest cut damages the last node's child count.
    for (size_t length = 0; length < image.bytes.size(); ++length)
        ExpectRefused(std::vector<uint8_t>(image.bytes.begin(), image.bytes.begin() + length),
                      "cut at " + std::to_string(length));
}

TEST_F(ModelFile, RefusesHostileCountsAndIndices) {
    Model3dbImage image = WriteModel3db(TankLike());
    ASSERT_TRUE(image.ok());
    struct Case {
        const char* field;
        uint32_t value;
    };
    // Large values test the size arithmetic: 0x40000000 positions of 12 bytes would wrap to 0 in
    // 32 bits and seem to fit. Small ones sit just past a limit: with two materials index 2 is
    // refused, and with 24 corners index 24. A root child count of 3 asks for a node after the
    // data has ended.
    const Case cases[] = {
        {"material_count", 0xFFFFFFFFu},
        {"material[1].slot_mask", 0x1043},  // bit 12
        {"node[1].position_count", 0x40000000u},
        {"node[1].corner_count", 0xFFFFFFFFu},
        {"node[1].corner_count", 65537},
        {"node[1].triangle_count", 0xFFFFFFFFu},
        {"node[1].group[0].triangle_count", 0x7FFFFFFFu},
        {"node[1].group[1].triangle_count", 0x10000000u},
        {"node[1].corner[5].position", 8},
        {"node[1].group[0].triangle[3]", 24},
        {"node[1].group[0].material", 2},
        {"node[1].group[0].kind", 2},
        {"node[1].group[1].kind", 7},
        {"node[0].child_count", 0xFFFFFFFFu},
        {"node[0].child_count", 3},
        {"node[2].child_count", 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so a refusal can only come from that one field.
        std::vector<uint8_t> bytes = image.bytes;
        PutModel3dbU32(bytes, image.Offset(c.field), c.value);
        ExpectRefused(bytes, std::string(c.field) + " = " + std::to_string(c.value));
    }
}

TEST_F(ModelFile, RefusesNamesPastTheirLimits) {
    Model3dbDescription d = TankLike();
    // The longest accepted names are 259 characters for materials and textures and 16383 for
    // nodes. With the closing zero that makes 260 and 16384 bytes.
    d.materials[0].name = std::string(259, 'm');
    d.root.children[1].name = std::string(16383, 'n');
    d.materials[1].slots[1].texture = std::string(259, 't');
    Model3dbImage image = WriteModel3db(d);
    ASSERT_TRUE(image.ok());
    int result = 0;
    ReadModelBytes(image.bytes, &result);
    ASSERT_EQ(result, 1);  // the limits themselves are fine
    // Overwriting a name's zero byte makes it run into the following bytes,
    // whose own zero comes one character past the limit or later.
    const char* names[] = {"material[0].name", "node[2].name", "material[1].slot[1].texture"};
    for (const char* name : names) {
        std::vector<uint8_t> bytes = image.bytes;
        // A name field's size includes its zero, so offset + size - 1 is the terminator itself.
        for (const Model3dbField& field : image.fields)
            if (field.name == name) bytes[field.offset + field.size - 1] = 'x';
        ExpectRefused(bytes, name);
    }
}

TEST_F(ModelFile, RefusesNestingDeeperThan256Levels) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("m")};
    Model3dbNode* node = &d.root;
    for (uint32_t level = 0; level < 256; ++level) {
        node->children.push_back({});
        // The pointer stays valid because each children vector receives just one element and is
        // not touched again.
        node = &node->children.back();
    }
    Model3dbImage image = WriteModel3db(d);
    ASSERT_TRUE(image.ok());
    int result = 0;
    std::unique_ptr<Model> deep = ReadModelBytes(image.bytes, &result);
    ASSERT_EQ(result, 1);
    // The root plus 256 nested children, so the root itself is not counted towards the 256 levels.
    EXPECT_EQ(deep->NodeCount(), 257u);
    // One level more: the deepest node gets a child of its own.
    std::vector<uint8_t> bytes = image.bytes;
    PutModel3dbU32(bytes, image.Offset("node[256].child_count"), 1);
    std::vector<uint8_t> record(105, 0);  // an empty name, no mesh, zero matrices, no children
    // The deepest node is the last record in pre-order, so its child belongs at the very end. With
    // a complete record there, the file is refused for its depth and not for being cut short.
    bytes.insert(bytes.end(), record.begin(), record.end());
    ExpectRefused(bytes, "257 levels");
}

TEST_F(ModelFile, LoadOpensThroughTheResolverAndMissingFilesLeaveAnEmptyTree) {
    std::string folder = ::testing::TempDir() + "models_load/vehicles";
    ASSERT_TRUE(WriteModel3dbFile(folder + "/US Jeep.3DB", TankLike()));
    Model jeep;
    // The request differs from the written name in case and ends in a space, yet must open the
    // same file.
    EXPECT_EQ(jeep.Load((folder + "/us jeep.3db ").c_str()), 1);
    EXPECT_EQ(jeep.NodeCount(), 4u);
    // A constructor has no result to return, so a null root is the sign that the load failed.
    Model missing((folder + "/none.3db").c_str());
    EXPECT_EQ(missing.root, nullptr);
    EXPECT_EQ(missing.Load((folder + "/none.3db").c_str()), 0);
    AxisBox box;
    missing.GetBounds(box, 1);
    EXPECT_EQ(box.min_x, EmptyAxisBox().min_x);
    // Starting from 0 shows that RayTest itself writes infinity when nothing is hit.
    float t = 0;
    EXPECT_EQ(missing.RayTest({0, 0, 0}, {0, 0, 1}, t), nullptr);
    EXPECT_TRUE(std::isinf(t));
}

TEST_F(ModelFile, SoftwarePathRunsHoldEachGroupsCornersInOrderOfFirstUse) {
    std::unique_ptr<Model> model = ReadModelDescription(TankLike());
    ASSERT_TRUE(model && model->root);
    ASSERT_EQ(model->hardware_tnl, 0u);  // no device: the software path
    uint32_t running = 0;
    for (ModelNode* n : model->nodes) {
        MeshNode* node = n->GetMeshNode();
        // A node without groups, such as the root, still gets the running count and adds nothing
        // to it.
        EXPECT_EQ(node->first_vertex, running);
        for (FaceGroup* g = node->groups; g; g = g->next) {
            EXPECT_EQ(g->first_vertex, running);
            running += g->distinct_corner_count;
            std::vector<int> seen;
            for (size_t i = 0; i < g->indices.size(); ++i) {
                // A remapped index is a place in the group's distinct corner list. For corners 5,
                // 7, 5 the list is 5, 7 and the remapped indices are 0, 1, 0.
                EXPECT_EQ(g->distinct_corners[g->remapped[i]], g->indices[i]);
                if (std::find(seen.begin(), seen.end(), g->indices[i]) == seen.end()) seen.push_back(g->indices[i]);
            }
            EXPECT_EQ(std::vector<int>(g->distinct_corners.begin(), g->distinct_corners.end()), seen);
        }
    }
    EXPECT_EQ(model->vertex_count, running);
}

TEST_F(ModelFile, InstancesMirrorTheModelAndKeepTheirOwnMatrices) {
    std::unique_ptr<Model> model = ReadModelDescription(TankLike());
    ASSERT_TRUE(model && model->root);
    // Switched off before the instances are made, to show below that they copy the flag.
    model->nodes[3]->enabled = 0;
    std::unique_ptr<ModelInstance> a(CreateModelInstance(model.get()));
    std::unique_ptr<ModelInstance> b(CreateModelInstance(a.get()));  // of an instance: the same model
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetModel(), model.get());
    ASSERT_EQ(a->NodeCount(), model->NodeCount());
    for (uint32_t i = 0; i < model->NodeCount(); ++i) {
        EXPECT_STREQ(a->nodes[i]->GetName(), model->nodes[i]->GetName());
        // Instance nodes refer to the model's own mesh nodes, so the geometry is shared and the
        // model has to outlive its instances. Here they are declared after it and so are destroyed
        // first.
        EXPECT_EQ(a->nodes[i]->GetMeshNode(), model->nodes[i]);
        EXPECT_EQ(b->nodes[i]->GetMeshNode(), model->nodes[i]);
    }
    EXPECT_EQ(a->nodes[3]->enabled, 0);
    EXPECT_EQ(a->MaterialCount(), 2u);
    // Materials are separate objects for each instance, unlike the meshes.
    EXPECT_NE(a->materials[0], model->materials[0]);
    Matrix4 turned = AxisSwap(0, 0, 0);
    a->nodes[1]->local_matrix = turned;
    a->nodes[1]->mesh_matrix = turned;
    EXPECT_TRUE(MatricesEqual(model->nodes[1]->local_matrix, Translation(0, 5, 0)));
    EXPECT_TRUE(MatricesEqual(b->nodes[1]->local_matrix, Translation(0, 5, 0)));
    // Each restore resets only its own matrix, taking the value from the model: the mesh matrix
    // stays turned until its own call.
    a->nodes[1]->RestoreLocalMatrix();
    EXPECT_TRUE(MatricesEqual(a->nodes[1]->local_matrix, Translation(0, 5, 0)));
    EXPECT_TRUE(MatricesEqual(a->nodes[1]->mesh_matrix, turned));
    a->nodes[1]->RestoreMeshMatrix();
    EXPECT_TRUE(MatricesEqual(a->nodes[1]->mesh_matrix, Translation(0, 0, 2)));

    Model empty;
    std::unique_ptr<ModelInstance> none(CreateModelInstance(&empty));
    // An empty model still gives an instance, just one without nodes, so callers must test the
    // root and not only the pointer.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->root, nullptr);
    EXPECT_EQ(none->NodeCount(), 0u);
}

TEST_F(ModelFile, FindsNodesCaseInsensitivelyAndMaterialsExactly) {
    Model3dbDescription d = TankLike();
    d.root.children[1].children[0].name = "TURRET";  // a second "turret", later in the array
    d.root.children[1].name = "h\xC9LL";
    std::unique_ptr<Model> model = ReadModelDescription(d);
    ASSERT_TRUE(model && model->root);
    // Nodes 1 and 3 both match; the lower index wins.
    EXPECT_EQ(model->FindNode("Turret"), 1);
    EXPECT_EQ(model->FindNode("turret"), 1);
    EXPECT_EQ(model->FindNode("h\xC9LL"), 2);
    EXPECT_EQ(model->FindNode("h\xE9ll"), -1);  // bytes above 127 are not folded
    EXPECT_EQ(model->FindNode("tower"), -1);
    EXPECT_EQ(model->FindMaterial("cadenaizq01"), 0);
    EXPECT_EQ(model->FindMaterial("Cadenaizq01"), -1);
    EXPECT_EQ(model->FindMaterial("none"), -1);
    Model empty;
    EXPECT_EQ(empty.FindNode("turret"), -1);
    EXPECT_EQ(empty.FindMaterial("hull"), -1);
}

TEST_F(ModelFile, MaterialIndexOperationsIgnoreIndicesOutOfRange) {
    std::unique_ptr<Model> model = ReadModelDescription(TankLike());
    ASSERT_TRUE(model && model->root);
    // These lie just outside the valid indices 0 and 1, one on each side.
    for (int32_t index : {-1, 2}) {
        model->SetMaterialTextureOffset(index, 0.5f, 0.25f);
        model->EnableMaterialTextureTransform(index);
    }
    for (Material* material : model->materials) {
        EXPECT_EQ(material->texture_offset[0], 0.0f);
        EXPECT_EQ(material->flags & MaterialTextureTransform, 0u);
    }
    // Setting an offset also turns on the texture transform flag, with no separate enable call.
    model->SetMaterialTextureOffset(1, 0.5f, 0.25f);
    EXPECT_EQ(model->materials[1]->texture_offset[0], 0.5f);
    EXPECT_EQ(model->materials[1]->texture_offset[1], 0.25f);
    EXPECT_NE(model->materials[1]->flags & MaterialTextureTransform, 0u);
    model->EnableMaterialTextureTransform(0);
    EXPECT_NE(model->materials[0]->flags & MaterialTextureTransform, 0u);
}

}  // namespace
