// The song position: tick length, the first tick, rows of speed ticks, the
// restart position, order entries past the patterns, jumps, breaks and
// their out-of-range cases, seeks, tempo changes and the pattern loop.
#include <utility>

#include "music_test_support.h"

namespace {

using Position = std::pair<uint32_t, uint32_t>;  // order, row

// A module of `patterns` patterns of `rows` rows on `channels` channels,
// every cell empty, with one looped instrument.
XmModule Blank(uint32_t patterns, uint32_t rows, uint32_t channels = 2, std::vector<uint8_t> orders = {}) {
    std::vector<std::vector<XmCell>> cells(patterns, std::vector<XmCell>(size_t{rows} * channels));
    return ModuleOf(channels, cells, {InstrumentOf(FlatSample(200, 50))}, std::move(orders));
}

// The order and row of each row read in the next `ticks` ticks.
std::vector<Position> RowsRead(ModulePlayer& player, int ticks) {
    std::vector<Position> read;
    for (int i = 0; i < ticks; ++i) {
        bool reads = player.module.row_tick_counter == 0;
        player.Tick();
        if (reads) read.emplace_back(player.module.order, player.module.row - 1);
    }
    return read;
}

std::vector<Position> Orders(std::initializer_list<Position> list) { return list; }

}  // namespace

TEST(XmSongPosition, TickLengthComesFromTheMixRateAndBpm) {
    struct Case {
        uint32_t flags, rate, half, bpm, tick_length;
    };
    for (Case c : {Case{kStereo16, 44100, 11024, 125, 1764}, Case{0, 22050, 1376, 125, 441},
                   Case{kStereo16, 44100, 11024, 150, 1470}, Case{kMixerOutput16Bit, 44100, 5512, 32, 3445},
                   Case{kStereo16, 44100, 11024, 255, 864}}) {
        XmModule module = Blank(1, 4);
        module.bpm = static_cast<uint16_t>(c.bpm);
        ModulePlayer player(c.flags, c.rate, c.half);
        player.Play(module);
        EXPECT_EQ(player.module.tick_length, c.tick_length) << c.bpm;
        EXPECT_EQ(player.module.tick_position, c.tick_length);  // so the first Mix runs a tick at once
        EXPECT_EQ(player.module.row_tick_counter, 0u);
    }
}

TEST(XmSongPosition, TheFirstTickRunsAtSampleZero) {
    XmModule module = Blank(1, 4);
    module.patterns[0].At(0, 0) = Cell(kC4, 1);
    ModulePlayer player;
    player.Play(module);
    EXPECT_EQ(player.module.row, 0u);
    std::vector<int16_t> half = player.MixHalf();
    EXPECT_EQ(player.module.row, 1u);
    EXPECT_NE(half[0], 0);  // row 0's note sounds from the first frame
    EXPECT_EQ(half[0], half[1]);
}

