// Reading an XM file into a MusicModule: the header, the patterns re-packed
// into the engine's row form, the instruments with their envelopes, and the
// samples delta-decoded and prepared for click-free loops. The file is
// untrusted: every count is checked against its limit and every part against
// the bytes that remain, and any failure frees what was loaded.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "engine/sound/Mixer.h"

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A cursor over the file that never reads past its end.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    // The next `count` bytes, or null when fewer remain.
    const uint8_t* Take(size_t count) {
        if (count > size_ - at_) return nullptr;
        const uint8_t* start = bytes_ + at_;
        at_ += count;
        return start;
    }
    bool Skip(size_t count) { return Take(count) != nullptr; }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

std::unique_ptr<char[]> CopyName(const uint8_t* field) {
    std::unique_ptr<char[]> name(new char[21]());
    std::memcpy(name.get(), field, 20);
    return name;
}

bool ReadHeader(ByteReader& in, MusicModule& module) {
    const uint8_t* header = in.Take(kXmHeaderBytes);
    if (!header) return false;
    module.song_length = ReadU16(header + 64);
    module.restart_position = ReadU16(header + 66);
    module.channel_count = ReadU16(header + 68);
    module.pattern_count = ReadU16(header + 70);
    module.instrument_count = ReadU16(header + 72);
    if (module.song_length == 0 || module.song_length > kMaxSongLength) return false;
    if (module.channel_count == 0 || module.channel_count > kMaxModuleChannels) return false;
    if (module.pattern_count > kMaxPatterns || module.instrument_count > kMaxInstruments) return false;
    if (module.restart_position >= module.song_length) module.restart_position = 0;

    module.module_name = CopyName(header + 17);
    module.tracker_name = CopyName(header + 38);
    module.xm_flags = ReadU16(header + 74);
    module.module_flags = (module.xm_flags & 1) ? kModuleLinear : 0;
    // The ranges that Fxx can set: BPM 0 would divide by zero, and a tick
    // length of 0 would never end.
    module.default_speed = std::min<uint32_t>(ReadU16(header + 76), 31);
    module.default_bpm = std::clamp<uint32_t>(ReadU16(header + 78), 32, 255);
    module.speed = module.default_speed;
    module.bpm = module.default_bpm;
    module.order_table.reset(new uint32_t[module.song_length]);
    for (uint32_t i = 0; i < module.song_length; ++i) module.order_table[i] = header[80 + i];
    return true;
}

// One XM cell from the packed data: the mask of present fields and their
// values (0 where absent). False when the cell's bytes run past the data.
bool ReadPackedCell(const uint8_t*& at, const uint8_t* end, uint8_t& mask, uint8_t values[5]) {
    if (at >= end) return false;
    uint8_t first = *at;
    size_t available = static_cast<size_t>(end - at);
    if (first & kCellMask) {
        mask = first & kCellAll;
        if (available < 1u + std::popcount(mask)) return false;
        ++at;
        for (int field = 0; field < 5; ++field) values[field] = (mask & (1 << field)) ? *at++ : 0;
    } else {
        if (available < 5) return false;
        mask = kCellAll;
        for (int field = 0; field < 5; ++field) values[field] = *at++;
    }
    return true;
}

// Fields that XM writes to mean "nothing" are dropped: note 0 or past key
// off, instrument 0, and effect 0 with parameter 0 (which would otherwise
// play as an arpeggio that resets the period every tick).
void DropAbsentFields(uint8_t& mask, const uint8_t values[5]) {
    if ((mask & kCellNote) && (values[0] == 0 || values[0] > kKeyOffNote + 1)) mask &= ~kCellNote;
    if ((mask & kCellInstrument) && values[1] == 0) mask &= ~kCellInstrument;
    if ((mask & (kCellEffect | kCellParameter)) && values[3] == 0 && values[4] == 0) {
        mask &= ~(kCellEffect | kCellParameter);
    }
}

