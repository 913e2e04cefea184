// The collision tests against independent brute force in double precision, on
// seeded random shapes. Cases within a small margin of touching (where f32 and
// f64 may rightly disagree) are detected by perturbing the shapes and skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/geometry/Collision.h"
#include "engine/geometry/GeometryUtils.h"
#include "engine/pipeline/MatrixMath.h"
#include "geometry_samples.h"

namespace {

// ---- f64 vectors -------------------------------------------------------------

struct D3 {
    double x, y, z;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(D3 a) { return std::sqrt(Dot(a, a)); }
// Widening a float to a double is exact, so the brute force works on the very shapes that the
// tested functions receive.
D3 ToD3(const Vector3& v) { return {v.x, v.y, v.z}; }

struct D2 {
    double x, y;
};
D2 operator-(D2 a, D2 b) { return {a.x - b.x, a.y - b.y}; }
// Positive when b lies counter-clockwise from a: (1, 0) with (0, 1) gives 1, and swapping the two
// gives -1.
double Cross(D2 a, D2 b) { return a.x * b.y - a.y * b.x; }

// ---- Boxes ---------------------------------------------------------------------

struct BoxD {
    D3 centre;
    D3 axis[3];
    double half[3];
};

// Grow is added to the half sizes as a length and may be negative. The callers' 1e-3 is far below
// the smallest sampled half size of 0.3, so a shrunken box never turns inside out.
BoxD ToBoxD(const OrientedBox& box, double grow) {
    BoxD b;
    b.centre = ToD3(box.centre);
    for (int i = 0; i < 3; ++i) {
        b.axis[i] = ToD3(box.axis[i]);
        b.half[i] = box.half_size[i] + grow;
    }
    return b;
}

bool InsideBox(const BoxD& b, D3 p) {
    for (int i = 0; i < 3; ++i) {
        // Comparing the projection directly with the half size needs unit axes. A point exactly on
        // a face counts as inside.
        if (std::fabs(Dot(p - b.centre, b.axis[i])) > b.half[i]) return false;
    }
    return true;
}

std::array<D3, 8> Corners(const BoxD& b) {
    std::array<D3, 8> corners;
    for (int k = 0; k < 8; ++k) {
        D3 p = b.centre;
        // Bit i of k picks the side along axis i, so k = 5 (binary 101) is plus on axis 0, minus
        // on axis 1 and plus on axis 2. Two corners whose indices differ in one bit therefore
        // share an edge, which BoxReachesBox relies on.
        for (int i = 0; i < 3; ++i) p = p + b.axis[i] * (((k >> i) & 1) ? b.half[i] : -b.half[i]);
        corners[k] = p;
    }
    return corners;
}

// Clips the segment against the three slabs.
bool SegmentHitsBox(const BoxD& b, D3 p0, D3 p1) {
    // The part of the segment still inside the slabs handled so far, as fractions of the way from
    // p0 to p1. Starting at 0 and 1 keeps hits beyond either end out.
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 3; ++i) {
        double s = Dot(p0 - b.centre, b.axis[i]);
        double ds = Dot(p1 - p0, b.axis[i]);
        // A segment parallel to the slab has no crossing to divide for: it either misses the slab
        // altogether or leaves the interval as it is.
        if (ds == 0.0) {
            if (std::fabs(s) > b.half[i]) return false;
            continue;
        }
        // With half size 1, s = -3 and ds = 4 this gives t1 = 0.5 and t2 = 1. A negative ds swaps
        // the order of the two, hence the min and max below.
        double t1 = (-b.half[i] - s) / ds, t2 = (b.half[i] - s) / ds;
        low = std::max(low, std::min(t1, t2));
        high = std::min(high, std::max(t1, t2));
        if (low > high) return false;
    }
    return true;
}

// Looks only at corners and edges of a, so it misses a box b that lies wholly inside a, or one
// whose edge pierces a face of a while a's own edges stay clear. The caller has to ask in both
// directions.
bool BoxReachesBox(const BoxD& a, const BoxD& b) {
    const auto corners = Corners(a);
    for (const D3& c : corners) {
        if (InsideBox(b, c)) return true;
    }
    for (int k = 0; k < 8; ++k) {
        for (int i = 0; i < 3; ++i) {
            // Setting a bit that is already set gives k again, and such pairs are skipped. Of the
            // 24 combinations that leaves the 12 edges, each visited once from its lower index.
            int other = k | (1 << i);
            if (other != k && SegmentHitsBox(b, corners[k], corners[other])) return true;
        }
    }
    return false;
}

bool BoxesOverlapOracle(const OrientedBox& a, const OrientedBox& b, double grow) {
    BoxD da = ToBoxD(a, grow), db = ToBoxD(b, grow);
    return BoxReachesBox(da, db) || BoxReachesBox(db, da);
}

// Whether the answer stays the same when both boxes grow or shrink a little.
bool BoxesClearOfTouching(const OrientedBox& a, const OrientedBox& b) {
    // Two parallel faces 0.0015 apart meet when both boxes grow by 1e-3 but not when both shrink,
    // so the answers differ and the pair is skipped.
    return BoxesOverlapOracle(a, b, 1e-3) == BoxesOverlapOracle(a, b, -1e-3);
}

// ---- Ground rectangles -----------------------------------------------------------

std::array<D2, 4> Corners(const OrientedRect& r, double grow) {
    double hu = r.half_u + grow, hv = r.half_v + grow;
    D2 c = {r.centre.x, r.centre.y}, u = {r.u.x * hu, r.u.y * hu}, v = {r.v.x * hv, r.v.y * hv};
    // The corners go round the outline, so i and (i + 1) % 4 are the ends of a side. Listing them
    // in another order would turn sides into diagonals for InsideConvex and SegmentsCross.
    return {{{c.x - u.x - v.x, c.y - u.y - v.y},
             {c.x + u.x - v.x, c.y + u.y - v.y},
             {c.x + u.x + v.x, c.y + u.y + v.y},
             {c.x - u.x + v.x, c.y - u.y + v.y}}};
}

// A point is outside when it lies left of one side and right of another. Accepting either sign
// alone makes the winding irrelevant, which matters because the sampled rectangles, with V = (U.z,
// -U.x), run clockwise. A point on a side gives 0, sets neither flag there and can still count as
// inside.
bool InsideConvex(const std::array<D2, 4>& poly, D2 p) {
    bool negative = false, positive = false;
    for (int i = 0; i < 4; ++i) {
        double side = Cross(poly[(i + 1) % 4] - poly[i], p - poly[i]);
        negative |= side < 0;
        positive |= side > 0;
    }
    return !(negative && positive);
}

bool SegmentsCross(D2 a, D2 b, D2 c, D2 d) {
    double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    double d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    // Products of 0 let a shared end point count as a crossing. Collinear segments are ruled out
    // because all four values are then 0 even when they lie apart, such as (0, 0) to (1, 0) and
    // (2, 0) to (3, 0).
    return d1 * d2 <= 0 && d3 * d4 <= 0 && !(d1 == 0 && d2 == 0);
}

bool RectsOverlapOracle(const OrientedRect& a, const OrientedRect& b, double grow) {
    const auto pa = Corners(a, grow), pb = Corners(b, grow);
    for (int i = 0; i < 4; ++i) {
        // The corner tests find one rectangle lying inside the other, where no sides cross. The
        // side tests below find two long rectangles crossing like a plus sign, where no corner is
        // inside.
        if (InsideConvex(pb, pa[i]) || InsideConvex(pa, pb[i])) return true;
        for (int j = 0; j < 4; ++j) {
            if (SegmentsCross(pa[i], pa[(i + 1) % 4], pb[j], pb[(j + 1) % 4])) return true;
        }
    }
    return false;
}

// A ground point's second coordinate is the world's z, so it goes in as z and is read back from z.
// The half sizes are copied unchanged, so m must not scale.
OrientedRect MoveRect(const OrientedRect& r, const Matrix4& m) {
    Vector3 centre, u, v;
    TransformPointByMatrix(centre, m, r.centre.x, 0, r.centre.y);
    RotateVectorByMatrix(u, m, r.u.x, 0, r.u.y);
    RotateVectorByMatrix(v, m, r.v.x, 0, r.v.y);
    return {{centre.x, centre.z}, {u.x, u.z}, {v.x, v.z}, r.half_u, r.half_v};
}

Matrix4 GroundMotion(SampleSource& random) {
    double a = random.Uniform(0, 6.283185307179586);
    float c = float(std::cos(a)), s = float(std::sin(a));
    // A turn about y with the translation in elements 12 and 14, leaving y at 0 so that the
    // rectangles stay on the ground. The braces fix the evaluation order from left to right, so
    // the two draws land in the same elements on every compiler.
    return {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, random.UniformF(-50, 50), 0, random.UniformF(-50, 50), 1}};
}