TEST(XmSongPosition, RowsLastSpeedTicks) {
    XmModule module = Blank(1, 8);
    module.speed = 3;
    ModulePlayer player;
    player.Play(module);
    std::vector<uint32_t> rows = player.Run<uint32_t>(12, [&](const ModuleChannel&) { return player.module.row; });
    EXPECT_EQ(rows, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
}

TEST(XmSongPosition, TheSongGoesOnAtTheRestartPosition) {
    XmModule module = Blank(3, 2, 2, {0, 1, 2});
    module.speed = 1;
    module.restart = 1;
    ModulePlayer player;
    player.Play(module);
    EXPECT_EQ(RowsRead(player, 10),
              Orders({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
}

TEST(XmSongPosition, AnOrderEntryPastThePatternsPlays64EmptyRows) {
    XmModule module = Blank(1, 2, 2, {0, 9});
    module.patterns[0].At(0, 0) = Cell(kC4, 1);
    module.speed = 1;
    ModulePlayer player;
    player.Play(module);
    std::vector<Position> read = RowsRead(player, 2 + 64 + 1);
    ASSERT_EQ(read.size(), 67u);
    EXPECT_EQ(read[2], Position(1, 0));
    EXPECT_EQ(read[65], Position(1, 63));
    EXPECT_EQ(read[66], Position(0, 0));
    EXPECT_EQ(player.module.rows, 2u);
}

TEST(XmSongPosition, JumpsAndBreaksIncludingOutOfRange) {
    struct Case {
        const char* name;
        uint32_t pattern;  // where the effects sit, on row 1
        XmCell first, second;
        std::vector<Position> read;
    };
    const Case cases[] = {
        {"B02", 0, Effect(0x0B, 2), {}, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"D02 goes to row 2 of the next order", 0, Effect(0x0D, 0x02), {}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 0}}},
        {"D12 is row 12, past the pattern: row 0", 0, Effect(0x0D, 0x12), {}, {{0, 0}, {0, 1}, {1, 0}}},
        {"D99 is row 99", 0, Effect(0x0D, 0x99), {}, {{0, 0}, {0, 1}, {1, 0}}},
        {"BFF is past the song: the restart position", 0, Effect(0x0B, 0xFF), {}, {{0, 0}, {0, 1}, {1, 0}}},
        {"B03 is the song length", 0, Effect(0x0B, 3), {}, {{0, 0}, {0, 1}, {1, 0}}},
        {"a jump wins over a break", 0, Effect(0x0B, 2), Effect(0x0D, 3), {{0, 0}, {0, 1}, {2, 0}}},
        {"a break on the last order wraps", 2, Effect(0x0D, 0x01), {}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0},
                                                                        {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1},
                                                                        {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = Blank(3, 4, 2, {0, 1, 2});
        module.speed = 1;
        module.restart = 1;
        module.patterns[c.pattern].At(1, 0) = c.first;
        module.patterns[c.pattern].At(1, 1) = c.second;
        ModulePlayer player;
        player.Play(module);
        EXPECT_EQ(RowsRead(player, static_cast<int>(c.read.size())), c.read);
    }
}

TEST(XmSongPosition, SetModulePositionLandsOnTheRowsCellsWhenTheRowEnds) {
    XmModule module = Blank(2, 8, 1);
    for (uint32_t p = 0; p < 2; ++p) {
        for (uint32_t r = 0; r < 8; ++r) module.patterns[p].At(r, 0) = Cell(static_cast<uint8_t>(1 + p * 8 + r), 1);
    }
    module.speed = 2;
    ModulePlayer player;
    player.Play(module);
    player.Tick();  // row 0's first tick
    EXPECT_EQ(player.Channel().note, 0);
    player.mixer.SetModulePosition(0, 1, 5);
    player.Tick();  // row 0 goes on
    EXPECT_EQ(player.Channel().note, 0);
    player.Tick();
    EXPECT_EQ(player.Channel().note, 8 + 5);
    EXPECT_EQ(player.module.order, 1u);
    EXPECT_EQ(player.module.row, 6u);

    struct Case {
        uint32_t slot, order;
        int32_t row;
        uint8_t note;  // of the next row read
    };
    for (Case c : {Case{0, 9, 3, 3}, Case{0, 1, 99, 8}, Case{0, 1, -1, 8}, Case{0, 0, 7, 7}, Case{3, 1, 2, 7},
                   Case{8, 1, 2, 7}, Case{0xFFFFFFFF, 1, 2, 7}}) {
        SCOPED_TRACE(c.slot);
        player.mixer.SetModulePosition(0, 0, 7);
        player.mixer.SetModulePosition(c.slot, c.order, c.row);  // an empty slot changes nothing
        player.Tick();
        player.Tick();
        EXPECT_EQ(player.Channel().note, c.note) << c.order << " " << c.row;
    }
}

TEST(XmSongPosition, F00FreezesTheRowWhileTickEffectsGoOn) {
    XmModule module = Blank(1, 4);
    module.patterns[0].At(0, 0) = Cell(kC4, 1, 0x1A, 0x0A, 0x10);  // volume 10, sliding up
    module.patterns[0].At(0, 1) = Effect(0x0F, 0);
    ModulePlayer player;
    player.Play(module);
    for (int i = 0; i < 40; ++i) player.Tick();
    EXPECT_EQ(player.module.row, 1u);
    EXPECT_EQ(player.module.speed, 0u);
    EXPECT_EQ(player.Channel().volume, 10 + 39);
}

// Mixed one frame at a time: each tick's start shows as a tick position of
// 0 after the frame before it.
TEST(XmSongPosition, TempoChangesApplyToTheRowThatSetsThemAndSkipNoTick) {
    XmModule module = Blank(1, 8);
    module.patterns[0].At(0, 0) = Effect(0x0F, 3);     // speed 3 from row 0
    module.patterns[0].At(1, 1) = Effect(0x0F, 150);   // BPM 150 from row 1
    ModulePlayer player(kStereo16, 44100, 4);
    player.Play(module);
    std::vector<uint32_t> starts = {0};
    for (uint32_t frame = 1; starts.size() < 10; ++frame) {
        player.MixHalf();
        if (player.module.tick_position == 0) starts.push_back(frame);
    }
    std::vector<uint32_t> expected = {0, 882, 1764};  // row 0: three ticks at BPM 125
    for (uint32_t t = 0; expected.size() < 10; ++t) expected.push_back(2646 + 735 * t);
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(player.module.tick_length, 1470u);
    EXPECT_EQ(player.module.bpm, 150u);
    EXPECT_EQ(player.module.speed, 3u);
}

TEST(XmSongPosition, PatternLoopPlaysItsBodyOneTimeMoreThanAsked) {
    struct Case {
        const char* name;
        uint16_t speed;
        std::vector<std::pair<uint32_t, uint8_t>> loops;  // row, E6y parameter low nibble
        std::vector<uint32_t> rows;  // read in the first pattern, then the second pattern's first
    };
    const Case cases[] = {
        {"E60 on row 1, E62 on row 3", 6, {{1, 0}, {3, 2}}, {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 0}},
        {"at speed 1", 1, {{1, 0}, {3, 2}}, {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 0}},
        {"E60 on row 0", 3, {{0, 0}, {1, 1}}, {0, 1, 0, 1, 2, 3, 4, 5, 0}},
        {"without E60 the loop row is 0", 2, {{2, 1}}, {0, 1, 2, 0, 1, 2, 3, 4, 5, 0}},
        {"E6y on the last row", 1, {{4, 0}, {5, 1}}, {0, 1, 2, 3, 4, 5, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = Blank(2, 6);
        module.speed = c.speed;
        for (auto [row, y] : c.loops) module.patterns[0].At(row, 0) = Effect(0x0E, static_cast<uint8_t>(0x60 | y));
        ModulePlayer player;
        player.Play(module);
        std::vector<Position> read = RowsRead(player, static_cast<int>(c.rows.size()) * c.speed);
        std::vector<uint32_t> rows;
        for (const Position& p : read) rows.push_back(p.second);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(read.back().first, 1u);
        EXPECT_EQ(player.module.module_flags & (kModuleLoopArmed | kModuleLoopBack), 0);
    }
}

// Modules give the loop command on several channels of one row (a victory
// tune with E60 and E61 in every channel, for one): the loop is the
// module's, and the row's later E6y change nothing, so the body plays as
// often as with the command on one channel, and the song then goes on.
TEST(XmSongPosition, ALoopCommandOnSeveralChannelsOfARowIsOneLoop) {
    struct Loop {
        uint32_t row, channel;
        uint8_t y;  // E6y
    };
    struct Case {
        const char* name;
        uint32_t rows, channels;
        std::vector<Loop> loops;
        std::vector<uint32_t> walk;  // rows read in order 0; then order 1's row 0
    };
    auto rows = [](std::initializer_list<std::pair<uint32_t, uint32_t>> runs) {
        std::vector<uint32_t> walk;
        for (auto [from, to] : runs) {
            for (uint32_t r = from; r <= to; ++r) walk.push_back(r);
        }
        return walk;
    };
    const Case cases[] = {
        {"E60 on row 0 and E61 on row 63, both on two channels", 64, 2,
         {{0, 0, 0}, {0, 1, 0}, {63, 0, 1}, {63, 1, 1}}, rows({{0, 63}, {0, 63}})},
        {"E62 on two channels, E60 on one", 8, 2, {{2, 1, 0}, {5, 0, 2}, {5, 1, 2}},
         rows({{0, 5}, {2, 5}, {2, 5}, {6, 7}})},
        {"E61 on channels 1 and 3 of four, E60 on channel 3", 8, 4, {{0, 3, 0}, {7, 1, 1}, {7, 3, 1}},
         rows({{0, 7}, {0, 7}})},
        {"a later channel's larger count changes nothing", 6, 2, {{1, 0, 0}, {3, 0, 1}, {3, 1, 3}},
         rows({{0, 3}, {1, 3}, {4, 5}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = Blank(2, c.rows, c.channels);
        module.speed = 2;
        for (const Loop& l : c.loops) module.patterns[0].At(l.row, l.channel) = Effect(0x0E, uint8_t(0x60 | l.y));
        ModulePlayer player;
        player.Play(module);
        // The walk takes its rows' ticks exactly: the row after it, order
        // 1's first, is read on the next tick.
        std::vector<Position> expected;
        for (uint32_t r : c.walk) expected.emplace_back(0, r);
        expected.emplace_back(1, 0);
        EXPECT_EQ(RowsRead(player, static_cast<int>(c.walk.size()) * 2 + 1), expected);
        EXPECT_EQ(player.module.module_flags & (kModuleLoopArmed | kModuleLoopBack), 0);
    }
}

namespace {

// Three patterns of 8 empty rows on one channel, at speed 2. The first
// loops over its rows 1 to 3 and the second over its rows 5 and 6, both
// with E62: each body plays three times when its loop starts afresh.
XmModule LoopingModule() {
    std::vector<std::vector<XmCell>> cells(3, std::vector<XmCell>(8));
    XmModule module = ModuleOf(1, cells, {InstrumentOf(FlatSample(200, 50))});
    module.patterns[0].At(1, 0) = Effect(0x0E, 0x60);
    module.patterns[0].At(3, 0) = Effect(0x0E, 0x62);
    module.patterns[1].At(5, 0) = Effect(0x0E, 0x60);
    module.patterns[1].At(6, 0) = Effect(0x0E, 0x62);
    module.speed = 2;
    return module;
}

}  // namespace

// A seek asked for while a pattern loop is under way goes to the row asked
// for, and the loop of the old pattern is over there.
TEST(XmSongPosition, ASeekDuringAPatternLoopLandsOnItsRowAndLoopsNoMore) {
    struct Case {
        const char* name;
        int ticks_before;  // ticks played before the seek
    };
    // During the E62 row itself (the loop-back pending), and during a row
    // of the loop's second pass (the loop armed, one repeat left).
    for (Case c : {Case{"on the E62 row", 7}, Case{"inside the loop's body", 9}}) {
        SCOPED_TRACE(c.name);
        ModulePlayer player;
        player.Play(LoopingModule());
        RowsRead(player, c.ticks_before);
        ASSERT_NE(player.module.module_flags & kModuleLoopArmed, 0);
        player.mixer.SetModulePosition(0, 1, 5);
        if (player.module.row_tick_counter != 0) RowsRead(player, 1);  // the row under way ends
        std::vector<Position> after = RowsRead(player, 2 * 9);
        EXPECT_EQ(after, (std::vector<Position>{{1, 5}, {1, 6}, {1, 5}, {1, 6}, {1, 5}, {1, 6}, {1, 7}, {2, 0}, {2, 1}}));
    }
}
