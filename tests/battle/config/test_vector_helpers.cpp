/*
 * Checks the engine's small vector and plane helpers against hand-worked values: dot products
 * summed in double, results written over an operand, and setters, copies and component access that
 * return or reach the very object they fill. The inputs are mostly exact in binary, so plain
 * equality is enough.
 */
#include <gtest/gtest.h>

#include "engine/geometry/MathTypes.h"

namespace {

TEST(VectorHelpers, DotProductsAreExactInDouble) {
    Vector3 a{1e8f, 1.0f, -1e8f};
    Vector3 ones{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(a.Dot(ones), 1.0);  // a float sum would give 0
    Vector2 b{1e8f, 1.0f};
    Vector2 c{1.0f, 1.0f};
    // 100000001 needs 27 bits and a float's significand holds 24, so a float sum would round back
    // to 100000000.
    EXPECT_EQ(b.Dot(c), 100000001.0);
    EXPECT_EQ(Vector3{}.Set(0.1f, 0.2f, 0.3f).Dot(ones),
              double(0.1f) + double(0.2f) + double(0.3f));
}

TEST(VectorHelpers, ResultsMayAliasTheOperands) {
    Vector3 a{1.0f, 2.0f, 3.0f};
    Vector3 b{0.5f, 0.5f, 0.5f};
    // The first argument receives the difference and is returned; the second is subtracted. In x,
    // 1 - 0.5 = 0.5.
    EXPECT_EQ(&a.Minus(a, b), &a);
    EXPECT_EQ(a.x, 0.5f);
    EXPECT_EQ(a.y, 1.5f);
    EXPECT_EQ(a.z, 2.5f);
    a.Minus(b, b);  // b = a - b
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.y, 1.0f);
    EXPECT_EQ(b.z, 2.0f);
    EXPECT_EQ(&a.Scaled(a, 2.0f), &a);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 5.0f);

    Vector2 p{3.0f, 4.0f};
    Vector2 q{1.0f, 1.0f};
    p.Minus(q, q);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.y, 3.0f);
    // q is (2, 3) by now, so p becomes (3 - 2, 4 - 3).
    p.Minus(p, q);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 1.0f);
}

TEST(VectorHelpers, SettersCopiesAndComponents) {
    Vector3 a;
    EXPECT_EQ(&a.Set(1.0f, 2.0f, 3.0f), &a);
    Vector3 copy;
    copy.Assign(a);
    EXPECT_EQ(copy.y, 2.0f);
    Vector2 ground;
    EXPECT_EQ(&a.ToVector2(ground), &ground);
    EXPECT_EQ(ground.x, 1.0f);
    EXPECT_EQ(ground.y, 3.0f);  // the ground plane's second axis is z

    Vector2 v{};
    EXPECT_EQ(&v.Set(5.0f, 6.0f), &v);
    EXPECT_EQ(v.At(0), &v.x);
    EXPECT_EQ(v.At(1), &v.y);
    *v.At(1) = 7.0f;
    EXPECT_EQ(v.y, 7.0f);
    v.Scale(0.5f);
    EXPECT_EQ(v.x, 2.5f);
    EXPECT_EQ(v.y, 3.5f);
    Vector2 w;
    w.Assign(v);
    EXPECT_EQ(w.x, 2.5f);

    PlaneEquation plane{1.0, 2.0, 3.0, 4.0};
    PlaneEquation other{};
    EXPECT_EQ(&other.Assign(plane), &other);
    EXPECT_EQ(other.d, 4.0);
}

}  // namespace
