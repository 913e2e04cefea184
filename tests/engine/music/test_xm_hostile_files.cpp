// Untrusted XM files: every truncation, counts and sizes past the limits,
// and files malformed inside the limits, which must load and play for a set
// number of halves without a crash, a hang or an overrun (the sanitizer
// build watches every read and every arithmetic step).
#include <functional>

#include "music_test_support.h"

namespace {

// Two patterns, an instrument of two samples with envelopes, an empty one
// and a 16-bit one: every kind of part the reader takes.
XmModule Sample() {
    // 200 8-bit frames, looped as a whole. The second sample has 240 16-bit frames and a ping-pong
    // loop.
    XmInstrument two = InstrumentOf(SineSample(10, 20, false));
    two.samples.push_back(SineSample(8, 30, true, 2));
    // The map is indexed from 0 while file notes count from 1, so the cell with note 61 reaches
    // the second sample.
    two.sample_map[60] = 1;
    two.volume_envelope = XmEnvelope{{{0, 0}, {4, 64}, {20, 10}}, 1, 0, 0, 7};
    two.panning_envelope = XmEnvelope{{{0, 0}, {9, 64}}, 1, 0, 0, 1};
    two.fade_out = 300;
    // Stays without samples, so the cell that names instrument 2 has nothing to play.
    XmInstrument none;
    XmInstrument sixteen = InstrumentOf(SineSample(5, 40, true));
    // With three channels, the six cells of the first pattern make two rows and the three of the
    // second make one. Cases below address cells by these positions, so a change here must keep
    // them valid.
    XmModule module = ModuleOf(3,
                               {{Cell(kC4, 1, 0x30, 0x04, 0x42), Cell(61, 1), Cell(kC4, 3), Effect(0x0A, 0x02), {}, {}},
                                {Cell(kFileKeyOff), Effect(0x0D, 0), Cell(40, 2)}},
                               {two, none, sixteen}, {0, 1, 0});
    return module;
}

// A refused load must leave the module as empty as FreeModule does, with no part that was read
// before the error.
void ExpectFreed(const MusicModule& module) {
    EXPECT_EQ(module.module_name, nullptr);
    EXPECT_EQ(module.order_table, nullptr);
    EXPECT_EQ(module.patterns, nullptr);
    EXPECT_EQ(module.channels, nullptr);
    for (const auto& instrument : module.instruments) EXPECT_EQ(instrument, nullptr);
}

// Starts the module in both kinds of output and mixes `halves` halves;
// false when it would not start.
bool PlaysSafely(const std::vector<uint8_t>& bytes, int halves = 40) {
    for (auto [flags, rate, half] : {std::tuple{0u, 22050u, 1376u}, std::tuple{kStereo16, 44100u, 11024u}}) {
        // A new player for each format, because a module starts only once per load. Its destructor
        // stops the slots and frees the module on the early returns too.
        ModulePlayer player(flags, rate, half);
        if (!player.Load(bytes)) return false;
        if (player.mixer.StartModule(&player.module) != 0) return false;
        for (int i = 0; i < halves; ++i) player.MixHalf();
        // An order and a row far outside any song. The move happens when the current row ends, so
        // more halves are mixed to play through it.
        player.mixer.SetModulePosition(0, 0xFFFFFFFFu, 0x7FFFFFFF);
        for (int i = 0; i < halves / 4; ++i) player.MixHalf();
    }
    return true;
}

using Patch = std::function<void(XmImage&)>;

}  // namespace

TEST(XmHostileFiles, EveryTruncationFailsAndFreesWhatWasLoaded) {
    std::vector<uint8_t> bytes = WriteXm(Sample()).bytes;
    // No output buffer is needed, as nothing is mixed in this test.
    Mixer mixer(kStereo16, 44100, 64, nullptr, 11024);
    MusicModule module;
    // The same module is used for every cut, so anything left by one failure would show in the
    // next.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ASSERT_EQ(mixer.LoadModuleFromMemory(bytes.data(), cut, &module), 0) << "cut at " << cut;
        ExpectFreed(module);
    }
    EXPECT_EQ(mixer.LoadModuleFromMemory(bytes.data(), bytes.size(), &module), 1);
    // The module is fully loaded at this point, so the failed load must also release what it held
    // before.
    EXPECT_EQ(mixer.LoadModuleFromMemory(nullptr, 100, &module), 0);
    ExpectFreed(module);
    EXPECT_EQ(mixer.LoadModuleFromMemory(bytes.data(), bytes.size(), nullptr), 0);
    EXPECT_EQ(mixer.StartModule(&module), -1);  // a freed module never plays
    EXPECT_EQ(mixer.StartModule(nullptr), -1);
    // Freeing an already empty module, or none, must do nothing.
    mixer.FreeModule(&module);
    mixer.FreeModule(nullptr);
}

