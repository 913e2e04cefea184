/*
 * Tests for the geometry helpers: vectors, plane equations, the three-plane solve, 2D crossings,
 * projections, ray-plane distance and box coordinates. Hand-worked cases compare results exactly,
 * using small numbers for which the arithmetic has no rounding. The random cases have no reference
 * answers, so they substitute each result back into its defining equation and allow a tolerance.
 * The helpers are also chained, with planes built from a line and a triangle handed to the solver,
 * so a change of sign convention in one shows up in another. Refusals, parallel inputs and results
 * written over their own operands are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/geometry/Collision.h"
#include "engine/geometry/GeometryUtils.h"
#include "engine/geometry/MathTypes.h"
#include "geometry_samples.h"

namespace {

// Stands for "no crossing" and "parallel" in the expected values below, and also serves as a bad
// input to the solver.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Setting the fourth component to 1 makes the four-term dot product a*x + b*y + c*z + d. That is
// zero on the plane, and elsewhere the signed distance times the length of the normal.
double Apply(const PlaneEquation& plane, double x, double y, double z) {
    return plane.Dot(PlaneEquation{x, y, z, 1.0});
}

// Exact comparison, but -0.0 equals 0.0, so a helper may produce a zero of either sign.
void ExpectPlane(const PlaneEquation& plane, double a, double b, double c, double d) {
    EXPECT_EQ(plane.a, a);
    EXPECT_EQ(plane.b, b);
    EXPECT_EQ(plane.c, c);
    EXPECT_EQ(plane.d, d);
}

}  // namespace

TEST(Geometry, Vector3dOperationsAllowAliasedResults) {
    Vector3d a = {1, 2, 3};
    const Vector3d b = {4, -5, 6};
    Vector3d out;
    EXPECT_EQ(a.Minus(&out, b), &out);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.y, 7);
    EXPECT_EQ(out.z, -3);
    EXPECT_EQ(a.Scaled(&out, 0.5), &out);
    EXPECT_EQ(out.z, 1.5);

    // (1, 2, 3) x (4, -5, 6) = (27, 6, -13), written over the operand itself.
    Vector3d cross = a;
    // The product has to be complete before the first store. If x = 27 were written early, y would
    // come out as 3*4 - 27*6 = -150 instead of 6.
    EXPECT_EQ(cross.Cross(&cross, b), &cross);
    EXPECT_EQ(cross.x, 27);
    EXPECT_EQ(cross.y, 6);
    EXPECT_EQ(cross.z, -13);
    Vector3d other = b;
    // Same check with the right-hand operand as the destination.
    a.Cross(&other, other);
    EXPECT_EQ(other.x, 27);
    EXPECT_EQ(other.y, 6);
    EXPECT_EQ(other.z, -13);

    // Gives 1 - 4 = -3 only if the calls above left a unchanged; unlike them, Subtract and Assign
    // modify the object itself.
    a.Subtract(b);
    EXPECT_EQ(a.x, -3);
    a.Assign(b);
    EXPECT_EQ(a.y, -5);
}

TEST(Geometry, PlaneEquationIsZeroedAndDotsFourTerms) {
    PlaneEquation zero;
    ExpectPlane(zero, 0, 0, 0, 0);
    PlaneEquation plane{1, 2, 3, 4};
    EXPECT_EQ(plane.Dot(PlaneEquation{5, 6, 7, 8}), 70.0);
    EXPECT_EQ(&zero.Assign(plane), &zero);
    ExpectPlane(zero, 1, 2, 3, 4);
}

TEST(Geometry, FromPointsKeepsTheUnnormalisedNormal) {
    PlaneEquation plane;
    const Vector3d p1 = {0, 2, 0}, p2 = {3, 2, 0}, p3 = {0, 2, 5};
    plane.FromPoints(&p1, &p2, &p3);
    // (3, 0, 0) x (0, 0, 5) = (0, -15, 0); d = 30 puts the plane at y = 2.
    ExpectPlane(plane, 0, -15, 0, 30);

    // Collinear points: the edges (1, 2, 3) and (2, 4, 6) have a zero cross product, so the result
    // is the all-zero plane and the caller gets no other signal.
    const Vector3d q1 = {1, 1, 1}, q2 = {2, 3, 4}, q3 = {3, 5, 7};
    plane.FromPoints(&q1, &q2, &q3);
    ExpectPlane(plane, 0, 0, 0, 0);
}

TEST(Geometry, FromLineTakesItsThreeCasesInOrder) {
    struct Case {
        double p1[3], p2[3];
        // Each row holds the a, b, c, d of one of the two planes.
        double expected[2][4];
    };
    // With (dx, dy, dz) = p2 - p1, the first row has (3, 4, 0) and yields normals (dy, -dx, 0) and
    // (dz, 0, -dx). d then makes p1 satisfy the plane: 4*1 - 3*2 + 2 = 0. Equal points fall into
    // the dx = 0, dz = 0 case with dy = 0 as well, which leaves both planes zero.
    const Case cases[] = {
        // dx != 0
        {{1, 2, 3}, {4, 6, 3}, {{4, -3, 0, 2}, {0, 0, -3, 9}}},
        // dx = 0, dz = 0
        {{1, 2, 3}, {1, 5, 3}, {{0, 0, -3, 9}, {3, 0, 0, -3}}},
        // dx = 0, dz != 0
        {{1, 2, 3}, {1, 4, 7}, {{0, 4, -2, -2}, {4, 0, 0, -4}}},
        // equal points
        {{1, 2, 3}, {1, 2, 3}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        PlaneEquation out[2];
        PlaneEquation::FromLine(out, c.p1[0], c.p1[1], c.p1[2], c.p2[0], c.p2[1], c.p2[2]);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "plane " << i << " of (" << c.p2[0] << ", " << c.p2[1] << ", " << c.p2[2] << ")");
            ExpectPlane(out[i], c.expected[i][0], c.expected[i][1], c.expected[i][2], c.expected[i][3]);
        }
    }
}

TEST(Geometry, FromLinePlanesContainBothPointsAndAreIndependent) {
    SampleSource random(71);
    for (int i = 0; i < 300; ++i) {
        double p1[3], p2[3];
        for (int k = 0; k < 3; ++k) {
            p1[k] = random.Uniform(-100, 100);
            p2[k] = random.Uniform(-100, 100);
        }
        // A third each of the three cases.
        if (i % 3 != 0) p2[0] = p1[0];
        // Remainder 0 keeps all three differences, 1 leaves only dy, and 2 leaves dy and dz.
        if (i % 3 == 1) p2[2] = p1[2];
        PlaneEquation out[2];
        PlaneEquation::FromLine(out, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]);
        for (const PlaneEquation& plane : out) {
            // The normals are not unit length, so dividing by this turns the plane value into a
            // distance that one tolerance fits.
            double scale = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
            ASSERT_GT(scale, 0.0);
            EXPECT_NEAR(Apply(plane, p1[0], p1[1], p1[2]) / scale, 0.0, 1e-9);
            EXPECT_NEAR(Apply(plane, p2[0], p2[1], p2[2]) / scale, 0.0, 1e-9);
        }
        Vector3d n1 = {out[0].a, out[0].b, out[0].c}, n2 = {out[1].a, out[1].b, out[1].c}, cross;
        n1.Cross(&cross, n2);
        // |n1 x n2| / (|n1| |n2|) is the sine of the angle between the normals. Near zero the
        // planes would coincide and no longer pin down a single line.
        double sine = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z) /
                      std::sqrt(n1.x * n1.x + n1.y * n1.y + n1.z * n1.z) /
                      std::sqrt(n2.x * n2.x + n2.y * n2.y + n2.z * n2.z);
        EXPECT_GT(sine, 1e-6) << "case " << i % 3;
    }
}

TEST(Geometry, SolvePlanesRefusesWithoutTouchingOut) {
    // Arbitrary values that a refused solve must leave in place, so callers can keep a previous
    // result.
    const Vector3d untouched = {7, 8, 9};
    auto expectRefused = [&](const PlaneSet& set, double r1, double r2, double r3) {
        Vector3d out = untouched;
        EXPECT_EQ(SolvePlanes(&set, &out, r1, r2, r3), 0u);
        EXPECT_EQ(out.x, 7);
        EXPECT_EQ(out.y, 8);
        EXPECT_EQ(out.z, 9);
    };
    PlaneSet set = {3, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    // The rows stay a solvable identity system here, so the count alone causes the refusal:
    // anything but 3 is rejected.
    for (uint32_t count : {0u, 2u, 4u}) {
        set.count = count;
        expectRefused(set, 1, 2, 3);
    }
    set.count = 3;
    // Two equal planes.
    set.rows[1] = set.rows[0];
    // The equal right-hand sides make this system consistent, yet it has a whole line of
    // solutions, so it is still refused.
    expectRefused(set, 1, 1, 3);
    // Pivots that are not finite, and a right-hand side that makes the solution infinite.
    PlaneSet odd = {3, {{kNaN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    expectRefused(odd, 1, 2, 3);
    odd.rows[0].a = kInf;
    expectRefused(odd, 1, 2, 3);
    odd.rows[0].a = 1;
    odd.rows[2].c = kNaN;
    expectRefused(odd, 1, 2, 3);
    odd.rows[2].c = 1;
    expectRefused(odd, kInf, 2, 3);
}

TEST(Geometry, SolvePlanesPivotsPastAZeroDiagonal) {
    // The first row has nothing in column 0: without the swap this divides by 0.
    const PlaneSet set = {3, {{0, 2, 0, 0}, {4, 0, 0, 0}, {0, 1, 8, 0}}};
    Vector3d out;
    // The rows read 2y = 6, 4x = 8 and y + 8z = 19, hence y = 3, x = 2 and z = 2.
    ASSERT_EQ(SolvePlanes(&set, &out, 6, 8, 19), 1u);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.y, 3);
    EXPECT_EQ(out.z, 2);
}

TEST(Geometry, SolvePlanesSatisfiesAllThreeRows) {
    SampleSource random(72);
    for (int i = 0; i < 300; ++i) {
        PlaneSet set = {3, {}};
        double rhs[3];
        for (int row = 0; row < 3; ++row) {
            set.rows[row] = {random.Uniform(-5, 5), random.Uniform(-5, 5), random.Uniform(-5, 5), 0};
            rhs[row] = random.Uniform(-50, 50);
        }
        Vector3d out;
        ASSERT_EQ(SolvePlanes(&set, &out, rhs[0], rhs[1], rhs[2]), 1u);
        for (int row = 0; row < 3; ++row) {
            const PlaneEquation& p = set.rows[row];
            double residual = p.a * out.x + p.b * out.y + p.c * out.z - rhs[row];
            // The tolerance follows the size of the terms that were summed. A nearly singular
            // system can have a huge solution, whose rounding error would fail a fixed limit.
            double scale = std::fabs(p.a * out.x) + std::fabs(p.b * out.y) + std::fabs(p.c * out.z) + std::fabs(rhs[row]);
            EXPECT_LE(std::fabs(residual), 1e-12 * scale) << i;
        }
    }
}

TEST(Geometry, SolvePlanesFindsWhereALineMeetsAPlane) {
    // As the terrain ray cast uses it: the line's two planes and a triangle's
    // plane, each with r = -d.
    PlaneSet set = {3, {}};
    // Fills rows 0 and 1 with the two planes of the line, leaving row 2 for the triangle.
    PlaneEquation::FromLine(set.rows, 1, 10, 2, 3, 6, 4);
    const Vector3d a = {0, 1, 0}, b = {10, 1, 0}, c = {0, 1, 10};
    set.rows[2].FromPoints(&a, &b, &c);
    Vector3d out;
    // A plane holds a*x + b*y + c*z + d = 0 while the solver wants the sum equal to r, hence the
    // negated d. The solution lies on the triangle's plane but not inside the triangle, since x +
    // z = 12 exceeds 10; containment has to be tested separately.
    ASSERT_EQ(SolvePlanes(&set, &out, -set.rows[0].d, -set.rows[1].d, -set.rows[2].d), 1u);
    // y falls by 4 per 2 of x: y = 1 at x = 5.5, z = 6.5.
    EXPECT_DOUBLE_EQ(out.x, 5.5);
    EXPECT_DOUBLE_EQ(out.y, 1.0);
    EXPECT_DOUBLE_EQ(out.z, 6.5);
}

namespace {

// p to q is a bounded segment, while r through s is a ray that starts at r and continues past s.
// In "middle" the ray goes from y = 4 to y = 2 over one unit, so it reaches y = 0 at u = 2 and
// still counts.
struct CrossingCase {
    const char* name;
    float p[2], q[2], r[2], s[2];
    // Position along p to q, from 0 at p to 1 at q, both ends included.
    double expected;  // -infinity for no crossing
    // Position along the ray in multiples of s - r. It is reported even when the crossing is
    // rejected, such as -1 for "pointing away", and is -infinity only when the lines are parallel
    // or collinear.
    double expectedU;
};

// The same table through both the f32 and the f64 form.
const CrossingCase kCrossings[] = {
    {"ray through p", {0, 0}, {2, 0}, {0, -1}, {0, 1}, 0.0, 0.5},
    {"ray through q", {0, 0}, {2, 0}, {2, -1}, {2, 3}, 1.0, 0.25},
    {"middle", {0, 0}, {2, 0}, {1, 4}, {1, 2}, 0.5, 2.0},
    {"ray starting on the segment", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 0.5, 0.0},
    {"pointing away", {0, 0}, {2, 0}, {1, 1}, {1, 2}, -kInf, -1.0},
    {"beyond q", {0, 0}, {2, 0}, {3, -1}, {3, 1}, -kInf, 0.5},
    {"parallel", {0, 0}, {2, 0}, {0, 1}, {4, 1}, -kInf, -kInf},
    {"collinear", {0, 0}, {2, 0}, {1, 0}, {3, 0}, -kInf, -kInf},
};

}  // namespace

TEST(Geometry, IntersectSegments2DEndsRaysAndParallels) {
    for (const CrossingCase& c : kCrossings) {
        SCOPED_TRACE(c.name);
        // A value no row expects, so a call that fails to write u is caught.
        float u = 12345.0f;
        EXPECT_EQ(IntersectSegments2D({c.p[0], c.p[1]}, {c.q[0], c.q[1]}, {c.r[0], c.r[1]}, {c.s[0], c.s[1]}, &u),
                  c.expected);
        EXPECT_EQ(double(u), c.expectedU);
        // The vector types are spelled out because nullptr fits either pointer type and cannot
        // select the overload as &u does above.
        EXPECT_EQ(IntersectSegments2D(Vector2{c.p[0], c.p[1]}, Vector2{c.q[0], c.q[1]}, Vector2{c.r[0], c.r[1]},
                                      Vector2{c.s[0], c.s[1]}, nullptr),
                  c.expected);

        double u64 = 12345.0;
        EXPECT_EQ(IntersectSegments2D(Vector2d{c.p[0], c.p[1]}, Vector2d{c.q[0], c.q[1]}, Vector2d{c.r[0], c.r[1]},
                                      Vector2d{c.s[0], c.s[1]}, &u64),
                  c.expected);
        EXPECT_EQ(u64, c.expectedU);
        EXPECT_EQ(IntersectSegments2D(Vector2d{c.p[0], c.p[1]}, Vector2d{c.q[0], c.q[1]}, Vector2d{c.r[0], c.r[1]},
                                      Vector2d{c.s[0], c.s[1]}, nullptr),
                  c.expected);
    }
}

TEST(Geometry, IntersectSegments2DParametersMeetAtOnePoint) {
    SampleSource random(73);
    int crossings = 0;
    for (int i = 0; i < 1000; ++i) {
        Vector2d p = {random.Uniform(-10, 10), random.Uniform(-10, 10)};
        Vector2d q = {random.Uniform(-10, 10), random.Uniform(-10, 10)};
        Vector2d r = {random.Uniform(-10, 10), random.Uniform(-10, 10)};
        Vector2d s = {random.Uniform(-10, 10), random.Uniform(-10, 10)};
        double u = 0.0;
        double t = IntersectSegments2D(p, q, r, s, &u);
        double den = (q.x - p.x) * (s.y - r.y) - (q.y - p.y) * (s.x - r.x);
        // Nearly parallel lines are skipped, because dividing by a tiny denominator magnifies
        // rounding beyond the tolerances below.
        if (std::fabs(den) < 1e-3) continue;
        // u is written whether or not the crossing counts: check the lines meet there.
        double along = ((r.x - p.x) * (s.y - r.y) - (r.y - p.y) * (s.x - r.x)) / den;
        EXPECT_NEAR(p.x + along * (q.x - p.x), r.x + u * (s.x - r.x), 1e-9);
        EXPECT_NEAR(p.y + along * (q.y - p.y), r.y + u * (s.y - r.y), 1e-9);
        if (t == -kInf) continue;
        ++crossings;
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 1.0);
        EXPECT_GE(u, 0.0);
        EXPECT_NEAR(p.x + t * (q.x - p.x), r.x + u * (s.x - r.x), 1e-9);
        EXPECT_NEAR(p.y + t * (q.y - p.y), r.y + u * (s.y - r.y), 1e-9);

        // The f32 form agrees on points that f32 holds.
        float uf = 0.0f;
        double tf = IntersectSegments2D(Vector2{float(p.x), float(p.y)}, Vector2{float(q.x), float(q.y)},
                                        Vector2{float(r.x), float(r.y)}, Vector2{float(s.x), float(s.y)}, &uf);
        // Rounding the points to f32 can push a borderline crossing off the end of the segment, so
        // the forms are compared only when both report one. The tolerance for u grows with u,
        // which is large when s lies close to r.
        if (tf != -kInf) {
            EXPECT_NEAR(tf, t, 1e-4);
            EXPECT_NEAR(uf, u, 1e-4 * (1.0 + std::fabs(u)));
        }
    }
    // Guards against the loop passing because nearly every sample was skipped.
    EXPECT_GT(crossings, 100);
}

TEST(Geometry, ProjectOnLineAndZeroDirections) {
    // Arguments are origin, direction, point. The result is dot(point - origin, direction) /
    // dot(direction, direction), so it counts multiples of the direction rather than distance: (4,
    // 2) on (2, 0) gives 8 / 4 = 2. A zero direction gives 0 instead of dividing by zero.
    EXPECT_EQ(ProjectOnLine2D(1, 1, 2, 0, 5, 3), 2.0);
    EXPECT_EQ(ProjectOnLine2D(1, 1, 0, 4, 5, 3), 0.5);
    EXPECT_EQ(ProjectOnLine2D(1, 1, 0, 0, 5, 3), 0.0);
    EXPECT_EQ(ProjectOnLine(0, 0, 0, 0, 0, 2, 7, 7, 3), 1.5);
    EXPECT_EQ(ProjectOnLine(1, 2, 3, 1, 1, 1, 2, 3, 4), 1.0);
    EXPECT_EQ(ProjectOnLine(1, 2, 3, 0, 0, 0, 2, 3, 4), 0.0);
    // Computed in f64: 0.1f squared would lose bits in f32.
    const float tenth = 0.1f;
    // Exact equality is fair here: the square of a 24-bit f32 significand needs at most 48 bits,
    // which f64 holds without rounding.
    EXPECT_EQ(ProjectOnLine2D(0, 0, tenth, 0, 1, 0), 1.0 / double(tenth));
}

TEST(Geometry, IntersectRayPlaneAheadBehindAndParallel) {
    // Plane y = 0, origin at height 5.
    EXPECT_EQ(IntersectRayPlane(0, 5, 0, 0, -2, 0, 3, 0, 3, 0, 1, 0), 2.5);
    // A plane behind the origin gives a negative distance, not -infinity, so callers that want
    // only hits ahead must check the sign.
    EXPECT_EQ(IntersectRayPlane(0, 5, 0, 0, 1, 0, 3, 0, 3, 0, 1, 0), -5.0);
    EXPECT_EQ(IntersectRayPlane(0, 5, 0, 1, 0, 1, 3, 0, 3, 0, 1, 0), -kInf);
    // A zero normal makes n . d zero and is reported as parallel.
    EXPECT_EQ(IntersectRayPlane(0, 5, 0, 1, 0, 1, 3, 0, 3, 0, 0, 0), -kInf);
    // The threshold: |n . d| below 1e-6 is parallel, at 2e-6 it is not.
    EXPECT_EQ(IntersectRayPlane(0, 5, 0, 1, -5e-7f, 0, 0, 0, 0, 0, 1, 0), -kInf);
    // 5 / 2e-6 = 2.5e6. The tolerance of 1 absorbs the rounding of 2e-6 to f32, which shifts the
    // result by a fraction of a unit.
    EXPECT_NEAR(IntersectRayPlane(0, 5, 0, 1, -2e-6f, 0, 0, 0, 0, 0, 1, 0), 2.5e6, 1.0);
}

TEST(Geometry, BoxLocalCoordinates) {
    const OrientedBox box = {{1, 2, 3}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {2, 4, 8}};
    const Vector3 point = {2, 4, 7};
    Vector3 local;
    // The offset from the centre is (1, 2, 4); its dot products with the three axes give (4, 1,
    // 2).
    EXPECT_EQ(box.ToLocal(&local, &point), &local);
    EXPECT_EQ(local.x, 4);
    EXPECT_EQ(local.y, 1);
    EXPECT_EQ(local.z, 2);
    Vector3 unit = point;
    // Divides each local coordinate by its half size: 4/2, 1/4 and 2/8. A magnitude above 1, as in
    // x, means the point is outside the box. Input and output are the same vector here.
    EXPECT_EQ(box.ToUnitCoordinates(&unit, &unit), &unit);
    EXPECT_EQ(unit.x, 2);
    EXPECT_EQ(unit.y, 0.25);
    EXPECT_EQ(unit.z, 0.25);

    // A flat box has an infinite unit coordinate across it.
    OrientedBox flat = box;
    flat.half_size[0] = 0;
    flat.ToUnitCoordinates(&unit, &point);
    EXPECT_TRUE(std::isinf(unit.x));
}

TEST(Geometry, BoxLocalCoordinatesReconstructThePoint) {
    SampleSource random(74);
    for (int i = 0; i < 300; ++i) {
        const OrientedBox box = random.Box(10, 0.5, 3);
        // Stopping short of 1 leaves room for f32 rounding, so the range check on the unit
        // coordinates below cannot fail at a face.
        double s[3] = {random.Uniform(-0.99, 0.99), random.Uniform(-0.99, 0.99), random.Uniform(-0.99, 0.99)};
        Vector3 point = box.centre;
        for (int k = 0; k < 3; ++k) {
            float h = float(s[k]) * box.half_size[k];
            point = {point.x + h * box.axis[k].x, point.y + h * box.axis[k].y, point.z + h * box.axis[k].z};
        }
        Vector3 local, unit;
        box.ToLocal(&local, &point);
        box.ToUnitCoordinates(&unit, &point);
        const float l[3] = {local.x, local.y, local.z};
        // Summing local coordinate times axis undoes ToLocal only while the axes are perpendicular
        // and of unit length, so this checks the sample boxes as well.
        Vector3 back = box.centre;
        for (int k = 0; k < 3; ++k) {
            back = {back.x + l[k] * box.axis[k].x, back.y + l[k] * box.axis[k].y, back.z + l[k] * box.axis[k].z};
        }
        EXPECT_NEAR(back.x, point.x, 1e-4);
        EXPECT_NEAR(back.y, point.y, 1e-4);
        EXPECT_NEAR(back.z, point.z, 1e-4);
        for (float component : {unit.x, unit.y, unit.z}) {
            EXPECT_GE(component, -1.0f);
            EXPECT_LE(component, 1.0f);
        }
        EXPECT_NEAR(unit.x, s[0], 1e-4);
    }
}
