/*
 * Lays a textured triangle on the terrain by cutting it into pieces that each lie in one half of a
 * grid cell. InitCorners must come first: it sets the ring and the texture planes. CutOnTerrain
 * walks the cells under the ring's bounds, has ClipToCellTriangle cut the ring to both halves of
 * each cell, gives the corners height, normal and texture coordinates, and hands the piece to a
 * sink that draws it or stores a copy. The ring runs counter-clockwise in x, z, and the inside and
 * area tests depend on that.
 */
#include "engine/terrain/TerrainPolygon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/terrain/GroundPieceList.h"

namespace {

struct Point {
    double x, z;
};

// Positive when b lies left of o -> a, zero when it is on the line: o = (0, 0), a = (1, 0), b =
// (0, 1) give 1.
double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// Where p -> q crosses the line a -> b, measured along the shorter of the
// two: a polygon edge far longer than a cell (a grazing shadow) would lose
// the cell's digits in p + t (q - p).
Point Crossing(const Point& p, const Point& q, const Point& a, const Point& b, double dp, double dq) {
    double dx = q.x - p.x, dz = q.z - p.z, ex = b.x - a.x, ez = b.z - a.z;
    if (dx * dx + dz * dz <= ex * ex + ez * ez) {
        // The distances have opposite signs and neither is zero, so the divisor cannot vanish: dp
        // = 3 and dq = -1 give t = 0.75.
        double t = dp / (dp - dq);
        return {p.x + t * dx, p.z + t * dz};
    }
    // The same point, solved along a -> b. The divisor would be zero only for parallel lines,
    // which p and q on opposite sides rule out.
    double s = ((p.x - a.x) * dz - (p.z - a.z) * dx) / (ex * dz - ez * dx);
    return {a.x + s * ex, a.z + s * ez};
}

// One Sutherland-Hodgman pass: keeps what lies on or left of a -> b.
std::vector<Point> ClipToHalfPlane(const std::vector<Point>& polygon, const Point& a, const Point& b) {
    std::vector<Point> out;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const Point& p = polygon[k];
        const Point& q = polygon[(k + 1) % polygon.size()];
        // Points on the line count as inside, so both halves of a cell keep corners that lie on
        // their common diagonal. A convex polygon gains at most one corner per pass, so a triangle
        // has at most six after three passes.
        double dp = Cross(a, b, p), dq = Cross(a, b, q);
        bool pInside = dp >= 0.0, qInside = dq >= 0.0;
        if (pInside) out.push_back(p);
        // A crossing that is an end point itself is that end point, which is
        // kept on its own turn.
        if (pInside != qInside && dp != 0.0 && dq != 0.0) out.push_back(Crossing(p, q, a, b, dp, dq));
    }
    return out;
}

// Twice the signed area, positive for counter-clockwise corners. The products are taken in double
// because large coordinates nearly cancel in them.
double Area2(const TerrainRing& ring) {
    double sum = 0.0;
    for (uint32_t k = 0; k < ring.count; ++k) {
        uint32_t next = (k + 1) % ring.count;
        sum += double(ring.x[k]) * ring.z[next] - double(ring.x[next]) * ring.z[k];
    }
    return sum;
}

}  // namespace

void TerrainPolygon::Init(const LitVertex* a, const LitVertex* b, const LitVertex* c) {
    InitCorners({a->x, a->z, a->u, a->v}, {b->x, b->z, b->u, b->v}, {c->x, c->z, c->u, c->v});
}

// Replaces the previous ring. Corner heights come from the terrain, or are 0 without one.
void TerrainPolygon::InitCorners(const GroundCorner& a, const GroundCorner& b, const GroundCorner& c) {
    ring_.clear();
    for (const GroundCorner* corner : {&a, &b, &c}) {
        float height = terrain_ ? float(terrain_->GetHeight(corner->x, corner->z, nullptr)) : 0.0f;
        ring_.push_back({corner->x, height, corner->z});
    }
    ComputeTexturePlanes(a.u, a.v, b.u, b.v, c.u, c.v);
}

void TerrainPolygon::ComputeTexturePlanes(float au, float av, float bu, float bv, float cu, float cv) {
    if (ring_.size() < 3) return;
    const Node &n0 = ring_[0], &n1 = ring_[1], &n2 = ring_[2];
    const float values[2][3] = {{au, bu, cu}, {av, bv, cv}};
    // First u, then v. Corners (0, 0), (10, 0), (0, 10) with u = 0, 1, 0 give p = -10, q = 0, s =
    // 100 and r = 0, so TexCoord at (5, 0) returns 50 * 0.01 = 0.5.
    for (int k = 0; k < 2; ++k) {
        // The plane through (x, z, value) at the three corners: normal
        // (p, q, s) = e1 x e2; value = -(p x + q z + r) / s.
        float e1x = n1.x - n0.x, e1z = n1.z - n0.z, e1w = values[k][1] - values[k][0];
        float e2x = n2.x - n0.x, e2z = n2.z - n0.z, e2w = values[k][2] - values[k][0];
        float p = e1z * e2w - e1w * e2z;
        float q = e1w * e2x - e1x * e2w;
        float s = e1x * e2z - e1z * e2x;
        float r = -(p * n0.x + q * n0.z + s * values[k][0]);
        // Without area s is 0 and its inverse not finite, which Usable checks before any cutting.
        planes_[k] = {p, q, r, 1.0f / s};
    }
    // A negative area means clockwise corners, whose pieces CutOnTerrain would all drop as having
    // no positive area. The planes above depend only on x and z, so they hold for either order.
    float area = (n1.x - n0.x) * (n2.z - n0.z) - (n1.z - n0.z) * (n2.x - n0.x);
    if (area < 0.0f) {
        std::swap(ring_[0].x, ring_[2].x);
        std::swap(ring_[0].z, ring_[2].z);
    }
}

