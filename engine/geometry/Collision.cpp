#include "engine/geometry/Collision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/geometry/GeometryUtils.h"
#include "engine/pipeline/MatrixMath.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The collision tests stay in single precision throughout.
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Midpoint(const Vector3& a, const Vector3& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}
float Cross2D(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
Vector2 Minus(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }

// Whether axis L separates the boxes. L need not be a unit vector: r and d are
// scaled alike, so no square root is needed. A zero L gives r = d = 0 and never
// separates.
bool SeparatesBoxes(const Vector3& L, const OrientedBox* a, const OrientedBox* b, const Vector3& between) {
    float r = 0.0f;
    for (int i = 0; i < 3; ++i) r += std::fabs(Dot(L, a->axis[i])) * a->half_size[i];
    for (int j = 0; j < 3; ++j) r += std::fabs(Dot(L, b->axis[j])) * b->half_size[j];
    return r < std::fabs(Dot(L, between));
}

bool SeparatesRects(const Vector2& L, const OrientedRect* a, const OrientedRect* b, const Vector2& between) {
    float r = std::fabs(Dot(L, a->u)) * a->half_u + std::fabs(Dot(L, a->v)) * a->half_v +
              std::fabs(Dot(L, b->u)) * b->half_u + std::fabs(Dot(L, b->v)) * b->half_v;
    return r < std::fabs(Dot(L, between));
}

}  // namespace

// ---- Vector3 members of the collision code ----------------------------------

