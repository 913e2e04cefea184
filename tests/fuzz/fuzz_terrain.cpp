// A terrain core built from the input's descriptor, heightmap and kernel,
// then the queries the game asks every frame, with points, segments and
// length factors taken from the rest of the input, and ground triangles cut
// along the grid.
#include <cstdint>

#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"
#include "terrain_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    terrain_fuzz::Reader in{data, size};
    terrain_fuzz::Input input = terrain_fuzz::ReadHeader(in);
    TerrainCore core;
    core.Build(input.pixels.data(), input.width, input.height, input.width, input.descriptor);
    for (int query = 0; query < 64 && in.More(); ++query) {
        Vector3 start = {in.Float(), in.Float(), in.Float()};
        Vector3 delta = {in.Float(), in.Float(), in.Float()};
        int32_t factor = int8_t(in.Byte()) % 4;
        float corners[12];
        core.GetCellCorners(start.x, start.z, corners);
        PlaneEquation plane;
        core.GetHeight(start.x, start.z, &plane);
        float x, y, z;
        core.IntersectSegment(delta, start, &x, &y, &z, nullptr, factor);
        // The segment's ends and one more point as a ground triangle.
        TerrainPolygon polygon(&core);
        polygon.InitCorners({start.x, start.z, 0, 0}, {start.x + delta.x, start.z + delta.z, 1, 0},
                            {start.x + delta.y, start.z - delta.x, 0, 1});
        float minX, minZ, maxX, maxZ;
        TerrainCutBounds(core, &minX, &minZ, &maxX, &maxZ);
        polygon.CutOnTerrain(minX, minZ, maxX, maxZ, float(core.cell_size), 2.0f,
                             [](const TerrainPieceVertex*, uint32_t count) {
                                 if (count < 3 || count > TerrainRing::kMaxCorners) __builtin_trap();
                             });
    }
    return 0;
}