// ---- Triangles ---------------------------------------------------------------------

struct Triangle {
    D3 v[3];
};

Triangle ToTriangle(const Vector3& a, const Vector3& b, const Vector3& c) { return {{ToD3(a), ToD3(b), ToD3(c)}}; }

// Finds where the segment meets the triangle's plane, then checks that point against the three
// sides. The normal isn't normalised, as only signs and the ratio of the two distances are used.
bool SegmentHitsTriangle(D3 s0, D3 s1, const Triangle& t) {
    D3 n = Cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
    double d0 = Dot(n, s0 - t.v[0]), d1 = Dot(n, s1 - t.v[0]);
    // Equal distances mean a segment parallel to the plane or lying in it, and would make the
    // division below one by zero. A triangle without area has a zero normal and ends here too.
    if ((d0 > 0 && d1 > 0) || (d0 < 0 && d1 < 0) || d0 == d1) return false;
    // Distances of 2 and -6 put the crossing at 2 / 8, a quarter of the way from s0.
    D3 x = s0 + (s1 - s0) * (d0 / (d0 - d1));
    for (int e = 0; e < 3; ++e) {
        // Both the cross product and n flip with the winding, so the sign test holds for either
        // order of the vertices.
        if (Dot(Cross(t.v[(e + 1) % 3] - t.v[e], x - t.v[e]), n) < 0) return false;
    }
    return true;
}

