/*
 * Builds XM modules in memory for comparing playback, covering notes, slides, volume, panning,
 * envelopes and timing. Each part describes one channel as 64 rows in a row; WithLines cuts such
 * lines into two patterns and adds the one instrument list that they share. A caller takes a
 * single part by index or gets them side by side, a channel each. Only the table of parts outlives
 * a call, so each module is built afresh.
 */
#include "xm_comparison_module.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kRows = 32;  // per pattern; every part has two patterns
// XM's key-off note, one past its 96 playable notes.
constexpr uint8_t kOff = 97;

// Notes from C-4 up.
constexpr uint8_t C4 = 49, D4 = 51, E4 = 53, F4 = 54, G4 = 56, A4 = 58, C5 = 61, D5 = 63, E5 = 65;

// One-based places in the list that Instruments() returns, so the two orders must change together.
// Only kOneShot has an 8-bit sample: kSine8 is 16-bit like kSine16.
enum : uint8_t { kSine16 = 1, kSine8, kSustained, kLooped, kPanned, kOneShot };

// Whole sine cycles of 32 samples, looped over 128 of them; the loop is one
// byte longer, since our player drops the loop's last sample.
XmSample Sine(bool sixteen, bool looped, int cycles = 129) {
    XmSample sample;
    sample.sixteen = sixteen;
    double amplitude = sixteen ? 16000.0 : 80.0;
    for (int i = 0; i < cycles * 32; ++i) {
        sample.values.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * i / 32))));
    }
    if (looped) {
        sample.loop = 1;
        // In bytes: 129 cycles of 16-bit samples give 128 * 32 * 2 + 1 = 8193 of the 8256 stored.
        // The cycle left out of the loop leaves room for the odd byte.
        sample.loop_length = (cycles - 1) * 32 * (sixteen ? 2 : 1) + 1;
    }
    sample.volume = 64;
    sample.panning = 128;
    return sample;
}

