#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "engine/pipeline/MatrixMath.h"
#include "terrain_fixtures.h"

using namespace terrain_fixtures;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Hit {
    int32_t result;
    float x, y, z;
};

Hit Cast(const TerrainCore& core, Vector3 start, Vector3 delta, int32_t lengthFactor) {
    Hit hit = {0, -1.0f, -1.0f, -1.0f};
    hit.result = core.IntersectSegment(delta, start, &hit.x, &hit.y, &hit.z, nullptr, lengthFactor);
    return hit;
}

// Flat ground at level 10 (height 80) on 9 x 9 vertices, Scale 250.
class TerrainRayFlat : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildFromLevels(core_, Flat(9, 9, 10), 9, 9, Descriptor(250, 8, 2, 2))); }
    TerrainCore core_;
};

}  // namespace

TEST_F(TerrainRayFlat, StraightDownHitsTheGroundAndUpwardIsNotSeen) {
    for (int32_t factor : {0, 1}) {
        Hit hit = Cast(core_, {130.0f, 500.0f, -70.0f}, {0.0f, -1000.0f, 0.0f}, factor);
        EXPECT_EQ(hit.result, 1);
        EXPECT_EQ(hit.x, 130.0f);
        EXPECT_EQ(hit.y, 80.0f);
        EXPECT_EQ(hit.z, -70.0f);
        // The same segment reversed, rising through the ground from below.
        hit = Cast(core_, {130.0f, -500.0f, -70.0f}, {0.0f, 1000.0f, 0.0f}, factor);
        EXPECT_EQ(hit.result, 0);
        EXPECT_EQ(hit.x, -1.0f);
    }
    // An oblique shot, and one onto a vertex.
    Hit hit = Cast(core_, {-300.0f, 380.0f, 200.0f}, {600.0f, -600.0f, -300.0f}, 1);
    EXPECT_EQ(hit.result, 1);
    EXPECT_FLOAT_EQ(hit.x, 0.0f);
    EXPECT_FLOAT_EQ(hit.y, 80.0f);
    EXPECT_FLOAT_EQ(hit.z, 50.0f);
    hit = Cast(core_, {250.0f, 500.0f, 250.0f}, {0.0f, -1.0f, 0.0f}, 0);
    EXPECT_EQ(hit.result, 1);
    EXPECT_EQ(hit.y, 80.0f);
}

TEST_F(TerrainRayFlat, RaysAndSegmentsThatMissReturnZero) {
    struct Case {
        const char* name;
        Vector3 start, delta;
        int32_t factor;
    };
    const Case cases[] = {
        {"ray pointing away walks to the edge", {0, 500, 0}, {100, 50, 30}, 0},
        {"horizontal ray above the ground", {-900, 500, 900}, {0, 0, -3}, 0},
        {"segment stopping 1 above the ground", {10, 500, 10}, {0, -419, 0}, 1},
        {"segment stopping 1 above, obliquely", {0, 500, 0}, {419, -419, 0}, 1},
        {"start east of the grid", {1001, 500, 0}, {-2000, -1000, 0}, 0},
        {"start north of the grid", {0, 500, 1000.5f}, {0, -1000, -500}, 0},
        {"start west of the grid", {-1000.01f, 500, 0}, {1000, -1000, 0}, 0},
        {"zero delta", {0, 500, 0}, {0, 0, 0}, 0},
        {"zero delta on the ground", {0, 80, 0}, {0, 0, 0}, 1},
        {"negative length factor", {0, 500, 0}, {0, -1000, 0}, -1},
        {"NaN start", {std::nanf(""), 500, 0}, {0, -1000, 0}, 0},
        {"infinite delta", {0, 500, 0}, {0, -kInf, 0}, 0},
    };
    for (const Case& c : cases) {
        Hit hit = Cast(core_, c.start, c.delta, c.factor);
        EXPECT_EQ(hit.result, 0) << c.name;
        EXPECT_EQ(hit.x, -1.0f) << c.name;
    }
    // The segment that stops short still hits as a ray.
    EXPECT_EQ(Cast(core_, {10, 500, 10}, {0, -419, 0}, 0).result, 1);
    EXPECT_EQ(Cast(core_, {10, 500, 10}, {0, -421, 0}, 1).result, 1);
    // Twice the length reaches the ground.
    EXPECT_EQ(Cast(core_, {0, 500, 0}, {0, -300, 0}, 2).result, 1);
}

