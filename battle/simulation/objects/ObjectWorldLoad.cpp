// Loading the level objects file: the map objects, the sprites, the vehicle
// entries, then (when the file goes on) the editor words, the trigger zones,
// the objectives and the level's infantry; and the second file's map
// objects and sprites into the alternate lists. The whole file is read into
// memory and walked by one checked cursor: a cut or malformed record ends
// the load at the last whole record, and nothing is read past the end.
#include <cstdio>
#include <vector>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/ObjectsFileSource.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/shell/FileHelpers.h"

namespace {

std::vector<uint8_t> ReadWholeStream(FILE* file) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

// The first stop of a load is the one reported back (the level start names
// its file); every stop is said on standard error.
void ReportStop(const ObjectsFileSource& source, const ObjectsFileCursor& file, ObjectsFileLoadReport& report) {
    const std::string stop = source.stoppedAt.empty() ? file.Reason() : source.stoppedAt + ": " + file.Reason();
    std::fprintf(stderr, "%s: reading stopped at %s\n", source.name.c_str(), stop.c_str());
    if (!report.stop.empty()) return;
    report.stop = stop;
    report.stoppedFile = source.name;
}

}  // namespace

int32_t ObjectWorld::Load(const char* objectsFile, const char* secondFile) {
    FILE* objects = objectsFile ? OpenDataFile(objectsFile, "rb") : nullptr;
    FILE* second = secondFile && *secondFile ? OpenDataFile(secondFile, "rb") : nullptr;
    const int32_t result = LoadStreams(objects, objectsFile, second, secondFile);
    if (objects) std::fclose(objects);
    if (second) std::fclose(second);
    return result;
}

int32_t ObjectWorld::LoadStreams(FILE* objects, const char* objectsName, FILE* second, const char* secondName) {
    ClearIdLinks();
    lastLoad = ObjectsFileLoadReport{};
    int32_t result = 0;
    if (objects) result = ReadObjectsFile(ReadWholeStream(objects), objectsName) ? 1 : -1;
    if (second && !ReadSecondFile(ReadWholeStream(second), secondName) && result == 1) result = -1;
    ResolveIdLinks();
    NormaliseIds();
    BuildGrid();
    return result;
}

bool ObjectWorld::ReadObjectsFile(const std::vector<uint8_t>& bytes, const char* name) {
    ObjectsFileCursor file(bytes.data(), bytes.size());
    ObjectsFileSource source;
    if (name) source.name = name;
    bool whole = mapObjects.Read(file, source) && sprites.Read(file, source) && vehicleEntries.Read(file, source);
    // A file that ends after the vehicles (or keeps less than a word after
    // them) is complete.
    if (whole && file.Remaining() >= 4) {
        file.ReadU32();  // not used
        for (uint32_t& word : TheObjectWorldState.editorWords) word = file.ReadU32();
        if (file.Failed()) source.Stop("the editor words");
        whole = !file.Failed();
        if (whole && !TheBattleEvents().ReadTriggerZones(file, source)) {
            source.Stop("the trigger zones");
            whole = false;
        }
        if (whole && !TheBattleEvents().ReadObjectives(file, source)) {
            source.Stop("the objectives");
            whole = false;
        }
        if (whole && !TheLevelSoldiers.Load(file, source)) {
            source.Stop("the infantry");
            whole = false;
        }
    }
    lastLoad.skipped += source.skipped;
    if (!whole) ReportStop(source, file, lastLoad);
    return whole;
}

bool ObjectWorld::ReadSecondFile(const std::vector<uint8_t>& bytes, const char* name) {
    ObjectsFileCursor file(bytes.data(), bytes.size());
    ObjectsFileSource source;
    if (name) source.name = name;
    const bool whole = alternateMapObjects.Read(file, source) && alternateSprites.Read(file, source);
    lastLoad.skipped += source.skipped;
    if (!whole) ReportStop(source, file, lastLoad);
    return whole;
}

void ObjectWorld::ResolveIdLinks() {
    // Only vehicles are ever linked: an id that a map object bears, or no
    // one, gives null.
    VehicleIdLinks.Resolve([this](PlacementId id) -> Vehicle* {
        VehicleEntry* entry = FindVehicleEntry(id);
        return entry ? entry->vehicle : nullptr;
    });
}
