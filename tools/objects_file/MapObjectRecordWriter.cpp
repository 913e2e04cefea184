/*
 * Serialises one description into an image of its own, fields in file order; offsets count from
 * the record's start until the image is appended to a larger one.
 */
#include "MapObjectRecordWriter.h"

ObjectsFileBytes WriteMapObjectRecord(const MapObjectDescription& d) {
    ObjectsFileBytes out;
    out.PutU32("objectId", d.objectId);
    out.PutI32("placementId", d.placementId);
    out.PutF32("x", d.x);
    out.PutF32("y", d.y);
    out.PutF32("z", d.z);
    out.PutF32("heading", d.heading);
    out.PutU32("unused", d.unused);
    return out;
}

ObjectsFileBytes WriteSpriteRecord(const SpriteDescription& d) {
    ObjectsFileBytes out;
    out.PutU32("cell", d.cell);
    out.PutF32("x", d.x);
    out.PutF32("y", d.y);
    out.PutF32("z", d.z);
    out.PutF32("width", d.width);
    out.PutF32("height", d.height);
    out.PutU32("extra", d.extra);
    // The extra word alone decides: extra 2 gives 28 bytes and drops flags and heading, extra 3
    // gives 36.
    if (d.extra & 1u) {
        out.PutU32("flags", d.flags);
        out.PutF32("heading", d.heading);
    }
    return out;
}
