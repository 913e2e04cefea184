// The sound front on the manual device: start-up for each kind of card,
// positioned sounds, volume clamps, channel limits, hostile banks and bank
// files found through the resolver. Halves are mixed under the audio mutex,
// so the audio thread (woken only by pulls, and nothing pulls here) never
// runs at the same time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/dsound_testing.h"
#include "platform/scratch_folder.h"
#include "sound_test_support.h"

namespace {

// The tests drive the public sound calls and read the results straight from the shared Audio state
// and its mixer channels. The fixture starts audio on the manual device, resets the view to the
// identity and builds a three-sample bank; positioned sounds take their listener from that view.
// Time passes for a channel when MixHalf is called, so a started sound stays on its channel until
// it is mixed to its end or stopped. Tests that restart audio have to leave it running for
// TearDown.
constexpr Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// A camera given by its own rows (right, up, forward, position) becomes the
// view, its rigid inverse.
void PlaceCamera(const Matrix4& camera) {
    Matrix4 view;
    // A rigid inverse holds for rotation plus translation without scale, so the cameras passed in
    // need unit-length axes at right angles.
    InvertRigidMatrix(view, camera);
    SetViewMatrix(view);
}

class SoundFront : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
        // The view is shared state that PlaceCamera overwrites, so each test starts again from the
        // identity.
        SetViewMatrix(kIdentity);
        // Sample 0 is a one-shot short enough to end within one half, sample 1 loops and holds its
        // channel until stopped, and sample 2 is another one-shot.
        bank_ = MakeBank({Tone(100, 440, false), LoopedWhole(Tone(2000, 220, false)), Tone(300, 330, true)});
    }
    void TearDown() override {
        StopAudio();
        ShutdownAudio();
        dsound_testing::UseManualDevice(false);
        // Cleared here as well, because a failed ASSERT in the card test leaves its loop before
        // the variable is unset.
        unsetenv("KORVALE_AUDIO_CAPS");
        ScratchFolder::TearDown();
    }

    // One half, mixed here under the audio mutex.
    static void MixHalf() {
        // half_size counts bytes, so this many 16-bit entries is twice the room needed, and the
        // buffer is aligned for 16-bit output.
        std::vector<int16_t> out(Audio.half_size);
        ASSERT_EQ(WaitForSingleObject(Audio.mutex, INFINITE), WAIT_OBJECT_0);
        Audio.mixer->SetOutputBuffer(out.data());
        Audio.mixer->Mix();
        ReleaseMutex(Audio.mutex);
    }
    static bool AnyChannelPlays() {
        for (uint32_t i = 0; i < kEffectChannels; ++i) {
            if (Audio.mixer->channels[i].flags.load() & kChannelPlaying) return true;
        }
        return false;
    }

    std::unique_ptr<SoundBank> bank_;
};

}  // namespace

