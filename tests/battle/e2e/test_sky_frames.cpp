// The sky of every sample mission as KRMAP.vkx draws it headless at the
// fixed 100 ms frame: the first frame of play and a frame from the far end
// of the mission's road (after a drive down it with Up held), each drawn on
// both transform paths ("HWTnL" 0 and 1 in conf.ini) and with two clear
// colours (KORVALE_CLEAR_COLOR white and magenta), on the same input.
//   - Either path draws the same picture: the two frames differ by at most
//     2 of 255 on the mean.
//   - The clear colour shows nowhere: the frames cleared to white and to
//     magenta are the same to the byte, so the sky covers every pixel the
//     ground leaves.
//   - The night mission's sky above the horizon is dark.
// Each run's folder is kept under sky_runs/ of the test's build folder, with
// its frames, so that a failing case can be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

#include "CampaignRun.h"

namespace {

using namespace campaign_run;

constexpr int kFrameMs = 100;
// The doors of the loading screen have opened by this frame (2.8 s; the
// click is at 0.7 s).
constexpr uint32_t kFirstViewFrame = 28;
constexpr int kDriveStartMs = 3000;
constexpr double kMostMeanDifference = 2.0;
constexpr double kDarkestNightSky = 0.25;

// A mission and how long Up is held to drive from its start to the far end
// of its road (its winning drive, or up to the mine of mission 5's road).
struct SkyMission {
    int mission;
    int drive_ms;
};
const SkyMission kMissions[] = {{1, 8000}, {2, 8000}, {3, 14000}, {4, 7000}, {5, 7000}};

void PrintTo(const SkyMission& m, std::ostream* out) { *out << "mission " << m.mission; }

uint32_t FarEndFrame(const SkyMission& m) { return uint32_t((kDriveStartMs + m.drive_ms) / kFrameMs); }

// Into the battle, the drive, then the menu's quit; at 100 ms a frame every
// key and click is held for two frames or more.
std::string DriveScript(const SkyMission& m) {
    const int end = kDriveStartMs + m.drive_ms + 1000;
    return "400 move 340 465\n700 click left 200\n" + std::to_string(kDriveStartMs) + " press UP " +
           std::to_string(m.drive_ms) + "\n" + std::to_string(end) + " press ESCAPE 300\n" +
           std::to_string(end + 600) + " press DOWN 200\n" + std::to_string(end + 1000) + " press DOWN 200\n" +
           std::to_string(end + 1400) + " press DOWN 200\n" + std::to_string(end + 1800) + " press RETURN 200\n";
}

struct SkyRun {
    CapturedFrame first;
    CapturedFrame far_end;
};

// One run of the mission on a transform path with a clear colour (RRGGBB).
SkyRun RunMission(const SkyMission& m, int hardware_tnl, const char* clear_colour) {
    const std::string name = "m" + std::to_string(m.mission) + "-tnl" + std::to_string(hardware_tnl) + "-" +
                             clear_colour;
    LinkedGameFolder folder(LinkedGameFolder::KeptAt{std::string(KORVALE_E2E_RUNS) + "/sky_runs/" + name}, {});
    SkyRun run;
    EXPECT_TRUE(folder.Ok() && folder.WriteFile("leveldata.txt", HandOver(m.mission, 0, 0)) &&
                folder.WriteFile("conf.ini", "[KQ]\r\nHWTnL=" + std::to_string(hardware_tnl) + "\r\n") &&
                folder.WriteFile("sky_drive.txt", DriveScript(m)));
    ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = kFrameMs;
    options.input_script = "sky_drive.txt";
    options.capture_frames = std::to_string(kFirstViewFrame) + "," + std::to_string(FarEndFrame(m));
    options.environment = {std::string("KORVALE_CLEAR_COLOR=") + clear_colour};
    options.timeout_ms = 280000;
    const ProgramRunResult result = RunProgram(folder, options);
    EXPECT_TRUE(result.started && result.ended) << name << ": " << result.error_output;
    EXPECT_FALSE(result.sanitizer_report) << name << ": " << result.error_output;
    run.first = result.Frame(kFirstViewFrame);
    run.far_end = result.Frame(FarEndFrame(m));
    EXPECT_TRUE(run.first.Ok() && run.far_end.Ok()) << name << ": frames missing";
    return run;
}

// The mean of |a - b| over every channel of every pixel.
double MeanDifference(const CapturedFrame& a, const CapturedFrame& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// The luma of the stored 8-bit values (Rec. 709 weights), 0 black, 1 white:
// 0.25 is a quarter of the way from black to white as the eye sees it.
double MeanLuma(const CapturedFrame& frame, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    double sum = 0.0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t c = frame.At(x, y);
            sum += (0.2126 * test_support::Red(c) + 0.7152 * test_support::Green(c) + 0.0722 * test_support::Blue(c)) /
                   255.0;
        }
    }
    return sum / double((x1 - x0) * (y1 - y0));
}

class SkyFrames : public testing::TestWithParam<SkyMission> {};

TEST_P(SkyFrames, EitherPathDrawsTheSameSkyAndItCoversTheView) {
    const SkyMission& m = GetParam();
    std::map<int, SkyRun> white, magenta;
    for (int tnl : {1, 0}) {
        white[tnl] = RunMission(m, tnl, "ffffff");
        magenta[tnl] = RunMission(m, tnl, "ff00ff");
    }
    const struct {
        const char* which;
        CapturedFrame SkyRun::*frame;
    } frames[] = {{"the first frame", &SkyRun::first}, {"the far end of the road", &SkyRun::far_end}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.which);
        EXPECT_LE(MeanDifference(white[1].*f.frame, white[0].*f.frame), kMostMeanDifference);
        for (int tnl : {1, 0}) {
            const CapturedFrame& a = white[tnl].*f.frame;
            const CapturedFrame& b = magenta[tnl].*f.frame;
            ASSERT_EQ(a.rgb.size(), b.rgb.size());
            EXPECT_EQ(test_support::CountDiffering(a, b), 0) << "HWTnL=" << tnl << ": pixels where the clear colour shows";
        }
    }
    if (m.mission != 4) return;
    // The night run: the sky from under the HUD's top line down to well
    // above the horizon (the view is level at the start and orbits the tank
    // level at the end), clear of the HUD's ring.
    for (int tnl : {1, 0}) {
        for (const auto& f : frames) {
            SCOPED_TRACE(f.which);
            EXPECT_LT(MeanLuma(white[tnl].*f.frame, 130, 70, 640, 170), kDarkestNightSky) << "HWTnL=" << tnl;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMission, SkyFrames, testing::ValuesIn(kMissions),
                         [](const testing::TestParamInfo<SkyMission>& info) {
                             return "Mission" + std::to_string(info.param.mission);
                         });

}  // namespace
