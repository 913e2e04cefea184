/*
 * Computes line crossings, projections and plane intersections in double precision, and box-local
 * coordinates in single precision. FromPoints and FromLine build plane rows; three rows in a
 * PlaneSet go to SolvePlanes, which eliminates and back-substitutes to find their common point.
 * The 2D crossings share one template, and the 2D projection reuses the 3D one with y at zero.
 * Nothing here keeps state, so results depend on the arguments alone.
 */
#include "engine/geometry/GeometryUtils.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/geometry/Collision.h"

namespace {

// Stands for "no crossing": a caller's test for a value of at least 0 rejects it without a
// separate flag.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

double Dot3(double ax, double ay, double az, double bx, double by, double bz) {
    return ax * bx + ay * by + az * bz;
}

// The f32 and f64 forms of the segment crossing share these rules; U is the
// type of the u output.
template <typename Point, typename U>
double IntersectSegments(Point p, Point q, Point r, Point s, U* u) {
    // t runs along p to q and uu along r to s. For p (0,0), q (4,0), r (1,-1), s (1,1), den is 8,
    // t is 2 / 8 = 0.25 and uu is 4 / 8 = 0.5.
    double dx = double(q.x) - double(p.x);
    double dy = double(q.y) - double(p.y);
    double ex = double(s.x) - double(r.x);
    double ey = double(s.y) - double(r.y);
    double den = dx * ey - dy * ex;
    // Zero for parallel segments and for one of zero length, so collinear segments count as not
    // crossing even where they overlap.
    if (den == 0.0) {
        if (u) *u = U(kMinusInfinity);
        return kMinusInfinity;
    }
    double rpx = double(r.x) - double(p.x);
    double rpy = double(r.y) - double(p.y);
    double t = (rpx * ey - rpy * ex) / den;
    double uu = (rpx * dy - rpy * dx) / den;
    // Written before the range test, so u is also set when the result is minus infinity; the
    // return value has to be checked first.
    if (u) *u = U(uu);
    // uu has no upper bound, which makes r to s a ray from r. SideLineFraction sets its own limit
    // by accepting only u below 1.
    if (t >= 0.0 && t <= 1.0 && uu >= 0.0) return t;
    return kMinusInfinity;
}

}  // namespace

// ---- Vector3d ------------------------------------------------------------

Vector3d* Vector3d::Minus(Vector3d* result, const Vector3d& other) const {
    *result = {x - other.x, y - other.y, z - other.z};
    return result;
}

Vector3d* Vector3d::Scaled(Vector3d* result, double k) const {
    *result = {x * k, y * k, z * k};
    return result;
}

void Vector3d::Subtract(const Vector3d& other) {
    x -= other.x;
    y -= other.y;
    z -= other.z;
}

Vector3d* Vector3d::Cross(Vector3d* result, const Vector3d& other) const {
    // All three into a temporary first: result may be this or other.
    Vector3d c = {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    *result = c;
    return result;
}

void Vector3d::Assign(const Vector3d& other) { *this = other; }

// ---- PlaneEquation -------------------------------------------------------

double PlaneEquation::Dot(const PlaneEquation& other) const {
    return a * other.a + b * other.b + c * other.c + d * other.d;
}

void PlaneEquation::FromPoints(const Vector3d* p1, const Vector3d* p2, const Vector3d* p3) {
    // The normal is left unnormalised. Points (0,0,2), (1,0,2), (0,1,2) give normal (0,0,1) and d
    // = -2, the plane z = 2. A zero cross product gives an all-zero row, which SolvePlanes
    // rejects.
    Vector3d e1, e2, n;
    p2->Minus(&e1, *p1);
    p3->Minus(&e2, *p1);
    e1.Cross(&n, e2);
    a = n.x;
    b = n.y;
    c = n.z;
    d = -Dot3(n.x, n.y, n.z, p1->x, p1->y, p1->z);
}

void PlaneEquation::FromLine(PlaneEquation out[2], double x1, double y1, double z1,
                             double x2, double y2, double z2) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    double dz = z2 - z1;
    // The three planes: parallel to z, to y and to x. Two of them that are not
    // degenerate for this direction are chosen.
    PlaneEquation alongZ = {dy, -dx, 0.0, dx * y1 - dy * x1};
    PlaneEquation alongY = {dz, 0.0, -dx, dx * z1 - dz * x1};
    PlaneEquation alongX = {0.0, dz, -dy, dy * z1 - dz * y1};
    // The pair must have independent normals. For (1,0,2) to (1,5,2), dx and dz are 0, so alongY
    // would be all zero; alongX gives -5z + 10 = 0 and alongZ gives 5x - 5 = 0. Equal end points
    // leave both planes zero.
    if (dx != 0.0) {
        out[0] = alongZ;
        out[1] = alongY;
    } else if (dz == 0.0) {
        out[0] = alongX;
        out[1] = alongZ;
    } else {
        out[0] = alongX;
        out[1] = alongY;
    }
}

// ---- Solver ----------------------------------------------------------------

