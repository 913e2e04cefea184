/*
 * Parses a sound bank held in one byte vector: a table of 32-bit little-endian header offsets,
 * then headers each followed directly by their sample data. The constructor only sizes the table;
 * LocateSample validates an entry on every lookup, and both FindSample and SetSampleLoop go
 * through it. Loop edits are written back into the same bytes, so later lookups return them.
 */
#include "engine/sound/SoundBank.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kMaxSampleLength = uint64_t{1} << 31;  // the one-shot bound test compares signed

// Header field offsets.
constexpr size_t kLengthField = 0;
constexpr size_t kLoopStartField = 4;
constexpr size_t kLoopLengthField = 8;
constexpr size_t kRateField = 12;
constexpr size_t kFlagsField = 16;

// NaN needs its own test because std::clamp would pass it through, and converting NaN to an
// integer is undefined.
float ClampFraction(float fraction) {
    if (std::isnan(fraction)) return 0.0f;
    return std::clamp(fraction, 0.0f, 1.0f);
}

}  // namespace

std::unique_ptr<SoundBank> SoundBank::FromBytes(std::vector<uint8_t> bytes) {
    if (bytes.size() > kMaxSoundBankBytes) return nullptr;
    return std::unique_ptr<SoundBank>(new SoundBank(std::move(bytes)));
}

// Entries are read while they end at or before the lowest header offset
// met so far, so a table can never run into a header it names.
SoundBank::SoundBank(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    uint64_t lowest = bytes_.size();
    uint64_t count = 0;
    while ((count + 1) * 4 <= lowest) {
        uint64_t candidate = std::min<uint64_t>(lowest, Read32(count * 4));
        // An offset pointing into the table read so far, this entry included, ends the table. With
        // 100 bytes and a first entry of 8, lowest becomes 8, the entry at byte 4 still fits, and
        // the count stops at 2.
        if ((count + 1) * 4 > candidate) break;
        lowest = candidate;
        ++count;
    }
    sample_count_ = static_cast<uint32_t>(count);
}

uint32_t SoundBank::Read32(size_t offset) const {
    return static_cast<uint32_t>(bytes_[offset]) | static_cast<uint32_t>(bytes_[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes_[offset + 2]) << 16 | static_cast<uint32_t>(bytes_[offset + 3]) << 24;
}

void SoundBank::Write32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills the header before the later checks, so its contents mean something only when the result is
// true.
bool SoundBank::LocateSample(int32_t sample, size_t* header_offset, SampleHeader* header) const {
    if (sample < 0 || static_cast<uint32_t>(sample) >= sample_count_) return false;
    uint64_t offset = Read32(static_cast<size_t>(sample) * 4);
    uint64_t size = bytes_.size();
    if (offset + kSampleHeaderBytes > size) return false;
    size_t at = static_cast<size_t>(offset);
    header->length = Read32(at + kLengthField);
    header->loop_start = Read32(at + kLoopStartField);
    header->loop_length = Read32(at + kLoopLengthField);
    header->rate = Read32(at + kRateField);
    header->flags = Read32(at + kFlagsField);
    header->data_pointer = Read32(at + 20);
    // The sum is 64-bit, so a huge length cannot wrap past the size test.
    if (header->length >= kMaxSampleLength || offset + kSampleHeaderBytes + header->length > size) return false;
    if (header->rate == 0) return false;
    bool looped = (header->flags & kSampleLoopMask) != 0;
    if (looped && uint64_t{header->loop_start} + header->loop_length > header->length) return false;
    *header_offset = at;
    return true;
}

bool SoundBank::FindSample(int32_t sample, SampleHeader* header, const uint8_t** data) const {
    size_t offset;
    SampleHeader found;
    // Reads into a local so that a failed lookup leaves the caller's header and data untouched.
    if (!LocateSample(sample, &offset, &found)) return false;
    *header = found;
    *data = bytes_.data() + offset + kSampleHeaderBytes;
    return true;
}

void SoundBank::SetSampleLoop(int32_t sample, uint32_t mode, float start_fraction, float length_fraction) {
    size_t offset;
    SampleHeader header;
    if (!LocateSample(sample, &offset, &header) || header.length == 0) return;
    uint32_t length = header.length;
    uint32_t flags = (header.flags & ~kSampleLoopMask) | (mode & kSampleLoopMask);
    bool even = (flags & kSampleEvenLoop) != 0;

    uint32_t loop_start = static_cast<uint32_t>(double(length) * double(ClampFraction(start_fraction)));
    // A fraction of 1 would start at the end; length is nonzero here, so the subtraction cannot
    // wrap.
    if (loop_start >= length) loop_start = length - 1;
    if (even) loop_start &= ~1u;

    uint32_t loop_length = static_cast<uint32_t>(double(length) * double(ClampFraction(length_fraction)));
    // Cuts the loop at the sample's end: length 1001 with fractions 0.75 and 0.5 gives start 750
    // and 500 cut to 251, or 250 when even.
    if (uint64_t{loop_start} + loop_length >= length) loop_length = length - loop_start;
    if (even) loop_length &= ~1u;

    Write32(offset + kFlagsField, flags);
    Write32(offset + kLoopStartField, loop_start);
    Write32(offset + kLoopLengthField, loop_length);
}
