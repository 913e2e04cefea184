// level_objects_fuzz_seeds FOLDER: writes the seed inputs of
// fuzz_level_objects: writer-made objects files with every record kind and
// every vehicle flag combination, hostile forms of them (counts written
// over, cuts at fields), and the sample levels' objects files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ObjectsFileWriter.h"
#include "fuzz_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each bit of flags adds one optional part independently: 5 gives a long state and AI skills, but
// no AI search or sight class.
VehicleEntryDescription Entry(uint32_t type, int32_t placement, float x, uint32_t flags) {
    VehicleEntryDescription e;
    e.vehicle.type = type;
    e.vehicle.placementId = placement;
    e.vehicle.x = x;
    e.vehicle.y = 400;
    e.vehicle.z = 300;
    if (flags & 1) {
        LongStateDescription block;
        block.patrolRoute = {{100, 200}, {300, 400}};
        block.path = {{10, 20}};
        // The caller numbers vehicles flags + 1, so this names the next vehicle in the list: flags
        // 1 is placement 2 and links to 3.
        block.linkedVehicle = placement + 1;
        block.partner = 2;  // a map object's id
        block.messages = {{1.0f, 2, 10, 20}};
        block.leftDust = {1};
        block.exhausts = {3, 4};
        e.vehicle.longState = block;
    }
    if (flags & 2) e.vehicle.aiSearch = AISearchDescription{};
    if (flags & 4) e.vehicle.aiSkills = AISkillsDescription{};
    if (flags & 8) e.vehicle.sightClass = 3;
    return e;
}

ObjectsFileDescription EveryRecordKind() {
    static const uint32_t kClassSizes[] = {28, 39, 46, 55, 7, 9};
    ObjectsFileDescription d;
    // A step of 5 through the class sizes gives 6, 8, 10, 11, 2 and 2 objects, 39 in all.
    for (uint32_t cls = 1; cls <= 6; ++cls)
        for (uint32_t index = 0; index < kClassSizes[cls - 1]; index += 5) {
            MapObjectDescription o;
            // Class in the high half, index in the low: class 2, index 5 is 0x20005. Placement ids
            // are 100 per class plus the index; they stay unique because each class size is below
            // 100, and clear of the vehicles' 1 to 16.
            o.objectId = cls << 16 | index;
            o.placementId = int32_t(cls * 100 + index);
            o.x = -1800.0f + float(index) * 70.0f;
            o.z = -1800.0f + float(cls) * 500.0f;
            o.heading = float(index) * 0.3f;
            d.mapObjects.push_back(o);
        }
    for (uint32_t cell = 0; cell < 32; cell += 3) {
        SpriteDescription s;
        s.cell = cell;
        s.x = float(cell) * 100.0f - 1600.0f;
        s.z = 700;
        s.extra = cell % 2;
        // Among the cells 0, 3, 6 to 30 this holds for 9 and 21 only.
        s.flags = cell % 4 == 1;
        s.heading = 0.7f;
        d.sprites.push_back(s);
    }
    const uint32_t types[] = {0, 3, 8, 34};
    // All 16 flag combinations. The type follows the two low bits, so type 34 always comes with
    // both a long state and an AI search.
    for (uint32_t flags = 0; flags < 16; ++flags)
        d.vehicles.push_back(Entry(types[flags % 4], int32_t(flags + 1), float(flags) * 200.0f - 1600.0f, flags));
    d.extension = ObjectsFileExtension{};
    d.extension->editorWords = {1, 2, 3, 4};
    return d;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<Bytes> seeds;
    const ObjectsFileDescription full = EveryRecordKind();
    const ObjectsFileBytes image = WriteObjectsFile(full);
    seeds.push_back(image.bytes);
    seeds.push_back(WriteSecondObjectsFile(full).bytes);
    ObjectsFileDescription shortForm = full;
    // Without the extension the file ends after the earlier records, here followed by two stray
    // bytes.
    shortForm.extension.reset();
    shortForm.trailing = {1, 2};
    seeds.push_back(WriteObjectsFile(shortForm).bytes);
    for (const char* field : {"mapObjects.count", "sprites.count", "vehicles.count", "zones.count",
                              "vehicle[1].long.patrolRoute.count", "vehicle[3].entryType", "mapObject[2].objectId"}) {
        // 0xFFFFFFFF reads as -1 when signed; 45 is just above the 39 map objects written, and
        // 1000 is far above every record count here.
        for (uint32_t value : {0xFFFFFFFFu, 45u, 1000u}) {
            ObjectsFileBytes hostile = image;
            // A field name that the image lacks throws and is skipped, so no unchanged copy is
            // added as a seed.
            try {
                hostile.OverwriteU32(hostile.Offset(field), value);
            } catch (const std::out_of_range&) {
                continue;
            }
            seeds.push_back(hostile.bytes);
        }
    }
    // Ends the file right before every 23rd field, so a reader runs out of bytes exactly where
    // that field should start.
    for (size_t i = 0; i < image.fields.size(); i += 23)
        seeds.push_back(Bytes(image.bytes.begin(), image.bytes.begin() + static_cast<long>(image.fields[i].offset)));
    std::error_code error;
    // If the folder cannot be opened the loop has no items, and the written seeds still go out.
    for (const auto& item : std::filesystem::directory_iterator(KORVALE_GAME_DATA, error))
        if (item.path().extension() == ".dat") seeds.push_back(ReadFile(item.path()));
    return fuzz_files::WriteSeeds(argv[1], "seed", seeds) ? 0 : 1;
}
