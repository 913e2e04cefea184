// Stateless geometry shared by the terrain, collision, decal and billboard code:
// the three-planes solver of the terrain ray cast, 2D segment crossing, line
// projection and ray-plane intersection. Vector3d and PlaneEquation live in
// MathTypes.h; OrientedBox::ToLocal and ToUnitCoordinates in Collision.h.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

// A 2D point in double precision, for the terrain walk.
struct Vector2d {
    double x;
    double y;
};

struct PlaneSet {
    uint32_t count;  // the solver accepts only 3
    PlaneEquation rows[3];
};

// Solves rows[i].(a, b, c) . out = r_i by Gaussian elimination with partial
// pivoting. Returns 1 and writes out, or 0 without touching out when count is
// not 3, a pivot is 0 or not finite, or the solution is not finite.
uint32_t SolvePlanes(const PlaneSet* planes, Vector3d* out, double r1, double r2, double r3);

// Where the ray r->s (from r, no upper bound) crosses the segment p->q (both
// ends included): the parameter t along p->q, or -infinity when they are
// parallel, t lies outside 0..1 or the crossing is behind r. u receives the
// parameter along r->s whenever the lines are not parallel (-infinity when
// they are), even when the result is -infinity. u may be null.
double IntersectSegments2D(Vector2 p, Vector2 q, Vector2 r, Vector2 s, float* u);
double IntersectSegments2D(Vector2d p, Vector2d q, Vector2d r, Vector2d s, double* u);

// ((point - origin) . direction) / |direction|^2, in double precision; exactly 0
// for a zero direction.
double ProjectOnLine2D(float originX, float originZ, float directionX, float directionZ,
                       float pointX, float pointZ);
double ProjectOnLine(float originX, float originY, float originZ,
                     float directionX, float directionY, float directionZ,
                     float pointX, float pointY, float pointZ);

// t of origin + t * direction on the plane through the point with the given
// normal; t may be negative. -infinity when |n . direction| < 1e-6.
double IntersectRayPlane(float originX, float originY, float originZ,
                         float directionX, float directionY, float directionZ,
                         float pointX, float pointY, float pointZ,
                         float normalX, float normalY, float normalZ);
