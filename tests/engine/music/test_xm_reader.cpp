// The XM reader against the writer: every field read back in each packing,
// the re-packed row form, delta decoding, loop preparation, the zero block,
// the fields that mean nothing, and the envelope and sample header clamps.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "music_test_support.h"
#include "platform/scratch_folder.h"

namespace {

// The type comes right after the points here but last in XmEnvelope. All four numbers are uint8_t,
// so swapping two of them would still compile.
XmEnvelope EnvelopeOf(std::vector<XmEnvelopePoint> points, uint8_t type, uint8_t sustain, uint8_t loop_start,
                      uint8_t loop_end) {
    return XmEnvelope{std::move(points), sustain, loop_start, loop_end, type};
}

// A module that uses every field the reader keeps.
XmModule EveryField() {
    XmModule module;
    module.name = "every field";
    module.tracker = "the tracker name!!!";
    module.linear = true;
    module.speed = 5;
    module.bpm = 140;
    module.restart = 1;
    module.channels = 3;
    // There are just two patterns, so order 7 names none of them. It still has to come back
    // unchanged in order_table and count towards the song length of 4.
    module.orders = {1, 0, 1, 7};

    // Rows come first, then channels. The column count has to match module.channels, since the
    // test decodes both patterns with 3 channels.
    XmPattern first(3, 3);
    // Cell takes note, instrument, volume, effect and parameter in that order, and {} or a missing
    // argument leaves a field absent. This cell has all five, so BareWhereFull writes it without a
    // mask byte, as it does the one at row 4 of the second pattern.
    first.At(0, 0) = Cell(kC4, 1, 0x40, 0x0C, 0x20);
    first.At(0, 2) = Cell(kFileKeyOff);
    first.At(1, 1) = Cell({}, 2);
    first.At(1, 2) = Cell(60, {}, 0x75);
    first.At(2, 0) = Effect(0x0A, 0x0F);
    first.At(2, 1) = Cell(12, 2, {}, 0x00, 0x37);  // an arpeggio
    first.At(2, 2) = Cell({}, {}, {}, {}, 0x11);   // a parameter alone
    XmPattern second(5, 3);
    second.At(4, 2) = Cell(96, 1, 0x10, 0x21, 0xFA);
    second.At(2, 0) = Cell(1);
    module.patterns = {first, second};

    XmInstrument two_samples;
    two_samples.name = "two samples";
    two_samples.type = 3;
    XmSample eight = SineSample(40, 25, false);
    eight.loop_start = 100;
    eight.loop_length = 700;
    eight.volume = 48;
    eight.finetune = -17;
    eight.panning = 200;
    eight.relative_note = -3;
    eight.name = "eight";
    XmSample sixteen = SineSample(30, 20, true, 2);
    // Loop fields count bytes, not samples. Start 40 is therefore 16-bit sample 20, and the last
    // looped sample is (40 + 1000 - 1) / 2 = 519.
    sixteen.loop_start = 40;
    sixteen.loop_length = 1000;
    sixteen.volume = 20;
    sixteen.finetune = 90;
    sixteen.panning = 7;
    sixteen.relative_note = 12;
    sixteen.name = "sixteen";
    two_samples.samples = {eight, sixteen};
    for (int i = 0; i < 96; ++i) two_samples.sample_map[i] = i < 48 ? 0 : 1;
    // Sustain point 1 and loop points 2 to 3 all lie inside the four points, with the loop end not
    // before its start. The reader then has no reason to drop a type bit, and 7 reads back as 7.
    two_samples.volume_envelope = EnvelopeOf({{0, 0}, {5, 64}, {20, 30}, {40, 10}}, 7, 1, 2, 3);
    two_samples.panning_envelope = EnvelopeOf({{0, 32}, {10, 0}, {30, 64}}, 3, 2, 0, 0);
    two_samples.vibrato_type = 2;
    two_samples.vibrato_sweep = 9;
    two_samples.vibrato_depth = 6;
    two_samples.vibrato_rate = 33;
    two_samples.fade_out = 777;

    // This one still counts in instrument_count, but its slot in the loaded module stays null.
    XmInstrument empty;
    empty.name = "no samples";
    module.instruments = {two_samples, empty};
    return module;
}

// What the reader keeps of a written cell: in the mixed packing a cell with
// a note is written bare, so its absent fields arrive as zeros; then the
// fields that mean nothing are dropped.
RepackedCell ExpectedCell(const XmCell& cell, XmPacking packing) {
    // The order of the pointers is the order of the mask bits: note is bit 0, parameter is bit 4.
    const std::optional<uint8_t>* fields[5] = {&cell.note, &cell.instrument, &cell.volume, &cell.effect, &cell.parameter};
    // MaskOnly makes no cell bare, BareWhereFull needs all five fields, and Mixed needs just the
    // note.
    bool bare = cell.note && (packing == XmPacking::Mixed ||
                              (packing == XmPacking::BareWhereFull && cell.instrument && cell.volume && cell.effect &&
                               cell.parameter));
    RepackedCell expected;
    for (int i = 0; i < 5; ++i) {
        // Take Cell(60, {}, 0x75). In Mixed it gets mask 31 and values 60, 0, 0x75, 0, 0; dropping
        // the zero instrument and the zero effect pair below leaves mask 5. In MaskOnly it starts
        // at 5 and stays there, so both packings agree.
        if (bare || fields[i]->has_value()) {
            expected.mask |= static_cast<uint8_t>(1 << i);
            expected.values[i] = fields[i]->value_or(0);
        }
    }
    // Notes run from 1 to 96, and 97 is the key off, which has to survive.
    if ((expected.mask & 1) && (expected.values[0] == 0 || expected.values[0] > 97)) expected.mask &= ~1;
    if ((expected.mask & 2) && expected.values[1] == 0) expected.mask &= ~2;
    // Effect and parameter stand or fall together. An absent one has value 0 here, so a lone zero
    // is dropped too, while effect 0 with parameter 0x37 and a lone parameter 0x11 both stay.
    // Volume has no such rule, because a volume of 0 is kept.
    if ((expected.mask & 24) && expected.values[3] == 0 && expected.values[4] == 0) expected.mask &= ~24;
    // A dropped field may still hold its written value, such as note 98. It is cleared so that
    // comparing whole cells does not fail on a field the mask says is absent.
    for (int i = 0; i < 5; ++i) {
        if (!(expected.mask & (1 << i))) expected.values[i] = 0;
    }
    return expected;
}

// ASSERT_EQ leaves this helper only, not the calling test. It has to come first, because a wrong
// count would make the point by point comparison meaningless.
void ExpectEnvelope(const Envelope& read, const XmEnvelope& written) {
    ASSERT_EQ(read.count, written.points.size());
    for (size_t i = 0; i < written.points.size(); ++i) {
        EXPECT_EQ(read.points[i].tick, written.points[i].tick) << "point " << i;
        EXPECT_EQ(read.points[i].value, written.points[i].value) << "point " << i;
    }
    EXPECT_EQ(read.sustain, written.sustain);
    EXPECT_EQ(read.loop_start, written.loop_start);
    EXPECT_EQ(read.loop_end, written.loop_end);
    EXPECT_EQ(read.type, written.type);
}

// The decoded values with the loop's last two samples as the loader
// rewrites them.
std::vector<int32_t> ExpectedData(const XmSample& sample) {
    std::vector<int32_t> values(sample.values.begin(), sample.values.end());
    uint32_t width = sample.sixteen ? 2 : 1;
    // Loop fields are in bytes, so they are divided by the sample width to get indexes. An 8-bit
    // loop at 100 of length 700 gives first 100 and last 799.
    uint32_t last = (sample.loop_start + sample.loop_length - 1) / width;
    uint32_t first = sample.loop_start / width;
    values[last] = values[first];
    // The sample before the last becomes the midpoint between its left neighbour and the loop's
    // first sample. The shift rounds down, so -53 gives -27 where a division by 2 would give -26.
    // The loop has to end at sample 2 or later, or the unsigned indexes would wrap.
    values[last - 1] = (values[last - 2] + values[first]) >> 1;
    // Matches the extra value that ReadData takes from behind the sample's data.
    values.push_back(0);
    return values;
}

std::vector<int32_t> ReadData(const ModuleSample& sample) {
    std::vector<int32_t> values;
    bool sixteen = sample.type & 16;
    // The length is in bytes and leaves out the appended zero, so the loop runs one sample past it
    // on purpose. The sample's buffer has to include that zero.
    for (uint32_t i = 0; i < (sixteen ? sample.length / 2 : sample.length) + 1; ++i) {
        // The two bytes are joined low byte first and then cast to get the sign back: 0xCE, 0xFF
        // becomes 0xFFCE, which is -50.
        values.push_back(sixteen ? int16_t(sample.data[2 * i] | sample.data[2 * i + 1] << 8) : int8_t(sample.data[i]));
    }
    return values;
}

}  // namespace

