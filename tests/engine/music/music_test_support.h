// Helpers shared by the XM tests: small modules made by the writer, and a
// player that loads one into a Mixer with no device and runs it tick by
// tick, or mixes it into memory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "SoundBankWriter.h"
#include "XmWriter.h"
#include "engine/sound/Mixer.h"

constexpr uint32_t kStereo16 = kMixerOutput16Bit | kMixerOutputStereo;

// Notes as the file writes them: C-4 is 49.
constexpr uint8_t kC4 = 49;
constexpr uint8_t kFileKeyOff = 97;

inline XmCell Cell(std::optional<uint8_t> note, std::optional<uint8_t> instrument = {},
                   std::optional<uint8_t> volume = {}, std::optional<uint8_t> effect = {},
                   std::optional<uint8_t> parameter = {}) {
    return XmCell{note, instrument, volume, effect, parameter};
}
inline XmCell Effect(uint8_t effect, uint8_t parameter) { return Cell({}, {}, {}, effect, parameter); }
inline XmCell NoteWith(uint8_t note, uint8_t instrument, uint8_t effect, uint8_t parameter) {
    return Cell(note, instrument, {}, effect, parameter);
}

// Whole cycles of a sine, `cycle` samples each; 8-bit values within -100..100.
inline XmSample SineSample(int cycles, int cycle, bool sixteen, uint8_t loop = 1) {
    XmSample sample;
    sample.sixteen = sixteen;
    double amplitude = sixteen ? 20000.0 : 100.0;
    for (int i = 0; i < cycles * cycle; ++i) {
        sample.values.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * i / cycle))));
    }
    sample.loop = loop;
    if (loop) sample.loop_length = sample.Bytes();
    return sample;
}

// A constant value: every mixed frame shows the volume that plays.
inline XmSample FlatSample(size_t frames, int16_t value, bool sixteen = false, uint8_t loop = 1) {
    XmSample sample;
    sample.sixteen = sixteen;
    sample.values.assign(frames, value);
    sample.loop = loop;
    if (loop) sample.loop_length = sample.Bytes();
    return sample;
}

inline XmInstrument InstrumentOf(XmSample sample) {
    XmInstrument instrument;
    instrument.name = "test";
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

// A module of one pattern per entry of `rows_of_patterns`, each cell list
// row by row (`channels` cells a row), played in pattern order unless
// `orders` says otherwise.
inline XmModule ModuleOf(uint32_t channels, const std::vector<std::vector<XmCell>>& rows_of_patterns,
                         std::vector<XmInstrument> instruments, std::vector<uint8_t> orders = {}) {
    XmModule module;
    module.name = "test";
    module.channels = static_cast<uint16_t>(channels);
    for (const std::vector<XmCell>& cells : rows_of_patterns) {
        XmPattern pattern(static_cast<uint32_t>(cells.size() / channels), channels);
        pattern.cells = cells;
        module.patterns.push_back(pattern);
    }
    if (orders.empty()) {
        for (size_t i = 0; i < rows_of_patterns.size(); ++i) orders.push_back(static_cast<uint8_t>(i));
    }
    module.orders = orders;
    module.instruments = std::move(instruments);
    return module;
}

// A Mixer with no device and one module, run tick by tick or mixed.
class ModulePlayer {
public:
    explicit ModulePlayer(uint32_t output_flags = kStereo16, uint32_t mix_rate = 44100, uint32_t half_bytes = 11024)
        : output_(half_bytes / 2 + 1), mixer(output_flags, mix_rate, 64, output_.data(), half_bytes) {}
    ~ModulePlayer() {
        for (uint32_t slot = 0; slot < Mixer::kModuleSlots; ++slot) mixer.StopModule(slot);
        mixer.FreeModule(&module);
    }

    bool Load(const std::vector<uint8_t>& bytes) {
        return mixer.LoadModuleFromMemory(bytes.data(), bytes.size(), &module) == 1;
    }
    bool Load(const XmModule& description, XmPacking packing = XmPacking::BareWhereFull) {
        return Load(WriteXm(description, packing).bytes);
    }
    // Loads and starts; the module becomes current for direct ticks.
    void Play(const XmModule& description) {
        ASSERT_TRUE(Load(description));
        ASSERT_EQ(mixer.StartModule(&module), 0);
        mixer.current_module = &module;
    }

    ModuleChannel& Channel(uint32_t i = 0) { return module.channels[i]; }

    // One tick as Mix runs it: the tick's processing, then its samples
    // mixed into a scratch piece (so that positions advance).
    void Tick() {
        mixer.current_module = &module;
        mixer.ModuleTick();
        scratch_.assign(module.tick_length, 0);
        mixer.MixModuleChannels(scratch_.data(), module.tick_length);
    }
    // The piece mixed by the last tick.
    const std::vector<int32_t>& LastTick() const { return scratch_; }

    // `ticks` ticks; `read` runs after each tick's processing, before its mix.
    template <typename T>
    std::vector<T> Run(int ticks, const std::function<T(const ModuleChannel&)>& read, uint32_t channel = 0) {
        std::vector<T> values;
        for (int i = 0; i < ticks; ++i) {
            mixer.current_module = &module;
            mixer.ModuleTick();
            values.push_back(read(module.channels[channel]));
            scratch_.assign(module.tick_length, 0);
            mixer.MixModuleChannels(scratch_.data(), module.tick_length);
        }
        return values;
    }

    // One half mixed as the audio thread would.
    std::vector<int16_t> MixHalf() {
        std::vector<int16_t> out(mixer.samples_per_half);
        mixer.SetOutputBuffer(out.data());
        mixer.Mix();
        return out;
    }

private:
    std::vector<int16_t> output_;
    std::vector<int32_t> scratch_;

public:
    Mixer mixer;
    MusicModule module;
};

// The cells of a re-packed pattern, decoded back per channel: mask and the
// five values (0 where absent).
struct RepackedCell {
    uint8_t mask = 0;
    uint8_t values[5] = {};
    bool operator==(const RepackedCell&) const = default;
};

inline std::vector<RepackedCell> DecodeRepacked(const ModulePattern& pattern, uint32_t channels) {
    std::vector<RepackedCell> cells(size_t{pattern.rows} * channels);
    const uint8_t* at = pattern.data;
    for (uint32_t row = 0; row < pattern.rows; ++row) {
        uint32_t channel = 0;
        for (;;) {
            uint8_t byte = *at++;
            if (byte == 0) break;
            if (byte < 0x80) {
                channel = byte;
                continue;
            }
            RepackedCell& cell = cells[size_t{row} * channels + channel];
            cell.mask = byte & 0x1F;
            for (int field = 0; field < 5; ++field) {
                if (cell.mask & (1 << field)) cell.values[field] = *at++;
            }
            if (channel + 1 >= channels) break;
            ++channel;
        }
    }
    return cells;
}