uint32_t SolvePlanes(const PlaneSet* planes, Vector3d* out, double r1, double r2, double r3) {
    if (planes->count != 3) return 0;
    double m[3][4];
    const double rhs[3] = {r1, r2, r3};
    for (int i = 0; i < 3; ++i) {
        const PlaneEquation& row = planes->rows[i];
        m[i][0] = row.a;
        m[i][1] = row.b;
        m[i][2] = row.c;
        // The row's own d is not read: the equation solved is ax + by + cz = r, so a plane's own
        // offset has to be passed as -d.
        m[i][3] = rhs[i];
    }
    for (int col = 0; col < 3; ++col) {
        // Taking the largest remaining entry avoids a zero pivot while a lower row still has a
        // usable one, and keeps the factors at most 1 in size, which limits rounding error.
        int best = col;
        for (int row = col + 1; row < 3; ++row) {
            if (std::fabs(m[row][col]) > std::fabs(m[best][col])) best = row;
        }
        if (best != col) std::swap(m[best], m[col]);
        double pivot = m[col][col];
        // A zero pivot means no single point; a NaN or infinite one cannot give
        // one either.
        if (pivot == 0.0 || !std::isfinite(pivot)) return 0;
        for (int row = col + 1; row < 3; ++row) {
            double factor = m[row][col] / pivot;
            for (int k = col; k < 4; ++k) m[row][k] -= factor * m[col][k];
        }
    }
    // The rows are now triangular, so z comes from the last one, then y, then x. The divisors are
    // the pivots already checked as finite and nonzero.
    double z = m[2][3] / m[2][2];
    double y = (m[1][3] - m[1][2] * z) / m[1][1];
    double x = (m[0][3] - m[0][1] * y - m[0][2] * z) / m[0][0];
    // Overflow or a right-hand side that is not finite can still spoil the result; out stays
    // untouched whenever 0 is returned.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
    *out = {x, y, z};
    return 1;
}

// ---- 2D crossings, projections, ray and plane ------------------------------

double IntersectSegments2D(Vector2 p, Vector2 q, Vector2 r, Vector2 s, float* u) {
    return IntersectSegments(p, q, r, s, u);
}

double IntersectSegments2D(Vector2d p, Vector2d q, Vector2d r, Vector2d s, double* u) {
    return IntersectSegments(p, q, r, s, u);
}

double ProjectOnLine2D(float originX, float originZ, float directionX, float directionZ,
                       float pointX, float pointZ) {
    return ProjectOnLine(originX, 0.0f, originZ, directionX, 0.0f, directionZ, pointX, 0.0f, pointZ);
}

double ProjectOnLine(float originX, float originY, float originZ,
                     float directionX, float directionY, float directionZ,
                     float pointX, float pointY, float pointZ) {
    double lengthSquared = Dot3(directionX, directionY, directionZ, directionX, directionY, directionZ);
    // A zero direction would otherwise divide 0 by 0 and return NaN.
    if (lengthSquared == 0.0) return 0.0;
    double along = Dot3(double(pointX) - originX, double(pointY) - originY, double(pointZ) - originZ,
                        directionX, directionY, directionZ);
    // The result counts lengths of the direction: with direction (2,0,0) and a point 6 along it,
    // 12 / 4 = 3. It is a distance only for a unit direction, as GetBoxGroundRect passes.
    return along / lengthSquared;
}

double IntersectRayPlane(float originX, float originY, float originZ,
                         float directionX, float directionY, float directionZ,
                         float pointX, float pointY, float pointZ,
                         float normalX, float normalY, float normalZ) {
    double towards = Dot3(normalX, normalY, normalZ, directionX, directionY, directionZ);
    // The threshold applies to the raw dot product, so a very short direction or normal also
    // counts as parallel.
    if (std::fabs(towards) < 1e-6) return kMinusInfinity;
    double planeOffset = Dot3(normalX, normalY, normalZ, pointX, pointY, pointZ);
    double originOffset = Dot3(normalX, normalY, normalZ, originX, originY, originZ);
    // Negative when the plane lies behind the origin. From y = 10 with direction y = -2 to the
    // plane y = 0, it is -10 / -2 = 5.
    return (planeOffset - originOffset) / towards;
}

// ---- Box-local coordinates -------------------------------------------------

Vector3* OrientedBox::ToLocal(Vector3* out, const Vector3* point) const {
    float dx = point->x - centre.x;
    float dy = point->y - centre.y;
    float dz = point->z - centre.z;
    // Collected here before out is written, so out may be the same vector as point.
    float local[3];
    for (int i = 0; i < 3; ++i) local[i] = dx * axis[i].x + dy * axis[i].y + dz * axis[i].z;
    *out = {local[0], local[1], local[2]};
    return out;
}

Vector3* OrientedBox::ToUnitCoordinates(Vector3* out, const Vector3* point) const {
    ToLocal(out, point);
    out->x /= half_size[0];
    out->y /= half_size[1];
    out->z /= half_size[2];
    return out;
}

void OrientedBox::Assign(const OrientedBox& source) {
    centre = source.centre;
    // half_size[i] is the extent along axis[i], so the two arrays must keep the same order.
    for (int i = 0; i < 3; ++i) {
        axis[i] = source.axis[i];
        half_size[i] = source.half_size[i];
    }
}