TEST(XmWriter, EveryFieldReadsBackInEachPacking) {
    const XmModule written = EveryField();
    for (XmPacking packing : {XmPacking::MaskOnly, XmPacking::BareWhereFull, XmPacking::Mixed}) {
        SCOPED_TRACE(static_cast<int>(packing));
        // A fresh player for each packing keeps the result of one load from standing in for
        // another.
        ModulePlayer player;
        ASSERT_TRUE(player.Load(written, packing));
        const MusicModule& m = player.module;
        EXPECT_STREQ(m.module_name.get(), "every field");
        EXPECT_STREQ(m.tracker_name.get(), "the tracker name!!!");
        EXPECT_EQ(m.playing, 0);
        EXPECT_EQ(m.song_length, 4u);
        EXPECT_EQ(m.restart_position, 1u);
        EXPECT_EQ(m.channel_count, 3u);
        EXPECT_EQ(m.pattern_count, 2u);
        EXPECT_EQ(m.instrument_count, 2u);
        EXPECT_EQ(m.xm_flags, 1u);
        EXPECT_EQ(m.module_flags, kModuleLinear);
        EXPECT_EQ(m.default_speed, 5u);
        EXPECT_EQ(m.default_bpm, 140u);
        EXPECT_EQ(m.global_volume.load(), 64u);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(m.order_table[i], written.orders[i]);

        for (uint32_t p = 0; p < 2; ++p) {
            ASSERT_EQ(m.patterns[p].rows, written.patterns[p].rows);
            std::vector<RepackedCell> cells = DecodeRepacked(m.patterns[p], 3);
            // Cells run row by row, so with three channels index 7 is row 2, channel 1.
            for (size_t c = 0; c < cells.size(); ++c) {
                EXPECT_EQ(cells[c], ExpectedCell(written.patterns[p].cells[c], packing)) << "pattern " << p << " cell " << c;
            }
        }

        const XmInstrument& source = written.instruments[0];
        ASSERT_NE(m.instruments[0], nullptr);
        const ModuleInstrument& instrument = *m.instruments[0];
        // The explicit length compares exactly the 11 characters of the name and does not depend
        // on a terminator after them.
        EXPECT_EQ(std::string(instrument.name, 11), "two samples");
        EXPECT_EQ(instrument.type, 3);
        EXPECT_EQ(instrument.sample_count, 2u);
        EXPECT_EQ(std::memcmp(instrument.sample_map, source.sample_map.data(), 96), 0);
        ExpectEnvelope(instrument.volume_envelope, source.volume_envelope);
        ExpectEnvelope(instrument.panning_envelope, source.panning_envelope);
        EXPECT_EQ(instrument.vibrato_type, 2);
        EXPECT_EQ(instrument.vibrato_sweep, 9);
        EXPECT_EQ(instrument.vibrato_depth, 6);
        EXPECT_EQ(instrument.vibrato_rate, 33);
        EXPECT_EQ(instrument.fade_out, 777);
        for (uint32_t s = 0; s < 2; ++s) {
            const XmSample& from = source.samples[s];
            const ModuleSample& sample = *instrument.samples[s];
            EXPECT_EQ(sample.length, from.Bytes());
            EXPECT_EQ(sample.loop_start, from.loop_start);
            // One is taken off the byte length whatever the sample width: 700 becomes 699 and 1000
            // becomes 999.
            EXPECT_EQ(sample.loop_length, from.loop_length - 1);
            EXPECT_EQ(sample.volume, from.volume);
            EXPECT_EQ(sample.finetune, from.finetune);
            // The low bits hold the loop kind and 16 marks 16-bit data, which ReadData relies on
            // to choose the width.
            EXPECT_EQ(sample.type, from.loop | (from.sixteen ? 16 : 0));
            EXPECT_EQ(sample.panning, from.panning);
            EXPECT_EQ(sample.relative_note, from.relative_note);
            EXPECT_EQ(std::string(sample.name), from.name);
            EXPECT_EQ(ReadData(sample), ExpectedData(from));
        }
        EXPECT_EQ(m.instruments[1], nullptr);  // no samples, no record
        for (uint32_t i = 2; i < kMaxInstruments; ++i) EXPECT_EQ(m.instruments[i], nullptr);
        ASSERT_NE(m.channels, nullptr);
    }
}

