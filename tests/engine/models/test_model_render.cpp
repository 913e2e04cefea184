// Models drawn headless and read back: a lit cube against the lighting rule
// of the device, back faces culled through an open box unless its material
// is two-sided, the software path against the hardware path, and a faded
// quad that reaches the screen through the draw queue.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/pipeline/MatrixMath.h"
#include "headless_display.h"
#include "model_fixtures.h"

namespace {

constexpr Rgb kClear{0, 0, 128};
constexpr float kAmbient = 32.0f / 255.0f;
// The light travels along (0.48, 0.6, 0.64), a unit vector.
constexpr float kLight[3] = {0.48f, 0.6f, 0.64f};
constexpr float kDiffuse[3] = {0.8f, 0.6f, 0.4f};

Model3dbDescription Cube(uint32_t skip_faces = 0, uint32_t two_sided = 0) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("paint", kDiffuse[0], kDiffuse[1], kDiffuse[2])};
    d.materials[0].two_sided = two_sided;
    d.root = MakeBoxNode("cube", {-1, -1, -1}, {1, 1, 1}, 0, skip_faces);
    return d;
}

// Global ambient times the material's ambient (its diffuse colour) plus
// the diffuse colour times the light's cosine on the face.
Rgb LitColour(float nx, float ny, float nz) {
    const float cosine = std::max(0.0f, -(nx * kLight[0] + ny * kLight[1] + nz * kLight[2]));
    Rgb c{};
    int* channels[3] = {&c.r, &c.g, &c.b};
    for (int i = 0; i < 3; ++i) {
        *channels[i] = static_cast<int>(std::lround(255.0f * std::min(1.0f, kDiffuse[i] * (kAmbient + cosine))));
    }
    return c;
}

class ModelRender : public HeadlessDisplay {
protected:
    void SetUp() override {
        HeadlessDisplay::SetUp();
        SetAmbientLight(0xFF202020u);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.dvDirection = {kLight[0], kLight[1], kLight[2]};
        ASSERT_TRUE(SetLight(0, light));
        ASSERT_TRUE(EnableLight(0, 1));
        SetRenderSwitch(RenderSwitchLighting, 1);
    }

    // The model drawn with its World at (x, y, z), the frame read back.
    std::vector<Rgb> Draw(Model& model, float x, float y, float z) {
        Clear(kClear.r, kClear.g, kClear.b);
        EXPECT_TRUE(BeginScene());
        SetWorldMatrix(Translation(x, y, z));
        model.DrawTree(NodeWalkChildren);
        EXPECT_TRUE(EndScene());
        return ReadBack();
    }

    std::unique_ptr<Model> Load(const Model3dbDescription& d) {
        std::unique_ptr<Model> model = ReadModelDescription(d);
        EXPECT_TRUE(model && model->root);
        if (model) model->LoadMaterialTextures("", 0);
        return model;
    }
};

// Screen pixel of a camera-space point: a focal length of 64 pixels.
uint32_t ScreenX(float x, float z) { return static_cast<uint32_t>(64.0f + 64.0f * x / z); }
uint32_t ScreenY(float y, float z) { return static_cast<uint32_t>(64.0f - 64.0f * y / z); }

