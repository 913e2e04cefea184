/*
 * Decodes numbers from a byte buffer. Each read and Skip goes through Take, which checks the
 * length but leaves moving position_ to its caller, so a refused read leaves the position where it
 * was. ReadI32 and ReadF32 reinterpret the bits that ReadU32 assembles.
 */
#include "battle/simulation/common/ObjectsFileCursor.h"

#include <cmath>
#include <cstring>

bool ObjectsFileCursor::Take(size_t bytes) {
    if (failed_) return false;
    if (bytes > Remaining()) {
        Fail("the file ends early: " + std::to_string(bytes) + " bytes wanted at offset " + std::to_string(position_) +
             ", " + std::to_string(Remaining()) + " left");
        return false;
    }
    return true;
}

uint32_t ObjectsFileCursor::ReadU32() {
    if (!Take(4)) return 0;
    const uint8_t* p = data_ + position_;
    position_ += 4;
    // Bytes 01 02 00 00 give 0x0201 whatever the host's byte order.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int32_t ObjectsFileCursor::ReadI32() { return static_cast<int32_t>(ReadU32()); }

float ObjectsFileCursor::ReadF32() {
    const uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint8_t ObjectsFileCursor::ReadU8() {
    if (!Take(1)) return 0;
    return data_[position_++];
}

float ObjectsFileCursor::ReadFiniteF32(const char* field) {
    // Kept before the read moves position_, so the reason names the field's first byte.
    const size_t offset = position_;
    const float value = ReadF32();
    if (failed_) return 0.0f;
    if (!std::isfinite(value)) {
        Fail(std::string(field) + " at offset " + std::to_string(offset) + " is not a finite number");
        return 0.0f;
    }
    return value;
}

void ObjectsFileCursor::Skip(size_t bytes) {
    if (Take(bytes)) position_ += bytes;
}

bool ObjectsFileCursor::CanHold(uint32_t count, size_t itemSize, const char* what, const char* items) {
    if (failed_) return false;
    // Widened before multiplying: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and pass.
    if (uint64_t{count} * itemSize <= Remaining()) return true;
    Fail(std::string(what) + " of " + std::to_string(count) + " " + items + " past the end of the file");
    return false;
}

void ObjectsFileCursor::Fail(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    reason_ = reason;
}
