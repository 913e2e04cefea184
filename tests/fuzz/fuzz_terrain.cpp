// A terrain core built from the input's descriptor, heightmap and kernel,
// then the queries the game asks every frame, with points, segments and
// length factors taken from the rest of the input.
#include <cstdint>

#include "engine/TerrainCore.h"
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
    }
    return 0;
}