TEST_F(ModelRender, ALitCubeShowsTheLightingRuleOnEachVisibleFace) {
    std::unique_ptr<Model> cube = Load(Cube());
    ASSERT_TRUE(cube && cube->vertex_buffer);
    // Up and to the right: the front (-z), left (-x) and bottom (-y) faces
    // face the camera.
    const std::vector<Rgb> frame = Draw(*cube, 2.5f, 2.5f, 6.0f);
    ExpectColor(At(frame, ScreenX(2.5f, 5.0f), ScreenY(2.5f, 5.0f)), LitColour(0, 0, -1), 3, "front");
    ExpectColor(At(frame, ScreenX(1.5f, 6.0f), ScreenY(2.5f, 6.0f)), LitColour(-1, 0, 0), 3, "left");
    ExpectColor(At(frame, ScreenX(2.5f, 6.0f), ScreenY(1.5f, 6.0f)), LitColour(0, -1, 0), 3, "bottom");
    // Wholly inside the view it was drawn without clipping, which is on again.
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_CLIPPING), 1u);
    // Outside the outline the clear colour stays: the cube spans x and y
    // 1.5..3.5 at depths 5..7.
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool outside = x < ScreenX(1.5f, 7.0f) - 1 || x > ScreenX(3.5f, 5.0f) + 1 ||
                                 y > ScreenY(1.5f, 7.0f) + 1 || y < ScreenY(3.5f, 5.0f) - 1;
            if (!outside) continue;
            const Rgb p = At(frame, x, y);
            ASSERT_TRUE(p.r == kClear.r && p.g == kClear.g && p.b == kClear.b) << x << ", " << y;
        }
    }
}

TEST_F(ModelRender, BackFacesAreCulledUnlessTheMaterialIsTwoSided) {
    std::unique_ptr<Model> open = Load(Cube(BoxFaceMinusZ));
    ExpectColor(At(Draw(*open, 0, 0, 6), 64, 64), kClear, 0, "through the hole");
    std::unique_ptr<Model> two_sided = Load(Cube(BoxFaceMinusZ, 1));
    // The inside of the far face, turned from the light: ambient only.
    ExpectColor(At(Draw(*two_sided, 0, 0, 6), 64, 64), LitColour(0, 0, 1), 3, "inside");
}

TEST_F(ModelRender, TheSoftwarePathMatchesTheHardwarePath) {
    std::unique_ptr<Model> hardware = Load(Cube());
    ASSERT_EQ(hardware->hardware_tnl, 1u);
    const std::vector<Rgb> expected = Draw(*hardware, 2.5f, 2.5f, 6.0f);
    SetRenderSwitch(RenderSwitchAllowHardwareTnL, 0);
    std::unique_ptr<Model> software = Load(Cube());
    SetRenderSwitch(RenderSwitchAllowHardwareTnL, 1);
    ASSERT_EQ(software->hardware_tnl, 0u);
    ASSERT_TRUE(software->vertex_buffer && software->processed_buffer);
    const std::vector<Rgb> frame = Draw(*software, 2.5f, 2.5f, 6.0f);
    ASSERT_EQ(frame.size(), expected.size());
    size_t different = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const int error = std::max({std::abs(frame[i].r - expected[i].r), std::abs(frame[i].g - expected[i].g),
                                    std::abs(frame[i].b - expected[i].b)});
        if (error > 3) ++different;
    }
    // Rasterising transformed vertices may move a few edge pixels.
    EXPECT_LT(different, 40u);
    ExpectColor(At(frame, ScreenX(2.5f, 5.0f), ScreenY(2.5f, 5.0f)), LitColour(0, 0, -1), 3, "front");
}