// When two triangles in different planes meet, an end of their common segment lies on a side of
// one of them, so testing the sides of both is enough. Two triangles in one plane are reported as
// not touching, since SegmentHitsTriangle rejects segments lying in the plane.
bool TrianglesTouchOracle(const Triangle& a, const Triangle& b) {
    for (int e = 0; e < 3; ++e) {
        if (SegmentHitsTriangle(a.v[e], a.v[(e + 1) % 3], b)) return true;
        if (SegmentHitsTriangle(b.v[e], b.v[(e + 1) % 3], a)) return true;
    }
    return false;
}

Triangle Scaled(const Triangle& t, double k) {
    D3 centroid = (t.v[0] + t.v[1] + t.v[2]) * (1.0 / 3.0);
    Triangle out;
    for (int i = 0; i < 3; ++i) out.v[i] = centroid + (t.v[i] - centroid) * k;
    return out;
}

Triangle Shifted(const Triangle& t, D3 by) { return {{t.v[0] + by, t.v[1] + by, t.v[2] + by}}; }

// ---- Sweep -------------------------------------------------------------------------

Transform2D TravelFrame(Vector2 start, Vector2 direction) {
    Transform2D t;
    t.SetIdentity();
    // With points as row vectors, the first column measures the distance across the travel and the
    // second the distance along it. Translate follows once the axes are set, so that start itself
    // maps to (0, 0).
    t.m[0][0] = direction.y;
    t.m[0][1] = direction.x;
    t.m[1][0] = -direction.x;
    t.m[1][1] = direction.y;
    t.Translate(-start.x, -start.y);
    return t;
}

D2 ToTravel(const Transform2D& t, D2 p) {
    // For a start at (0, 0) and direction (1, 0), the point (5, 2) becomes (-2, 5): 2 to the
    // negative side and 5 along the way.
    return {p.x * t.m[0][0] + p.y * t.m[1][0] + t.m[2][0], p.x * t.m[0][1] + p.y * t.m[1][1] + t.m[2][1]};
}

