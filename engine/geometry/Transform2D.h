// The 3x3 row-vector matrix of 2D points: screen quads, the HUD and the ground
// plane (where x, y are the world's x and z). A point is (x, y, 1) * M, a
// direction (x, y, 0) * M. Row 0 is the image of the x axis, row 1 of the y
// axis, row 2 the translation; column 2 only matters for TransformVector3.
#pragma once

#include "engine/geometry/MathTypes.h"

struct Transform2D {
    // Zero until SetIdentity, so that an unset value is never garbage; the
    // type stays a plain aggregate.
    float m[3][3] = {};

    void SetIdentity();

    // Outputs may alias inputs.
    Vector2* TransformPoint(Vector2* out, const Vector2* in) const;
    Vector2* TransformDirection(Vector2* out, const Vector2* in) const;
    float* TransformVector3(float out[3], const float in[3]) const;

    // Translation in the matrix's own frame, applied before the existing
    // transform: row 2 += tx * row 0 + ty * row 1.
    void Translate(float tx, float ty);
    // Rotation by a radians (counter-clockwise from x to y) after the existing
    // transform; the translation row turns too.
    void Rotate(float a);
    // Scale after the existing transform: column 0 times sx, column 1 times sy.
    void Scale(float sx, float sy);
};
