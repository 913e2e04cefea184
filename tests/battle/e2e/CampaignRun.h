// Shared by the sample campaign's end-to-end runs of KRMAP.vkx: the
// hand-over file as the front end writes it, the runs of the program (see
// BattleRun.h), and what the captured frames show (brightness,
// the HUD's white texts with their dark shadow); and the fixture of the
// runs in-process (InProcessCampaign.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BattleRun.h"
#include "InProcessCampaign.h"
#include "SampleBattle.h"
#include "support/FramePixels.h"
#include "support/ProgramRun.h"

namespace campaign_run {

using test_support::CapturedFrame;
using test_support::LinkedGameFolder;
using test_support::ProgramRunOptions;
using test_support::ProgramRunResult;

using battle_run::FrameBytes;
using battle_run::kScripts;
using battle_run::RunBattle;

// The hand-over file as the front end writes it before a battle.
inline std::string HandOver(int mission, int score, int outcome) {
    return std::to_string(mission) + "\r\n" + std::to_string(score) + "\r\n" + std::to_string(outcome);
}

inline bool Dark(uint32_t c) { return test_support::AllBelow(c, 0x50); }
inline bool White(uint32_t c) { return test_support::AllAbove(c, 0xE8); }

// The texts are white with a dark shadow below and to the right: white
// pixels with a dark one close below them, in a rectangle (pixels of a
// 640 x 480 frame). Neither the fog's white nor the night's dark alone
// gives any.
inline int TextPixels(const CapturedFrame& frame, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    // Two rows and columns short of the frame's edges, for the shadow's.
    const int right = std::min(int(x1), int(frame.width) - 2), bottom = std::min(int(y1), int(frame.height) - 2);
    return test_support::CountPlaces(frame, int(x0), int(y0), right, bottom, [&](uint32_t x, uint32_t y) {
        if (!White(frame.At(x, y))) return false;
        return Dark(frame.At(x + 1, y + 1)) || Dark(frame.At(x + 2, y + 2)) || Dark(frame.At(x, y + 2));
    });
}

// The mean of every channel of every pixel: 0 for a black frame.
inline double Brightness(const CapturedFrame& frame) {
    double sum = 0.0;
    for (uint8_t v : frame.rgb) sum += v;
    return frame.rgb.empty() ? 0.0 : sum / double(frame.rgb.size());
}

// Where the frame's texts stand (pixels at 640 x 480).
struct TextBox {
    uint32_t x0, y0, x1, y1;
};
constexpr TextBox kObjectiveCounter{157, 17, 260, 36};
constexpr TextBox kAccomplished{240, 211, 430, 231};
constexpr TextBox kFailed{265, 211, 400, 231};
constexpr TextBox kBesideTheMiddle{20, 211, 200, 231};

inline int TextIn(const CapturedFrame& frame, const TextBox& box) {
    return TextPixels(frame, box.x0, box.y0, box.x1, box.y1);
}

using sample_battle::InProcessCampaign;

}  // namespace campaign_run
