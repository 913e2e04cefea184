// A seek asked for while a pattern loop is under way: the song goes to the
// row asked for, and the loop of the old pattern is over.
#include <utility>

#include "music_test_support.h"

namespace {

using Position = std::pair<uint32_t, uint32_t>;  // order, row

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

TEST(XmSeekDuringALoop, LandsOnTheRowAskedForAndLoopsNoMore) {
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
        std::vector<Position> before = RowsRead(player, c.ticks_before);
        ASSERT_FALSE(before.empty());
        ASSERT_NE(player.module.module_flags & kModuleLoopArmed, 0);
        player.mixer.SetModulePosition(0, 1, 5);
        if (player.module.row_tick_counter != 0) RowsRead(player, 1);  // the row under way ends
        std::vector<Position> after = RowsRead(player, 2 * 9);
        EXPECT_EQ(after, (std::vector<Position>{{1, 5}, {1, 6}, {1, 5}, {1, 6}, {1, 5}, {1, 6}, {1, 7}, {2, 0}, {2, 1}}));
    }
}
