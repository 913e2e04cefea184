/*
 * Assembles the file by letting record writers build images of their own and appending these in
 * turn, which shifts their offsets to where they land. The order of the calls is the layout, as no
 * table of section offsets is written. Both public functions share the code for the first two
 * sections.
 */
#include "ObjectsFileWriter.h"

namespace {

std::string Indexed(const std::string& name, size_t i) { return name + "[" + std::to_string(i) + "]"; }

void PutMapObjectsAndSprites(ObjectsFileBytes& out, const ObjectsFileDescription& description) {
    out.PutU32("mapObjects.count", static_cast<uint32_t>(description.mapObjects.size()));
    // The prefix keeps names distinct in the joined image: "x" of the second map object becomes
    // "mapObject[1].x".
    for (size_t i = 0; i < description.mapObjects.size(); ++i)
        out.Append(WriteMapObjectRecord(description.mapObjects[i]), Indexed("mapObject", i) + ".");
    out.PutU32("sprites.count", static_cast<uint32_t>(description.sprites.size()));
    for (size_t i = 0; i < description.sprites.size(); ++i)
        out.Append(WriteSpriteRecord(description.sprites[i]), Indexed("sprite", i) + ".");
}

void PutExtension(ObjectsFileBytes& out, const ObjectsFileExtension& extension) {
    out.PutU32("editor.unused", extension.unused);
    for (size_t k = 0; k < extension.editorWords.size(); ++k)
        out.PutU32(Indexed("editor.word", k), extension.editorWords[k]);
    // The three blocks already carry full names such as "zones.count", hence the empty prefix. A
    // default extension is 40 bytes: 20 before this line, 4 for the zones and 8 for each of the
    // other two.
    out.Append(WriteTriggerZoneBlock(extension.zones), "");
    out.Append(WriteObjectivesBlock(extension.objectives), "");
    out.Append(WriteInfantryBlock(extension.infantry), "");
}

}  // namespace

ObjectsFileBytes WriteObjectsFile(const ObjectsFileDescription& description) {
    ObjectsFileBytes out;
    PutMapObjectsAndSprites(out, description);
    out.PutU32("vehicles.count", static_cast<uint32_t>(description.vehicles.size()));
    for (size_t i = 0; i < description.vehicles.size(); ++i) {
        const VehicleEntryDescription& entry = description.vehicles[i];
        const std::string prefix = Indexed("vehicle", i) + ".";
        out.PutU32(prefix + "storedWord", entry.storedWord);
        // The record writes its own type again, so a set entryType lets the two differ.
        out.PutU32(prefix + "entryType", entry.entryType.value_or(entry.vehicle.type));
        out.Append(WriteVehicleRecord(entry.vehicle), prefix);
    }
    // Without an extension nothing marks its absence, and trailing bytes directly follow the
    // vehicles.
    if (description.extension) PutExtension(out, *description.extension);
    for (size_t k = 0; k < description.trailing.size(); ++k) out.PutU8(Indexed("trailing", k), description.trailing[k]);
    return out;
}

ObjectsFileBytes WriteSecondObjectsFile(const ObjectsFileDescription& description) {
    ObjectsFileBytes out;
    PutMapObjectsAndSprites(out, description);
    return out;
}
