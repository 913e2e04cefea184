/*
 * Lays a bank out in two passes: the first works out where each header will stand, the second
 * writes the table, headers and data at those places. WriteSoundBank takes samples that Sample8
 * and Sample16 can pack from signed values, and returns the bytes with the header offsets. PutU32
 * does the word writes, and WriteBytesToFile puts a finished image on disk.
 */
#include "SoundBankWriter.h"

#include <cstdio>
#include <filesystem>

#include "engine/sound/SoundBank.h"

// Little-endian on any host. A write past the end grows the buffer, with zeros in the gap.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

SoundBankImage WriteSoundBank(const std::vector<SoundBankSample>& samples) {
    SoundBankImage image;
    // The first header follows the table. Two samples of 100 bytes give offsets 8 and 8 + 24 + 100
    // = 132.
    size_t offset = samples.size() * 4;
    for (const SoundBankSample& sample : samples) {
        image.header_offsets.push_back(static_cast<uint32_t>(offset));
        offset += kSampleHeaderBytes + sample.data.size();
    }
    image.bytes.reserve(offset);
    for (size_t i = 0; i < samples.size(); ++i) PutU32(image.bytes, i * 4, image.header_offsets[i]);
    for (size_t i = 0; i < samples.size(); ++i) {
        const SoundBankSample& sample = samples[i];
        size_t at = image.header_offsets[i];
        // An explicit length changes only this word; the layout still follows the real data size.
        PutU32(image.bytes, at + 0, sample.length_field.value_or(static_cast<uint32_t>(sample.data.size())));
        PutU32(image.bytes, at + 4, sample.loop_start);
        PutU32(image.bytes, at + 8, sample.loop_length);
        PutU32(image.bytes, at + 12, sample.rate);
        PutU32(image.bytes, at + 16, sample.flags);
        PutU32(image.bytes, at + 20, 0);  // the data-pointer word is never used
        // Appending lands right behind the header because the write at +20 has just extended the
        // buffer to that point.
        image.bytes.insert(image.bytes.end(), sample.data.begin(), sample.data.end());
    }
    return image;
}

SoundBankSample Sample8(const std::vector<int8_t>& values, uint32_t rate, uint32_t flags) {
    SoundBankSample sample;
    sample.flags = flags & ~kSample16Bit;
    sample.rate = rate;
    for (int8_t value : values) sample.data.push_back(static_cast<uint8_t>(value));
    return sample;
}

SoundBankSample Sample16(const std::vector<int16_t>& values, uint32_t rate, uint32_t flags) {
    SoundBankSample sample;
    sample.flags = flags | kSample16Bit;
    sample.rate = rate;
    for (int16_t value : values) {
        uint16_t bits = static_cast<uint16_t>(value);
        sample.data.push_back(static_cast<uint8_t>(bits & 0xFF));
        sample.data.push_back(static_cast<uint8_t>(bits >> 8));
    }
    return sample;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes can still fail to reach the disk at close, so its result counts too.
    return std::fclose(file) == 0 && ok;
}
