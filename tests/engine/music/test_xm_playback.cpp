// XM playback tick by tick: small writer-made modules whose channel state is
// read after each ModuleTick and compared with tables worked out by hand
// from the player's rules: periods and frequencies, every effect with its
// memory, the volume column, key off, envelopes, auto-vibrato and the mix's
// pan and volume.
#include <cmath>

#include "music_test_support.h"

namespace {

// Instrument 1: a flat looped sample at full volume, no envelope.
XmInstrument Plain(uint8_t volume = 64, uint8_t panning = 128) {
    // The flat value 100 gives the mix tests plain arithmetic: an accumulator entry is expected to
    // be side volume x 100 x 1024. A sounding tick also has a first entry other than 0, so silence
    // can be told from that one entry.
    XmSample sample = FlatSample(4000, 100);
    sample.volume = volume;
    sample.panning = panning;
    return InstrumentOf(sample);
}

// One channel, rows given in order, at `speed`.
XmModule Rows(std::vector<XmCell> rows, uint16_t speed, std::vector<XmInstrument> instruments = {Plain()}) {
    // One pattern on one channel, so tick n, counted from 0, belongs to row n / speed as long as
    // no pattern delay is given. Tests that need two channels build their module with ModuleOf
    // directly.
    XmModule module = ModuleOf(1, {rows}, std::move(instruments));
    module.speed = speed;
    return module;
}

// The expected frequency of a linear period. The remainder by 768 places the pitch within its
// octave and the quotient is the number of octaves to shift down. For 4608 the remainder is 0 and
// the quotient 6, so 8363 x 64 = 535232, shifted right by 6, gives 8363. The value is truncated
// before the shift and again by it, so computing it in one floating-point step could differ by 1.
// The period must not be negative; callers pass the bounds 64 and 7743 for periods outside them.
int32_t LinearFrequency(int32_t period) {
    uint32_t base = static_cast<uint32_t>(std::trunc(8363.0 * std::pow(2.0, (4608.0 - period % 768) / 768.0)));
    return static_cast<int32_t>(base >> (period / 768));
}

template <typename T>
std::vector<T> Repeat(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> all;
    for (const std::vector<T>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Reads the stored period, which may lie outside the range the mix plays; tests of the sounding
// pitch read the channel's frequency instead.
int32_t PeriodOf(const ModuleChannel& c) { return c.period; }
int32_t VolumeOf(const ModuleChannel& c) { return c.volume; }
// Run takes its reading before the tick is mixed, so a note that starts on a tick reads 0 there,
// and one tick's advance on the next.
int32_t PositionOf(const ModuleChannel& c) { return static_cast<int32_t>(c.position); }

// In `type`, bit 1 turns the envelope on, bit 2 its sustain and bit 4 its loop, so 3 is on with
// sustain and 5 on with loop. Sustain and the loop bounds are indices of points, not ticks. The
// struct takes the type last, while this helper takes it second.
XmEnvelope Points(std::vector<XmEnvelopePoint> points, uint8_t type, uint8_t sustain = 0, uint8_t loop_start = 0,
                  uint8_t loop_end = 0) {
    return XmEnvelope{std::move(points), sustain, loop_start, loop_end, type};
}

}  // namespace

// Linear periods are 7680 - 64 x note - finetune / 2, with the half truncated toward zero: note 48
// with finetune 127 gives 4608 - 63 = 4545. Notes are held to 0..118 before the lookup. Finetune
// is applied after that, so on the Amiga table note -1 with finetune -128 becomes note 0 and still
// drops a semitone further, to 29024.
TEST(XmPlayback, NotePeriodsOnBothTablesWithClamps) {
    ModulePlayer linear;
    // GetNotePeriod takes no table argument: the module being played decides which one is used.
    // That is why a module is played first, and why the Amiga cases have a player of their own.
    linear.Play(Rows({Cell(kC4, 1)}, 6));
    struct Case {
        int32_t note, finetune, period;
    };
    for (Case c : {Case{48, 0, 4608}, Case{48, -128, 4672}, Case{48, 127, 4545}, Case{0, 0, 7680}, Case{118, 0, 128},
                   Case{-5, 0, 7680}, Case{200, 0, 128}}) {
        EXPECT_EQ(linear.mixer.GetNotePeriod(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
    }
    XmModule amiga_module = Rows({Cell(kC4, 1)}, 6);
    amiga_module.linear = false;
    ModulePlayer amiga;
    amiga.Play(amiga_module);
    for (Case c : {Case{48, 0, 1712}, Case{48, -16, 1724}, Case{48, 8, 1706}, Case{0, 0, 27392}, Case{95, 0, 113},
                   Case{118, 0, 30}, Case{-1, -128, 29024}}) {
        EXPECT_EQ(amiga.mixer.GetNotePeriod(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
    }
}

// The period is turned into a frequency when the channel is mixed, so after the first tick the
// test writes a period straight into the channel and mixes again, with no row read in between.
TEST(XmPlayback, FrequenciesAndStepsAtTwelveBitPrecision) {
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1)}, 6));
    player.Tick();
    EXPECT_EQ(player.Channel().period, 4608);
    EXPECT_EQ(player.Channel().frequency, 8363u);
    EXPECT_EQ(player.Channel().step, 0u);
    // 8363 x 4096 / 44100 truncates to 776, less than one whole sample, so the step is 0 and the
    // fraction 776 x 16 = 12416.
    EXPECT_EQ(player.Channel().step_fraction, 12416u);
    // One tick at 125 BPM and 44100 Hz: 882 frames of two sides.
    std::vector<int32_t> piece(1764);
    struct Case {
        int32_t period;
        uint32_t frequency;
    };
    // Period 4224 is five octaves and 384 units, so 378466 is shifted down by 5. Periods below 64
    // play as 64 and those above 7743 as 7743, even for stored values as far out as -100000 or 1
    // << 30.
    for (Case c : {Case{4224, 378466 >> 5}, Case{767, 267857}, Case{64, uint32_t(LinearFrequency(64))},
                   Case{10, uint32_t(LinearFrequency(64))}, Case{-100000, uint32_t(LinearFrequency(64))},
                   Case{9000, uint32_t(LinearFrequency(7743))}, Case{1 << 30, uint32_t(LinearFrequency(7743))}}) {
        player.Channel().period = c.period;
        player.mixer.MixModuleChannels(piece.data(), 1764);
        EXPECT_EQ(player.Channel().frequency, c.frequency) << c.period;
        // The step has 12 bits of fraction, stored in a 16-bit field, hence the factor 16. At
        // 267857 Hz the scaled step is 24878: 6 whole samples, and a remainder of 302 stored as
        // 4832. A more precise step would fail here.
        uint64_t scaled = (uint64_t{c.frequency} << 12) / 44100;
        EXPECT_EQ(player.Channel().step, scaled >> 12) << c.period;
        EXPECT_EQ(player.Channel().step_fraction, (scaled & 4095) * 16) << c.period;
    }

    XmModule amiga_module = Rows({Cell(kC4, 1)}, 6);
    amiga_module.linear = false;
    ModulePlayer amiga;
    amiga.Play(amiga_module);
    amiga.Tick();
    EXPECT_EQ(amiga.Channel().period, 1712);
    EXPECT_EQ(amiga.Channel().frequency, 8363u);
    // Amiga frequencies are 14317456 / period, which gives 8363 at period 1712. The mix holds the
    // period to 28..29024, so 20 plays as 28 and 40000 as 29024.
    for (Case c : {Case{20, 14317456 / 28}, Case{40000, 14317456 / 29024}}) {
        amiga.Channel().period = c.period;
        amiga.mixer.MixModuleChannels(piece.data(), 1764);
        EXPECT_EQ(amiga.Channel().frequency, c.frequency) << c.period;
    }
}

// The relative note is added to the zero-based note, 48 for kC4, and the sum is clamped. 48 - 60
// falls below 0 and gives period 7680; 48 + 90 = 138 becomes 118 and gives 128; 48 + 12 = 60 stays
// in range and gives 3840.
TEST(XmPlayback, NotesPlusRelativeNotesAreClamped) {
    struct Case {
        int8_t relative;
        int32_t period;
    };
    for (Case c : {Case{-60, 7680}, Case{90, 7680 - 64 * 118}, Case{12, 4608 - 768}}) {
        XmInstrument instrument = Plain();
        instrument.samples[0].relative_note = c.relative;
        ModulePlayer player;
        player.Play(Rows({Cell(kC4, 1)}, 6, {instrument}));
        player.Tick();
        EXPECT_EQ(player.Channel().period, c.period) << int(c.relative);
    }
}

// A semitone is 64 units, so 0x37 plays 4608, then 4608 - 192 = 4416 and 4608 - 448 = 4160. The
// first tick of a row plays the plain note and leaves the phase alone. The first row's five later
// ticks end on +7, so the second row's later ticks begin with +0, not +3.
TEST(XmPlayback, ArpeggioPhaseCarriesAcrossRowsAndTheNextRowStartsPlain) {
    ModulePlayer player;
    player.Play(Rows({NoteWith(kC4, 1, 0, 0x37), Effect(0, 0x37), Cell({}), Cell({})}, 6));
    std::vector<int32_t> periods = player.Run<int32_t>(18, PeriodOf);
    EXPECT_EQ(periods, (std::vector<int32_t>{4608, 4416, 4160, 4608, 4416, 4160,  // +3, +7, +0, ...
                                             4608, 4608, 4416, 4160, 4608, 4416,  // the phase goes on
                                             4608, 4608, 4608, 4608, 4608, 4608}));
}

// At speed 3 a row has one tick that reads the cell and two that slide. The first row therefore
// shows the volume column's 10, then 19 and 28. A00 repeats the last amount with its direction,
// and 0x55 counts as no new amount, so it repeats too.
TEST(XmPlayback, VolumeSlidesWithMemoryAndClamps) {
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1, 0x1A, 0x0A, 0x90), Effect(0x0A, 0), Effect(0x0A, 0x05), Effect(0x0A, 0),
                      Effect(0x0A, 0x90), Effect(0x0A, 0), Effect(0x0A, 0), Effect(0x0A, 0x55), Effect(0x0A, 0x05),
                      Effect(0x0A, 0x0F), Effect(0x0A, 0)},
                     3));
    std::vector<int32_t> volumes = player.Run<int32_t>(33, VolumeOf);
    EXPECT_EQ(volumes, (std::vector<int32_t>{10, 19, 28, 28, 37, 46, 46, 41, 36, 36, 31, 26, 26, 35, 44, 44, 53,
                                             62, 62, 64, 64,                 // at most 64
                                             64, 64, 64,                     // both nibbles: the memory (+9)
                                             64, 59, 54, 54, 39, 24, 24, 9, 0}));  // at least 0
}