struct SweepOracle {
    // Set when the case is too close to a decision for single and double precision to be sure to
    // agree. The other fields then mean nothing.
    bool skip = false;
    bool shortcut = false;  // lowest corner behind the start and none in the path: must give 0
    // Share of the travel covered before the first touch; 1.0 means that nothing is touched.
    double fraction = 1.0;
};

// Takes the obstacle's corners in travel coordinates, where the mover's edge spans x from -hu to
// hu and moves from y = 0 to y = length. The answer is the smallest y at which the obstacle lies
// between those side lines, divided by length.
SweepOracle ExactFirstTouch(const std::array<D2, 4>& c, double hu, double length) {
    SweepOracle result;
    const double margin = 1e-3;
    auto near = [&](double a, double b) { return std::fabs(a - b) < margin; };
    int lowest = 0;
    for (int i = 0; i < 4; ++i) {
        if (near(c[i].x, -hu) || near(c[i].x, hu) || near(c[i].y, 0) || near(c[i].y, length)) result.skip = true;
        D2 edge = c[(i + 1) % 4] - c[i];
        double len = std::sqrt(edge.x * edge.x + edge.y * edge.y);
        // A side within 2 percent of being parallel to an axis makes its crossing with a parallel
        // line very sensitive to rounding.
        if (std::fabs(edge.x) < 0.02 * len || std::fabs(edge.y) < 0.02 * len) result.skip = true;
        if (c[i].y < c[lowest].y) lowest = i;
    }
    for (int i = 0; i < 4; ++i) {
        // If two corners are almost equally low, rounding could pick a different lowest corner
        // here than in the tested function.
        if (i != lowest && near(c[i].y, c[lowest].y)) result.skip = true;
    }
    auto inPath = [&](D2 p) { return -hu <= p.x && p.x < hu && 0 <= p.y && p.y < length; };
    // This branch must come before the geometric search, which could find a later touch for the
    // same obstacle. The sweep reports 0 here by its own rule, so the search result would be the
    // wrong expectation.
    if (c[lowest].y < 0) {
        bool any = false;
        for (int i = 0; i < 4; ++i) any |= i != lowest && inPath(c[i]);
        if (!any) {
            result.shortcut = true;
            result.fraction = 0.0;
            return result;
        }
    }
    // Touching the start segment: the edge stands in the obstacle from the start.
    const D2 left = {-hu, 0}, right = {hu, 0};
    // If the start segment lies wholly inside the obstacle, it crosses none of the sides, so its
    // end points are tested as well.
    bool meets = InsideConvex(c, left) || InsideConvex(c, right);
    for (int i = 0; i < 4; ++i) meets |= SegmentsCross(c[i], c[(i + 1) % 4], left, right);
    if (meets) {
        result.fraction = 0.0;
        return result;
    }
    // The part of a convex obstacle between the side lines has its lowest point at a corner of the
    // obstacle or where one of its sides crosses a side line, so these candidates suffice. The
    // start segment isn't met at this point, so a candidate with negative y belongs to an obstacle
    // behind the mover.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(c[i].x) <= hu && c[i].y >= 0) best = std::min(best, c[i].y);
        D2 a = c[i], b = c[(i + 1) % 4];
        for (double side : {-hu, hu}) {
            // Skips sides with both ends on the same side of the line, and sides parallel to it,
            // for which the next line would divide by zero.
            if ((a.x - side) * (b.x - side) > 0 || a.x == b.x) continue;
            // The side from (3.5, 38) to (1.5, 40) meets x = 2 at 38 + 2 * (-1.5) / (-2) = 39.5.
            double y = a.y + (b.y - a.y) * (side - a.x) / (b.x - a.x);
            if (y >= 0) best = std::min(best, y);
        }
    }
    // Without a candidate, best is still infinite and the cap turns it into 1.0, the same value as
    // for a touch beyond the end of the travel.
    result.fraction = std::min(best / length, 1.0);
    return result;
}

}  // namespace