// Re-packs the pattern's cells row by row. A cell that runs past the data
// ends the data there: it and every later cell are empty. A bare-note cell
// takes six bytes re-packed, so the block is rows x channels x 6.
void RepackPattern(const uint8_t* data, size_t size, uint32_t channels, ModulePattern& pattern) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t{pattern.rows} * channels * 6]);
    size_t out = 0;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    bool more = true;
    for (uint32_t row = 0; row < pattern.rows; ++row) {
        uint32_t expected = 0;  // the channel a reader takes the next cell for
        for (uint32_t channel = 0; channel < channels; ++channel) {
            uint8_t mask = 0;
            uint8_t values[5] = {};
            if (more && !ReadPackedCell(at, end, mask, values)) {
                more = false;
                mask = 0;
            }
            DropAbsentFields(mask, values);
            if (!mask) continue;
            if (channel != expected) block[out++] = static_cast<uint8_t>(channel);
            block[out++] = kCellMask | mask;
            for (int field = 0; field < 5; ++field) {
                if (mask & (1 << field)) block[out++] = values[field];
            }
            expected = channel + 1;
        }
        if (expected != channels) block[out++] = 0;
    }
    pattern.owned.reset(new uint8_t[out]);
    std::memcpy(pattern.owned.get(), block.get(), out);
    pattern.size = static_cast<uint32_t>(out);
    pattern.data = pattern.owned.get();
}

bool ReadPattern(ByteReader& in, uint32_t channels, const uint8_t* zero_block, ModulePattern& pattern) {
    const uint8_t* header = in.Take(9);
    if (!header) return false;
    uint32_t header_length = ReadU32(header);
    pattern.rows = ReadU16(header + 5);
    uint32_t packed_size = ReadU16(header + 7);
    if (header_length > 9 && !in.Skip(header_length - 9)) return false;
    if (pattern.rows == 0 || pattern.rows > kMaxPatternRows) return false;
    if (packed_size == 0) {
        pattern.data = zero_block;
        pattern.size = pattern.rows;
        return true;
    }
    const uint8_t* packed = in.Take(packed_size);
    if (!packed) return false;
    RepackPattern(packed, packed_size, channels, pattern);
    return true;
}

// Counts past 12 are clamped; a count of 0, or a point index outside the
// points, switches off what it names.
void ReadEnvelope(const uint8_t* points, uint8_t count, const uint8_t* sustain_loop, uint8_t type, Envelope& envelope) {
    envelope.count = std::min<uint8_t>(count, kEnvelopePoints);
    envelope.sustain = sustain_loop[0];
    envelope.loop_start = sustain_loop[1];
    envelope.loop_end = sustain_loop[2];
    envelope.type = type;
    if (envelope.count == 0) envelope.type &= ~kEnvelopeOn;
    if (envelope.sustain >= envelope.count) envelope.type &= ~kEnvelopeSustain;
    if (envelope.loop_start >= envelope.count || envelope.loop_end >= envelope.count ||
        envelope.loop_end < envelope.loop_start) {
        envelope.type &= ~kEnvelopeLoop;
    }
    for (uint32_t i = 0; i < envelope.count; ++i) {
        envelope.points[i].tick = ReadU16(points + 4 * i);
        envelope.points[i].value = std::min<uint16_t>(ReadU16(points + 4 * i + 2), 64);
    }
}

struct SampleFields {
    uint32_t length;  // bytes in the file
    uint32_t loop_start;
    uint32_t loop_length;
};

SampleFields ReadSampleHeader(const uint8_t* header, ModuleSample& sample) {
    SampleFields fields{ReadU32(header), ReadU32(header + 4), ReadU32(header + 8)};
    sample.volume = std::min<uint8_t>(header[12], 64);
    sample.finetune = static_cast<int8_t>(header[13]);
    sample.type = header[14];
    sample.panning = header[15];
    sample.relative_note = static_cast<int8_t>(header[16]);
    std::memcpy(sample.name, header + 18, 22);
    return fields;
}