// A portamento moves the period by 4 x parameter on each later tick, so 1xx with 0xFF takes 1020 a
// tick: 4608 - 5 x 1020 = -492. A slide does not stop at the bound it runs towards, but it is
// pulled in from beyond the opposite one: from -492, the first tick of 201 gives -488, which
// becomes 64, and the next ticks add 4.
TEST(XmPlayback, PortamentosRunPastTheirBoundsWhileTheMixClamps) {
    ModulePlayer player;
    player.Play(Rows({NoteWith(kC4, 1, 0x01, 0xFF), Effect(0x02, 0x01), Effect(0x02, 0xFF), Effect(0x02, 0),
                      Effect(0x01, 0x01), Effect(0x01, 0)},
                     6));
    std::vector<uint32_t> frequencies;
    std::vector<int32_t> periods;
    for (int i = 0; i < 36; ++i) {
        player.Tick();
        periods.push_back(player.Channel().period);
        frequencies.push_back(player.Channel().frequency);
    }
    EXPECT_EQ(periods, (std::vector<int32_t>{4608, 3588, 2568, 1548, 528, -492,  // stored below 64
                                             -492, 64, 68, 72, 76, 80,          // 2xx: below 64 gives 64
                                             80, 1100, 2120, 3140, 4160, 5180,  // runs on up
                                             5180, 6200, 7220, 8240, 9260, 10280,
                                             10280, 7743, 7739, 7735, 7731, 7727,  // 1xx: above 7743 gives it
                                             7727, 7723, 7719, 7715, 7711, 7707}));
    EXPECT_EQ(frequencies[5], uint32_t(LinearFrequency(64)));     // the mix plays the highest pitch
    EXPECT_EQ(frequencies[23], uint32_t(LinearFrequency(7743)));  // and the lowest

    // Endless slides saturate the stored period.
    ModuleChannel& channel = player.Channel();
    // ApplyTickEffects is called directly here, outside a player tick, so the mixer is given its
    // module by hand first.
    player.mixer.current_module = &player.module;
    channel.effect = 0x02;
    channel.portamento_down = 255;
    // One step of 1020 would pass 1 << 30 from here, so the first call shows the stop and the
    // second shows that it holds. The limit leaves room for a whole step within int32_t, so an
    // endless slide cannot overflow the addition.
    channel.period = (1 << 30) - 100;
    player.mixer.ApplyTickEffects();
    EXPECT_EQ(channel.period, 1 << 30);
    player.mixer.ApplyTickEffects();
    EXPECT_EQ(channel.period, 1 << 30);
    channel.effect = 0x01;
    channel.portamento_up = 255;
    // The same limit on the negative side: 100 units away, with a step of 1020.
    channel.period = -(1 << 30) + 100;
    player.mixer.ApplyTickEffects();
    EXPECT_EQ(channel.period, -(1 << 30));
}

