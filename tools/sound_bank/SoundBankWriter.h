// Writes sound banks: the offset table, then each sample's 24-byte header and
// its data. What it writes with default values, the engine's reader accepts;
// the raw fields let tests and fuzz seeds write any header values instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SoundBankSample {
    uint32_t flags = 0;  // SampleFlags: loop mode, even-loop bit, 16-bit bit
    uint32_t rate = 22050;
    uint32_t loop_start = 0;   // bytes
    uint32_t loop_length = 0;  // bytes
    std::vector<uint8_t> data;  // signed 8-bit, or signed 16-bit little-endian
    // The length field as written; the data's size when absent.
    std::optional<uint32_t> length_field;
};

struct SoundBankImage {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> header_offsets;  // one per sample, as in the table
};

SoundBankImage WriteSoundBank(const std::vector<SoundBankSample>& samples);

SoundBankSample Sample8(const std::vector<int8_t>& values, uint32_t rate = 22050, uint32_t flags = 0);
// Adds the 16-bit flag to `flags`.
SoundBankSample Sample16(const std::vector<int16_t>& values, uint32_t rate = 22050, uint32_t flags = 0);

// For hostile banks: any word at any offset.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// Creates the file's folders as needed. False when anything fails.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