TEST(CollisionOracle, BoxOverlapMatchesBruteForce) {
    SampleSource random(101);
    int tested = 0, hits = 0;
    for (int i = 0; i < 3000; ++i) {
        const OrientedBox a = random.Box(2.5, 0.3, 2);
        const OrientedBox b = random.Box(2.5, 0.3, 2);
        if (!BoxesClearOfTouching(a, b)) continue;
        ++tested;
        bool expected = BoxesOverlapOracle(a, b, 0);
        hits += expected;
        ASSERT_EQ(OrientedBoxesOverlap(&a, &b), expected ? 1u : 0u) << "case " << i;
    }
    // These bounds watch the sampling rather than the tested function: too many skipped pairs, or
    // a set that is nearly all hits or all misses, would make the comparison above worth little.
    EXPECT_GT(tested, 2700);
    EXPECT_GT(hits, tested / 5);
    EXPECT_LT(hits, tested * 4 / 5);
}

TEST(CollisionOracle, RayBoxMatchesFacePlanes) {
    SampleSource random(102);
    int tested = 0, hits = 0, inside = 0;
    for (int i = 0; i < 3000; ++i) {
        const OrientedBox box = random.Box(2, 0.3, 2);
        const Vector3 origin = random.Point(5);
        // Aim near the box so that about half the rays hit.
        const Vector3 target = random.Point(3);
        // Varying the length of the direction checks that t is counted in multiples of the
        // direction, not in distance. A scale of 2 puts the target at t = 0.5.
        const float scale = random.UniformF(0.5, 2);
        const Vector3 direction = {(target.x - origin.x) * scale, (target.y - origin.y) * scale,
                                   (target.z - origin.z) * scale};
        const D3 o = ToD3(origin), d = ToD3(direction);
        // Nearly parallel to a slab, the f32 threshold decides: out of scope here.
        bool parallel = false;
        // An axis almost perpendicular to the ray would also make the divisor in faceHits almost
        // zero.
        for (const Vector3& axis : box.axis) parallel |= std::fabs(Dot(ToD3(axis), d)) < 1e-2 * Length(d);
        const BoxD grown = ToBoxD(box, 1e-3), shrunk = ToBoxD(box, -1e-3), exact = ToBoxD(box, 0);
        // An origin inside the grown box but outside the shrunken one lies almost on the surface,
        // where the expected answer jumps between the entry and the exit.
        if (parallel || InsideBox(grown, o) != InsideBox(shrunk, o)) continue;

        // Cuts the whole line of the ray with the six face planes and keeps the cuts that lie
        // within the face. Values behind the origin are kept, so the caller has to sort them out.
        auto faceHits = [&](const BoxD& b) {
            std::vector<double> ts;
            for (int k = 0; k < 3; ++k) {
                double toward = Dot(b.axis[k], d);
                for (double sign : {-1.0, 1.0}) {
                    D3 onFace = b.centre + b.axis[k] * (sign * b.half[k]);
                    double t = Dot(onFace - o, b.axis[k]) / toward;
                    D3 x = o + d * t;
                    bool onRect = true;
                    for (int j = 0; j < 3; ++j) {
                        // The point lies on the planes of face k by construction, so testing that
                        // axis too could reject it through rounding alone.
                        if (j != k && std::fabs(Dot(x - b.centre, b.axis[j])) > b.half[j]) onRect = false;
                    }
                    if (onRect) ts.push_back(t);
                }
            }
            return ts;
        };
        auto oracle = [&](const BoxD& b, double* t) {
            std::vector<double> ts = faceHits(b);
            // From inside, one cut lies behind the origin and the other ahead, so the largest t is
            // the exit. From outside, the nearest cut that isn't behind the origin is the entry.
            if (InsideBox(b, o)) {
                *t = *std::max_element(ts.begin(), ts.end());
                return true;
            }
            double entry = std::numeric_limits<double>::infinity();
            for (double candidate : ts) {
                if (candidate >= 0) entry = std::min(entry, candidate);
            }
            *t = entry;
            return std::isfinite(entry);
        };
        double t = 0, tGrown = 0, tShrunk = 0;
        bool expected = oracle(exact, &t);
        // Drops rays that graze an edge or corner, where a change of 1e-3 in the half sizes
        // decides between hit and miss.
        if (oracle(grown, &tGrown) != oracle(shrunk, &tShrunk)) continue;
        ++tested;
        hits += expected;
        inside += InsideBox(exact, o);
        float actual = -1;
        ASSERT_EQ(RayHitsOrientedBox(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, &box, &actual),
                  expected ? 1u : 0u)
            << "case " << i;
        if (expected) {
            EXPECT_NEAR(actual, t, 1e-3 * (1 + t)) << "case " << i;
        } else {
            // A miss has to write 0 to t. Starting from -1 shows that the function stored it.
            EXPECT_EQ(actual, 0.0f);
        }
    }
    EXPECT_GT(tested, 2500);
    EXPECT_GT(hits, tested / 5);
    EXPECT_LT(hits, tested * 4 / 5);
    EXPECT_GT(inside, 20);
}