double TerrainPolygon::TexCoord(uint32_t which, float x, float z) const {
    const TexturePlane& t = planes_[which ? 1 : 0];
    return -(double(t.p) * x + double(t.q) * z + t.r) * double(t.inverse_s);
}

// Inside means left of or on each edge, which needs a convex, counter-clockwise ring. An empty
// ring has no edge to fail and gives true.
bool TerrainPolygon::ContainsPoint(float x, float z) const {
    for (size_t k = 0; k < ring_.size(); ++k) {
        const Node& p = ring_[k];
        const Node& q = ring_[(k + 1) % ring_.size()];
        if ((q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x) < 0.0f) return false;
    }
    return true;
}

// Compares exactly, so only a point with the very same floats matches.
bool TerrainPolygon::HasVertexAt(float x, float z) const {
    return std::any_of(ring_.begin(), ring_.end(), [&](const Node& n) { return n.x == x && n.z == z; });
}

TerrainRing TerrainPolygon::ClipToCellTriangle(float minX, float minZ, float maxX, float maxZ, uint32_t which) const {
    // The cell triangles, counter-clockwise so that the inside lies left of
    // each edge and the pieces keep the ring's orientation.
    Point nw = {minX, maxZ}, ne = {maxX, maxZ}, sw = {minX, minZ}, se = {maxX, minZ};
    // The cell is split along the diagonal from south-west to north-east: 2 selects the
    // south-eastern half, other values the north-western one.
    Point triangle[3] = {nw, sw, ne};
    if (which == 2) {
        triangle[0] = ne;
        triangle[1] = sw;
        triangle[2] = se;
    }
    std::vector<Point> polygon;
    for (const Node& n : ring_) polygon.push_back({n.x, n.z});
    for (int k = 0; k < 3 && !polygon.empty(); ++k) polygon = ClipToHalfPlane(polygon, triangle[k], triangle[(k + 1) % 3]);

    TerrainRing out;
    for (const Point& p : polygon) {
        // Corners that differ as doubles can become equal as floats, so repeats are dropped only
        // after this conversion.
        float x = float(p.x), z = float(p.z);
        if (out.count > 0 && out.x[out.count - 1] == x && out.z[out.count - 1] == z) continue;
        if (out.count == TerrainRing::kMaxCorners) break;
        out.x[out.count] = x;
        out.z[out.count] = z;
        ++out.count;
    }
    while (out.count > 1 && out.x[0] == out.x[out.count - 1] && out.z[0] == out.z[out.count - 1]) --out.count;
    return out;
}

bool TerrainPolygon::Usable() const {
    if (ring_.size() < 3 || terrain_ == nullptr || terrain_->IsEmpty()) return false;
    // A NaN would pass through std::clamp in CutOnTerrain and make the conversion to int64_t
    // undefined.
    for (const Node& n : ring_) {
        if (!std::isfinite(n.x) || !std::isfinite(n.z)) return false;
    }
    // Zero area: the texture planes divide by it.
    return std::isfinite(planes_[0].inverse_s) && std::isfinite(planes_[1].inverse_s);
}

