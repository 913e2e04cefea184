// The queries on the terrain core. All index arithmetic, the heights and the
// whole segment walk run in double precision on the widened f32 positions.
#include <cmath>
#include <limits>

#include "engine/geometry/GeometryUtils.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/terrain/TerrainCore.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

Vector3d Widen(const Vector3& v) { return {double(v.x), double(v.y), double(v.z)}; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Distances from the first vertex in the direction in which the grid runs.
double DistanceX(const TerrainCore& t, double x) {
    double west = double(t.bounds[0]);
    return west < 0.0 ? x - west : west - x;
}

double DistanceZ(const TerrainCore& t, double z) {
    double north = double(t.bounds[2]);
    return north < 0.0 ? z - north : north - z;
}

// floor(distance * cells per unit), clamped to 0..cells - 1 before it is
// converted; NaN gives 0.
uint32_t ClampedCell(double distance, float cellsPerUnit, uint32_t cells) {
    double f = std::floor(distance * double(cellsPerUnit));
    if (!(f > 0.0)) return 0;
    if (f >= double(cells)) return cells - 1;
    return uint32_t(f);
}

struct Cell {
    Vector3d c[4];  // (r, c), (r, c + 1), (r + 1, c), (r + 1, c + 1)
};

Cell CellAt(const TerrainCore& t, uint32_t row, uint32_t column) {
    return {{Widen(t.Position(row, column)), Widen(t.Position(row, column + 1)),
             Widen(t.Position(row + 1, column)), Widen(t.Position(row + 1, column + 1))}};
}

// The two triangles of a cell in the order the queries test them.
struct Triangle {
    const Vector3d* p[3];
};

Triangle SouthEast(const Cell& cell) { return {{&cell.c[1], &cell.c[2], &cell.c[3]}}; }
Triangle NorthWest(const Cell& cell) { return {{&cell.c[1], &cell.c[0], &cell.c[2]}}; }

double Length(const Vector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The inverse of the placement; false when it has none (a singular or
// non-finite matrix gives entries that are not finite).
bool InvertPlacement(const Matrix4& placement, Matrix4* inverse) {
    InvertAffineMatrix(*inverse, placement);
    for (float e : inverse->m) {
        if (!std::isfinite(e)) return false;
    }
    return true;
}

Vector3d Apply(const Matrix4& m, const Vector3d& p) {
    const float* e = m.m;
    return {p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
            p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]};
}

// The segment walk over the cells, from A along the ground projection of
// A -> B. Holds what every step needs.
class SegmentWalk {
public:
    SegmentWalk(const TerrainCore& t, const Vector3d& a, const Vector3d& b, double limit, int32_t lengthFactor)
        : t_(t), a_(a), b_(b), limit_(limit), factor_(lengthFactor) {
        a_.Minus(&d_, b_);
        d_ = {-d_.x, -d_.y, -d_.z};
        length_ = Length(d_);
        MakePluckerLine(line_, b_, a_);
        PlaneEquation::FromLine(linePlanes_, a_.x, a_.y, a_.z, b_.x, b_.y, b_.z);
        columnStep_ = d_.x > 0.0 ? 1 : (d_.x < 0.0 ? -1 : 0);
        rowStep_ = d_.z > 0.0 ? -1 : (d_.z < 0.0 ? 1 : 0);
    }

    int32_t Run(float* hitX, float* hitY, float* hitZ) {
        if (factor_ < 0) return 0;  // no crossing can lie within a negative limit
        int64_t column, row;
        if (!StartCell(&column, &row)) return 0;
        // Each step enters a new cell; a walk can visit no more than this.
        uint64_t visits = uint64_t(t_.cellsX) + t_.cellsZ + 2;
        for (uint64_t visit = 0; visit < visits; ++visit) {
            Cell cell = CellAt(t_, uint32_t(row), uint32_t(column));
            int32_t result = 0;
            if (TryTriangle(SouthEast(cell), hitX, hitY, hitZ, &result)) return result;
            if (TryTriangle(NorthWest(cell), hitX, hitY, hitZ, &result)) return result;
            if (d_.x == 0.0 && d_.z == 0.0) return 0;
            double entry = 0.0;
            Step(cell, &column, &row, &entry);
            if (column < 0 || row < 0 || column >= int64_t(t_.cellsX) || row >= int64_t(t_.cellsZ)) return 0;
            // A crossing in a cell entered at or beyond the limit fails it
            // anyway. The limit is a distance from A, and the entry parameter
            // runs along the moved segment, whose length a scaling placement
            // changes: the two are compared as distances.
            if (factor_ != 0 && entry * length_ >= limit_) return 0;
        }
        return 0;
    }

private:
    double WestEdge(int64_t column) const { return double(t_.bounds[0]) + double(column) * double(t_.cell_size); }
    double NorthEdge(int64_t row) const { return double(t_.bounds[2]) - double(row) * double(t_.cell_size); }

    // The unclamped cell of A, corrected by one column or row where the f32
    // cells per unit (a little above 1 / Scale) put A in a cell that does not
    // hold it; false when A is outside the grid.
    bool StartCell(int64_t* column, int64_t* row) const {
        double fc = std::floor(DistanceX(t_, a_.x) * double(t_.cells_per_unit));
        double fr = std::floor(DistanceZ(t_, a_.z) * double(t_.cells_per_unit));
        if (!(fc >= -1.0 && fc <= double(t_.cellsX) + 1.0 && fr >= -1.0 && fr <= double(t_.cellsZ) + 1.0)) return false;
        int64_t c = int64_t(fc), r = int64_t(fr);
        if (a_.x < WestEdge(c)) --c;
        else if (a_.x >= WestEdge(c + 1)) ++c;
        if (a_.z > NorthEdge(r)) --r;
        else if (a_.z <= NorthEdge(r + 1)) ++r;
        if (c < 0 || c >= int64_t(t_.cellsX) || r < 0 || r >= int64_t(t_.cellsZ)) return false;
        *column = c;
        *row = r;
        return true;
    }

    // True when the line passes down through the triangle; result is then the
    // query's answer (0 when the solver fails or the hit lies beyond the limit).
    bool TryTriangle(const Triangle& tri, float* hitX, float* hitY, float* hitZ, int32_t* result) const {
        if (!LineCrossesTriangle(line_, *tri.p[0], *tri.p[1], *tri.p[2])) return false;
        PlaneSet set;
        set.count = 3;
        set.rows[0] = linePlanes_[0];
        set.rows[1] = linePlanes_[1];
        set.rows[2].FromPoints(tri.p[0], tri.p[1], tri.p[2]);
        Vector3d p;
        *result = 0;
        if (!SolvePlanes(&set, &p, -set.rows[0].d, -set.rows[1].d, -set.rows[2].d)) return true;
        Vector3d offset;
        p.Minus(&offset, a_);
        if (Length(offset) >= limit_) return true;
        *hitX = float(p.x);
        *hitY = float(p.y);
        *hitZ = float(p.z);
        *result = 1;
        return true;
    }

    // Moves to the next cell along the projected ray and gives the parameter
    // along A -> B where the ray enters it.
    void Step(const Cell& cell, int64_t* column, int64_t* row, double* entry) const {
        if (d_.x == 0.0) {
            *row += rowStep_;
            *entry = RowLineParameter(cell);
            return;
        }
        double edgeX = columnStep_ > 0 ? cell.c[1].x : cell.c[0].x;
        Vector2d p = {edgeX, cell.c[0].z}, q = {edgeX, cell.c[2].z};
        Vector2d r = {a_.x, a_.z}, s = {b_.x, b_.z};
        double u = 0.0;
        double t = IntersectSegments2D(p, q, r, s, &u);
        if (t == -kInfinity) {
            // No exit through the x edge: through the row line, or, for a ray
            // that runs along a row, to the next column all the same.
            if (rowStep_ != 0) {
                *row += rowStep_;
                *entry = RowLineParameter(cell);
            } else {
                *column += columnStep_;
                *entry = (edgeX - a_.x) / d_.x;
            }
            return;
        }
        *column += columnStep_;
        if (t == 0.0 || t == 1.0) *row += rowStep_;
        *entry = u;
    }

    double RowLineParameter(const Cell& cell) const {
        double lineZ = rowStep_ > 0 ? cell.c[2].z : cell.c[0].z;
        return (lineZ - a_.z) / d_.z;
    }

    const TerrainCore& t_;
    Vector3d a_, b_, d_;
    double length_;  // of the moved segment A -> B
    double limit_;
    int32_t factor_;
    double line_[6];
    PlaneEquation linePlanes_[2];
    int32_t columnStep_, rowStep_;
};

}  // namespace

void MakePluckerLine(double out[6], const Vector3d& p, const Vector3d& q) {
    Vector3d direction, moment;
    p.Minus(&direction, q);
    p.Cross(&moment, q);
    out[0] = direction.x;
    out[1] = direction.y;
    out[2] = direction.z;
    out[3] = moment.x;
    out[4] = moment.y;
    out[5] = moment.z;
}

int32_t LineCrossesTriangle(const double L[6], const Vector3d& p1, const Vector3d& p2, const Vector3d& p3) {
    const Vector3d* corners[3] = {&p1, &p2, &p3};
    for (int k = 0; k < 3; ++k) {
        double E[6];
        MakePluckerLine(E, *corners[(k + 1) % 3], *corners[k]);
        double side = E[3] * L[0] + E[4] * L[1] + E[5] * L[2] + E[0] * L[3] + E[1] * L[4] + E[2] * L[5];
        if (side > 0.0) return 0;
    }
    return 1;
}

void TerrainCore::GetCellCorners(float x, float z, float out[12]) const {
    if (IsEmpty()) {
        for (int k = 0; k < 12; ++k) out[k] = 0.0f;
        return;
    }
    uint32_t column = ClampedCell(DistanceX(*this, double(x)), cells_per_unit, cellsX);
    uint32_t row = ClampedCell(DistanceZ(*this, double(z)), cells_per_unit, cellsZ);
    const Vector3* corners[4] = {&Position(row, column), &Position(row, column + 1), &Position(row + 1, column),
                                 &Position(row + 1, column + 1)};
    for (int k = 0; k < 4; ++k) {
        out[3 * k] = corners[k]->x;
        out[3 * k + 1] = corners[k]->y;
        out[3 * k + 2] = corners[k]->z;
    }
}

double TerrainCore::GetHeight(float x, float z, PlaneEquation* out) const {
    PlaneEquation plane;
    if (IsEmpty()) {
        plane = {0.0, -1.0, 0.0, 0.0};
        if (out) *out = plane;
        return 0.0;
    }
    float corners[12];
    GetCellCorners(x, z, corners);
    Vector3d c[4];
    for (int k = 0; k < 4; ++k) c[k] = {corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]};
    // The diagonal from c1 to c2; on it or south-east of it is (c1, c2, c3).
    double m = (c[2].z - c[1].z) / (c[2].x - c[1].x);
    if (c[1].z + m * (double(x) - c[1].x) - double(z) >= 0.0) plane.FromPoints(&c[1], &c[2], &c[3]);
    else plane.FromPoints(&c[1], &c[0], &c[2]);
    if (out) *out = plane;
    return -(plane.a * double(x) + plane.c * double(z) + plane.d) / plane.b;
}

int32_t TerrainCore::IntersectSegment(Vector3 delta, Vector3 start, float* hitX, float* hitY, float* hitZ,
                                      const Matrix4* placement, int32_t lengthFactor) const {
    if (IsEmpty() || !Finite(delta) || !Finite(start)) return 0;
    Vector3d a = Widen(start), d = Widen(delta);
    Vector3d b = {a.x + d.x, a.y + d.y, a.z + d.z};
    if (placement) {
        Matrix4 inverse;
        if (!InvertPlacement(*placement, &inverse)) return 0;
        a = Apply(inverse, a);
        b = Apply(inverse, b);
    }
    double limit = Length(d) * double(lengthFactor);
    if (limit == 0.0) limit = kInfinity;
    return SegmentWalk(*this, a, b, limit, lengthFactor).Run(hitX, hitY, hitZ);
}