TEST(CollisionOracle, TriangleContactMatchesEdgeTests) {
    SampleSource random(103);
    int tested = 0, hits = 0;
    for (int i = 0; i < 4000; ++i) {
        Vector3 v[6];
        for (Vector3& p : v) p = random.Point(1);
        const Triangle pqr = ToTriangle(v[0], v[1], v[2]), abc = ToTriangle(v[3], v[4], v[5]);
        D3 n = Cross(abc.v[1] - abc.v[0], abc.v[2] - abc.v[0]);
        // This length is twice the area of abc. For a sliver the normal's direction is mostly
        // rounding error, and it is divided by this length next.
        if (Length(n) < 1e-2) continue;
        n = n * (1.0 / Length(n));
        const bool expected = TrianglesTouchOracle(pqr, abc);
        bool stable = true;
        // A case counts only if the answer survives scaling either triangle by a thousandth about
        // its centroid and moving pqr by 1e-3 to either side of abc's plane. The move needs n at
        // unit length for k - 1 to be a distance.
        for (double k : {1 - 1e-3, 1 + 1e-3}) {
            stable &= TrianglesTouchOracle(Scaled(pqr, k), abc) == expected;
            stable &= TrianglesTouchOracle(pqr, Scaled(abc, k)) == expected;
            stable &= TrianglesTouchOracle(Shifted(pqr, n * ((k - 1) * 1.0)), abc) == expected;
        }
        if (!stable) continue;
        ++tested;
        hits += expected;
        Vector3 contact = {};
        ASSERT_EQ(TestTriangleContact(v[0], v[1], v[2], v[3], v[4], v[5], &contact), expected ? 1u : 0u)
            << "case " << i;
        if (!expected) continue;
        // The contact lies in abc's plane and inside pqr.
        const D3 x = ToD3(contact);
        EXPECT_NEAR(Dot(n, x - abc.v[0]), 0.0, 1e-4) << "case " << i;
        D3 m = Cross(pqr.v[1] - pqr.v[0], pqr.v[2] - pqr.v[0]);
        m = m * (1.0 / Length(m));
        EXPECT_NEAR(Dot(m, x - pqr.v[0]), 0.0, 1e-4) << "case " << i;
        for (int e = 0; e < 3; ++e) {
            D3 edge = pqr.v[(e + 1) % 3] - pqr.v[e];
            // With m at unit length, dividing by the side's length turns the product into the
            // distance from that side, positive towards the inside. The tolerance is therefore a
            // length, 1e-4 beyond the side.
            EXPECT_GE(Dot(Cross(edge, x - pqr.v[e]), m) / Length(edge), -1e-4) << "case " << i;
        }
    }
    EXPECT_GT(tested, 3000);
    EXPECT_GT(hits, tested / 10);
    EXPECT_LT(hits, tested * 9 / 10);
}

