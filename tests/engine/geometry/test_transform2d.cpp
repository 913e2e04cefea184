/*
 * Checks Transform2D, a 3 x 3 float matrix that points and directions pass through as row vectors,
 * so that row 2 holds the translation. The first tests use fixed matrices and exact results; the
 * last draws random ones and compares Translate, Rotate and Scale with the same step done by hand
 * on the point. Apply carries a point through a matrix for these checks, and ExpectNear absorbs
 * float rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <type_traits>

#include "engine/geometry/Transform2D.h"
#include "geometry_samples.h"

static_assert(std::is_trivially_copyable_v<Transform2D>);
static_assert(std::is_aggregate_v<Transform2D>);
// Nine floats of 4 bytes with no padding.
static_assert(sizeof(Transform2D) == 36);

namespace {

// Every element different, so that a wrong index shows.
Transform2D Distinct() {
    Transform2D t;
    t.m[0][0] = 2;
    t.m[0][1] = 3;
    t.m[0][2] = 5;
    t.m[1][0] = 7;
    t.m[1][1] = 11;
    t.m[1][2] = 13;
    t.m[2][0] = 17;
    t.m[2][1] = 19;
    t.m[2][2] = 23;
    return t;
}

Transform2D RandomTransform(SampleSource& random) {
    Transform2D t;
    for (auto& row : t.m) {
        for (float& e : row) e = random.UniformF(-3, 3);
    }
    return t;
}

Vector2 Apply(const Transform2D& t, Vector2 p) {
    Vector2 out;
    // The output is a separate variable here; the in-place call is tested on its own with
    // Distinct.
    t.TransformPoint(&out, &p);
    return out;
}

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

TEST(Transform2D, StartsZeroedAndSetIdentity) {
    Transform2D t;
    for (auto& row : t.m) {
        for (float e : row) EXPECT_EQ(e, 0.0f);
    }
    t = Distinct();
    t.SetIdentity();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) EXPECT_EQ(t.m[row][col], row == col ? 1.0f : 0.0f);
    }
}

TEST(Transform2D, PointDirectionAndVector3UseTheirElements) {
    const Transform2D t = Distinct();
    // Input and output are the same vector, so both inputs must be read before x is written. The
    // right y is 3 + 110 + 19 = 132; with x already overwritten by 89 it would be 267 + 110 + 19 =
    // 396.
    Vector2 v = {1, 10};
    // Column 2 plays no part in a point.
    EXPECT_EQ(t.TransformPoint(&v, &v), &v);
    EXPECT_EQ(v.x, 1 * 2 + 10 * 7 + 17);
    EXPECT_EQ(v.y, 1 * 3 + 10 * 11 + 19);
    // A direction ignores the translation row.
    Vector2 d = {1, 10};
    EXPECT_EQ(t.TransformDirection(&d, &d), &d);
    EXPECT_EQ(d.x, 1 * 2 + 10 * 7);
    EXPECT_EQ(d.y, 1 * 3 + 10 * 11);
    float v3[3] = {1, 10, 100};
    EXPECT_EQ(t.TransformVector3(v3, v3), v3);
    EXPECT_EQ(v3[0], 1 * 2 + 10 * 7 + 100 * 17);
    EXPECT_EQ(v3[1], 1 * 3 + 10 * 11 + 100 * 19);
    EXPECT_EQ(v3[2], 1 * 5 + 10 * 13 + 100 * 23);
}

TEST(Transform2D, RotateQuarterTurnMapsXToY) {
    Transform2D t;
    t.SetIdentity();
    t.Rotate(std::numbers::pi_v<float> / 2);
    ExpectNear(Apply(t, {1, 0}), {0, 1}, 1e-6f);
    ExpectNear(Apply(t, {0, 1}), {-1, 0}, 1e-6f);
    EXPECT_EQ(t.m[2][2], 1.0f);
}

TEST(Transform2D, TranslateActsInTheScaledFrame) {
    Transform2D t;
    t.SetIdentity();
    // Translate works on the point before the matrix already there, so the step of 1 is doubled to
    // 2 by the earlier Scale. Applied after it, the step would leave 1 in m[2][0].
    t.Scale(2, 2);
    t.Translate(1, 0);
    EXPECT_EQ(t.m[2][0], 2.0f);
    EXPECT_EQ(t.m[2][1], 0.0f);
    EXPECT_EQ(Apply(t, {0, 0}).x, 2.0f);
    EXPECT_EQ(Apply(t, {1, 1}).y, 2.0f);
}

TEST(Transform2D, OperationsComposeAsSpecified) {
    SampleSource random(81);
    for (int i = 0; i < 200; ++i) {
        const Transform2D m = RandomTransform(random);
        const Vector2 p = {random.UniformF(-5, 5), random.UniformF(-5, 5)};
        const float tx = random.UniformF(-5, 5), ty = random.UniformF(-5, 5);
        const float a = random.UniformF(-4, 4);
        const float sx = random.UniformF(-3, 3), sy = random.UniformF(-3, 3);
        const Vector2 mp = Apply(m, p);

        // Translate first: M'(p) = M(p + t).
        Transform2D translated = m;
        translated.Translate(tx, ty);
        // The largest values here stay below 100, where neighbouring floats lie under 0.00001
        // apart, so the tolerance leaves room for several roundings.
        ExpectNear(Apply(translated, p), Apply(m, {p.x + tx, p.y + ty}), 1e-4f);

        // Rotate and Scale after: M'(p) = R(M(p)) and S(M(p)).
        Transform2D rotated = m;
        rotated.Rotate(a);
        // Computed in double so that the reference adds little rounding of its own.
        const double c = std::cos(double(a)), s = std::sin(double(a));
        ExpectNear(Apply(rotated, p), {float(mp.x * c - mp.y * s), float(mp.x * s + mp.y * c)}, 1e-4f);
        // Column 2 has no effect on a transformed point, so the comparison above could not show a
        // change to it.
        EXPECT_EQ(rotated.m[0][2], m.m[0][2]);
        EXPECT_EQ(rotated.m[2][2], m.m[2][2]);

        Transform2D scaled = m;
        scaled.Scale(sx, sy);
        ExpectNear(Apply(scaled, p), {mp.x * sx, mp.y * sy}, 1e-4f);

        // A direction is the difference of two points.
        Vector2 d;
        // Subtracting the transformed origin cancels the translation row, which a direction must
        // not contain.
        m.TransformDirection(&d, &p);
        const Vector2 origin = Apply(m, {0, 0});
        ExpectNear(d, {mp.x - origin.x, mp.y - origin.y}, 1e-4f);
    }
}
