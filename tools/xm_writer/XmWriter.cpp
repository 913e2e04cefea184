/*
 * Serialises a module into the bytes of an XM file: the header, then the patterns, then the
 * instruments with their samples. Everything is appended to one growing byte vector in file order,
 * so the sections cannot be reordered, and numbers go out low byte first on any machine. Along the
 * way the image records the offsets at which patterns, instruments and samples begin. Several
 * optional fields of the input replace computed sizes or data, which lets a caller produce a file
 * whose fields disagree with its content.
 */
#include "XmWriter.h"

#include <algorithm>

#include "SoundBankWriter.h"

namespace {

// Exactly width bytes: longer text is cut, shorter text is filled with zeros. Text that fills the
// field has no terminator.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void WriteHeader(const XmModule& module, std::vector<uint8_t>& out) {
    PutText(out, "Extended Module: ", 17);
    PutText(out, module.name, 20);
    out.push_back(0x1A);
    PutText(out, module.tracker, 20);
    AppendU16(out, 0x0104);
    // The size counts from this field itself: 4 bytes here, eight 16-bit values, and the 256-byte
    // order table, 4 + 16 + 256 = 276. With the 60 bytes before it, the first pattern starts at
    // offset 336.
    AppendU32(out, 276);
    AppendU16(out, static_cast<uint16_t>(module.orders.size()));
    AppendU16(out, module.restart);
    AppendU16(out, module.channels);
    AppendU16(out, static_cast<uint16_t>(module.patterns.size()));
    AppendU16(out, static_cast<uint16_t>(module.instruments.size()));
    AppendU16(out, module.linear ? 1 : 0);
    AppendU16(out, module.speed);
    AppendU16(out, module.bpm);
    // The table has a fixed size whatever the song's length, so a module may hold at most 256
    // orders.
    for (size_t i = 0; i < 256; ++i) out.push_back(i < module.orders.size() ? module.orders[i] : 0);
}

bool AllEmpty(const XmPattern& pattern) {
    return std::all_of(pattern.cells.begin(), pattern.cells.end(), [](const XmCell& cell) { return cell.Empty(); });
}

void WritePattern(const XmPattern& pattern, XmPacking packing, XmImage& image) {
    std::vector<uint8_t> packed;
    if (pattern.packed) {
        packed = *pattern.packed;
    } else if (!AllEmpty(pattern)) {
        for (const XmCell& cell : pattern.cells) PackXmCell(cell, packing, packed);
    }
    std::vector<uint8_t>& out = image.bytes;
    image.pattern_offsets.push_back(out.size());
    // Nine bytes are what follows: 4 for the length, 1 for the type, 2 for the rows and 2 for the
    // data size. A larger value is padded with zeros to match; a smaller one changes only the
    // field.
    uint32_t header_length = pattern.header_length.value_or(9);
    AppendU32(out, header_length);
    out.push_back(0);  // packing type
    AppendU16(out, static_cast<uint16_t>(pattern.rows));
    AppendU16(out, static_cast<uint16_t>(packed.size()));
    if (header_length > 9) out.insert(out.end(), header_length - 9, 0);
    image.pattern_data_offsets.push_back(out.size());
    out.insert(out.end(), packed.begin(), packed.end());
}

void WriteEnvelopePoints(const XmEnvelope& envelope, std::vector<uint8_t>& out) {
    // Unused points are written too, so that an envelope takes 12 x 4 = 48 bytes and the fields
    // after it keep their places.
    for (size_t i = 0; i < 12; ++i) {
        XmEnvelopePoint point = i < envelope.points.size() ? envelope.points[i] : XmEnvelopePoint{};
        AppendU16(out, point.tick);
        AppendU16(out, point.value);
    }
}

uint8_t EnvelopeCount(const XmEnvelope& envelope) {
    return static_cast<uint8_t>(std::min<size_t>(envelope.points.size(), 12));
}

// Writes 40 bytes: 12 for the lengths, 6 single bytes and 22 for the name. WriteInstrument states
// that 40 in its own header, so the two must change together.
void WriteSampleHeader(const XmSample& sample, std::vector<uint8_t>& out) {
    AppendU32(out, sample.length_field.value_or(sample.Bytes()));
    AppendU32(out, sample.loop_start);
    AppendU32(out, sample.loop_length);
    out.push_back(sample.volume);
    out.push_back(static_cast<uint8_t>(sample.finetune));
    // The low two bits hold the loop kind and the bit of value 16 marks 16-bit data.
    out.push_back(sample.type_field.value_or(static_cast<uint8_t>((sample.loop & 3) | (sample.sixteen ? 16 : 0))));
    out.push_back(sample.panning);
    out.push_back(static_cast<uint8_t>(sample.relative_note));
    out.push_back(0);
    PutText(out, sample.name, 22);
}

