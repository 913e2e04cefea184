#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/geometry/Collision.h"
#include "engine/geometry/GeometryUtils.h"
#include "geometry_samples.h"

// The level objects file reads these fields in this order.
static_assert(offsetof(OrientedBox, axis) == 12 && offsetof(OrientedBox, half_size) == 48);
static_assert(offsetof(OrientedRect, u) == 8 && offsetof(OrientedRect, v) == 16);
static_assert(offsetof(OrientedRect, half_u) == 24 && offsetof(OrientedRect, half_v) == 28);

namespace {

constexpr float kHalf = 0.70710678f;  // sqrt(1/2)

OrientedBox AxisAlignedBox(Vector3 centre, float hx, float hy, float hz) {
    return {centre, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {hx, hy, hz}};
}

// Only a.axis 1 x b.axis 0 separates these two at (2.5, 0, 2.5).
OrientedBox EdgeFixture(float centre) {
    return {{centre, 0, centre}, {{kHalf, 0, -kHalf}, {0.5f, kHalf, 0.5f}, {0.5f, -kHalf, 0.5f}}, {1, 1, 1}};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The travel frame of a sweep from start along the unit direction (dx, dz),
// with x across it: the axes go into the columns, then the start moves to 0.
Transform2D TravelFrame(float startX, float startZ, float dx, float dz) {
    const Vector2 across = {dz, -dx};
    Transform2D t;
    t.SetIdentity();
    t.m[0][0] = across.x;
    t.m[0][1] = dx;
    t.m[1][0] = across.y;
    t.m[1][1] = dz;
    t.Translate(-startX, -startZ);
    return t;
}

OrientedRect Mover(float halfWidth, float travel) { return {{0, 0}, {1, 0}, {0, 1}, halfWidth, travel / 2}; }

// An obstacle given by its first corner and the two edges from it: corners
// c0, c0 + edgeU, c0 + edgeU + edgeV, c0 + edgeV (not unit axes).
OrientedRect Parallelogram(Vector2 c0, Vector2 edgeU, Vector2 edgeV) {
    return {{c0.x + (edgeU.x + edgeV.x) / 2, c0.y + (edgeU.y + edgeV.y) / 2},
            {edgeU.x / 2, edgeU.y / 2},
            {edgeV.x / 2, edgeV.y / 2},
            1,
            1};
}

// Each pqr of the table against abc: touching or not, and where.
struct TriangleCase {
    const char* name;
    Vector3 p, q, r;
    uint32_t touching;
    Vector3 contact;
};

template <size_t N>
void ExpectTriangleContacts(const Vector3& a, const Vector3& b, const Vector3& c, const TriangleCase (&cases)[N]) {
    for (const TriangleCase& k : cases) {
        SCOPED_TRACE(k.name);
        Vector3 contact = {9, 9, 9};
        ASSERT_EQ(TestTriangleContact(k.p, k.q, k.r, a, b, c, &contact), k.touching);
        if (!k.touching) continue;
        EXPECT_EQ(contact.x, k.contact.x);
        EXPECT_EQ(contact.y, k.contact.y);
        EXPECT_EQ(contact.z, k.contact.z);
    }
}

}  // namespace

TEST(Collision, Vector3CrossAndScale) {
    Vector3 a = {1, 2, 3};
    const Vector3 b = {4, -5, 6};
    Vector3 out;
    EXPECT_EQ(a.Cross(&out, b), &out);
    EXPECT_EQ(out.x, 27);
    EXPECT_EQ(out.y, 6);
    EXPECT_EQ(out.z, -13);
    a.Cross(&a, b);
    EXPECT_EQ(a.x, 27);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(a.z, -13);
    a.Scale(-0.5f);
    EXPECT_EQ(a.x, -13.5f);
    EXPECT_EQ(a.z, 6.5f);
}

TEST(Collision, BoxesWithTouchingFacesOverlap) {
    const OrientedBox a = AxisAlignedBox({0, 0, 0}, 1, 1, 1);
    EXPECT_EQ(OrientedBoxesOverlap(&a, &a), 1u);
    for (Vector3 offset : {Vector3{2, 0, 0}, Vector3{0, -2, 0}, Vector3{0, 0, 2}}) {
        const OrientedBox touching = AxisAlignedBox(offset, 1, 1, 1);
        EXPECT_EQ(OrientedBoxesOverlap(&a, &touching), 1u);
        const OrientedBox apart = AxisAlignedBox({offset.x * 1.25f, offset.y * 1.25f, offset.z * 1.25f}, 1, 1, 1);
        EXPECT_EQ(OrientedBoxesOverlap(&a, &apart), 0u);
    }
}

TEST(Collision, BoxesSeparatedOnlyByAnEdgeAxis) {
    const OrientedBox a = AxisAlignedBox({0, 0, 0}, 1, 1, 1);
    const OrientedBox b = EdgeFixture(2.5f);
    // None of the six face axes separates: the test must reach the cross products.
    const Vector3 between = {b.centre.x - a.centre.x, b.centre.y - a.centre.y, b.centre.z - a.centre.z};
    for (const OrientedBox* owner : {&a, &b}) {
        for (const Vector3& L : owner->axis) {
            float r = 0;
            for (int i = 0; i < 3; ++i) r += std::fabs(Dot(L, a.axis[i])) * a.half_size[i];
            for (int i = 0; i < 3; ++i) r += std::fabs(Dot(L, b.axis[i])) * b.half_size[i];
            EXPECT_GE(r, std::fabs(Dot(L, between)));
        }
    }
    EXPECT_EQ(OrientedBoxesOverlap(&a, &b), 0u);
    EXPECT_EQ(OrientedBoxesOverlap(&b, &a), 0u);
    const OrientedBox closer = EdgeFixture(1.5f);
    EXPECT_EQ(OrientedBoxesOverlap(&a, &closer), 1u);
}

TEST(Collision, RectsOverlapOnAllFourAxes) {
    const OrientedRect a = {{0, 0}, {1, 0}, {0, -1}, 1, 1};
    const OrientedRect touching = {{2, 0}, {0, 1}, {1, 0}, 1, 1};
    EXPECT_EQ(OrientedRectsOverlap(&a, &touching), 1u);
    // A diamond off a's corner: a's axes see overlap, the diamond's own axis separates.
    const OrientedRect diamond = {{2.2f, 2.2f}, {kHalf, kHalf}, {kHalf, -kHalf}, 1, 1};
    EXPECT_EQ(OrientedRectsOverlap(&a, &diamond), 0u);
    EXPECT_EQ(OrientedRectsOverlap(&diamond, &a), 0u);
    const OrientedRect nearer = {{1.5f, 1.5f}, {kHalf, kHalf}, {kHalf, -kHalf}, 1, 1};
    EXPECT_EQ(OrientedRectsOverlap(&a, &nearer), 1u);
}

TEST(Collision, RayAgainstBoxSlabs) {
    const OrientedBox box = AxisAlignedBox({0, 0, 0}, 1, 1, 1);
    struct Case {
        const char* name;
        Vector3 origin, direction;
        uint32_t hit;
        float t;
    };
    const Case cases[] = {
        {"entry", {-5, 0.5f, 0}, {2, 0, 0}, 1, 2.0f},
        {"parallel inside the slab", {-5, 0.5f, 0}, {1, 0, 0}, 1, 4.0f},
        {"parallel on the slab's face", {-5, 1, 0}, {1, 0, 0}, 1, 4.0f},
        {"parallel outside the slab", {-5, 1.5f, 0}, {1, 0, 0}, 0, 0.0f},
        {"origin inside gives the exit", {0, 0, 0}, {2, 0, 0}, 1, 0.5f},
        {"box behind the origin", {5, 0, 0}, {1, 0, 0}, 0, 0.0f},
        {"passes beside", {-5, 3, 0}, {1, 0.25f, 0}, 0, 0.0f},
        {"diagonal entry", {-3, -3, 0}, {1, 1, 0}, 1, 2.0f},
        {"zero direction inside", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 1, std::numeric_limits<float>::infinity()},
        {"zero direction outside", {0.5f, 2, 0.5f}, {0, 0, 0}, 0, 0.0f},
        // A direction of 1e-6 along an axis is still parallel to that slab; 2e-6 is not.
        {"tiny direction at the threshold", {0, 0, -5}, {0, 0, 1e-6f}, 0, 0.0f},
        {"tiny direction above the threshold", {0, 0, -5}, {0, 0, 2e-6f}, 1, 4.0f * (1.0f / 2e-6f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1.0f;
        EXPECT_EQ(RayHitsOrientedBox(c.origin.x, c.origin.y, c.origin.z, c.direction.x, c.direction.y, c.direction.z,
                                     &box, &t),
                  c.hit);
        EXPECT_EQ(t, c.t);
    }
}

TEST(Collision, RayAgainstRotatedBox) {
    // A box turned 45 degrees about y, centred at (10, 0, 0): the ray along x
    // meets its corner at 10 - sqrt(2).
    const OrientedBox box = {{10, 0, 0}, {{kHalf, 0, kHalf}, {0, 1, 0}, {-kHalf, 0, kHalf}}, {1, 1, 1}};
    float t = 0;
    ASSERT_EQ(RayHitsOrientedBox(0, 0, 0, 1, 0, 0, &box, &t), 1u);
    EXPECT_NEAR(t, 10 - std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(RayHitsOrientedBox(0, 0, 1.5f, 1, 0, 0, &box, &t), 0u);
}

TEST(Collision, PointInRectIsStrict) {
    // U = (0.6, 0.8), V = (0.8, -0.6): exact enough for the points below.
    const OrientedRect r = {{10, 20}, {0.6f, 0.8f}, {0.8f, -0.6f}, 2, 1};
    EXPECT_EQ(PointInOrientedRect(10, 20, &r), 1u);
    EXPECT_EQ(PointInOrientedRect(10 + 1.5f * 0.6f, 20 + 1.5f * 0.8f, &r), 1u);
    EXPECT_EQ(PointInOrientedRect(10 + 1.5f * 0.8f, 20 - 1.5f * 0.6f, &r), 0u);

    const OrientedRect square = {{0, 0}, {1, 0}, {0, -1}, 2, 1};
    EXPECT_EQ(PointInOrientedRect(2, 0, &square), 0u);
    EXPECT_EQ(PointInOrientedRect(-2, 0, &square), 0u);
    EXPECT_EQ(PointInOrientedRect(0, 1, &square), 0u);
    EXPECT_EQ(PointInOrientedRect(0, -1, &square), 0u);
    EXPECT_EQ(PointInOrientedRect(1.999f, 0.999f, &square), 1u);
}

TEST(Collision, TransformOrientedBoxMovesCentreAndTurnsAxes) {
    OrientedBox box = AxisAlignedBox({1, 2, 3}, 4, 5, 6);
    // A quarter turn about y (x goes to -z), doubled in size, moved by (10, 20, 30).
    const Matrix4 m = {{0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 10, 20, 30, 1}};
    TransformOrientedBox(&box, &m);
    EXPECT_EQ(box.centre.x, 16);
    EXPECT_EQ(box.centre.y, 24);
    EXPECT_EQ(box.centre.z, 28);
    const Vector3 axes[3] = {{0, 0, -2}, {0, 2, 0}, {2, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.axis[i].x, axes[i].x);
        EXPECT_EQ(box.axis[i].y, axes[i].y);
        EXPECT_EQ(box.axis[i].z, axes[i].z);
    }
    EXPECT_EQ(box.half_size[0], 4);
    EXPECT_EQ(box.half_size[2], 6);
}

TEST(Collision, GroundRectOfAxisAlignedBoxes) {
    struct Case {
        const char* name;
        OrientedBox box;
        Vector2 u, v;
        float halfU, halfV;
    };
    const Case cases[] = {
        // Axes 0 and 2 project equally long: axis 2 does not win the tie.
        {"half sizes 2, 1, 3", AxisAlignedBox({5, 7, 9}, 2, 1, 3), {1, 0}, {0, -1}, 2, 3},
        // Axes 0 and 1 project equally long: axis 1 wins the tie.
        {"axis 1 wins a tie", {{5, 7, 9}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {2, 1, 3}}, {0, 1}, {1, 0}, 1, 2},
        {"axis 2 when strictly longer", {{0, 0, 0}, {{0, 1, 0}, {0, 0.6f, -0.8f}, {1, 0, 0}}, {1, 2, 3}}, {1, 0}, {0, -1}, 3, 1.6f},
        {"no horizontal axis", {{0, 0, 0}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {1, 2, 3}}, {1, 0}, {0, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrientedRect r;
        GetBoxGroundRect(&r, &c.box);
        EXPECT_EQ(r.centre.x, c.box.centre.x);
        EXPECT_EQ(r.centre.y, c.box.centre.z);
        EXPECT_EQ(r.u.x, c.u.x);
        EXPECT_EQ(r.u.y, c.u.y);
        EXPECT_EQ(r.v.x, c.v.x);
        EXPECT_EQ(r.v.y, c.v.y);
        EXPECT_EQ(r.half_u, c.halfU);
        EXPECT_EQ(r.half_v, c.halfV);
    }
}

TEST(Collision, GroundRectContainsEveryCorner) {
    SampleSource random(91);
    for (int i = 0; i < 300; ++i) {
        const OrientedBox box = random.Box(20, 0.2, 4);
        OrientedRect r;
        GetBoxGroundRect(&r, &box);
        EXPECT_NEAR(r.u.x * r.u.x + r.u.y * r.u.y, 1.0f, 1e-6f);
        EXPECT_EQ(r.v.x, r.u.y);
        EXPECT_EQ(r.v.y, -r.u.x);
        OrientedRect enlarged = r;
        enlarged.half_u += 1e-4f;
        enlarged.half_v += 1e-4f;
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 p = box.centre;
            for (int k = 0; k < 3; ++k) {
                float h = ((corner >> k) & 1 ? 1.0f : -1.0f) * box.half_size[k];
                p = {p.x + h * box.axis[k].x, p.y + h * box.axis[k].y, p.z + h * box.axis[k].z};
            }
            EXPECT_EQ(PointInOrientedRect(p.x, p.z, &enlarged), 1u) << "box " << i << " corner " << corner;
        }
    }
}

TEST(Collision, SweepTables) {
    const OrientedRect mover = Mover(2, 100);
    const Transform2D ahead = TravelFrame(0, 0, 0, 1);
    struct Case {
        const char* name;
        OrientedRect obstacle;
        float fraction;
    };
    const Case cases[] = {
        {"wide obstacle with its near edge at 25", {{0, 30}, {1, 0}, {0, 1}, 10, 5}, 0.25f},
        {"covers part of the start line", {{1, 0}, {1, 0}, {0, 1}, 1, 1}, 0.0f},
        {"wholly beyond the travel", {{0, 150}, {1, 0}, {0, 1}, 10, 5}, 1.0f},
        {"lowest corner in the path", {{0, 42}, {kHalf, kHalf}, {kHalf, -kHalf}, 1, 1}, 0.40585786f},
        // The swept area is open at x = +2: this corner is reached through the side line.
        {"lowest corner on the open side", Parallelogram({2, 30}, {1, 0}, {-1, 10}), 0.3f},
        // Lowest corner (3.5, 38) beside the path; its edge crosses x = 2 at 39.5.
        {"corner beside the path", Parallelogram({1.5f, 40}, {2, -2}, {2, 2}), 0.395f},
        {"beside and never entering", Parallelogram({4, 10}, {2, 0}, {0, 30}), 1.0f},
        // Lowest corner behind the start line and to the right, corner (0, 9) in
        // the path; both start-line crossings lie right of it, at 4.5 and 7.
        {"behind the start, entering from the side", Parallelogram({5, -1}, {2, 1}, {-5, 10}), 0.05f},
        // Corner (1, 4) in the path; the start line is crossed at -5.8 and at 4.2.
        // As above, but the corner that would be in the path sits on the open side
        // x = +2, so no corner counts and the obstacle blocks at once.
        {"behind the start, corner on the open side", Parallelogram({5, -1}, {2, 1}, {-3, 10}), 0.0f},
        {"behind the start, spanning the path", Parallelogram({-5, -1}, {10, 0}, {-4, 5}), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(SweepRectAgainstRect(&mover, &c.obstacle, &ahead), c.fraction, 1e-6f);
    }
}

TEST(Collision, SweepBlocksAtOnceBehindTheStartWithoutACornerInThePath) {
    // A thin wall from (3, -1) to (-7, 99): it enters the path through the side
    // line x = 2 at y = 9, yet with its lowest corner behind the start line and
    // no corner in the swept area the sweep reports contact at once. That errs
    // early, never late, and the steering relies on it.
    const OrientedRect mover = Mover(2, 100);
    const Transform2D ahead = TravelFrame(0, 0, 0, 1);
    const OrientedRect wall = Parallelogram({3, -1}, {0.5f, 0}, {-10, 100});
    EXPECT_EQ(SweepRectAgainstRect(&mover, &wall, &ahead), 0.0f);
    float u = 0;
    Vector2 c0 = {3, -1}, c3 = {-7, 99};
    ASSERT_GE(IntersectSegments2D(c0, c3, {2, 0}, {2, 100}, &u), 0.0);
    EXPECT_FLOAT_EQ(u, 0.09f);
}

TEST(Collision, SweepInARotatedTravelFrame) {
    // The wide obstacle case, turned by 0.7 radians and moved.
    const float angle = 0.7f, c = std::cos(angle), s = std::sin(angle);
    auto place = [&](Vector2 p) { return Vector2{100 + p.x * c - p.y * s, -50 + p.x * s + p.y * c}; };
    const Vector2 direction = place({0, 1});
    const Vector2 start = place({0, 0});
    const Transform2D frame = TravelFrame(start.x, start.y, direction.x - start.x, direction.y - start.y);
    const OrientedRect obstacle = {place({0, 30}), {c, s}, {-s, c}, 10, 5};
    const OrientedRect mover = Mover(2, 100);
    EXPECT_NEAR(SweepRectAgainstRect(&mover, &obstacle, &frame), 0.25f, 1e-5f);
}

TEST(Collision, CrossingTrianglesTouchInsideBoth) {
    const Vector3 a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 0, 4};
    // pqr stands in the plane z = 1 and pierces abc (in y = 0).
    const Vector3 p = {1, -1, 1}, q = {1, 1, 1}, r = {2, 1, 1};
    Vector3 contact = {9, 9, 9};
    ASSERT_EQ(TestTriangleContact(p, q, r, a, b, c, &contact), 1u);
    EXPECT_EQ(contact.y, 0.0f);
    EXPECT_EQ(contact.z, 1.0f);
    EXPECT_GE(contact.x, 1.0f);
    EXPECT_LE(contact.x, 1.5f);
    // The same crossing seen the other way round.
    EXPECT_EQ(TestTriangleContact(a, b, c, p, q, r, &contact), 1u);
}

TEST(Collision, TriangleContactCases) {
    const Vector3 a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 0, 4};
    // The crossing segment runs from X1 (on the lone vertex's edge to the next
    // vertex in cyclic order) to X2 (on its edge to the one after).
    const TriangleCase cases[] = {
        {"lone p: X1 on p->q", {1, -1, 1}, {1, 1, 1}, {3, 1, 1}, 1, {1, 0, 1}},
        {"lone q: X1 on q->r", {3, 1, 1}, {1, -1, 1}, {1, 1, 1}, 1, {1, 0, 1}},
        {"lone r: X1 on r->p", {1, 1, 1}, {3, 1, 1}, {1, -1, 1}, 1, {1, 0, 1}},
        {"X1 outside, X2 inside: midpoint", {1, -1, 1}, {7, 1, 1}, {1, 1, 1}, 1, {2.5f, 0, 1}},
        {"both outside, crossing abc: midpoint", {1, -1, -1}, {1, 1, -1}, {1, 1, 9}, 1, {1, 0, 1.5f}},
        // X1 (3.5, -1) and X2 (5, 0.5) in x, z: the segment passes outside corner b.
        {"both outside, past the corner", {4, -1, 0}, {3, 1, -2}, {6, 1, 1}, 0, {}},
        {"both outside the same edge", {-1, -1, 1}, {-1, 1, 1}, {-1, 1, 3}, 0, {}},
        {"parallel planes", {0, 1, 0}, {4, 1, 0}, {0, 1, 4}, 0, {}},
        {"wholly below", {1, -1, 1}, {1, -2, 1}, {2, -1, 1}, 0, {}},
    };
    ExpectTriangleContacts(a, b, c, cases);
}

TEST(Collision, TriangleContactWithAWallFacingAlongX) {
    // A wall in the plane x = 0, as a hull side or a building wall stands:
    // its normal has no y and no z, so the inside tests work in (y, z).
    const Vector3 a = {0, 0, 0}, b = {0, 0, 4}, c = {0, 4, 0};
    // p is alone on the -x side; the crossings are the midpoints of p->q
    // (X1) and p->r (X2), on the wall's plane.
    const TriangleCase cases[] = {
        {"crossing inside", {-1, 1, 1}, {1, 1, 1}, {1, 2, 1}, 1, {0, 1, 1}},
        {"X1 beyond the slanted edge, X2 inside", {-1, 1, 1}, {1, 1, 7}, {1, 1, 1}, 1, {0, 1, 2.5f}},
        {"crossing x = 0 far along z", {-1, 1, 100}, {1, 1, 100}, {1, 2, 100}, 0, {}},
        {"crossing x = 0 below the wall", {-1, -3, 1}, {1, -3, 1}, {1, -2, 2}, 0, {}},
    };
    ExpectTriangleContacts(a, b, c, cases);
}

TEST(Collision, TriangleContactSignBitAndDegenerateCases) {
    // This abc gives the normal (+0, 1, +0) and k = -0, so a vertex at
    // (-1, -0, -1) has the distance -0: on the plane, yet negative.
    const Vector3 a = {0, 0, 0}, b = {1, 0, -4}, c = {-4, 0, 1};
    const Vector3 onPlane = {-1, -0.0f, -1};
    Vector3 contact = {9, 9, 9};
    // With q and r below, all three count as negative: no contact.
    EXPECT_EQ(TestTriangleContact(onPlane, {-1, -1, 0}, {0, -1, -1}, a, b, c, &contact), 0u);
    // With q and r above, the vertex on the plane is the lone one and the contact.
    ASSERT_EQ(TestTriangleContact(onPlane, {-1, 1, 0}, {0, 1, -1}, a, b, c, &contact), 1u);
    EXPECT_EQ(contact.x, -1.0f);
    EXPECT_EQ(contact.y, 0.0f);
    EXPECT_EQ(contact.z, -1.0f);
    // Beside a +0 vertex the interpolation would be 0/0: the vertex itself is used.
    ASSERT_EQ(TestTriangleContact(onPlane, {-0.5f, 0, 0}, {0, 1, -1}, a, b, c, &contact), 1u);
    EXPECT_EQ(contact.x, -1.0f);
    EXPECT_FALSE(std::isnan(contact.y));
    EXPECT_EQ(contact.z, -1.0f);

    // A degenerate abc has no plane.
    const Vector3 p = {1, -1, 1}, q = {1, 1, 1}, r = {2, 1, 1};
    EXPECT_EQ(TestTriangleContact(p, q, r, {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, &contact), 0u);
    EXPECT_EQ(TestTriangleContact(p, q, r, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, &contact), 0u);
}
