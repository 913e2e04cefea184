// A bounds-checked little-endian reader over a model file held in memory.
// Every read checks the bytes left; the first failure sticks, so a caller
// may read a whole record and test Failed() once.
#pragma once

#include <cstddef>
#include <cstdint>

class ModelFileCursor {
public:
    ModelFileCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // 0 and a failure when the bytes run out (and after any failure).
    uint32_t ReadU32();
    float ReadF32();
    void ReadFloats(float* out, size_t count);
    void Skip(size_t bytes);
    // A zero-terminated string of at most max_length characters as a new[]
    // copy, lower-cased (ASCII only) when asked; null and a failure when it
    // is longer or its zero byte is missing.
    char* ReadString(size_t max_length, bool lower_case);

    // 1 when count items of at least item_size bytes each can still follow;
    // a failure otherwise, so nothing is allocated for a count the file
    // cannot hold.
    bool CanHold(uint32_t count, size_t item_size);

    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }
    size_t Remaining() const { return size_ - position_; }
    size_t Position() const { return position_; }

private:
    bool Take(size_t bytes);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};
