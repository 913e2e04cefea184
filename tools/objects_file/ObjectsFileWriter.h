// Writes a whole level objects file from a description, in the file's
// order: the map objects, the sprite objects, the vehicle entries, and the
// extension (editor words, trigger zones, objectives, soldiers). Each kind of
// record has a writer of its own in this folder; a kind whose writer is not
// here yet is written as an empty list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ObjectsFileBytes.h"
#include "VehicleRecordWriter.h"

// One vehicle entry: the stored word and the entry's type, then the record.
struct VehicleEntryDescription {
    uint32_t storedWord = 0;
    std::optional<uint32_t> entryType;  // else the record's type
    VehicleRecordDescription vehicle;
};

struct ObjectsFileDescription {
    std::vector<VehicleEntryDescription> vehicles;
};

// Field names behind "mapObjects.", "sprites.", "vehicles." (the count) and
// "vehicle[i]." (the entry's "storedWord", "entryType" and the record's own
// names).
ObjectsFileBytes WriteObjectsFile(const ObjectsFileDescription& description);
