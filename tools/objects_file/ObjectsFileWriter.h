// Writes a whole level objects file from a description, in the file's
// order: the map objects, the sprite objects, the vehicle entries, then,
// when the description has it, the extension (an unused word, the four
// editor words, the trigger zones, the objectives and the infantry), and
// any trailing bytes. Each kind of record has a writer of its own in this
// folder. The second objects file holds the first two items only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MapObjectRecordWriter.h"
#include "ObjectiveRecordWriter.h"
#include "ObjectsFileBytes.h"
#include "SoldierRecordWriter.h"
#include "TriggerZoneRecordWriter.h"
#include "VehicleRecordWriter.h"

// One vehicle entry: the stored word and the entry's type, then the record.
struct VehicleEntryDescription {
    uint32_t storedWord = 0;
    std::optional<uint32_t> entryType;  // else the record's type
    VehicleRecordDescription vehicle;
};

// Items 4 to 7. The defaults are empty blocks.
struct ObjectsFileExtension {
    uint32_t unused = 0;
    std::array<uint32_t, 4> editorWords{};
    std::vector<TriggerZoneDescription> zones;
    ObjectivesDescription objectives;
    InfantryDescription infantry;
};

struct ObjectsFileDescription {
    std::vector<MapObjectDescription> mapObjects;
    std::vector<SpriteDescription> sprites;
    std::vector<VehicleEntryDescription> vehicles;
    std::optional<ObjectsFileExtension> extension;  // none: the file ends after the vehicles
    std::vector<uint8_t> trailing;
};

// Field names: "mapObjects.count" and "mapObject[i].<field>",
// "sprites.count" and "sprite[i].<field>", "vehicles.count" and
// "vehicle[i]." with the entry's "storedWord", "entryType" and the record's
// own names; then "editor.unused", "editor.word[k]", the names of the zone,
// objective and infantry writers, and "trailing[k]".
ObjectsFileBytes WriteObjectsFile(const ObjectsFileDescription& description);
// Items 1 and 2 of the description, with the same field names.
ObjectsFileBytes WriteSecondObjectsFile(const ObjectsFileDescription& description);
