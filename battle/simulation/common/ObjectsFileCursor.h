// A bounds-checked little-endian reader over the level objects file, held
// whole in memory. Every read checks the bytes left; the first failure sticks
// with its reason, and every later read gives 0, so a reader may read a whole
// record and test Failed() once. Counts are checked against the bytes left
// (CanHold) before anything is allocated for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ObjectsFileCursor {
public:
    ObjectsFileCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint32_t ReadU32();
    int32_t ReadI32();
    float ReadF32();
    uint8_t ReadU8();
    // A float that must be finite; anything else fails with the field named.
    float ReadFiniteF32(const char* field);
    void Skip(size_t bytes);

    // True when count items of item_size bytes each can still follow; a
    // failure ("<what> of <count> <items> past the end of the file")
    // otherwise.
    bool CanHold(uint32_t count, size_t itemSize, const char* what = "count", const char* items = "items");

    // Fails with the reason unless a failure is already recorded.
    void Fail(const std::string& reason);
    bool Failed() const { return failed_; }
    const std::string& Reason() const { return reason_; }
    size_t Remaining() const { return size_ - position_; }
    size_t Position() const { return position_; }

private:
    bool Take(size_t bytes);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
    std::string reason_;
};
