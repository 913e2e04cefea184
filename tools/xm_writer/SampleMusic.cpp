/*
 * Composes three XM modules in memory and writes them under the game folder. Tones and drums are
 * synthesised into sample values and wrapped as instruments, while tunes typed as strings are
 * parsed into pattern cells; order lists then string the patterns together. These pieces are tied
 * by position alone: cells name an instrument by its place in the list plus one, and orders name a
 * pattern by its place in the push sequence. The battle module's order positions must also match
 * the constants in SampleMusic.h. Effects are set after the notes, and the battle's volume scaling
 * comes last.
 */
#include "SampleMusic.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "SoundBankWriter.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Samples play at 8363 Hz at C-4: a cycle of 32 samples sounds as C-4.
constexpr double kNominalRate = 8363.0;
// 8363 / 32 is about 261.3 Hz, middle C.
constexpr int kCycle = 32;
constexpr int kLoopCycles = 128;

// Instruments, 1-based as the cells name them.
enum Instrument : uint8_t { kLead = 1, kPulse, kBass, kKick, kSnare, kHat, kPad };

// Battle channels.
enum BattleChannel : uint32_t { kLeadChannel, kHarmonyChannel, kBassChannel, kKickChannel, kSnareChannel, kHatChannel };
constexpr uint32_t kBattleChannels = 6;

// One above the highest note, 96, which is B-7. A name from C8 up would therefore reach or pass
// this value in NoteNumber.
constexpr uint8_t kKeyOff = 97;
constexpr uint8_t kEffectJump = 0x0B;
constexpr uint8_t kEffectVolume = 0x0C;
constexpr uint8_t kEffectSlide = 0x0A;
constexpr uint8_t kEffectTone = 0x03;
constexpr uint8_t kEffectSpeed = 0x0F;

// A linear-congruential noise: the same values on every machine.
class Noise {
public:
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 span 0 to just under 2, so the result runs from -1 up
        // to, but not including, 1. Each generator starts from the same state, so a drum does not
        // depend on which others were built before it.
        return double(state_ >> 8) / double(1 << 23) - 1.0;
    }

private:
    uint32_t state_ = 12345;
};

// A looped tone: whole cycles of `wave`, looped over 128 cycles. The file's
// loop is one sample longer, since the player drops the loop's last sample.
XmSample LoopedTone(double (*wave)(double), bool sixteen, uint8_t volume, uint8_t panning, const char* name) {
    // The values are not clamped, so the waves must stay within range: Saw cannot exceed 0.6 times
    // the sum of 1/k up to 6, about 1.47, which at 20000 is 29400 and fits 16 bits. The 8-bit
    // Pulse reaches 80.
    XmSample sample;
    sample.sixteen = sixteen;
    double amplitude = sixteen ? 20000.0 : 100.0;
    // One cycle more than the loop covers, so the loop's extra sample is real data that continues
    // the wave: 129 x 32 = 4128 values.
    for (int i = 0; i < (kLoopCycles + 1) * kCycle; ++i) {
        sample.values.push_back(static_cast<int16_t>(std::lround(amplitude * wave(kTwoPi * i / kCycle))));
    }
    sample.loop = 1;
    sample.loop_start = 0;
    uint32_t width = sixteen ? 2 : 1;
    // The length is in bytes, hence the width: 128 x 32 x 2 + 1 = 8193 for a 16-bit tone and 4097
    // for an 8-bit one.
    sample.loop_length = kLoopCycles * kCycle * width + 1;
    sample.volume = volume;
    sample.panning = panning;
    sample.name = name;
    return sample;
}

double SoftSine(double phase) { return 0.85 * std::sin(phase) + 0.15 * std::sin(2 * phase); }
// High for the first quarter of a cycle, about 8 of 32 samples, and low for the rest. It expects a
// phase of 0 or more, as fmod keeps the sign.
double Pulse(double phase) { return std::fmod(phase, kTwoPi) < kTwoPi / 4 ? 0.8 : -0.8; }
double Saw(double phase) {
    double sum = 0;
    // The first six harmonics of a sawtooth, with alternating signs and 1/k strength. Stopping at
    // six stays far below the 16 that a 32-sample cycle can carry, which avoids aliasing.
    for (int k = 1; k <= 6; ++k) sum += ((k % 2) ? 1.0 : -1.0) * std::sin(k * phase) / k;
    return sum * 0.6;
}
double Organ(double phase) { return 0.6 * std::sin(phase) + 0.25 * Saw(phase) + 0.15 * std::sin(3 * phase); }

