// The sound device: the streaming ring, its cursors and notifications on the
// manual device, the formats and sizes it accepts, release in any order,
// and the SDL device playing and notifying in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound.h"
#include "platform/dsound_testing.h"
#include "platform/kernel.h"

namespace {

// Drives the sound device through its DirectSound interfaces. On the manual device nothing moves
// until a test calls Pull, so cursor positions, events and output bytes are exact. The fixture
// builds a device, sets the primary buffer's format, then creates a ring of that format with one
// event at its start and one at its middle. Further tests build their own objects to check
// capabilities and release order, and the last one lets the SDL device run in real time. Manual
// mode is a global switch, so tests that turn it on turn it off again.
constexpr DWORD kHalf = 1000;
// 2000 bytes, or 500 frames of 4 bytes in the fixture's 16-bit stereo.
constexpr DWORD kRing = 2 * kHalf;

// Derives the block align and byte rate from the other values: 2 channels of 16 bits give 4 bytes
// a frame and 176400 bytes a second at 44100 Hz. The format starts zeroed, so cbSize is 0 and
// whole formats can be compared with memcmp.
WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.wBitsPerSample = bits;
    format.nSamplesPerSec = rate;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return format;
}

// Stores the caller's format pointer and not a copy, so the format must live until the description
// has been used.
DSBUFFERDESC StreamDescription(DWORD bytes, WAVEFORMATEX* format) {
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = format;
    return description;
}

// A zero timeout polls without blocking. The events are manual-reset, so looking does not clear
// them and a test must call ResetEvent itself.
bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// A device with its primary buffer in 16-bit stereo and a ring of two halves
// whose offsets 0 and kHalf set two separate events.
class StreamingBuffer : public ::testing::Test {
protected:
    // The order matters: manual mode is chosen before the device is created, and the primary gets
    // its format before the ring, because a ring in another format is refused. QueryInterface
    // hands out a reference of its own, which TearDown releases separately.
    void SetUp() override {
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound_, nullptr), DS_OK);
        DSBUFFERDESC primary{};
        primary.dwSize = sizeof(DSBUFFERDESC);
        primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_GETCURRENTPOSITION2;
        ASSERT_EQ(sound_->CreateSoundBuffer(&primary, &primary_, nullptr), DS_OK);
        format_ = Format(2, 16, 44100);
        ASSERT_EQ(primary_->SetFormat(&format_), DS_OK);
        DSBUFFERDESC stream = StreamDescription(kRing, &format_);
        ASSERT_EQ(sound_->CreateSoundBuffer(&stream, &stream_, nullptr), DS_OK);
        void* notify = nullptr;
        ASSERT_EQ(stream_->QueryInterface(IID_IDirectSoundNotify, &notify), DS_OK);
        notify_ = static_cast<IDirectSoundNotify*>(notify);
        at_zero_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        at_half_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        DSBPOSITIONNOTIFY positions[2] = {{0, at_zero_}, {kHalf, at_half_}};
        ASSERT_EQ(notify_->SetNotificationPositions(2, positions), DS_OK);
    }
    // A failed ASSERT in SetUp returns early and still leads here, hence the null checks. The
    // events are closed only after the objects that may set them are released.
    void TearDown() override {
        if (primary_) primary_->Release();
        if (stream_) stream_->Release();
        if (notify_) notify_->Release();
        if (sound_) sound_->Release();
        CloseHandle(at_zero_);
        CloseHandle(at_half_);
        dsound_testing::UseManualDevice(false);
    }

    // The output starts as 0xEE, so zeros in the result were written by the device and bytes it
    // skipped would stand out.
    std::vector<uint8_t> Pull(size_t bytes) {
        std::vector<uint8_t> out(bytes, 0xEE);
        EXPECT_TRUE(dsound_testing::Pull(out.data(), bytes));
        return out;
    }
    // Also checks that the write cursor runs 4 bytes, one frame, ahead of the play cursor and
    // wraps with the ring: play 1996 gives write 0.
    DWORD PlayCursor() {
        DWORD play = 0, write = 0;
        EXPECT_EQ(stream_->GetCurrentPosition(&play, &write), DS_OK);
        EXPECT_EQ(write, (play + 4) % kRing);
        return play;
    }
    void FillRing(uint8_t (*pattern)(size_t)) {
        void* first = nullptr;
        DWORD first_bytes = 0;
        ASSERT_EQ(stream_->Lock(0, 0, &first, &first_bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        // The loop below writes kRing bytes through this pointer, so a shorter region must end the
        // function here.
        ASSERT_EQ(first_bytes, kRing);
        for (size_t i = 0; i < kRing; ++i) static_cast<uint8_t*>(first)[i] = pattern(i);
        ASSERT_EQ(stream_->Unlock(first, first_bytes, nullptr, 0), DS_OK);
    }

    IDirectSound* sound_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    IDirectSoundBuffer* stream_ = nullptr;
    IDirectSoundNotify* notify_ = nullptr;
    WAVEFORMATEX format_{};
    HANDLE at_zero_ = nullptr;
    HANDLE at_half_ = nullptr;
};

// The pattern repeats after 256 bytes. Since 2000 is not a multiple of 256, it breaks at the wrap,
// and a read that ran on or restarted at the wrong place would not match.
uint8_t ByteIndex(size_t i) { return static_cast<uint8_t>(i * 7 + 3); }

}  // namespace