// File note 51 has period 7680 - 64 x 50 = 4480, 128 units from kC4. Parameter 0x10 moves 16 x 4 =
// 64 a tick, starting on the row's second tick, so the target is met on the third and the period
// stays there.
TEST(XmPlayback, TonePortamentoStopsAtItsTargetAndGlissandoRounds) {
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1), NoteWith(51, 1, 0x03, 0x10), Effect(0x03, 0), Cell({})}, 6));
    // The first row is played out so that the sample position is well past 0. Without this, a
    // restarted note could not be told from one that went on.
    std::vector<int32_t> periods = player.Run<int32_t>(6, PeriodOf);
    uint32_t position = player.Channel().position;
    ASSERT_GT(position, 0u);
    periods = player.Run<int32_t>(6, PeriodOf);
    EXPECT_EQ(periods, (std::vector<int32_t>{4608, 4544, 4480, 4480, 4480, 4480}));
    EXPECT_EQ(player.Channel().portamento_target, 4480);
    EXPECT_EQ(player.Channel().effect, kNoEffect);  // done once reached
    EXPECT_GT(player.Channel().position, position);  // the note was not restarted
    // The flag outlives the slide: the effect was cleared when the target was reached, but the row
    // still counts as a tone portamento row. The glissando check below depends on the flag.
    EXPECT_TRUE(player.Channel().flags & kModuleTonePortamento);

    // Glissando plays the nearest multiple of 64 while the slide runs.
    std::vector<int32_t> piece(1764);
    // 4500 / 64 is 70.3, so the nearest multiple is 70 x 64 = 4480. Rounding needs both the
    // module's glissando flag and the channel's tone portamento flag. With the latter cleared, the
    // next mix plays 4500, which also shows that the rounding did not touch the stored period.
    player.Channel().period = 4500;
    player.module.module_flags |= kModuleGlissando;
    player.mixer.MixModuleChannels(piece.data(), 1764);
    EXPECT_EQ(player.Channel().frequency, uint32_t(LinearFrequency(4480)));
    player.Channel().flags &= ~kModuleTonePortamento;
    player.mixer.MixModuleChannels(piece.data(), 1764);
    EXPECT_EQ(player.Channel().frequency, uint32_t(LinearFrequency(4500)));
}

// E9y, ECy, EDy and EEy each count ticks within their row, where tick 0 is the one that reads it.
// Each effect gets a player of its own, so no memory passes from one to the next.
TEST(XmPlayback, RetriggerCutDelayAndPatternDelayCountDown) {
    ModulePlayer retrigger;
    retrigger.Play(Rows({NoteWith(kC4, 1, 0x0E, 0x93), Cell({})}, 6));
    std::vector<int32_t> positions = retrigger.Run<int32_t>(6, PositionOf);
    EXPECT_EQ(positions[0], 0);
    EXPECT_GT(positions[2], positions[1]);
    EXPECT_EQ(positions[3], 0);  // the third tick after the first
    // One tick after the retrigger the position equals that of one tick after the first start, so
    // the note began again from exactly the same state.
    EXPECT_EQ(positions[4], positions[1]);

    ModulePlayer cut;
    // EC2 leaves ticks 0 and 1 sounding and cuts on tick 2. In the second row the instrument would
    // bring the volume back to 64, but EC0 cuts on tick 0 itself, so 64 is not seen again.
    cut.Play(Rows({NoteWith(kC4, 1, 0x0E, 0xC2), NoteWith(kC4, 1, 0x0E, 0xC0)}, 6));
    EXPECT_EQ(cut.Run<int32_t>(12, VolumeOf), (std::vector<int32_t>{64, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    ModulePlayer delay;
    // The flag has the value 8 and stands while a note waits: with ED2 on ticks 0 and 1, and gone
    // on tick 2 when the note starts. ED0 has nothing to wait for, so the flag is clear on its
    // first tick.
    delay.Play(Rows({NoteWith(kC4, 1, 0x0E, 0xD2), Effect(0x0E, 0xD3), NoteWith(kC4, 1, 0x0E, 0xD0)}, 6));
    std::vector<int32_t> delayed = delay.Run<int32_t>(6, [](const ModuleChannel& c) { return int32_t(c.flags & kModuleDelayed); });
    EXPECT_EQ(delayed, (std::vector<int32_t>{8, 8, 0, 0, 0, 0}));
    delayed = delay.Run<int32_t>(6, [](const ModuleChannel& c) { return int32_t(c.flags & kModuleDelayed); });
    EXPECT_EQ(delayed, (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));  // EDy without a note does nothing
    EXPECT_EQ(delay.Run<int32_t>(1, [](const ModuleChannel& c) { return int32_t(c.flags & kModuleDelayed); }),
              (std::vector<int32_t>{0}));

    // The delayed note is not mixed until its tick.
    ModulePlayer silent;
    silent.Play(Rows({NoteWith(kC4, 1, 0x0E, 0xD2)}, 6));
    silent.Tick();
    EXPECT_EQ(silent.LastTick(), std::vector<int32_t>(1764, 0));
    silent.Tick();
    silent.Tick();
    EXPECT_NE(silent.LastTick()[0], 0);

    // EE2 plays the row once and then twice more, 3 x 3 = 9 ticks at speed 3. The module's row
    // already names the next row while the current one plays, so those nine ticks read 1 and the
    // following row reads 2.
    XmModule pattern_delay = Rows({NoteWith(kC4, 1, 0x0E, 0xE2), Cell({}), Cell({})}, 3);
    ModulePlayer player;
    player.Play(pattern_delay);
    std::vector<uint32_t> rows = player.Run<uint32_t>(12, [&](const ModuleChannel&) { return player.module.row; });
    EXPECT_EQ(rows, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}));
}

// With no volume envelope there is no gradual release: the fade volume drops from its full 65536
// to 0 in one go, before the tick holding the key off is mixed, so that tick is already silent.
TEST(XmPlayback, KeyOffWithoutAVolumeEnvelopeSilencesTheTickThatReadsIt) {
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1), Cell(kFileKeyOff)}, 3));
    std::vector<int32_t> fades = player.Run<int32_t>(3, [](const ModuleChannel& c) { return c.fade_out_volume; });
    EXPECT_EQ(fades, (std::vector<int32_t>{65536, 65536, 65536}));
    // Shows that the channel was still sounding just before, so the silence checked next comes
    // from the key off.
    EXPECT_NE(player.LastTick()[0], 0);
    player.Tick();
    EXPECT_EQ(player.Channel().fade_out_volume, 0);
    EXPECT_EQ(player.LastTick(), std::vector<int32_t>(1764, 0));

    // Kxx releases at once too.
    ModulePlayer k;
    k.Play(Rows({Cell(kC4, 1), Effect(20, 0)}, 3));
    k.Run<int32_t>(3, PositionOf);
    k.Tick();
    EXPECT_TRUE(k.Channel().flags & kModuleKeyOff);
    EXPECT_EQ(k.Channel().fade_out_volume, 0);
}

// A fade out of 1000 takes 2000 a tick, beginning on the tick that reads the key off. After 32
// ticks 65536 - 64000 = 1536 is left; the next step would give -464 and is held at 0. The
// one-point envelope stays at 64, and its presence alone is what makes the release gradual.
TEST(XmPlayback, KeyOffWithAVolumeEnvelopeFadesTwiceTheFadeOutATick) {
    XmInstrument instrument = Plain();
    instrument.volume_envelope = Points({{0, 64}}, 1);
    instrument.fade_out = 1000;
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1), Cell(kFileKeyOff), Cell({}), Cell({}), Cell({}), Cell({}), Cell({})}, 6, {instrument}));
    player.Run<int32_t>(6, PositionOf);
    std::vector<int32_t> fades = player.Run<int32_t>(36, [](const ModuleChannel& c) { return c.fade_out_volume; });
    for (int i = 0; i < 32; ++i) EXPECT_EQ(fades[i], 65536 - 2000 * (i + 1)) << i;
    EXPECT_EQ(fades[32], 65536 - 2000 * 33 < 0 ? 0 : 65536 - 2000 * 33);
    EXPECT_EQ(fades[35], 0);
}