// A one-shot 8-bit drum from a function of time in seconds.
template <typename Shape>
XmSample Drum(double seconds, uint8_t panning, const char* name, Shape shape) {
    XmSample sample;
    int frames = static_cast<int>(seconds * kNominalRate);
    for (int i = 0; i < frames; ++i) {
        // Sums of noise and tone can pass 1: the snare's weights add up to 1.15 and the hat can
        // reach 1.2. Clamping before the scale of 110 keeps the value inside a signed byte.
        double value = std::clamp(shape(i / kNominalRate), -1.0, 1.0);
        sample.values.push_back(static_cast<int16_t>(std::lround(110.0 * value)));
    }
    sample.volume = 64;
    sample.panning = panning;
    sample.name = name;
    return sample;
}

XmSample Kick() {
    double phase = 0;
    return Drum(0.3, 128, "kick", [phase](double t) mutable {
        // Adds each frame's step to a running phase while the pitch drops from about 120 Hz
        // towards 45 Hz. Multiplying the changing frequency by t instead would give a different,
        // faster sweep.
        phase += kTwoPi * (45.0 + 75.0 * std::exp(-t / 0.04)) / kNominalRate;
        return std::exp(-t / 0.12) * std::sin(phase);
    });
}

XmSample Snare() {
    Noise noise;
    return Drum(0.25, 144, "snare", [noise](double t) mutable {
        // Noise that dies over 0.06 s, plus a 180 Hz body that is gone in about half that time.
        return 0.75 * std::exp(-t / 0.06) * noise.Next() + 0.4 * std::exp(-t / 0.03) * std::sin(kTwoPi * 180 * t);
    });
}

XmSample Hat() {
    Noise noise;
    double previous = 0;
    return Drum(0.08, 176, "hat", [noise, previous](double t) mutable {
        double value = noise.Next();
        // Subtracting the previous value is a simple high-pass filter: slow movement cancels and
        // fast movement remains.
        double high = value - previous;  // only the hiss
        previous = value;
        return 0.6 * std::exp(-t / 0.015) * high;
    });
}

// Point numbers count from 0. Type 3 switches on the envelope and its sustain point, type 5 the
// envelope and its loop.
XmEnvelope Envelope(std::vector<XmEnvelopePoint> points, uint8_t type, uint8_t sustain = 0, uint8_t loop_start = 0,
                    uint8_t loop_end = 0) {
    return XmEnvelope{std::move(points), sustain, loop_start, loop_end, type};
}

XmInstrument Tonal(const char* name, XmSample sample, XmEnvelope volume, uint16_t fade_out) {
    XmInstrument instrument;
    instrument.name = name;
    instrument.samples.push_back(std::move(sample));
    instrument.volume_envelope = std::move(volume);
    instrument.fade_out = fade_out;
    return instrument;
}