TEST_F(StreamingBuffer, NotifiesWhenAPullReachesOrPassesAnOffset) {
    ASSERT_EQ(stream_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    struct Step {
        size_t bytes;
        bool zero, half;
        DWORD cursor_after;
    };
    // The steps build on one another, each starting where the last one ended. An offset counts as
    // reached when it lies after the pull's start and at or before its end. From 1000, a pull of
    // 1500 runs to 2500: it passes 2000, which is offset 0, and stops at 500 without meeting the
    // half again.
    const Step steps[] = {
        {400, false, false, 400},
        {600, false, true, 1000},    // ends exactly on the half
        {1, false, false, 1001},     // leaving an offset does not reach it again
        {999, true, false, 0},       // the ring's end is offset 0
        {1000, false, true, 1000},   // starting at 0 does not reach 0
        {1500, true, false, 500},    // passes the end
        {2000, true, true, 500},     // passes both in one pull
        {3, false, false, 503},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "pull of " << step.bytes << " to " << step.cursor_after);
        Pull(step.bytes);
        EXPECT_EQ(IsSet(at_zero_), step.zero);
        EXPECT_EQ(IsSet(at_half_), step.half);
        EXPECT_EQ(PlayCursor(), step.cursor_after);
        // Without the resets an event set in one step would still read as set in the next.
        ResetEvent(at_zero_);
        ResetEvent(at_half_);
    }
}

