// The battlefield's bounding shapes and the tests on them, all pure functions
// in single precision: box against box, ground rectangle against rectangle,
// ray against box, point in rectangle, moving a box, a box's ground footprint,
// the sweep of a moving front edge and the exact triangle contact.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/geometry/MathTypes.h"
#include "engine/geometry/Transform2D.h"

struct OrientedBox {
    Vector3 centre;
    Vector3 axis[3];  // unit axes
    float half_size[3];

    // (point - centre) along the three axes.
    Vector3* ToLocal(Vector3* out, const Vector3* point) const;
    // ToLocal divided by the half sizes: every component lies in -1..1 inside
    // the box. A zero half size gives the IEEE result (infinity or NaN).
    Vector3* ToUnitCoordinates(Vector3* out, const Vector3* point) const;
    // Copies the centre, the three axes and the half sizes.
    void Assign(const OrientedBox& source);
};

// On the ground: x and z of the world. As a sweep query, the mover's rectangle
// covers the whole travel: U across it, V along it, half V half the travel.
struct OrientedRect {
    Vector2 centre;
    Vector2 u;  // unit axis
    Vector2 v;  // unit axis, (U.z, -U.x) when made by GetBoxGroundRect
    float half_u;
    float half_v;
};

// The level objects file reads a zone's box and rectangle field by field in
// exactly these orders.
static_assert(sizeof(OrientedBox) == 60, "OrientedBox is 15 floats");
static_assert(sizeof(OrientedRect) == 32, "OrientedRect is 8 floats");
static_assert(std::is_standard_layout_v<OrientedBox> && std::is_standard_layout_v<OrientedRect>);

// Separating-axis tests: 1 overlapping (touching included), 0 separated.
uint32_t OrientedBoxesOverlap(const OrientedBox* a, const OrientedBox* b);
uint32_t OrientedRectsOverlap(const OrientedRect* a, const OrientedRect* b);

// Slab test. On 1, *t is the entry in units of the direction, or the exit when
// the origin is inside (callers that pass a segment's delta compare it with 1).
// Assumes unit axes: scaled axes make the slabs too thin. A zero direction hits
// exactly when the origin is inside.
uint32_t RayHitsOrientedBox(float originX, float originY, float originZ,
                            float directionX, float directionY, float directionZ,
                            const OrientedBox* box, float* t);

// 1 when (x, z) lies strictly inside the rectangle; a point on an edge is out.
uint32_t PointInOrientedRect(float x, float z, const OrientedRect* r);

// Moves the box by m: centre as a point, axes as directions (not renormalised).
void TransformOrientedBox(OrientedBox* box, const Matrix4* m);

// The ground footprint of the box, with U the ground projection of its most
// horizontal axis.
void GetBoxGroundRect(OrientedRect* out, const OrientedBox* box);

// The fraction of the travel at which the mover's front edge first touches the
// obstacle; 1.0 or more means no contact. toTravelFrame maps a world ground
// point p to ((p - start) . U, (p - start) . V), with U across and V along the
// travel. Only the mover's half sizes are read. An obstacle whose lowest corner
// lies behind the start line blocks at once (0) when none of its other corners
// lies in the swept area.
float SweepRectAgainstRect(const OrientedRect* mover, const OrientedRect* obstacle,
                           const Transform2D* toTravelFrame);

// 1 when triangle pqr touches triangle abc, with *contact a point of the
// crossing in space; 0 otherwise, also for a degenerate abc.
uint32_t TestTriangleContact(Vector3 p, Vector3 q, Vector3 r, Vector3 a, Vector3 b, Vector3 c,
                             Vector3* contact);