TEST_F(ModelRender, AFadedQuadIsBlendedHalfWayAtTheEndOfTheScene) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("white")};
    d.root = MakeQuadNode("quad", {-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, -1});
    std::unique_ptr<Model> quad = Load(d);
    const Rgb opaque = At(Draw(*quad, 0, 0, 5), 64, 64);
    quad->opacity = 128;
    const Rgb faded = At(Draw(*quad, 0, 0, 5), 64, 64);
    const float a = 128.0f / 255.0f;
    const Rgb expected{static_cast<int>(opaque.r * a + kClear.r * (1 - a)),
                       static_cast<int>(opaque.g * a + kClear.g * (1 - a)),
                       static_cast<int>(opaque.b * a + kClear.b * (1 - a))};
    ExpectColor(faded, expected, 3, "half way");
    EXPECT_EQ(TheDrawQueue.count, 0u);

    // World and View move on before the end of the scene: the queued quad
    // is still drawn where it was queued, and the flush leaves the moved
    // matrices as they were.
    Clear(kClear.r, kClear.g, kClear.b);
    ASSERT_TRUE(BeginScene());
    SetWorldMatrix(Translation(0, 0, 5));
    quad->DrawTree(NodeWalkChildren);
    ASSERT_EQ(TheDrawQueue.count, 1u);
    const Matrix4 later_world = Translation(40, 0, 5), later_view = Translation(0, 30, 0);
    SetWorldMatrix(later_world);
    SetViewMatrix(later_view);
    ASSERT_TRUE(EndScene());
    ExpectColor(At(ReadBack(), 64, 64), expected, 3, "queued, then the matrices moved");
    Matrix4 world, view;
    GetWorldMatrix(world);
    GetViewMatrix(view);
    EXPECT_TRUE(MatricesEqual(world, later_world));
    EXPECT_TRUE(MatricesEqual(view, later_view));
}

TEST_F(ModelRender, TheShadowPassBlendsWithoutLightOrDepthWritesAndRestoresLighting) {
    std::unique_ptr<Model> cube = Load(Cube());
    Clear(kClear.r, kClear.g, kClear.b);
    ASSERT_TRUE(BeginScene());
    SetWorldMatrix(Translation(0, 0, 6));
    cube->DrawTree(NodeWalkChildren | NodeWalkShadow);
    ASSERT_TRUE(EndScene());
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_LIGHTING), 1u);
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_DESTBLEND), DWORD{D3DBLEND_INVSRCALPHA});
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_CLIPPING), 1u);
}

// The first vertices are running counts: per node of its corners on the
// hardware path, per face group of its distinct corners on the software
// path, in pre-order.
TEST_F(ModelRender, FirstVerticesAreRunningCountsOnBothPaths) {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("a"), MakePlainMaterial("b")};
    d.root.name = "root";
    Model3dbNode box = MakeBoxNode("box", {0, 0, 0}, {1, 1, 1});
    Model3dbGroup half = box.groups[0];
    half.material = 1;
    half.triangles.resize(6);
    box.groups[0].triangles.erase(box.groups[0].triangles.begin(), box.groups[0].triangles.begin() + 6);
    box.groups.push_back(half);
    d.root.children = {box, MakeQuadNode("quad", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -1})};
    std::unique_ptr<Model> hardware = Load(d);
    EXPECT_EQ(hardware->vertex_count, 24u + 4u);
    auto* box_node = static_cast<MeshNode*>(hardware->nodes[1]);
    auto* quad_node = static_cast<MeshNode*>(hardware->nodes[2]);
    EXPECT_EQ(box_node->first_vertex, 0u);
    EXPECT_EQ(quad_node->first_vertex, 24u);
    SetRenderSwitch(RenderSwitchAllowHardwareTnL, 0);
    std::unique_ptr<Model> software = Load(d);
    SetRenderSwitch(RenderSwitchAllowHardwareTnL, 1);
    box_node = static_cast<MeshNode*>(software->nodes[1]);
    quad_node = static_cast<MeshNode*>(software->nodes[2]);
    // Each half of the box uses its three faces' 12 corners.
    EXPECT_EQ(box_node->groups->first_vertex, 0u);
    EXPECT_EQ(box_node->groups->distinct_corner_count, 12u);
    EXPECT_EQ(box_node->groups->next->first_vertex, 12u);
    EXPECT_EQ(quad_node->groups->first_vertex, 24u);
    EXPECT_EQ(software->vertex_count, 28u);
    // Both draw the same picture.
    const std::vector<Rgb> a = Draw(*hardware, -0.5f, -0.5f, 4.0f);
    const std::vector<Rgb> b = Draw(*software, -0.5f, -0.5f, 4.0f);
    ExpectColor(At(b, 64, 64), At(a, 64, 64), 3, "centre");
}

}  // namespace