// An instrument number beside a key off restarts the current note in its released state, unless
// tone portamento is on the row. The second instrument has volume 20, so a volume still at 64
// shows that its settings were not applied.
TEST(XmPlayback, KeyOffReadingsBareWithAnInstrumentAndUnderTonePortamento) {
    XmInstrument other = Plain(20);
    struct Case {
        const char* name;
        XmCell cell;
        bool restarted;
        uint32_t flags;
    };
    const Case cases[] = {
        {"bare: released, position kept", Cell(kFileKeyOff), false, kModulePlaying | kModuleKeyOff},
        {"with an instrument: restarted, released", Cell(kFileKeyOff, 2), true, kModulePlaying | kModuleKeyOff},
        {"with an instrument under tone portamento", Cell(kFileKeyOff, 2, 0xF0), false,
         kModulePlaying | kModuleKeyOff | kModuleTonePortamento},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModulePlayer player;
        player.Play(Rows({Cell(kC4, 1), c.cell}, 3, {Plain(), other}));
        player.Run<int32_t>(3, PositionOf);
        // Instrument, position and volume are noted after the first row, as the key off must leave
        // the instrument pointer and the note as they were, whether or not the sample restarts.
        const ModuleInstrument* instrument = player.Channel().instrument;
        uint32_t position = player.Channel().position;
        ASSERT_GT(position, 0u);
        EXPECT_EQ(player.Run<int32_t>(1, PositionOf)[0] == 0, c.restarted);
        EXPECT_EQ(player.Channel().flags, c.flags);
        EXPECT_EQ(player.Channel().instrument, instrument);  // the key off's instrument is not taken
        EXPECT_EQ(player.Channel().volume, 64);
        EXPECT_EQ(player.Channel().note, kC4 - 1);
    }
}

// The first row moves volume and pan away from the sample's own 40 and 30, to 16 and 0x99, so that
// the return to them on the second row can be seen. Likewise the envelope falls from its first
// tick, and a reading of 64 on the fourth tick means it began again.
TEST(XmPlayback, AnInstrumentWithoutANoteRetakesTheSample) {
    XmInstrument instrument = Plain(40, 30);
    instrument.volume_envelope = Points({{0, 64}, {10, 0}}, 1);
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1, 0x20, 0x08, 0x99), Cell({}, 1), Cell({}, 2)}, 3, {instrument, Plain(10)}));
    player.Run<int32_t>(3, PositionOf);
    EXPECT_EQ(player.Channel().volume, 16);
    EXPECT_EQ(player.Channel().channel_pan, 0x99);
    uint32_t position = player.Channel().position;
    player.Tick();
    EXPECT_EQ(player.Channel().volume, 40);
    EXPECT_EQ(player.Channel().channel_pan, 30);
    EXPECT_EQ(player.Channel().volume_envelope.value, 64);  // restarted
    EXPECT_GT(player.Channel().position, position);         // the note was not
    player.Tick();
    player.Tick();
    player.Tick();  // instrument 2 alone: the current sample's settings again, not instrument 2's
    EXPECT_EQ(player.Channel().volume, 40);
}

// The three ways a note can find nothing to play end alike: flags cleared and a silent tick. The
// first row sounds beforehand, so each case shows that the running note is stopped rather than
// left to play on.
TEST(XmPlayback, MissingInstrumentsAndSamplesStopTheChannel) {
    XmInstrument mapped = Plain();
    // The map is indexed by the zero-based note. The instrument has one sample, number 0, so
    // number 3 leads nowhere.
    mapped.sample_map[kC4 - 1] = 3;  // no such sample
    struct Case {
        const char* name;
        XmCell cell;
    };
    for (const Case& c : {Case{"an instrument past the count", Cell(kC4, 9)}, Case{"an instrument without samples", Cell(kC4, 3)},
                          Case{"a sample the map names that is not there", Cell(kC4, 2)}}) {
        SCOPED_TRACE(c.name);
        XmInstrument empty;
        ModulePlayer player;
        player.Play(Rows({Cell(kC4, 1), c.cell, Cell(kC4)}, 2, {Plain(), mapped, empty}));
        player.Run<int32_t>(2, PositionOf);
        ASSERT_TRUE(player.Channel().flags & kModulePlaying);
        player.Tick();
        EXPECT_EQ(player.Channel().flags, 0u);
        EXPECT_EQ(player.LastTick(), std::vector<int32_t>(1764, 0));
        player.Tick();
        // This is the third row's first tick. Its note has no instrument number, and the failed
        // instrument of the row before must not let the earlier one sound again.
        player.Tick();  // a note alone on it: nothing to play
        EXPECT_EQ(player.LastTick(), std::vector<int32_t>(1764, 0));
    }
}

// The sample's volume of 32 and pan of 128 leave room to move both ways. At speed 2 there is one
// tick that reads the cell and one later tick, so the paired values tell commands that act at once
// (0x83 gives 29 on both) from those that slide (0x63 gives 32, then 29). Values below 0x10, and
// 0x51 to 0x5F, leave the volume alone, as 0x05 and 0x5F show.
TEST(XmPlayback, TheVolumeColumnOnTheRowAndOnLaterTicks) {
    struct Case {
        uint8_t column;
        int32_t volume_row, volume_later;
        int32_t pan_row, pan_later;
    };
    const Case cases[] = {
        {0x05, 32, 32, 128, 128}, {0x10, 0, 0, 128, 128},   {0x2A, 26, 26, 128, 128}, {0x50, 64, 64, 128, 128},
        {0x5F, 32, 32, 128, 128}, {0x63, 32, 29, 128, 128}, {0x73, 32, 35, 128, 128}, {0x6F, 32, 17, 128, 128},
        {0x83, 29, 29, 128, 128}, {0x93, 35, 35, 128, 128}, {0xC5, 32, 32, 85, 85},   {0xCF, 32, 32, 255, 255},
        {0xD5, 32, 32, 128, 123}, {0xE5, 32, 32, 128, 133}, {0xA5, 32, 32, 128, 128}, {0xB5, 32, 32, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ModulePlayer player;
        player.Play(Rows({Cell(kC4, 1, c.column)}, 2, {Plain(32)}));
        player.Tick();
        EXPECT_EQ(player.Channel().volume, c.volume_row);
        EXPECT_EQ(player.Channel().channel_pan, c.pan_row);
        player.Tick();
        EXPECT_EQ(player.Channel().volume, c.volume_later);
        EXPECT_EQ(player.Channel().channel_pan, c.pan_later);
    }
    // Clamps, vibrato speed and depth, and tone portamento.
    ModulePlayer player;
    // One cell per row at speed 3, read in order by the runs below. The first has 60 + 15 held at
    // 64, and the second takes 15 on each of its two later ticks: 49, then 34.
    player.Play(Rows({Cell(kC4, 1, 0x9F), Cell({}, {}, 0x6F), Cell({}, {}, 0xA8), Cell({}, {}, 0xB7), Cell({}, {}, 0xDF),
                      Cell(51, {}, 0xF3), Cell({}, {}, 0xF0)},
                     3, {Plain(60, 10)}));
    std::vector<int32_t> volumes = player.Run<int32_t>(6, VolumeOf);
    EXPECT_EQ(volumes, (std::vector<int32_t>{64, 64, 64, 64, 49, 34}));
    player.Tick();
    EXPECT_EQ(player.Channel().vibrato_speed, 8);
    player.Run<int32_t>(2, VolumeOf);
    // 0xA8 set the speed without a depth; 0xB7 adds the depth and runs the vibrato. Speed 8 moves
    // 8 x 4 = 32 positions a tick, so the sine gives 0, 181 and 256, and the offsets are 0, 39 and
    // 56.
    std::vector<int32_t> offsets = player.Run<int32_t>(3, [](const ModuleChannel& c) { return c.vibrato_offset; });
    EXPECT_EQ(player.Channel().vibrato_depth, 7);
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 181 * 7 >> 5, 256 * 7 >> 5}));
    std::vector<int32_t> pans = player.Run<int32_t>(3, [](const ModuleChannel& c) { return c.channel_pan; });
    EXPECT_EQ(pans, (std::vector<int32_t>{10, 0, 0}));
    // 0xF3 stands for speed 3 x 16 = 48, or 192 units a tick. The target is 128 away, so the first
    // later tick would overshoot and lands exactly on 4480. 0xF0 on the last row keeps the stored
    // speed.
    std::vector<int32_t> periods = player.Run<int32_t>(6, PeriodOf);
    EXPECT_EQ(player.Channel().tone_portamento_speed, 48);
    EXPECT_EQ(periods, (std::vector<int32_t>{4608, 4480, 4480, 4480, 4480, 4480}));
}

