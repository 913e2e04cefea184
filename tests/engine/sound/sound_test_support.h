// Helpers shared by the sound tests: banks made by the writer, the manual
// device, and halves mixed or pulled on the test's own clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "SoundBankWriter.h"
#include "engine/sound/SoundBank.h"
#include "engine/sound/SoundOutput.h"
#include "platform/clock.h"
#include "platform/kernel.h"

inline std::unique_ptr<SoundBank> MakeBank(const std::vector<SoundBankSample>& samples) {
    return SoundBank::FromBytes(WriteSoundBank(samples).bytes);
}

// A sine of `frames` frames at `hz`, 8-bit or 16-bit, at 22050 Hz.
inline SoundBankSample Tone(size_t frames, double hz, bool sixteen, uint32_t flags = 0) {
    std::vector<int16_t> values(frames);
    for (size_t i = 0; i < frames; ++i) {
        values[i] = static_cast<int16_t>(std::lround(20000.0 * std::cos(2.0 * 3.14159265358979 * hz * i / 22050)));
    }
    if (sixteen) return Sample16(values, 22050, flags);
    std::vector<int8_t> bytes;
    for (int16_t v : values) bytes.push_back(static_cast<int8_t>(v >> 8));
    return Sample8(bytes, 22050, flags);
}

// Loops the whole sample.
inline SoundBankSample LoopedWhole(SoundBankSample sample) {
    sample.flags |= kSampleLoopForward;
    sample.loop_start = 0;
    sample.loop_length = static_cast<uint32_t>(sample.data.size());
    return sample;
}

// Waits, without depending on how fast it happens, until `condition` holds.
template <typename Condition>
bool Eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(1);
    }
    return true;
}
