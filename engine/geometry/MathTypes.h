// The shared math types. y is the height; Vector2 holds the ground plane's x
// and z (named x and y). Matrices are row-major with row vectors: rows 0 to 2
// are the axes, row 3 the translation.
#pragma once

#include <cassert>
#include <type_traits>

struct Vector2 {
    float x;
    float y;

    // The angle of a unit vector in radians, from 0 to 2 pi.
    float GetAngle() const;

    Vector2& Set(float a, float b);
    void Assign(const Vector2& other);
    // The address of component 0 (x) or 1 (y).
    float* At(int index);
    double Dot(const Vector2& other) const;
    void Scale(float factor);
    // result may be this or other.
    Vector2& Minus(Vector2& result, const Vector2& other) const;
    // result = this * factor; result may be this.
    Vector2& Scaled(Vector2& result, float factor) const;
};

struct Vector3 {
    float x;
    float y;
    float z;

    // out = this x other; returns out, which may be this (Collision.cpp).
    Vector3* Cross(Vector3* out, const Vector3& other) const;
    void Scale(float k);
    Vector3& Set(float a, float b, float c);
    void Assign(const Vector3& other);
    double Dot(const Vector3& other) const;
    // result may be this or other.
    Vector3& Scaled(Vector3& result, float factor) const;
    Vector3& Minus(Vector3& result, const Vector3& other) const;
    // result = this + other; result may be this or other.
    Vector3& Plus(const Vector3& other, Vector3& result) const;
    // (x, z): the point on the ground plane.
    Vector2& ToVector2(Vector2& result) const;
};

struct Matrix4 {
    float m[16];  // element k is row k / 4, column k % 4
};

struct AxisBox {
    float min_x, min_y, min_z;
    float max_x, max_y, max_z;

    // Per axis: below min lowers min, else above max raises max. A box that
    // grows from its first point starts as min = max = that point
    // (TransformPipeline.cpp).
    void AddPoint(const Vector3& p);
};

// The double-precision vector of the exact terrain queries (GeometryUtils.cpp).
// Every result argument may be this or the other operand.
struct Vector3d {
    double x;
    double y;
    double z;

    Vector3d* Minus(Vector3d* result, const Vector3d& other) const;
    Vector3d* Scaled(Vector3d* result, double k) const;
    void Subtract(const Vector3d& other);
    Vector3d* Cross(Vector3d* result, const Vector3d& other) const;
    void Assign(const Vector3d& other);
};

// a*x + b*y + c*z + d = 0; (a, b, c) is a normal of any length. Zeroed on
// construction. Members are defined in GeometryUtils.cpp.
struct PlaneEquation {
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;

    PlaneEquation& Assign(const PlaneEquation& other);
    // The four-term sum: the plane applied to a homogeneous point (x, y, z, w).
    double Dot(const PlaneEquation& other) const;
    // (a, b, c) = (p2 - p1) x (p3 - p1), not normalised; d = -(a, b, c).p1.
    void FromPoints(const Vector3d* p1, const Vector3d* p2, const Vector3d* p3);
    // Two planes that meet in the line through the two points; both zero when
    // the points are equal.
    static void FromLine(PlaneEquation out[2], double x1, double y1, double z1,
                         double x2, double y2, double z2);
};

// Vector3 is copied with memcpy into vertex and record buffers.
static_assert(std::is_trivially_copyable_v<Vector3> && std::is_aggregate_v<Vector3> && sizeof(Vector3) == 12);

// The small value helpers. Arithmetic is in float; dot products widen each
// component to double, so that the products are exact and only the two
// additions round. Set's arguments are computed before it stores, so a result
// may be the vector itself or the other operand.

inline Vector2& Vector2::Set(float a, float b) {
    x = a;
    y = b;
    return *this;
}

inline void Vector2::Assign(const Vector2& other) { *this = other; }

inline float* Vector2::At(int index) {
    assert(index == 0 || index == 1);
    return index == 1 ? &y : &x;
}

inline double Vector2::Dot(const Vector2& other) const {
    return double(x) * double(other.x) + double(y) * double(other.y);
}

inline void Vector2::Scale(float factor) {
    x *= factor;
    y *= factor;
}

inline Vector2& Vector2::Minus(Vector2& result, const Vector2& other) const {
    return result.Set(x - other.x, y - other.y);
}

inline Vector2& Vector2::Scaled(Vector2& result, float factor) const { return result.Set(x * factor, y * factor); }

inline Vector3& Vector3::Set(float a, float b, float c) {
    x = a;
    y = b;
    z = c;
    return *this;
}

inline void Vector3::Assign(const Vector3& other) { *this = other; }

inline double Vector3::Dot(const Vector3& other) const {
    return double(x) * double(other.x) + double(y) * double(other.y) + double(z) * double(other.z);
}

inline Vector3& Vector3::Scaled(Vector3& result, float factor) const {
    return result.Set(x * factor, y * factor, z * factor);
}

inline Vector3& Vector3::Minus(Vector3& result, const Vector3& other) const {
    return result.Set(x - other.x, y - other.y, z - other.z);
}

inline Vector3& Vector3::Plus(const Vector3& other, Vector3& result) const {
    return result.Set(x + other.x, y + other.y, z + other.z);
}

inline Vector2& Vector3::ToVector2(Vector2& result) const { return result.Set(x, z); }

inline PlaneEquation& PlaneEquation::Assign(const PlaneEquation& other) {
    *this = other;
    return *this;
}