// The rows share one player because positions and memories must pass between them. The vibrato
// offset is the sine x depth >> 5, with speed 8 moving 32 positions a tick: 181 x 2 >> 5 = 11. The
// shift rounds down, so the negative half gives -12 where the positive gives 11.
TEST(XmPlayback, VibratoTremoloAndTheirWaveforms) {
    ModulePlayer player;
    player.Play(Rows({NoteWith(kC4, 1, 0x04, 0x82), Effect(0x04, 0), Cell({}), NoteWith(kC4, 1, 0x07, 0x42),
                      Effect(0x06, 0x01)},
                     6));
    auto vibrato = [](const ModuleChannel& c) { return int32_t{c.vibrato_offset}; };
    EXPECT_EQ(player.Run<int32_t>(6, vibrato), (std::vector<int32_t>{0, 11, 16, 11, 0, -12}));
    // The row's first tick does not move the position, so -12 is read twice across the row
    // boundary. Parameter 0 keeps the speed and depth.
    EXPECT_EQ(player.Run<int32_t>(3, vibrato), (std::vector<int32_t>{-12, -16, -12}));  // continued
    player.Run<int32_t>(3, vibrato);
    EXPECT_EQ(player.Run<int32_t>(1, vibrato), (std::vector<int32_t>{0}));  // a cell without vibrato clears it
    player.Run<int32_t>(5, vibrato);
    // Tremolo divides by 64 where vibrato divides by 32. Speed 4 moves 16 positions a tick, so the
    // sine runs 97, 181, 236, 256 and back to 236.
    auto tremolo = [](const ModuleChannel& c) { return int32_t{c.tremolo_offset}; };
    // Tremolo: speed 4, depth 2; the new note keeps the position of the same instrument.
    EXPECT_EQ(player.Run<int32_t>(6, tremolo), (std::vector<int32_t>{0, 97 * 2 >> 6, 181 * 2 >> 6, 236 * 2 >> 6,
                                                                       256 * 2 >> 6, 236 * 2 >> 6}));
    // 6xy: the volume slides and the vibrato goes on from its position.
    std::vector<int32_t> volumes = player.Run<int32_t>(6, VolumeOf);
    EXPECT_EQ(volumes, (std::vector<int32_t>{64, 63, 62, 61, 60, 59}));
    EXPECT_EQ(player.Channel().tremolo_offset, 0);

    struct Value {
        uint32_t position, waveform;
        int32_t value;
    };
    // A cycle has 256 positions with a peak of 256, and the position wraps: 256 + 64 reads like
    // 64. Waveform 0 is the sine, 1 the square, 2 a ramp falling from 0 and jumping up halfway
    // (position 200 gives 512 - 400 = 112), and 3 that ramp with the sign turned. The low two bits
    // choose the shape, so 4 reads as the sine and 7 as the rising ramp.
    for (Value v : {Value{0, 0, 0}, Value{32, 0, 181}, Value{64, 0, 256}, Value{128, 0, 0}, Value{192, 0, -256},
                    Value{10, 1, 256}, Value{200, 1, -256}, Value{10, 2, -20}, Value{200, 2, 112}, Value{10, 3, 20},
                    Value{200, 3, -112}, Value{64, 4, 256}, Value{64, 7, 128}, Value{256 + 64, 0, 256}}) {
        EXPECT_EQ(player.mixer.GetVibratoValue(v.position, v.waveform), v.value) << v.position << " " << v.waveform;
    }
}