TEST(TerrainRay, APlacedSegmentIsCastInTheTerrainsFrame) {
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, Bumpy(9, 9, 17), 9, 9, Descriptor(250, 8, 2, 2)));
    // The placement moves the segment by (300, 40, -200); its inverse brings
    // it back, so the answer is the one for the moved segment.
    Matrix4 placement;
    SetIdentityMatrix(placement);
    placement.m[12] = 300.0f;
    placement.m[13] = 40.0f;
    placement.m[14] = -200.0f;
    const Vector3 start = {100.0f, 2500.0f, -50.0f}, delta = {150.0f, -3000.0f, 80.0f};
    Hit expected = Cast(core, {start.x - 300.0f, start.y - 40.0f, start.z + 200.0f}, delta, 0);
    ASSERT_EQ(expected.result, 1);
    Hit placed = {0, 0, 0, 0};
    placed.result = core.IntersectSegment(delta, start, &placed.x, &placed.y, &placed.z, &placement, 0);
    EXPECT_EQ(placed.result, 1);
    EXPECT_NEAR(placed.x, expected.x, 1e-3);
    EXPECT_NEAR(placed.y, expected.y, 1e-3);
    EXPECT_NEAR(placed.z, expected.z, 1e-3);
    // A placement with no inverse casts nothing.
    Matrix4 flat = placement;
    flat.m[5] = 0.0f;
    Hit none = {0, -1, -1, -1};
    EXPECT_EQ(core.IntersectSegment(delta, start, &none.x, &none.y, &none.z, &flat, 0), 0);
    EXPECT_EQ(none.x, -1.0f);
}

