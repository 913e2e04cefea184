// The objects-file writer's bytes, field by field at the offsets of the
// file's layout: the map-object and sprite records, the item order, the
// zone, objective and infantry blocks in their forms (one-byte fields at odd
// offsets included), and the second file's two items.
#include <gtest/gtest.h>

#include <cstring>

#include "ObjectsFileWriter.h"

namespace {

// Assembles the word low byte first, so the result depends neither on the host's byte order nor on
// alignment; the infantry checks below read at odd offsets. Each byte is widened before its shift,
// because a byte of 0x80 or more shifted by 24 would overflow int. operator[] does no range check,
// so at + 3 must lie inside the vector; the tests assert sizes first where they can.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
// Copies the word's bits into a float with memcpy, which avoids the aliasing trouble of a pointer
// cast.
float F32At(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t word = U32At(b, at);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

TEST(ObjectsFileWriter, MapObjectAndSpriteRecords) {
    MapObjectDescription o;
    // The type goes in the high half and 44 (0x2C) in the low half, which gives the 0x3002C
    // expected at offset 0.
    o.objectId = 3u << 16 | 44;
    o.placementId = -1;
    o.x = 1.5f;
    o.y = 2.5f;
    o.z = -3.0f;
    o.heading = 0.25f;
    // A recognisable value shows that even this field reaches the file, as the seventh and last
    // word of the 28 bytes.
    o.unused = 0xCAFE;
    const auto object = WriteMapObjectRecord(o).bytes;
    ASSERT_EQ(object.size(), 28u);
    EXPECT_EQ(U32At(object, 0), 0x3002Cu);
    EXPECT_EQ(U32At(object, 4), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(F32At(object, 8), 1.5f);
    EXPECT_FLOAT_EQ(F32At(object, 12), 2.5f);
    EXPECT_FLOAT_EQ(F32At(object, 16), -3.0f);
    EXPECT_FLOAT_EQ(F32At(object, 20), 0.25f);
    EXPECT_EQ(U32At(object, 24), 0xCAFEu);

    SpriteDescription s;
    s.cell = 17;
    s.x = 10;
    s.y = 20;
    s.z = 30;
    s.width = 40;
    s.height = 50;
    EXPECT_EQ(WriteSpriteRecord(s).bytes.size(), 28u);
    s.extra = 1;
    s.flags = 1;
    s.heading = 2.0f;
    const auto sprite = WriteSpriteRecord(s).bytes;
    // Setting extra, flags and heading lengthens the record by two words, from 28 to 36 bytes, and
    // heading becomes the last word at offset 32.
    ASSERT_EQ(sprite.size(), 36u);
    EXPECT_EQ(U32At(sprite, 0), 17u);
    EXPECT_FLOAT_EQ(F32At(sprite, 4), 10.0f);
    EXPECT_FLOAT_EQ(F32At(sprite, 16), 40.0f);
    EXPECT_FLOAT_EQ(F32At(sprite, 20), 50.0f);
    EXPECT_EQ(U32At(sprite, 24), 1u);
    EXPECT_EQ(U32At(sprite, 28), 1u);
    EXPECT_FLOAT_EQ(F32At(sprite, 32), 2.0f);
}

TEST(ObjectsFileWriter, TheItemsInTheirOrderAndTheSecondFile) {
    ObjectsFileDescription d;
    // Default records are enough here, since this test checks where items lie rather than what
    // these records hold.
    d.mapObjects.resize(2);
    d.sprites.resize(1);
    VehicleEntryDescription entry;
    entry.storedWord = 9;
    entry.vehicle.type = 3;
    d.vehicles.push_back(entry);
    d.extension = ObjectsFileExtension{};
    d.extension->editorWords = {1, 2, 3, 4};
    d.trailing = {0xAA};
    const ObjectsFileBytes image = WriteObjectsFile(d);
    const auto& b = image.bytes;
    EXPECT_EQ(U32At(b, 0), 2u);
    // Two 28-byte records after a 4-byte count put the sprite count at 60. The single sprite is in
    // its short form, so the vehicles' count follows at 64 + 28 = 92.
    EXPECT_EQ(image.Offset("sprites.count"), 4u + 2 * 28);
    EXPECT_EQ(U32At(b, 60), 1u);
    const size_t vehicles = image.Offset("vehicles.count");
    EXPECT_EQ(vehicles, 64u + 28);
    EXPECT_EQ(U32At(b, vehicles), 1u);
    EXPECT_EQ(U32At(b, vehicles + 4), 9u);
    EXPECT_EQ(U32At(b, vehicles + 8), 3u);  // the entry's type, then the record's own
    EXPECT_EQ(U32At(b, vehicles + 12), 3u);
    // The later offsets are taken relative to this one, so the test needs no figure for the length
    // of a vehicle entry.
    const size_t editor = image.Offset("editor.unused");
    EXPECT_EQ(image.Offset("editor.word[0]"), editor + 4);
    // The four editor words lie at +4, +8, +12 and +16, so the last one, 4, is read here.
    EXPECT_EQ(U32At(b, editor + 16), 4u);
    // Empty blocks: no zones, the objectives' marker and count, the infantry's.
    EXPECT_EQ(image.Offset("zones.count"), editor + 20);
    EXPECT_EQ(U32At(b, editor + 20), 0u);
    EXPECT_EQ(U32At(b, editor + 24), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(b, editor + 28), 0u);
    EXPECT_EQ(U32At(b, editor + 32), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(b, editor + 36), 0u);
    // The infantry count ends at +40 and the one trailing byte follows it, which makes 41.
    ASSERT_EQ(b.size(), editor + 41);
    EXPECT_EQ(b.back(), 0xAA);
    // The second file is the first one cut off just before the vehicle count: map objects and
    // sprites, 92 bytes here.
    EXPECT_EQ(WriteSecondObjectsFile(d).bytes, std::vector<uint8_t>(b.begin(), b.begin() + long(vehicles)));
}

TEST(ObjectsFileWriter, ZonesObjectivesAndInfantryInTheirForms) {
    TriggerZoneDescription zone;
    zone.placementId = 12;
    // This zone fills in every optional part and the one after it none, so the two show the
    // longest and the shortest form for a single activation.
    zone.activations = std::vector<ActivationDescription>{{2, 5, 0}};
    zone.kind = 1;
    zone.spawnPoints = std::array<float, 4>{1, 2, 3, 4};
    zone.spawnObject = 7;
    const ObjectsFileBytes zones = WriteTriggerZoneBlock({zone, TriggerZoneDescription{}});
    EXPECT_EQ(U32At(zones.bytes, 0), 2u);
    EXPECT_EQ(U32At(zones.bytes, 4), 12u);
    const size_t flags = zones.Offset("zone[0].flags");
    // This 108 is the 4-byte zone count plus 104 bytes of zone. The bare zone below is also 108
    // bytes, but that is the same 104 plus its own flags word.
    EXPECT_EQ(flags, 4u + 4 + 8 + 32 + 60);  // 108 bytes before the optional parts
    // 15 is four bits set, matching the four optional parts given.
    EXPECT_EQ(U32At(zones.bytes, flags), 15u);
    // After the fixed 108 bytes come the activation count, one activation of three words, the
    // kind, four floats and the spawn object, 148 bytes in all.
    EXPECT_EQ(zones.Offset("zone[1].placementId") - zones.Offset("zone[0].placementId"), 108u + 4 + 12 + 4 + 16 + 4);
    EXPECT_EQ(zones.bytes.size() - zones.Offset("zone[1].placementId"), 108u);

    ObjectivesDescription objectives;
    objectives.objectives.push_back(ObjectiveDescription{1, 2, {-1, -1, -1, -1}, 3, 44, 0});
    const auto current = WriteObjectivesBlock(objectives).bytes;
    // A marker and a count, then nine words for the one objective; 3 and 44 are its seventh and
    // eighth words, hence offsets 24 and 28.
    ASSERT_EQ(current.size(), 8u + 36);
    EXPECT_EQ(U32At(current, 0), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(current, 4), 1u);
    EXPECT_EQ(U32At(current, 8 + 24), 3u);
    EXPECT_EQ(U32At(current, 8 + 28), 44u);
    // The objective is still in the description, but the old layout holds just a count and the
    // three old words: no marker, 16 bytes.
    objectives.oldLayout = true;
    objectives.oldWords = {5, 6, 7};
    const auto old = WriteObjectivesBlock(objectives).bytes;
    ASSERT_EQ(old.size(), 16u);
    EXPECT_EQ(U32At(old, 0), 3u);

    InfantryDescription infantry;
    SoldierDescription soldier;
    soldier.state = 2;
    soldier.animation = 3;
    soldier.reverse = 1;
    // Four different bytes, so a shifted or swapped byte would show when the field is read back at
    // offset 9.
    soldier.walkMode = 0x11223344;
    soldier.path = {{5, 6}};
    infantry.soldiers = {soldier};
    const auto form = WriteInfantryBlock(infantry).bytes;
    ASSERT_EQ(form.size(), 8u + 129 + 8);
    EXPECT_EQ(U32At(form, 0), 0xFFFFFFFFu);
    EXPECT_EQ(form[8 + 8], 1u);                 // the one-byte field
    EXPECT_EQ(U32At(form, 8 + 9), 0x11223344u);  // at an odd offset
    EXPECT_EQ(U32At(form, 8 + 117), 1u);        // the path's count
    infantry.oldForm = true;
    const auto oldForm = WriteInfantryBlock(infantry).bytes;
    // The old form has no marker, so the soldier starts at 4 instead of 8, and 117 bytes follow
    // the count where the current form had 137.
    ASSERT_EQ(oldForm.size(), 4u + 117);
    EXPECT_EQ(U32At(oldForm, 0), 1u);
    EXPECT_EQ(oldForm[4 + 8], 1u);
}

}  // namespace
