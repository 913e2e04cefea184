// Vegetation sprites: flat quads cut from two 4 by 4 texture atlases
// ("plants/arbustos.tga" for cells 0 to 15, "plants/arbustos02.tga" for 16
// to 31), standing on the terrain and drawn as billboards that turn to the
// camera, or, for a spinning sprite, as a fixed quad turned by its heading.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"
#include "engine/text/FlatPrimitives.h"

class ObjectsFileCursor;
struct ObjectsFileSource;

// Bit 0 of SpriteObject::flags, and of the record's extra word (which then
// carries the flags and the heading).
constexpr uint32_t kSpriteSpins = 1;
constexpr uint32_t kSpriteRecordExtended = 1;

// The bytes of a sprite record without and with its extra part.
constexpr uint32_t kSpriteRecordSize = 28;
constexpr uint32_t kSpriteExtendedRecordSize = 36;

constexpr float kSpriteDefaultSize = 100.0f;

// The billboard flags of an ordinary sprite (upright, facing the camera,
// alpha-blended) and of a spinning one (fixed, alpha-blended).
constexpr uint32_t kSpriteBillboardFlags = 0x03;
constexpr uint32_t kSpinningSpriteBillboardFlags = 0x22;

struct SpriteObject {
    // On the terrain at (x, z), 100 by 100, turned toward the camera.
    SpriteObject(uint32_t cell, float x, float y, float z);
    // Empty, for SpriteObject::Read.
    SpriteObject() = default;

    // One record. False when it is to be skipped (a position, size or
    // heading that is not finite; the reason is in *why) or the file ends
    // within it (the cursor has failed).
    bool Read(ObjectsFileCursor& file, const char** why);
    // The billboard the sprite queues: position, size, texture coordinates
    // of its cell, flags, and the axis and normal of a spinning sprite.
    Billboard MakeBillboard() const;
    void Draw() const;
    float SegmentHit(const Vector3& origin, const Vector3& delta) const;
    OrientedBox Box() const;
    // Mission editor.
    void Rotate(uint32_t increase);
    void GrowWidth(float delta) { width += delta; }
    void GrowHeight(float delta) { height += delta; }
    void DrawSelectionBox() const;

    uint32_t reserved = 0;
    SpriteObject* next = nullptr;
    uint32_t cell = 0;
    uint32_t flags = 0;
    Vector3 position{};
    float width = kSpriteDefaultSize;
    float height = kSpriteDefaultSize;
    float heading = 0.0f;
};

// A sprite list: each new sprite goes to the front, so a list read from a
// file holds its records in reverse order.
struct SpriteList : LinkedList<SpriteObject> {
    // Deletes the list, then reads a count and that many records (skipped
    // records are reported to the source). False when the file ends within
    // the item.
    bool Read(ObjectsFileCursor& file, ObjectsFileSource& source);
    SpriteObject* Add(SpriteObject* sprite);
    void Draw() const;
    SpriteObject* PickBySegment(const Vector3& origin, const Vector3& delta, float* t) const;
    void DeleteAll() { LinkedList<SpriteObject>::DeleteAll(); }
};
