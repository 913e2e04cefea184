/*
 * Sets a row of map objects along a ground line, each at a height that keeps its whole 1600-unit
 * stretch rooted in uneven terrain. PlaceTreeLine turns the two end points into a unit direction
 * and steps along it, asking LowestGround for the height of each stretch before adding the object
 * to the world.
 */
#include "battle/simulation/objects/TreeLine.h"

#include <algorithm>
#include <cmath>

#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/terrain/TerrainCore.h"

namespace {

// The lowest ground under the samples from s to s + 1600 that lie on the
// terrain, less the sink; the off-terrain height when none does.
float LowestGround(const Vector3& first, float ux, float uz, float s) {
    const TerrainCore* terrain = BattleTerrain;
    if (!terrain || terrain->IsEmpty()) return kTreeLineOffTerrain;
    const float minX = std::min(terrain->bounds[0], terrain->bounds[3]);
    const float maxX = std::max(terrain->bounds[0], terrain->bounds[3]);
    const float minZ = std::min(terrain->bounds[2], terrain->bounds[5]);
    const float maxZ = std::max(terrain->bounds[2], terrain->bounds[5]);
    bool found = false;
    double lowest = 0.0;
    // 1600 / 20 gives 80 steps, so with both ends included 81 points are read, and the last is the
    // first point of the next object's stretch.
    const int32_t samples = static_cast<int32_t>(kTreeLineSpacing / kTreeLineSampleStep);
    for (int32_t i = 0; i <= samples; ++i) {
        const float along = s + kTreeLineSampleStep * static_cast<float>(i);
        const float x = first.x + ux * along;
        const float z = first.z + uz * along;
        if (!(x >= minX && x <= maxX && z >= minZ && z <= maxZ)) continue;
        const double height = terrain->GetHeight(x, z, nullptr);
        if (!found || height < lowest) lowest = height;
        found = true;
    }
    return found ? static_cast<float>(lowest) - kTreeLineSink : kTreeLineOffTerrain;
}

}  // namespace

uint32_t PlaceTreeLine(const Vector3& first, const Vector3& second) {
    ObjectWorld* world = TheObjectWorld;
    if (!world) return 0;
    const float dx = second.x - first.x;
    const float dz = second.z - first.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Written so that a NaN length is refused along with zero; an infinite one would keep the loop
    // below from ending.
    if (!(length > 0.0f) || !std::isfinite(length)) return 0;
    const float ux = dx / length;
    const float uz = dz / length;
    uint32_t planted = 0;
    // The end itself plants nothing: a length of 3200 gives objects at 0 and 1600, a length of
    // 1000 just one.
    for (float s = 0.0f; s < length; s += kTreeLineSpacing) {
        const float height = LowestGround(first, ux, uz, s);
        if (world->AddMapObject(kTreeLineObjectId, first.x + ux * s, height, first.z + uz * s, uz, -ux)) ++planted;
    }
    return planted;
}
