// Writes XM modules from a description: the header, patterns packed in the
// XM way, instruments with envelopes and samples delta-coded. What it
// writes, the engine's reader reads back field for field. The image keeps
// the offset of every part, so that hostile fixtures can overwrite any count,
// size, loop, envelope point or cell byte with raw values, or be cut short.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct XmCell {
    std::optional<uint8_t> note;  // 1..96 C-0..B-7, 97 key off
    std::optional<uint8_t> instrument;  // 1-based
    std::optional<uint8_t> volume;  // the volume column byte
    std::optional<uint8_t> effect;
    std::optional<uint8_t> parameter;

    bool Empty() const { return !note && !instrument && !volume && !effect && !parameter; }
};

struct XmPattern {
    XmPattern(uint32_t rows = 64, uint32_t channels = 4) : rows(rows), channels(channels), cells(size_t{rows} * channels) {}
    XmCell& At(uint32_t row, uint32_t channel) { return cells.at(size_t{row} * channels + channel); }
    const XmCell& At(uint32_t row, uint32_t channel) const { return cells.at(size_t{row} * channels + channel); }

    uint32_t rows;
    uint32_t channels;
    std::vector<XmCell> cells;  // row by row
    // Raw forms: the packed bytes instead of the cells, and a header length
    // other than 9 (larger ones are padded with zeros).
    std::optional<std::vector<uint8_t>> packed;
    std::optional<uint32_t> header_length;
};

struct XmSample {
    std::vector<int16_t> values;  // 8-bit samples use -128..127
    bool sixteen = false;
    uint8_t loop = 0;          // 0 none, 1 forward, 2 ping-pong
    uint32_t loop_start = 0;   // bytes, as in the file
    uint32_t loop_length = 0;  // bytes
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    std::string name;
    // Raw header values instead of the ones the data implies.
    std::optional<uint32_t> length_field;
    std::optional<uint8_t> type_field;

    uint32_t Bytes() const { return static_cast<uint32_t>(values.size() * (sixteen ? 2 : 1)); }
};

struct XmEnvelopePoint {
    uint16_t tick = 0;
    uint16_t value = 0;
};

struct XmEnvelope {
    std::vector<XmEnvelopePoint> points;  // at most 12 are written
    uint8_t sustain = 0;
    uint8_t loop_start = 0;
    uint8_t loop_end = 0;
    uint8_t type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
};

struct XmInstrument {
    std::string name;
    uint8_t type = 0;
    std::vector<XmSample> samples;
    std::array<uint8_t, 96> sample_map{};  // sample number per note
    XmEnvelope volume_envelope;
    XmEnvelope panning_envelope;
    uint8_t vibrato_type = 0;
    uint8_t vibrato_sweep = 0;
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_rate = 0;
    uint16_t fade_out = 0;
    // 263 with samples, 29 without, unless given; larger sizes are padded.
    std::optional<uint32_t> header_size;
};

struct XmModule {
    std::string name;
    std::string tracker = "Korvale XM writer";
    bool linear = true;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    uint16_t restart = 0;
    uint16_t channels = 4;
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Mask form for every cell (0x80 alone for an empty one); the bare five
// bytes where all five fields are present; or mixed: bare for every cell
// with a note, absent fields written as 0, and the mask form for the rest.
enum class XmPacking { MaskOnly, BareWhereFull, Mixed };

struct XmImage {
    std::vector<uint8_t> bytes;
    std::vector<size_t> pattern_offsets;       // each pattern's header
    std::vector<size_t> pattern_data_offsets;  // its packed cells
    std::vector<size_t> instrument_offsets;
    std::vector<std::vector<size_t>> sample_header_offsets;  // per instrument
    std::vector<std::vector<size_t>> sample_data_offsets;
};

constexpr size_t kXmHeaderSizeOffset = 60;
constexpr size_t kXmSongLengthOffset = 64;
constexpr size_t kXmRestartOffset = 66;
constexpr size_t kXmChannelsOffset = 68;
constexpr size_t kXmPatternCountOffset = 70;
constexpr size_t kXmInstrumentCountOffset = 72;
constexpr size_t kXmFlagsOffset = 74;
constexpr size_t kXmSpeedOffset = 76;
constexpr size_t kXmBpmOffset = 78;
constexpr size_t kXmOrderTableOffset = 80;

XmImage WriteXm(const XmModule& module, XmPacking packing = XmPacking::BareWhereFull);

// The XM packing of one cell.
void PackXmCell(const XmCell& cell, XmPacking packing, std::vector<uint8_t>& out);

// For hostile fixtures: any value at any offset.
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
