// Our player against an independent one (libxmp, for tests only) on a
// module of the behaviours both share. Each part is rendered alone by both,
// cut into ticks from sample 0, and compared tick by tick: note onsets to the
// exact tick, the pitch of every sounding tick within 5 cents, loudness
// within 1.5 dB (each render normalised to its first note, on ticks above
// -40 dB) and pan within 1.5 dB.
//
// Behaviours that differ by design stay out of the comparison module; each
// is tested against the player's own rules in the XmPlayback and
// XmSongPosition tests:
// - tempo: BPMs whose tick is not a whole number of frames (our tick length
//   is truncated and never accumulated); F00, which freezes the row; EEy;
// - pitch: notes below C-4 (the 12-bit step fraction drifts more than a few
//   cents there); the Amiga table; slides past the period bounds, and the
//   fine-portamento bounds 7744 and 65; 1x00 right after a 2xx and 200 right
//   after a 1xx (here each has its own memory, libxmp shares one); E3y glissando; E5y (finetune = y);
//   5xy on a row with a note (it restarts the note here);
// - loops: the dropped and smoothed last loop sample, and loops under 12
//   bytes;
// - volume ramping, which we do not have: after a note ends, libxmp's
//   volume runs down over the head of the next tick, which is not compared,
//   and its pan moves over the head of a tick where 8xx sets a new one;
// - side volumes: ours are whole numbers (at most 32 a side in the centre),
//   truncated, so one step is more than the loudness tolerance on quiet
//   ticks; loudness is compared on ticks above -14 dB, and pitch and onsets
//   from -40 dB;
// - effects: the arpeggio (its phase carries across rows); vibrato and
//   tremolo (4xy, 6xy, 7xy, the volume column's 0xA0-0xBF and auto-vibrato);
//   9xx (no memory; beyond the length it stops); E6y (but for one loop
//   given on two channels, compared on its own below); E9y (once); EDy (the
//   old note silenced from tick 0); Kxx (at once); Lxx, Rxy, Txy, X1y, X2y
//   and XFA; A with both nibbles, and H00; Pxy, which libxmp 4.5 slides the
//   other way (here x slides right and y left, as trackers do);
// - volume column: panning 0xC0 (x 17) and pan slides 0xD0-0xEF; tone
//   portamento 0xF0;
// - instruments: instruments of several samples played by notes without an
//   instrument;
// - global volume: Gxx above 64, and SetMusicVolume overriding the module's
//   global volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "XmWriter.h"
#include "xm_comparison_module.h"
#include "xm_renderers.h"