Vector3* Vector3::Cross(Vector3* out, const Vector3& other) const {
    // Into a temporary first: out may be this or other.
    Vector3 c = {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    *out = c;
    return out;
}

void Vector3::Scale(float k) {
    x *= k;
    y *= k;
    z *= k;
}

// ---- Separating axes -----------------------------------------------------------

uint32_t OrientedBoxesOverlap(const OrientedBox* a, const OrientedBox* b) {
    Vector3 between = Minus(b->centre, a->centre);
    for (const Vector3& L : a->axis) {
        if (SeparatesBoxes(L, a, b, between)) return 0;
    }
    for (const Vector3& L : b->axis) {
        if (SeparatesBoxes(L, a, b, between)) return 0;
    }
    for (const Vector3& axisA : a->axis) {
        for (const Vector3& axisB : b->axis) {
            Vector3 L;
            axisA.Cross(&L, axisB);
            if (SeparatesBoxes(L, a, b, between)) return 0;
        }
    }
    return 1;
}

uint32_t OrientedRectsOverlap(const OrientedRect* a, const OrientedRect* b) {
    Vector2 between = Minus(b->centre, a->centre);
    for (const Vector2* L : {&a->u, &a->v, &b->u, &b->v}) {
        if (SeparatesRects(*L, a, b, between)) return 0;
    }
    return 1;
}

// ---- Ray and point tests -------------------------------------------------------

uint32_t RayHitsOrientedBox(float originX, float originY, float originZ,
                            float directionX, float directionY, float directionZ,
                            const OrientedBox* box, float* t) {
    *t = 0.0f;
    const Vector3 direction = {directionX, directionY, directionZ};
    const Vector3 toCentre = {box->centre.x - originX, box->centre.y - originY, box->centre.z - originZ};
    float nearT = -kInfinity;
    float farT = kInfinity;
    for (int i = 0; i < 3; ++i) {
        float e = Dot(box->axis[i], toCentre);
        float f = Dot(box->axis[i], direction);
        float h = box->half_size[i];
        if (std::fabs(f) <= 1e-6f) {
            // Parallel to this slab: the origin decides.
            if (e < -h || e > h) return 0;
            continue;
        }
        float inverse = 1.0f / f;
        float t1 = (e + h) * inverse;
        float t2 = (e - h) * inverse;
        float entry = std::min(t1, t2);
        float exit = std::max(t1, t2);
        if (entry > nearT) nearT = entry;
        if (exit < farT) farT = exit;
        if (nearT > farT) return 0;
        if (farT < 0.0f) return 0;  // the box is behind the origin
    }
    *t = nearT > 0.0f ? nearT : farT;
    return 1;
}

uint32_t PointInOrientedRect(float x, float z, const OrientedRect* r) {
    // The rectangle's axes go into the columns, so that (x, z) maps to (u, v).
    Transform2D toRect;
    toRect.SetIdentity();
    toRect.m[0][0] = r->u.x;
    toRect.m[0][1] = r->v.x;
    toRect.m[1][0] = r->u.y;
    toRect.m[1][1] = r->v.y;
    const Vector2 offset = {x - r->centre.x, z - r->centre.y};
    Vector2 local;
    toRect.TransformDirection(&local, &offset);
    bool insideU = -r->half_u < local.x && local.x < r->half_u;
    bool insideV = -r->half_v < local.y && local.y < r->half_v;
    return insideU && insideV ? 1 : 0;
}

// ---- Box transforms and footprints -----------------------------------------------

void TransformOrientedBox(OrientedBox* box, const Matrix4* m) {
    Vector3& c = box->centre;
    TransformPointByMatrix(c, *m, c.x, c.y, c.z);
    for (Vector3& axis : box->axis) RotateVectorByMatrix(axis, *m, axis.x, axis.y, axis.z);
}

void GetBoxGroundRect(OrientedRect* out, const OrientedBox* box) {
    out->centre = {box->centre.x, box->centre.z};

    // The most horizontal axis: axis 1 wins a tie with axis 0, axis 2 wins none.
    auto groundLengthSquared = [](const Vector3& v) { return v.x * v.x + v.z * v.z; };
    int chosen = 0;
    if (groundLengthSquared(box->axis[1]) >= groundLengthSquared(box->axis[0])) chosen = 1;
    if (groundLengthSquared(box->axis[2]) > groundLengthSquared(box->axis[chosen])) chosen = 2;
    const Vector3& axis = box->axis[chosen];
    float length = std::sqrt(groundLengthSquared(axis));
    // A degenerate box has no ground direction to follow.
    out->u = length == 0.0f ? Vector2{1.0f, 0.0f} : Vector2{axis.x / length, axis.z / length};
    out->v = {out->u.y, -out->u.x};

    float halfU = 0.0f;
    float halfV = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p = box->centre;
        for (int i = 0; i < 3; ++i) {
            float sign = (corner >> i) & 1 ? 1.0f : -1.0f;
            float h = sign * box->half_size[i];
            p = {p.x + h * box->axis[i].x, p.y + h * box->axis[i].y, p.z + h * box->axis[i].z};
        }
        float alongU = float(std::fabs(ProjectOnLine2D(out->centre.x, out->centre.y, out->u.x, out->u.y, p.x, p.z)));
        float alongV = float(std::fabs(ProjectOnLine2D(out->centre.x, out->centre.y, out->v.x, out->v.y, p.x, p.z)));
        halfU = std::max(halfU, alongU);
        halfV = std::max(halfV, alongV);
    }
    out->half_u = halfU;
    out->half_v = halfV;
}

// ---- Sweep of a front edge -------------------------------------------------------

namespace {

// In the travel frame: x across the travel, y along it, the front edge from
// x = -halfWidth to +halfWidth moving from y = 0 to y = length.
struct Sweep {
    float halfWidth;
    float length;

    // Half-open on purpose, so that neighbouring sweeps never both claim a corner.
    bool Contains(const Vector2& p) const {
        return -halfWidth <= p.x && p.x < halfWidth && 0.0f <= p.y && p.y < length;
    }

