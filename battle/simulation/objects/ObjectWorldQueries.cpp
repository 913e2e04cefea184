// The object world's geometric questions: picks, shot rays, the camera
// probe, the obstacle sweep, box contacts and the blast.
#include <cmath>
#include <limits>

#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/geometry/GeometryUtils.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/TerrainPolygon.h"

namespace {

// How far a probe keeps in front of what it meets: a vehicle, and the
// ground, the water and the map's borders.
constexpr float kProbeVehicleMargin = 20.0f;
constexpr float kProbeGroundMargin = 30.0f;

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The unit direction and the length of a segment's delta; false for a
// delta that has no direction.
bool UnitDirection(const Vector3& delta, Vector3& direction, float& length) {
    // The test is written as a negated "greater than" so that a NaN length is refused together
    // with zero. An infinite length is refused too, since dividing by it would not give a unit
    // vector.
    length = Length(delta);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    direction = {delta.x / length, delta.y / length, delta.z / length};
    return true;
}

// With a unit direction, t is a distance in world units, which is how the callers here use it.
Vector3 PointAlong(const Vector3& origin, const Vector3& direction, float t) {
    return {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t};
}

}  // namespace

// ---- Picks ----------------------------------------------------------------

MapObject* ObjectWorld::RayPickMapObject(Vector3 origin, Vector3 delta, float* t, uint32_t primaryOnly,
                                         int32_t classFilter) const {
    // With primaryOnly set while the alternate set is on, nothing can be picked: null comes back
    // and *t is left unwritten, so a caller must look at the pointer before it reads t.
    if (!primaryOnly) return ListInUse().PickBySegment(origin, delta, t, classFilter);
    if (TheObjectWorldState.alternateSet) return nullptr;
    return mapObjects.PickBySegment(origin, delta, t, classFilter);
}

VehicleEntry* ObjectWorld::RayPickVehicle(const Vector3& origin, const Vector3& delta, float* t) const {
    return vehicleEntries.PickBySegment(origin, delta, t);
}

// For sprites t is a fraction of delta, not a distance, and a miss writes 1.001 (see
// SpriteList::PickBySegment).
SpriteObject* ObjectWorld::RayPickSprite(const Vector3& origin, const Vector3& delta, float* t) const {
    return SpritesInUse().PickBySegment(origin, delta, t);
}

// ---- Shot rays ----------------------------------------------------------------

MapObject* ObjectWorld::RayTestMapObjects(Vector3 origin, Vector3 delta, Vector3* hitPoint,
                                          ModelNode** hitNode) const {
    Vector3 direction;
    float reach;
    // The lists are asked with a unit direction, so the t they give is compared directly with
    // reach, the segment's length.
    if (!UnitDirection(delta, direction, reach)) return nullptr;
    ModelNode* primaryNode = nullptr;
    ModelNode* alternateNode = nullptr;
    float primaryT, alternateT;
    // Both lists are tested whichever set is in use, unlike the picks, which follow alternateSet.
    MapObject* primary = mapObjects.RayTestNearest(origin, direction, &primaryNode, &primaryT, 0);
    MapObject* alternate = alternateMapObjects.RayTestNearest(origin, direction, &alternateNode, &alternateT, 0);
    MapObject* hit = primary;
    ModelNode* node = primaryNode;
    float t = primaryT;
    // At equal distances the alternate object wins. Its t, node and pointer are taken over
    // together so that they describe the same hit.
    if (alternate && (!primary || alternateT <= primaryT)) {
        hit = alternate;
        node = alternateNode;
        t = alternateT;
    }
    // The list test has no end point, so a hit past the segment is dropped here: with a delta 100
    // long, an object at 120 gives null. On a miss hitPoint and hitNode are left untouched.
    if (!hit || t > reach) return nullptr;
    if (hitPoint) *hitPoint = PointAlong(origin, direction, t);
    if (hitNode) *hitNode = node;
    return hit;
}

VehicleEntry* ObjectWorld::RayTestVehicles(const Vector3& origin, const Vector3& delta, Vector3* hitPoint,
                                           ModelNode** hitNode, const Vehicle* skip) const {
    Vector3 direction;
    float reach;
    if (!UnitDirection(delta, direction, reach)) return nullptr;
    ModelNode* node = nullptr;
    float t;
    VehicleEntry* hit = vehicleEntries.RayTestNearest(origin, direction, &node, &t, skip);
    // As for map objects, the nearest vehicle counts only if it lies within the segment; skip is
    // handed to the list's own test.
    if (!hit || t > reach) return nullptr;
    if (hitPoint) *hitPoint = PointAlong(origin, direction, t);
    if (hitNode) *hitNode = node;
    return hit;
}

