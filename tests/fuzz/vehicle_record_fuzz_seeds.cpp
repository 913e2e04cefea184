// vehicle_record_fuzz_seeds FOLDER: writes the seed inputs of
// fuzz_vehicle_record, each behind its mode byte: vehicle records of every
// flag combination with routes, messages and emitter references, and
// hostile forms of them (counts written over, cuts at fields); the sample
// set's models; and the project's physics files.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Model3dbWriter.h"
#include "VehicleRecordWriter.h"
#include "VehicleSet.h"
#include "fuzz_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The mode byte goes first and the body follows unchanged. The calls below pass 0 for vehicle
// records, 1 for models and 2 for the physics texts.
Bytes WithMode(uint8_t mode, const Bytes& body) {
    Bytes bytes{mode};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The bits of flags pick the optional parts: 1 the long state, 2 the AI search, 4 the AI skills, 8
// the sight class. Flags 5, for example, sets the long state and the skills and leaves the other
// two at their defaults.
VehicleRecordDescription Record(uint32_t flags, uint32_t type) {
    VehicleRecordDescription d;
    d.type = type;
    d.placementId = 5;
    d.heading = 1.0f;
    d.x = 700;
    d.z = 900;
    if (flags & 1) {
        LongStateDescription block;
        block.patrolRoute = {{100, 200}, {300, 400}, {500, 600}};
        block.currentWaypoint = 1;
        block.path = {{10, 20}};
        block.linkedVehicle = 3;
        block.partner = 4;
        block.controllerState = 5;
        block.messages = {{1.0f, 2, 10, 20}, {0.5f, 9, 30, 40}};
        block.leftDust = {1, 2};
        block.rightDust = {0xFFFFFFFF};
        block.exhausts = {3, 4, 5};
        d.longState = block;
    }
    if (flags & 2) d.aiSearch = AISearchDescription{};
    if (flags & 4) d.aiSkills = AISkillsDescription{};
    if (flags & 8) d.sightClass = 3;
    return d;
}

// A file that can't be opened gives an empty string, not an error, so main still writes the
// physics seeds, only without that text.
std::string ReadText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<Bytes> seeds;
    // The values 0 to 15 cover each combination of the four bits. Odd flags, the ones with a long
    // state, get type 3 and even ones type 0.
    for (uint32_t flags = 0; flags < 16; ++flags)
        seeds.push_back(WithMode(0, WriteVehicleRecord(Record(flags, flags % 2 ? 3 : 0)).bytes));
    // Flags 15 sets all four parts, so the long-state fields looked up by name below have a block
    // to be found in. A long state with type 0 is a pairing that the loop above doesn't write.
    const ObjectsFileBytes full = WriteVehicleRecord(Record(15, 0));
    for (const char* field : {"type", "long.patrolRoute.count", "long.path.count", "long.controller.count",
                              "long.controller.state", "long.initialState", "long.leftDust.count", "flags"}) {
        for (uint32_t value : {0xFFFFFFFFu, 24u, 1000u}) {
            // A fresh copy for each value keeps the damage to one field per seed.
            ObjectsFileBytes hostile = full;
            hostile.OverwriteU32(hostile.Offset(field), value);
            seeds.push_back(WithMode(0, hostile.bytes));
        }
    }
    // Cuts the full record just before fields 0, 9, 18 and so on, so the data ends at a field
    // boundary.
    for (size_t i = 0; i < full.fields.size(); i += 9)
        seeds.push_back(WithMode(0, Bytes(full.bytes.begin(), full.bytes.begin() + static_cast<long>(full.fields[i].offset))));
    for (uint32_t type : {0u, 6u, 34u, 40u}) {
        seeds.push_back(WithMode(1, WriteModel3db(vehicle_set::MakeDetailedModel(type)).bytes));
        seeds.push_back(WithMode(1, WriteModel3db(vehicle_set::MakeWreckModel(type)).bytes));
    }
    seeds.push_back(WithMode(1, WriteModel3db(vehicle_set::MakeLowDetailModel(3)).bytes));
    const std::string kfg = ReadText(KORVALE_SEED_DATA "/miscelanea/fisica.kfg");
    const std::string ini = ReadText(KORVALE_SEED_DATA "/miscelanea/fisica2.kfg");
    Bytes physics(kfg.begin(), kfg.end());
    // The zero byte marks where the first text ends and the second begins.
    physics.push_back(0);
    physics.insert(physics.end(), ini.begin(), ini.end());
    seeds.push_back(WithMode(2, physics));
    // Half of the first text: the cut falls ahead of the separator, so this seed lacks the second
    // text too.
    seeds.push_back(WithMode(2, Bytes(physics.begin(), physics.begin() + static_cast<long>(kfg.size() / 2))));
    return fuzz_files::WriteSeeds(argv[1], "seed", seeds) ? 0 : 1;
}