XmInstrument Percussion(const char* name, XmSample sample) {
    XmInstrument instrument;
    instrument.name = name;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

// The seven instruments every module shares.
std::vector<XmInstrument> Instruments() {
    std::vector<XmInstrument> list;
    list.push_back(Tonal("lead", LoopedTone(SoftSine, true, 52, 104, "lead"),
                         Envelope({{0, 0}, {2, 64}, {12, 44}, {40, 0}}, 3, 2), 1024));
    list.push_back(Tonal("pulse", LoopedTone(Pulse, false, 30, 168, "pulse"),
                         Envelope({{0, 0}, {1, 56}, {8, 36}, {24, 0}}, 3, 2), 1536));
    list.push_back(Tonal("bass", LoopedTone(Saw, true, 56, 128, "bass"),
                         Envelope({{0, 0}, {1, 64}, {20, 48}, {32, 0}}, 3, 2), 2048));
    list.push_back(Percussion("kick", Kick()));
    list.push_back(Percussion("snare", Snare()));
    list.push_back(Percussion("hat", Hat()));
    // The pad loops between its points 2 and 3, so a held chord swells from 40 to 56 over and over
    // instead of reaching the final point.
    XmInstrument pad = Tonal("pad", LoopedTone(Organ, true, 40, 128, "pad"),
                             Envelope({{0, 0}, {24, 56}, {60, 40}, {96, 56}, {140, 0}}, 5, 0, 2, 3), 1024);
    // 32 is the centre, so this loop sways the pad from one side to the other.
    pad.panning_envelope = Envelope({{0, 32}, {48, 14}, {96, 50}, {144, 32}}, 5, 0, 0, 3);
    list.push_back(std::move(pad));
    return list;
}

// A note name such as "C4", "F#5" or "Bb2" as an XM note (C-4 is 49).
uint8_t NoteNumber(const std::string& name) {
    // Semitones above C of the same octave, indexed by letter from A, because octaves begin at C:
    // A4 is 48 + 9 + 1 = 58.
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("note " + name);
    int semitone = kSemitones[name[0] - 'A'];
    size_t at = 1;
    // A lower-case b is a flat, while an upper-case B is a note. Bb2 gives 24 + 11 - 1 + 1 = 35.
    if (name[at] == '#') ++semitone, ++at;
    else if (name[at] == 'b') --semitone, ++at;
    // The checked access makes a name without an octave, such as "C#", throw instead of reading
    // past the end.
    int octave = name.at(at) - '0';
    return static_cast<uint8_t>(octave * 12 + semitone + 1);
}

// One channel's line, a token per row from `first_row`: a note, "." for
// nothing, "^" for key off.
void PutLine(XmPattern& pattern, uint32_t channel, const std::string& line, uint8_t instrument, uint32_t first_row = 0) {
    std::istringstream tokens(line);
    std::string token;
    uint32_t row = first_row;
    while (tokens >> token) {
        if (row >= pattern.rows) throw std::invalid_argument("line longer than the pattern: " + line);
        // The row advances before the token is examined, so rests take up a row too.
        XmCell& cell = pattern.At(row++, channel);
        if (token == ".") continue;
        if (token == "^") {
            cell.note = kKeyOff;
            continue;
        }
        cell.note = NoteNumber(token);
        cell.instrument = instrument;
    }
}

// A drum line: "x" a hit, "o" a soft one, "." nothing.
void PutDrums(XmPattern& pattern, uint32_t channel, const std::string& line, uint8_t instrument, uint8_t note) {
    uint32_t row = 0;
    for (char c : line) {
        // Spaces only group the hits for reading and take no row.
        if (c == ' ') continue;
        if (row >= pattern.rows) throw std::invalid_argument("drum line longer than the pattern");
        XmCell& cell = pattern.At(row++, channel);
        if (c == '.') continue;
        cell.note = note;
        cell.instrument = instrument;
        // Volume column values from 0x10 set the volume, so this is volume 24. A hard hit leaves
        // the column empty and sounds at the sample's own volume.
        if (c == 'o') cell.volume = 0x10 + 24;
    }
}

// A cell holds a single effect, so a second call on the same cell replaces the first.
void SetEffect(XmPattern& pattern, uint32_t row, uint32_t channel, uint8_t effect, uint8_t parameter) {
    pattern.At(row, channel).effect = effect;
    pattern.At(row, channel).parameter = parameter;
}

// Chord roots and the third and fifth above them, as note names per bar.
struct Chord {
    const char* bass_root;  // octave 2
    const char* bass_fifth;
    const char* third;  // octave 4
    const char* fifth;
};

const Chord kDm{"D2", "A2", "F4", "A4"};
const Chord kBb{"Bb1", "F2", "D4", "F4"};
const Chord kC{"C2", "G2", "E4", "G4"};
const Chord kA{"A1", "E2", "C#4", "E4"};
const Chord kGm{"G1", "D2", "Bb3", "D4"};

// Oom-pah: root and fifth on the beats, each released half a beat later.
void PutBass(XmPattern& pattern, uint32_t channel, const std::vector<Chord>& chords) {
    std::string line;
    for (const Chord& c : chords) {
        // Sixteen tokens a chord, so four chords fill a 64-row pattern. The bar's last fifth gets
        // no key off of its own: the root two rows later cuts it and leads into the next bar. The
        // trailing space keeps the bars' tokens apart.
        line += std::string(c.bass_root) + " . ^ . " + c.bass_fifth + " . ^ . " + c.bass_root + " . ^ . " +
                c.bass_fifth + " . " + c.bass_root + " ^ ";
    }
    PutLine(pattern, channel, line, kBass);
}

// Off-beat stabs of the chord's third and fifth.
void PutStabs(XmPattern& pattern, uint32_t channel, const std::vector<Chord>& chords) {
    std::string line;
    for (const Chord& c : chords) {
        // Also sixteen tokens a chord. The stabs fall on rows 2, 6, 10 and 14, between the bass
        // notes on rows 0, 4, 8 and 12.
        line += std::string(". . ") + c.third + " ^ . . " + c.fifth + " ^ . . " + c.third + " ^ . . " + c.fifth + " ^ ";
    }
    PutLine(pattern, channel, line, kPulse);
}

const std::vector<Chord> kProgressionI = {kDm, kBb, kC, kA};
const std::vector<Chord> kProgressionII = {kGm, kDm, kBb, kA};

// Four bars of 16 tokens, 64 rows in all. The space at the end of each piece is needed, since
// adjacent literals are joined: without it ". " and "Bb5" would become the token ".Bb5", which
// NoteNumber rejects.
const char* kMelodyA =
    "D5 . . . F5 . A5 . D6 . . . C6 . A5 . "
    "Bb5 . . . A5 . F5 . D5 . . . F5 . . . "
    "E5 . . . G5 . C6 . E6 . . . D6 . C6 . "
    "C#6 . . . . . A5 . E5 . . . ^ . . . ";
const char* kMelodyB =
    "A5 . . . A5 . G5 F5 E5 . F5 . D5 . . . "
    "D5 . F5 . Bb5 . . . A5 . G5 . F5 . . . "
    "G5 . . . E5 . C5 . G5 . A5 . Bb5 . . . "
    "A5 . . . . . . . ^ . . . . . . . ";
const char* kMelodyC =
    "G5 . . . Bb5 . D6 . . . C6 . Bb5 . A5 . "
    "A5 . . . F5 . D5 . . . E5 . F5 . . . "
    "D6 . . . . . Bb5 . F5 . . . D5 . . . "
    "E5 . . . C#5 . E5 . A5 . . . ^ . . . ";
const char* kMelodyLow =
    "D4 . . . F4 . A4 . D5 . . . C5 . A4 . "
    "Bb4 . . . A4 . F4 . D4 . . . F4 . . . "
    "E4 . . . G4 . C5 . E5 . . . D5 . C5 . "
    "C#5 . . . . . A4 . E4 . . . ^ . . . ";

const char* kKicks = "x...x...x...x... x...x...x...x.x. x...x...x...x... x...x...x..xx...";
const char* kSnares = "....x.......x... ....x.......x... ....x.......x... ....x...x.x.xxxx";
const char* kHats = "o.x.o.x.o.x.o.x. o.x.o.x.o.x.o.x. o.x.o.x.o.x.o.x. o.x.o.x.o.x.o.xx";
// Builds up over the pattern: two bars of soft hits on every other row, one of soft hits on each
// row, then one of hard hits.
const char* kRoll = "o.o.o.o.o.o.o.o. o.o.o.o.o.o.o.o. oooooooooooooooo xxxxxxxxxxxxxxxx";

// A null melody leaves the lead channel empty. Without drums only the snare drops out, kick and
// hat play on, and roll then has no effect.
XmPattern LevelPattern(const std::vector<Chord>& chords, const char* melody, bool drums, bool roll = false) {
    XmPattern pattern(64, kBattleChannels);
    if (melody) PutLine(pattern, kLeadChannel, melody, kLead);
    PutStabs(pattern, kHarmonyChannel, chords);
    PutBass(pattern, kBassChannel, chords);
    PutDrums(pattern, kKickChannel, kKicks, kKick, 49);
    if (drums) PutDrums(pattern, kSnareChannel, roll ? kRoll : kSnares, kSnare, 49);
    // Note 61 is an octave above the 49 of the other drums, so the hat plays at twice its rate and
    // lasts half as long.
    PutDrums(pattern, kHatChannel, kHats, kHat, 61);
    return pattern;
}

// Every channel that starts no note on a jingle's first row falls silent,
// and the last row silences everything that is still fading.
void FrameJingle(XmPattern& pattern) {
    for (uint32_t channel = 0; channel < pattern.channels; ++channel) {
        if (!pattern.At(0, channel).note) SetEffect(pattern, 0, channel, kEffectVolume, 0);
        SetEffect(pattern, pattern.rows - 1, channel, kEffectVolume, 0);
    }
}

XmPattern FailureJingle() {
    XmPattern pattern(40, kBattleChannels);
    PutLine(pattern, kLeadChannel, "A5 . . . G5 . . . F5 . . . E5 . . . D5 . . . . . . . . . . . ^", kLead);
    PutLine(pattern, kHarmonyChannel, "F4 . . . E4 . . . D4 . . . C#4 . . . A3 . . . . . . . . . . . ^", kPulse);
    PutLine(pattern, kBassChannel, "D2 . . . . . . . Bb1 . . . . . . . A1 . . . . . . . D1 . . . . ^", kBass);
    PutDrums(pattern, kKickChannel, "x...............x.......x", kKick, 49);
    PutDrums(pattern, kSnareChannel, "oooooooo........x...x...x", kSnare, 49);
    // The last note fades as it holds.
    for (uint32_t row = 20; row < 28; ++row) SetEffect(pattern, row, kLeadChannel, kEffectSlide, 0x02);
    FrameJingle(pattern);
    return pattern;
}

XmPattern SuccessJingle() {
    XmPattern pattern(48, kBattleChannels);
    PutLine(pattern, kLeadChannel, "D5 . . F#5 . . A5 . . . . . D6 . . . . . . . A5 . D6 . F#6 . . . . . . . . . . . ^", kLead);
    PutLine(pattern, kHarmonyChannel, "A4 . . D5 . . F#5 . . . . . A5 . . . . . . . E5 . A5 . D6 . . . . . . . . . . . ^", kPulse);
    PutLine(pattern, kBassChannel, "D2 . . . . . D2 . . . . . G1 . . . . . A1 . . . . . D2 . . . . . . . . . . . ^", kBass);
    PutDrums(pattern, kKickChannel, "x.....x.....x.....x.....x", kKick, 49);
    PutDrums(pattern, kSnareChannel, "x.oox.oox.oox.ooxxxxxxxxx", kSnare, 49);
    PutDrums(pattern, kHatChannel, "..x...x...x...x...x...x..", kHat, 61);
    // The fanfare's top note slides up into place from the note before.
    pattern.At(24, kLeadChannel).instrument.reset();
    SetEffect(pattern, 24, kLeadChannel, kEffectTone, 0x20);
    FrameJingle(pattern);
    return pattern;
}

// The battle's music plays under the guns, the engines and the ambience, all
// at the same default volumes: every sample's volume and every note's volume
// column of the module are scaled down by this, so that a shot stands well
// clear of the music.
constexpr double kBattleMusicLevel = 0.4;

// Rounds to the nearest step: 64 becomes 26, 52 becomes 21, and 0 stays 0.
uint8_t Scaled(uint8_t volume) { return static_cast<uint8_t>(std::lround(volume * kBattleMusicLevel)); }

// Run it once, on the finished module, as a second pass would scale the volumes again. Both places
// need scaling, because a volume in a cell replaces the sample's own.
void QuietenUnderTheBattle(XmModule& module) {
    for (XmInstrument& instrument : module.instruments) {
        for (XmSample& sample : instrument.samples) sample.volume = Scaled(sample.volume);
    }
    for (XmPattern& pattern : module.patterns) {
        for (XmCell& cell : pattern.cells) {
            // Set-volume bytes 0x10..0x50; the column's effects stay.
            if (cell.volume && *cell.volume >= 0x10 && *cell.volume <= 0x50) {
                // The offset of 0x10 is taken off before scaling and put back after: a soft hit,
                // 0x28, is volume 24, becomes 10 and is stored as 0x1A.
                cell.volume = static_cast<uint8_t>(0x10 + Scaled(static_cast<uint8_t>(*cell.volume - 0x10)));
            }
        }
    }
}

// A silent pattern whose last row jumps to its own order position.
XmPattern SilentLoop(uint8_t own_order) {
    XmPattern pattern(16, kBattleChannels);
    SetEffect(pattern, 15, 0, kEffectJump, own_order);
    return pattern;
}

}  // namespace