void TerrainPolygon::CutOnTerrain(float gridMinX, float gridMinZ, float gridMaxX, float gridMaxZ, float cellSize,
                                  float offset, const PieceSink& sink) const {
    // Written as a negation so that a NaN cell size is refused too.
    if (!Usable() || !(cellSize > 0.0f)) return;
    float lowX = ring_[0].x, highX = lowX, lowZ = ring_[0].z, highZ = lowZ;
    for (const Node& n : ring_) {
        lowX = std::min(lowX, n.x);
        highX = std::max(highX, n.x);
        lowZ = std::min(lowZ, n.z);
        highZ = std::max(highZ, n.z);
    }
    // Cells from the line at or below the smallest coordinate, clamped to
    // the grid at both ends: outside it there is no ground to follow.
    auto range = [cellSize](float low, float high, float gridLow, float gridHigh, int64_t* first, int64_t* last) {
        // On a grid from 0 to 1000 with cells of 250, a ring from 300 to 500 gives a = 1 and b = 2
        // - 1 = 1: ending exactly on a line does not open the next cell. A ring from 2000 on gives
        // first 4 and last 3, and one that ends at -100 gives 0 and -1, so the loops below do not
        // run.
        double cells = std::floor((double(gridHigh) - gridLow) / cellSize);
        double a = std::floor((double(low) - gridLow) / cellSize);
        double b = std::ceil((double(std::min(high, gridHigh)) - gridLow) / cellSize) - 1.0;
        // Clamped before the conversion: a far-away polygon is no error.
        *first = int64_t(std::clamp(a, 0.0, cells));
        *last = int64_t(std::clamp(b, -1.0, cells - 1.0));
    };
    int64_t firstColumn, lastColumn, firstRow, lastRow;
    range(lowX, highX, gridMinX, gridMaxX, &firstColumn, &lastColumn);
    range(lowZ, highZ, gridMinZ, gridMaxZ, &firstRow, &lastRow);
    // Reused for each piece, so a sink must copy what it wants to keep.
    TerrainPieceVertex vertices[TerrainRing::kMaxCorners];
    for (int64_t column = firstColumn; column <= lastColumn; ++column) {
        // Computed from the index rather than by repeated adding, so rounding errors do not build
        // up across the grid.
        float minX = gridMinX + float(column) * cellSize, maxX = minX + cellSize;
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            float minZ = gridMinZ + float(row) * cellSize, maxZ = minZ + cellSize;
            for (uint32_t which : {1u, 2u}) {
                TerrainRing piece = ClipToCellTriangle(minX, minZ, maxX, maxZ, which);
                // Slivers along an edge carry no area.
                if (piece.count < 3 || !(Area2(piece) > 0.0)) continue;
                for (uint32_t k = 0; k < piece.count; ++k) {
                    float x = piece.x[k], z = piece.z[k];
                    PlaneEquation plane;
                    float h = float(terrain_->GetHeight(x, z, &plane));
                    Vector3 n = {float(plane.a), float(plane.b), float(plane.c)};
                    n.Scale(1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
                    // The ground plane points down, so subtracting the offset lifts the piece: on
                    // flat ground n = (0, -1, 0), and an offset of 2 gives h + 2. Texture
                    // coordinates are taken at the unshifted x, z.
                    vertices[k] = {{x - offset * n.x, h - offset * n.y, z - offset * n.z}, n,
                                   float(TexCoord(0, x, z)), float(TexCoord(1, x, z))};
                }
                sink(vertices, piece.count);
            }
        }
    }
}

namespace {

UnlitVertex ToUnlit(const TerrainPieceVertex& v) {
    return {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v};
}

}  // namespace

void TerrainPolygon::DrawOnTerrain(float gridMinX, float gridMinZ, float gridMaxX, float gridMaxZ, float cellSize,
                                   float offset) const {
    CutOnTerrain(gridMinX, gridMinZ, gridMaxX, gridMaxZ, cellSize, offset,
                 [](const TerrainPieceVertex* v, uint32_t count) {
                     UnlitVertex vertices[TerrainRing::kMaxCorners];
                     for (uint32_t k = 0; k < count; ++k) vertices[k] = ToUnlit(v[k]);
                     // A fan covers the piece exactly because cutting a triangle by half planes
                     // leaves it convex.
                     DrawTriangleFan(vertices, count, VertexKindUnlit);
                 });
}

void TerrainPolygon::CollectOnTerrain(float gridMinX, float gridMinZ, float gridMaxX, float gridMaxZ,
                                      float cellSize, float offset, GroundPieceList* into) const {
    if (!into) return;
    CutOnTerrain(gridMinX, gridMinZ, gridMaxX, gridMaxZ, cellSize, offset,
                 [into](const TerrainPieceVertex* v, uint32_t count) {
                     // Each piece gets its own array, which is deleted here only if Append fails.
                     // When memory runs out the piece is skipped and the cutting goes on.
                     UnlitVertex* vertices = new (std::nothrow) UnlitVertex[count];
                     if (!vertices) return;
                     for (uint32_t k = 0; k < count; ++k) vertices[k] = ToUnlit(v[k]);
                     // A list that does not own its arrays leaves them to
                     // whoever reads its pieces.
                     if (!into->Append(count, 0.0f, vertices, nullptr)) delete[] vertices;
                 });
}

// Sorts the bounds, since the cutting needs min below max whichever way north lies: north z 500
// and south z -500 give minZ -500 and maxZ 500.
void TerrainCutBounds(const TerrainCore& terrain, float* minX, float* minZ, float* maxX, float* maxZ) {
    *minX = std::min(terrain.bounds[0], terrain.bounds[3]);
    *maxX = std::max(terrain.bounds[0], terrain.bounds[3]);
    *minZ = std::min(terrain.bounds[2], terrain.bounds[5]);
    *maxZ = std::max(terrain.bounds[2], terrain.bounds[5]);
}
