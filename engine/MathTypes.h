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
};

struct Matrix4 {
    float m[16];  // element k is row k / 4, column k % 4
};

struct AxisBox {
    float min_x, min_y, min_z;
    float max_x, max_y, max_z;
};

// a*x + b*y + c*z + d = 0
struct PlaneEquation {
    double a, b, c, d;
};