TEST(CollisionOracle, SweepMatchesExactFirstTouch) {
    SampleSource random(104);
    int tested = 0, shortcuts = 0, atStart = 0, contacts = 0, clear = 0;
    for (int i = 0; i < 6000; ++i) {
        const double heading = random.Uniform(0, 6.283185307179586);
        const Vector2 direction = {float(std::sin(heading)), float(std::cos(heading))};
        const Vector2 start = {random.UniformF(-50, 50), random.UniformF(-50, 50)};
        const float hu = random.UniformF(0.5, 3), length = random.UniformF(5, 40);
        // The mover is the whole swept area: its centre is half the length ahead of start and its
        // half_v is half the length. Its u axis is the same across direction that TravelFrame puts
        // on x.
        const OrientedRect mover = {{start.x + direction.x * length / 2, start.y + direction.y * length / 2},
                                    {direction.y, -direction.x},
                                    direction,
                                    hu,
                                    length / 2};
        const Transform2D frame = TravelFrame(start, direction);

        // An obstacle placed around the path, in travel coordinates first.
        OrientedRect obstacle = random.Rect(0, 0.2, 5);
        const double across = random.Uniform(-hu - 6, hu + 6), along = random.Uniform(-6, length + 6);
        // Turns the across and along distances back into world coordinates with the frame's own
        // axes, so ToTravel gives the centre (across, along) again, apart from rounding.
        obstacle.centre = {float(start.x + across * direction.y + along * direction.x),
                           float(start.y - across * direction.x + along * direction.y)};
        // Callers sweep only after the rectangles overlap; half the cases skip
        // that filter so that misses (1.0) are covered too.
        if (i % 2 == 0 && OrientedRectsOverlap(&obstacle, &mover) == 0) continue;

        std::array<D2, 4> corners = Corners(obstacle, 0);
        for (D2& c : corners) c = ToTravel(frame, c);
        const SweepOracle expected = ExactFirstTouch(corners, hu, 2.0 * double(mover.half_v));
        if (expected.skip) continue;
        ++tested;
        const float actual = SweepRectAgainstRect(&mover, &obstacle, &frame);
        if (expected.shortcut) {
            ++shortcuts;
            EXPECT_EQ(actual, 0.0f) << "case " << i;
            continue;
        }
        // The three counters exclude one another and leave the shortcut cases out. Together with
        // shortcuts they stand for the four outcomes that the check after the loop wants to see
        // more than 50 times.
        atStart += expected.fraction == 0.0;
        contacts += expected.fraction > 0.0 && expected.fraction < 1.0;
        clear += expected.fraction == 1.0;
        EXPECT_NEAR(actual, expected.fraction, 1e-4) << "case " << i;
    }
    EXPECT_GT(tested, 2000);
    for (int count : {shortcuts, atStart, contacts, clear}) {
        EXPECT_GT(count, 50) << shortcuts << " " << atStart << " " << contacts << " " << clear << " of " << tested;
    }
}

TEST(Collision, OverlapsAreSymmetricAndRigidInvariant) {
    SampleSource random(105);
    int tested = 0;
    for (int i = 0; i < 2000; ++i) {
        OrientedBox a = random.Box(2.5, 0.3, 2), b = random.Box(2.5, 0.3, 2);
        if (!BoxesClearOfTouching(a, b)) continue;
        ++tested;
        const uint32_t overlap = OrientedBoxesOverlap(&a, &b);
        EXPECT_EQ(OrientedBoxesOverlap(&b, &a), overlap) << "case " << i;
        // Drawn after the skip, so a rejected pair uses up no matrix. Changing the margin
        // therefore shifts the random sequence and gives different shapes from the first changed
        // decision onwards.
        const Matrix4 m = random.RigidMatrix(100);
        TransformOrientedBox(&a, &m);
        TransformOrientedBox(&b, &m);
        // Coordinates near 100 are about 8e-6 apart in single precision, well below the 1e-3
        // margin, so rounding in the move shouldn't turn the answer.
        EXPECT_EQ(OrientedBoxesOverlap(&a, &b), overlap) << "case " << i;
    }
    EXPECT_GT(tested, 1500);

    for (int i = 0; i < 2000; ++i) {
        const OrientedRect a = random.Rect(4, 0.3, 3), b = random.Rect(4, 0.3, 3);
        if (RectsOverlapOracle(a, b, 1e-3) != RectsOverlapOracle(a, b, -1e-3)) continue;
        const uint32_t overlap = OrientedRectsOverlap(&a, &b);
        EXPECT_EQ(overlap, RectsOverlapOracle(a, b, 0) ? 1u : 0u) << "case " << i;
        EXPECT_EQ(OrientedRectsOverlap(&b, &a), overlap) << "case " << i;
        const Matrix4 m = GroundMotion(random);
        // Both rectangles go through the same motion, so their relative position stays the same
        // and the answer must too.
        const OrientedRect ma = MoveRect(a, m), mb = MoveRect(b, m);
        EXPECT_EQ(OrientedRectsOverlap(&ma, &mb), overlap) << "case " << i;
    }
}