// Each value as its difference from the one before, wrapping.
void WriteSampleData(const XmSample& sample, std::vector<uint8_t>& out) {
    int32_t previous = 0;
    for (int16_t value : sample.values) {
        if (sample.sixteen) {
            AppendU16(out, static_cast<uint16_t>(value - previous));
        } else {
            // Only the low byte of the difference is kept, and a reader's wrapping addition
            // restores the value: from 100 to -100 is -200, stored as 56, and 100 + 56 = 156 is
            // -100 as a signed byte.
            out.push_back(static_cast<uint8_t>(value - previous));
        }
        previous = value;
    }
}

void WriteInstrument(const XmInstrument& instrument, XmImage& image) {
    std::vector<uint8_t>& out = image.bytes;
    size_t start = out.size();
    image.instrument_offsets.push_back(start);
    bool has_samples = !instrument.samples.empty();
    // Without samples the header ends after the sample count: 4 + 22 + 1 + 2 = 29 bytes.
    uint32_t header_size = instrument.header_size.value_or(has_samples ? 263 : 29);
    AppendU32(out, header_size);
    PutText(out, instrument.name, 22);
    out.push_back(instrument.type);
    AppendU16(out, static_cast<uint16_t>(instrument.samples.size()));
    size_t written = 29;
    if (has_samples) {
        AppendU32(out, 40);
        out.insert(out.end(), instrument.sample_map.begin(), instrument.sample_map.end());
        WriteEnvelopePoints(instrument.volume_envelope, out);
        WriteEnvelopePoints(instrument.panning_envelope, out);
        out.push_back(EnvelopeCount(instrument.volume_envelope));
        out.push_back(EnvelopeCount(instrument.panning_envelope));
        for (const XmEnvelope* envelope : {&instrument.volume_envelope, &instrument.panning_envelope}) {
            out.push_back(envelope->sustain);
            out.push_back(envelope->loop_start);
            out.push_back(envelope->loop_end);
        }
        out.push_back(instrument.volume_envelope.type);
        out.push_back(instrument.panning_envelope.type);
        out.push_back(instrument.vibrato_type);
        out.push_back(instrument.vibrato_sweep);
        out.push_back(instrument.vibrato_depth);
        out.push_back(instrument.vibrato_rate);
        AppendU16(out, instrument.fade_out);
        AppendU16(out, 0);
        // The running total of the fields above, which relies on sample_map holding 96 entries.
        // The default size of 263 thus leaves 20 zero bytes of padding; a field added above must
        // be counted here.
        written = 243;
    }
    if (header_size > written) out.insert(out.end(), header_size - written, 0);

    // An entry is added even for an instrument without samples, so that the outer index stays
    // equal to the instrument's number.
    std::vector<size_t>& headers = image.sample_header_offsets.emplace_back();
    std::vector<size_t>& data = image.sample_data_offsets.emplace_back();
    for (const XmSample& sample : instrument.samples) {
        headers.push_back(out.size());
        WriteSampleHeader(sample, out);
    }
    // A second loop, because all of an instrument's sample headers come before the first sample's
    // data.
    for (const XmSample& sample : instrument.samples) {
        data.push_back(out.size());
        WriteSampleData(sample, out);
    }
}

}  // namespace

// Overwrites two bytes in place, low byte first, and grows the vector when they lie past its end:
// offset 3 in a 2-byte vector gives 5 bytes, with the gap zero.
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    if (bytes.size() < offset + 2) bytes.resize(offset + 2);
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PackXmCell(const XmCell& cell, XmPacking packing, std::vector<uint8_t>& out) {
    const std::optional<uint8_t>* fields[5] = {&cell.note, &cell.instrument, &cell.volume, &cell.effect, &cell.parameter};
    bool full = cell.note && cell.instrument && cell.volume && cell.effect && cell.parameter;
    // A packed cell is recognised by the high bit of its first byte, so a cell may go out bare
    // only if it starts with a note below 0x80.
    bool note_fits = cell.note && *cell.note < 0x80;
    bool bare = note_fits && ((packing == XmPacking::BareWhereFull && full) || packing == XmPacking::Mixed);
    if (bare) {
        // Five bytes without a mask, with 0 for an absent field. A full cell saves one byte this
        // way; under Mixed, a cell with little more than a note grows.
        for (const std::optional<uint8_t>* field : fields) out.push_back(field->value_or(0));
        return;
    }
    uint8_t mask = 0x80;
    for (int i = 0; i < 5; ++i) {
        // Bit i announces field i, and the fields follow in the same order. Note 49 with
        // instrument 1 becomes 0x83, 0x31, 0x01.
        if (fields[i]->has_value()) mask |= static_cast<uint8_t>(1 << i);
    }
    out.push_back(mask);
    for (const std::optional<uint8_t>* field : fields) {
        if (field->has_value()) out.push_back(**field);
    }
}

XmImage WriteXm(const XmModule& module, XmPacking packing) {
    XmImage image;
    WriteHeader(module, image.bytes);
    for (const XmPattern& pattern : module.patterns) WritePattern(pattern, packing, image);
    for (const XmInstrument& instrument : module.instruments) WriteInstrument(instrument, image);
    return image;
}
