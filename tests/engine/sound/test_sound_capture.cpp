// The whole chain into SDL's disk driver at SDL's own real-time pacing. The
// raw file holds silence, then exactly what an offline Mixer makes of the
// same play, starting on a half boundary of the streaming buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dsound_testing.h"
#include "sound_test_support.h"

namespace {

std::vector<uint8_t> ReadAll(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

// 0.2 s of a decaying square wave that starts at full swing.
SoundBankSample ShortBurst() {
    std::vector<int8_t> values(4410);
    for (size_t i = 0; i < values.size(); ++i) {
        double level = 100.0 * (1.0 - double(i) / double(values.size()));
        values[i] = static_cast<int8_t>((i / 25) % 2 ? -level : level);
    }
    values[0] = 100;
    return Sample8(values, 22050);
}

void CaptureOneShot() {
    const char* path = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(path, nullptr);
    std::unique_ptr<SoundBank> bank = MakeBank({ShortBurst()});
    ASSERT_EQ(InitAudio(nullptr), 0);
    const uint32_t half = Audio.half_size;
    const uint32_t block = Audio.format.nBlockAlign;
    const uint32_t output_flags = Audio.mixer->output_flags;
    const uint32_t rate = Audio.mixer->mix_rate;
    const uint32_t chunk = dsound_testing::DeviceChunkBytes();
    ASSERT_GE(PlaySample(bank.get(), 0, 128, 64), 0);
    Sleep(600);
    StopAudio();
    ShutdownAudio();

    std::vector<uint8_t> raw = ReadAll(path);
    const uint8_t silence = (output_flags & kMixerOutput16Bit) ? 0 : 0x80;
    size_t first = raw.size();
    for (size_t at = 0; at + block <= raw.size() && first == raw.size(); at += block) {
        for (uint32_t i = 0; i < block; ++i) {
            if (raw[at + i] != silence) first = at;
        }
    }
    ASSERT_LT(first, raw.size()) << "nothing but silence in " << raw.size() << " bytes";

    // SDL keeps a paused device running and writes whole device chunks of
    // silence until the streaming buffer plays, so the ring begins a few
    // chunks into the file. From there the sound starts on a half boundary,
    // after the two halves that start-up mixed.
    bool on_a_half = false;
    for (size_t chunks = 0; chunks < 16 && chunks * chunk <= first; ++chunks) {
        size_t into_ring = first - chunks * chunk;
        if (into_ring % half == 0 && into_ring / half >= 2) on_a_half = true;
    }
    EXPECT_TRUE(on_a_half) << "first sound at byte " << first << ", half " << half << ", chunk " << chunk;

    Mixer offline(output_flags, rate, kEffectChannels, nullptr, half);
    ASSERT_EQ(offline.PlaySample(bank.get(), 0, 128, 64), 0);
    std::vector<uint8_t> render;
    bool ended = false;
    while (!ended) {
        ended = (offline.channels[0].flags.load() & kChannelPlaying) == 0;
        std::vector<uint8_t> next(half);
        offline.SetOutputBuffer(next.data());
        offline.Mix();
        render.insert(render.end(), next.begin(), next.end());
    }
    const size_t sound_bytes = size_t{4410} * rate / 22050 * block;
    ASSERT_GE(raw.size() - first, sound_bytes);
    size_t compared = std::min(render.size(), raw.size() - first);
    for (size_t i = 0; i < compared; ++i) ASSERT_EQ(raw[first + i], render[i]) << "byte " << i << " of the sound";
}

}  // namespace

TEST(SoundCapture, Stereo16) {
    unsetenv("KORVALE_AUDIO_CAPS");
    CaptureOneShot();
}

TEST(SoundCapture, Mono8) {
    setenv("KORVALE_AUDIO_CAPS", "mono8", 1);
    CaptureOneShot();
    unsetenv("KORVALE_AUDIO_CAPS");
}
