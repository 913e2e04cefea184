// The sample data's three modules as the build wrote them into the game
// folder: opened the way the programs open them, loaded by libxmp too, the
// battle module's sections never running into the jingles, the jingles
// ending in silence, and only effects whose behaviour both players share.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SampleMusic.h"
#include "engine/sound/SoundOutput.h"
#include "music_test_support.h"
#include "platform/dsound_testing.h"
#include "xm_renderers.h"

namespace {

// Checks the composed modules against the files in the game folder and through both the sound
// front and a Mixer without a device. The fixture works inside the game folder, so relative paths
// resolve as they do for the programs, and goes back afterwards. Tests about files read them from
// there, while tests about the battle song's course compose it afresh and run it as BattleSong, by
// ticks alone or by mixed halves. Re-packed patterns are decoded again to look at single cells.
class SampleDataMusic : public ::testing::Test {
protected:
    void SetUp() override {
        // getcwd allocates the buffer when given null, so TearDown has to free it. It is taken
        // before chdir because gtest runs TearDown even after a failed assertion here.
        old_folder_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(KORVALE_GAME_DIR), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_folder_), 0);
        free(old_folder_);
    }
    static std::vector<uint8_t> Bytes(const char* path) {
        std::ifstream file(path, std::ios::binary);
        // A file that cannot be opened yields an empty vector, which then fails the comparison or
        // the load in the calling test.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    char* old_folder_ = nullptr;
};

struct Written {
    const char* asked;  // the programs' spelling
    const char* path;   // as written
    XmModule (*compose)();
};
const Written kModules[] = {{"Sfx/musica_juego.xm", kBattleMusicPath, BattleMusic},
                            {"FICHAS/SFX/MENU.XM", kIntroMusicPath, IntroMusic},
                            {"FICHAS/SFX/MENU2.XM", kMenuMusicPath, MenuMusic}};

// The battle module, loaded and started on a Mixer with no device.
class BattleSong : public ModulePlayer {
public:
    BattleSong() {
        // EXPECT rather than ASSERT, since gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(Load(WriteXm(BattleMusic()).bytes));
        EXPECT_EQ(mixer.StartModule(&module), 0);
        // Tests call ModuleTick directly, without the Tick helper that would set this.
        mixer.current_module = &module;
    }
};

}  // namespace

TEST_F(SampleDataMusic, TheProgramsOpenEachModuleAndLibxmpLoadsIt) {
    dsound_testing::UseManualDevice(true);
    ASSERT_EQ(InitAudio(nullptr), 0);
    for (const Written& w : kModules) {
        SCOPED_TRACE(w.asked);
        std::vector<uint8_t> bytes = Bytes(w.path);
        EXPECT_EQ(bytes, WriteXm(w.compose()).bytes);  // the composer is deterministic
        EXPECT_TRUE(LibxmpLoads(bytes));
        // Empties the slot first, so that slot 0 below can only mean that this module started.
        StopMusic();
        PlayMusic(w.asked);
        EXPECT_EQ(Audio.music_slot, 0u);
        EXPECT_GE(Audio.music.channel_count, 4u);
        EXPECT_LE(Audio.music.channel_count, 8u);
    }
    StopMusic();
    StopAudio();
    ShutdownAudio();
    dsound_testing::UseManualDevice(false);
}

TEST_F(SampleDataMusic, TheBattleModuleHoldsTheProgramsOrderPositions) {
    BattleSong song;
    const MusicModule& m = song.module;
    EXPECT_EQ(m.song_length, 115u);
    EXPECT_EQ(m.restart_position, 0u);
    EXPECT_TRUE(m.module_flags & kModuleLinear);
    EXPECT_EQ(m.default_speed, 6u);
    EXPECT_EQ(m.default_bpm, 125u);
    // The silent patterns after the jingles jump to themselves.
    for (uint32_t order : {kFailureJingleOrder + 1, kSuccessJingleOrder + 1}) {
        const ModulePattern& pattern = m.patterns[m.order_table[order]];
        std::vector<RepackedCell> cells = DecodeRepacked(pattern, m.channel_count);
        bool jumps_home = false;
        for (const RepackedCell& cell : cells) {
            EXPECT_EQ(cell.mask & kCellNote, 0) << "order " << order;
            // Values 3 and 4 are the effect and its parameter. An absent parameter decodes as 0,
            // so it cannot pass for a jump to this order.
            if ((cell.mask & kCellEffect) && cell.values[3] == 0x0B) jumps_home = cell.values[4] == order;
        }
        EXPECT_TRUE(jumps_home) << "order " << order;
    }
}

