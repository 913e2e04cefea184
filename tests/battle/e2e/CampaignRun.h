// Shared by the sample campaign's end-to-end runs of KRMAP.vkx: the
// hand-over file as the front end writes it, the runs of the program (see
// BattleRun.h), and what the captured frames show (brightness,
// the HUD's white texts with their dark shadow); and the fixture of the
// runs in-process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "BattleRun.h"
#include "SampleBattle.h"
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

inline bool Dark(uint32_t c) { return (c >> 16) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50; }
inline bool White(uint32_t c) { return (c >> 16) > 0xE8 && ((c >> 8) & 0xFF) > 0xE8 && (c & 0xFF) > 0xE8; }

// The texts are white with a dark shadow below and to the right: white
// pixels with a dark one close below them, in a rectangle (pixels of a
// 640 x 480 frame). Neither the fog's white nor the night's dark alone
// gives any.
inline int TextPixels(const CapturedFrame& frame, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    int count = 0;
    for (uint32_t y = y0; y < y1 && y + 2 < frame.height; ++y) {
        for (uint32_t x = x0; x < x1 && x + 2 < frame.width; ++x) {
            if (!White(frame.At(x, y))) continue;
            if (Dark(frame.At(x + 1, y + 1)) || Dark(frame.At(x + 2, y + 2)) || Dark(frame.At(x, y + 2))) ++count;
        }
    }
    return count;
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

// Missions run in-process, without drawing: the test runs in a folder of
// links of its own with the definitions and the type models loaded, and
// leaves it with the mission ended and the models freed, however it ends.
class InProcessCampaign : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        start_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_.Game().c_str()), 0);
        sample_battle::LoadDefinitions();
        sample_battle::LoadTypeModels();
    }
    void TearDown() override {
        sample_battle::EndMission();
        sample_battle::FreeModels();
        if (start_) {
            EXPECT_EQ(chdir(start_), 0);
            free(start_);
        }
    }

private:
    LinkedGameFolder folder_;
    char* start_ = nullptr;
};

}  // namespace campaign_run
