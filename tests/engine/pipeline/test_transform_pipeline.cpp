// The transform pipeline: the projection and viewport numbers, projecting
// points, frustum classes, the matrix operations, the look-at camera, the
// stack's blocks, and which matrices reach the device and when.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/pipeline/VertexBuffers.h"
#include "pipeline_test_support.h"

using ::testing::ElementsAre;

namespace {

// The field of view in radians, pi / 4 or 45 degrees, measured vertically: half of it gives tan_v
// = tan(22.5 degrees) = 0.4142136.
constexpr float kBattleFov = 0.785398185f;

// The tolerance scales with the expected value, one part in a million, so 0.577 and 2.414 are held
// to the same number of digits. An expected value of zero would demand an exact match.
void ExpectRelative(float actual, float expected) { EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-6f); }

// The tests share the global Transforms, so each starts from ResetTransforms. Exact checks on the
// dirty bits, such as 0x303 after a world and a view change, hold only from a known start.
class TransformPipelineMath : public ::testing::Test {
protected:
    void SetUp() override { ResetTransforms(); }
};

TEST_F(TransformPipelineMath, PerspectiveOnTheBattleViewport) {
    // The viewport comes before the perspective because SetPerspective takes its aspect from the
    // viewport's halves, 320 / 240 here.
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    const float* p = Transforms.Projection.m;
    ExpectRelative(p[0], 1.7320508f);
    ExpectRelative(p[5], 2.4142137f);
    // The depth scale is far / (far - near) = 16000 / 15984 = 1.001001, and p[14] is minus that
    // times near. With p[11] = 1 the w of a point is its camera z, so z = 16 gives (16.016 -
    // 16.016) / 16 = 0 and z = 16000 gives (16016.016 - 16.016) / 16000 = 1.
    EXPECT_EQ(p[10], 16000.0f / (16000.0f - 16.0f));
    EXPECT_NEAR(p[10], 1.001001f, 1e-6f);
    EXPECT_EQ(p[14], -p[10] * 16.0f);
    EXPECT_NEAR(p[14], -16.016016f, 1e-5f);
    EXPECT_EQ(p[11], 1.0f);
    EXPECT_EQ(p[15], 0.0f);
    // The ten elements not checked above. A stray value in one of them would mix one coordinate
    // into another or shift the centre.
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p[k], 0.0f) << k;
    EXPECT_EQ(Transforms.aspect, 320.0f / 240.0f);
    ExpectRelative(Transforms.tan_h, 0.5773503f);
    ExpectRelative(Transforms.tan_v, 0.4142136f);
    EXPECT_EQ(GetNearPlane(), 16.0f);
    EXPECT_EQ(GetNormalizedDepth(16.0f), 0.0f);
    EXPECT_EQ(GetNormalizedDepth(16000.0f), 1.0f);
    Matrix4 expected;
    // Points are row vectors, so the matrix on the left acts first: projection, then viewport. The
    // tolerance of 0 demands the very same product.
    ExpectMatrixNear(Transforms.ProjectionViewport, MultiplyMatrices(expected, Transforms.Projection,
                                                                      Transforms.Viewport), 0.0f);

    // Far / near is again 1000, so p[10] stays at 1.001001 while p[14] follows the near plane:
    // -1.001001 * 15 = -15.015015.
    SetPerspective(kBattleFov, 15.0f, 15000.0f);  // the front end's
    EXPECT_NEAR(Transforms.Projection.m[10], 1.001001f, 1e-6f);
    EXPECT_NEAR(Transforms.Projection.m[14], -15.015015f, 1e-5f);
}

TEST_F(TransformPipelineMath, ViewportHalvesAreIntegerShifts) {
    struct Case {
        uint32_t width, height;
        float e0, e5, e12, e13;
    };
    // The odd size shows the shift: 1023 >> 1 = 511 and 765 >> 1 = 382, where a float division
    // would give 511.5 and 382.5. e5 is negative because screen y grows downwards and camera y
    // upwards.
    for (const Case& c : {Case{640, 480, 320.0f, -240.0f, 320.0f, 240.0f}, Case{1023, 765, 511.0f, -382.0f, 511.0f, 382.0f}}) {
        SCOPED_TRACE(c.width);
        SetViewportTransform(0, 0, c.width, c.height, 0.0f, 1.0f);
        const float* v = Transforms.Viewport.m;
        EXPECT_EQ(v[0], c.e0);
        EXPECT_EQ(v[5], c.e5);
        EXPECT_EQ(v[10], 1.0f);
        EXPECT_EQ(v[12], c.e12);
        EXPECT_EQ(v[13], c.e13);
        EXPECT_EQ(v[14], 0.0f);
        EXPECT_EQ(v[15], 1.0f);
        // The rectangle keeps the full size, so the odd pixel dropped from the halves is still
        // counted here.
        EXPECT_THAT(Transforms.viewport_rect, ElementsAre(0, 0, static_cast<int32_t>(c.width),
                                                          static_cast<int32_t>(c.height)));
    }
    // The last case left a viewport of 1023 by 765. The aspect comes from its halves, 511 / 382 =
    // 1.3377, not from 1023 / 765 = 1.3373.
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    EXPECT_EQ(Transforms.aspect, 511.0f / 382.0f);
}

