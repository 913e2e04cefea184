// sound_bank_fuzz_seeds FOLDER: writes the seed inputs of fuzz_sound_bank:
// the sample data's two banks, small banks of every loop kind and width, and
// hostile ones with raw header values, a short table and a truncated file.
#include <cstdio>
#include <string>
#include <vector>

#include "SampleSounds.h"
#include "SoundBankWriter.h"
#include "engine/sound/SoundBank.h"
#include "fuzz_files.h"

namespace {

SoundBankSample Ramp(size_t frames, bool sixteen, uint32_t flags, uint32_t loop_start, uint32_t loop_length) {
    std::vector<int16_t> values(frames);
    for (size_t i = 0; i < frames; ++i) values[i] = static_cast<int16_t>((i * 997) % 65536 - 32768);
    SoundBankSample sample;
    if (sixteen) {
        sample = Sample16(values, 22050, flags);
    } else {
        std::vector<int8_t> bytes;
        for (int16_t v : values) bytes.push_back(static_cast<int8_t>(v >> 8));
        sample = Sample8(bytes, 22050, flags);
    }
    sample.loop_start = loop_start;
    sample.loop_length = loop_length;
    return sample;
}

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds = {WriteSoundBank(BattleSounds()).bytes, WriteSoundBank(MenuSounds()).bytes};
    std::vector<SoundBankSample> kinds = {
        Ramp(40, false, 0, 0, 0),
        Ramp(40, true, 0, 0, 0),
        Ramp(40, false, kSampleLoopForward | kSampleEvenLoop, 10, 20),
        Ramp(40, true, kSampleLoopPingPong, 8, 60),
        Ramp(40, false, kSampleLoopPingPong, 39, 1),  // shorter than one advance
        Ramp(40, true, 3, 0, 0),                      // forward, of length 0
    };
    kinds[1].rate = 44100;
    kinds[3].rate = 33075;
    seeds.push_back(WriteSoundBank(kinds).bytes);

    std::vector<SoundBankSample> raw = kinds;
    raw[0].length_field = 0x80000000u;
    raw[1].rate = 0;
    raw[2].loop_start = 0xFFFFFFFFu;
    raw[3].length_field = 1u << 20;
    raw[4].rate = 0xFFFFFFFFu;
    std::vector<uint8_t> hostile = WriteSoundBank(raw).bytes;
    seeds.push_back(hostile);
    PutU32(hostile, 4, 2);  // an entry inside the table
    seeds.push_back(hostile);
    std::vector<uint8_t> truncated = WriteSoundBank(kinds).bytes;
    truncated.resize(truncated.size() / 2);
    seeds.push_back(truncated);
    seeds.push_back({12, 0, 0, 0, 0, 0});
    seeds.push_back({});
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    return fuzz_files::WriteSeeds(argv[1], "bank-", Seeds()) ? 0 : 1;
}