int32_t SampleValue(const ModuleSample& sample, uint32_t index) {
    if (sample.type & 16) {
        return static_cast<int16_t>(ReadU16(sample.data.get() + 2 * size_t{index}));
    }
    return static_cast<int8_t>(sample.data[index]);
}

void SetSampleValue(ModuleSample& sample, uint32_t index, int32_t value) {
    if (sample.type & 16) {
        uint16_t bits = static_cast<uint16_t>(value);
        sample.data[2 * size_t{index}] = static_cast<uint8_t>(bits & 0xFF);
        sample.data[2 * size_t{index} + 1] = static_cast<uint8_t>(bits >> 8);
    } else {
        sample.data[index] = static_cast<uint8_t>(value);
    }
}

// A loop that starts at or past the end is dropped, one that runs past the
// end is cut there, and one under 12 bytes is dropped; all before the loop's
// last two samples are rewritten, so the rewrite stays inside the data. The
// played loop then ends one sample early and leads smoothly back to its start.
void PrepareLoop(ModuleSample& sample, uint32_t start, uint32_t length) {
    if (sample.type & 3) {
        if (start >= sample.length) {
            length = 0;
        } else if (uint64_t{start} + length > sample.length) {
            length = sample.length - start;
        }
        if (length < 12) sample.type &= ~3;
    }
    if (!(sample.type & 3)) {
        sample.loop_start = 0;
        sample.loop_length = 0;
        return;
    }
    sample.loop_start = start;
    sample.loop_length = length - 1;
    bool sixteen = (sample.type & 16) != 0;
    uint32_t last = sixteen ? (start + length - 1) / 2 : start + length - 1;
    uint32_t first = sixteen ? start / 2 : start;
    int32_t first_value = SampleValue(sample, first);
    SetSampleValue(sample, last, first_value);
    if (last > 1) SetSampleValue(sample, last - 1, (SampleValue(sample, last - 2) + first_value) >> 1);
}

// Undoes the delta coding (each value adds to the previous one, wrapping)
// and appends one 0 sample. A 16-bit sample's odd last byte is not a sample.
void DecodeSample(const uint8_t* coded, uint32_t file_length, const SampleFields& fields, ModuleSample& sample) {
    bool sixteen = (sample.type & 16) != 0;
    sample.length = sixteen ? file_length & ~1u : file_length;
    sample.data.reset(new uint8_t[size_t{sample.length} + (sixteen ? 2 : 1)]());
    if (sixteen) {
        uint16_t value = 0;
        for (uint32_t i = 0; i < sample.length / 2; ++i) {
            value = static_cast<uint16_t>(value + ReadU16(coded + 2 * size_t{i}));
            sample.data[2 * size_t{i}] = static_cast<uint8_t>(value & 0xFF);
            sample.data[2 * size_t{i} + 1] = static_cast<uint8_t>(value >> 8);
        }
    } else {
        uint8_t value = 0;
        for (uint32_t i = 0; i < sample.length; ++i) {
            value = static_cast<uint8_t>(value + coded[i]);
            sample.data[i] = value;
        }
    }
    PrepareLoop(sample, fields.loop_start, fields.loop_length);
}

