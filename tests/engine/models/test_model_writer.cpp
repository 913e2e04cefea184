// The ".3db" writer: the layout it writes, its field map and the
// descriptions it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"

namespace {

// Writes small descriptions to ".3db" images and checks the bytes, the named field offsets and the
// errors that come back. Most cases start from WorkedExample, whose size and offsets are known,
// and change one thing, so a difference in the result can be traced to that change. Values are
// read at offsets looked up by field name and copied out with memcpy, since the fields are packed
// and need not be aligned. The shape tests check the generators that other model tests build on,
// for counts, winding and whether their output can be written.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The smallest model with a mesh: one material, a transform root and a
// child of one triangle.
Model3dbDescription WorkedExample() {
    // The root has no mesh and its child has one, so both kinds of node are written. The three
    // corners use one position each, which makes 2 the highest valid index for both positions and
    // corners.
    Model3dbDescription description;
    description.materials.push_back(MakePlainMaterial("mat"));
    description.root.name = "root";
    Model3dbNode box;
    box.name = "box";
    box.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    box.corners = {{0, {0, 0, -1}, 0, 0}, {1, {0, 0, -1}, 1, 0}, {2, {0, 0, -1}, 0, 1}};
    box.groups.push_back({0, 0, {{0, 1, 2}}});
    description.root.children.push_back(box);
    return description;
}

TEST(ModelFileWriter, WritesTheWorkedExampleLayout) {
    Model3dbImage image = WriteModel3db(WorkedExample());
    ASSERT_TRUE(image.ok()) << image.error;
    // The first node's name starts at 88, behind 8 bytes of header and 80 of material, and the
    // second's at 197, which leaves 272 bytes up to the end of the image.
    EXPECT_EQ(image.bytes.size(), 469u);
    EXPECT_EQ(0, std::memcmp(image.bytes.data(), "3DBF", 4));
    EXPECT_EQ(WordAt(image.bytes, image.Offset("material_count")), 1u);
    EXPECT_EQ(image.Offset("node[0].name"), 8u + 80u);
    EXPECT_EQ(image.Offset("node[1].name"), 8u + 80u + 109u);
    EXPECT_EQ(WordAt(image.bytes, image.Offset("node[0].child_count")), 1u);
    EXPECT_EQ(WordAt(image.bytes, image.Offset("node[1].triangle_count")), 1u);
    // The computed box is the positions' bounds.
    float box[6];
    std::memcpy(box, image.bytes.data() + image.Offset("node[1].box"), sizeof(box));
    const float expected[6] = {0, 0, 0, 1, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expected[i]);
    // Fields follow each other without gaps.
    for (size_t i = 1; i < image.fields.size(); ++i)
        EXPECT_EQ(image.fields[i].offset, image.fields[i - 1].offset + image.fields[i - 1].size) << image.fields[i].name;
}

TEST(ModelFileWriter, KindOneGroupsCarryThreeExtraWordsPerTriangle) {
    Model3dbDescription description = WorkedExample();
    description.root.children[0].groups[0].kind = 1;
    Model3dbImage kind1 = WriteModel3db(description);
    ASSERT_TRUE(kind1.ok());
    // One triangle with three extra 4-byte words adds 12 bytes. The extra words follow the
    // triangle's three corner indices, which take up the first 12.
    EXPECT_EQ(kind1.bytes.size(), 469u + 12u);
    EXPECT_EQ(kind1.Offset("node[1].group[0].triangle[0].extra"), kind1.Offset("node[1].group[0].triangle[0]") + 12);
}

TEST(ModelFileWriter, WritesSlotsInAscendingOrderWithTheirMask) {
    Model3dbDescription description = WorkedExample();
    description.materials[0].slots = {{0, 1.0f, ""}, {1, 0.5f, "base.tga"}, {6, 0.25f, "alpha.tga"}};
    Model3dbImage image = WriteModel3db(description);
    ASSERT_TRUE(image.ok());
    // Each slot sets the bit of its own number: 1 for slot 0, 2 for slot 1 and 64 for slot 6 make
    // 67, or 0x43.
    EXPECT_EQ(WordAt(image.bytes, image.Offset("material[0].slot_mask")), 0x43u);
    EXPECT_EQ(image.Offset("material[0].slot[6].texture"), image.Offset("material[0].slot[6].amount") + 4);
}

TEST(ModelFileWriter, RefusesDescriptionsThatBreakTheFormat) {
    // A case is a label and a function that damages the description. The lambdas capture nothing,
    // which is what lets them convert to plain function pointers.
    struct Case {
        const char* what;
        void (*change)(Model3dbDescription&);
    };
    // Several cases sit right at a limit: index 3 where 0 to 2 exist, material 1 where there is
    // just material 0, kind 2 after 0 and 1. A check that is off by one would let them through.
    const Case cases[] = {
        {"no materials", [](Model3dbDescription& d) { d.materials.clear(); }},
        {"slot above 11", [](Model3dbDescription& d) { d.materials[0].slots = {{12, 1.0f, "x"}}; }},
        {"slots out of order", [](Model3dbDescription& d) { d.materials[0].slots = {{6, 1, "a"}, {1, 1, "b"}}; }},
        {"long material name", [](Model3dbDescription& d) { d.materials[0].name = std::string(260, 'm'); }},
        {"long node name", [](Model3dbDescription& d) { d.root.name = std::string(16384, 'n'); }},
        {"corner position", [](Model3dbDescription& d) { d.root.children[0].corners[2].position = 3; }},
        {"group corner", [](Model3dbDescription& d) { d.root.children[0].groups[0].triangles[0][1] = 3; }},
        {"group material", [](Model3dbDescription& d) { d.root.children[0].groups[0].material = 1; }},
        {"group kind", [](Model3dbDescription& d) { d.root.children[0].groups[0].kind = 2; }},
        {"count past the groups", [](Model3dbDescription& d) { d.root.children[0].triangle_count = 2; }},
        {"mesh on a transform node", [](Model3dbDescription& d) { d.root.corners.push_back({}); }},
        {"fourth column", [](Model3dbDescription& d) { d.root.local.m[3] = 1.0f; }},
    };
    for (const Case& c : cases) {
        // A fresh description for every case keeps one fault from hiding another.
        Model3dbDescription description = WorkedExample();
        c.change(description);
        Model3dbImage image = WriteModel3db(description);
        EXPECT_FALSE(image.ok()) << c.what;
        // A refused description must give no bytes at all, so a caller cannot write half an image
        // to disk.
        EXPECT_TRUE(image.bytes.empty()) << c.what;
    }
}

TEST(ModelFileWriter, RefusesNestingDeeperThanTheLimit) {
    Model3dbDescription description = WorkedExample();
    Model3dbNode* node = &description.root;
    // Builds a chain with as many levels below the root as the limit allows; that still writes,
    // and a single further child is refused.
    for (uint32_t level = 0; level < kModel3dbDepthLimit; ++level) {
        node->children.push_back({});
        // The pointer is taken after push_back because growing the vector may move its elements.
        // Lists higher up are not touched again, so the chain of pointers stays valid.
        node = &node->children.back();
    }
    EXPECT_TRUE(WriteModel3db(description).ok());
    node->children.push_back({});
    EXPECT_FALSE(WriteModel3db(description).ok());
}

TEST(ModelFileShapes, BoxFacesPointOutwardAndWindAgainstTheirNormals) {
    Model3dbNode box = MakeBoxNode("box", {-1, -2, -3}, {1, 2, 3});
    ASSERT_EQ(box.groups.size(), 1u);
    // The 8 positions are shared between faces, but a corner also holds a normal, so each of the 6
    // faces needs 4 corners of its own, 24 in all.
    EXPECT_EQ(box.positions.size(), 8u);
    EXPECT_EQ(box.corners.size(), 24u);
    EXPECT_EQ(box.groups[0].triangles.size(), 12u);
    for (const auto& triangle : box.groups[0].triangles) {
        Vector3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = box.positions[box.corners[triangle[k]].position];
        Vector3 n = box.corners[triangle[0]].normal;
        Vector3 e1{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        Vector3 e2{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        Vector3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        // The cross product of two edges gives the side from which the triangle winds
        // counterclockwise. A negative dot product means that this side is opposite to the stored
        // normal, and the strict comparison also rules out triangles without area.
        EXPECT_LT(cross.x * n.x + cross.y * n.y + cross.z * n.z, 0.0f);
        // the face's corners lie on the side its normal points to
        for (int k = 0; k < 3; ++k) EXPECT_GT(p[k].x * n.x + p[k].y * n.y + p[k].z * n.z, 0.0f);
    }
    // Leaving out one face removes its two triangles, 12 - 2 = 10.
    EXPECT_EQ(MakeBoxNode("open", {-1, -1, -1}, {1, 1, 1}, 0, BoxFaceMinusZ).groups[0].triangles.size(), 10u);
}

TEST(ModelFileShapes, GeneratedModelsHaveTheAskedSizeAndWrite) {
    Model3dbDescription model = MakeMultiNodeModel(4000, 9);
    // The list holds pointers into the description, which has to stay alive and unchanged while
    // they are used.
    std::vector<const Model3dbNode*> nodes = FlattenModel3dbNodes(model);
    EXPECT_EQ(nodes.size(), 9u);
    size_t triangles = 0;
    for (const Model3dbNode* node : nodes)
        for (const Model3dbGroup& group : node->groups) triangles += group.triangles.size();
    // The requested count is a minimum, and the generator may go over it by at most 11 triangles.
    EXPECT_GE(triangles, 4000u);
    EXPECT_LT(triangles, 4012u);
    EXPECT_TRUE(WriteModel3db(model).ok());
    Model3dbDescription cylinder;
    cylinder.materials.push_back(MakePlainMaterial("m"));
    cylinder.root = MakeCylinderNode("wheel", {0, 0, 0}, 2, 10, 4, 12);
    EXPECT_EQ(cylinder.root.groups[0].triangles.size(), 48u);
    EXPECT_TRUE(WriteModel3db(cylinder).ok());
}

}  // namespace
