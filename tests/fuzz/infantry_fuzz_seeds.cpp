// infantry_fuzz_seeds FOLDER: writes the seed inputs of fuzz_infantry_block:
// infantry blocks in both forms, routes of 0 to 5 waypoints, soldiers in
// each animation and each state, and hostile forms (counts written over,
// records cut short).
#include <string>
#include <vector>

#include "SoldierRecordWriter.h"
#include "fuzz_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Forty consecutive values of i reach all 13 states and all 34 animations. The moduli differ, so
// the optional parts mix: i = 31 has both a hit (31 % 7 = 3) and a lift (31 % 9 = 4).
SoldierDescription Walker(int32_t i) {
    SoldierDescription s;
    s.state = i % 13;
    s.animation = i % 34;
    s.frame = (i * 7) % 150;
    s.reverse = static_cast<uint8_t>(i % 2);
    s.speed = 100.0f;
    s.position = {float(i) * 40.0f - 400.0f, 80.0f, float(i % 5) * -60.0f};
    s.target = {0.0f, 0.0f, -1000.0f};
    s.hit = i % 7 == 3 ? 3 : 0;
    s.lift = i % 9 == 4 ? 5.0f : 0.0f;
    s.slide = {i % 9 == 4 ? 5.0f : 0.0f, 0.0f, 0.0f};
    // i % 6 waypoints, so soldier 4 has four; the cut at soldier[4].path[1].z in main depends on
    // that.
    for (int32_t k = 0; k < i % 6; ++k) s.path.push_back({float(k) * 200.0f - 500.0f, float(k % 2) * -300.0f});
    s.loops = i % 2;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<Bytes> seeds;
    InfantryDescription current;
    for (int32_t i = 0; i < 40; ++i) current.soldiers.push_back(Walker(i));
    const ObjectsFileBytes image = WriteInfantryBlock(current);
    seeds.push_back(image.bytes);
    InfantryDescription old = current;
    old.oldForm = true;
    seeds.push_back(WriteInfantryBlock(old).bytes);
    seeds.push_back(WriteInfantryBlock(InfantryDescription{}).bytes);
    for (const char* field : {"infantry.count", "soldier[3].path.count", "soldier[0].animation", "soldier[5].frame"}) {
        ObjectsFileBytes hostile = image;
        // 0x7FFFFFF0 stays positive when read as signed, yet multiplying it by a record size
        // overflows 32 bits. Each seed starts from a fresh copy, so only one field is wrong at a
        // time.
        hostile.OverwriteU32(hostile.Offset(field), 0x7FFFFFF0u);
        seeds.push_back(hostile.bytes);
    }
    for (const char* field : {"soldier[2].reverse", "soldier[4].path[1].z", "soldier[7].trailing"}) {
        Bytes cut = image.bytes;
        // Keeps the first byte of the named field, so a wider field ends partway through instead
        // of on a boundary.
        cut.resize(image.Offset(field) + 1);
        seeds.push_back(cut);
    }
    return fuzz_files::WriteSeeds(argv[1], "seed_", seeds) ? 0 : 1;
}
