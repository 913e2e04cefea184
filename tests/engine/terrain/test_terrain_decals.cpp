/*
 * Checks how a ground triangle is cut along the terrain's cell triangles into decal pieces, and
 * how the shadow of a box is turned into such triangles. InitCorners sets up a TerrainPolygon
 * before CutOnTerrain hands each piece to a callback; the helpers then undo the offset and compare
 * areas, heights and texture coordinates with the terrain and the polygon. On the shadow path,
 * ShadowBoxCorners gives eight corners, Flatten projects them along the light, and ShadowHexagon
 * makes triangles that go through the same cutting. ConvexHull2D is checked by a table and also
 * supplies the hexagon's expected area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <set>

#include "engine/geometry/ConvexHull2D.h"
#include "engine/terrain/TerrainPolygon.h"
#include "engine/terrain/TerrainShadow.h"
#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

struct Piece {
    std::vector<TerrainPieceVertex> v;
};

// The ground corners of a piece: position + offset * n.
Vector3 Ground(const TerrainPieceVertex& v, float offset) {
    // Piece normals point down, so a piece's position lies offset away from the ground against its
    // normal, and adding offset * normal leads back. On flat ground at 80 with offset 2,
    // position.y is 82 and this returns 82 - 2 = 80.
    return {v.position.x + offset * v.normal.x, v.position.y + offset * v.normal.y, v.position.z + offset * v.normal.z};
}

// The x-z area of a piece's ground corners.
double PieceArea(const Piece& p, float offset) {
    // Shoelace sum over the ring, with the last corner joined to the first. The sign carries the
    // winding: (0, 0), (50, 0), (0, 50) gives 2500 / 2 = +1250, and the reverse order gives -1250.
    double sum = 0.0;
    for (size_t k = 0; k < p.v.size(); ++k) {
        Vector3 a = Ground(p.v[k], offset), b = Ground(p.v[(k + 1) % p.v.size()], offset);
        sum += double(a.x) * b.z - double(b.x) * a.z;
    }
    return sum / 2.0;
}

// A 9 x 7 vertex bumpy grid, Scale 100: x -400..400, z 300..-300.
class TerrainDecals : public ::testing::Test {
protected:
    void SetUp() override {
        // Levels stay below 60, so heights run from 0 to at most 59 * 8 = 472. The 8 x 6 cells
        // divide evenly into 2 x 2 tiles, which Build requires.
        ASSERT_TRUE(BuildFromLevels(core_, Bumpy(9, 7, 77, 60), 9, 7, Descriptor(100, 8, 2, 2)));
    }

    // Runs the whole cutting path with the terrain's own cut bounds and cell size. The vertices
    // are copied inside the callback, so the returned pieces do not depend on its pointer; keep,
    // if given, receives the polygon for later queries.
    std::vector<Piece> Cut(const GroundCorner& a, const GroundCorner& b, const GroundCorner& c, float offset,
                           TerrainPolygon* keep = nullptr) {
        TerrainPolygon polygon(&core_);
        polygon.InitCorners(a, b, c);
        float minX, minZ, maxX, maxZ;
        TerrainCutBounds(core_, &minX, &minZ, &maxX, &maxZ);
        std::vector<Piece> pieces;
        polygon.CutOnTerrain(minX, minZ, maxX, maxZ, float(core_.cell_size), offset,
                             [&](const TerrainPieceVertex* v, uint32_t count) {
                                 pieces.push_back({std::vector<TerrainPieceVertex>(v, v + count)});
                             });
        if (keep) *keep = polygon;
        return pieces;
    }

    // The cell triangle (column, row from the north, which) that holds the point.
    static void CellTriangleOf(double x, double z, int* column, int* row, int* which) {
        *column = int(std::floor((x + 400.0) / 100.0));
        *row = int(std::floor((300.0 - z) / 100.0));
        // The cell is cut from its north-east to its south-west corner, the line fx + fz = 100.
        // Point (-390, 290) is in column 0, row 0 with fx = fz = 10, and 20 <= 100 makes it
        // triangle 1, the north-west half.
        double fx = x + 400.0 - *column * 100.0, fz = 300.0 - z - *row * 100.0;  // fz south from the north edge
        *which = fx + fz <= 100.0 ? 1 : 2;
    }

    // The tolerance widens all three sides, because cut corners lie on cell edges and rounding can
    // put them slightly outside.
    static bool InCellTriangle(double x, double z, int column, int row, int which, double tolerance) {
        double fx = x + 400.0 - column * 100.0, fz = 300.0 - z - row * 100.0;
        if (fx < -tolerance || fx > 100.0 + tolerance || fz < -tolerance || fz > 100.0 + tolerance) return false;
        return which == 1 ? fx + fz <= 100.0 + tolerance : fx + fz >= 100.0 - tolerance;
    }

    TerrainCore core_;
};

}  // namespace

// All three corners fall in the north-west half of cell (0, 0): their fx + fz are 20, 70 and 70,
// below the diagonal's 100. No cell line crosses the triangle, so one piece must come back.
TEST_F(TerrainDecals, ATriangleInsideOneCellTriangleIsOnePieceOfItsOwnCorners) {
    GroundCorner a = {-390, 290, 0, 0}, b = {-350, 280, 1, 0}, c = {-380, 250, 0, 1};
    std::vector<Piece> pieces = Cut(a, b, c, 2.0f);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].v.size(), 3u);
    for (const GroundCorner& g : {a, b, c}) {
        // Corners are matched by position, not by index: this triangle is given clockwise, and
        // InitCorners reorders such input.
        bool found = false;
        for (const TerrainPieceVertex& v : pieces[0].v) {
            Vector3 ground = Ground(v, 2.0f);
            if (std::fabs(ground.x - g.x) < 1e-4 && std::fabs(ground.z - g.z) < 1e-4) {
                found = true;
                EXPECT_NEAR(v.u, g.u, 1e-5);
                EXPECT_NEAR(v.v, g.v, 1e-5);
            }
        }
        EXPECT_TRUE(found) << g.x << "," << g.z;
    }
}

TEST_F(TerrainDecals, PiecesFollowTheCellTrianglesAndAddUpToTheTriangle) {
    struct Case {
        const char* name;
        GroundCorner a, b, c;
    };
    // Many cases put corners or edges right on cell lines and diagonals, where two cell triangles
    // share a boundary. A piece without area, or one emitted for both neighbours, would show in
    // the area checks below. Each triangle stays inside the grid, as otherwise its pieces could
    // not add up to its full area.
    const Case cases[] = {
        {"across many cells", {-370, 260, 0, 0}, {330, -90, 1, 0}, {-120, -270, 0, 1}},
        {"clockwise across cells", {-370, 260, 0, 0}, {-120, -270, 0, 1}, {330, -90, 1, 0}},
        {"corners on vertices", {-300, 200, 0, 0}, {0, 200, 1, 0}, {-300, -100, 0, 1}},
        {"exactly one cell triangle", {-400, 300, 0, 0}, {-400, 200, 0, 1}, {-300, 300, 1, 0}},
        {"edge along a diagonal", {-300, 200, 0, 0}, {-100, 0, 1, 1}, {-300, 0, 0, 1}},
        {"edge along the other diagonal", {-200, 100, 0, 0}, {0, 100, 1, 0}, {-100, 0, 0.5f, 1}},
        {"edges on cell lines", {-100, 200, 0, 0}, {100, 200, 1, 0}, {100, 0, 1, 1}},
        {"corner on a cell line", {-250, 100, 0, 0}, {-150, 150, 1, 0}, {-210, 20, 0, 1}},
        {"thin sliver", {-390, 0.5f, 0, 0}, {390, 0.25f, 1, 0}, {-390, 0.0f, 0, 1}},
    };
    const float offset = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainPolygon polygon(&core_);
        std::vector<Piece> pieces = Cut(c.a, c.b, c.c, offset, &polygon);
        ASSERT_FALSE(pieces.empty());
        double area = 0.0;
        for (const Piece& p : pieces) {
            double pieceArea = PieceArea(p, offset);
            // A positive signed area proves both that the piece runs counter-clockwise and that it
            // is not a sliver of zero area.
            EXPECT_GT(pieceArea, 0.0);
            area += pieceArea;
            // All corners lie in the cell triangle that holds the centroid.
            double cx = 0, cz = 0;
            // The mean of the corners lies strictly inside a convex piece, so it names one cell
            // triangle without doubt. A corner could lie on an edge shared by several.
            for (const TerrainPieceVertex& v : p.v) {
                cx += Ground(v, offset).x / p.v.size();
                cz += Ground(v, offset).z / p.v.size();
            }
            int column, row, which;
            CellTriangleOf(cx, cz, &column, &row, &which);
            for (const TerrainPieceVertex& v : p.v) {
                Vector3 g = Ground(v, offset);
                EXPECT_TRUE(InCellTriangle(g.x, g.z, column, row, which, 1e-3)) << g.x << "," << g.z;
                EXPECT_NEAR(g.y, core_.GetHeight(g.x, g.z, nullptr), 1e-3);
                EXPECT_LT(v.normal.y, 0.0f);  // pointing down
                // Texture coordinates are compared at the ground point, not at v.position, because
                // on a slope the offset along the normal also shifts x and z.
                EXPECT_NEAR(v.u, polygon.TexCoord(0, g.x, g.z), 1e-5);
                EXPECT_NEAR(v.v, polygon.TexCoord(1, g.x, g.z), 1e-5);
            }
        }
        // Half the cross product of two edges, with fabs because the cases come in both windings.
        // The first case gives 700 * -530 - (-350 * 250) = -283500, so an area of 141750.
        double expected = std::fabs((double(c.b.x) - c.a.x) * (double(c.c.z) - c.a.z) -
                                    (double(c.b.z) - c.a.z) * (double(c.c.x) - c.a.x)) / 2.0;
        EXPECT_NEAR(area, expected, 1e-5 * expected);
        // The texture planes give the corners their own u, v.
        for (const GroundCorner& g : {c.a, c.b, c.c}) {
            EXPECT_NEAR(polygon.TexCoord(0, g.x, g.z), g.u, 1e-5);
            EXPECT_NEAR(polygon.TexCoord(1, g.x, g.z), g.v, 1e-5);
            EXPECT_TRUE(polygon.ContainsPoint(g.x, g.z));
            EXPECT_TRUE(polygon.HasVertexAt(g.x, g.z));
        }
        // One unit beside a corner must already count as a different place.
        EXPECT_FALSE(polygon.HasVertexAt(c.a.x + 1, c.a.z));
    }
}

TEST_F(TerrainDecals, RingsRunCounterClockwiseAndContainTheirInside) {
    TerrainPolygon polygon(&core_);
    // Given clockwise: the first and third corners swap x, z.
    polygon.InitCorners({0, 0, 0, 0}, {0, 50, 0, 1}, {50, 0, 1, 0});
    // The corners as given have a cross product of -2500, so the first and third trade places
    // while the second stays at (0, 50).
    const auto& ring = polygon.Ring();
    EXPECT_EQ(ring[0].x, 50.0f);
    EXPECT_EQ(ring[2].x, 0.0f);
    EXPECT_TRUE(polygon.ContainsPoint(10, 10));
    EXPECT_TRUE(polygon.ContainsPoint(25, 0));  // on an edge
    // The slanted edge is x + z = 50, and 40 + 40 lies beyond it.
    EXPECT_FALSE(polygon.ContainsPoint(40, 40));
    // u, v stay with the positions.
    EXPECT_NEAR(polygon.TexCoord(0, 50, 0), 1.0, 1e-6);
    EXPECT_NEAR(polygon.TexCoord(1, 0, 50), 1.0, 1e-6);
    EXPECT_NEAR(polygon.Ring()[1].y, core_.GetHeight(0, 50, nullptr), 1e-3);
    // With no edge to lie outside of, even a far point counts as contained, so ContainsPoint alone
    // cannot tell whether a polygon has corners.
    EXPECT_TRUE(TerrainPolygon(&core_).ContainsPoint(1e9f, -1e9f));  // empty ring
    // Clipping to a cell triangle it does not reach gives nothing; to one it
    // fills, that triangle.
    TerrainRing none = polygon.ClipToCellTriangle(200, 200, 300, 300, 1);
    EXPECT_EQ(none.count, 0u);
    TerrainPolygon big(&core_);
    // The corners lie far off the grid but the triangle covers the cell entirely, so clipping must
    // return exactly the cell triangle's three corners, with no duplicates.
    big.InitCorners({-1000, -1000, 0, 0}, {1000, -1000, 1, 0}, {0, 1000, 0, 1});
    TerrainRing whole = big.ClipToCellTriangle(0, 0, 100, 100, 2);
    EXPECT_EQ(whole.count, 3u);
}

TEST_F(TerrainDecals, DegenerateOrNonFiniteTrianglesGiveNoPiece) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(Cut({0, 0, 0, 0}, {100, 100, 1, 0}, {200, 200, 0, 1}, 2).empty());  // collinear
    EXPECT_TRUE(Cut({0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, 2).empty());          // one point
    // Comparisons with NaN are false, so a rejection test written the wrong way round would let
    // this triangle through.
    EXPECT_TRUE(Cut({nan, 0, 0, 0}, {100, 0, 1, 0}, {0, 100, 0, 1}, 2).empty());
    EXPECT_TRUE(Cut({-inf, 0, 0, 0}, {100, 0, 1, 0}, {0, 100, 0, 1}, 2).empty());
    EXPECT_TRUE(Cut({0, 0, 0, 0}, {1e30f, 0, 1, 0}, {0, 1e30f, 0, 1}, 2).size() > 0);  // clamped to the grid
    // Wholly outside the grid: nothing to follow, however far.
    EXPECT_TRUE(Cut({1000, 0, 0, 0}, {1100, 0, 1, 0}, {1000, 100, 0, 1}, 2).empty());
    // At 100 units per cell, 1e35 means row 1e33, far beyond a 64-bit integer, and products of
    // such coordinates overflow a float. The range has to be limited before it is turned into cell
    // numbers.
    EXPECT_TRUE(Cut({0, -1e35f, 0, 0}, {100, -1e35f, 1, 0}, {0, -9e34f, 0, 1}, 2).empty());
    EXPECT_TRUE(Cut({-3e38f, 0, 0, 0}, {-2e38f, 0, 1, 0}, {-3e38f, 100, 0, 1}, 2).empty());
    // An empty terrain cuts nothing.
    TerrainCore empty;
    TerrainPolygon polygon(&empty);
    polygon.InitCorners({0, 0, 0, 0}, {100, 0, 1, 0}, {0, 100, 0, 1});
    int pieces = 0;
    // The bounds are the fixture grid's, written out by hand, so that only the empty terrain can
    // be the reason for getting no piece.
    polygon.CutOnTerrain(-400, -300, 400, 300, 100, 2, [&](const TerrainPieceVertex*, uint32_t) { ++pieces; });
    EXPECT_EQ(pieces, 0);
}

TEST(TerrainDecalsHull, ConvexHull2DTable) {
    struct Case {
        const char* name;
        std::vector<Vector2> points;
        std::vector<uint32_t> hull;
    };
    // Expected hulls are indices into points, and Vector2's y stands for z. From four points on,
    // the hull starts at the pivot and runs counter-clockwise without collinear points. Three
    // points are returned unchanged, even clockwise as in the first case.
    const Case cases[] = {
        {"three points as given", {{5, 5}, {0, 0}, {1, 9}}, {0, 1, 2}},
        {"no points", {}, {}},
        {"square with an interior point", {{2, 2}, {0, 0}, {4, 0}, {4, 4}, {1, 2}, {0, 4}}, {1, 2, 3, 5}},
        {"collinear edge points dropped", {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}, {0, 2, 4, 6}},
        {"duplicates keep the later", {{0, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}}, {0, 1, 3, 4}},
        {"pivot: smallest z, then smallest x", {{3, 1}, {1, 0}, {5, 0}, {3, 6}}, {1, 2, 3}},
        {"pivot tie on the same point: the first", {{4, 4}, {0, 0}, {0, 0}, {4, 0}, {0, 4}}, {1, 3, 0, 4}},
        {"all collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 3}},
    };
    for (const Case& c : cases) {
        // The extra slot gives the empty case a real buffer, and 99 is no valid index here, so an
        // entry counted but never written shows up as a mismatch.
        std::vector<uint32_t> out(c.points.size() + 1, 99);
        uint32_t n = ConvexHull2D(uint32_t(c.points.size()), c.points.data(), out.data());
        out.resize(n);
        EXPECT_EQ(out, c.hull) << c.name;
    }
    // Four points are used because three would be returned as given; a single NaN must then void
    // the whole hull.
    const Vector2 bad[] = {{0, 0}, {1, 0}, {std::nanf(""), 1}, {0, 1}};
    uint32_t out[4];
    EXPECT_EQ(ConvexHull2D(4, bad, out), 0u);
}

namespace {

// Corners flattened along the light onto the plane y = height.
void Flatten(const Vector3 corners[8], const Vector3& light, float height, Vector3 out[8]) {
    for (int k = 0; k < 8; ++k) {
        // Solves corner.y - t * light.y = height, so light.y must not be zero. A corner at y = 150
        // with light (1, -2, 0.7) and height 80 has t = 70 / -2 = -35 and moves by +35 in x and
        // +24.5 in z.
        float t = (corners[k].y - height) / light.y;
        out[k] = {corners[k].x - t * light.x, height, corners[k].z - t * light.z};
    }
}

OrientedBox Box(Vector3 centre, float h0, float h1, float h2) {
    OrientedBox box;
    box.centre = centre;
    box.axis[0] = {1, 0, 0};
    box.axis[1] = {0, 1, 0};
    box.axis[2] = {0, 0, 1};
    box.half_size[0] = h0;
    box.half_size[1] = h1;
    box.half_size[2] = h2;
    return box;
}

// Unsigned, so the sum over a shadow's triangles does not depend on their winding.
double TriangleArea(const ShadowTriangle& t) {
    const GroundCorner &a = t.corner[0], &b = t.corner[1], &c = t.corner[2];
    return std::fabs((double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x)) / 2.0;
}

}  // namespace

TEST(TerrainDecalsShadow, BoxCornersFollowTheBitOrder) {
    Vector3 corners[8];
    // The three half sizes differ, so a mixed-up axis gives a wrong number: corner 2 sets only bit
    // 1 and moves z to 30 + 3 = 33, while y stays at 20 - 2 = 18.
    ShadowBoxCorners(Box({10, 20, 30}, 1, 2, 3), corners);
    // bit 0: axis 0, bit 1: axis 2, bit 2: axis 1.
    EXPECT_EQ(corners[0].x, 9.0f);
    EXPECT_EQ(corners[0].y, 18.0f);
    EXPECT_EQ(corners[0].z, 27.0f);
    EXPECT_EQ(corners[1].x, 11.0f);
    EXPECT_EQ(corners[2].z, 33.0f);
    EXPECT_EQ(corners[2].y, 18.0f);
    EXPECT_EQ(corners[4].y, 22.0f);
    EXPECT_EQ(corners[4].z, 27.0f);
    EXPECT_EQ(corners[7].x, 11.0f);
    EXPECT_EQ(corners[7].y, 22.0f);
    EXPECT_EQ(corners[7].z, 33.0f);
}

TEST(TerrainDecalsShadow, ObliqueLightsGiveOneOfTheFourHexagonsCoveredByItsTriangles) {
    TerrainCore flat;
    // Level 10 times YScale 8 puts the ground at 80, the plane the corners are flattened onto
    // below. The grid spans -400 to 400 both ways, wide enough for every shadow here.
    ASSERT_TRUE(BuildFromLevels(flat, Flat(9, 9, 10), 9, 9, Descriptor(100, 8, 2, 2)));
    Vector3 corners[8];
    ShadowBoxCorners(Box({30, 120, -20}, 40, 30, 20), corners);
    // Each mask has one bit per box corner and lacks one opposite pair, k and 7 - k, which lands
    // inside the outline: 0x7E lacks 0 and 7, 0xBD 1 and 6, 0xDB 2 and 5, 0xE7 3 and 4.
    const uint32_t masks[] = {0x7E, 0xBD, 0xDB, 0xE7};
    std::set<uint32_t> seen;
    // The signs of x and z select the box diagonal nearest to the light. For (1, -2, 0.7) that
    // diagonal joins corners 3 and 4, so the mask is 0xE7.
    for (Vector3 light : {Vector3{1, -2, 0.7f}, Vector3{-1, -2, 0.7f}, Vector3{1, -2, -0.7f}, Vector3{-1, -2, -0.7f}}) {
        Vector3 projected[8];
        Flatten(corners, light, 80.0f, projected);
        ShadowTriangle triangles[4];
        uint32_t mask = 0;
        ASSERT_EQ(ShadowHexagon(projected, triangles, &mask), 4u);
        EXPECT_NE(std::find(std::begin(masks), std::end(masks), mask), std::end(masks)) << std::hex << mask;
        seen.insert(mask);
        // The hexagon's area, from its hull, against the cut pieces' sum.
        Vector2 ground[8];
        for (int k = 0; k < 8; ++k) ground[k] = {projected[k].x, projected[k].z};
        uint32_t hull[8];
        uint32_t n = ConvexHull2D(8, ground, hull);
        ASSERT_EQ(n, 6u);
        double hexagon = 0.0, triangleSum = 0.0, pieces = 0.0;
        for (uint32_t k = 0; k < n; ++k) {
            const Vector2 &a = ground[hull[k]], &b = ground[hull[(k + 1) % n]];
            // No fabs here: the hull runs counter-clockwise, so the sum is positive.
            hexagon += (double(a.x) * b.y - double(b.x) * a.y) / 2.0;
        }
        float minX, minZ, maxX, maxZ;
        TerrainCutBounds(flat, &minX, &minZ, &maxX, &maxZ);
        for (const ShadowTriangle& t : triangles) {
            triangleSum += TriangleArea(t);
            for (const GroundCorner& c : t.corner) EXPECT_TRUE(c.u == 0.0f || c.u == 1.0f);
            TerrainPolygon polygon(&flat);
            polygon.InitCorners(t.corner[0], t.corner[1], t.corner[2]);
            polygon.CutOnTerrain(minX, minZ, maxX, maxZ, 100.0f, 2.0f, [&](const TerrainPieceVertex* v, uint32_t count) {
                Piece p{std::vector<TerrainPieceVertex>(v, v + count)};
                pieces += PieceArea(p, 2.0f);
                for (uint32_t k = 0; k < count; ++k) EXPECT_NEAR(v[k].position.y, 82.0f, 1e-4);
            });
        }
        // Overlapping triangles would raise this sum and a gap would lower it. The cut pieces get
        // a wider tolerance because they pass through more rounding.
        EXPECT_NEAR(triangleSum, hexagon, 1e-6 * hexagon);
        EXPECT_NEAR(pieces, hexagon, 1e-5 * hexagon);
        // Each side's three corners run v = 0, middle, 1; the middle one's v
        // is its distance to the first over the side's length through it.
        for (float u : {0.0f, 1.0f}) {
            std::vector<GroundCorner> side;
            for (const ShadowTriangle& t : triangles) {
                for (const GroundCorner& c : t.corner) {
                    // Triangles share corners, so each corner is taken once per side, recognised
                    // by exactly equal x and z.
                    bool known = false;
                    for (const GroundCorner& k : side) known = known || (k.x == c.x && k.z == c.z);
                    if (c.u == u && !known) side.push_back(c);
                }
            }
            ASSERT_EQ(side.size(), 3u);
            std::sort(side.begin(), side.end(), [](const GroundCorner& a, const GroundCorner& b) { return a.v < b.v; });
            EXPECT_EQ(side[0].v, 0.0f);
            EXPECT_EQ(side[2].v, 1.0f);
            const double d1 = std::hypot(double(side[1].x) - side[0].x, double(side[1].z) - side[0].z);
            const double d2 = std::hypot(double(side[1].x) - side[2].x, double(side[1].z) - side[2].z);
            // With equal distances the middle v would be 0.5 even if the two were swapped in the
            // formula, so the side must be uneven for the next check to mean anything.
            ASSERT_GT(std::fabs(d1 - d2), 1.0) << "an asymmetric side";
            EXPECT_NEAR(side[1].v, d1 / (d1 + d2), 1e-6);
        }
    }
    // Every light must have produced a different mask, so all four hexagon kinds were exercised.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(TerrainDecalsShadow, ALightAlongABoxAxisMakesNoTriangle) {
    Vector3 corners[8], projected[8];
    ShadowBoxCorners(Box({0, 50, 0}, 10, 10, 10), corners);
    // Straight down, the upper corners land on the lower ones, which leaves four distinct points
    // instead of a hexagon.
    Flatten(corners, {0, -1, 0}, 0.0f, projected);
    ShadowTriangle triangles[4];
    uint32_t mask = 0;
    EXPECT_EQ(ShadowHexagon(projected, triangles, &mask), 0u);
    // A light in a box face's plane gives a hull of six corners other than
    // the four hexagons' sets, or fewer: no triangle either.
    Flatten(corners, {1, -1, 0}, 0.0f, projected);
    // Each corner moves in x by its own height, 40 or 60, so x becomes 30, 50, 50 or 70. The
    // points at 50 lie on the straight edges between 30 and 70, which leaves a hull of four
    // corners.
    EXPECT_EQ(ShadowHexagon(projected, triangles, &mask), 0u);
}