// In the re-packed form a byte with the top bit set is a mask, a smaller non-zero byte jumps to
// that channel, and 0 ends the row. A jump to channel 0 is not needed because each row starts
// there. A cell on the last channel ends its row by itself, with no 0 after it.
TEST(XmReader, RowsAreRepackedWithChannelNumbersAndRowEnds) {
    XmModule module = ModuleOf(5, {std::vector<XmCell>(15)}, {InstrumentOf(FlatSample(100, 10))});
    XmPattern& pattern = module.patterns[0];
    pattern.At(0, 4) = Cell(kC4, 1);  // channels 0-3 empty
    for (uint32_t c = 0; c < 5; ++c) pattern.At(2, c) = Cell(kC4 + c, 1, 0x30, 0x0C, 0x10 + c);  // bare on every channel
    pattern.At(1, 1) = Cell(kC4);  // a run that reaches the row's end after it
    ModulePlayer player;
    ASSERT_TRUE(player.Load(module));
    const ModulePattern& read = player.module.patterns[0];
    std::vector<uint8_t> expected = {4, 0x83, kC4, 1,  // row 0: channel 4's cell ends the row
                                     1, 0x81, kC4, 0};  // row 1: a jump to channel 1, then the row's end
    for (uint8_t c = 0; c < 5; ++c) {
        // 159 is 0x80 plus all five field bits, so a cell written bare gets a mask when re-packed.
        // The five cells follow each other without jumps or a row end, adding 30 bytes to the 8 of
        // the first two rows.
        for (uint8_t byte : {uint8_t(159), uint8_t(kC4 + c), uint8_t(1), uint8_t(0x30), uint8_t(0x0C), uint8_t(0x10 + c)}) {
            expected.push_back(byte);
        }
    }
    ASSERT_EQ(read.size, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(read.data, read.data + read.size), expected);

    // An empty row is one 0.
    XmModule empty_rows = ModuleOf(2, {std::vector<XmCell>(6)}, {});
    // Raw bytes replace the packed form of the cells: six masks with no field bits, for three rows
    // of two channels.
    empty_rows.patterns[0].packed = std::vector<uint8_t>(6, 0x80);
    ModulePlayer empty_player;
    ASSERT_TRUE(empty_player.Load(empty_rows));
    const ModulePattern& empty = empty_player.module.patterns[0];
    EXPECT_EQ(std::vector<uint8_t>(empty.data, empty.data + empty.size), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(XmReader, FieldsThatMeanNothingAreDropped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packed;  // one cell
        std::vector<uint8_t> repacked;
    };
    // With one channel, a kept cell ends its row, so the last 0 in {0x86, 3, 0} is the volume
    // value and not a row end. A result of {0} is an empty row. In the packed column a first byte
    // below 0x80 is a bare note, with all four other fields behind it.
    const Case cases[] = {
        // A volume column of 0 does nothing on the row or later, and stays.
        {"all five written as 0", {0, 0, 0, 0, 0}, {0x84, 0}},
        {"note 0 with an instrument", {0, 3, 0, 0, 0}, {0x86, 3, 0}},
        {"note 98", {0x81, 98}, {0}},
        {"note 200", {0x81, 200}, {0}},
        {"key off stays", {0x81, 97}, {0x81, 97}},
        {"instrument 0", {0x83, 50, 0}, {0x81, 50}},
        {"effect 0 with parameter 0", {0x98, 0, 0}, {0}},
        {"effect 0 alone", {0x88, 0}, {0}},
        {"parameter 0 alone", {0x90, 0}, {0}},
        {"an arpeggio stays", {0x98, 0, 0x37}, {0x98, 0, 0x37}},
        {"a parameter alone stays", {0x90, 5}, {0x90, 5}},
        {"volume column 0 stays", {0x84, 0}, {0x84, 0}},
        {"bare note with every field", {50, 2, 0x40, 1, 2}, {0x9F, 50, 2, 0x40, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = ModuleOf(1, {std::vector<XmCell>(1)}, {});
        module.patterns[0].packed = c.packed;
        ModulePlayer player;
        ASSERT_TRUE(player.Load(module));
        const ModulePattern& read = player.module.patterns[0];
        EXPECT_EQ(std::vector<uint8_t>(read.data, read.data + read.size), c.repacked);
    }
}

// Cells the data does not reach are empty, and so is a cell that runs past
// the data and every cell after it; bytes left over are ignored.
TEST(XmReader, PackedDataShorterOrLongerThanThePattern) {
    XmModule module = ModuleOf(2, {std::vector<XmCell>(4)}, {});
    // The last mask, 0x83, promises a note and an instrument, but just the 52 follows. The whole
    // cell is given up, including the note that was there.
    module.patterns[0].packed = std::vector<uint8_t>{0x81, 50, 0x81, 51, 0x83, 52};  // the third cell is cut
    ModulePlayer cut;
    ASSERT_TRUE(cut.Load(module));
    std::vector<RepackedCell> cells = DecodeRepacked(cut.module.patterns[0], 2);
    EXPECT_EQ(cells[0].values[0], 50);
    EXPECT_EQ(cells[1].values[0], 51);
    EXPECT_EQ(cells[2].mask, 0);
    EXPECT_EQ(cells[3].mask, 0);

    // The four cells take 2 + 1 + 1 + 2 = 6 bytes, so the notes 54 and 55 lie beyond the pattern.
    module.patterns[0].packed = std::vector<uint8_t>{0x81, 50, 0x80, 0x80, 0x81, 53, 0x81, 54, 0x81, 55};
    ModulePlayer longer;
    ASSERT_TRUE(longer.Load(module));
    cells = DecodeRepacked(longer.module.patterns[0], 2);
    EXPECT_EQ(cells[0].values[0], 50);
    EXPECT_EQ(cells[3].values[0], 53);
}

TEST(XmReader, SamplesAreDeltaDecodedWithWrapAndAZeroAppended) {
    XmSample sixteen;
    sixteen.sixteen = true;
    sixteen.values = {100, 200, 150, 150};
    XmSample wrapping16;
    wrapping16.sixteen = true;
    // The step from 32767 to -32768 is a delta of 1 that wraps. The step from -32768 to 5 is
    // 32773, which does not fit in 16 signed bits and has to wrap as well.
    wrapping16.values = {32767, -32768, 5};
    XmSample eight;
    eight.values = {127, -128, -1, 0};
    XmModule module = ModuleOf(1, {{Cell(kC4, 1)}}, {InstrumentOf(sixteen), InstrumentOf(wrapping16), InstrumentOf(eight)});
    XmImage image = WriteXm(module);
    // On disk: the deltas.
    const uint8_t* deltas = image.bytes.data() + image.sample_data_offsets[0][0];
    // Going from 200 to 150 is -50, stored low byte first as 0xCE, 0xFF. In the 8-bit sample
    // below, 127 to -128 is stored as 1, and -128 to -1 as 127.
    EXPECT_EQ(std::vector<uint8_t>(deltas, deltas + 8), (std::vector<uint8_t>{100, 0, 100, 0, 0xCE, 0xFF, 0, 0}));
    const uint8_t* bytes = image.bytes.data() + image.sample_data_offsets[2][0];
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{127, 1, 127, 1}));

    ModulePlayer player;
    ASSERT_TRUE(player.Load(image.bytes));
    EXPECT_EQ(ReadData(*player.module.instruments[0]->samples[0]), (std::vector<int32_t>{100, 200, 150, 150, 0}));
    EXPECT_EQ(ReadData(*player.module.instruments[1]->samples[0]), (std::vector<int32_t>{32767, -32768, 5, 0}));
    EXPECT_EQ(ReadData(*player.module.instruments[2]->samples[0]), (std::vector<int32_t>{127, -128, -1, 0, 0}));
    // Four 16-bit samples are 8 bytes; the appended zero is not counted.
    EXPECT_EQ(player.module.instruments[0]->samples[0]->length, 8u);
}

TEST(XmReader, LoopsEndOneSampleEarlyAndLeadBackSmoothly) {
    std::vector<int16_t> ramp8, ramp16;
    for (int i = 0; i < 200; ++i) ramp8.push_back(static_cast<int16_t>(i % 100 - 50));
    for (int i = 0; i < 200; ++i) ramp16.push_back(static_cast<int16_t>(i * 97 - 9000));
    XmSample eight;
    eight.values = ramp8;
    eight.loop = 1;
    eight.loop_start = 100;
    eight.loop_length = 50;
    XmSample sixteen;
    sixteen.sixteen = true;
    sixteen.values = ramp16;
    sixteen.loop = 2;
    sixteen.loop_start = 200;
    sixteen.loop_length = 100;  // samples 100..149
    XmModule module = ModuleOf(2, {{Cell(kC4, 1), Cell(kC4, 2)}}, {InstrumentOf(eight), InstrumentOf(sixteen)});
    ModulePlayer player;
    player.Play(module);

    std::vector<int32_t> read8 = ReadData(*player.module.instruments[0]->samples[0]);
    EXPECT_EQ(read8[149], ramp8[100]);
    // Here the values are (-3 + -50) >> 1 = -27, so the result also depends on rounding down.
    // Sample 147 is outside the rewrite and has to stay as written.
    EXPECT_EQ(read8[148], (ramp8[147] + ramp8[100]) >> 1);
    EXPECT_EQ(read8[147], ramp8[147]);
    EXPECT_EQ(player.module.instruments[0]->samples[0]->loop_length, 49u);
    std::vector<int32_t> read16 = ReadData(*player.module.instruments[1]->samples[0]);
    EXPECT_EQ(read16[149], ramp16[100]);
    EXPECT_EQ(read16[148], (ramp16[147] + ramp16[100]) >> 1);
    EXPECT_EQ(player.module.instruments[1]->samples[0]->loop_length, 99u);

    // The channels loop from the start to the rewritten sample.
    player.Tick();
    EXPECT_EQ(player.Channel(0).loop_start, 100u);
    // The end is start plus the shortened length: 100 + 49 = 149, and for the 16-bit sample 200 +
    // 99 = 299, still in bytes.
    EXPECT_EQ(player.Channel(0).loop_end, 149u);
    EXPECT_EQ(player.Channel(1).loop_start, 200u);
    EXPECT_EQ(player.Channel(1).loop_end, 299u);
}

TEST(XmReader, LoopsBelowTwelveBytesPlayOnce) {
    // The two lengths sit on either side of the limit: 11 loses its loop bits and 12 keeps them.
    for (uint32_t length : {11u, 12u}) {
        XmSample sample = FlatSample(100, 20);
        sample.loop_start = 10;
        sample.loop_length = length;
        ModulePlayer player;
        ASSERT_TRUE(player.Load(ModuleOf(1, {{Cell(kC4, 1)}}, {InstrumentOf(sample)})));
        const ModuleSample& read = *player.module.instruments[0]->samples[0];
        EXPECT_EQ(read.type & 3, length == 11 ? 0 : 1) << length;
    }
    // A loop of 11 plays to the end once and stops.
    XmSample short_loop = FlatSample(300, 20);
    short_loop.loop_start = 0;
    short_loop.loop_length = 11;
    ModulePlayer player;
    player.Play(ModuleOf(1, {{Cell(kC4, 1)}}, {InstrumentOf(short_loop)}));
    for (int i = 0; i < 12; ++i) player.Tick();
    // A looping sample would not run out, so the cleared flag shows that the loop is gone in
    // playback and not just in the header.
    EXPECT_EQ(player.Channel().flags & kModulePlaying, 0u);
}

TEST(XmReader, EmptyPatternsAreTheSharedZeroBlock) {
    for (uint32_t rows : {64u, 1u, 256u}) {
        XmModule module = ModuleOf(4, {std::vector<XmCell>(size_t{rows} * 4)}, {});
        ModulePlayer player;
        ASSERT_TRUE(player.Load(module));
        // The pointers themselves are compared, so a separate pattern buffer full of zeros would
        // fail. The row count still belongs to the pattern, although the data is shared.
        EXPECT_EQ(player.module.patterns[0].data, player.mixer.zero_block.get()) << rows;
        EXPECT_EQ(player.module.patterns[0].rows, rows);
    }
    // An empty row takes one zero byte, so the longest pattern needs one byte per row from the
    // block.
    EXPECT_GE(Mixer::kZeroBlockBytes, kMaxPatternRows);
}

TEST(XmReader, SampleHeadersOutsideTheirRangesAreReadSafely) {
    XmInstrument many;
    // Lengths run from 20 to 37, so the length tells which sample was kept: index 15 has 20 + 15 =
    // 35.
    for (int i = 0; i < 18; ++i) many.samples.push_back(FlatSample(20 + i, static_cast<int16_t>(i)));
    many.sample_map[0] = 15;
    many.sample_map[1] = 16;
    XmSample loud = FlatSample(50, 1);
    loud.volume = 200;
    XmSample past_start = FlatSample(50, 1);
    // The loop starts exactly at the end of the data, which leaves nothing to repeat, so the loop
    // bits are cleared.
    past_start.loop_start = 50;
    past_start.loop_length = 20;
    XmSample past_end = FlatSample(50, 1);
    past_end.loop_start = 20;
    past_end.loop_length = 100;
    XmSample odd = FlatSample(10, 300, true, 0);
    odd.values.push_back(7);
    odd.length_field = 21;  // the odd byte is written by a following sample's data
    XmSample after_odd = FlatSample(10, 3, false, 0);
    XmInstrument odd_pair;
    odd_pair.samples = {odd, after_odd};
    XmModule module = ModuleOf(1, {{Cell(1, 1)}}, {many, InstrumentOf(loud), InstrumentOf(past_start), InstrumentOf(past_end), odd_pair});
    ModulePlayer player;
    ASSERT_TRUE(player.Load(module));
    const MusicModule& m = player.module;
    // Two of the 18 samples are not kept, but their headers and data still have to be passed over,
    // or the instruments checked below would be read from the wrong place.
    EXPECT_EQ(m.instruments[0]->sample_count, 16u);
    EXPECT_EQ(m.instruments[0]->samples[15]->length, 35u);
    EXPECT_EQ(m.instruments[1]->samples[0]->volume, 64);
    EXPECT_EQ(m.instruments[2]->samples[0]->type & 3, 0);
    EXPECT_EQ(m.instruments[3]->samples[0]->type & 3, 1);
    EXPECT_EQ(m.instruments[3]->samples[0]->loop_start, 20u);
    // The loop from 20 to 120 is cut at 50, which leaves 30 bytes, and then loses one like any
    // other loop.
    EXPECT_EQ(m.instruments[3]->samples[0]->loop_length, 29u);  // cut to end at the data's end
    EXPECT_EQ(m.instruments[4]->samples[0]->length, 20u);  // 10 samples; the odd byte is read past
    // The next sample starts after the odd byte: it decodes from there.
    EXPECT_EQ(ReadData(*m.instruments[4]->samples[1]).size(), 11u);
}

TEST(XmReader, EnvelopeCountsAndPointsAreClamped) {
    struct Case {
        const char* name;
        uint8_t count;
        uint8_t sustain, loop_start, loop_end, type;
        uint8_t read_count, read_type;
    };
    // Of the type bits, 2 is the sustain and 4 the loop. A bad index clears just its own bit, so 7
    // becomes 5 or 3 and the envelope stays on. With three points the last valid index is 2; with
    // none, the whole type becomes 0.
    const Case cases[] = {
        {"twelve points", 12, 11, 0, 11, 7, 12, 7},
        {"more than twelve", 40, 11, 0, 11, 7, 12, 7},
        {"none switches it off", 0, 0, 0, 0, 7, 0, 0},
        {"sustain past the points", 3, 3, 0, 2, 7, 3, 5},
        {"loop end past the points", 3, 0, 0, 3, 7, 3, 3},
        {"loop start past the points", 3, 0, 5, 2, 7, 3, 3},
        {"loop end before its start", 4, 0, 2, 1, 7, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmInstrument instrument = InstrumentOf(FlatSample(20, 1));
        for (uint16_t i = 0; i < 12; ++i) instrument.volume_envelope.points.push_back({uint16_t(i * 3), uint16_t(i * 10)});
        instrument.volume_envelope.sustain = c.sustain;
        instrument.volume_envelope.loop_start = c.loop_start;
        instrument.volume_envelope.loop_end = c.loop_end;
        instrument.volume_envelope.type = c.type;
        XmImage image = WriteXm(ModuleOf(1, {{Cell(1, 1)}}, {instrument}));
        // The count is patched in the finished image so that it can disagree with the twelve
        // points stored there.
        image.bytes[image.instrument_offsets[0] + 225] = c.count;
        ModulePlayer player;
        ASSERT_TRUE(player.Load(image.bytes));
        const Envelope& read = player.module.instruments[0]->volume_envelope;
        EXPECT_EQ(read.count, c.read_count);
        EXPECT_EQ(read.type, c.read_type);
        // With no points there is no last one, and count - 1 would index outside the array.
        if (read.count) {
            EXPECT_EQ(read.points[read.count - 1].value, std::min(10 * (read.count - 1), 64));  // 110 is clamped
        }
        // All twelve points are in the file, yet those past the count have to read as 0. With a
        // count of 3, point 6 is 0 although the file holds 60.
        EXPECT_EQ(read.points[6].value, read.count > 6 ? 60 : 0);
    }
}

TEST(XmReader, HeaderDefaultsAreClampedToWhatTheEffectsCanSet) {
    struct Case {
        uint16_t speed, bpm, restart;
        uint32_t read_speed, read_bpm, read_restart;
    };
    // Speed is capped at 31 but may be 0, and tempo is held between 32 and 255. The song has two
    // orders, so restart 1 stays, while 2 and 77 lie past the end and become 0.
    for (Case c : {Case{6, 125, 1, 6, 125, 1}, Case{0, 0, 2, 0, 32, 0}, Case{200, 1000, 77, 31, 255, 0},
                   Case{31, 31, 0, 31, 32, 0}, Case{32, 256, 1, 31, 255, 1}}) {
        XmModule module = ModuleOf(1, {{Cell(1, 1)}}, {}, {0, 0});
        module.speed = c.speed;
        module.bpm = c.bpm;
        module.restart = c.restart;
        ModulePlayer player;
        ASSERT_TRUE(player.Load(module));
        EXPECT_EQ(player.module.default_speed, c.read_speed);
        EXPECT_EQ(player.module.default_bpm, c.read_bpm);
        EXPECT_EQ(player.module.restart_position, c.read_restart);
    }
}

// The header size word is not read: patterns always start at byte 336.
TEST(XmReader, PatternsStartAtByte336WhateverTheHeaderSays) {
    XmImage image = WriteXm(ModuleOf(1, {{Cell(kC4, 1)}}, {InstrumentOf(FlatSample(20, 1))}));
    // The sizes are patched into the same image one after another. The largest would wrap a 32-bit
    // offset if it were added to one.
    for (uint32_t size : {0u, 20u, 276u, 300u, 0xFFFFFFFFu}) {
        PutU32(image.bytes, kXmHeaderSizeOffset, size);
        ModulePlayer player;
        ASSERT_TRUE(player.Load(image.bytes)) << size;
        EXPECT_EQ(DecodeRepacked(player.module.patterns[0], 1)[0].values[0], kC4);
    }
}

// The tests write and open files by bare name, so they rely on the fixture to make its folder the
// working directory.
class XmReaderFiles : public ScratchFolder {};

TEST_F(XmReaderFiles, LoadModuleReadsTheRestOfTheFileFromTheHandlesPosition) {
    std::vector<uint8_t> bytes = WriteXm(EveryField()).bytes;
    // Building the string from a range keeps the zero bytes of the module, which a C string would
    // stop at. The prefix is 6 bytes long, and that is where the handle is moved before the first
    // load.
    std::string contents = "PREFIX" + std::string(bytes.begin(), bytes.end());
    WriteFile("song.xm", contents);
    int fd = open("song.xm", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 6, SEEK_SET), 6);
    Mixer mixer(kStereo16, 44100, 64, nullptr, 11024);
    MusicModule module;
    EXPECT_EQ(mixer.LoadModule(fd, &module), 1);
    EXPECT_STREQ(module.module_name.get(), "every field");
    // From the start, the prefix makes it something else, which fails here.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(mixer.LoadModule(fd, &module), 0);
    // The same module is reused without freeing it first, and a failed load has to leave it
    // without the order table of the earlier song.
    EXPECT_EQ(module.order_table, nullptr);
    close(fd);
    EXPECT_EQ(mixer.LoadModule(-1, &module), 0);
    mixer.FreeModule(&module);
}