XmModule BattleMusic() {
    XmModule module;
    module.name = "Korvale battle";
    module.channels = kBattleChannels;
    module.instruments = Instruments();
    // Pattern numbers for the order list. They must follow the sequence of the push_back calls
    // below.
    enum : uint8_t { kIntro, kMarchA, kMarchB, kMarchC, kBreak, kLow, kLoopBack, kFailure, kFailureRest, kSuccess, kSuccessRest };
    module.patterns.push_back(LevelPattern(kProgressionI, nullptr, false));
    module.patterns.push_back(LevelPattern(kProgressionI, kMelodyA, true));
    module.patterns.push_back(LevelPattern(kProgressionI, kMelodyB, true));
    module.patterns.push_back(LevelPattern(kProgressionII, kMelodyC, true));
    module.patterns.push_back(LevelPattern(kProgressionII, nullptr, true, true));
    module.patterns.push_back(LevelPattern(kProgressionI, kMelodyLow, true));
    XmPattern loop_back = LevelPattern(kProgressionI, kMelodyB, true, true);
    // Row 63 is the pattern's last, so the pattern plays in full before the song returns to the
    // first section.
    SetEffect(loop_back, 63, kLeadChannel, kEffectJump, 0);  // never into the jingles
    module.patterns.push_back(loop_back);
    module.patterns.push_back(FailureJingle());
    // The jingle sits at order 111 and its rest at 112, which is the order this pattern jumps to.
    module.patterns.push_back(SilentLoop(kFailureJingleOrder + 1));
    module.patterns.push_back(SuccessJingle());
    module.patterns.push_back(SilentLoop(kSuccessJingleOrder + 1));

    // Each level section opens quietly, then walks its own round of the
    // marches and breaks; the sections run on into each other.
    const std::vector<uint8_t> rounds[7] = {
        {kMarchA, kMarchB, kMarchA, kMarchC, kBreak},  {kMarchC, kMarchB, kBreak, kMarchA},
        {kMarchB, kLow, kMarchC},                      {kLow, kMarchA, kBreak},
        {kMarchA, kMarchC, kMarchB, kLow, kBreak},     {kMarchB, kMarchA, kMarchC, kBreak},
        {kLow, kMarchC, kMarchA, kMarchB, kBreak}};
    for (int section = 0; section < 7; ++section) {
        uint32_t end = section == 6 ? kLastLevelOrder : kLevelStartOrders[section + 1];
        module.orders.push_back(kIntro);
        // Fills up to the next section's start, repeating the round as often as needed. Section 0
        // puts the intro at order 0 and 22 patterns at 1 to 22, so section 1 opens at 23 as
        // kLevelStartOrders says. The last section stops at 109.
        for (size_t i = 0; module.orders.size() < end; ++i) module.orders.push_back(rounds[section][i % rounds[section].size()]);
    }
    // These five land on orders 110 to 114, and the constants for the last level order and the two
    // jingles depend on that. Anything added before them shifts the jingles away from where the
    // program jumps.
    module.orders.push_back(kLoopBack);
    module.orders.push_back(kFailure);
    module.orders.push_back(kFailureRest);
    module.orders.push_back(kSuccess);
    module.orders.push_back(kSuccessRest);
    QuietenUnderTheBattle(module);
    return module;
}

