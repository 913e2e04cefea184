// Renders an XM module into memory with our player (a Mixer with no device)
// or with libxmp, the independent player used as a reference in tests only.
// Both give 44100 Hz 16-bit stereo, interleaved left and right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Render {
    std::vector<int16_t> samples;      // interleaved
    std::vector<uint32_t> tick_frames;  // libxmp: the frames of each tick, in order
    struct Position {
        int order, row;
        bool operator==(const Position&) const = default;
    };
    std::vector<Position> tick_positions;  // libxmp: the order position and row of each tick
};

// `frames` frames from sample 0; empty when the module does not load.
Render RenderOurs(const std::vector<uint8_t>& bytes, size_t frames);
// One tick per frame call, with linear interpolation, full stereo, no DSP
// and FT2 mode, until the song loops or `max_ticks` ticks; empty when
// libxmp cannot load the module.
Render RenderLibxmp(const std::vector<uint8_t>& bytes, size_t max_ticks);
bool LibxmpLoads(const std::vector<uint8_t>& bytes);