TEST_F(TransformPipelineMath, ProjectPoint) {
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    float out[4];
    ProjectPoint(out, 10.0f, 5.0f, 0.0f);  // in the camera plane: w = 0
    // out[3] holds 1 / w. A w of zero is replaced by -0.000001 before the divide, so the screen
    // position is far off but finite.
    EXPECT_EQ(out[3], 1.0f / -0.000001f);
    EXPECT_NEAR(out[3], -1000000.0f, 0.1f);
    EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));

    // On the camera axis x and y vanish, which leaves the viewport's centre, and w is z, so out[3]
    // = 1 / 100. The depth is (100.1001 - 16.016) / 100 = 0.8408.
    ProjectPoint(out, 0.0f, 0.0f, 100.0f);
    EXPECT_NEAR(out[0], 320.0f, 1e-4f);
    EXPECT_NEAR(out[1], 240.0f, 1e-4f);
    EXPECT_NEAR(out[3], 0.01f, 1e-8f);
    EXPECT_NEAR(out[2], (Transforms.Projection.m[10] * 100.0f + Transforms.Projection.m[14]) / 100.0f, 1e-6f);
}

TEST_F(TransformPipelineMath, ClassifyViewBox) {
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    struct Case {
        const char* name;
        AxisBox box;
        FrustumClass expected;
    };
    // The side planes open with depth: at z = 110 the half width is 110 * 0.5774 = 63.5 and the
    // half height 110 * 0.4142 = 45.6. A box is outside once all of it lies beyond one plane, as x
    // from 70 or y from 50 does even at its deepest.
    const Case cases[] = {
        {"straddles near", {-1, -1, 10, 1, 1, 20}, FrustumCrossing},
        {"wholly behind", {-1, -1, -20, 1, 1, -10}, FrustumOutside},
        {"beyond far", {-1, -1, 16001, 1, 1, 16010}, FrustumOutside},
        {"wholly inside", {-1, -1, 100, 1, 1, 200}, FrustumInside},
        {"right of the right plane", {70, -1, 100, 80, 1, 110}, FrustumOutside},
        {"above the top plane", {-1, 50, 100, 1, 60, 110}, FrustumOutside},
        {"left of the left plane", {-80, -1, 100, -70, 1, 110}, FrustumOutside},
        {"below the bottom plane", {-1, -60, 100, 1, -50, 110}, FrustumOutside},
        {"around a far corner", {9000, 6000, 15000, 9500, 7000, 17000}, FrustumCrossing},
        {"across the far plane", {-1, -1, 15000, 1, 1, 17000}, FrustumCrossing},
    };
    // The box around a far corner has none of its own corners in view: at z = 15000 the half width
    // is 8660, less than 9000, and z = 17000 is past the far plane. It still holds the point
    // (9000, 6000, 16000), within the limits 9238 and 6627 there, so asking only whether some
    // corner is visible would give the wrong class.
    for (const Case& c : cases) EXPECT_EQ(ClassifyViewBox(c.box), c.expected) << c.name;
}

TEST_F(TransformPipelineMath, ScreenCentreRayIsTheCameraForwardAxis) {
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    const Vector3 eye{10, 20, 30};
    const Vector3 target{13, 20, 34};  // forward (0.6, 0, 0.8)
    const Vector3 up{0, 1, 0};
    // Eye to target is (3, 0, 4), of length 5. The test stops here if the camera is refused, since
    // the later checks need the view it sets.
    ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
    Vector3 ray;
    ScreenPointToRay(ray, 320, 240);
    EXPECT_NEAR(ray.x, 0.6f, 1e-6f);
    EXPECT_NEAR(ray.y, 0.0f, 1e-6f);
    EXPECT_NEAR(ray.z, 0.8f, 1e-6f);
    Vector3 camera;
    Matrix4 view;
    GetViewMatrix(view);
    // The view's rotation takes the world ray back into camera space, where a ray down the axis
    // must come out with z = 1.
    RotateVectorByMatrix(camera, view, ray.x, ray.y, ray.z);
    EXPECT_NEAR(camera.z, 1.0f, 1e-6f);
    // A pixel right of the centre turns the ray right by tan_h per half width.
    ScreenPointToRay(ray, 640, 240);
    // The z part stays 1, so the ray is not a unit vector: at this pixel its length is sqrt(1 +
    // 0.5774 * 0.5774) = 1.1547. Code that needs a true distance along it has to normalise it
    // first.
    RotateVectorByMatrix(camera, view, ray.x, ray.y, ray.z);
    EXPECT_NEAR(camera.x, Transforms.tan_h, 1e-6f);
    EXPECT_NEAR(camera.z, 1.0f, 1e-6f);
}

