// What the record readers of the level objects file report to the load:
// the file's name for messages, the records they left out and the record at
// which reading stopped.
#pragma once

#include <cstdint>
#include <string>

class ObjectsFileCursor;

struct ObjectsFileSource {
    std::string name = "level objects file";
    uint32_t skipped = 0;
    std::string stoppedAt;  // e.g. "map object 3 of 10"; empty while reading goes on

    // A record left out: reported on standard error and counted.
    void Skip(const std::string& record, const char* why);
    // True when at least `size` bytes are left for the record; otherwise the
    // cursor fails (a count the file cannot hold ends there, before anything
    // is made for the record) and the record is remembered.
    bool Fits(ObjectsFileCursor& file, uint32_t size, const std::string& record);
    // True when the block's count (just read) was there and the bytes left
    // can hold that many records of at least `size` bytes: a count the
    // file cannot hold stops the reading before its first record, so that
    // no byte of the blocks after it is ever taken for one of its records.
    // Otherwise the cursor fails and `what` is remembered.
    bool CountFits(ObjectsFileCursor& file, uint32_t count, uint32_t size, const char* what, const char* records);
    // The cursor failed within the record.
    void Stop(const std::string& record);
};

// "<what> <index> of <count>".
std::string RecordName(const char* what, uint32_t index, uint32_t count);