TEST_F(SoundFront, EachCardGetsItsFormatAndHalfSize) {
    // The fixture already started audio with the default card. It has to go down first, so that
    // each InitAudio below starts afresh and reads the card set for it.
    StopAudio();
    ShutdownAudio();
    struct Card {
        const char* caps;
        DWORD rate;
        WORD bits, channels;
        uint32_t half, frames, entries, output_flags;
    };
    // A half is about a sixteenth of a second: 44100 / 16 gives 2756 frames, which at 2 channels
    // of 2 bytes are 11024 bytes and 5512 entries. The mono8 half is 1376 bytes rather than 1378,
    // a multiple of four like the other sizes. In output_flags, 1 stands for 16-bit and 2 for
    // stereo.
    for (Card card : {Card{"stereo16", 44100, 16, 2, 11024, 2756, 5512, 3}, Card{"mono16", 44100, 16, 1, 5512, 2756, 2756, 1},
                      Card{"stereo8", 22050, 8, 2, 2756, 1378, 2756, 2}, Card{"mono8", 22050, 8, 1, 1376, 1376, 1376, 0}}) {
        SCOPED_TRACE(card.caps);
        setenv("KORVALE_AUDIO_CAPS", card.caps, 1);
        ASSERT_EQ(InitAudio(nullptr), 0);
        EXPECT_EQ(Audio.audio_on, 1);
        EXPECT_EQ(Audio.format.nSamplesPerSec, card.rate);
        EXPECT_EQ(Audio.format.wBitsPerSample, card.bits);
        EXPECT_EQ(Audio.format.nChannels, card.channels);
        EXPECT_EQ(Audio.half_size, card.half);
        // The two positions mark the starts of the two halves, and the streaming buffer checked
        // below is exactly two halves long.
        EXPECT_EQ(Audio.positions[0].dwOffset, 0u);
        EXPECT_EQ(Audio.positions[1].dwOffset, card.half);
        EXPECT_EQ(Audio.mixer->mix_rate, card.rate);
        EXPECT_EQ(Audio.mixer->frames_per_half, card.frames);
        EXPECT_EQ(Audio.mixer->samples_per_half, card.entries);
        EXPECT_EQ(Audio.mixer->output_flags, card.output_flags);
        DSBCAPS caps{};
        caps.dwSize = sizeof(DSBCAPS);
        ASSERT_EQ(Audio.stream_buffer->GetCaps(&caps), DS_OK);
        EXPECT_EQ(caps.dwBufferBytes, 2 * card.half);
        EXPECT_EQ(Audio.effects_volume, 64);
        EXPECT_EQ(Audio.music_volume, 64);
        EXPECT_EQ(Audio.music_slot, kNoMusicSlot);
        HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, kAudioEventName);
        EXPECT_NE(event, nullptr);
        // A named event lives as long as some handle to it is open. Keeping this one would let the
        // event outlast ShutdownAudio, and the last check of the loop would fail.
        CloseHandle(event);
        StopAudio();
        ShutdownAudio();
        EXPECT_EQ(Audio.audio_on, 0);
        EXPECT_EQ(Audio.mixer, nullptr);
        EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, kAudioEventName), nullptr);
    }
    unsetenv("KORVALE_AUDIO_CAPS");
    // TearDown stops and shuts down audio, so it needs a running one again.
    ASSERT_EQ(InitAudio(nullptr), 0);
}

TEST_F(SoundFront, PositionedSoundsFadeWithDistanceAndPanWithTheCamera) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The identity camera looks along +z from the origin with its right
    // axis along +x; the turned one looks along +x from (100, 5, 50) with
    // its right axis along -z.
    const Matrix4 turned = {{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 5, 50, 1}};
    struct Case {
        const char* name;
        Matrix4 camera;
        float x, y, z;
        int16_t volume;
        bool played;
        int32_t heard;
        uint16_t pan;
    };
    // Volume falls in a straight line to nothing at 20000, and the loss is cut to a whole number:
    // at 19999 the loss is 63.99, cut to 63, which leaves 1. Pan is 128 plus 128 times the share
    // of the distance along the camera's right axis, also cut: 6000 of 10000 gives 128 + 76.8, so
    // 204. Ahead, behind and above have no such share and stay at 128.
    const Case cases[] = {
        {"10 ahead", kIdentity, 0, 0, 10, 64, true, 64, 128},
        {"10000 ahead", kIdentity, 0, 0, 10000, 64, true, 32, 128},
        {"10000 ahead at 32", kIdentity, 0, 0, 10000, 32, true, 16, 128},
        {"19999 ahead", kIdentity, 0, 0, 19999, 64, true, 1, 128},
        {"20000 ahead", kIdentity, 0, 0, 20000, 64, false, 0, 0},
        {"hard left", kIdentity, -10, 0, 0, 64, true, 64, 0},
        {"hard right", kIdentity, 10, 0, 0, 64, true, 64, 256},
        {"behind", kIdentity, 0, 0, -10, 64, true, 64, 128},
        {"above", kIdentity, 0, 10, 0, 64, true, 64, 128},
        // An aircraft high overhead: its height is its distance.
        {"10000 overhead", kIdentity, 0, 10000, 0, 64, true, 32, 128},
        {"10000 away, 8000 of it up", kIdentity, 6000, 8000, 0, 64, true, 32, 204},
        {"turned: 10000 over it", turned, 100, 10005, 50, 64, true, 32, 128},
        {"at the camera", kIdentity, 0, 0, 0, 64, true, 64, 128},
        {"NaN", kIdentity, nan, 0, 10, 64, false, 0, 0},
        {"infinitely far", kIdentity, 0, 0, inf, 64, false, 0, 0},
        {"turned: along its right axis", turned, 100, 5, 40, 64, true, 64, 256},
        {"turned: to its left", turned, 100, 5, 60, 64, true, 64, 0},
        {"turned: ahead", turned, 110, 5, 50, 64, true, 64, 128},
        {"turned: ahead and to the right", turned, 105, 5, 45, 64, true, 64, 218},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCamera(c.camera);
        int32_t channel = PlaySampleAt(bank_.get(), 1, c.x, c.y, c.z, c.volume);
        if (!c.played) {
            // A sound out of reach or at a position that is not finite is refused outright, so it
            // takes up no channel.
            EXPECT_EQ(channel, -1);
            EXPECT_FALSE(AnyChannelPlays());
            continue;
        }
        ASSERT_EQ(channel, 0);
        EXPECT_EQ(Audio.mixer->channels[0].volume.load(), c.heard);
        EXPECT_EQ(Audio.mixer->channels[0].pan, c.pan);
        // Frees channel 0, which the next case expects to be given again.
        StopSample(channel);
    }
}