namespace {

constexpr uint32_t kMenuChannels = 4;

// Long pad chords, a half-note bass and a soft kick on each bar.
XmPattern MenuPattern(const std::vector<Chord>& chords, const char* melody, uint8_t lead) {
    XmPattern pattern(64, kMenuChannels);
    if (melody) PutLine(pattern, 0, melody, lead);
    std::string pad, bass;
    for (const Chord& c : chords) {
        pad += std::string(c.third) + " . . . . . . . . . . . . . . . ";
        bass += std::string(c.bass_root) + " . . . . . . ^ " + c.bass_fifth + " . . . . . . ^ ";
    }
    PutLine(pattern, 1, pad, kPad);
    PutLine(pattern, 2, bass, kBass);
    PutDrums(pattern, 3, "o............... o............... o............... o.......o.o.o.o.", kKick, 49);
    return pattern;
}

const std::vector<Chord> kMenuChords = {kDm, kBb, kGm, kA};

const char* kIntroTune =
    "A4 . . . . . . . D5 . . . . . . . "
    "F5 . . . . . . . D5 . . . Bb4 . . . "
    "G4 . . . . . . . Bb4 . . . D5 . . . "
    "C#5 . . . . . . . . . . . ^ . . . ";
const char* kIntroAnswer =
    "D5 . . . F5 . . . A5 . . . . . . . "
    "Bb5 . . . A5 . . . F5 . . . D5 . . . "
    "G5 . . . F5 . . . D5 . . . Bb4 . . . "
    "A4 . . . . . . . . . . . ^ . . . ";
const char* kMenuTune =
    "D5 . F5 . A5 . F5 . D5 . . . A4 . . . "
    "Bb4 . D5 . F5 . D5 . Bb4 . . . F4 . . . "
    "G4 . Bb4 . D5 . Bb4 . G4 . . . D5 . . . "
    "C#5 . E5 . A5 . E5 . C#5 . . . ^ . . . ";

}  // namespace

