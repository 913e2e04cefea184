// What the gunner sees half a second after a cannon shot: mission 1 played
// by KRMAP.vkx headless with the fixed 50 ms frame, once as built and once
// with the muzzle's fire and smoke left out, on the same input. The copy
// leaves them out by drawing them at alpha and colour 0: every particle is
// still born, so the random draws and the rest of the battle stay the same,
// and the two runs' frames are the same until the shot. Half a second after
// the shot's first frame most of the box around the crosshair must show
// the battlefield as it is without the smoke.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "CampaignRun.h"
#include "EffectFrames.h"

namespace {

using namespace campaign_run;

constexpr int kFrameMs = 50;
constexpr uint32_t kHalfASecond = 500 / kFrameMs;
// The frames captured: from before the shot (about frame 60) to past the
// half second after it.
constexpr uint32_t kFirstFrame = 50, kLastFrame = 80;
// The share of the box about the crosshair that must be seen.
constexpr double kSeenShare = 0.7;

// The classes the muzzle's effects are drawn from: the fire ("Canon_Fuego")
// and the smoke ("Canon_Humo").
const char* const kMuzzleClasses[] = {"Canon_Fuego_1", "Canon_Fuego_2", "Canon_Humo_1", "Canon_Humo_2"};
constexpr const char* kDrawnAtZero = "\tinitial_alpha=0;\n\tfinal_alpha=0;\n\tcolor_inicial=[0,0,0];\n\tcolor_final=[0,0,0];\n";

// The class's text from "clase NAME{" to its "}" with its look keys
// dropped and zero ones added; none when the class is missing or holds a
// class of its own.
std::optional<std::string> DrawnAtZero(const std::string& definitions, const std::string& name) {
    const std::string head = "clase " + name + "{";
    const size_t start = definitions.find(head);
    if (start == std::string::npos) return std::nullopt;
    const size_t end = definitions.find('}', start);
    if (end == std::string::npos || definitions.find('{', start + head.size()) < end) return std::nullopt;
    std::istringstream body(definitions.substr(start + head.size(), end - start - head.size()));
    std::string copy = "\n" + head + "\n";
    for (std::string line; std::getline(body, line);) {
        if (!line.empty() && !effect_frames::IsLookKey(line)) copy += line + "\n";
    }
    return copy + kDrawnAtZero + "}\n";
}

// The definitions with the muzzle's classes once more at their end: the
// game takes the last class of a name, and a clone the last one before it,
// so the copies replace the classes for the shot and nothing else changes.
std::optional<std::string> WithoutTheMuzzle(const std::string& definitions) {
    std::string changed = definitions;
    for (const char* name : kMuzzleClasses) {
        const std::optional<std::string> copy = DrawnAtZero(definitions, name);
        if (!copy) return std::nullopt;
        changed += *copy;
    }
    return changed;
}

ProgramRunResult RunTheShot(const LinkedGameFolder& folder, const std::string& script) {
    EXPECT_TRUE(folder.WriteFile("leveldata.txt", HandOver(1, 3000, 3)));
    EXPECT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const std::string frames = std::to_string(kFirstFrame) + "-" + std::to_string(kLastFrame);
    ProgramRunResult run = RunBattle(folder, script, frames, kFrameMs);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    return run;
}

struct View {
    const char* name;
    const char* script;
};
const View kViews[] = {
    {"the gun view", "shot_gun_view_quit.txt"},
    {"the turret view", "shot_turret_view_quit.txt"},
};

TEST(MuzzleSmokeFrame, HalfASecondAfterAShotTheGunnerSeesPastTheSmoke) {
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        LinkedGameFolder built;
        LinkedGameFolder without;
        ASSERT_TRUE(without.MakeRealFolder("miscelanea"));
        const std::optional<std::string> definitions = without.ReadFile("miscelanea/gfx.kfg");
        ASSERT_TRUE(definitions);
        const std::optional<std::string> changed = WithoutTheMuzzle(*definitions);
        ASSERT_TRUE(changed) << "a muzzle class is missing from gfx.kfg";
        ASSERT_TRUE(without.WriteFile("miscelanea/gfx.kfg", *changed));
        const ProgramRunResult withSmoke = RunTheShot(built, view.script);
        const ProgramRunResult withoutSmoke = RunTheShot(without, view.script);

        // The shot's first frame: the first where the runs differ.
        uint32_t shot = 0;
        for (uint32_t n = kFirstFrame; n <= kLastFrame && shot == 0; ++n) {
            const CapturedFrame a = withSmoke.Frame(n), b = withoutSmoke.Frame(n);
            ASSERT_TRUE(a.Ok() && b.Ok()) << "frame " << n;
            if (test_support::CountDiffering(a, b) > 0) shot = n;
        }
        ASSERT_GT(shot, kFirstFrame) << "the runs differ before the shot, or there was no shot";
        ASSERT_LE(shot + kHalfASecond, kLastFrame);

        const CapturedFrame seen = withSmoke.Frame(shot + kHalfASecond);
        const CapturedFrame clear = withoutSmoke.Frame(shot + kHalfASecond);
        const std::optional<test_support::PixelSpot> crosshair = effect_frames::FindCrosshair(clear);
        ASSERT_TRUE(crosshair) << "no crosshair in the frame";
        const double share = effect_frames::SeenShareAbout(seen, clear, *crosshair);
        std::printf("%s, frame %u: %.3f of the box about the crosshair seen\n", view.name, shot + kHalfASecond,
                    share);
        EXPECT_GE(share, kSeenShare);
    }
}

}  // namespace