TEST(CollisionOracle, NonFiniteInputsNeverTrap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The calls mainly have to return. Where a yes or no comes back it must still be 0 or 1, but
    // which of the two is left open; other results are discarded.
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        OrientedBox box = {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}};
        OrientedBox odd = box;
        odd.centre.y = bad;
        odd.axis[1].x = bad;
        EXPECT_LE(OrientedBoxesOverlap(&box, &odd), 1u);
        float t = 0;
        EXPECT_LE(RayHitsOrientedBox(0, bad, 0, 1, 0, bad, &box, &t), 1u);
        EXPECT_LE(RayHitsOrientedBox(-5, 0, 0, bad, 0, 0, &odd, &t), 1u);

        OrientedRect rect = {{0, 0}, {1, 0}, {0, -1}, 1, 1};
        OrientedRect oddRect = {{bad, 0}, {bad, 0}, {0, bad}, 1, bad};
        EXPECT_LE(OrientedRectsOverlap(&rect, &oddRect), 1u);
        EXPECT_LE(PointInOrientedRect(bad, 0, &rect), 1u);
        OrientedRect ground;
        GetBoxGroundRect(&ground, &odd);
        Matrix4 m = {{bad, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, bad, 0, 1}};
        TransformOrientedBox(&odd, &m);

        Transform2D frame;
        frame.SetIdentity();
        const OrientedRect mover = {{0, 50}, {1, 0}, {0, 1}, 2, 50};
        for (const OrientedRect* obstacle : {&oddRect, &rect}) {
            (void)SweepRectAgainstRect(&mover, obstacle, &frame);
        }
        // Spoils the frame only after both obstacles have been swept with the identity, so bad
        // obstacles and a bad frame are tried separately.
        frame.m[2][1] = bad;
        (void)SweepRectAgainstRect(&mover, &rect, &frame);
        const OrientedRect oddMover = {{0, 0}, {1, 0}, {0, 1}, bad, bad};
        (void)SweepRectAgainstRect(&oddMover, &rect, &frame);

        Vector3 contact;
        EXPECT_LE(TestTriangleContact({bad, -1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {1, 0, 1}, {-1, 0, 1}, &contact), 1u);
        EXPECT_LE(TestTriangleContact({0, -1, 0}, {0, 1, 0}, {1, 1, 0}, {0, bad, -1}, {1, 0, 1}, {-1, 0, 1}, &contact), 1u);

        float u = 0;
        (void)IntersectSegments2D({bad, 0}, {1, 1}, {0, 1}, {1, 0}, &u);
        double u64 = 0;
        (void)IntersectSegments2D(Vector2d{0, 0}, Vector2d{1, bad}, Vector2d{0, 1}, Vector2d{1, 0}, &u64);
        (void)ProjectOnLine2D(0, 0, bad, 0, 1, 1);
        (void)ProjectOnLine(0, 0, 0, 1, bad, 0, 1, 1, 1);
        (void)IntersectRayPlane(0, 0, 0, 1, bad, 0, 0, 0, 0, 0, 1, 0);
        Vector3d out = {1, 2, 3};
        PlaneSet set = {3, {{bad, 1, 0, 0}, {0, bad, 1, 0}, {1, 0, bad, 0}}};
        // Here the outcome is fixed: the solver has to refuse the set, and out.x must keep the 1
        // it was given.
        EXPECT_EQ(SolvePlanes(&set, &out, 1, 2, 3), 0u);
        EXPECT_EQ(out.x, 1);
        PlaneEquation planes[2];
        PlaneEquation::FromLine(planes, bad, 0, 0, 1, 1, 1);
        Vector3 local;
        const Vector3 point = {bad, 0, 0};
        box.ToUnitCoordinates(&local, &point);
    }
}