// A placement that scales: the segment is moved into the terrain's frame,
// but the length limit stays |delta| x lengthFactor, measured before the move.
TEST_F(TerrainRayFlat, UnderAScalingPlacementTheLimitIsTheUnmovedLength) {
    struct Case {
        const char* name;
        float scale;
        Vector3 start, delta;
        int32_t factor;
        int32_t result;
        Vector3 hit;  // in the terrain's frame
    };
    const Case cases[] = {
        // Moved: (0, 500, 0) -> (400, 200, 0); the ground is met 700 from
        // the moved start, past the moved end but within |delta| = 1000.
        {"scaled up, hit past the moved end", 2.0f, {0, 1000, 0}, {800, -600, 0}, 1, 1, {560, 80, 0}},
        {"scaled up, as a ray", 2.0f, {0, 1000, 0}, {800, -600, 0}, 0, 1, {560, 80, 0}},
        {"scaled up, hit beyond |delta| = 500", 2.0f, {0, 1000, 0}, {400, -300, 0}, 1, 0, {}},
        // Moved: (0, 500, 0) -> (600, 200, 0); the ground is met 939 from
        // the moved start: beyond |delta| = 335, within 3 |delta| = 1006.
        {"scaled down, hit beyond |delta|", 0.5f, {0, 250, 0}, {300, -150, 0}, 1, 0, {}},
        {"scaled down, within 3 |delta|", 0.5f, {0, 250, 0}, {300, -150, 0}, 3, 1, {840, 80, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 placement;
        SetIdentityMatrix(placement);
        placement.m[0] = placement.m[5] = placement.m[10] = c.scale;
        Hit hit = {0, -1.0f, -1.0f, -1.0f};
        hit.result = core_.IntersectSegment(c.delta, c.start, &hit.x, &hit.y, &hit.z, &placement, c.factor);
        EXPECT_EQ(hit.result, c.result);
        if (c.result != 1) {
            EXPECT_EQ(hit.x, -1.0f);
            continue;
        }
        EXPECT_NEAR(hit.x, c.hit.x, 1e-3);
        EXPECT_NEAR(hit.y, c.hit.y, 1e-3);
        EXPECT_NEAR(hit.z, c.hit.z, 1e-3);
    }
}

TEST(TerrainRay, StartsOneStepOffALineOfTheDefaultGridStillWalkTheirRow) {
    // Flat ground at level 10. The f32 cells per unit lies a little above
    // 1/250, which puts these starts one cell too far; the walk must still
    // end, and see a hill further along.
    struct Case {
        Vector3 start, delta;
    };
    const Case cases[] = {
        {{100.0f, 500.0f, -17999.998046875f}, {200.0f, 0.0f, 0.0f}},  // one f32 step north of z = -18000
        {{8999.9990234375f, 500.0f, 100.0f}, {-200.0f, 0.0f, 0.0f}},   // one f32 step west of x = 9000
    };
    for (bool hill : {false, true}) {
        std::vector<uint8_t> levels = Flat(129, 257, 10);
        if (hill) {
            // Level 200 on rows 198..202 at columns 100..103 (x 9000..9750), and
            // on columns 30..33 (x -8500..-7750) across rows 253..259 (z 500..-250).
            for (uint32_t r = 195; r <= 205; ++r) {
                for (uint32_t c = 100; c <= 103; ++c) levels[r * 129 + c] = 200;
            }
            for (uint32_t r = 125; r <= 131; ++r) {
                for (uint32_t c = 30; c <= 33; ++c) levels[r * 129 + c] = 200;
            }
        }
        TerrainCore core;
        ASSERT_TRUE(BuildFromLevels(core, levels, 129, 257, DefaultDescriptor()));
        for (const Case& c : cases) {
            Hit hit = Cast(core, c.start, c.delta, 0);
            EXPECT_EQ(hit.result, hill ? 1 : 0) << c.start.x;
            if (!hill) continue;
            EXPECT_NEAR(hit.y, 500.0f, 1e-3);
            EXPECT_EQ(hit.z, c.start.z);
            EXPECT_NEAR(core.GetHeight(hit.x, hit.z, nullptr), 500.0, 1e-2);
            // On the hill's near slope.
            if (c.delta.x > 0) EXPECT_TRUE(hit.x > 8750.0f && hit.x < 9000.0f) << hit.x;
            else EXPECT_TRUE(hit.x > -7750.0f && hit.x < -7500.0f) << hit.x;
        }
    }
}

namespace {

// The oracle: the line against every triangle of the grid in f64
// (Moeller-Trumbore), keeping the downward crossing with the smallest t >= 0
// along start -> start + delta, and how close it passes to a triangle edge.
struct OracleHit {
    double t;
    Vector3d point;
    double edgeDistance;  // the smallest barycentric weight
};

std::optional<OracleHit> Oracle(const TerrainCore& core, const Vector3d& a, const Vector3d& d) {
    std::optional<OracleHit> best;
    auto test = [&](const Vector3& p0, const Vector3& p1, const Vector3& p2) {
        Vector3d v0 = {p0.x, p0.y, p0.z}, e1 = {p1.x - v0.x, p1.y - v0.y, p1.z - v0.z},
                 e2 = {p2.x - v0.x, p2.y - v0.y, p2.z - v0.z};
        Vector3d n;
        e1.Cross(&n, e2);
        if (n.y < 0) n = {-n.x, -n.y, -n.z};  // upward normal
        if (d.x * n.x + d.y * n.y + d.z * n.z >= 0.0) return;  // not going down through it
        Vector3d h;
        d.Cross(&h, e2);
        double det = e1.x * h.x + e1.y * h.y + e1.z * h.z;
        if (det == 0.0) return;
        Vector3d s = {a.x - v0.x, a.y - v0.y, a.z - v0.z};
        double u = (s.x * h.x + s.y * h.y + s.z * h.z) / det;
        Vector3d q;
        s.Cross(&q, e1);
        double v = (d.x * q.x + d.y * q.y + d.z * q.z) / det;
        double t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) / det;
        double w = 1.0 - u - v;
        if (u < -1e-12 || v < -1e-12 || w < -1e-12 || t < 0.0) return;
        if (!best || t < best->t) {
            best = OracleHit{t, {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z}, std::min({u, v, w})};
        }
    };
    for (uint32_t r = 0; r < core.cellsZ; ++r) {
        for (uint32_t c = 0; c < core.cellsX; ++c) {
            test(core.Position(r, c + 1), core.Position(r + 1, c), core.Position(r + 1, c + 1));
            test(core.Position(r, c + 1), core.Position(r, c), core.Position(r + 1, c));
        }
    }
    return best;
}

}  // namespace

TEST(TerrainRay, AgreesWithABruteForceOracleOnABumpyGrid) {
    const uint32_t columns = 33, rows = 25;
    TerrainCore core;
    ASSERT_TRUE(BuildFromLevels(core, Bumpy(columns, rows, 99, 200), columns, rows, Descriptor(250, 8, 4, 4)));
    float top = 0.0f;
    for (const Vector3& p : core.positions) top = std::max(top, p.y);
    const float west = core.bounds[0], north = core.bounds[2], east = core.bounds[3], south = core.bounds[5];

    std::mt19937 random(20240611u);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    int tested = 0, hits = 0, skipped = 0;
    for (int n = 0; n < 4000; ++n) {
        Vector3 start = {float(uniform(west, east)), float(top + uniform(1.0, 800.0)), float(uniform(south, north))};
        double heading = uniform(0.0, 2.0 * M_PI), length = uniform(10.0, 6000.0);
        Vector3 delta = {float(length * std::cos(heading)), float(-uniform(-0.2, 1.5) * length),
                         float(length * std::sin(heading))};
        switch (n % 8) {
            case 0: delta.x = 0.0f; break;
            case 1: delta.z = 0.0f; break;
            case 2:  // along the north-west to south-east diagonal through vertices
            case 3: {
                start.x = west + 250.0f * float(random() % (columns - 1)) + (n % 8 == 2 ? 62.5f : 0.0f);
                start.z = north - 250.0f * float(random() % (rows - 1)) - (n % 8 == 2 ? 62.5f : 0.0f);
                float step = (n % 16 < 8 ? 250.0f : -250.0f) * float(1 + random() % 4);
                delta.x = step;
                delta.z = -step;
                break;
            }
            default: break;
        }
        int32_t factor = n % 2;
        Vector3d a = {start.x, start.y, start.z}, d = {delta.x, delta.y, delta.z};
        std::optional<OracleHit> expected = Oracle(core, a, d);
        if (expected && (expected->edgeDistance < 1e-6 || (factor == 1 && std::fabs(expected->t - 1.0) < 1e-9))) {
            ++skipped;
            continue;
        }
        bool within = expected && (factor == 0 || expected->t < 1.0);
        Hit hit = Cast(core, start, delta, factor);
        ++tested;
        ASSERT_EQ(hit.result, within ? 1 : 0) << "case " << n;
        if (!within) continue;
        ++hits;
        auto tolerance = [](double v) { return 4.0 * std::fabs(v) * std::numeric_limits<float>::epsilon() + 1e-4; };
        EXPECT_NEAR(hit.x, expected->point.x, tolerance(expected->point.x)) << "case " << n;
        EXPECT_NEAR(hit.y, expected->point.y, tolerance(expected->point.y)) << "case " << n;
        EXPECT_NEAR(hit.z, expected->point.z, tolerance(expected->point.z)) << "case " << n;
    }
    // The cases must exercise both answers.
    EXPECT_GT(hits, 500);
    EXPECT_GT(tested - hits, 500);
    EXPECT_LT(skipped, 200);
}
