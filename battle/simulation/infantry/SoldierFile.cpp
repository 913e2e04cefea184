// The infantry block of the level objects file. The records are packed
// (one byte at offset 8 leaves every later field unaligned), so each field
// is read on its own with its width; the record in memory is never read or
// written whole.
#include <memory>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/infantry/SoldierAnimation.h"
#include "battle/simulation/objects/ObjectsFileSource.h"

namespace {

constexpr uint32_t kCurrentFormMarker = 0xFFFFFFFFu;
// The fixed part of a record, and the least a current record takes (an
// empty route's count, the loops and the trailing word).
constexpr size_t kOldRecordSize = 117;
constexpr size_t kCurrentRecordMinimum = kOldRecordSize + 12;

Vector3 ReadVector(ObjectsFileCursor& file) {
    Vector3 v{};
    v.x = file.ReadF32();
    v.y = file.ReadF32();
    v.z = file.ReadF32();
    return v;
}

// The first 117 bytes, common to both forms.
void ReadFixedPart(Soldier& s, ObjectsFileCursor& file) {
    s.state = file.ReadI32();
    s.animation = file.ReadI32();
    // An animation indexes the table: one from outside it stands.
    if (!IsSoldierAnimation(s.animation)) s.animation = 0;
    s.reverse = file.ReadU8();
    s.walkMode = file.ReadI32();
    s.spare1 = file.ReadI32();
    s.animClock = file.ReadI32();
    s.frame = file.ReadI32();
    s.width = file.ReadF32();
    s.height = file.ReadF32();
    s.speed = file.ReadF32();
    s.position = ReadVector(file);
    s.target = ReadVector(file);
    s.spare2 = file.ReadI32();
    s.lift = file.ReadF32();
    s.liftSpeed = file.ReadF32();
    s.liftBase = file.ReadF32();
    s.hit = file.ReadI32();
    s.blastCentre = ReadVector(file);
    s.slide = ReadVector(file);
    s.lookVector = ReadVector(file);
}

}  // namespace

void Soldier::Read(ObjectsFileCursor& file) {
    ReadFixedPart(*this, file);
    if (!path) path = new Route();
    path->Read(file);
    loops = file.ReadI32();
    file.ReadU32();  // not used
    pathNode = nullptr;
    blockedRange = 0;
}

void Soldier::SkipOldRecord(ObjectsFileCursor& file) { ReadFixedPart(*this, file); }

bool SoldierList::Load(ObjectsFileCursor& file, ObjectsFileSource& source) {
    DeleteAll();
    // A file that ends before the block has no infantry (the objects file's
    // reader reports where it stopped).
    const uint32_t marker = file.ReadU32();
    if (file.Failed()) return false;
    if (marker != kCurrentFormMarker) {
        // An older form: its records are read and discarded.
        if (!file.CanHold(marker, kOldRecordSize, "old infantry block", "soldiers")) return false;
        Soldier scratch(Vector3{}, 1, Vector3{}, nullptr);
        for (uint32_t i = 0; i < marker && !file.Failed(); ++i) {
            scratch.SkipOldRecord(file);
            if (!file.Failed()) source.Skip(RecordName("soldier", i, marker), "a record of the old form, which has no path");
        }
        return !file.Failed();
    }
    const uint32_t n = file.ReadU32();
    if (file.Failed() || !file.CanHold(n, kCurrentRecordMinimum, "infantry block", "soldiers")) return false;
    for (uint32_t i = 0; i < n; ++i) {
        auto soldier = std::make_unique<Soldier>(Vector3{}, 1, Vector3{}, nullptr);
        soldier->Read(file);
        // A record cut short or with a bad route is not linked half-filled.
        if (file.Failed()) {
            source.Stop(RecordName("soldier", i, n));
            return false;
        }
        // At the head (every key is 0): the list holds the file's reverse order.
        Soldier* linked = soldier.release();
        linked->next = head;
        head = linked;
        ++count;
    }
    return true;
}

bool SoldierList::Load(ObjectsFileCursor& file) {
    ObjectsFileSource source;
    return Load(file, source);
}
