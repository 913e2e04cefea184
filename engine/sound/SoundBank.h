// A sound bank: a file of mono samples held whole in memory, byte for byte
// as on disk. Little-endian, no file header: a table of u32 offsets, one per
// sample, each to a 24-byte header that the sample's data follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// SampleFlags: the loop mode in bits 0-1 (0 none, 1 forward, 2 ping-pong,
// 3 plays as forward).
constexpr uint32_t kSampleLoopMask = 3;
constexpr uint32_t kSampleLoopForward = 1;
constexpr uint32_t kSampleLoopPingPong = 2;
constexpr uint32_t kSampleEvenLoop = 4;  // SetSampleLoop makes start and length even
constexpr uint32_t kSample16Bit = 16;    // signed 16-bit little-endian data, else signed 8-bit

// The header's fields, read out of the bank (never used in place: a bank's
// headers can lie at any byte offset).
struct SampleHeader {
    uint32_t length = 0;  // bytes of data
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    uint32_t rate = 0;  // Hz
    uint32_t flags = 0;
    uint32_t data_pointer = 0;  // ignored; the data always follows the header
};

constexpr uint32_t kSampleHeaderBytes = 24;
// Larger bank files are refused.
constexpr size_t kMaxSoundBankBytes = 64u << 20;

class SoundBank {
public:
    // Null when the bytes are more than kMaxSoundBankBytes.
    static std::unique_ptr<SoundBank> FromBytes(std::vector<uint8_t> bytes);

    // The length of the offset table: the entries that lie before the
    // lowest header offset among them. The bank does not store it.
    uint32_t SampleCount() const { return sample_count_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // A sample plays only when its number is in the table, its header and
    // data lie inside the file, its length is below 2^31, its rate is not 0
    // and a looped sample's loop lies inside its data. False otherwise.
    bool FindSample(int32_t sample, SampleHeader* header, const uint8_t** data) const;

    // Sets a playable sample's loop mode (flags bits 0-1) and loop from
    // fractions of its length; fractions are clamped into 0..1 (NaN as 0).
    // A sample of length 0, or one that cannot play, is left unchanged.
    void SetSampleLoop(int32_t sample, uint32_t mode, float start_fraction, float length_fraction);

private:
    explicit SoundBank(std::vector<uint8_t> bytes);
    uint32_t Read32(size_t offset) const;
    void Write32(size_t offset, uint32_t value);
    // The header offset of a sample whose header and data lie in the file.
    bool LocateSample(int32_t sample, size_t* header_offset, SampleHeader* header) const;

    std::vector<uint8_t> bytes_;
    uint32_t sample_count_ = 0;
};
