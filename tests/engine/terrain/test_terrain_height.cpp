/*
 * These tests check the height queries of TerrainCore without a device, comparing them with values
 * worked out from the cell's corner vertices. Each cell is split along its north-east to
 * south-west diagonal into two triangles, and a query finds the cell, picks the triangle and
 * evaluates its plane. The cases go from vertices and triangle interiors to the shared diagonal,
 * points far outside the grid and an empty terrain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

// A 5 x 4 vertex grid, Scale 100, YScale 8, with every cell bent.
class TerrainHeightGrid : public ::testing::Test {
protected:
    // The grid has 4 x 3 cells divided into 4 x 3 tiles, so each tile is a single cell.
    void SetUp() override {
        levels_ = Bumpy(kColumns, kRows, 42);
        ASSERT_TRUE(BuildFromLevels(core_, levels_, kColumns, kRows, Descriptor(100, 8, 4, 3)));
    }

    // Widening the stored floats to double is exact, so planes built from these points can be
    // compared for equality.
    Vector3d Vertex(uint32_t r, uint32_t c) const {
        const Vector3& p = core_.Position(r, c);
        return {p.x, p.y, p.z};
    }

    static constexpr uint32_t kColumns = 5, kRows = 4;
    std::vector<uint8_t> levels_;
    TerrainCore core_;
};

// Solves a*x + b*y + c*z + d = 0 for y, so b must not be zero. The result is compared for exact
// equality, which makes the order of the operations significant.
double PlaneHeight(const PlaneEquation& p, double x, double z) { return -(p.a * x + p.c * z + p.d) / p.b; }

}  // namespace

// The loops include the last row and column, whose vertices have no cell to their south or east,
// so the query must use the neighbouring edge cell there and still return the exact height.
TEST_F(TerrainHeightGrid, VerticesGiveTheirOwnHeightExactly) {
    for (uint32_t r = 0; r < kRows; ++r) {
        for (uint32_t c = 0; c < kColumns; ++c) {
            const Vector3& p = core_.Position(r, c);
            PlaneEquation plane;
            EXPECT_EQ(core_.GetHeight(p.x, p.z, &plane), double(p.y)) << r << "," << c;
        }
    }
}

TEST_F(TerrainHeightGrid, InsideEachTriangleTheBarycentricValue) {
    // Weights of the three corners, each set well inside the triangle.
    const double weights[][3] = {{0.2, 0.3, 0.5}, {0.6, 0.2, 0.2}, {0.1, 0.1, 0.8}, {1.0 / 3, 1.0 / 3, 1.0 / 3}};
    for (uint32_t r = 0; r + 1 < kRows; ++r) {
        for (uint32_t c = 0; c + 1 < kColumns; ++c) {
            Vector3d c0 = Vertex(r, c), c1 = Vertex(r, c + 1), c2 = Vertex(r + 1, c), c3 = Vertex(r + 1, c + 1);
            // The south-east triangle comes first, then the north-west one. Both start at the
            // north-east corner and share the diagonal c1 to c2.
            const Vector3d* triangles[2][3] = {{&c1, &c2, &c3}, {&c1, &c0, &c2}};
            for (auto& tri : triangles) {
                for (auto& w : weights) {
                    double x = w[0] * tri[0]->x + w[1] * tri[1]->x + w[2] * tri[2]->x;
                    double z = w[0] * tri[0]->z + w[1] * tri[1]->z + w[2] * tri[2]->z;
                    // The query takes f32 coordinates; the expected value is at
                    // the rounded point, from the corners' weights there.
                    float fx = float(x), fz = float(z);
                    // This is twice the signed area of the triangle seen from above. Cells are 100
                    // units wide, so its size is 10000 and the divisions below are well defined.
                    double det = (tri[1]->x - tri[0]->x) * (tri[2]->z - tri[0]->z) -
                                 (tri[2]->x - tri[0]->x) * (tri[1]->z - tri[0]->z);
                    double w1 = ((fx - tri[0]->x) * (tri[2]->z - tri[0]->z) - (tri[2]->x - tri[0]->x) * (fz - tri[0]->z)) / det;
                    double w2 = ((tri[1]->x - tri[0]->x) * (fz - tri[0]->z) - (fx - tri[0]->x) * (tri[1]->z - tri[0]->z)) / det;
                    double expected = (1 - w1 - w2) * tri[0]->y + w1 * tri[1]->y + w2 * tri[2]->y;
                    // The largest height is 255 * 8 = 2040, so the tolerance is one part in 1e9 of
                    // the full range.
                    EXPECT_NEAR(core_.GetHeight(fx, fz, nullptr), expected, 1e-9 * 2040) << r << "," << c;
                }
            }
        }
    }
}

TEST_F(TerrainHeightGrid, TheDiagonalUsesTheSouthEastTriangle) {
    for (uint32_t r = 0; r + 1 < kRows; ++r) {
        for (uint32_t c = 0; c + 1 < kColumns; ++c) {
            Vector3d c1 = Vertex(r, c + 1), c2 = Vertex(r + 1, c), c3 = Vertex(r + 1, c + 1);
            PlaneEquation expected;
            expected.FromPoints(&c1, &c2, &c3);
            // Quarter points of the NE-SW diagonal: exact in f32.
            for (double t : {0.25, 0.5, 0.75}) {
                // The points are 25 units apart on both axes. Both triangles have the same height
                // along this edge, so the height alone cannot show which was used; the plane
                // coefficients below can.
                float x = float(c1.x + t * (c2.x - c1.x)), z = float(c1.z + t * (c2.z - c1.z));
                PlaneEquation plane;
                double h = core_.GetHeight(x, z, &plane);
                EXPECT_EQ(plane.a, expected.a);
                EXPECT_EQ(plane.b, expected.b);
                EXPECT_EQ(plane.c, expected.c);
                EXPECT_EQ(plane.d, expected.d);
                EXPECT_NEAR(h, c1.y + t * (c2.y - c1.y), 1e-9 * 2040);
            }
        }
    }
}

TEST_F(TerrainHeightGrid, FarOutsideTheEdgeTrianglesPlaneIsExtrapolated) {
    struct Case {
        float x, z;
        uint32_t row, column;  // the edge cell
        bool southEast;        // which of its triangles
    };
    // Bounds: x -200..200, z 150..-150.
    const Case cases[] = {
        {-5000.0f, 120.0f, 0, 0, false},  // west of the north-west cell, north of its diagonal
        {5000.0f, -140.0f, 2, 3, true},   // east of the south-east cell
        {-150.0f, 9000.0f, 0, 0, false},  // far north
        {190.0f, -9000.0f, 2, 3, true},   // far south
        {1e30f, -1e30f, 2, 3, true},      // clamped, and no overflow in the index
    };
    // The cell index is clamped to the grid but the point is not. For x = -5000, z = 120 the query
    // uses cell (0, 0) and evaluates its north-west plane at x = -5000.
    for (const Case& c : cases) {
        Vector3d c0 = Vertex(c.row, c.column), c1 = Vertex(c.row, c.column + 1), c2 = Vertex(c.row + 1, c.column),
                 c3 = Vertex(c.row + 1, c.column + 1);
        PlaneEquation expected;
        if (c.southEast) expected.FromPoints(&c1, &c2, &c3);
        else expected.FromPoints(&c1, &c0, &c2);
        PlaneEquation plane;
        double h = core_.GetHeight(c.x, c.z, &plane);
        EXPECT_EQ(plane.d, expected.d) << c.x << "," << c.z;
        EXPECT_EQ(h, PlaneHeight(expected, c.x, c.z)) << c.x << "," << c.z;
        // The corners are written as four x, y, z triples, with the north-west one first and the
        // south-east one last, so index 10 is the south-east height.
        float corners[12];
        core_.GetCellCorners(c.x, c.z, corners);
        EXPECT_EQ(corners[0], float(c0.x));
        EXPECT_EQ(corners[2], float(c0.z));
        EXPECT_EQ(corners[10], float(c3.y));
    }
    // NaN coordinates use cell (0, 0).
    float corners[12];
    // Converting NaN to an integer is undefined in C++, so the query has to settle the cell before
    // any such conversion. The expected values are the grid's north-west vertex.
    core_.GetCellCorners(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), corners);
    EXPECT_EQ(corners[0], -200.0f);
    EXPECT_EQ(corners[2], 150.0f);
}

TEST(TerrainHeight, PlanesPointDownOnEveryCellOfABumpyGrid) {
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, Bumpy(33, 17, 5, 256), 33, 17, Descriptor(250, 8, 4, 2)));
    for (uint32_t r = 0; r < core.cellsZ; ++r) {
        for (uint32_t c = 0; c < core.cellsX; ++c) {
            const Vector3& nw = core.Position(r, c);
            // One point in each triangle of the cell.
            for (auto [dx, dz] : {std::pair{60.0f, -60.0f}, std::pair{190.0f, -190.0f}}) {
                // The diagonal lies where dx - dz = 250. The first point gives 120 and falls in
                // the north-west triangle, the second gives 380 and falls in the south-east one.
                // The coefficient b depends only on the horizontal layout, so it is -62500 however
                // bent the cell is.
                PlaneEquation plane;
                core.GetHeight(nw.x + dx, nw.z + dz, &plane);
                EXPECT_EQ(plane.b, -250.0 * 250.0);
            }
        }
    }
}

// The plane returned is the level y = 0 with b = -1, so a caller can still divide by b. Corners
// and tile counts are overwritten with zeros, which the non-zero starting values prove, while a
// missed segment leaves the hit point untouched. The segment crosses y = 0 and still reports no
// hit.
TEST(TerrainHeight, AnEmptyTerrainAnswersWithFixedValues) {
    TerrainCore core;
    PlaneEquation plane;
    EXPECT_EQ(core.GetHeight(10.0f, 20.0f, &plane), 0.0);
    EXPECT_EQ(plane.a, 0.0);
    EXPECT_EQ(plane.b, -1.0);
    EXPECT_EQ(plane.c, 0.0);
    EXPECT_EQ(plane.d, 0.0);
    float corners[12];
    std::fill(std::begin(corners), std::end(corners), 7.0f);
    core.GetCellCorners(1.0f, 2.0f, corners);
    for (float v : corners) EXPECT_EQ(v, 0.0f);
    float hx = 5, hy = 6, hz = 7;
    EXPECT_EQ(core.IntersectSegment({0, -100, 0}, {0, 50, 0}, &hx, &hy, &hz, nullptr, 0), 0);
    EXPECT_EQ(hx, 5.0f);
    EXPECT_EQ(hy, 6.0f);
    EXPECT_EQ(hz, 7.0f);
    uint32_t tx = 9, tz = 9;
    core.GetTileCounts(&tx, &tz);
    EXPECT_EQ(tx, 0u);
    EXPECT_EQ(tz, 0u);
}