// ---- The camera probe -----------------------------------------------------

float ObjectWorld::ProbeSegment(const Vehicle* skip, float upperBound, const Vector3& centre,
                                const Vector3& offset) const {
    // The probe runs from centre + offset through the centre to the mirrored point. With the
    // centre at 0 and an offset of 10 along z, it starts at z = 10 and has a delta of -20.
    const Vector3 start{centre.x + offset.x, centre.y + offset.y, centre.z + offset.z};
    const Vector3 delta{-2.0f * offset.x, -2.0f * offset.y, -2.0f * offset.z};
    Vector3 direction;
    float span;
    // A probe of no length meets nothing: as clear as the bound allows.
    if (!UnitDirection(delta, direction, span) || !IsFinite(start)) return std::fmin(1.0f, upperBound);
    // From here to the final scaling, best is a distance from start, and each obstacle can only
    // lower it.
    float best = span;

    // Objects in the way only turn see-through; they do not shorten it.
    ModelNode* ignored = nullptr;
    float t;
    // The last argument is 1 here and 0 for shot rays. The returned objects and t are dropped; t
    // is read again only after a vehicle hit.
    mapObjects.RayTestNearest(start, direction, &ignored, &t, 1);
    alternateMapObjects.RayTestNearest(start, direction, &ignored, &t, 1);

    if (vehicleEntries.RayTestNearest(start, direction, &ignored, &t, skip)) best = std::fmin(best, t - kProbeVehicleMargin);

    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    const bool ground = terrain && !terrain->IsEmpty();
    if (ground) {
        float hx, hy, hz;
        if (terrain->IntersectSegment(delta, start, &hx, &hy, &hz, nullptr, 1)) {
            // The terrain gives a point, not a distance, so its distance from start is worked out
            // before it is compared with best.
            const Vector3 along{hx - start.x, hy - start.y, hz - start.z};
            best = std::fmin(best, Length(along) - kProbeGroundMargin);
        }
        TerrainCutBounds(*terrain, &minX, &minZ, &maxX, &maxZ);
    }

    struct Plane {
        Vector3 point, normal;
    };
    const float waterY = static_cast<float>(TheLevel.seaLevel);
    // The borders are mirrored about the origin from the minimum corner: minX = -500 gives planes
    // at x = -500 and x = 500.
    const float borderX = std::fabs(minX), borderZ = std::fabs(minZ);
    const Plane planes[5] = {
        {{0.0f, waterY, 0.0f}, {0.0f, 1.0f, 0.0f}},   {{-borderX, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{borderX, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}, {{0.0f, 0.0f, -borderZ}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, borderZ}, {0.0f, 0.0f, -1.0f}},
    };
    // The water plane must stay first in the table: without terrain the bounds are all zero, and a
    // count of 1 leaves the four border planes out.
    const int planeCount = ground ? 5 : 1;
    for (int i = 0; i < planeCount; ++i) {
        const Plane& plane = planes[i];
        const double hit = IntersectRayPlane(start.x, start.y, start.z, direction.x, direction.y, direction.z,
                                             plane.point.x, plane.point.y, plane.point.z, plane.normal.x,
                                             plane.normal.y, plane.normal.z);
        // A plane at or behind the start, or a result that is not finite, does not shorten the
        // probe.
        if (hit > 0.0 && std::isfinite(hit)) best = std::fmin(best, static_cast<float>(hit) - kProbeGroundMargin);
    }

    // Half the span is the offset's length, so a clear probe gives 1, an obstacle at the centre 0
    // and one at the start -1. With an offset 100 long, a vehicle hit at 170 leaves best at 150
    // and gives 0.5.
    float result = best / (0.5f * span) - 1.0f;
    // The negated comparison also turns NaN into -1. The upper bound is applied last, so it holds
    // even when it is below -1.
    if (!(result >= -1.0f)) result = -1.0f;
    if (result > upperBound) result = upperBound;
    return result;
}

// ---- The obstacle sweep ---------------------------------------------------

float ObjectWorld::SweepAhead(float x, float z, float dirX, float dirZ, float width, float length,
                              const Vehicle* moving) const {
    // Cleared before the early returns, so that a sweep that ends at once does not leave the
    // vehicle of an earlier call behind.
    TheObjectWorldState.blockingVehicle = nullptr;
    const float dirLength = std::sqrt(dirX * dirX + dirZ * dirZ);
    if (!(dirLength > 0.0f) || !std::isfinite(dirLength)) return 0.0f;
    OrientedRect mover{};
    // v points ahead and u across. The centre lies half the length ahead, so the rectangle begins
    // at (x, z): from (0, 0) with direction (0, 2) and length 40, v is (0, 1) and the centre (0,
    // 20).
    mover.v = {dirX / dirLength, dirZ / dirLength};
    mover.u = {-mover.v.y, mover.v.x};
    mover.centre = {x + mover.v.x * length * 0.5f, z + mover.v.y * length * 0.5f};
    mover.half_u = width * 0.5f;
    mover.half_v = length * 0.5f;

    GridCellRange range;
    if (!CellRangeOfRect(mover, range)) return 0.0f;
    // Starting at 1 means that only a fraction below 1 counts as an obstacle.
    float smallest = 1.0f;
    for (uint32_t row = range.z0; row <= range.z1; ++row) {
        for (uint32_t column = range.x0; column <= range.x1; ++column) {
            const size_t cell = size_t(row) * columns_ + column;
            for (MapObject* object : objectGrid[cell].objects) {
                float fraction;
                // The comparison is strict, so on a tie the first one found stays. A nearer map
                // object clears the blocking vehicle, which must belong to the smallest fraction
                // or be null.
                if (object->SweepTest(mover, moving, &fraction) && fraction < smallest) {
                    smallest = fraction;
                    TheObjectWorldState.blockingVehicle = nullptr;
                }
            }
            Vehicle* blocking = nullptr;
            // Within a cell the vehicles come after the map objects, so a vehicle at the same
            // fraction as an object is not reported as blocking.
            const float fraction = vehicleCells[cell].SweepNearest(mover, moving, &blocking);
            if (fraction < smallest) {
                smallest = fraction;
                TheObjectWorldState.blockingVehicle = blocking;
            }
        }
    }
    // The result grows as the obstacle gets nearer: 0 is a clear way, and a smallest fraction of
    // 0.25 gives 0.75.
    return 1.0f - smallest;
}

// ---- Box contacts ---------------------------------------------------------

ContactRecord* ObjectWorld::FindContact(const OrientedBox& box, Vehicle* vehicle) const {
    // Vehicles are tested before the grid, so they are found even when the box covers no cell. The
    // search ends at the first contact in list or cell order, which need not be the nearest or
    // deepest.
    if (ContactRecord* contact = vehicleEntries.FirstContact(box, vehicle)) return contact;
    GridCellRange range;
    if (!CellRangeOfBox(box, range)) return nullptr;
    for (uint32_t row = range.z0; row <= range.z1; ++row) {
        for (uint32_t column = range.x0; column <= range.x1; ++column) {
            for (MapObject* object : objectGrid[size_t(row) * columns_ + column].objects) {
                if (ContactRecord* contact = object->CollideWithVehicle(box, vehicle)) return contact;
            }
        }
    }
    return nullptr;
}

// ---- The blast ------------------------------------------------------------

void ObjectWorld::ApplyBlast(const Vector3& centre, float radiusSquared, float amount, float delayScale,
                             int32_t kind) const {
    // A blast that would heal, divide by zero or carry NaN into the damage
    // does nothing; neither does a machine-gun blast.
    if (!(amount > 0.0f) || !std::isfinite(amount)) return;
    if (!(radiusSquared > 0.0f) || !std::isfinite(radiusSquared)) return;
    if (!IsFinite(centre) || !std::isfinite(delayScale) || kind == 4) return;
    // One set of arguments serves all three lists, and both map object lists take the blast
    // whichever set is in use.
    const BlastArguments blast{centre, radiusSquared, amount, delayScale, kind};
    mapObjects.ApplyBlast(blast);
    alternateMapObjects.ApplyBlast(blast);
    vehicleEntries.ApplyBlast(blast);
}