TEST_F(SoundFront, SetChannelVolumeAtMovesTheVolumeAndKeepsThePan) {
    // Started hard right, so the pan is 256. The moves ahead would give 128 if the pan were worked
    // out again.
    int32_t channel = PlaySampleAt(bank_.get(), 1, 10, 0, 0, 64);
    ASSERT_EQ(channel, 0);
    struct Move {
        float x, y, z;
        int32_t volume;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out of range or NaN gives volume 0 here, where PlaySampleAt would refuse. The channel goes
    // on playing in silence, which is why the fourth move can bring it back to 64.
    for (Move move : {Move{0, 0, 10000, 32}, Move{0, 0, 30000, 0}, Move{nan, 0, 0, 0}, Move{0, 0, 10, 64},
                      Move{-20000, 0, 0, 0}}) {
        EXPECT_EQ(SetChannelVolumeAt(channel, move.x, move.y, move.z, 64), move.volume);
        EXPECT_EQ(Audio.mixer->channels[0].volume.load(), move.volume);
        EXPECT_EQ(Audio.mixer->channels[0].pan, 256);
    }
}

TEST_F(SoundFront, MasterVolumesAreClampedAndStored) {
    struct Case {
        int32_t given, stored;
    };
    for (Case c : {Case{-5, 0}, Case{99, 64}, Case{40, 40}, Case{64, 64}, Case{0, 0}}) {
        // The effects volume is kept twice, in Audio and in the mixer, and both copies must hold
        // the clamped value from 0 to 64.
        SetEffectsVolume(c.given);
        EXPECT_EQ(Audio.effects_volume, c.stored) << c.given;
        EXPECT_EQ(Audio.mixer->effect_master_volume.load(), c.stored) << c.given;
        SetMusicVolume(c.given);
        EXPECT_EQ(Audio.music_volume, c.stored) << c.given;
    }
}

TEST_F(SoundFront, SixtyFourChannelsThenNoneUntilOneEnds) {
    // The lowest free channel is handed out, so the numbers count up. Sample 1 loops, which keeps
    // these 63 channels busy through the mix below.
    for (int32_t i = 0; i < 63; ++i) ASSERT_EQ(PlaySample(bank_.get(), 1, 128, 64), i);
    ASSERT_EQ(PlaySample(bank_.get(), 0, 128, 64), 63);  // a short one-shot
    EXPECT_EQ(PlaySample(bank_.get(), 1, 128, 64), -1);
    EXPECT_EQ(PlaySampleAt(bank_.get(), 1, 0, 0, 10, 64), -1);
    MixHalf();  // the one-shot ends within the half; the loops go on
    EXPECT_EQ(Audio.mixer->channels[63].flags.load(), 0u);
    // The ended one-shot cleared its flags, so its channel is the one free slot and is given out
    // again.
    EXPECT_EQ(PlaySample(bank_.get(), 2, 128, 64), 63);
    for (int32_t i = 0; i < 64; ++i) StopSample(i);  // as every level start does
    EXPECT_FALSE(AnyChannelPlays());
}

TEST_F(SoundFront, ChannelNumbersOutsideTheRangeChangeNothing) {
    // Volume 50 differs from the 5 and 64 used below, so a write that strayed onto this channel
    // would show.
    ASSERT_EQ(PlaySample(bank_.get(), 1, 128, 50), 0);
    for (int32_t channel : {-1, 64, 1000, std::numeric_limits<int32_t>::min()}) {
        StopSample(channel);
        SetChannelVolume(channel, 5);
        // -1 means no such channel, while a valid channel that is too far away returns 0.
        EXPECT_EQ(SetChannelVolumeAt(channel, 0, 0, 10, 64), -1) << channel;
    }
    EXPECT_EQ(Audio.mixer->channels[0].flags.load(), kChannelPlaying);
    EXPECT_EQ(Audio.mixer->channels[0].volume.load(), 50);
    // Unlike the master volumes, a channel's own volume is stored just as given.
    SetChannelVolume(0, 500);  // unclamped
    EXPECT_EQ(Audio.mixer->channels[0].volume.load(), 500);
    StopSample(0);
    EXPECT_EQ(Audio.mixer->channels[0].flags.load(), 0u);
}

// Each bank holds a good sample 0, a damaged sample 1 and a good sample 2;
// only what is damaged refuses to play.
TEST_F(SoundFront, DamagedSamplesRefuseToPlayAndTheRestStillPlay) {
    // Takes a function that edits the middle sample before the bank is written. Its neighbours
    // stay intact and show that the damage does not spread.
    auto bank_with = [](auto damage) {
        std::vector<SoundBankSample> samples = {Tone(50, 440, false), Tone(50, 440, true), Tone(50, 440, false)};
        damage(samples[1]);
        return WriteSoundBank(samples).bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<bool> plays;  // samples -1 to 3
    };
    std::vector<uint8_t> header_past_end = bank_with([](SoundBankSample&) {});
    // Byte 4 is the table entry of sample 1. It now points ten bytes before the end of the file,
    // too close for a whole header to fit.
    PutU32(header_past_end, 4, static_cast<uint32_t>(header_past_end.size() - 10));
    std::vector<uint8_t> truncated = bank_with([](SoundBankSample&) {});
    // Sample 2 is written last, so losing one byte makes its data run past the end.
    truncated.resize(truncated.size() - 1);
    // The loop that starts at 10 and is as long as the data ends ten bytes too far. In the
    // wrapping case 0xFFFFFFFF + 2 is 1 in 32 bits, so a range check done in 32 bits would let it
    // through. The six-byte table has room for one entry, and its offset 12 lies beyond the file.
    const Case cases[] = {
        {"intact", bank_with([](SoundBankSample&) {}), {false, true, true, true, false}},
        {"header past the end", header_past_end, {false, true, false, true, false}},
        {"data past the end", bank_with([](SoundBankSample& s) { s.length_field = 1 << 20; }),
         {false, true, false, true, false}},
        {"length of 2^31", bank_with([](SoundBankSample& s) { s.length_field = 0x80000000u; }),
         {false, true, false, true, false}},
        {"rate 0", bank_with([](SoundBankSample& s) { s.rate = 0; }), {false, true, false, true, false}},
        {"loop past the data", bank_with([](SoundBankSample& s) {
             s.flags |= kSampleLoopForward;
             s.loop_start = 10;
             s.loop_length = static_cast<uint32_t>(s.data.size());
         }),
         {false, true, false, true, false}},
        {"loop that wraps 32 bits", bank_with([](SoundBankSample& s) {
             s.flags |= kSampleLoopPingPong;
             s.loop_start = 0xFFFFFFFFu;
             s.loop_length = 2;
         }),
         {false, true, false, true, false}},
        {"a one-shot ignores its loop fields", bank_with([](SoundBankSample& s) { s.loop_start = 0xFFFFFFFFu; }),
         {false, true, true, true, false}},
        {"truncated in the last sample", truncated, {false, true, true, false, false}},
        {"a table cut short", {12, 0, 0, 0, 0, 0}, {false, false, false, false, false}},
        {"empty", {}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(c.bytes);
        // Runs one past each end of the three samples; plays is indexed from sample -1, hence the
        // + 1.
        for (int32_t sample = -1; sample <= 3; ++sample) {
            int32_t channel = PlaySample(bank.get(), sample, 128, 64);
            EXPECT_EQ(channel >= 0, c.plays[sample + 1]) << "sample " << sample;
            if (channel >= 0) StopSample(channel);
            EXPECT_EQ(PlaySampleAt(bank.get(), sample, 0, 0, 10, 64) >= 0, c.plays[sample + 1]) << "sample " << sample;
            // The channel from PlaySampleAt was not kept, so all 64 are stopped to leave none
            // playing for the next sample.
            for (int32_t i = 0; i < 64; ++i) StopSample(i);
            std::vector<uint8_t> before = bank->Bytes();
            SetSampleLoop(bank.get(), sample, 1, 0.5f, 0.5f);
            // What cannot play must not be edited either. A playable sample may change here, so
            // its bytes are not compared.
            if (!c.plays[sample + 1]) {
                EXPECT_EQ(bank->Bytes(), before) << "loop set on sample " << sample;
            }
        }
        MixHalf();
    }
    EXPECT_EQ(PlaySample(nullptr, 0, 128, 64), -1);
    EXPECT_EQ(PlaySampleAt(nullptr, 0, 0, 0, 10, 64), -1);
    SetSampleLoop(nullptr, 0, 1, 0.0f, 1.0f);
}

TEST_F(SoundFront, BankFilesAreFoundThroughTheResolverAndReadWhole) {
    std::vector<uint8_t> bytes = WriteSoundBank({Tone(100, 440, false), Tone(80, 220, true)}).bytes;
    MakeFolder("Sfx");
    WriteFile("Sfx/Pack.AFX", std::string(bytes.begin(), bytes.end()));
    SoundBank* bank = LoadSoundBank("sfx/pack.afx");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->Bytes(), bytes);
    EXPECT_EQ(bank->SampleCount(), 2u);
    EXPECT_GE(PlaySample(bank, 1, 128, 64), 0);
    FreeSoundBank(bank);

    EXPECT_EQ(LoadSoundBank("sfx/missing.afx"), nullptr);
    // A folder is found by name but is not a readable bank, so it gives null like a missing file.
    EXPECT_EQ(LoadSoundBank("Sfx"), nullptr);
    WriteFile("empty.afx", "");
    // An empty file is a valid bank with no samples, unlike the null for a missing file.
    SoundBank* empty = LoadSoundBank("EMPTY.afx");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->SampleCount(), 0u);
    EXPECT_EQ(PlaySample(empty, 0, 128, 64), -1);
    FreeSoundBank(empty);

    WriteFile("huge.afx", "");
    // Stretches the empty file to one byte over the limit without writing its contents.
    ASSERT_EQ(truncate("huge.afx", static_cast<off_t>(kMaxSoundBankBytes) + 1), 0);
    EXPECT_EQ(LoadSoundBank("huge.afx"), nullptr);
    // Freeing a null bank is allowed, so callers need not check a failed load first.
    FreeSoundBank(nullptr);
}
