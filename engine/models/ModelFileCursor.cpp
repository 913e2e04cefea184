/*
 * Decodes a byte buffer from front to back, advancing one shared position. Fixed-size reads go
 * through Take, which only checks the room left; its caller moves the position. ReadString and
 * CanHold make their own checks against the same failure flag. A call that fails leaves the
 * position where it was.
 */
#include "engine/models/ModelFileCursor.h"

#include <cstring>
#include <new>

bool ModelFileCursor::Take(size_t bytes) {
    if (failed_ || bytes > Remaining()) {
        failed_ = true;
        return false;
    }
    return true;
}

uint32_t ModelFileCursor::ReadU32() {
    if (!Take(4)) return 0;
    const uint8_t* p = data_ + position_;
    position_ += 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

float ModelFileCursor::ReadF32() {
    uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void ModelFileCursor::ReadFloats(float* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = ReadF32();
}

void ModelFileCursor::Skip(size_t bytes) {
    if (Take(bytes)) position_ += bytes;
}

char* ModelFileCursor::ReadString(size_t max_length, bool lower_case) {
    if (failed_) return nullptr;
    const uint8_t* start = data_ + position_;
    // The window includes the zero byte: with max_length 4, "door" fits in 5 bytes, while a fifth
    // character leaves no zero inside the window and fails.
    size_t limit = Remaining() < max_length + 1 ? Remaining() : max_length + 1;
    const void* zero = std::memchr(start, 0, limit);
    if (!zero) {
        failed_ = true;
        return nullptr;
    }
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
    char* text = new (std::nothrow) char[length + 1];
    if (!text) {
        failed_ = true;
        return nullptr;
    }
    for (size_t i = 0; i <= length; ++i) {
        char c = static_cast<char>(start[i]);
        text[i] = (lower_case && c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    position_ += length + 1;
    return text;
}

bool ModelFileCursor::CanHold(uint32_t count, size_t item_size) {
    // The product is taken in 64 bits: 0x40000000 items of 8 bytes would wrap to 0 in 32 bits and
    // pass.
    if (!failed_ && uint64_t{count} * item_size <= Remaining()) return true;
    failed_ = true;
    return false;
}