    // The smallest fraction below 1 at which a side line (x = sideX, from y = 0
    // on) crosses an edge of the obstacle, or 1 when none does.
    float SideLineFraction(const Vector2 corners[4], float sideX) const {
        const Vector2 start = {sideX, 0.0f};
        const Vector2 end = {sideX, length};
        float best = 1.0f;
        for (int i = 0; i < 4; ++i) {
            float u = 0.0f;
            double along = IntersectSegments2D(corners[i], corners[(i + 1) % 4], start, end, &u);
            if (along >= 0.0 && u < best) best = u;
        }
        return best;
    }
};

// Walks the boundary from the lowest corner (below y = 0) in one direction
// (step 1 or 3) to its first crossing of the start line, and returns that
// crossing's x; NaN when the walk finds none.
float StartLineCrossing(const Vector2 corners[4], int lowest, int step) {
    int from = lowest;
    for (int n = 0; n < 3; ++n) {
        int to = (from + step) % 4;
        const Vector2& a = corners[from];
        const Vector2& b = corners[to];
        if (b.y >= 0.0f) return a.x + (b.x - a.x) * (-a.y / (b.y - a.y));
        from = to;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

float SweepRectAgainstRect(const OrientedRect* mover, const OrientedRect* obstacle,
                           const Transform2D* toTravelFrame) {
    const Sweep sweep = {mover->half_u, 2.0f * mover->half_v};

    const Vector2& c = obstacle->centre;
    const Vector2 U = {obstacle->u.x * obstacle->half_u, obstacle->u.y * obstacle->half_u};
    const Vector2 V = {obstacle->v.x * obstacle->half_v, obstacle->v.y * obstacle->half_v};
    const Vector2 world[4] = {
        {c.x - U.x - V.x, c.y - U.y - V.y},
        {c.x + U.x - V.x, c.y + U.y - V.y},
        {c.x + U.x + V.x, c.y + U.y + V.y},
        {c.x - U.x + V.x, c.y - U.y + V.y},
    };
    Vector2 corners[4];
    for (int i = 0; i < 4; ++i) toTravelFrame->TransformPoint(&corners[i], &world[i]);

    int lowest = 0;
    for (int i = 1; i < 4; ++i) {
        if (corners[i].y < corners[lowest].y) lowest = i;
    }
    const Vector2& first = corners[lowest];

    // (1) The lowest corner is the first thing the edge meets.
    if (sweep.Contains(first)) return first.y / sweep.length;

    // (2) The lowest corner lies beside the path: the obstacle can only enter
    // it through the side line on that side.
    if (first.y >= 0.0f) return sweep.SideLineFraction(corners, first.x < 0.0f ? -sweep.halfWidth : sweep.halfWidth);

    // (3) The obstacle reaches behind the start line. Without a corner in the
    // path it counts as blocking at once: conservative, it stops early, never late.
    bool cornerInPath = false;
    for (int i = 0; i < 4; ++i) {
        if (i != lowest && sweep.Contains(corners[i])) cornerInPath = true;
    }
    if (!cornerInPath) return 0.0f;

    float crossings[2] = {StartLineCrossing(corners, lowest, 1), StartLineCrossing(corners, lowest, 3)};
    bool left[2];
    bool right[2];
    for (int i = 0; i < 2; ++i) {
        left[i] = crossings[i] < -sweep.halfWidth;
        right[i] = crossings[i] > sweep.halfWidth;
        // A crossing within the width: the obstacle already stands on the start line.
        if (!left[i] && !right[i]) return 0.0f;
    }
    // One crossing on each side: the obstacle spans the start line.
    if (left[0] != left[1]) return 0.0f;
    return sweep.SideLineFraction(corners, left[0] ? -sweep.halfWidth : sweep.halfWidth);
}

// ---- Triangle contact --------------------------------------------------------------

namespace {

// Where the edge v->w crosses the plane, by the signed distances of its ends.
Vector3 PlaneCrossing(const Vector3& v, float dv, const Vector3& w, float dw) {
    float denominator = dv - dw;
    // Only -0 beside +0 gets here with a zero denominator: v is on the plane.
    if (denominator == 0.0f) return v;
    float s = dv / denominator;
    return {v.x + s * (w.x - v.x), v.y + s * (w.y - v.y), v.z + s * (w.z - v.z)};
}

// The plane's points in the two coordinates that remain after dropping the
// one in which the normal is largest.
struct PlaneProjection {
    int dropped;  // 0 x, 1 y, 2 z

    explicit PlaneProjection(const Vector3& n) {
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        dropped = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    }
    Vector2 operator()(const Vector3& p) const {
        if (dropped == 0) return {p.y, p.z};
        if (dropped == 1) return {p.x, p.z};
        return {p.x, p.y};
    }
};

// Whether the closed segments p1p2 and q1q2 share a point.
bool SegmentsTouch(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2) {
    auto side = [](const Vector2& a, const Vector2& b, const Vector2& p) { return Cross2D(Minus(b, a), Minus(p, a)); };
    auto within = [](const Vector2& a, const Vector2& b, const Vector2& p) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    float d1 = side(q1, q2, p1);
    float d2 = side(q1, q2, p2);
    float d3 = side(p1, p2, q1);
    float d4 = side(p1, p2, q2);
    if (((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
        ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f))) {
        return true;
    }
    // An end on the other segment's line: touching only within its extent.
    return (d1 == 0.0f && within(q1, q2, p1)) || (d2 == 0.0f && within(q1, q2, p2)) ||
           (d3 == 0.0f && within(p1, p2, q1)) || (d4 == 0.0f && within(p1, p2, q2));
}

}  // namespace

uint32_t TestTriangleContact(Vector3 p, Vector3 q, Vector3 r, Vector3 a, Vector3 b, Vector3 c,
                             Vector3* contact) {
    Vector3 n;
    Minus(b, a).Cross(&n, Minus(c, a));
    float length = std::sqrt(Dot(n, n));
    if (length == 0.0f) return 0;  // a degenerate abc has no plane
    n.Scale(1.0f / length);
    float k = -Dot(n, a);

    const Vector3 vertices[3] = {p, q, r};
    float distance[3];
    int negatives = 0;
    for (int i = 0; i < 3; ++i) {
        distance[i] = Dot(n, vertices[i]) + k;
        // The sign bit decides, so -0 counts as below the plane.
        if (std::signbit(distance[i])) ++negatives;
    }
    if (negatives == 0 || negatives == 3) return 0;

    // The vertex alone on its side and its two edges, in cyclic order.
    int lone = 0;
    for (int i = 0; i < 3; ++i) {
        bool negative = std::signbit(distance[i]);
        if (negative == (negatives == 1)) lone = i;
    }
    int next = (lone + 1) % 3;
    int after = (lone + 2) % 3;
    Vector3 x1 = PlaneCrossing(vertices[lone], distance[lone], vertices[next], distance[next]);
    Vector3 x2 = PlaneCrossing(vertices[lone], distance[lone], vertices[after], distance[after]);

    const PlaneProjection project(n);
    const Vector2 corner[3] = {project(a), project(b), project(c)};
    const Vector2 point[2] = {project(x1), project(x2)};
    float area = Cross2D(Minus(corner[1], corner[0]), Minus(corner[2], corner[0]));
    unsigned outside[2] = {0, 0};  // bit e: outside edge e (a->b, b->c, c->a)
    for (int e = 0; e < 3; ++e) {
        const Vector2& start = corner[e];
        const Vector2& end = corner[(e + 1) % 3];
        for (int i = 0; i < 2; ++i) {
            float value = Cross2D(Minus(end, start), Minus(point[i], start));
            if ((area > 0.0f && value < 0.0f) || (area < 0.0f && value > 0.0f)) outside[i] |= 1u << e;
        }
    }
    if (outside[0] & outside[1]) return 0;  // both beyond the same edge

    if (outside[0] == 0) {
        *contact = x1;
        return 1;
    }
    if (outside[1] == 0) {
        *contact = Midpoint(x1, x2);
        return 1;
    }
    for (int e = 0; e < 3; ++e) {
        if (SegmentsTouch(point[0], point[1], corner[e], corner[(e + 1) % 3])) {
            *contact = Midpoint(x1, x2);
            return 1;
        }
    }
    return 0;
}
