/*
 * Keeps the account of one file's reading: a record left out is printed and counted while reading
 * goes on, but one that cannot fit fails the cursor and is remembered as the stopping place.
 */
#include "battle/simulation/objects/ObjectsFileSource.h"

#include <cstdio>

#include "battle/simulation/common/ObjectsFileCursor.h"

void ObjectsFileSource::Skip(const std::string& record, const char* why) {
    std::fprintf(stderr, "%s: %s left out: %s\n", name.c_str(), record.c_str(), why);
    ++skipped;
}

bool ObjectsFileSource::Fits(ObjectsFileCursor& file, uint32_t size, const std::string& record) {
    // A cursor that has already failed keeps its own reason; only the record is noted.
    if (file.Failed()) {
        Stop(record);
        return false;
    }
    if (file.Remaining() >= size) return true;
    file.Fail("the file ends within it: " + std::to_string(file.Remaining()) + " bytes left at offset " +
              std::to_string(file.Position()) + ", at least " + std::to_string(size) + " wanted");
    Stop(record);
    return false;
}

bool ObjectsFileSource::CountFits(ObjectsFileCursor& file, uint32_t count, uint32_t size, const char* what,
                                  const char* records) {
    if (file.CanHold(count, size, "a count", records)) return true;
    Stop(what);
    return false;
}

void ObjectsFileSource::Stop(const std::string& record) {
    // The first record noted stays, so a reader's precise place survives the broader one that the
    // load adds afterwards.
    if (stoppedAt.empty()) stoppedAt = record;
}

std::string RecordName(const char* what, uint32_t index, uint32_t count) {
    // The index is used as given: SpriteList::Read counts from 0, so the last of ten is "sprite 9
    // of 10".
    return std::string(what) + " " + std::to_string(index) + " of " + std::to_string(count);
}
