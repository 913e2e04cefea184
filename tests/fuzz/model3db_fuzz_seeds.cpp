// model3db_fuzz_seeds FOLDER: writes the seed inputs of fuzz_model3db: valid
// models of every shape the writer makes (kind-1 groups, slots, transform
// nodes, a generated multi-node model) and hostile forms of them: raw
// counts and indices written over the real ones, and files cut short.
#include <string>
#include <vector>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"
#include "fuzz_files.h"

namespace {

Model3dbDescription Vehicle() {
    Model3dbDescription d;
    d.materials = {MakePlainMaterial("cadenaizq01"), MakePlainMaterial("hull")};
    d.materials[1].slots = {{0, 1.0f, ""}, {1, 0.5f, "BASE.TGA"}, {6, 1.0f, "ALPHA.TGA"}};
    d.root.name = "Root";
    Model3dbNode turret = MakeBoxNode("torreta", {-10, 0, -10}, {10, 8, 10}, 1);
    turret.groups[0].kind = 1;
    turret.children.push_back(MakeCylinderNode("canyon", {0, 4, 20}, 2, 1.5f, 30, 6));
    d.root.children = {MakeBoxNode("base", {-20, -5, -30}, {20, 5, 30}), turret,
                       MakeQuadNode("shadow", {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0})};
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<std::vector<uint8_t>> seeds;
    Model3dbImage vehicle = WriteModel3db(Vehicle());
    seeds.push_back(vehicle.bytes);
    seeds.push_back(WriteModel3db(MakeMultiNodeModel(300, 6, 2)).bytes);
    const char* fields[] = {"material_count", "material[1].slot_mask", "node[1].position_count",
                            "node[1].corner_count", "node[1].triangle_count", "node[1].group[0].triangle_count",
                            "node[2].corner[3].position", "node[2].group[0].material", "node[2].group[0].kind",
                            "node[0].child_count", "node[3].child_count"};
    const uint32_t values[] = {0xFFFFFFFFu, 70000, 2, 0};
    for (const char* field : fields) {
        for (uint32_t value : values) {
            std::vector<uint8_t> bytes = vehicle.bytes;
            PutModel3dbU32(bytes, vehicle.Offset(field), value);
            seeds.push_back(bytes);
        }
    }
    for (size_t cut : {size_t{7}, vehicle.bytes.size() / 3, vehicle.bytes.size() - 1})
        seeds.push_back(std::vector<uint8_t>(vehicle.bytes.begin(), vehicle.bytes.begin() + cut));
    return fuzz_files::WriteSeeds(argv[1], "seed", seeds, ".3db") ? 0 : 1;
}
