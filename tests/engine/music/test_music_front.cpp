// The music calls of the sound front on the manual device: files found
// through the resolver, hostile files, the stored music volume from the very
// first half, PlayMusic over playing music, StopMusic, and the move of the
// song position at the end of the current row. Halves are mixed here under
// the audio mutex; nothing pulls, so the audio thread stays in its wait.
#include <string>

#include "music_test_support.h"
#include "engine/sound/SoundOutput.h"
#include "platform/dsound_testing.h"
#include "platform/kernel.h"
#include "platform/scratch_folder.h"

namespace {

class MusicFront : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
    }
    void TearDown() override {
        StopMusic();
        StopAudio();
        ShutdownAudio();
        dsound_testing::UseManualDevice(false);
        ScratchFolder::TearDown();
    }

    static std::vector<int16_t> MixHalf() {
        std::vector<int16_t> out(Audio.half_size / 2);
        EXPECT_EQ(WaitForSingleObject(Audio.mutex, INFINITE), WAIT_OBJECT_0);
        Audio.mixer->SetOutputBuffer(out.data());
        Audio.mixer->Mix();
        ReleaseMutex(Audio.mutex);
        return out;
    }
    static bool Silent(const std::vector<int16_t>& half) {
        for (int16_t v : half) {
            if (v != 0) return false;
        }
        return true;
    }
    static void WriteModule(const std::string& path, const XmModule& module) {
        std::vector<uint8_t> bytes = WriteXm(module).bytes;
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }
    // A loud note on every row: music from the first frame.
    static XmModule Loud(const char* name, uint8_t note = kC4) {
        XmModule module = ModuleOf(1, {{Cell(note, 1), Cell({}), Cell({}), Cell({})}}, {InstrumentOf(FlatSample(500, 100))});
        module.name = name;
        return module;
    }
};

}  // namespace

TEST_F(MusicFront, MissingOrMalformedFilesLeaveNoMusic) {
    PlayMusic("missing.xm");
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    PlayMusic(nullptr);
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    std::vector<uint8_t> bytes = WriteXm(Loud("cut")).bytes;
    WriteFile("cut.xm", std::string(bytes.begin(), bytes.end() - 10));
    PlayMusic("cut.xm");
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    EXPECT_EQ(Audio.mixer->module_slots[0], nullptr);
    WriteFile("text.xm", "not music at all");
    PlayMusic("text.xm");
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    MakeFolder("folder.xm");
    PlayMusic("folder.xm");
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    EXPECT_TRUE(Silent(MixHalf()));
    SetMusicPosition(3, 0);  // no music: nothing moves
    StopMusic();
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
}

TEST_F(MusicFront, FilesAreFoundThroughTheResolver) {
    MakeFolder("Fichas");
    MakeFolder("Fichas/sfx");
    WriteModule("Fichas/sfx/MENU.XM", Loud("menu"));
    PlayMusic("FICHAS/SFX/MENU.XM");
    ASSERT_EQ(Audio.music_slot, 0u);
    EXPECT_STREQ(Audio.music.module_name.get(), "menu");
    EXPECT_EQ(Audio.mixer->module_slots[0], &Audio.music);
    EXPECT_FALSE(Silent(MixHalf()));
}

TEST_F(MusicFront, TheStoredVolumePlaysFromTheVeryFirstHalf) {
    WriteModule("song.xm", Loud("song"));
    SetMusicVolume(0);
    PlayMusic("song.xm");
    ASSERT_EQ(Audio.music_slot, 0u);
    EXPECT_EQ(Audio.music.global_volume.load(), 0u);
    EXPECT_TRUE(Silent(MixHalf()));
    SetMusicVolume(99);
    EXPECT_EQ(Audio.music_volume, 64);
    EXPECT_EQ(Audio.music.global_volume.load(), 64u);
    EXPECT_FALSE(Silent(MixHalf()));
    SetMusicVolume(40);
    StopMusic();
    PlayMusic("song.xm");
    EXPECT_EQ(Audio.music.global_volume.load(), 40u);  // every new music takes it
}

TEST_F(MusicFront, PlayMusicOverPlayingMusicStopsItFirst) {
    WriteModule("first.xm", Loud("first"));
    WriteModule("second.xm", Loud("second", 60));
    PlayMusic("first.xm");
    MixHalf();
    PlayMusic("second.xm");
    ASSERT_EQ(Audio.music_slot, 0u);
    EXPECT_STREQ(Audio.music.module_name.get(), "second");
    for (uint32_t slot = 1; slot < Mixer::kModuleSlots; ++slot) EXPECT_EQ(Audio.mixer->module_slots[slot], nullptr);
    MixHalf();
    EXPECT_EQ(Audio.music.channels[0].note, 59);
    PlayMusic("missing.xm");  // the old music is stopped even when the new one cannot play
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
}

TEST_F(MusicFront, StopMusicFreesTheModuleAndEmptiesTheSlot) {
    WriteModule("song.xm", Loud("song"));
    PlayMusic("song.xm");
    MixHalf();
    StopMusic();
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    EXPECT_EQ(Audio.mixer->module_slots[0], nullptr);
    EXPECT_EQ(Audio.music.patterns, nullptr);
    EXPECT_EQ(Audio.music.channels, nullptr);
    EXPECT_EQ(Audio.music.instruments[0], nullptr);
    EXPECT_TRUE(Silent(MixHalf()));
    StopMusic();
}

TEST_F(MusicFront, SetMusicPositionMovesTheSongWhenTheCurrentRowEnds) {
    // 115 orders of pattern 0 (C-4 every row) with pattern 1 (another note) at order 111.
    XmModule module = ModuleOf(1, {{Cell(kC4, 1), Cell(kC4, 1)}, {Cell(70, 1), Cell(70, 1)}},
                               {InstrumentOf(FlatSample(500, 100))}, std::vector<uint8_t>(115, 0));
    module.orders[111] = 1;
    WriteModule("battle.xm", module);
    PlayMusic("battle.xm");
    ASSERT_EQ(Audio.music_slot, 0u);
    MixHalf();  // 2756 frames: row 0's first four ticks
    EXPECT_EQ(Audio.music.channels[0].note, kC4 - 1);
    SetMusicPosition(111, 0);
    EXPECT_EQ(Audio.music.channels[0].note, kC4 - 1);
    MixHalf();  // row 0 ends at frame 5292; the next row is order 111's first
    EXPECT_EQ(Audio.music.channels[0].note, 69);
    EXPECT_EQ(Audio.music.order, 111u);
    EXPECT_EQ(Audio.music.row, 1u);
}

TEST_F(MusicFront, WithAudioOffNothingPlays) {
    WriteModule("song.xm", Loud("song"));
    StopAudio();
    ShutdownAudio();
    PlayMusic("song.xm");
    EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
    EXPECT_EQ(Audio.music.order_table, nullptr);
    SetMusicVolume(10);
    SetMusicPosition(1, 1);
    StopMusic();
    ASSERT_EQ(InitAudio(nullptr), 0);
}