// The refill of the half that just finished is chosen by the write cursor:
// at most the half size means the second half finished.
TEST_F(StreamingBuffer, WriteCursorIsStrictlyPastTheOffsetJustReached) {
    ASSERT_EQ(stream_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD play = 0, write = 0;
    Pull(kHalf);
    ASSERT_EQ(stream_->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, kHalf);
    // With 1004 the refill rule picks the first half, which has just played. A write cursor of
    // exactly 1000 would count as at most half and pick the wrong one.
    EXPECT_EQ(write, kHalf + 4);
    EXPECT_GT(write, kHalf);
    Pull(kHalf);
    ASSERT_EQ(stream_->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    // At the wrap the write cursor is 4, at most 1000, so the second half is the one to refill.
    EXPECT_EQ(write, 4u);
    // Stops one frame before the end, where the write cursor itself wraps to 0.
    Pull(kRing - 4);
    ASSERT_EQ(stream_->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, kRing - 4);
    EXPECT_EQ(write, 0u);
    // A caller that wants only the write cursor may pass null for the other.
    ASSERT_EQ(stream_->GetCurrentPosition(nullptr, &write), DS_OK);
}

TEST_F(StreamingBuffer, PlaysTheRingInOrderAndWraps) {
    FillRing(ByteIndex);
    ASSERT_EQ(stream_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The last 500 bytes come from the ring's start again, so this covers the wrap inside a single
    // pull.
    std::vector<uint8_t> pulled = Pull(kRing + 500);
    for (size_t i = 0; i < pulled.size(); ++i) ASSERT_EQ(pulled[i], ByteIndex(i % kRing)) << i;
}

TEST_F(StreamingBuffer, LockGivesOneRegionOrTwoWhenTheRangeWraps) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0, second_bytes = 0;
    ASSERT_EQ(stream_->Lock(0, 0, &first, &first_bytes, &second, &second_bytes, DSBLOCK_ENTIREBUFFER), DS_OK);
    // Locking the whole ring from offset 0 gives its base address, against which the later regions
    // are measured.
    uint8_t* ring = static_cast<uint8_t*>(first);
    EXPECT_EQ(first_bytes, kRing);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(second_bytes, 0u);

    ASSERT_EQ(stream_->Lock(kHalf, kHalf, &first, &first_bytes, &second, &second_bytes, 0), DS_OK);
    EXPECT_EQ(first, ring + kHalf);
    EXPECT_EQ(first_bytes, kHalf);
    EXPECT_EQ(second, nullptr);

    // Wrapping: the tail of the ring, then its start.
    ASSERT_EQ(stream_->Lock(1500, 1000, &first, &first_bytes, &second, &second_bytes, 0), DS_OK);
    EXPECT_EQ(first, ring + 1500);
    EXPECT_EQ(first_bytes, 500u);
    EXPECT_EQ(second, ring);
    // Of the 1000 bytes asked for from 1500, 500 fit before the end at 2000 and the other 500
    // start again at 0.
    EXPECT_EQ(second_bytes, 500u);
    std::memset(first, 0x11, first_bytes);
    std::memset(second, 0x22, second_bytes);
    ASSERT_EQ(stream_->Unlock(first, first_bytes, second, second_bytes), DS_OK);
    ASSERT_EQ(stream_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<uint8_t> pulled = Pull(kRing);
    // Checks both ends of each region: 0 to 499 hold the second fill and 1500 to 1999 the first.
    EXPECT_EQ(pulled[0], 0x22);
    EXPECT_EQ(pulled[499], 0x22);
    EXPECT_EQ(pulled[1500], 0x11);
    EXPECT_EQ(pulled[1999], 0x11);

    // Four refusals: an offset at the ring's end, a size larger than the ring, a wrapping range
    // with nowhere to return its second region, and any lock of the primary buffer.
    EXPECT_EQ(stream_->Lock(kRing, 4, &first, &first_bytes, &second, &second_bytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(stream_->Lock(0, kRing + 4, &first, &first_bytes, &second, &second_bytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(stream_->Lock(1500, 1000, &first, &first_bytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary_->Lock(0, 4, &first, &first_bytes, &second, &second_bytes, 0), DSERR_INVALIDCALL);
}

TEST_F(StreamingBuffer, StoppedOrPausedGivesSilenceAndHoldsThePosition) {
    FillRing(ByteIndex);
    EXPECT_EQ(Pull(64), std::vector<uint8_t>(64, 0));  // not playing yet
    EXPECT_EQ(PlayCursor(), 0u);
    ASSERT_EQ(stream_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Stops 8 bytes short of the half, so that if the stopped ring moved on during the next pull,
    // both events would be set.
    Pull(kHalf - 8);
    ASSERT_EQ(stream_->Stop(), DS_OK);
    // Two full turns of the ring, so even a slow advance would be noticed in the cursor or the
    // events.
    EXPECT_EQ(Pull(kRing * 2), std::vector<uint8_t>(kRing * 2, 0));
    EXPECT_FALSE(IsSet(at_zero_) || IsSet(at_half_));
    EXPECT_EQ(PlayCursor(), kHalf - 8);

    ASSERT_EQ(stream_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);  // resumes where it stopped
    // A single byte shows where playback resumed and moves the cursor from 992 to 993, the
    // position the paused device must hold below.
    EXPECT_EQ(Pull(1)[0], ByteIndex(kHalf - 8));
    ASSERT_EQ(primary_->Stop(), DS_OK);  // pauses the device
    EXPECT_EQ(Pull(kRing * 2), std::vector<uint8_t>(kRing * 2, 0));
    EXPECT_FALSE(IsSet(at_zero_) || IsSet(at_half_));
    EXPECT_EQ(PlayCursor(), kHalf - 7);
}

TEST_F(StreamingBuffer, RefusesWhatTheDeviceCannotPlay) {
    struct BadFormat {
        const char* name;
        WAVEFORMATEX format;
    };
    WAVEFORMATEX wrong_tag = Format(2, 16, 44100);
    wrong_tag.wFormatTag = 2;
    WAVEFORMATEX wrong_align = Format(2, 16, 44100);
    // Should be 4 for 16-bit stereo, so the format contradicts itself.
    wrong_align.nBlockAlign = 2;
    for (const BadFormat& bad : {BadFormat{"three channels", Format(3, 16, 44100)},
                                 BadFormat{"12 bits", Format(2, 12, 44100)}, BadFormat{"rate 0", Format(2, 16, 0)},
                                 BadFormat{"not PCM", wrong_tag}, BadFormat{"block align", wrong_align}}) {
        EXPECT_EQ(primary_->SetFormat(&bad.format), DSERR_BADFORMAT) << bad.name;
    }
    EXPECT_EQ(primary_->SetFormat(nullptr), DSERR_BADFORMAT);

    // The format read back, in 18 bytes, and the streaming buffer's own.
    unsigned char bytes[20];
    // The buffer is 2 bytes longer than the 18 asked for, and the filler at index 18 shows whether
    // GetFormat wrote too far.
    std::memset(bytes, 0xAB, sizeof(bytes));
    DWORD written = 0;
    ASSERT_EQ(primary_->GetFormat(reinterpret_cast<WAVEFORMATEX*>(bytes), 18, &written), DS_OK);
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(std::memcmp(bytes, &format_, 18), 0);
    EXPECT_EQ(bytes[18], 0xAB);
    WAVEFORMATEX stream_format{};
    ASSERT_EQ(stream_->GetFormat(&stream_format, sizeof(stream_format), nullptr), DS_OK);
    EXPECT_EQ(std::memcmp(&stream_format, &format_, 18), 0);

    // Sizes, formats and descriptions of a second ring.
    IDirectSoundBuffer* buffer = nullptr;
    WAVEFORMATEX other = Format(1, 8, 22050);
    // The fixture's ring already exists, yet the faulty descriptions below report their own
    // errors, so they are checked before the limit of one ring.
    DSBUFFERDESC description = StreamDescription(0, &format_);
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    // 1002 is not a whole number of 4-byte frames.
    description = StreamDescription(1002, &format_);
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    // Mono 8-bit at 22050 Hz is a valid format, but it differs from the one set on the primary.
    description = StreamDescription(kRing, &other);
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_BADFORMAT);
    description = StreamDescription(kRing, &format_);
    description.dwSize = 36;
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    description = StreamDescription(kRing, &format_);
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_ALLOCATED);  // one ring
    // None of the refused calls may have stored a pointer.
    EXPECT_EQ(buffer, nullptr);

    // Valid offsets run from 0 to 1999. The end of the ring is written as offset 0, not as 2000.
    DSBPOSITIONNOTIFY past_end[1] = {{kRing, at_zero_}};
    EXPECT_EQ(notify_->SetNotificationPositions(1, past_end), DSERR_INVALIDPARAM);
    EXPECT_EQ(notify_->SetNotificationPositions(1, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(stream_->Play(0, 0, 0), DSERR_INVALIDPARAM);  // looping only

    DSBCAPS caps{};
    caps.dwSize = sizeof(DSBCAPS);
    ASSERT_EQ(stream_->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, kRing);
    EXPECT_EQ(caps.dwFlags, DSBCAPS_CTRLPOSITIONNOTIFY);
    caps.dwSize = 16;
    EXPECT_EQ(stream_->GetCaps(&caps), DSERR_INVALIDPARAM);
    EXPECT_EQ(dsound_testing::DeviceChunkBytes(), 512u * 4);  // 512 frames at 44100 Hz
}

TEST(SoundDevice, CapabilitiesFollowTheCapsSetting) {
    struct Case {
        const char* setting;
        DWORD flags;
    };
    dsound_testing::UseManualDevice(true);
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    // The same device object is asked each time, so the setting must be read on each GetCaps call
    // and not once at creation. A null setting stands for an unset variable, which gives the same
    // flags as stereo16.
    for (Case c : {Case{nullptr, DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT},
                   Case{"stereo16", DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT},
                   Case{"mono16", DSCAPS_PRIMARYMONO | DSCAPS_PRIMARY16BIT},
                   Case{"stereo8", DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT},
                   Case{"mono8", DSCAPS_PRIMARYMONO | DSCAPS_PRIMARY8BIT}}) {
        if (c.setting) {
            setenv("KORVALE_AUDIO_CAPS", c.setting, 1);
        } else {
            unsetenv("KORVALE_AUDIO_CAPS");
        }
        DSCAPS caps{};
        caps.dwSize = sizeof(DSCAPS);
        ASSERT_EQ(sound->GetCaps(&caps), DS_OK);
        EXPECT_EQ(caps.dwFlags, c.flags) << (c.setting ? c.setting : "default");
        EXPECT_EQ(caps.dwPrimaryBuffers, 1u);
    }
    // The environment belongs to the whole process, so a leftover value would reach later tests.
    unsetenv("KORVALE_AUDIO_CAPS");
    DSCAPS small{};
    // Too small for the structure, so the call must refuse it and not fill it in.
    small.dwSize = 8;
    EXPECT_EQ(sound->GetCaps(&small), DSERR_INVALIDPARAM);
    sound->Release();
    dsound_testing::UseManualDevice(false);
}

// Every order of release is safe, and a device whose objects are all gone
// plays nothing.
TEST(SoundDevice, ReleaseInAnyOrder) {
    enum Object { Sound, Primary, Stream, Notify };
    const std::vector<std::vector<Object>> orders = {
        {Primary, Stream, Notify, Sound}, {Sound, Primary, Stream, Notify}, {Notify, Stream, Primary, Sound},
        {Stream, Sound, Notify, Primary}, {Sound, Notify, Primary, Stream},
    };
    dsound_testing::UseManualDevice(true);
    for (const std::vector<Object>& order : orders) {
        IDirectSound* sound = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
        IDirectSoundBuffer* primary = nullptr;
        DSBUFFERDESC description{};
        description.dwSize = sizeof(DSBUFFERDESC);
        description.dwFlags = DSBCAPS_PRIMARYBUFFER;
        ASSERT_EQ(sound->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
        WAVEFORMATEX format = Format(1, 8, 22050);
        ASSERT_EQ(primary->SetFormat(&format), DS_OK);
        IDirectSoundBuffer* stream = nullptr;
        // At one byte a frame, 2752 bytes split into halves of 1376, which is the second
        // notification offset.
        description = StreamDescription(2752, &format);
        ASSERT_EQ(sound->CreateSoundBuffer(&description, &stream, nullptr), DS_OK);
        void* notify = nullptr;
        ASSERT_EQ(stream->QueryInterface(IID_IDirectSoundNotify, &notify), DS_OK);
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // Both offsets share one event, since this test never looks at which was reached.
        DSBPOSITIONNOTIFY positions[2] = {{0, event}, {1376, event}};
        ASSERT_EQ(static_cast<IDirectSoundNotify*>(notify)->SetNotificationPositions(2, positions), DS_OK);
        ASSERT_EQ(stream->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        // Longer than the ring, so a pull while it plays crosses both offsets and sets the event
        // too.
        std::vector<uint8_t> out(3000);
        for (Object object : order) {
            switch (object) {
                case Sound: sound->Release(); break;
                case Primary: primary->Release(); break;
                case Stream: stream->Release(); break;
                case Notify: static_cast<IDirectSoundNotify*>(notify)->Release(); break;
            }
            // The result is ignored here, because whether a device is still there after a given
            // release depends on the order.
            dsound_testing::Pull(out.data(), out.size());  // never touches what was freed
        }
        // With the last object gone, Pull reports that there is no device to play.
        EXPECT_FALSE(dsound_testing::Pull(out.data(), out.size()));
        // Closed after the last pull, since the device may set the event for as long as it plays.
        CloseHandle(event);
    }
    dsound_testing::UseManualDevice(false);
}

// The SDL device (the dummy driver in tests) pulls in real time and sets
// the notification events; its chunk is a power of two well below a half.
TEST(SoundDevice, SdlDevicePlaysAndNotifies) {
    // Manual mode is not switched on here, so this relies on earlier tests having switched it off.
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    IDirectSoundBuffer* primary = nullptr;
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_GETCURRENTPOSITION2;
    ASSERT_EQ(sound->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = Format(1, 8, 22050);
    ASSERT_EQ(primary->SetFormat(&format), DS_OK);
    // 256 frames of one byte, less than a fifth of the 1376-byte half.
    EXPECT_EQ(dsound_testing::DeviceChunkBytes(), 256u);
    IDirectSoundBuffer* stream = nullptr;
    description = StreamDescription(2752, &format);
    ASSERT_EQ(sound->CreateSoundBuffer(&description, &stream, nullptr), DS_OK);
    void* notify = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_IDirectSoundNotify, &notify), DS_OK);
    HANDLE zero = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE half = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DSBPOSITIONNOTIFY positions[2] = {{0, zero}, {1376, half}};
    ASSERT_EQ(static_cast<IDirectSoundNotify*>(notify)->SetNotificationPositions(2, positions), DS_OK);
    ASSERT_EQ(stream->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The half comes first, because starting at 0 does not count as reaching 0. At 22050 bytes a
    // second it takes about 62 ms and the full ring about 125 ms, so the one-minute limit only
    // matters on a stalled machine.
    EXPECT_EQ(WaitForSingleObject(half, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(zero, 60000), WAIT_OBJECT_0);
    primary->Release();  // closes the device first, as the engine does
    stream->Release();
    static_cast<IDirectSoundNotify*>(notify)->Release();
    sound->Release();
    // SDL plays from its own thread, so the events must stay open until the objects that set them
    // are released.
    CloseHandle(zero);
    CloseHandle(half);
}