TEST_F(TransformPipelineMath, ScreenRaysAtTheTopAndBottomRowsRiseByTheVerticalHalfAngle) {
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    const Vector3 eye{10, 20, 30};
    const Vector3 target{13, 20, 34};
    const Vector3 up{0, 1, 0};
    ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
    Matrix4 view;
    GetViewMatrix(view);
    // The top and bottom rows lie half the vertical field of view, tan(fov/2),
    // above and below the axis; the corners add the horizontal half-angle.
    const double tan_v = std::tan(double(kBattleFov) / 2);
    // The 4 / 3 multiplies the angle before the tangent is taken: tan(22.5 * 4 / 3) = tan(30) =
    // 0.5774 in degrees, where tan(22.5) * 4 / 3 would give 0.5523.
    const double tan_h = std::tan(double(kBattleFov) / 2 * 4 / 3);
    struct Case {
        const char* name;
        int32_t x, y;
        double right, up;
    };
    // Rows count down from the top, so y = 0 rises by tan_v and y = 480 falls by it. 640 and 480
    // are one past the last pixel, which puts them exactly on the half-angles.
    const Case cases[] = {
        {"top row", 320, 0, 0, tan_v},
        {"bottom row", 320, 480, 0, -tan_v},
        {"top-left corner", 0, 0, -tan_h, tan_v},
        {"bottom-right corner", 640, 480, tan_h, -tan_v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 ray;
        ScreenPointToRay(ray, c.x, c.y);
        Vector3 camera;
        RotateVectorByMatrix(camera, view, ray.x, ray.y, ray.z);
        EXPECT_NEAR(camera.x, c.right, 1e-5);
        EXPECT_NEAR(camera.y, c.up, 1e-5);
        EXPECT_NEAR(camera.z, 1.0, 1e-6);
        // A point along the ray projects back onto the pixel it came from.
        float screen[4];
        // Because the camera z of each ray is 1, a hundred rays end at depth 100 whatever the
        // pixel, between the near plane at 16 and the far plane at 16000.
        ProjectPoint(screen, eye.x + 100 * ray.x, eye.y + 100 * ray.y, eye.z + 100 * ray.z);
        EXPECT_NEAR(screen[0], float(c.x), 1e-3f);
        EXPECT_NEAR(screen[1], float(c.y), 1e-3f);
    }
}

// The box that comes back is again aligned to the axes, so it has to enclose the turned corners
// and grows: a corner at (1, 1) in x and z, turned by 45 degrees, reaches sqrt(2) = 1.414 along
// one axis. A turn about y leaves the height alone.
TEST_F(TransformPipelineMath, BoxTransformsOfATurnedBox) {
    Matrix4 turned = Identity();
    RotateMatrixY(turned, 0.785398185f);
    // The move is added after the turn and is not turned itself, so the centre lands at x = 10.
    TranslateMatrix(turned, 10.0f, 0.0f, 0.0f);
    SetWorldMatrix(turned);
    const AxisBox cube{-1, -2, -1, 1, 2, 1};
    const float diagonal = std::sqrt(2.0f);
    for (int space = 0; space < 2; ++space) {
        AxisBox out{};
        if (space == 0) {
            TransformBoxToWorldSpace(cube, out);
        } else {
            TransformBoxToViewSpace(cube, out);  // the View is the identity
        }
        EXPECT_NEAR(out.min_x, 10.0f - diagonal, 1e-5f);
        EXPECT_NEAR(out.max_x, 10.0f + diagonal, 1e-5f);
        EXPECT_NEAR(out.min_y, -2.0f, 1e-6f);
        EXPECT_NEAR(out.max_y, 2.0f, 1e-6f);
        EXPECT_NEAR(out.min_z, -diagonal, 1e-5f);
        EXPECT_NEAR(out.max_z, diagonal, 1e-5f);
    }
    Vector3 view_point;
    // The point goes through World and then View: (1, 0, 0) turned by 45 degrees has x = 0.7071,
    // and the move makes it 10.7071.
    TransformToViewSpace(view_point, {1, 0, 0});
    EXPECT_NEAR(view_point.x, 10.0f + std::sqrt(0.5f), 1e-5f);
}

// On each axis AddPoint lowers min or, failing that, raises max, but does not do both. That is
// enough when min and max start at a real point, so seed a box from its first point and not from
// inverted limits.
TEST_F(TransformPipelineMath, AddPointGrowsOneSidePerAxis) {
    AxisBox box{0, 0, 0, 0, 0, 0};
    box.AddPoint({2, -3, 1});
    EXPECT_EQ(box.max_x, 2.0f);
    EXPECT_EQ(box.min_y, -3.0f);
    box.AddPoint({-1, 5, 0.5f});
    EXPECT_EQ(box.min_x, -1.0f);
    EXPECT_EQ(box.max_x, 2.0f);  // below min leaves max
    EXPECT_EQ(box.max_y, 5.0f);
    EXPECT_EQ(box.min_z, 0.0f);
    EXPECT_EQ(box.max_z, 1.0f);
    // A box that starts inverted: a point below min never raises max.
    AxisBox inverted{1, 1, 1, -1, -1, -1};
    inverted.AddPoint({0, 0, 0});
    EXPECT_EQ(inverted.min_x, 0.0f);
    EXPECT_EQ(inverted.max_x, -1.0f);
}

// The scale and the shear make this matrix neither rigid nor symmetric, so a swapped operand
// order, a transpose or a rigid inverse shows up in the tests that use it. Its fourth column stays
// 0, 0, 0, 1.
Matrix4 SampleAffine() {
    Matrix4 m = Identity();
    RotateMatrixX(m, 0.3f);
    RotateMatrixY(m, -1.1f);
    RotateMatrixZ(m, 0.7f);
    for (int k = 0; k < 3; ++k) m.m[k] *= 2.0f;  // a scaled x axis
    m.m[4] += 0.5f;                             // and a shear
    TranslateMatrix(m, 3.0f, -4.0f, 5.0f);
    return m;
}

TEST_F(TransformPipelineMath, InversesUndoTheirMatrix) {
    const Matrix4 affine = SampleAffine();
    Matrix4 inverse;
    Matrix4 product;
    // InvertAffineMatrix fills inverse and also returns it, which is why the next check can use
    // inverse on the other side of the product.
    ExpectMatrixNear(MultiplyMatrices(product, InvertAffineMatrix(inverse, affine), affine), Identity(), 1e-5f);
    ExpectMatrixNear(MultiplyMatrices(product, affine, inverse), Identity(), 1e-5f);

    // Only turns and a move, so lengths and right angles survive, unlike in the scaled and sheared
    // sample above.
    Matrix4 rigid = Identity();
    RotateMatrixY(rigid, 0.4f);
    RotateMatrixX(rigid, -0.2f);
    TranslateMatrix(rigid, 7.0f, 8.0f, -9.0f);
    ExpectMatrixNear(MultiplyMatrices(product, InvertRigidMatrix(inverse, rigid), rigid), Identity(), 1e-5f);
    // Both may invert in place.
    Matrix4 in_place = rigid;
    // The source is overwritten by its own inverse, so no element may be replaced while it is
    // still needed. The result must equal the inverse made apart above to the last bit.
    InvertRigidMatrix(in_place, in_place);
    ExpectMatrixNear(in_place, inverse, 0.0f);
    // A singular matrix is not tested for: the result is not finite.
    Matrix4 singular = Identity();
    singular.m[0] = 0.0f;
    InvertAffineMatrix(inverse, singular);
    EXPECT_FALSE(std::isfinite(inverse.m[0]));
}

// With row vectors the left operand acts first. A local turn, r * m, spins the object about its
// own axes and leaves the translation in row 3 alone; a world turn, m * r, swings that translation
// round the world axis as well.
TEST_F(TransformPipelineMath, LocalOperationsActOnTheLeftAndWorldOnesOnTheRight) {
    const Matrix4 m = SampleAffine();
    const float angle = 0.6f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Written row by row, each row being where an axis goes: a positive turn about y sends x
    // towards -z, one about z sends x towards y, and one about x sends y towards z.
    const Matrix4 ry = {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
    const Matrix4 rz = {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const Matrix4 rx = {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
    Matrix4 expected;
    Matrix4 turned = m;
    RotateMatrixY(turned, angle);
    ExpectMatrixNear(turned, MultiplyMatrices(expected, ry, m), 1e-5f);
    // The calls edit their matrix in place, so the sample is copied afresh before the next one.
    turned = m;
    RotateMatrixWorldY(turned, angle);
    ExpectMatrixNear(turned, MultiplyMatrices(expected, m, ry), 1e-5f);
    turned = m;
    RotateMatrixX(turned, angle);
    ExpectMatrixNear(turned, MultiplyMatrices(expected, rx, m), 1e-5f);
    turned = m;
    RotateMatrixZ(turned, angle);
    ExpectMatrixNear(turned, MultiplyMatrices(expected, rz, m), 1e-5f);
    turned = m;
    RotateMatrixWorldZ(turned, angle);
    ExpectMatrixNear(turned, MultiplyMatrices(expected, m, rz), 1e-5f);

    // A local move goes along m's own axes, a parent move along the world's.
    Matrix4 moved = m;
    // A local move by (1, 2, 3) puts the origin where m puts the point (1, 2, 3), so the scale and
    // shear in m stretch the move too.
    TranslateMatrixLocal(moved, 1.0f, 2.0f, 3.0f);
    Vector3 point;
    TransformPointByMatrix(point, m, 1.0f, 2.0f, 3.0f);
    EXPECT_NEAR(moved.m[12], point.x, 1e-5f);
    EXPECT_NEAR(moved.m[13], point.y, 1e-5f);
    EXPECT_NEAR(moved.m[14], point.z, 1e-5f);
    moved = m;
    TranslateMatrix(moved, 1.0f, 2.0f, 3.0f);
    // Here the offsets are simply added to row 3, so the match is exact.
    EXPECT_EQ(moved.m[12], m.m[12] + 1.0f);
    EXPECT_EQ(moved.m[13], m.m[13] + 2.0f);
    EXPECT_EQ(moved.m[14], m.m[14] + 3.0f);
}

TEST_F(TransformPipelineMath, PointAndDirectionHelpers) {
    const Matrix4 m = SampleAffine();
    Vector3 a;
    Vector3 b;
    float four[4];
    // The helpers are compared for exact equality, so code that switches from one to another gets
    // the same bits.
    TransformPointByMatrix(a, m, 1.0f, -2.0f, 0.5f);
    ApplyMatrixToPoint(b, m, 1.0f, -2.0f, 0.5f);
    TransformPoint4(four, m, 1.0f, -2.0f, 0.5f);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(four[0], a.x);
    EXPECT_EQ(four[1], a.y);
    EXPECT_EQ(four[2], a.z);
    // w is 1 because the fourth column of the affine sample is 0, 0, 0, 1.
    EXPECT_EQ(four[3], 1.0f);
    RotateVectorByMatrix(a, m, 1.0f, -2.0f, 0.5f);
    ApplyMatrixToDirection(b, m, 1.0f, -2.0f, 0.5f);
    EXPECT_EQ(a.y, b.y);
    // A direction ignores the translation; adding m[12] back gives the x of the transformed point.
    EXPECT_NEAR(a.x + m.m[12], four[0], 1e-5f);
    Matrix4 transposed;
    TransposeMatrix(transposed, m);
    EXPECT_EQ(transposed.m[1], m.m[4]);
    EXPECT_EQ(transposed.m[12], m.m[3]);
    // The product is formed apart, so it may land on an operand.
    Matrix4 product = m;
    Matrix4 expected;
    MultiplyMatrices(expected, m, m);
    MultiplyMatrices(product, product, product);
    ExpectMatrixNear(product, expected, 0.0f);
}

TEST_F(TransformPipelineMath, MatrixFromAxesPutsRightInRowZero) {
    Matrix4 m;
    // Up wins over forward: it is only normalised, from length 2 to 1, while forward loses its
    // part along up, the 0.3, before it is normalised. What is left has length sqrt(0.25 + 9) =
    // 3.0414, which gives (0.1644, 0, 0.9864).
    BuildMatrixFromAxes(m, {0, 2, 0}, {0.5f, 0.3f, 3}, 9);  // up into row 1, forward into row 2
    const float length = std::sqrt(0.25f + 9.0f);
    const float fx = 0.5f / length;
    const float fz = 3.0f / length;
    EXPECT_NEAR(m.m[4], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[8], fx, 1e-6f);
    EXPECT_NEAR(m.m[9], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[10], fz, 1e-6f);
    // up x forward = (1 * fz - 0, 0 - 0, 0 - 1 * fx)
    EXPECT_NEAR(m.m[0], fz, 1e-6f);
    EXPECT_NEAR(m.m[1], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[2], -fx, 1e-6f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);
}

TEST_F(TransformPipelineMath, ShadowMatrixMovesPointsOntoThePlaneAwayFromTheLight) {
    PlaneEquation ground;
    ground.a = 0.1;
    ground.b = 1.0;
    ground.c = 0.2;
    ground.d = -3.0;
    for (double w : {0.0, 1.0}) {  // a sun, and a lamp at a point
        SCOPED_TRACE(w);
        PlaneEquation light;
        light.a = 20.0;
        light.b = 50.0;
        light.c = -10.0;
        light.d = w;
        Matrix4 shadow;
        // Worked for the sun: p gives 0.4 + 9 - 0.4 - 3 = 6 in the plane's equation and the
        // light's direction gives 2 + 50 - 2 = 50, so the shadow is p - 6 / 50 * (20, 50, -10) =
        // (1.6, 3, -0.8), and 0.16 + 3 - 0.16 - 3 = 0.
        BuildShadowMatrix(shadow, ground, light);
        const float p[3] = {4.0f, 9.0f, -2.0f};
        float q[4];
        TransformPoint4(q, shadow, p[0], p[1], p[2]);
        // The shadow matrix does not keep w at 1, so the point is right only after the divide by
        // q[3].
        const double x = q[0] / q[3];
        const double y = q[1] / q[3];
        const double z = q[2] / q[3];
        EXPECT_NEAR(ground.a * x + ground.b * y + ground.c * z + ground.d, 0.0, 1e-4);
        // On the line from p along the light: (s - p) parallel to the light's
        // direction (a direction for w 0, the way from the lamp for w 1).
        const double lx = w == 0.0 ? light.a : p[0] - light.a;
        const double ly = w == 0.0 ? light.b : p[1] - light.b;
        const double lz = w == 0.0 ? light.c : p[2] - light.c;
        const double dx = x - p[0];
        const double dy = y - p[1];
        const double dz = z - p[2];
        // A cross product of zero means that the two are parallel. It would also be zero for a
        // point that had not moved, but p starts off the plane, so the plane check rules that out.
        EXPECT_NEAR(dy * lz - dz * ly, 0.0, 1e-3);
        EXPECT_NEAR(dz * lx - dx * lz, 0.0, 1e-3);
        EXPECT_NEAR(dx * ly - dy * lx, 0.0, 1e-3);
    }
}

TEST_F(TransformPipelineMath, LookAtRefusesADegenerateCamera) {
    // A view other than the identity, so that a refused call which reset it would be noticed.
    Matrix4 before = Identity();
    before.m[12] = 5.0f;
    SetViewMatrix(before);
    // Set after SetViewMatrix, which changes the bits itself. 0x123 lacks 0x200, so marking the
    // view as changed would show.
    Transforms.dirty = 0x123;
    const Matrix4 camera = Transforms.CameraMatrix;
    const Vector3 eye{1, 2, 3};
    const Vector3 up{0, 1, 0};
    // With eye and target at one point there is no view direction. The call returns 0 and the
    // former camera stays in force.
    EXPECT_EQ(SetLookAtView(&eye, &eye, &up), 0);
    ExpectMatrixNear(Transforms.View, before, 0.0f);
    ExpectMatrixNear(Transforms.CameraMatrix, camera, 0.0f);
    EXPECT_EQ(Transforms.dirty, 0x123u);
}

TEST_F(TransformPipelineMath, LookAtFallsBackToTheWorldAxes) {
    const Vector3 eye{1, 2, 3};
    struct Case {
        const char* name;
        Vector3 target, up;
        Vector3 expected_up;
    };
    // The first view is (0, 0, 10) with up along it. The second is (0, -10, 0), parallel both to
    // its up and to the world y axis, which leaves z. The third is (3, 0, 4), already at right
    // angles to its up.
    const Case cases[] = {
        // up along the view: the world y axis made orthogonal to the view
        {"up parallel to the view", {1, 2, 13}, {0, 0, 5}, {0, 1, 0}},
        // looking straight down y: the world z axis
        {"looking along y", {1, -8, 3}, {0, -1, 0}, {0, 0, 1}},
        {"a normal camera", {4, 2, 7}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetLookAtView(&eye, &c.target, &c.up), 1);
        // The rows of the camera matrix are its axes in world space: up in elements 4 to 6,
        // forward in 8 to 10.
        const float* cam = Transforms.CameraMatrix.m;
        EXPECT_NEAR(cam[4], c.expected_up.x, 1e-6f);
        EXPECT_NEAR(cam[5], c.expected_up.y, 1e-6f);
        EXPECT_NEAR(cam[6], c.expected_up.z, 1e-6f);
        Vector3 position;
        GetCameraPosition(position);
        EXPECT_NEAR(position.x, eye.x, 1e-5f);
        EXPECT_NEAR(position.y, eye.y, 1e-5f);
        EXPECT_NEAR(position.z, eye.z, 1e-5f);
        const float dx = c.target.x - eye.x, dy = c.target.y - eye.y, dz = c.target.z - eye.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(cam[8], dx / length, 1e-6f);
        EXPECT_NEAR(cam[9], dy / length, 1e-6f);
        EXPECT_NEAR(cam[10], dz / length, 1e-6f);
        // The target lies straight ahead in camera space.
        Vector3 seen;
        TransformPointByMatrix(seen, Transforms.View, c.target.x, c.target.y, c.target.z);
        EXPECT_NEAR(seen.x, 0.0f, 1e-5f);
        EXPECT_NEAR(seen.y, 0.0f, 1e-5f);
        EXPECT_NEAR(seen.z, length, 1e-5f);
        // The view's two bits must both be set; the mask leaves the other bits out of the check.
        EXPECT_EQ(Transforms.dirty & 0x202u, 0x202u);
    }
}

TEST_F(TransformPipelineMath, StackBlocksAreMadeAndFreedAtTheBoundary) {
    CreateMatrixStack();
    MatrixStackBlock* first = TheMatrixStack.top;
    ASSERT_NE(first, nullptr);
    Matrix4 m = Identity();
    // A block holds 256 matrices, so 257 pushes fill the first and put one into a second. Each
    // matrix carries its number, 0 to 256, in m[12], so a pop shows which one it took.
    for (int i = 0; i < 257; ++i) {
        m.m[12] = static_cast<float>(i);
        SetWorldMatrix(m);
        PushMatrix(MatrixSlotWorld);
    }
    ASSERT_NE(TheMatrixStack.top, first);  // the 257th push made a second block
    EXPECT_EQ(TheMatrixStack.top->previous, first);
    EXPECT_EQ(TheMatrixStack.top->count, 1u);
    EXPECT_EQ(first->count, 256u);
    Transforms.dirty = 0;
    PopMatrix(MatrixSlotWorld);
    EXPECT_EQ(Transforms.World.m[12], 256.0f);
    EXPECT_EQ(Transforms.dirty, 0x101u);
    EXPECT_NE(TheMatrixStack.top, first);  // empty, but kept until a pop finds it so
    // This pop finds the second block empty, drops it and takes number 255 from the first. Keeping
    // the empty block until now spares push and pop pairs at the boundary from making and freeing
    // a block each time.
    PopMatrix(MatrixSlotWorld);
    EXPECT_EQ(TheMatrixStack.top, first);
    EXPECT_EQ(first->count, 255u);
    EXPECT_EQ(Transforms.World.m[12], 255.0f);
    // The 255 matrices left are numbers 254 down to 0.
    for (int i = 0; i < 255; ++i) PopMatrix(MatrixSlotWorld);
    EXPECT_EQ(Transforms.World.m[12], 0.0f);
    // An empty pop changes nothing.
    Transforms.dirty = 0;
    Transforms.World.m[12] = 42.0f;
    PopMatrix(MatrixSlotView);
    EXPECT_EQ(Transforms.World.m[12], 42.0f);
    EXPECT_EQ(Transforms.dirty, 0u);
    EXPECT_EQ(TheMatrixStack.top, first);
    // Pushing does not touch the dirty bits; the pop marks the slot it fills.
    PushMatrix(MatrixSlotView);
    EXPECT_EQ(Transforms.dirty, 0u);
    PopMatrix(MatrixSlotView);
    EXPECT_EQ(Transforms.dirty, 0x202u);
    FreeMatrixStack();
    EXPECT_EQ(TheMatrixStack.top, nullptr);
}

TEST_F(TransformPipelineMath, SlotProductsAndCommit) {
    Matrix4 a = SampleAffine();
    Matrix4 b = Identity();
    RotateMatrixZ(b, 0.25f);
    TranslateMatrix(b, 1, 2, 3);
    SetWorldMatrix(a);
    // PostMultiplyMatrix puts b on the right, so it acts after the world matrix; PreMultiplyMatrix
    // puts it on the left, so it acts first.
    PostMultiplyMatrix(b, MatrixSlotWorld);
    Matrix4 expected;
    ExpectMatrixNear(Transforms.World, MultiplyMatrices(expected, a, b), 0.0f);
    SetWorldMatrix(a);
    PreMultiplyMatrix(b, MatrixSlotWorld);
    ExpectMatrixNear(Transforms.World, MultiplyMatrices(expected, b, a), 0.0f);
    SetViewMatrix(b);
    // World sets 0x001 and 0x100, View sets 0x002 and 0x200. The low bits say that the derived
    // product is stale, the high ones that the device has yet to get the matrix.
    EXPECT_EQ(Transforms.dirty, 0x303u);
    Matrix4 world_view;
    // Asking for the product brings it up to date and clears the low bits; the high ones wait for
    // an upload.
    GetWorldViewMatrix(world_view);
    ExpectMatrixNear(world_view, MultiplyMatrices(expected, Transforms.World, b), 0.0f);
    EXPECT_EQ(Transforms.dirty, 0x300u);  // only the upload bits are left
    LoadIdentityMatrix(MatrixSlotView);
    ExpectMatrixNear(Transforms.View, Identity(), 0.0f);
    EXPECT_EQ(Transforms.dirty, 0x302u);
    Matrix4 out;
    GetWorldMatrix(out);
    ExpectMatrixNear(out, Transforms.World, 0.0f);
}

// --- Uploads, on the fake ---

class TransformPipelineUploads : public FakeDeviceTest {
protected:
    std::vector<std::string> Uploads() const { return CallsStartingWith("Device.SetTransform"); }
    UnlitVertex strip_[5] = {};
};

TEST_F(TransformPipelineUploads, ADrawSendsOnlyWhatChanged) {
    EXPECT_EQ(Transforms.dirty, 0u);  // after CreateMatrixStack
    // Nothing is dirty, so the draw goes out alone. In the recorded text 5 is Direct3D's triangle
    // strip, 0x112 the vertex format and the last 5 the vertex count.
    EXPECT_EQ(DrawTriangleStrip(strip_, 5, VertexKindUnlit), 1);
    EXPECT_THAT(Calls(), ElementsAre("Device.DrawPrimitive 5 0x112 5"));

    Mark();
    Matrix4 first = Identity();
    first.m[12] = 1.0f;
    Matrix4 second = Identity();
    second.m[12] = 2.0f;
    // Two changes before one draw cost one upload, with the latest matrix. The _41 read below is
    // element 12, the x translation.
    SetWorldMatrix(first);
    SetWorldMatrix(second);
    DrawTriangleStrip(strip_, 5, VertexKindUnlit);
    EXPECT_THAT(Calls(), ElementsAre("Device.SetTransform 1", "Device.DrawPrimitive 5 0x112 5"));
    EXPECT_EQ(fake.Device()->transforms[D3DTRANSFORMSTATE_WORLD]._41, 2.0f);

    Mark();
    // World was sent by the last draw, so only transform 2, the view, goes out now. Primitive 6 is
    // the triangle fan.
    SetViewMatrix(first);
    DrawTriangleFan(strip_, 5, VertexKindUnlit);
    EXPECT_THAT(Calls(), ElementsAre("Device.SetTransform 2", "Device.DrawPrimitive 6 0x112 5"));

    Mark();
    // The push marks nothing, so the first draw sends no matrix. The pop marks World even though
    // it brings back the same values, so the second draw uploads it again.
    PushMatrix(MatrixSlotWorld);
    DrawTriangleStrip(strip_, 5, VertexKindTL);
    PopMatrix(MatrixSlotWorld);
    DrawTriangleStrip(strip_, 5, VertexKindLit);
    EXPECT_THAT(Calls(), ElementsAre("Device.DrawPrimitive 5 0x1c4 5", "Device.SetTransform 1",
                                     "Device.DrawPrimitive 5 0x1e2 5"));
}

TEST_F(TransformPipelineUploads, TransformedTrianglesSendNoMatrices) {
    SetWorldMatrix(Identity());
    TLVertex vertices[3] = {};
    const uint16_t indices[3] = {0, 1, 2};
    // TL vertices are already in screen space, so the device needs no matrix for them. The world's
    // bits stay set, and the upload is still owed to a later draw.
    EXPECT_EQ(DrawTLTriangles(vertices, 3, indices, 3), 1);
    EXPECT_THAT(Calls(), ElementsAre("Device.DrawIndexedPrimitive 4 0x1c4 3 3"));
    EXPECT_EQ(Transforms.dirty, 0x101u);
}

TEST_F(TransformPipelineUploads, ProcessingAndBufferDrawsCommitFirst) {
    IDirect3DVertexBuffer7* source = CreateVertexBuffer(4, VertexBufferUnlit);
    IDirect3DVertexBuffer7* dest = CreateVertexBuffer(4, VertexBufferTL);
    ASSERT_TRUE(source && dest);
    Mark();
    // ProcessVertices transforms with the device's matrices, so both changes have to arrive before
    // it runs.
    SetWorldMatrix(Identity());
    SetViewMatrix(Identity());
    EXPECT_EQ(ProcessVertexBuffer(dest, 0, 4, source, 0, 0, 0), 1);
    // Only World is dirty again: the strip sends transform 1, and the triangles after it find
    // nothing left to send.
    SetWorldMatrix(Identity());
    const uint16_t indices[4] = {0, 1, 2, 3};
    EXPECT_EQ(DrawVertexBufferStrip(source, 0, 4, indices, 4), 1);
    EXPECT_EQ(DrawVertexBufferTriangles(source, 0, 4, indices, 3), 1);
    EXPECT_THAT(Calls(), ElementsAre("Device.SetTransform 1", "Device.SetTransform 2",
                                     "vertexbuffer2.ProcessVertices 0x1 0 4 vertexbuffer 0 0x0",
                                     "Device.SetTransform 1", "Device.DrawIndexedPrimitiveVB 5 vertexbuffer 0 4 4",
                                     "Device.DrawIndexedPrimitiveVB 4 vertexbuffer 0 4 3"));
    ReleaseVertexBuffer(&source);
    ReleaseVertexBuffer(&dest);
}

TEST_F(TransformPipelineUploads, PerspectiveIsSentAtOnce) {
    SetViewport(0, 0, 640, 480, 0.0f, 1.0f);
    Mark();
    SetPerspective(kBattleFov, 16.0f, 16000.0f);
    // The projection does not wait for a draw as World and View do.
    EXPECT_THAT(Calls(), ElementsAre("Device.SetTransform 3"));
    const D3DMATRIX& sent = fake.Device()->transforms[D3DTRANSFORMSTATE_PROJECTION];
    EXPECT_EQ(sent._11, Transforms.Projection.m[0]);
    // D3DMATRIX names count rows and columns from 1, so _34 is element 11 and _43 is element 14.
    EXPECT_EQ(sent._34, 1.0f);
    EXPECT_EQ(sent._43, Transforms.Projection.m[14]);
}

}  // namespace