TEST_F(SampleDataMusic, NoLevelSectionRunsIntoTheJingles) {
    for (uint32_t start : kLevelStartOrders) {
        SCOPED_TRACE(start);
        BattleSong song;
        song.mixer.SetModulePosition(0, start, 0);
        uint32_t rows = 0;
        uint32_t highest = 0;
        while (rows < 20000) {
            // A counter of 0 before the tick means that this tick reads a new row, so rows are
            // counted whatever the speed. At speed 6 and 125 BPM a row lasts 0.12 seconds, and
            // 20000 rows stand for about 40 minutes without mixing a frame.
            bool reads = song.module.row_tick_counter == 0;
            song.mixer.ModuleTick();
            if (reads) ++rows;
            highest = std::max(highest, song.module.order);
        }
        EXPECT_LE(highest, kLastLevelOrder);
    }
}

TEST_F(SampleDataMusic, TheJinglesEndAndThenStaySilent) {
    struct Jingle {
        uint32_t order;
        double longest_seconds;
    };
    for (Jingle j : {Jingle{kFailureJingleOrder, 6.0}, Jingle{kSuccessJingleOrder, 8.0}}) {
        SCOPED_TRACE(j.order);
        BattleSong song;
        for (int i = 0; i < 16; ++i) song.MixHalf();  // a second of level music first
        song.mixer.SetModulePosition(0, j.order, 0);
        std::vector<int16_t> sound;
        // 16 halves of 2756 stereo frames are about one second, so this records 15 seconds, well
        // past either jingle's limit.
        for (int i = 0; i < 16 * 15; ++i) {
            std::vector<int16_t> half = song.MixHalf();
            sound.insert(sound.end(), half.begin(), half.end());
        }
        size_t last = 0;
        for (size_t i = 0; i < sound.size(); ++i) {
            if (sound[i] != 0) last = i;
        }
        // The samples are interleaved, so two of them make a frame: a last sound at index 352800
        // is frame 176400, or 4 seconds. Complete silence leaves 0 and fails the lower bound.
        double seconds = double(last / 2) / 44100.0;
        EXPECT_GT(seconds, 2.0);  // a jingle of a few seconds, then silence to the end
        EXPECT_LT(seconds, j.longest_seconds);
        // After 15 seconds the song must still be held by the silent pattern that jumps to itself.
        EXPECT_EQ(song.module.order, j.order + 1);
    }
}

TEST_F(SampleDataMusic, TheModulesUseOnlyEffectsBothPlayersShare) {
    for (const Written& w : kModules) {
        SCOPED_TRACE(w.path);
        ModulePlayer player;
        ASSERT_TRUE(player.Load(Bytes(w.path)));
        const MusicModule& m = player.module;
        for (uint32_t p = 0; p < m.pattern_count; ++p) {
            for (const RepackedCell& cell : DecodeRepacked(m.patterns[p], m.channel_count)) {
                if (cell.mask & kCellVolume) {
                    uint8_t v = cell.values[2];
                    EXPECT_TRUE((v >= 0x10 && v <= 0x50) || (v >= 0x60 && v <= 0x9F)) << "volume column " << int(v);
                }
                if (!(cell.mask & (kCellEffect | kCellParameter))) continue;
                // A parameter without an effect byte counts as effect 0, which the switch rejects.
                uint8_t effect = (cell.mask & kCellEffect) ? cell.values[3] : 0;
                uint8_t x = cell.values[4] >> 4, y = cell.values[4] & 15;
                bool shared = false;
                switch (effect) {
                    case 0x1: case 0x2: case 0x3: case 0x8: case 0xB: case 0xC: case 0xD: shared = true; break;
                    // Exactly one half of the parameter may be set: 0x04 and 0x40 pass, 0x00 and
                    // 0x42 do not.
                    case 0xA: shared = (x == 0) != (y == 0); break;
                    // A zero low half is accepted only for 0xC: 0xC0 passes, 0xA0 fails.
                    case 0xE: shared = (x == 0x1 || x == 0x2 || x == 0xA || x == 0xB || x == 0xC) && (y > 0 || x == 0xC); break;
                    // Values 1 to 31 set the speed and larger ones the BPM, of which only 125 and
                    // 150 are accepted.
                    case 0xF: shared = (cell.values[4] >= 1 && cell.values[4] <= 31) || cell.values[4] == 125 || cell.values[4] == 150; break;
                    default: break;
                }
                EXPECT_TRUE(shared) << "effect " << int(effect) << " " << int(cell.values[4]);
            }
        }
    }
}
