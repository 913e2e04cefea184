#include "engine/geometry/ConvexHull2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

double Distance2(const Vector2& a, const Vector2& b) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

uint32_t ConvexHull2D(uint32_t count, const Vector2* points, uint32_t* outIndices) {
    if (count < 4) {
        for (uint32_t k = 0; k < count; ++k) outIndices[k] = k;
        return count;
    }
    for (uint32_t k = 0; k < count; ++k) {
        if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y)) return 0;
    }
    uint32_t pivot = 0;
    for (uint32_t k = 1; k < count; ++k) {
        const Vector2& p = points[k];
        const Vector2& best = points[pivot];
        if (p.y < best.y || (p.y == best.y && p.x < best.x)) pivot = k;
    }
    const Vector2& o = points[pivot];
    std::vector<uint32_t> order;
    for (uint32_t k = 0; k < count; ++k) {
        // Points on the pivot itself have no angle; the pivot stands for them.
        if (k != pivot && !(points[k].x == o.x && points[k].y == o.y)) order.push_back(k);
    }
    // By angle around the pivot; on equal angle the nearer first, and on equal
    // distance the earlier index first, so that the one kept below is the
    // farthest, and the later of equals.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        double c = Cross(o, points[a], points[b]);
        if (c != 0.0) return c > 0.0;
        return Distance2(o, points[a]) < Distance2(o, points[b]);
    });
    std::vector<uint32_t> kept;
    for (size_t k = 0; k < order.size(); ++k) {
        bool sameAngleFollows = k + 1 < order.size() && Cross(o, points[order[k]], points[order[k + 1]]) == 0.0;
        if (!sameAngleFollows) kept.push_back(order[k]);
    }
    std::vector<uint32_t> hull = {pivot};
    for (uint32_t index : kept) {
        while (hull.size() >= 2 && Cross(points[hull[hull.size() - 2]], points[hull.back()], points[index]) <= 0.0) {
            hull.pop_back();
        }
        hull.push_back(index);
    }
    std::copy(hull.begin(), hull.end(), outIndices);
    return uint32_t(hull.size());
}