// The module numbers the shapes differently from the effect: E41 is stored as 2 and E42 as 1, E43
// becomes the sine 0, and the bit of value 4 is carried over, so E46 is stored as 5. In these
// cases a note alone keeps the position. A note with an instrument keeps it when the instrument is
// the same and that bit is clear.
TEST(XmPlayback, WaveformsAndWhenANoteKeepsThePosition) {
    struct Case {
        const char* name;
        uint8_t waveform_parameter;  // E4y
        uint8_t module_waveform;
        XmCell note;
        bool kept;
    };
    const Case cases[] = {
        {"sine, a note alone", 0x40, 0, Cell(kC4), true},
        {"sine, the same instrument", 0x40, 0, Cell(kC4, 1), true},
        {"sine, another instrument", 0x40, 0, Cell(kC4, 2), false},
        {"E41 ramp down, another instrument", 0x41, 2, Cell(kC4, 2), false},
        {"E42 square", 0x42, 1, Cell(kC4, 1), true},
        {"E43 as sine", 0x43, 0, Cell(kC4, 1), true},
        {"E44 keeps the position: a note alone", 0x44, 4, Cell(kC4), true},
        {"E44, another instrument", 0x44, 4, Cell(kC4, 2), false},
        {"E46 keeps, the same instrument: reset", 0x46, 5, Cell(kC4, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModulePlayer player;
        // The third cell carries 4xy with parameter 0, so the vibrato is still in force when the
        // note arrives. The two instruments have equal contents, so a reset can come only from the
        // change of number.
        XmCell with_vibrato = c.note;
        with_vibrato.effect = 0x04;
        with_vibrato.parameter = 0;
        player.Play(Rows({NoteWith(kC4, 1, 0x0E, c.waveform_parameter), Effect(0x04, 0x41), with_vibrato}, 3,
                         {Plain(), Plain()}));
        player.Run<int32_t>(6, PositionOf);
        EXPECT_EQ(player.module.vibrato_waveform, c.module_waveform);
        ASSERT_EQ(player.Channel().vibrato_position, 32);  // two later ticks of 4 x 4
        // This is the first tick of the row, which does not advance the position. 32 therefore
        // means kept, and another value means the note reset it.
        player.mixer.ModuleTick();
        EXPECT_EQ(player.Channel().vibrato_position == 32, c.kept);
    }
    ModulePlayer tremolo;
    tremolo.Play(Rows({NoteWith(kC4, 1, 0x0E, 0x71)}, 3));
    tremolo.Tick();
    EXPECT_EQ(tremolo.module.tremolo_waveform, 2);
}

// At speed 1 a row is a single tick, so a change seen after it was made when the row was read. The
// steps run in order on one channel and build on each other: the "remembers" cases take the amount
// from the step before, and the volumes follow on from C20. Adding or moving a step can change
// what later ones expect.
TEST(XmPlayback, OneRowEffectsWithTheirMemoryAndBounds) {
    struct Step {
        const char* name;
        XmCell cell;
        // When set, it is written into the channel just before the step's tick; when empty, the
        // step goes on from the period the previous one left.
        std::optional<int32_t> period_before;
        std::function<void(const ModuleChannel&, const MusicModule&)> check;
    };
    // E1y and E2y move 4 units for each y, X1y and X2y one: E12 takes 8, X13 takes 3. Their bounds
    // differ by one: E11 from above stops at 7744 and E21 from below at 65, while X11 and X21 stop
    // at 7743 and 64. A slide is held only at the end it comes from, so E23 goes on from 7744 to
    // 7756.
    const std::vector<Step> steps = {
        {"E12", Effect(0x0E, 0x12), 4608, [](auto& c, auto&) { EXPECT_EQ(c.period, 4600); }},
        {"E10 remembers", Effect(0x0E, 0x10), {}, [](auto& c, auto&) { EXPECT_EQ(c.period, 4592); }},
        {"E11 above 7744", Effect(0x0E, 0x11), 9000, [](auto& c, auto&) { EXPECT_EQ(c.period, 7744); }},
        {"E23", Effect(0x0E, 0x23), {}, [](auto& c, auto&) { EXPECT_EQ(c.period, 7756); }},
        {"E20 remembers", Effect(0x0E, 0x20), {}, [](auto& c, auto&) { EXPECT_EQ(c.period, 7768); }},
        {"E21 below 65", Effect(0x0E, 0x21), 60, [](auto& c, auto&) { EXPECT_EQ(c.period, 65); }},
        {"X13", Effect(33, 0x13), 4608, [](auto& c, auto&) { EXPECT_EQ(c.period, 4605); }},
        {"X10 remembers", Effect(33, 0x10), {}, [](auto& c, auto&) { EXPECT_EQ(c.period, 4602); }},
        {"X11 above 7743", Effect(33, 0x11), 9000, [](auto& c, auto&) { EXPECT_EQ(c.period, 7743); }},
        {"X21 below 64", Effect(33, 0x21), 50, [](auto& c, auto&) { EXPECT_EQ(c.period, 64); }},
        {"X20 remembers", Effect(33, 0x20), 4608, [](auto& c, auto&) { EXPECT_EQ(c.period, 4609); }},
        {"C50 is at most 64", Effect(0x0C, 0x50), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 64); }},
        {"C20", Effect(0x0C, 0x20), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 32); }},
        {"EA5", Effect(0x0E, 0xA5), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 37); }},
        {"EA0 remembers", Effect(0x0E, 0xA0), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 42); }},
        {"EBF", Effect(0x0E, 0xBF), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 27); }},
        {"EB0 remembers", Effect(0x0E, 0xB0), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 12); }},
        {"EB0 stops at 0", Effect(0x0E, 0xB0), {}, [](auto& c, auto&) { EXPECT_EQ(c.volume, 0); }},
        {"840", Effect(0x08, 0x40), {}, [](auto& c, auto&) { EXPECT_EQ(c.channel_pan, 0x40); }},
        {"E58", Effect(0x0E, 0x58), 100, [](auto& c, auto&) {
             EXPECT_EQ(c.finetune, 8);
             // The period is worked out anew from the note, 4608 - 8 / 2 = 4604, and does not
             // start from the 100 written before the tick. The portamento target follows it, so a
             // later tone portamento has no old pitch to return to.
             EXPECT_EQ(c.period, 4604);
             EXPECT_EQ(c.portamento_target, 4604);
         }},
        {"E31", Effect(0x0E, 0x31), {}, [](auto&, auto& m) { EXPECT_TRUE(m.module_flags & kModuleGlissando); }},
        {"E32 is not 1", Effect(0x0E, 0x32), {}, [](auto&, auto& m) { EXPECT_FALSE(m.module_flags & kModuleGlissando); }},
        {"XFA", Effect(33, 0xFA), {}, [](auto& c, auto&) { EXPECT_TRUE(c.flags & kModuleSurround); }},
        {"EF5 is done at once", Effect(0x0E, 0xF5), {}, [](auto& c, auto&) { EXPECT_EQ(c.effect, kNoEffect); }},
        {"an unknown effect", Effect(40, 0x12), {}, [](auto& c, auto&) { EXPECT_EQ(c.period, 4604); }},
        {"K00", Effect(20, 0x00), {}, [](auto& c, auto&) { EXPECT_TRUE(c.flags & kModuleKeyOff); }},
    };
    std::vector<XmCell> rows = {Cell(kC4, 1)};
    // The list of steps is also the pattern: one row each after the opening note, so the loop
    // below ticks once per step.
    for (const Step& step : steps) rows.push_back(step.cell);
    ModulePlayer player;
    player.Play(Rows(rows, 1));
    player.Tick();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.period_before) player.Channel().period = *step.period_before;
        player.Tick();
        step.check(player.Channel(), player.module);
    }
}

// In Pxy the high digit slides right and the low one left, on the row's later ticks. 0x33 has both
// digits set and repeats the previous slide of 3 to the left: 12, 9, 6. Pan stops at 255, and with
// no panning envelope the mix's pan equals the channel's.
TEST(XmPlayback, PanningSlidesAndThePanOfTheMix) {
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1, {}, 25, 0x20), Effect(25, 0), Effect(25, 0x03), Effect(25, 0x33), Effect(0x08, 0xFE),
                      Effect(25, 0xF0)},
                     3, {Plain(64, 10)}));
    auto pan = [](const ModuleChannel& c) { return int32_t(c.channel_pan); };
    EXPECT_EQ(player.Run<int32_t>(18, pan), (std::vector<int32_t>{10, 12, 14, 14, 16, 18, 18, 15, 12, 12, 9, 6,
                                                                  254, 254, 254, 254, 255, 255}));
    EXPECT_EQ(player.Channel().pan, 255u);

    // The panning envelope around the channel pan.
    struct Case {
        uint8_t channel_pan;
        uint16_t envelope;
        uint32_t pan;
    };
    // The envelope, centred on 32, moves the pan by (value - 32) / 32 of the distance to the
    // nearer edge of 0..256. Pan 64 with 48 gives 64 + 16 x 64 / 32 = 96, and 192 with 16 gives
    // 192 - 32 = 160. At pan 0 there is no room, so 64 changes nothing. The mix's pan can reach
    // 256, one past the largest channel pan.
    for (Case c : {Case{0, 64, 0}, Case{128, 64, 256}, Case{128, 0, 0}, Case{200, 32, 200}, Case{255, 64, 256},
                   Case{64, 48, 96}, Case{192, 16, 160}}) {
        XmInstrument instrument = Plain(64, c.channel_pan);
        instrument.panning_envelope = Points({{0, c.envelope}}, 1);
        ModulePlayer enveloped;
        enveloped.Play(Rows({Cell(kC4, 1)}, 3, {instrument}));
        enveloped.Tick();
        EXPECT_EQ(enveloped.Channel().pan, c.pan) << int(c.channel_pan) << " " << c.envelope;
    }
}

