// The platform's own display settings, read from the environment when the
// DirectDraw object is made: KORVALE_FULLSCREEN, KORVALE_NO_TNL,
// KORVALE_CLEAR_COLOR and frame capture (KORVALE_CAPTURE_FRAMES,
// KORVALE_CAPTURE_DIR). A bad value is reported on standard error and never
// stops the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d.h"

namespace platform_internal {

// "1" is on; unset and "0" are off; anything else is reported and off.
bool ReadSwitchSetting(const char* name);

// KORVALE_CLEAR_COLOR: six hexadecimal digits RRGGBB give the colour every
// clear of a render target uses instead of the program's own, so that a
// test can see where a frame leaves its clear colour showing. Unset, or
// anything else (which is reported), leaves the program's colour: false.
bool ReadClearColourSetting(D3DCOLOR* colour);

struct FrameRange {
    uint32_t first;
    uint32_t last;
};

// "3", "1,10,20-25": frame numbers and ranges, all at least 1, ranges not
// backwards. False for anything else, with the list left empty.
bool ParseFrameList(const char* text, std::vector<FrameRange>* ranges);

struct CaptureSettings {
    std::vector<FrameRange> frames;  // empty: nothing is captured
    std::string folder;
    std::string program;  // the executable's file name
    int child = 0;  // the launcher's child number, 0 for a program run alone

    bool Wants(uint64_t frame) const;
    // "<folder>/<program>-<frame as 6 digits>.tga"; a child of the launcher
    // puts its number first ("<folder>/03-<program>-...") so that the runs
    // of one program keep their frames apart and sort in the order they ran.
    std::string FileName(uint64_t frame) const;
};

CaptureSettings ReadCaptureSettings();

}  // namespace platform_internal
