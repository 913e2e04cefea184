// A sound bank from the input bytes, exactly as the loader keeps a file, on
// a mixer of its own. Every sample number from -1 to N + 1 is played, given
// a loop from the input's last bytes, played again and mixed.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/sound/Mixer.h"
#include "engine/sound/SoundBank.h"

namespace {

constexpr uint32_t kHalfBytes = 256;

float FractionAt(const uint8_t* data, size_t size, size_t from_end) {
    float value = 0.5f;
    if (size >= from_end) std::memcpy(&value, data + size - from_end, sizeof(value));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(std::vector<uint8_t>(data, data + size));
    if (!bank) return 0;
    float start = FractionAt(data, size, 8);
    float part = FractionAt(data, size, 4);
    uint32_t mode = size >= 9 ? data[size - 9] : 1;
    // Every kind of output over the inputs: 8 or 16 bits, mono or stereo, forced surround.
    static uint32_t output[kHalfBytes / 4];
    Mixer mixer(static_cast<uint32_t>(size % 8), 22050, 64, output, kHalfBytes);
    int64_t last = int64_t{bank->SampleCount()} + 1;
    for (int64_t sample = -1; sample <= last; ++sample) {
        int32_t number = static_cast<int32_t>(sample);
        mixer.PlaySample(bank.get(), number, static_cast<uint16_t>(sample * 37 % 257), 64);
        bank->SetSampleLoop(number, mode, start, part);
        mixer.PlaySample(bank.get(), number, kPanSurround, 64);
        for (int half = 0; half < 3; ++half) mixer.Mix();
        for (uint32_t channel = 0; channel < mixer.channel_count; ++channel) mixer.StopChannel(channel);
    }
    return 0;
}
