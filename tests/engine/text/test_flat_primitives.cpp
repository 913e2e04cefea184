// Screen quads, billboards and box wireframes on the recording device: the
// vertices they send and the states around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/models/DrawQueue.h"
#include "engine/text/FlatPrimitives.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "engine/pipeline/pipeline_test_support.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The battle program's view: the whole 640 x 480 screen, a quarter-turn
// field of view from 16 to 16000.
class FlatPrimitives : public FakeDeviceTest {
protected:
    void SetUp() override {
        FakeDeviceTest::SetUp();
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        SetPerspective(kPi / 4, 16.0f, 16000.0f);
        // The fake keeps two records, the primitives drawn and the log of calls. Mark() does not
        // empty the first, so a test that draws again has to clear it by hand.
        Device()->drawn.clear();
        Mark();
    }

    FakeDevice* Device() { return fake.Device(); }
    const std::vector<FakeDevice::DrawnPrimitive>& Drawn() { return Device()->drawn; }

    // The one strip drawn, as four vertices of that format.
    template <class Vertex>
    std::vector<Vertex> Strip(DWORD format) {
        // Fatal assertions cannot be used in a function that returns a value, so a wrong count
        // gives back an empty vector. The callers must therefore assert a size of 4 before they
        // index the strip.
        EXPECT_EQ(Drawn().size(), 1u);
        if (Drawn().size() != 1) return {};
        const auto& primitive = Drawn()[0];
        EXPECT_EQ(primitive.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(primitive.vertex_format, format);
        EXPECT_EQ(primitive.VertexCount(sizeof(Vertex)), 4u);
        std::vector<Vertex> strip;
        for (size_t i = 0; i < 4; ++i) strip.push_back(primitive.At<Vertex>(i));
        return strip;
    }
};

// All eight texture coordinates differ, so a corner that takes another corner's pair is noticed.
// They are listed top-left, top-right, bottom-left, bottom-right, while the strip is sent bottom
// pair first.
ScreenQuad Quad(float x, float y, float width, float height, float depth) {
    return {x, y, width, height, depth, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}};
}

void ExpectVector(const float* actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual[0], expected.x, tolerance) << what;
    EXPECT_NEAR(actual[1], expected.y, tolerance) << what;
    EXPECT_NEAR(actual[2], expected.z, tolerance) << what;
}

// The length must not be zero; the tests pass only constant vectors that are not.
Vector3 Normalised(Vector3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// The empty braces zero the angle, axis and normal, so a test sets just those its mode needs.
// Texture coordinates run in the order top-left, top-right, bottom-left, bottom-right, with v = 0
// along the top edge.
Billboard MakeBillboard(uint32_t flags, Vector3 position, float width, float height) {
    Billboard b{};
    b.flags = flags;
    b.position = position;
    b.width = width;
    b.height = height;
    const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        b.u[i] = u[i];
        b.v[i] = v[i];
    }
    return b;
}

}  // namespace