TEST(XmHostileFiles, CountsAndSizesPastTheLimitsFail) {
    // Limits are tried from both sides, such as 256 and 257 rows or 127 and 128 channels. The
    // accepted 256 rows and 127 channels also show that packed data may end before the cells do.
    // Sizes near 2^32 are there because adding them to an offset in 32 bits would wrap to a small
    // number and pass a bounds check.
    struct Case {
        const char* name;
        Patch patch;
        int result;
    };
    // Captures by value, since the patch runs long after this call has returned.
    auto header16 = [](size_t offset, uint16_t value) { return [=](XmImage& image) { PutU16(image.bytes, offset, value); }; };
    const Case cases[] = {
        {"song length 0", header16(kXmSongLengthOffset, 0), 0},
        {"song length 257", header16(kXmSongLengthOffset, 257), 0},
        {"song length 256", header16(kXmSongLengthOffset, 256), 1},
        {"no channels", header16(kXmChannelsOffset, 0), 0},
        {"128 channels", header16(kXmChannelsOffset, 128), 0},
        {"127 channels", header16(kXmChannelsOffset, 127), 1},
        {"257 patterns", header16(kXmPatternCountOffset, 257), 0},
        {"257 instruments", header16(kXmInstrumentCountOffset, 257), 0},
        {"more patterns than the file holds", header16(kXmPatternCountOffset, 200), 0},
        {"more instruments than the file holds", header16(kXmInstrumentCountOffset, 4), 0},
        {"a pattern of 0 rows", [](XmImage& i) { PutU16(i.bytes, i.pattern_offsets[0] + 5, 0); }, 0},
        {"a pattern of 257 rows", [](XmImage& i) { PutU16(i.bytes, i.pattern_offsets[0] + 5, 257); }, 0},
        {"a pattern of 256 rows", [](XmImage& i) { PutU16(i.bytes, i.pattern_offsets[0] + 5, 256); }, 1},
        {"a pattern header past the end", [](XmImage& i) { PutU32(i.bytes, i.pattern_offsets[1], 0x7FFFFFFF); }, 0},
        {"packed data past the end", [](XmImage& i) { PutU16(i.bytes, i.pattern_offsets[1] + 7, 0xFFFF); }, 0},
        {"an instrument header past the end", [](XmImage& i) { PutU32(i.bytes, i.instrument_offsets[0], 0xFFFFFFFF); }, 0},
        {"an empty instrument's header past the end", [](XmImage& i) { PutU32(i.bytes, i.instrument_offsets[1], 1u << 30); }, 0},
        {"sample headers past the end", [](XmImage& i) { PutU16(i.bytes, i.instrument_offsets[2] + 27, 60000); }, 0},
        {"sample data past the end", [](XmImage& i) { PutU32(i.bytes, i.sample_header_offsets[2][0], 1u << 31); }, 0},
        {"a sample length of 2^32 - 1", [](XmImage& i) { PutU32(i.bytes, i.sample_header_offsets[0][1], 0xFFFFFFFF); }, 0},
        {"bytes after the last part are ignored", [](XmImage& i) { i.bytes.resize(i.bytes.size() + 999, 0xEE); }, 1},
        {"a file above 64 MiB", [](XmImage& i) { i.bytes.resize(kMaxModuleBytes + 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmImage image = WriteXm(Sample());
        c.patch(image);
        ModulePlayer player;
        EXPECT_EQ(player.Load(image.bytes), c.result == 1);
        // Only refused modules must be empty here; the player frees the accepted ones.
        if (c.result == 0) ExpectFreed(player.module);
    }
}

TEST(XmHostileFiles, MalformedInsideTheLimitsLoadsAndPlaysSafely) {
    struct Case {
        const char* name;
        std::function<XmModule()> make;
        Patch patch;
    };
    // Changes the description before it is written, so the writer lays out the file around the
    // change. Each call starts from a fresh Sample, and no case affects another.
    auto with = [](std::function<void(XmModule&)> change) {
        return [change] {
            XmModule module = Sample();
            change(module);
            return module;
        };
    };
    auto none = [](XmImage&) {};
    // Every effect number with extreme parameters, notes and volume columns.
    auto every_effect = [] {
        XmModule module = Sample();
        XmPattern pattern(256, 3);
        for (uint32_t row = 0; row < 256; ++row) {
            static const uint8_t kParameters[] = {0x00, 0x0F, 0xF0, 0xFF, 0x99, 0x61, 0xE1, 0x5A};
            // Notes run from 1 to the key-off 97, and instruments 4 and 5 do not exist. Row 100
            // gets note 4, instrument 1, volume byte 100, effect 28 and parameter 0x99.
            pattern.At(row, 0) = Cell(static_cast<uint8_t>(1 + row % 97), static_cast<uint8_t>(1 + row % 5),
                                      static_cast<uint8_t>(row), static_cast<uint8_t>(row % 36), kParameters[row % 8]);
            // Goes through the effects in steps of 7 and keeps a parameter for eight rows, so
            // effects meet other parameters than in channel 0. Row 100 gets volume byte 155,
            // effect 16 and 0x99.
            pattern.At(row, 1) = Cell({}, {}, static_cast<uint8_t>(255 - row), static_cast<uint8_t>((row * 7) % 36),
                                      kParameters[(row / 8) % 8]);
            // Each of the 256 parameters of effect 0x0E once, covering all its sub-effects with
            // all their values.
            pattern.At(row, 2) = Effect(0x0E, static_cast<uint8_t>(row));
        }
        module.patterns.push_back(pattern);
        module.orders = {2, 0, 2, 1};
        return module;
    };
    const Case cases[] = {
        {"cells written as zeros", Sample, [](XmImage& i) {
             // Only the first pattern's packed data is overwritten; its header and the parts after
             // it stay valid.
             for (size_t at = i.pattern_data_offsets[0]; at < i.pattern_offsets[1]; ++at) i.bytes[at] = 0;
         }},
        {"cell bytes of every value", Sample, [](XmImage& i) {
             // Steps of 37 mix bytes with and without the high bit, so some are taken as masks and
             // others as plain notes.
             for (size_t at = i.pattern_data_offsets[0]; at < i.pattern_offsets[1]; ++at) i.bytes[at] = uint8_t(at * 37);
         }},
        {"loops outside their samples", with([](XmModule& m) {
             // With the loop length of 200 bytes the end wraps in 32 bits to 184, which would look
             // like a loop inside the sample.
             m.instruments[0].samples[0].loop_start = 0xFFFFFFF0;
             m.instruments[0].samples[1].loop_start = 3;
             // Start 3 plus this length wraps to 2, before the start, and 3 also splits a 16-bit
             // value.
             m.instruments[0].samples[1].loop_length = 0xFFFFFFFF;
             // One byte is half a 16-bit frame, so the loop holds no whole frame.
             m.instruments[2].samples[0].loop_length = 1;
         }), none},
        {"envelope counts and indices out of range", Sample, [](XmImage& i) {
             size_t at = i.instrument_offsets[0];
             // Point counts of 200 and 13, where each envelope has room for 12; the six bytes set
             // next are sustain and loop indices, far past any point.
             i.bytes[at + 225] = 200;
             i.bytes[at + 226] = 13;
             for (size_t k = 227; k < 233; ++k) i.bytes[at + k] = 250;
             i.bytes[at + 233] = 0xFF;
             i.bytes[at + 234] = 0xFF;
             for (size_t k = 129; k < 225; ++k) i.bytes[at + k] = 0xFF;  // falling, equal and huge points
         }},
        {"BPM 0 and speed 0", with([](XmModule& m) {
             // A tick lasts 2.5 times the mix rate divided by the BPM, so 0 would divide by zero,
             // and speed 0 would give a row no ticks. The 65535 of the next case comes to 0.84
             // frames at 22050 Hz, which truncates to an empty tick.
             m.bpm = 0;
             m.speed = 0;
         }), none},
        {"BPM 65535", with([](XmModule& m) { m.bpm = 65535; }), none},
        {"G above 64 and endless slides", with([](XmModule& m) {
             XmPattern& p = m.patterns[0];
             p.At(0, 1) = Effect(16, 0xFF);
             p.At(1, 0) = Effect(0x01, 0xFF);
             p.At(1, 1) = Effect(0x02, 0xFF);
             p.At(1, 2) = Effect(17, 0xF0);
             // Repeats this one pattern, so the slides keep pushing toward their limits.
             m.orders = {0};
         }), none},
        {"jumps and breaks past the song and the pattern", with([](XmModule& m) {
             // Order 255 in a song of three, on the same row as a break to row 99 of a pattern
             // with far fewer rows.
             m.patterns[0].At(1, 0) = Effect(0x0B, 0xFF);
             m.patterns[0].At(1, 1) = Effect(0x0D, 0x99);
             // 0xF is no decimal digit; read as tens and units, 0xFF gives row 165.
             m.patterns[1].At(0, 0) = Effect(0x0D, 0xFF);
         }), none},
        {"sample maps and instruments that name nothing", with([](XmModule& m) {
             // Three ways to find no sample: a map entry past the instrument's two samples, an
             // instrument number past the three, and an instrument that has none.
             m.instruments[0].sample_map.fill(200);
             m.patterns[0].At(1, 2) = Cell(kC4, 200);
             m.patterns[0].At(0, 2) = Cell(kC4, 2);
         }), none},
        {"header sizes below what is read", with([](XmModule& m) {
             // The row count and packed size alone reach to byte 9 of a pattern header. A reader
             // that trusted these sizes would step back into bytes it had already read, or, with
             // 0, not move at all.
             m.patterns[0].header_length = 3;
             m.instruments[0].header_size = 5;
             m.instruments[1].header_size = 0;
         }), none},
        {"tiny and odd samples", with([](XmModule& m) {
             m.instruments[0].samples[0].values.resize(1);
             m.instruments[0].samples[0].loop_length = 1;
             m.instruments[0].samples[1].values.clear();
             m.instruments[0].samples[1].loop_length = 0;
             // Three bytes of 16-bit data are one and a half frames, so the last byte must not be
             // read as a whole value.
             m.instruments[2].samples[0].length_field = 3;
         }), none},
        {"short ping-pong loops at the highest pitch", with([](XmModule& m) {
             XmSample& s = m.instruments[2].samples[0];
             s.loop = 2;
             s.loop_start = 0;
             // Twelve bytes are six 16-bit frames. At a very high pitch one step can be longer
             // than that, and a single reflection at the loop's end would not bring the position
             // back inside.
             s.loop_length = 12;
             s.relative_note = 127;
             m.patterns[0].At(0, 2) = NoteWith(96, 3, 0x01, 0xFF);
         }), none},
        {"the Amiga table with slides", with([](XmModule& m) {
             // Here pitch follows the inverse of the period, so upward slides drive a divisor
             // toward zero and downward ones make the period grow.
             m.linear = false;
             m.patterns[0].At(1, 0) = Effect(0x02, 0xFF);
             m.patterns[0].At(1, 1) = Cell(96, 1, {}, 0x01, 0xFF);
         }), none},
        {"every effect with extreme parameters", every_effect, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmImage image = WriteXm(c.make());
        c.patch(image);
        // False also means that the module was refused, so these files must load and start, not
        // merely fail cleanly.
        EXPECT_TRUE(PlaysSafely(image.bytes));
    }
}

// A module that plays occupies its slot; a second start of it is refused,
// and so is a start when all eight slots are in use.
TEST(XmHostileFiles, SlotsAreRefusedWhenPlayingOrFull) {
    std::vector<uint8_t> bytes = WriteXm(Sample()).bytes;
    Mixer mixer(kStereo16, 44100, 64, nullptr, 11024);
    // Sized once and never grown, because the mixer's slots keep pointers to these modules.
    std::vector<MusicModule> modules(9);
    for (MusicModule& module : modules) ASSERT_EQ(mixer.LoadModuleFromMemory(bytes.data(), bytes.size(), &module), 1);
    for (int32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(mixer.StartModule(&modules[slot]), slot);
    EXPECT_EQ(mixer.StartModule(&modules[8]), -1);
    // The first module is playing and every slot is taken. Slot 3 is emptied next, so the refusal
    // after that can only come from the module itself.
    EXPECT_EQ(mixer.StartModule(&modules[0]), -1);
    mixer.StopModule(3);
    EXPECT_EQ(mixer.StartModule(&modules[3]), -1);  // it played once per load
    EXPECT_EQ(mixer.StartModule(&modules[8]), 3);
    // Slot 99 does not exist, and both calls must ignore it. Volumes are clamped to 0 to 64, as
    // the two checks below show.
    mixer.StopModule(99);
    mixer.SetModuleVolume(99, 10);
    mixer.SetModuleVolume(3, -5);
    EXPECT_EQ(modules[8].global_volume.load(), 0u);
    mixer.SetModuleVolume(3, 500);
    EXPECT_EQ(modules[8].global_volume.load(), 64u);
    // All slots are stopped before any module is freed, so that none still points to freed data.
    for (uint32_t slot = 0; slot < 8; ++slot) mixer.StopModule(slot);
    for (MusicModule& module : modules) mixer.FreeModule(&module);
}
