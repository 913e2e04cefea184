// Writes the map-object and sprite records of the level objects file: a map
// object is 28 bytes (its ObjectId, placement id, position, heading and an
// unused word); a sprite 28 bytes, or 36 when bit 0 of its extra word adds
// the flags and the heading.
#pragma once

#include <cstdint>

#include "ObjectsFileBytes.h"

// A height beyond 1e6 (the default) puts the object on the terrain.
constexpr float kOnTheTerrain = 1e7f;

struct MapObjectDescription {
    uint32_t objectId = 0;  // class << 16 | index
    int32_t placementId = -1;
    float x = 0.0f, y = kOnTheTerrain, z = 0.0f;
    float heading = 0.0f;
    uint32_t unused = 0;
};

struct SpriteDescription {
    uint32_t cell = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float width = 100.0f, height = 100.0f;
    uint32_t extra = 0;  // bit 0: the flags and the heading follow
    uint32_t flags = 0;  // bit 0: the sprite spins
    float heading = 0.0f;
};

// Field names: "objectId", "placementId", "x", "y", "z", "heading", "unused".
ObjectsFileBytes WriteMapObjectRecord(const MapObjectDescription& description);
// Field names: "cell", "x", "y", "z", "width", "height", "extra", and with
// bit 0 of extra "flags" and "heading".
ObjectsFileBytes WriteSpriteRecord(const SpriteDescription& description);