XmModule IntroMusic() {
    XmModule module;
    module.name = "Korvale intro";
    module.channels = kMenuChannels;
    module.instruments = Instruments();
    module.patterns.push_back(MenuPattern(kMenuChords, nullptr, kLead));
    module.patterns.push_back(MenuPattern(kMenuChords, kIntroTune, kLead));
    module.patterns.push_back(MenuPattern(kMenuChords, kIntroAnswer, kLead));
    // The opening without a melody is heard once; a restart at position 1 then repeats only the
    // two tunes.
    module.orders = {0, 1, 2, 1, 2};
    module.restart = 1;
    return module;
}

XmModule MenuMusic() {
    XmModule module;
    module.name = "Korvale menu";
    module.channels = kMenuChannels;
    module.instruments = Instruments();
    XmPattern opening = MenuPattern(kMenuChords, kMenuTune, kPulse);
    // A speed is a number of ticks per row, so fewer means faster, and it holds until changed.
    // Setting it in the first pattern therefore covers the whole song. The kick on the same cell
    // keeps its note and volume.
    SetEffect(opening, 0, 3, kEffectSpeed, 5);  // a little brisker than the intro
    module.patterns.push_back(opening);
    module.patterns.push_back(MenuPattern(kMenuChords, kIntroAnswer, kLead));
    module.patterns.push_back(MenuPattern(kMenuChords, nullptr, kLead));
    // The tune returns between the answer and a round without melody, and the song then starts
    // over from the top.
    module.orders = {0, 1, 0, 2};
    module.restart = 0;
    return module;
}

bool WriteSampleMusic(const std::string& game_folder) {
    // Stops at the first failed write, so later modules are not written and earlier ones stay on
    // disk. A malformed tune throws out of here instead of returning false.
    return WriteBytesToFile(game_folder + "/" + kBattleMusicPath, WriteXm(BattleMusic()).bytes) &&
           WriteBytesToFile(game_folder + "/" + kIntroMusicPath, WriteXm(IntroMusic()).bytes) &&
           WriteBytesToFile(game_folder + "/" + kMenuMusicPath, WriteXm(MenuMusic()).bytes);
}