TEST_F(FlatPrimitives, ScreenQuadCornersDepthAndTextureCoordinates) {
    // Position and size are fractions of the viewport, measured from its top-left corner: x runs
    // from 0.25 x 640 = 160 to 0.75 x 640 = 480, and y from 0.5 x 480 = 240 down to 0.75 x 480 =
    // 360. A depth of 16 is exactly the near plane set in SetUp.
    DrawScreenQuad(Quad(0.25f, 0.5f, 0.5f, 0.25f, 16.0f), 0x80FF0000u);
    std::vector<TLVertex> strip = Strip<TLVertex>(kTLVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    // Bottom-left, bottom-right, top-left, top-right, each with its own
    // corner's u and v (the bottom-left takes the third).
    const float expected[4][4] = {{160, 360, 0.3f, 0.7f}, {480, 360, 0.4f, 0.8f}, {160, 240, 0.1f, 0.5f},
                                  {480, 240, 0.2f, 0.6f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strip[i].x, expected[i][0]) << i;
        EXPECT_EQ(strip[i].y, expected[i][1]) << i;
        EXPECT_EQ(strip[i].u, expected[i][2]) << i;
        EXPECT_EQ(strip[i].v, expected[i][3]) << i;
        EXPECT_EQ(strip[i].z, 0.0f) << "the near plane is depth 0 exactly";
        EXPECT_EQ(strip[i].rhw, 1.0f / 16.0f);
        EXPECT_EQ(strip[i].diffuse, 0x80FF0000u);
        EXPECT_EQ(strip[i].specular, 0x80FF0000u);
    }
    // Farther: the depth of a point straight ahead at that distance.
    Device()->drawn.clear();
    DrawScreenQuad(Quad(0.0f, 0.0f, 1.0f, 1.0f, 20.0f), 0xFFFFFFFFu);
    strip = Strip<TLVertex>(kTLVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    float ahead[4];
    // ProjectPoint fills in screen x, screen y, depth and rhw, in that order; only the depth is
    // compared here.
    ProjectPoint(ahead, 0.0f, 0.0f, 20.0f);
    EXPECT_NEAR(strip[0].z, ahead[2], 1e-7f);
    EXPECT_GT(strip[0].z, 0.0f);
    EXPECT_EQ(strip[0].rhw, 1.0f / 20.0f);
    EXPECT_EQ(strip[0].x, 0.0f);
    EXPECT_EQ(strip[0].y, 480.0f);
    EXPECT_EQ(strip[3].x, 640.0f);
    EXPECT_EQ(strip[3].y, 0.0f);
    // Screen quads set no state of their own.
    EXPECT_TRUE(CallsStartingWith("Device.SetRenderState").empty());
    EXPECT_TRUE(CallsStartingWith("Device.SetTexture").empty());
}

TEST_F(FlatPrimitives, ScreenQuadsFollowTheViewportRectangle) {
    // Fractions scale by the viewport's size and then move by its origin: left is 100 + 0.5 x 320
    // = 260, top is 50 + 0.5 x 240 = 170, and the opposite corner is (420, 290). Strip entry 2 is
    // the top-left corner and entry 1 the bottom-right.
    SetViewportTransform(100, 50, 320, 240, 0.0f, 1.0f);
    DrawScreenQuad(Quad(0.5f, 0.5f, 0.5f, 0.5f, 16.0f), 0u);
    std::vector<TLVertex> strip = Strip<TLVertex>(kTLVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_EQ(strip[2].x, 260.0f);
    EXPECT_EQ(strip[2].y, 170.0f);
    EXPECT_EQ(strip[1].x, 420.0f);
    EXPECT_EQ(strip[1].y, 290.0f);
}

TEST_F(FlatPrimitives, NonPositiveDepthsDrawNothing) {
    // NaN compares false with everything, so a guard that only asks whether the depth is at or
    // below zero would let it through. Both quad functions have to refuse it as they refuse zero
    // and negative depths.
    for (float depth : {0.0f, -1.0f, NAN}) {
        DrawScreenQuad(Quad(0, 0, 1, 1, depth), 0xFFFFFFFFu);
        Transform2D identity;
        identity.SetIdentity();
        DrawRotatedScreenQuad(Quad(0.5f, 0.5f, 0.5f, 0.5f, depth), identity, 0xFFFFFFFFu);
    }
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(FlatPrimitives, RotatedQuadTurnsAboutItsCentre) {
    Transform2D t;
    t.SetIdentity();
    // Here x and y name the centre, where DrawScreenQuad takes them as the top-left corner. The
    // centre is (320, 120), and half of 320 x 240 on each side gives x 160 to 480 and y 0 to 240.
    DrawRotatedScreenQuad(Quad(0.5f, 0.25f, 0.5f, 0.5f, 16.0f), t, 0xFF00FF00u);
    std::vector<TLVertex> strip = Strip<TLVertex>(kTLVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    // 320 x 240 centred on (640 x, 480 y).
    const float expected[4][2] = {{160, 240}, {480, 240}, {160, 0}, {480, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(strip[i].x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(strip[i].y, expected[i][1], 1e-3f) << i;
        EXPECT_EQ(strip[i].z, 0.0f);
        EXPECT_EQ(strip[i].rhw, 1.0f / 16.0f);
        EXPECT_EQ(strip[i].diffuse, 0xFF00FF00u);
    }
    EXPECT_EQ(strip[0].u, 0.3f);
    EXPECT_EQ(strip[0].v, 0.7f);

    // A quarter turn: the same centre, the 320-pixel side now vertical.
    Device()->drawn.clear();
    // The turn has to be applied in pixels. Turning the fractions instead would scale the sides
    // again afterwards, and the box would stay 320 wide and 240 high rather than become 240 by
    // 320.
    t.Rotate(kPi / 2);
    DrawRotatedScreenQuad(Quad(0.5f, 0.5f, 0.5f, 0.5f, 16.0f), t, 0xFF00FF00u);
    strip = Strip<TLVertex>(kTLVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    // The extremes are compared and not the single corners, so the test holds for either direction
    // of turning.
    for (const TLVertex& v : strip) {
        min_x = std::min(min_x, v.x);
        max_x = std::max(max_x, v.x);
        min_y = std::min(min_y, v.y);
        max_y = std::max(max_y, v.y);
    }
    EXPECT_NEAR(max_x - min_x, 240.0f, 1e-3f);
    EXPECT_NEAR(max_y - min_y, 320.0f, 1e-3f);
    EXPECT_NEAR((min_x + max_x) / 2, 320.0f, 1e-3f);
    EXPECT_NEAR((min_y + max_y) / 2, 240.0f, 1e-3f);
    // The bottom edge (BL to BR) now runs along y.
    EXPECT_NEAR(strip[0].x, strip[1].x, 1e-3f);
}

TEST_F(FlatPrimitives, CameraFacingBillboardIsScreenAligned) {
    // A camera turned about y and moved: corners in view space must form an
    // upright rectangle centred on the position.
    Matrix4 view;
    SetIdentityMatrix(view);
    RotateMatrixY(view, 0.7f);
    TranslateMatrix(view, 5.0f, -3.0f, 40.0f);
    SetViewMatrix(view);
    Billboard b = MakeBillboard(BillboardCameraFacing, {10.0f, 20.0f, 30.0f}, 4.0f, 2.0f);
    DrawBillboard(b, 0xFF336699u);
    std::vector<LitVertex> strip = Strip<LitVertex>(kLitVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    Vector3 centre;
    // The corners arrive in world space and are taken back through the same view. A rotation and a
    // move keep lengths, so a 4 x 2 billboard must show as plus or minus 2 and 1 about the centre,
    // with all four corners at the centre's z.
    TransformPointByMatrix(centre, view, 10.0f, 20.0f, 30.0f);
    Vector3 in_view[4];
    for (int i = 0; i < 4; ++i) {
        TransformPointByMatrix(in_view[i], view, strip[i].x, strip[i].y, strip[i].z);
        EXPECT_EQ(strip[i].diffuse, 0xFF336699u);
        EXPECT_EQ(strip[i].specular, 0xFF336699u);
    }
    ExpectVector(&in_view[0].x, {centre.x - 2, centre.y - 1, centre.z}, 1e-4f, "bottom-left");
    ExpectVector(&in_view[1].x, {centre.x + 2, centre.y - 1, centre.z}, 1e-4f, "bottom-right");
    ExpectVector(&in_view[2].x, {centre.x - 2, centre.y + 1, centre.z}, 1e-4f, "top-left");
    ExpectVector(&in_view[3].x, {centre.x + 2, centre.y + 1, centre.z}, 1e-4f, "top-right");
    // The bottom-left vertex takes the third texture pair (0, 1), and the top-right one takes the
    // second (1, 0).
    EXPECT_EQ(strip[0].u, 0.0f);
    EXPECT_EQ(strip[0].v, 1.0f);
    EXPECT_EQ(strip[3].u, 1.0f);
    EXPECT_EQ(strip[3].v, 0.0f);

    // At a quarter turn the width runs along the camera's up axis.
    Device()->drawn.clear();
    b.angle = kPi / 2;
    DrawBillboard(b, 0xFF336699u);
    strip = Strip<LitVertex>(kLitVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    Vector3 bl, br;
    TransformPointByMatrix(bl, view, strip[0].x, strip[0].y, strip[0].z);
    TransformPointByMatrix(br, view, strip[1].x, strip[1].y, strip[1].z);
    EXPECT_NEAR(br.x - bl.x, 0.0f, 1e-4f);
    // The absolute value leaves the direction of turning open; what counts is that the whole width
    // of 4 now lies along view y.
    EXPECT_NEAR(std::fabs(br.y - bl.y), 4.0f, 1e-4f);
    EXPECT_NEAR(br.z - bl.z, 0.0f, 1e-4f);
}

TEST_F(FlatPrimitives, UprightBillboardStaysVerticalWhileTheCameraPitches) {
    const Vector3 position{100.0f, 10.0f, 200.0f};
    // Eyes below, about level with and above the billboard. The corners must stay upright for each
    // of them, since only the horizontal part of the line of sight may steer the width.
    for (float eye_height : {-300.0f, 0.0f, 50.0f, 400.0f}) {
        SCOPED_TRACE(eye_height);
        Device()->drawn.clear();
        const Vector3 eye{0.0f, eye_height, 0.0f}, target{100.0f, 10.0f, 200.0f}, up{0.0f, 1.0f, 0.0f};
        ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
        DrawBillboard(MakeBillboard(BillboardUpright, position, 6.0f, 9.0f), 0xFFFFFFFFu);
        std::vector<UnlitVertex> strip = Strip<UnlitVertex>(kUnlitVertexFormat);
        ASSERT_EQ(strip.size(), 4u);
        // The position is the middle of the bottom edge, not the centre of the picture: the bottom
        // stays at y = 10 and the top is at 19.
        EXPECT_NEAR(strip[0].y, position.y, 1e-4f);
        EXPECT_NEAR(strip[1].y, position.y, 1e-4f);
        EXPECT_NEAR(strip[2].y, position.y + 9.0f, 1e-4f);
        EXPECT_NEAR(strip[3].y, position.y + 9.0f, 1e-4f);
        EXPECT_NEAR(strip[2].x, strip[0].x, 1e-4f);
        EXPECT_NEAR(strip[2].z, strip[0].z, 1e-4f);
        // Centred on the position, 6 wide, across the line of sight.
        EXPECT_NEAR((strip[0].x + strip[1].x) / 2, position.x, 1e-3f);
        EXPECT_NEAR((strip[0].z + strip[1].z) / 2, position.z, 1e-3f);
        const float ex = strip[1].x - strip[0].x, ez = strip[1].z - strip[0].z;
        EXPECT_NEAR(std::sqrt(ex * ex + ez * ez), 6.0f, 1e-3f);
        // The eye is at x = 0, z = 0, so (100, 200) is the horizontal line of sight, and a zero
        // dot product means the bottom edge is square to it. The tolerance is wider because the
        // two products that cancel are each over 500.
        EXPECT_NEAR(ex * position.x + ez * position.z, 0.0f, 1e-2f);
        // A tolerance of zero makes this an exact comparison.
        ExpectVector(&strip[2].nx, {0, 1, 0}, 0.0f, "top normal");
        ExpectVector(&strip[3].nx, {0, 1, 0}, 0.0f, "top normal");
    }
}

TEST_F(FlatPrimitives, AxisFacingAndFixedCornersAndNormals) {
    // The camera at the origin looking along +z.
    Billboard axis = MakeBillboard(BillboardAxisFacing, {0.0f, 0.0f, 100.0f}, 2.0f, 5.0f);
    axis.axis = {1.0f, 0.0f, 0.0f};
    DrawBillboard(axis, 0xFFFFFFFFu);
    std::vector<UnlitVertex> strip = Strip<UnlitVertex>(kUnlitVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    // e = 2 * unit((1, 0, 0) x (0, 0, 102)) = (0, -2, 0).
    ExpectVector(&strip[0].x, {0, 1, 100}, 1e-5f, "bottom-left");
    ExpectVector(&strip[1].x, {0, -1, 100}, 1e-5f, "bottom-right");
    // The bottom corners are the position minus and plus half of e, and the top ones add the axis
    // times the height: (0, 1, 100) + 5 x (1, 0, 0) = (5, 1, 100).
    ExpectVector(&strip[2].x, {5, 1, 100}, 1e-5f, "top-left");
    ExpectVector(&strip[3].x, {5, -1, 100}, 1e-5f, "top-right");
    // q = a x unit(e) = (0, 0, -1).
    ExpectVector(&strip[0].nx, Normalised({1, 1, -1}), 1e-6f, "bottom-left normal");
    // Bottom normals are the axis plus q, minus unit(e) on the left and plus it on the right, then
    // normalised: (1, 0, 0) + (0, 0, -1) + (0, -1, 0) = (1, -1, -1).
    ExpectVector(&strip[1].nx, Normalised({1, -1, -1}), 1e-6f, "bottom-right normal");
    ExpectVector(&strip[2].nx, {1, 0, 0}, 0.0f, "top normal");
    // This mode leaves culling alone; state 22 is Direct3D's cull mode.
    EXPECT_TRUE(CallsStartingWith("Device.SetRenderState 22").empty());

    // Fixed: e = (axis x normal) * width, not normalised; culling off for
    // the draw and Clockwise after it.
    Device()->drawn.clear();
    // Starting from CounterClockwise shows that the draw ends in Clockwise and does not put back
    // the mode it found. A caller that needs another mode has to set it again afterwards.
    SetCullMode(CullCounterClockwise);
    Mark();
    Billboard fixed = MakeBillboard(BillboardFixed, {1.0f, 2.0f, 3.0f}, 4.0f, 3.0f);
    fixed.axis = {0.0f, 2.0f, 0.0f};
    fixed.normal = {0.0f, 0.0f, -1.0f};
    DrawBillboard(fixed, 0xFFFFFFFFu);
    strip = Strip<UnlitVertex>(kUnlitVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    // (0, 2, 0) x (0, 0, -1) = (-2, 0, 0), times 4.
    ExpectVector(&strip[0].x, {5, 2, 3}, 1e-5f, "bottom-left");
    // The axis of length 2 stretches both directions. The bottom edge is (-8, 0, 0), so x runs
    // from 1 + 4 = 5 to 1 - 4 = -3, and the height of 3 becomes 6, taking y from 2 to 8.
    ExpectVector(&strip[1].x, {-3, 2, 3}, 1e-5f, "bottom-right");
    ExpectVector(&strip[2].x, {5, 8, 3}, 1e-5f, "top-left");
    ExpectVector(&strip[3].x, {-3, 8, 3}, 1e-5f, "top-right");
    // unit(e) = (-2, 0, 0), q = a x unit(e) = (0, 0, 4).
    ExpectVector(&strip[0].nx, Normalised({2, 2, 4}), 1e-6f, "bottom-left normal");
    ExpectVector(&strip[1].nx, Normalised({-2, 2, 4}), 1e-6f, "bottom-right normal");
    // The top normals are the axis as given, of length 2 here; only the bottom ones are
    // normalised.
    ExpectVector(&strip[3].nx, {0, 2, 0}, 0.0f, "top normal");
    const std::vector<std::string> calls = Calls();
    // Gives the place of the first exact match, or -1 when the call was not made. The assertions
    // on each index come before the comparisons, because -1 would otherwise pass as being early.
    auto index_of = [&](const std::string& call) {
        auto found = std::find(calls.begin(), calls.end(), call);
        return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
    };
    const int none = index_of("Device.SetRenderState 22 1");
    const int clockwise = index_of("Device.SetRenderState 22 2");
    // A triangle strip (5) of 4 vertices; 0x112 is position, normal and one set of texture
    // coordinates.
    const int draw = index_of("Device.DrawPrimitive 5 0x112 4");
    ASSERT_GE(none, 0);
    ASSERT_GE(draw, 0);
    ASSERT_GE(clockwise, 0);
    EXPECT_LT(none, draw);
    EXPECT_LT(draw, clockwise);
    EXPECT_EQ(RenderStates.cull_mode, static_cast<int32_t>(CullClockwise));
}

TEST_F(FlatPrimitives, OtherModesAndDegenerateDirectionsDrawNothing) {
    // Flag values that select none of the handled modes must be ignored and not fall through to
    // one of them.
    for (uint32_t flags : {0x11u, 0x21u, 0x30u, 0x31u}) {
        DrawBillboard(MakeBillboard(flags, {0, 0, 100}, 2, 2), 0xFFFFFFFFu);
    }
    // A camera straight above an upright billboard.
    const Vector3 eye{0.0f, 500.0f, 0.0f}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    // The up vector is z because the line of sight runs along y. Seen from straight above, that
    // line has no horizontal part, so there is no direction for the width.
    ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
    DrawBillboard(MakeBillboard(BillboardUpright, {0, 0, 0}, 2, 2), 0xFFFFFFFFu);
    // An axis along the line of sight.
    Billboard along = MakeBillboard(BillboardAxisFacing, {0, 0, 0}, 2, 2);
    // The camera set above is still in force and looks down y, so the cross product of axis and
    // line of sight is zero and cannot be normalised.
    along.axis = {0.0f, 1.0f, 0.0f};
    DrawBillboard(along, 0xFFFFFFFFu);
    EXPECT_TRUE(Drawn().empty());
    // Fixed with an axis along its normal has no width, but draws.
    Billboard flat = MakeBillboard(BillboardFixed, {0, 0, 0}, 2, 2);
    flat.axis = {0, 1, 0};
    flat.normal = {0, 1, 0};
    DrawBillboard(flat, 0xFFFFFFFFu);
    ASSERT_EQ(Drawn().size(), 1u);
    // Here e is zero but is never divided by its length, so the left and right corners coincide.
    // The normals come from the axis alone, which has a length, and so hold no NaN.
    for (size_t i = 0; i < 4; ++i) {
        UnlitVertex v = Drawn()[0].At<UnlitVertex>(i);
        EXPECT_FALSE(std::isnan(v.nx) || std::isnan(v.ny) || std::isnan(v.nz));
    }
}

TEST_F(FlatPrimitives, WireframesSendTheCornersAndIndicesThenRestoreStates) {
    const Matrix4 identity = Identity();
    SetViewMatrix(identity);
    const AxisBox axis_box{-10.0f, -5.0f, 100.0f, 10.0f, 5.0f, 120.0f};
    OrientedBox oriented{};
    // The centre at z = 110 and half sizes 10, 5, 10 describe the same box as axis_box, so one
    // table of corners serves both functions.
    oriented.centre = {0.0f, 0.0f, 110.0f};
    oriented.axis[0] = {1, 0, 0};
    oriented.axis[1] = {0, 1, 0};
    oriented.axis[2] = {0, 0, 1};
    oriented.half_size[0] = 10.0f;
    oriented.half_size[1] = 5.0f;
    oriented.half_size[2] = 10.0f;
    const Vector3 corners[8] = {{-10, -5, 100}, {-10, 5, 100}, {10, 5, 100}, {10, -5, 100},
                                {-10, -5, 120}, {-10, 5, 120}, {10, 5, 120}, {10, -5, 120}};
    // Eight triangles make the four sides around the y axis: near, right, left and far. The top
    // and bottom faces have none of their own, yet all twelve edges appear, since each edge of
    // those faces also belongs to a side.
    const std::vector<WORD> indices = {0, 1, 2, 0, 2, 3, 3, 2, 6, 3, 6, 7, 4, 5, 1, 4, 1, 0, 7, 6, 5, 7, 5, 4};
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        Device()->drawn.clear();
        // Set again in each pass, so that the second function starts from the same mode as the
        // first and not from the Clockwise its predecessor left. Mark() follows, which keeps this
        // call out of the log compared below.
        SetCullMode(CullCounterClockwise);
        Mark();
        if (which == 0) DrawBoxWireframe(axis_box, 0xFFFF0000u);
        else DrawOrientedBoxWireframe(oriented, 0xFFFF0000u);
        ASSERT_EQ(Drawn().size(), 1u);
        const auto& primitive = Drawn()[0];
        EXPECT_EQ(primitive.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(primitive.vertex_format, kTLVertexFormat);
        EXPECT_EQ(primitive.indices, indices);
        ASSERT_EQ(primitive.VertexCount(sizeof(TLVertex)), 8u);
        for (size_t i = 0; i < 8; ++i) {
            TLVertex v = primitive.At<TLVertex>(i);
            float screen[4];
            // The corners are sent already projected, so each vertex must match what ProjectPoint
            // gives under the current view.
            ProjectPoint(screen, corners[i].x, corners[i].y, corners[i].z);
            EXPECT_NEAR(v.x, screen[0], 1e-3f) << i;
            EXPECT_NEAR(v.y, screen[1], 1e-3f) << i;
            EXPECT_NEAR(v.z, screen[2], 1e-6f) << i;
            EXPECT_NEAR(v.rhw, screen[3], 1e-6f) << i;
            EXPECT_EQ(v.diffuse, 0xFFFF0000u);
            EXPECT_EQ(v.specular, 0xFFFF0000u);
            EXPECT_EQ(v.u, 0.0f);
            EXPECT_EQ(v.v, 0.0f);
        }
        const std::vector<std::string> states = CallsStartingWith("Device.Set");
        const std::vector<std::string> expected = {
            "Device.SetRenderState 22 1",  "Device.SetRenderState 8 2", "Device.SetRenderState 22 2",
            "Device.SetRenderState 8 3"};
        std::vector<std::string> cull_and_fill;
        // Just the cull and fill calls are kept, in their order, so other states may change
        // without upsetting the test. State 8 is the fill mode, where 2 is wireframe and 3 is
        // solid.
        for (const std::string& call : states) {
            if (call.rfind("Device.SetRenderState 22 ", 0) == 0 || call.rfind("Device.SetRenderState 8 ", 0) == 0) {
                cull_and_fill.push_back(call);
            }
        }
        EXPECT_EQ(cull_and_fill, expected);
        EXPECT_EQ(RenderStates.cull_mode, static_cast<int32_t>(CullClockwise));
        // Whatever happens to clipping during the draw, its switch must be on at the end.
        EXPECT_NE(RenderStates.switch_values & (1u << RenderSwitchClipping), 0u);
    }
}

namespace {

// Drawn after the item in front of it: what the device's World and View
// were when that item had drawn.
class DeviceTransformsProbe : public DrawItem {
public:
    // The two matrices belong to the test and are written when the item draws, so they have to
    // outlive the flush.
    DeviceTransformsProbe(FakeDevice* device, D3DMATRIX* world, D3DMATRIX* view)
        : device_(device), world_(world), view_(view) {}
    void Draw() override {
        *world_ = device_->transforms[D3DTRANSFORMSTATE_WORLD];
        *view_ = device_->transforms[D3DTRANSFORMSTATE_VIEW];
    }

private:
    FakeDevice* device_;
    D3DMATRIX* world_;
    D3DMATRIX* view_;
};

// Compares bytes, with no tolerance: the device must hold the very values the engine was given,
// and even 0.0 against -0.0 would count as different.
bool SameMatrix(const D3DMATRIX& device, const Matrix4& engine) {
    return std::memcmp(&device, &engine, sizeof(Matrix4)) == 0;
}

}  // namespace

TEST_F(FlatPrimitives, QueuedBillboardIsDrawnWhiteWithTheMatricesOfItsQueueing) {
    InitDrawQueue();
    Matrix4 world = Identity();
    TranslateMatrix(world, 0.0f, 0.0f, 100.0f);
    Matrix4 view = Identity();
    TranslateMatrix(view, 0.0f, -5.0f, 20.0f);
    SetWorldMatrix(world);
    SetViewMatrix(view);
    Billboard b = MakeBillboard(BillboardCameraFacing | kBillboardAlphaBlend, {1.0f, 2.0f, 3.0f}, 4.0f, 2.0f);
    D3DMATERIAL7 material{};
    material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    QueueBillboard(b, nullptr, material);
    ASSERT_EQ(TheDrawQueue.count, 1u);
    // The depth is the billboard's z after World and view: 3 + 100 + 20 = 123. With one item
    // queued it is found in entry 1, not entry 0.
    EXPECT_EQ(TheDrawQueue.entries[1].depth, 123.0f);
    EXPECT_TRUE(Drawn().empty());
    // Both matrices move on before the flush; the billboard still draws
    // with the ones of its queueing.
    D3DMATRIX drawn_world{}, drawn_view{};
    // The flush goes from far to near, so depth 1 places the probe after the billboard at 123. It
    // then sees the matrices the billboard left on the device.
    EnqueueDrawItem(1.0f, new DeviceTransformsProbe(Device(), &drawn_world, &drawn_view));
    SetWorldMatrix(Identity());
    Matrix4 later_view = Identity();
    TranslateMatrix(later_view, 7.0f, 0.0f, 0.0f);
    SetViewMatrix(later_view);
    FlushDrawQueue();
    EXPECT_EQ(TheDrawQueue.count, 0u);
    EXPECT_TRUE(SameMatrix(drawn_world, world));
    EXPECT_TRUE(SameMatrix(drawn_view, view));
    std::vector<LitVertex> strip = Strip<LitVertex>(kLitVertexFormat);
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_EQ(strip[0].diffuse, 0xFFFFFFFFu);  // tinted by the texture factor instead
    // Drawn in the World of its queueing: the corners are the record's own.
    EXPECT_NEAR(strip[0].x, 1.0f - 2.0f, 1e-5f);
    EXPECT_NEAR(strip[0].y, 2.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(strip[0].z, 3.0f, 1e-5f);
}

// Read from the calls the device received: the Fog switch during the draw
// and after it.
TEST_F(FlatPrimitives, AdditiveBillboardsDrawWithoutFogAndTurnItBackOnOnlyWhenItWasOn) {
    // The trailing space keeps this state's number from matching a longer number that begins with
    // the same digits.
    const std::string fog_state = "Device.SetRenderState " + std::to_string(D3DRENDERSTATE_FOGENABLE) + " ";
    for (int fog_on : {1, 0}) {
        SCOPED_TRACE(fog_on ? "fog on" : "fog off");
        SetRenderSwitch(RenderSwitchFog, fog_on);
        Device()->drawn.clear();
        Mark();
        const Billboard b = MakeBillboard(BillboardCameraFacing, {0.0f, 0.0f, 100.0f}, 4.0f, 2.0f);  // additive
        // Drawn directly, without the queue, so the calls in the log come from this one item.
        QueuedBillboard item(b, nullptr, D3DMATERIAL7{});
        item.Draw();
        ASSERT_EQ(Drawn().size(), 1u);
        // The device may receive no fog call when the value does not change, so both start from
        // the value already in force. With fog on, a 0 before the draw sets during and a later 1
        // sets after; with fog off and no calls, both stay 0.
        int during = fog_on, after = fog_on;  // as the device had it before
        bool drawn = false;
        for (const std::string& call : Calls()) {
            if (call.rfind("Device.DrawPrimitive", 0) == 0) drawn = true;
            if (call.rfind(fog_state, 0) != 0) continue;
            const int value = std::stoi(call.substr(fog_state.size()));
            if (!drawn) during = value;
            after = value;
        }
        EXPECT_EQ(during, 0);
        EXPECT_EQ(after, fog_on);
        // The engine's own switch word must agree with what the device was last told, or later
        // changes would be judged against the wrong value.
        EXPECT_EQ((GetRenderSwitches() >> RenderSwitchFog) & 1, uint32_t(fog_on));
    }
}

namespace {

// A display started on the recording fake and shut down again: the fake
// keeps its objects and records any call that still reaches them.
class FlatPrimitivesWithoutDevice : public FakeDeviceTest {
protected:
    // The viewport, projection and queue are set up while the display is still running, and only
    // then is it shut down. What is left out later is therefore the device alone, and Mark() drops
    // the calls made by the shutdown itself.
    void SetUp() override {
        FakeDeviceTest::SetUp();
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        SetPerspective(kPi / 4, 16.0f, 16000.0f);
        InitDrawQueue();
        ShutdownDisplayDevice();
        Mark();
    }
};

}  // namespace

TEST_F(FlatPrimitivesWithoutDevice, DrawNothing) {
    DrawScreenQuad(Quad(0, 0, 1, 1, 16.0f), 0xFFFFFFFFu);
    Transform2D turn;
    turn.SetIdentity();
    DrawRotatedScreenQuad(Quad(0.5f, 0.5f, 0.2f, 0.2f, 16.0f), turn, 0xFFFFFFFFu);
    // Each mode gets a usable axis and normal and a position ahead of the camera, so that nothing
    // is drawn for want of a device and not because a direction was degenerate.
    for (uint32_t mode : {BillboardCameraFacing, BillboardUpright, BillboardAxisFacing, BillboardFixed}) {
        Billboard b = MakeBillboard(mode, {0, 0, 100}, 1, 1);
        b.axis = {0, 1, 0};
        b.normal = {0, 0, -1};
        DrawBillboard(b, 0xFFFFFFFFu);
    }
    DrawBoxWireframe({0, 0, 0, 1, 1, 1}, 0xFFFFFFFFu);
    // The message is evaluated only when the check fails, that is when the list has a first entry,
    // so front() is not reached on an empty list.
    EXPECT_TRUE(Calls().empty()) << Calls().front();
    EXPECT_EQ(TheDrawQueue.count, 0u);
}