namespace {

constexpr double kSilentDb = -45.0;
constexpr double kLoudDb = -40.0;
constexpr double kWholeStepsDb = -14.0;  // from here on one side-volume step is below the loudness tolerance
constexpr double kCents = 5.0;
constexpr double kLoudnessDb = 1.5;
constexpr double kPanDb = 1.5;

struct TickMeasure {
    double rms = 0;     // both sides
    double left = 0;    // energy
    double right = 0;
    double hz = 0;      // 0 when no pitch could be measured
};

// The frequency from the upward zero crossings of the mono sum, placed
// between samples by linear interpolation.
double Pitch(const int16_t* samples, uint32_t frames) {
    double first = -1, last = -1;
    int crossings = 0;
    double previous = samples[0] + samples[1];
    for (uint32_t i = 1; i < frames; ++i) {
        double value = samples[2 * i] + samples[2 * i + 1];
        if (previous < 0 && value >= 0) {
            double at = (i - 1) + (-previous) / (value - previous);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
        previous = value;
    }
    if (crossings < 4 || last <= first) return 0;
    return (crossings - 1) / (last - first) * 44100.0;
}

std::vector<TickMeasure> Measure(const std::vector<int16_t>& samples, const std::vector<uint32_t>& tick_frames) {
    std::vector<TickMeasure> ticks;
    size_t at = 0;
    for (uint32_t frames : tick_frames) {
        TickMeasure m;
        for (uint32_t i = 0; i < frames; ++i) {
            double l = samples[2 * (at + i)], r = samples[2 * (at + i) + 1];
            m.left += l * l;
            m.right += r * r;
        }
        m.rms = std::sqrt((m.left + m.right) / (2.0 * frames));
        m.hz = Pitch(samples.data() + 2 * at, frames);
        ticks.push_back(m);
        at += frames;
    }
    return ticks;
}

double PanDb(const TickMeasure& t) { return 10 * std::log10(t.left / t.right); }

std::vector<double> Decibels(const std::vector<TickMeasure>& ticks) {
    double reference = 0;
    for (const TickMeasure& t : ticks) {
        if (t.rms > 1.0) {
            reference = t.rms;
            break;
        }
    }
    std::vector<double> db;
    for (const TickMeasure& t : ticks) db.push_back(t.rms > 0 && reference > 0 ? 20 * std::log10(t.rms / reference) : -200.0);
    return db;
}

std::vector<size_t> Onsets(const std::vector<double>& db) {
    std::vector<size_t> onsets;
    for (size_t t = 0; t < db.size(); ++t) {
        bool before_silent = t == 0 || db[t - 1] < kSilentDb;
        if (before_silent && db[t] >= kSilentDb) onsets.push_back(t);
    }
    return onsets;
}

}  // namespace

TEST(XmLibxmpComparison, EveryPartPlaysAlikeInBothPlayers) {
    for (size_t part = 0; part < ComparisonPartCount(); ++part) {
        SCOPED_TRACE(ComparisonPartName(part));
        std::vector<uint8_t> bytes = WriteXm(ComparisonPart(part)).bytes;
        Render reference = RenderLibxmp(bytes, 20000);
        ASSERT_GT(reference.tick_frames.size(), 50u);
        for (uint32_t frames : reference.tick_frames) ASSERT_TRUE(frames == 882 || frames == 735) << frames;
        Render ours = RenderOurs(bytes, reference.samples.size() / 2);
        ASSERT_EQ(ours.samples.size(), reference.samples.size());

        std::vector<TickMeasure> a = Measure(ours.samples, reference.tick_frames);
        std::vector<TickMeasure> b = Measure(reference.samples, reference.tick_frames);
        std::vector<double> db_a = Decibels(a), db_b = Decibels(b);
        std::vector<size_t> onsets = Onsets(db_a);
        EXPECT_EQ(onsets, Onsets(db_b));
        EXPECT_GE(onsets.size(), 3u);

        int compared = 0;
        for (size_t t = 0; t < a.size(); ++t) {
            if (db_a[t] < kLoudDb && db_b[t] < kLoudDb) continue;
            bool ramp_down = db_a[t] < kSilentDb && t > 0 && db_a[t - 1] >= kSilentDb;
            if (ramp_down) continue;
            if (db_a[t] >= kWholeStepsDb || db_b[t] >= kWholeStepsDb) {
                EXPECT_NEAR(db_a[t], db_b[t], kLoudnessDb) << "loudness, tick " << t;
            }
            bool whole = t + 1 < a.size() && db_a[t + 1] >= kLoudDb && db_b[t + 1] >= kLoudDb;
            if (whole && a[t].hz > 0 && b[t].hz > 0) {
                EXPECT_NEAR(1200 * std::log2(a[t].hz / b[t].hz), 0.0, kCents) << "pitch, tick " << t << ": " << a[t].hz
                                                                              << " Hz and " << b[t].hz << " Hz";
                ++compared;
            }
            if (a[t].left > 0 && a[t].right > 0 && b[t].left > 0 && b[t].right > 0) {
                double pan_a = PanDb(a[t]);
                bool jumped = t > 0 && a[t - 1].left > 0 && a[t - 1].right > 0 && std::abs(PanDb(a[t - 1]) - pan_a) > kPanDb;
                if (!jumped) {
                    EXPECT_NEAR(pan_a, PanDb(b[t]), kPanDb) << "pan, tick " << t;
                }
            }
        }
        EXPECT_GT(compared, 10);
    }
}

namespace {

// A pattern looped once by the command on both its channels, as trackers
// write it: E60 on row 0 and E61 on row 63 in channels 0 and 1, a short
// note on its row 8; then a second pattern whose row 0 has another note. At
// speed 2 and 125 BPM, ticks of 882 frames.
std::vector<uint8_t> TwoChannelLoopModule() {
    XmSample sample;
    for (int i = 0; i < 60 * 32; ++i) {
        sample.values.push_back(static_cast<int16_t>(std::lround(80.0 * std::sin(2 * M_PI * i / 32))));
    }
    XmInstrument instrument;
    instrument.samples.push_back(sample);
    XmModule module;
    module.channels = 2;
    module.speed = 2;
    module.patterns = {XmPattern(64, 2), XmPattern(64, 2)};
    for (uint32_t channel : {0u, 1u}) {
        module.patterns[0].At(0, channel) = XmCell{{}, {}, {}, 0x0E, 0x60};
        module.patterns[0].At(63, channel) = XmCell{{}, {}, {}, 0x0E, 0x61};
    }
    module.patterns[0].At(8, 0) = XmCell{49, 1, {}, {}, {}};
    module.patterns[1].At(0, 1) = XmCell{49, 1, {}, {}, {}};
    module.orders = {0, 1};
    module.instruments = {instrument};
    return WriteXm(module).bytes;
}

// The ticks of 882 frames where sound starts after a silent tick.
std::vector<size_t> SoundStarts(const std::vector<int16_t>& samples) {
    std::vector<size_t> starts;
    bool silent_before = true;
    for (size_t tick = 0; (tick + 1) * 882 * 2 <= samples.size(); ++tick) {
        bool sounds = false;
        for (size_t i = tick * 882 * 2; i < (tick + 1) * 882 * 2; ++i) sounds = sounds || std::abs(samples[i]) > 64;
        if (sounds && silent_before) starts.push_back(tick);
        silent_before = !sounds;
    }
    return starts;
}

}  // namespace

// Both players walk the looped pattern twice, row by row, and then the next
// one: the notes of the looped pattern sound on both passes, and the next
// pattern's at the same tick, after 128 rows of 2 ticks.
TEST(XmLibxmpComparison, ALoopGivenOnTwoChannelsPlaysThePatternTwiceInBoth) {
    const std::vector<uint8_t> bytes = TwoChannelLoopModule();
    const Render reference = RenderLibxmp(bytes, 2000);
    std::vector<Render::Position> walk;
    for (const Render::Position& p : reference.tick_positions) {
        if (walk.empty() || !(walk.back() == p)) walk.push_back(p);
    }
    std::vector<Render::Position> expected;
    for (int pass : {0, 0, 1}) {
        for (int row = 0; row < 64; ++row) expected.push_back({pass, row});
    }
    EXPECT_EQ(walk, expected);
    ASSERT_EQ(reference.tick_frames.size(), 3u * 64 * 2);
    for (uint32_t frames : reference.tick_frames) ASSERT_EQ(frames, 882u);

    const Render ours = RenderOurs(bytes, reference.samples.size() / 2);
    const std::vector<size_t> starts = SoundStarts(reference.samples);
    EXPECT_EQ(starts, (std::vector<size_t>{8 * 2, (64 + 8) * 2, 128 * 2}));
    EXPECT_EQ(SoundStarts(ours.samples), starts);
}

TEST(XmLibxmpComparison, TheWholeModuleLoadsInBoth) {
    std::vector<uint8_t> bytes = WriteXm(ComparisonModule()).bytes;
    EXPECT_TRUE(LibxmpLoads(bytes));
    EXPECT_FALSE(RenderOurs(bytes, 44100).samples.empty());
}