// At full level the two sides share 64: 32 each in the centre, or 64 and 0 at the left edge.
// Halving the note's volume or the global volume halves the result. Surround gives both sides 32
// with the right one negated, whatever the pan, and mono plays 32 even for a sample panned hard
// left.
TEST(XmPlayback, SideVolumesFromFadeVolumeEnvelopeAndGlobalVolume) {
    struct Case {
        const char* name;
        uint32_t output_flags;
        uint8_t pan, volume;
        uint32_t global;
        XmCell extra;
        int32_t left, right;  // the first frame's accumulator entries / (100 x 1024)
    };
    const Case cases[] = {
        {"centre", kStereo16, 128, 64, 64, {}, 32, 32},
        {"left", kStereo16, 0, 64, 64, {}, 64, 0},
        {"half volume", kStereo16, 0, 32, 64, {}, 32, 0},
        {"half global", kStereo16, 0, 64, 32, {}, 32, 0},
        {"surround", kStereo16, 0, 64, 64, Effect(33, 0xFA), 32, -32},
        {"mono", kMixerOutput16Bit, 0, 64, 64, {}, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModulePlayer player(c.output_flags, 44100, c.output_flags == kStereo16 ? 11024 : 5512);
        XmModule module = ModuleOf(2, {{Cell(kC4, 1), c.extra}}, {Plain(c.volume, c.pan)});
        player.Play(module);
        // Set after Play so that the case's own value is in force when the first tick is mixed.
        player.module.global_volume = c.global;
        if (c.extra.effect) player.mixer.current_module = &player.module;
        player.Tick();
        if (c.extra.effect) {
            // The XFA cell stands in the second channel, while the sound measured comes from the
            // first, so the flag is set there by hand and one more tick is mixed with it.
            player.Channel().flags |= kModuleSurround;
            player.Tick();
        }
        EXPECT_EQ(player.LastTick()[0], c.left * 100 * 1024);
        // In mono the second entry belongs to the next frame, so it has no right side to check.
        if (c.output_flags & kMixerOutputStereo) {
            EXPECT_EQ(player.LastTick()[1], c.right * 100 * 1024);
        }
    }
}

// Each case lists the envelope value of one tick after another, at 6 ticks to a row. The points 0,
// 4, 8 and 12 give slopes of +16, -8 and +4, so a wrong segment or a slip of one tick shows up as
// a wrong number.
TEST(XmPlayback, EnvelopesSustainLoopEndLxxAndEqualTicks) {
    std::vector<XmEnvelopePoint> four = {{0, 0}, {4, 64}, {8, 32}, {12, 48}};
    struct Case {
        const char* name;
        XmEnvelope envelope;
        std::vector<XmCell> rows;
        std::vector<int32_t> values;
    };
    // The key off falls on tick 12. The sustained envelope still reads 64 on that tick and starts
    // to fall on the next, so the release moves it one tick later.
    const std::vector<XmCell> held = {Cell(kC4, 1), Cell({}), Cell(kFileKeyOff), Cell({})};
    // Reaching the loop's end point jumps to its start on the same tick, so 64 appears where 48
    // would. Lxx sets the envelope's tick before the row's advance: L06 is followed by the value
    // of tick 7, which is 40. A point not later than its predecessor gets the tick after it, and
    // the values then run from there until the next point's own tick sets its exact value: 50, 20,
    // 30, 40, 60.
    const Case cases[] = {
        {"sustain held until key off", Points(four, 3, 1), held,
         {0, 16, 32, 48, 64, 64, 64, 64, 64, 64, 64, 64, 64, 56, 48, 40, 32, 36, 40, 44, 48, 48, 48, 48}},
        {"loop", Points(four, 5, 0, 1, 3), {Cell(kC4, 1), Cell({}), Cell({})},
         {0, 16, 32, 48, 64, 56, 48, 40, 32, 36, 40, 44, 64, 56, 48, 40, 32, 36}},
        {"end", Points(four, 1), {Cell(kC4, 1), Cell({}), Cell({})},
         {0, 16, 32, 48, 64, 56, 48, 40, 32, 36, 40, 44, 48, 48, 48, 48, 48, 48}},
        {"L06 between points", Points(four, 1), {Cell(kC4, 1), Effect(21, 6)}, {0, 16, 32, 48, 64, 56, 40, 32, 36, 40, 44, 48}},
        {"L20 past the last point", Points(four, 1), {Cell(kC4, 1), Effect(21, 0x20)}, {0, 16, 32, 48, 64, 56, 48, 48, 48, 48, 48, 48}},
        {"L00", Points(four, 1), {Cell(kC4, 1), Effect(21, 0)}, {0, 16, 32, 48, 64, 56, 16, 32, 48, 64, 56, 48}},
        {"equal ticks", Points({{0, 10}, {4, 50}, {4, 20}, {8, 60}}, 1), {Cell(kC4, 1), Cell({})},
         {10, 20, 30, 40, 50, 20, 30, 40, 60, 60, 60, 60}},
        {"falling ticks", Points({{0, 10}, {6, 40}, {3, 0}, {9, 64}}, 1), {Cell(kC4, 1), Cell({})},
         {10, 15, 20, 25, 30, 35, 40, 0, 10, 64, 64, 64}},
        {"one point", Points({{5, 33}}, 1), {Cell(kC4, 1)}, {33, 33, 33, 33, 33, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmInstrument instrument = Plain();
        instrument.volume_envelope = c.envelope;
        ModulePlayer player;
        player.Play(Rows(c.rows, 6, {instrument}));
        // The number of expected values is also the number of ticks run, so a case may end within
        // a row.
        std::vector<int32_t> values = player.Run<int32_t>(static_cast<int>(c.values.size()),
                                                          [](const ModuleChannel& ch) { return int32_t{ch.volume_envelope.value}; });
        EXPECT_EQ(values, c.values);
    }
    // The panning envelope runs the same way.
    XmInstrument panned = Plain();
    panned.panning_envelope = Points(four, 3, 1);
    ModulePlayer player;
    player.Play(Rows(held, 6, {panned}));
    std::vector<int32_t> values = player.Run<int32_t>(14, [](const ModuleChannel& ch) { return int32_t{ch.panning_envelope.value}; });
    EXPECT_EQ(values, (std::vector<int32_t>{0, 16, 32, 48, 64, 64, 64, 64, 64, 64, 64, 64, 64, 56}));
}

// The rate moves 64 positions a tick, a quarter of the cycle, so the sine gives 0, 256, 0, -256.
// The sweep raises the depth by 8 / 4 = 2 a tick from 0, which makes the peaks 2, -6, 8 and -8,
// with the full depth kept from the fifth tick on.
TEST(XmPlayback, AutoVibratoSweepsIn) {
    XmInstrument instrument = Plain();
    instrument.vibrato_type = 0;
    instrument.vibrato_sweep = 4;
    instrument.vibrato_depth = 8;
    instrument.vibrato_rate = 64;
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1), Cell({})}, 6, {instrument}));
    std::vector<int32_t> offsets = player.Run<int32_t>(8, [](const ModuleChannel& c) { return int32_t{c.auto_vibrato_offset}; });
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 2, 0, -6, 0, 8, 0, -8}));
    // The type from the file is taken & 3: 5 is square.
    instrument.vibrato_type = 5;
    // A sweep of 0 means full depth from the first tick, and no division by the sweep may be
    // needed for it.
    instrument.vibrato_sweep = 0;
    ModulePlayer square;
    square.Play(Rows({Cell(kC4, 1)}, 6, {instrument}));
    offsets = square.Run<int32_t>(4, [](const ModuleChannel& c) { return int32_t{c.auto_vibrato_offset}; });
    EXPECT_EQ(offsets, (std::vector<int32_t>{8, 8, -8, -8}));
}