// The instrument's header, its sample headers and its samples' data. An
// instrument without samples makes no record. Header sizes below what is
// read skip nothing; samples past the 16th are read past.
bool ReadInstrument(ByteReader& in, std::unique_ptr<ModuleInstrument>& record) {
    const uint8_t* header = in.Take(29);
    if (!header) return false;
    uint32_t header_size = ReadU32(header);
    uint32_t sample_count = ReadU16(header + 27);
    if (sample_count == 0) return header_size <= 29 || in.Skip(header_size - 29);
    // The 214 bytes follow the first 29 in the file, so `header` spans both.
    if (!in.Take(214)) return false;
    if (header_size > 243 && !in.Skip(header_size - 243)) return false;

    auto instrument = std::make_unique<ModuleInstrument>();
    std::memcpy(instrument->name, header + 4, 22);
    instrument->type = header[26];
    std::memcpy(instrument->sample_map, header + 33, 96);
    ReadEnvelope(header + 129, header[225], header + 227, header[233], instrument->volume_envelope);
    ReadEnvelope(header + 177, header[226], header + 230, header[234], instrument->panning_envelope);
    instrument->vibrato_type = header[235];
    instrument->vibrato_sweep = header[236];
    instrument->vibrato_depth = header[237];
    instrument->vibrato_rate = header[238];
    instrument->fade_out = ReadU16(header + 239);

    const uint8_t* sample_headers = in.Take(size_t{sample_count} * 40);
    if (!sample_headers) return false;
    instrument->sample_count = std::min(sample_count, kMaxInstrumentSamples);
    std::vector<SampleFields> fields(sample_count);
    for (uint32_t i = 0; i < sample_count; ++i) {
        ModuleSample past_the_kept;
        ModuleSample* sample = &past_the_kept;
        if (i < kMaxInstrumentSamples) {
            instrument->samples[i] = std::make_unique<ModuleSample>();
            sample = instrument->samples[i].get();
        }
        fields[i] = ReadSampleHeader(sample_headers + 40 * size_t{i}, *sample);
    }
    for (uint32_t i = 0; i < sample_count; ++i) {
        const uint8_t* coded = in.Take(fields[i].length);
        if (!coded) return false;
        if (i < kMaxInstrumentSamples) DecodeSample(coded, fields[i].length, fields[i], *instrument->samples[i]);
    }
    record = std::move(instrument);
    return true;
}

bool ReadModule(ByteReader& in, const uint8_t* zero_block, MusicModule& module) {
    if (!ReadHeader(in, module)) return false;
    module.patterns.reset(new ModulePattern[module.pattern_count]);
    for (uint32_t i = 0; i < module.pattern_count; ++i) {
        if (!ReadPattern(in, module.channel_count, zero_block, module.patterns[i])) return false;
    }
    for (uint32_t i = 0; i < module.instrument_count; ++i) {
        if (!ReadInstrument(in, module.instruments[i])) return false;
    }
    module.channels.reset(new ModuleChannel[module.channel_count]);
    return true;
}

}  // namespace

int Mixer::LoadModule(int fd, MusicModule* module) {
    if (!module) return 0;
    std::vector<uint8_t> bytes;
    bool ok = true;
    try {
        std::vector<uint8_t> chunk(1 << 16);
        for (;;) {
            ssize_t got = read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) break;
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            if (bytes.size() > kMaxModuleBytes) {
                ok = false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        FreeModule(module);
        return 0;
    }
    return LoadModuleFromMemory(bytes.data(), bytes.size(), module);
}

int Mixer::LoadModuleFromMemory(const uint8_t* bytes, size_t size, MusicModule* module) {
    if (!module) return 0;
    FreeModule(module);
    module->playing = 0;
    module->global_volume.store(64, std::memory_order_relaxed);
    bool ok = false;
    if (bytes && size <= kMaxModuleBytes) {
        try {
            ByteReader in(bytes, size);
            ok = ReadModule(in, zero_block.get(), *module);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        FreeModule(module);
        return 0;
    }
    return 1;
}

void Mixer::FreeModule(MusicModule* module) {
    if (!module) return;
    module->module_name.reset();
    module->tracker_name.reset();
    module->order_table.reset();
    module->patterns.reset();  // each pattern frees only its own rows, never the zero block
    for (std::unique_ptr<ModuleInstrument>& instrument : module->instruments) instrument.reset();
    module->channels.reset();
    module->read_pointer = nullptr;
    module->song_length = 0;
    module->channel_count = 0;
    module->pattern_count = 0;
    module->instrument_count = 0;
}
