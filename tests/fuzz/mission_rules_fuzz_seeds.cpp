// mission_rules_fuzz_seeds FOLDER: writes the seed inputs of
// fuzz_mission_rules, items 5 to 7 of an objects file: the sample levels'
// zones and objectives read from their sources, zones with each optional
// part, objectives of each kind and the older layout, and hostile forms of
// them (counts written over, cuts at fields).
#include <filesystem>
#include <string>
#include <vector>

#include "LevelObjectsSource.h"
#include "ObjectsFileWriter.h"
#include "fuzz_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The three blocks carry no order of their own here, so they must be appended as zones,
// objectives, infantry. The infantry block is present but empty.
ObjectsFileBytes Rules(const std::vector<TriggerZoneDescription>& zones, const ObjectivesDescription& objectives) {
    ObjectsFileBytes out;
    out.Append(WriteTriggerZoneBlock(zones), "");
    out.Append(WriteObjectivesBlock(objectives), "");
    out.Append(WriteInfantryBlock(InfantryDescription{}), "");
    return out;
}

ObjectsFileBytes Fixtures() {
    std::vector<TriggerZoneDescription> zones(5);
    for (size_t i = 0; i < zones.size(); ++i) {
        zones[i].placementId = int32_t(200 + i);
        zones[i].rect = {float(i) * 100.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 300.0f, 200.0f};
        zones[i].kind = uint32_t(i);
    }
    // Zone 0 has three activations with an all-zero one in the middle. Zone 1 has spawn points and
    // an object, zone 2 an object alone, and zones 3 and 4 no optional part.
    zones[0].activations = std::vector<ActivationDescription>{{1, 50, 0}, {0, 0, 0}, {1, 77, 0}};
    zones[1].spawnPoints = std::array<float, 4>{10, 20, 30, 40};
    zones[1].spawnObject = 100;
    zones[2].spawnObject = 110;
    ObjectivesDescription objectives;
    // 200, 201 and 204 are placement ids of zones above, 100 and 110 their spawn objects, and 50
    // appears in an activation; 0, 999 and -1 match none of these.
    const int32_t targets[] = {100, 50, 200, 201, 0, 110, 999, -1, 204};
    for (size_t i = 0; i < std::size(targets); ++i) {
        ObjectiveDescription o;
        // Groups cycle by 3 and kinds by 4, so the nine objectives all have different pairs;
        // objective 8 is group 2, kind 0, target 204.
        o.group = int32_t(i % 3);
        o.kind = uint32_t(i % 4);
        o.target = targets[i];
        objectives.objectives.push_back(o);
    }
    return Rules(zones, objectives);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<Bytes> seeds;
    const ObjectsFileBytes image = Fixtures();
    seeds.push_back(image.bytes);
    ObjectivesDescription old;
    old.oldLayout = true;
    old.oldWords = {5, 6, 7, 8, 9};
    seeds.push_back(Rules({}, old).bytes);
    // These names must exist in the Fixtures image: zone[0].activations.count, for one, depends on
    // zone 0 having activations.
    for (const char* field : {"zones.count", "zone[0].activations.count", "objectives.count", "objectives.marker",
                              "objective[2].kind", "objective[3].group", "zone[1].rect[0]", "zone[3].flags"}) {
        // As f32 the first value is a NaN and the last is infinity, which matters for
        // zone[1].rect[0]. As a count, 5 exceeds zone 0's three activations; as an objective kind
        // it lies past the 0 to 3 used above.
        for (uint32_t value : {0xFFFFFFFFu, 5u, 0x7F800000u}) {
            ObjectsFileBytes hostile = image;
            hostile.OverwriteU32(hostile.Offset(field), value);
            seeds.push_back(hostile.bytes);
        }
    }
    // Soldiers with routes after empty zones and objectives, in both forms.
    for (bool oldForm : {false, true}) {
        InfantryDescription infantry;
        infantry.oldForm = oldForm;
        for (int32_t i = 0; i < 4; ++i) {
            SoldierDescription s;
            // Gives states 0, 1, 2 and 11, with animations 0, 9, 18 and 27 and routes of 0 to 3
            // waypoints.
            s.state = i == 3 ? 11 : i;
            s.animation = i * 9;
            s.position = {float(i) * 150.0f, 400.0f, -200.0f};
            for (int32_t k = 0; k < i; ++k) s.path.push_back({float(k) * 300.0f, 100.0f});
            s.loops = i % 2;
            infantry.soldiers.push_back(s);
        }
        ObjectsFileBytes out;
        out.Append(WriteTriggerZoneBlock({}), "");
        out.Append(WriteObjectivesBlock(ObjectivesDescription{}), "");
        out.Append(WriteInfantryBlock(infantry), "");
        seeds.push_back(out.bytes);
    }
    for (size_t i = 0; i < image.fields.size(); i += 7)
        seeds.push_back(Bytes(image.bytes.begin(), image.bytes.begin() + long(image.fields[i].offset)));
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(KORVALE_SEED_SOURCES "/levels", error)) {
        if (item.path().extension() != ".kfg") continue;
        // Declared inside the loop so that nothing from one level carries into the next.
        ObjectsFileDescription d;
        std::string why;
        // Zones and objectives live in the extension, so a source that fails to read or has none
        // is skipped before the extension is dereferenced.
        if (!level_objects::ReadLevelSource(item.path().string(), {}, &d, &why) || !d.extension) continue;
        seeds.push_back(Rules(d.extension->zones, d.extension->objectives).bytes);
    }
    return fuzz_files::WriteSeeds(argv[1], "seed", seeds) ? 0 : 1;
}
