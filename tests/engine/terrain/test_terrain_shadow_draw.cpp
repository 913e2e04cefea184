/*
 * Cuts box shadows and ground quads out of a small flat terrain and checks the pieces against
 * areas worked out independently. DrawShadow either hands back a GroundPieceList, which the caller
 * then owns, or draws at once and returns null; both ways are tested, along with lights and
 * terrains that give nothing. The list itself is tested for order, vertex ownership and the states
 * around its drawing. What is drawn is read from the fake device's call log, counted from the
 * latest Mark().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/geometry/ConvexHull2D.h"
#include "engine/terrain/GroundPieceList.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/TerrainShadow.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/pipeline_test_support.h"
#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

// Flat ground at height 80 (level 10) on 9 x 9 vertices, Scale 250
// (x and z -1000..1000), on the recording fake; the camera is the identity
// view, at the origin looking north.
class TerrainShadowDraw : public FakeDeviceTest {
protected:
    // The base set-up comes first because the texture format and the grid's textures need the
    // display. Level 10 times the YScale of 8 gives height 80, and 8 cells of 250 give the 2000
    // units of width. Mark() comes last so that the calls made while loading do not count in the
    // tests.
    void SetUp() override {
        FakeDeviceTest::SetUp();
        // The test's own name is part of the folder, so tests running side by side do not
        // overwrite or delete each other's images.
        folder_ = std::filesystem::temp_directory_path() /
                  ("terrain_shadow_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
        std::string heightmap = (folder_ / "flat.gif").string(), texture = (folder_ / "flat.tga").string();
        ASSERT_TRUE(terrain_set::WriteHeightmapGif(heightmap, Flat(9, 9, 10), 9, 9));
        ASSERT_TRUE(terrain_set::WriteTextureTga(texture, std::vector<uint8_t>(32 * 32 * 3, 90), 32, 32));
        TerrainDescriptor d = Descriptor(250, 8, 2, 2);
        d.HMap = heightmap.c_str();
        d.Texture = texture.c_str();
        d.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque16];
        grid_ = std::make_unique<TerrainGrid>(&d, 0);
        ASSERT_FALSE(grid_->IsEmpty());
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        SetPerspective(float(M_PI / 4), 16.0f, 16000.0f);
        Mark();
    }

    // Runs even when an assertion stopped SetUp, so grid_ may still be null here. The grid goes
    // before the base class takes the device down, and the error_code overload keeps a failed
    // removal from throwing.
    void TearDown() override {
        grid_.reset();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        FakeDeviceTest::TearDown();
    }

    // The three half sizes differ, so a mix-up of the box's axes changes the shadow's area.
    static OrientedBox Box(Vector3 centre) {
        OrientedBox box;
        box.centre = centre;
        box.axis[0] = {1, 0, 0};
        box.axis[1] = {0, 1, 0};
        box.axis[2] = {0, 0, 1};
        box.half_size[0] = 40;
        box.half_size[1] = 30;
        box.half_size[2] = 20;
        return box;
    }

    // The hull area of the box's corners flattened along the light onto y = 80.
    static double ShadowArea(const OrientedBox& box, Vector3 light, float dx) {
        Vector3 corners[8];
        ShadowBoxCorners(box, corners);
        Vector2 ground[8];
        for (int k = 0; k < 8; ++k) {
            // Solves corner.y - t * light.y = 80 for t, so light.y must not be zero. With light
            // (1, -2, 0.7), a corner at y = 230 gives t = -75 and lands 75 further along x and
            // 52.5 along z.
            float t = (corners[k].y - 80.0f) / light.y;
            ground[k] = {corners[k].x - t * light.x + dx, corners[k].z - t * light.z};
        }
        uint32_t hull[8];
        uint32_t n = ConvexHull2D(8, ground, hull);
        double area = 0.0;
        for (uint32_t k = 0; k < n; ++k) {
            const Vector2 &a = ground[hull[k]], &b = ground[hull[(k + 1) % n]];
            area += (double(a.x) * b.y - double(b.x) * a.y) / 2.0;
        }
        return area;
    }

    static double Area(const GroundPieceList& list, double* sumX) {
        double area = 0.0;
        *sumX = 0.0;
        for (const GroundPiece* p = list.first; p; p = p->next) {
            for (uint32_t k = 0; k < p->vertex_count; ++k) {
                const UnlitVertex &a = p->vertices[k], &b = p->vertices[(k + 1) % p->vertex_count];
                // Shoelace sum in x and z, signed by the winding. The callers use a fraction of
                // this area as their tolerance, so it has to come out positive: a negative
                // tolerance fails whatever the difference is.
                area += (double(a.x) * b.z - double(b.x) * a.z) / 2.0;
                *sumX += a.x;
                EXPECT_NEAR(a.y, 82.0f, 1e-3);  // lifted by the offset
                EXPECT_NEAR(a.ny, -1.0f, 1e-6);
            }
        }
        return area;
    }

    std::filesystem::path folder_;
    std::unique_ptr<TerrainGrid> grid_;
};

// The plane as a normal and an offset: y - 80 = 0.
const PlaneEquation kGround = {0.0, 1.0, 0.0, -80.0};

}  // namespace

TEST_F(TerrainShadowDraw, AStoredShadowCoversTheHexagonAndFollowsWorld) {
    const Vector3 light = {1.0f, -2.0f, 0.7f};
    const OrientedBox box = Box({100, 200, 50});
    AxisBox bounds{};
    // With 0 as the sixth argument the pieces are stored and the list belongs to the caller, hence
    // the unique_ptr. The light has no zero component, so three faces of the box show and the
    // outline is a hexagon.
    std::unique_ptr<GroundPieceList> list(grid_->DrawShadow(light, box, kGround, 1.3f, 2.0f, 0, &bounds));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->owns_vertices);
    ASSERT_GT(list->count, 0);
    double sumX = 0.0;
    double area = Area(*list, &sumX);
    // The top face gives 80 x 40 = 3200, and the two sides add 2400 x 0.5 and 4800 x 0.35, 6080 in
    // all. The shadow spans x 105 to 215 and z 61.5 to 122.5, well inside the terrain, so nothing
    // is lost at its edge.
    EXPECT_NEAR(area, ShadowArea(box, light, 0.0f), 1e-4 * area);
    // The bounds lie on the ground itself, without the offset of 2 that the stored vertices carry.
    EXPECT_NEAR(bounds.min_y, 80.0f, 1e-3);
    EXPECT_NEAR(bounds.max_y, 80.0f, 1e-3);
    EXPECT_LT(bounds.min_x, bounds.max_x);
    EXPECT_TRUE(CallsStartingWith("Device.DrawPrimitive").empty());  // stored, not drawn

    // With World moved 300 east, the same shadow 300 further east.
    Matrix4 moved = Identity();
    moved.m[12] = 300.0f;
    SetWorldMatrix(moved);
    std::unique_ptr<GroundPieceList> shifted(grid_->DrawShadow(light, box, kGround, 0.0f, 2.0f, 0, nullptr));
    ASSERT_NE(shifted, nullptr);
    double shiftedX = 0.0;
    double shiftedArea = Area(*shifted, &shiftedX);
    EXPECT_NEAR(shiftedArea, ShadowArea(box, light, 300.0f), 1e-4 * area);
    Matrix4 world;
    GetWorldMatrix(world);
    EXPECT_EQ(world.m[12], 300.0f);  // World is left as it was
}

TEST_F(TerrainShadowDraw, LightsThatCastNoHexagonGiveEmptyLists) {
    const OrientedBox box = Box({0, 200, 300});
    // Along a box axis: a rectangle, no triangle.
    std::unique_ptr<GroundPieceList> down(grid_->DrawShadow({0, -1, 0}, box, kGround, 0, 2, 0, nullptr));
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->count, 0);
    // Parallel to the ground: nothing can be cut, the bounds are zeroed.
    AxisBox bounds = {1, 2, 3, 4, 5, 6};
    std::unique_ptr<GroundPieceList> grazing(grid_->DrawShadow({1, 0, 0}, box, kGround, 0, 2, 0, &bounds));
    ASSERT_NE(grazing, nullptr);
    EXPECT_EQ(grazing->count, 0);
    EXPECT_EQ(bounds.min_x, 0.0f);
    EXPECT_EQ(bounds.max_z, 0.0f);
    // The same light with drawing asked for: null here, where storing gave an empty list that
    // still has to be deleted.
    EXPECT_EQ(grid_->DrawShadow({1, 0, 0}, box, kGround, 0, 2, 1, nullptr), nullptr);
}

TEST_F(TerrainShadowDraw, OffScreenShadowsAreStoredButNotDrawn) {
    // Behind the camera (the identity view looks north from the origin).
    const OrientedBox box = Box({0, 200, -600});
    EXPECT_EQ(grid_->DrawShadow({1, -2, 0.7f}, box, kGround, 0, 2, 1, nullptr), nullptr);
    EXPECT_TRUE(CallsStartingWith("Device.DrawPrimitive").empty());
    // The view matters only when drawing. The shadow falls on the terrain near z = -558, so
    // storing it still gives pieces.
    std::unique_ptr<GroundPieceList> stored(grid_->DrawShadow({1, -2, 0.7f}, box, kGround, 0, 2, 0, nullptr));
    ASSERT_NE(stored, nullptr);
    EXPECT_GT(stored->count, 0);
    // In view and drawn at once: fans, nothing stored.
    const OrientedBox ahead = Box({0, 200, 600});
    Mark();
    EXPECT_EQ(grid_->DrawShadow({1, -2, 0.7f}, ahead, kGround, 0, 2, 1, nullptr), nullptr);
    // Primitive type 6 is Direct3D's triangle fan.
    EXPECT_FALSE(CallsStartingWith("Device.DrawPrimitive 6").empty());
}

TEST_F(TerrainShadowDraw, GroundQuadsAreDrawnAsFansOfTheirPieces) {
    // The south-east triangle of cell (0..250, 0..250) holds the whole quad.
    const float inside[8] = {100, 10, 200, 10, 100, 60, 200, 60};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    grid_->DrawGroundQuad(inside, uv, 2.0f);
    std::vector<std::string> fans = CallsStartingWith("Device.DrawPrimitive 6");
    ASSERT_EQ(fans.size(), 2u);
    for (const std::string& f : fans) EXPECT_EQ(f.substr(f.size() - 2), " 3") << f;
    // Across two cells: more pieces.
    Mark();
    // The quad now straddles the cell edge at x = 250.
    const float across[8] = {200, 10, 300, 10, 200, 60, 300, 60};
    grid_->DrawGroundQuad(across, uv, 2.0f);
    EXPECT_GT(CallsStartingWith("Device.DrawPrimitive 6").size(), 2u);
}

TEST_F(TerrainShadowDraw, PieceListsKeepOrderAndOwnership) {
    auto array = [](float x) {
        UnlitVertex* v = new UnlitVertex[3];
        for (int k = 0; k < 3; ++k) v[k] = {x + k, 0, float(k == 2), 0, -1, 0, 0, 0};
        return v;
    };
    GroundPieceList list;
    list.owns_vertices = 1;
    // Appending 2 and 4 leaves a gap for the sorted 3; a null predecessor puts 1 at the front; 9
    // is past the end, so the sorted insert must also move last. Removing b, the piece with key 2,
    // then leaves 1, 3, 4, 9.
    GroundPiece* b = list.Append(3, 2.0f, array(2), nullptr);
    list.Append(3, 4.0f, array(4), nullptr);
    list.InsertSorted(3, 3.0f, array(3), nullptr);
    list.InsertAfter(nullptr, 3, 1.0f, array(1), nullptr);
    list.InsertSorted(3, 9.0f, array(9), nullptr);
    std::vector<float> keys;
    for (GroundPiece* p = list.first; p; p = p->next) keys.push_back(p->sort_key);
    EXPECT_EQ(keys, (std::vector<float>{1, 2, 3, 4, 9}));
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(list.last->sort_key, 9.0f);
    EXPECT_EQ(list.last->previous->sort_key, 4.0f);
    list.Remove(b);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.first->next->sort_key, 3.0f);

    // An owning list copies the other's arrays; a borrowing one shares them.
    GroundPieceList copy;
    copy.owns_vertices = 1;
    copy.AppendAll(list);
    EXPECT_EQ(copy.count, 4);
    EXPECT_NE(copy.first->vertices, list.first->vertices);
    EXPECT_EQ(copy.first->vertices[0].x, list.first->vertices[0].x);
    GroundPieceList view;
    view.AppendAll(list);
    EXPECT_EQ(view.first->vertices, list.first->vertices);
    // Clearing the borrowing list must leave the arrays alone, since the first list still owns
    // them.
    view.Clear();
    EXPECT_EQ(view.count, 0);
    EXPECT_EQ(view.first, nullptr);

    // Drawing: culling off, fans with World the identity, then culling Clockwise.
    Matrix4 moved = Identity();
    moved.m[13] = 50.0f;
    SetWorldMatrix(moved);
    Mark();
    copy.Draw();
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(CallsStartingWith("Device.DrawPrimitive 6").size(), 4u);
    std::vector<std::string> culls = CallsStartingWith("Device.SetRenderState 22 ");
    ASSERT_EQ(culls.size(), 2u);
    EXPECT_EQ(culls[0], "Device.SetRenderState 22 1");
    EXPECT_EQ(culls[1], "Device.SetRenderState 22 2");
    // The device's World while the fans draw: the last one sent, and none is
    // sent once the first fan has been drawn.
    const std::string world_call = "Device.SetTransform " + std::to_string(D3DTRANSFORMSTATE_WORLD);
    bool fan_drawn = false;
    for (const std::string& call : calls) {
        if (call.rfind("Device.DrawPrimitive 6", 0) == 0) fan_drawn = true;
        if (fan_drawn) {
            EXPECT_NE(call.rfind(world_call, 0), 0u) << "World sent between the fans";
        }
    }
    const Matrix4 identity = Identity();
    // The device still holds the identity after the draw, while the engine's own World, read
    // below, is the moved one again.
    EXPECT_EQ(0, std::memcmp(&fake.Device()->transforms[D3DTRANSFORMSTATE_WORLD], &identity, sizeof(Matrix4)));
    Matrix4 world;
    GetWorldMatrix(world);
    EXPECT_EQ(world.m[13], 50.0f);
}

TEST_F(TerrainShadowDraw, AnEmptyTerrainCutsNothing) {
    TerrainDescriptor missing;
    missing.HMap = "missing.gif";
    TerrainGrid empty(&missing, 0);
    ASSERT_TRUE(empty.IsEmpty());
    // An empty terrain still returns a list when storing, so callers need not treat it as a
    // special case.
    std::unique_ptr<GroundPieceList> list(empty.DrawShadow({1, -2, 0.7f}, Box({0, 200, 300}), kGround, 0, 2, 0, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    const float quad[8] = {10, 10, 60, 10, 10, 60, 60, 60}, uv[8] = {};
    Mark();
    empty.DrawGroundQuad(quad, uv, 2.0f);
    empty.Draw();
    EXPECT_TRUE(CallsStartingWith("Device.Draw").empty());
}
