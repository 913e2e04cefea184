// The shared math types. y is the height; Vector2 holds the ground plane's x
// and z (named x and y). Matrices are row-major with row vectors: rows 0 to 2
// are the axes, row 3 the translation.
#pragma once

struct Vector2 {
    float x;
    float y;

    // The angle of a unit vector in radians, from 0 to 2 pi.
    float GetAngle() const;
};

struct Vector3 {
    float x;
    float y;
    float z;

    // out = this x other; returns out, which may be this (Collision.cpp).
    Vector3* Cross(Vector3* out, const Vector3& other) const;
    void Scale(float k);
};

struct Matrix4 {
    float m[16];  // element k is row k / 4, column k % 4
};

struct AxisBox {
    float min_x, min_y, min_z;
    float max_x, max_y, max_z;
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
