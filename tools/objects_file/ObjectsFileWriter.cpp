#include "ObjectsFileWriter.h"

ObjectsFileBytes WriteObjectsFile(const ObjectsFileDescription& description) {
    ObjectsFileBytes out;
    out.PutU32("mapObjects.count", 0);
    out.PutU32("sprites.count", 0);
    out.PutU32("vehicles.count", static_cast<uint32_t>(description.vehicles.size()));
    for (size_t i = 0; i < description.vehicles.size(); ++i) {
        const VehicleEntryDescription& entry = description.vehicles[i];
        const std::string prefix = "vehicle[" + std::to_string(i) + "].";
        out.PutU32(prefix + "storedWord", entry.storedWord);
        out.PutU32(prefix + "entryType", entry.entryType.value_or(entry.vehicle.type));
        out.Append(WriteVehicleRecord(entry.vehicle), prefix);
    }
    return out;
}