XmInstrument Instrument(XmSample sample) {
    XmInstrument instrument;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

std::vector<XmInstrument> Instruments() {
    // Every looped sample is 16-bit: libxmp halves the odd byte length of
    // the loop to the same 4096 samples that we play, so both loops hold
    // whole cycles. An 8-bit loop would differ by the one dropped sample.
    std::vector<XmInstrument> list = {Instrument(Sine(true, true)), Instrument(Sine(true, true))};
    XmInstrument sustained = Instrument(Sine(true, true));
    // Flags 3 switch on the envelope and its sustain, which holds at point 2 (tick 12, level 40)
    // until key off.
    sustained.volume_envelope = XmEnvelope{{{0, 0}, {4, 64}, {12, 40}, {30, 20}, {50, 0}}, 3, 2, 0, 0};
    sustained.fade_out = 900;
    list.push_back(sustained);
    XmInstrument looped = Instrument(Sine(true, true));
    // Flags 5 mean on and looped, between points 1 and 2. The loop keeps the envelope from its
    // final zero, so after key off the fade-out has to silence the note.
    looped.volume_envelope = XmEnvelope{{{0, 64}, {10, 24}, {20, 56}, {30, 0}}, 5, 0, 1, 2};
    looped.fade_out = 1200;
    list.push_back(looped);
    XmInstrument panned = Instrument(Sine(true, true));
    panned.panning_envelope = XmEnvelope{{{0, 32}, {10, 12}, {20, 52}, {30, 32}}, 1, 0, 0, 0};
    list.push_back(panned);
    list.push_back(Instrument(Sine(false, false, 60)));
    return list;
}

using Line = std::vector<XmCell>;  // 64 rows

// The volume is the raw column byte, not a level: 0x10 to 0x50 set 0 to 64, so 0x40 is volume 48.
// Higher bytes are slides and other commands.
XmCell N(uint8_t note, uint8_t instrument, std::optional<uint8_t> volume = {}) { return XmCell{note, instrument, volume, {}, {}}; }
XmCell Fx(uint8_t effect, uint8_t parameter) { return XmCell{{}, {}, {}, effect, parameter}; }
XmCell NFx(uint8_t note, uint8_t instrument, uint8_t effect, uint8_t parameter) {
    return XmCell{note, instrument, {}, effect, parameter};
}
XmCell V(uint8_t volume) { return XmCell{{}, {}, volume, {}, {}}; }
XmCell Off() { return XmCell{kOff, {}, {}, {}, {}}; }

struct Part {
    const char* name;
    std::function<Line()> line;
};

Line Build(std::initializer_list<std::pair<uint32_t, XmCell>> cells) {
    Line line(2 * kRows);
    // A row past 63 throws, and a row given twice keeps its last cell.
    for (const auto& [row, cell] : cells) line.at(row) = cell;
    return line;
}

// Every note is followed by two silent ticks or more before the next (the
// first is where libxmp ramps the old note down), so that
// onsets show as a rise from silence.
const std::vector<Part>& Parts() {
    static const std::vector<Part> parts = {
        {"notes and the volume column", [] {
             // Row 21 tests the upper limit: from volume 24, sliding up 15 on five ticks would
             // give 99, and volume stops at 64.
             return Build({{0, N(C4, kSine16, 0x40)}, {2, Off()}, {3, N(E4, kSine8, 0x30)}, {5, Off()},
                           {6, N(G4, kSine16, 0x50)}, {7, V(0x63)}, {8, V(0x75)}, {9, Off()}, {10, N(C5, kOneShot)},
                           {12, Off()}, {13, N(A4, kSine16, 0x50)}, {14, V(0x88)}, {15, V(0x94)}, {16, Off()},
                           {17, N(D5, kSine8)}, {18, V(0x62)}, {19, Off()}, {20, N(E5, kSine16, 0x28)}, {21, V(0x7F)},
                           {22, Off()}, {32, N(F4, kSine16)}, {34, Off()}});
         }},
        {"pitch slides", [] {
             // A parameter of 0 repeats the effect's last one, so rows 3, 7 and 10 depend on the
             // rows before them. The notes beside effect 3 are slide targets and start no new
             // note.
             return Build({{0, N(C4, kSine16)}, {1, Fx(0x01, 0x08)}, {2, Fx(0x02, 0x04)}, {3, Fx(0x02, 0)}, {4, Off()},
                           {5, N(C4, kSine16)}, {6, XmCell{D5, {}, {}, 0x03, 0x20}}, {7, Fx(0x03, 0)},
                           {8, Fx(0x0E, 0x12)}, {9, Fx(0x0E, 0x23)}, {10, Fx(0x0E, 0x10)}, {11, Off()},
                           {12, N(E4, kSine8)}, {13, Fx(0x01, 0x06)}, {14, XmCell{C4, {}, {}, 0x03, 0x08}},
                           {15, Fx(0x03, 0)}, {16, Fx(0x03, 0)}, {17, Off()}, {32, N(G4, kSine16)},
                           {33, Fx(0x02, 0x10)}, {34, Off()}});
         }},
        {"volume effects", [] {
             // Effects 0x10 and 0x11 change the global volume, which is the whole song's and
             // outlasts the note. Row 13 puts it back to 64, or the later notes would stay
             // quieter.
             return Build({{0, XmCell{C4, kSine16, 0x30, 0x0A, 0x40}}, {1, Fx(0x0A, 0)}, {2, Fx(0x0A, 0x03)},
                           {3, Fx(0x0C, 0x30)}, {4, Fx(0x0E, 0xA4)}, {5, Fx(0x0E, 0xB8)}, {6, Fx(0x0E, 0xA0)},
                           {7, Off()}, {8, NFx(D4, kSine16, 0x0E, 0xC3)}, {10, NFx(F4, kSine8, 0x10, 0x20)},
                           {11, Fx(0x11, 0x02)}, {12, Fx(0x11, 0x30)}, {13, Fx(0x10, 0x40)}, {14, Off()},
                           {15, NFx(G4, kSine16, 0x0C, 0x28)}, {16, Fx(0x0A, 0x10)}, {17, Off()}});
         }},
        {"panning", [] {
             // The note on row 6 lasts six rows, 36 ticks at speed 6, enough for the whole 30-tick
             // panning envelope.
             return Build({{0, NFx(C4, kSine16, 0x08, 0x40)}, {2, Fx(0x08, 0xC0)},
                           {5, Off()}, {6, N(E4, kPanned)}, {12, Off()},
                           {13, NFx(G4, kSine8, 0x08, 0x90)}, {15, Off()}});
         }},
        {"envelopes, key off and fade-out", [] {
             // Row 3 comes at tick 18, after the sustain point at tick 12, so the key off releases
             // a held envelope.
             return Build({{0, N(C4, kSustained)}, {3, Off()}, {14, N(E4, kLooped)}, {22, Off()},
                           {32, N(G4, kSustained)}, {40, Off()}, {52, N(A4, kSine16)}, {53, Off()}});
         }},
        {"timing: speed, BPM, breaks and jumps", [] {
             // Effect 0x0F sets the speed up to 0x1F and the BPM above that. At speed 1 a row is
             // one tick, so rows 5 and 6 together give the two silent ticks. The break on row 10
             // goes to row 4 of the second pattern, which is row 36 here; rows 11 to 35 are
             // skipped. Row 40 jumps back to the start, with BPM 125 already restored.
             return Build({{0, NFx(C4, kSine16, 0x0F, 0x03)}, {1, Off()}, {2, NFx(D4, kSine8, 0x0F, 150)},
                           {3, Off()}, {4, NFx(E4, kSine16, 0x0F, 0x01)}, {5, Off()}, {7, NFx(F4, kSine16, 0x0F, 0x1F)},
                           {8, Off()}, {9, NFx(G4, kSine16, 0x0F, 0x05)}, {10, Fx(0x0D, 0x04)}, {36, N(A4, kSine8)},
                           {37, Off()}, {38, NFx(C5, kSine16, 0x0F, 125)}, {39, Off()}, {40, Fx(0x0B, 0x00)}});
         }},
    };
    return parts;
}

XmModule WithLines(const std::vector<Line>& lines) {
    XmModule module;
    module.name = "comparison";
    module.channels = static_cast<uint16_t>(lines.size());
    module.speed = 6;
    module.bpm = 125;
    module.orders = {0, 1};
    for (uint32_t p = 0; p < 2; ++p) {
        XmPattern pattern(kRows, module.channels);
        for (uint32_t c = 0; c < lines.size(); ++c) {
            // Unchecked indexing: each line needs its full 64 rows. Row 36 of a line lands on row
            // 4 of pattern 1.
            for (uint32_t r = 0; r < kRows; ++r) pattern.At(r, c) = lines[c][p * kRows + r];
        }
        module.patterns.push_back(pattern);
    }
    module.instruments = Instruments();
    return module;
}

}  // namespace

size_t ComparisonPartCount() { return Parts().size(); }
const char* ComparisonPartName(size_t part) { return Parts().at(part).name; }
// The part plays on the only channel; an index past the last part throws.
XmModule ComparisonPart(size_t part) { return WithLines({Parts().at(part).line()}); }

XmModule ComparisonModule() {
    std::vector<Line> lines;
    // Channels follow the order of Parts(). Speed, BPM, jumps and global volume belong to the
    // song, so one part's effects reach the others here.
    for (const Part& part : Parts()) lines.push_back(part.line());
    return WithLines(lines);
}
