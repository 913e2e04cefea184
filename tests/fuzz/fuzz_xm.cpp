// An XM module from the input bytes, loaded and, when it loads, played on a
// Mixer with no device: a few seconds of halves, a seek to an order and row
// taken from the input, more halves, then stopped and freed. The input's
// last byte chooses 8-bit mono at 22050 Hz or 16-bit stereo at 44100 Hz.
#include <cstdint>
#include <cstring>

#include "engine/sound/Mixer.h"

namespace {

constexpr int kHalvesBeforeSeek = 48;  // 3 s
constexpr int kHalvesAfterSeek = 16;

uint32_t WordAt(const uint8_t* data, size_t size, size_t at) {
    uint32_t value = 0;
    if (size >= at + 4) std::memcpy(&value, data + at, sizeof(value));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool stereo16 = size > 0 && (data[size - 1] & 1);
    static uint32_t output[11024 / 4];
    Mixer mixer(stereo16 ? kMixerOutput16Bit | kMixerOutputStereo : 0, stereo16 ? 44100 : 22050, 64, output,
                stereo16 ? 11024 : 1376);
    MusicModule module;
    if (!mixer.LoadModuleFromMemory(data, size, &module)) return 0;
    if (mixer.StartModule(&module) == 0) {
        for (int i = 0; i < kHalvesBeforeSeek; ++i) mixer.Mix();
        uint32_t order = WordAt(data, size, size / 2) % 300;
        int32_t row = static_cast<int32_t>(WordAt(data, size, size / 3)) % 300;
        mixer.SetModulePosition(0, order, row);
        for (int i = 0; i < kHalvesAfterSeek; ++i) mixer.Mix();
        mixer.StopModule(0);
    }
    mixer.FreeModule(&module);
    return 0;
}