// With 0x21 the channel sounds for two ticks and is muted for one. The first tick of the second
// row does not advance the count, so the mute from the end of the first row lasts one tick longer.
// Parameter 0 goes on with the remembered 0x21.
TEST(XmPlayback, TremorMutesAndLiftsTheChannel) {
    ModulePlayer player;
    player.Play(Rows({NoteWith(kC4, 1, 29, 0x21), Effect(29, 0)}, 6));
    std::vector<int32_t> muted;
    std::vector<bool> silent;
    for (int i = 0; i < 12; ++i) {
        player.Tick();
        muted.push_back((player.Channel().flags & kModuleTremorMuted) ? 1 : 0);
        silent.push_back(player.LastTick()[0] == 0);
    }
    EXPECT_EQ(muted, (std::vector<int32_t>{0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0}));
    // The flag must agree with what is heard. The flat sample is not 0 on a sounding tick, so the
    // first entry is enough to tell.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(silent[i], muted[i] == 1) << i;
}

// The high digit is the interval in ticks and the low digit the change of volume. 0x21 retriggers
// on ticks 2 and 4 of its row and takes 1 each time. The digit F doubles, so 10 goes to 20, 40 and
// then 80, held at 64. The digit 6 takes two thirds: 64 becomes 42 on the fourth row's tick 3.
TEST(XmPlayback, MultiRetriggerCountsItsIntervalAndChangesTheVolume) {
    ModulePlayer player;
    player.Play(Rows({NoteWith(kC4, 1, 27, 0x21), Effect(27, 0), Cell(kC4, 1, 0x1A, 27, 0x0F), Effect(27, 0x36)}, 6));
    std::vector<int32_t> volumes = player.Run<int32_t>(24, VolumeOf);
    // Run gives one reading a tick, so the same rows are played by a second player to read the
    // positions.
    ModulePlayer again;
    again.Play(Rows({NoteWith(kC4, 1, 27, 0x21), Effect(27, 0), Cell(kC4, 1, 0x1A, 27, 0x0F), Effect(27, 0x36)}, 6));
    std::vector<int32_t> positions = again.Run<int32_t>(24, PositionOf);
    EXPECT_EQ(std::vector<int32_t>(volumes.begin(), volumes.begin() + 18),
              (std::vector<int32_t>{64, 64, 63, 63, 62, 62, 62, 62, 61, 61, 60, 60, 10, 20, 40, 64, 64, 64}));
    EXPECT_EQ(positions[2], 0);
    EXPECT_EQ(positions[4], 0);
    EXPECT_GT(positions[3], 0);
    EXPECT_EQ(positions[13], 0);  // x = 0: every later tick
    EXPECT_EQ(std::vector<int32_t>(volumes.begin() + 18, volumes.end()), (std::vector<int32_t>{64, 64, 64, 42, 42, 42}));
}

// Cells come in pairs, one pair to a row for the two channels, so the eight rows at speed 6 fill
// the 48 ticks. Both channels give H02 on the fourth row: a slide taken once for each of them
// would fall by 4 a tick instead of 2.
TEST(XmPlayback, GlobalVolumeIsClampedAndSlidesOncePerTick) {
    XmModule module = ModuleOf(2, {{Cell(kC4, 1), Effect(16, 0x80), Cell({}), Effect(16, 0x20), Effect(16, 0x40), {},
                                    Effect(17, 0x02), Effect(17, 0x02), Effect(17, 0x20), {}, Effect(17, 0x02), {},
                                    Effect(17, 0x22), {}, Effect(17, 0x00), {}}},
                               {Plain()});
    ModulePlayer player;
    player.Play(module);
    player.module.speed = 6;
    std::vector<int32_t> global;
    for (int i = 0; i < 48; ++i) {
        player.Tick();
        global.push_back(static_cast<int32_t>(player.module.global_volume.load()));
    }
    EXPECT_EQ(global[0], 64);   // G80 is at most 64
    EXPECT_EQ(global[6], 32);   // G20
    EXPECT_EQ(global[12], 64);  // G40
    EXPECT_EQ(std::vector<int32_t>(global.begin() + 18, global.end()),
              (std::vector<int32_t>{64, 62, 60, 58, 56, 54,  // H02 on both channels: once a tick
                                    54, 56, 58, 60, 62, 64,  // H20
                                    64, 62, 60, 58, 56, 54,  // H02
                                    54, 52, 50, 48, 46, 44,  // H22: the earlier amount
                                    44, 44, 44, 44, 44, 44}));  // H00: no slide
}

// The offset is the parameter x 256, compared with a length of 1000 samples. For 16-bit data the
// parameter is halved first, in whole numbers: 7 / 2 = 3 gives 768, the same as 6, and not 896. An
// offset past the end still stores its position but clears the playing flag.
TEST(XmPlayback, SampleOffsetBeyondTheLengthStopsAndHalvesFor16Bit) {
    struct Case {
        bool sixteen;
        uint8_t parameter;
        bool plays;
        uint32_t position;
    };
    for (Case c : {Case{false, 0x03, true, 768}, Case{false, 0x04, false, 1024}, Case{true, 0x06, true, 768},
                   Case{true, 0x07, true, 768}, Case{true, 0x08, false, 1024}, Case{false, 0x00, true, 0}}) {
        XmSample sample = FlatSample(1000, 50, c.sixteen);
        ModulePlayer player;
        player.Play(Rows({NoteWith(kC4, 1, 0x09, c.parameter)}, 6, {InstrumentOf(sample)}));
        player.mixer.current_module = &player.module;
        // ModuleTick is called without the mix, because mixing would move the position on from the
        // offset being checked.
        player.mixer.ModuleTick();
        EXPECT_EQ((player.Channel().flags & kModulePlaying) != 0, c.plays) << int(c.parameter);
        EXPECT_EQ(player.Channel().position, c.position) << int(c.parameter);
        EXPECT_EQ(player.Channel().effect, kNoEffect);
    }
}

// Unlike 3xx, the pitch is at the new note's 4480 from the start, with no slide towards it. The
// volume half of the effect works as usual: 64 from the instrument, less 1 on each of the two
// later ticks, leaves 62.
TEST(XmPlayback, TonePortamentoWithVolumeSlideRestartsItsNote) {
    ModulePlayer player;
    player.Play(Rows({Cell(kC4, 1), NoteWith(51, 1, 0x05, 0x01)}, 6));
    player.Run<int32_t>(6, PositionOf);
    std::vector<int32_t> positions = player.Run<int32_t>(3, PositionOf);
    EXPECT_EQ(positions[0], 0);  // no flag 32 from 5xy: the note restarts
    EXPECT_EQ(player.Channel().period, 4480);
    EXPECT_EQ(player.Channel().volume, 62);
}
