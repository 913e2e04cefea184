// What the gunner sees of a shell that lands close ahead: mission 1 played
// by KRMAP.vkx headless with the fixed 50 ms frame, the gun lowered so that
// the shot lands on the road 30 to 50 m ahead, three times on the same
// input: as built, with every particle system drawn at alpha and colour 0,
// and with only the ground impact's systems so drawn. The second run is the
// battlefield without effects (the engines' exhaust and the muzzle's smoke
// left out too); the first frame where the first and third runs differ is
// the impact's. A blend lies between its colours, so smoke
// never tints the grey and green it is drawn over magenta, nor darkens a
// pixel past the darkest of its colours; and the cloud is thin and short
// enough that the gunner sees his target again soon after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CampaignRun.h"
#include "EffectFrames.h"
#include "EffectTextures.h"

namespace {

using namespace campaign_run;
using effect_frames::FindCrosshair;
using effect_frames::SeenShareAbout;
using effect_frames::WithSystemsDrawnAtZero;

constexpr int kFrameMs = 50;
// The frames captured: from before the shot (about frame 80) to past the
// life of the impact's smoke.
constexpr uint32_t kFirstFrame = 76, kLastFrame = 170;
constexpr uint32_t kOneAndAHalfSeconds = 1500 / kFrameMs;
// Red and blue both above green by this much is magenta to the eye.
constexpr int kMagentaMargin = 40;
constexpr double kSeenShare = 0.7;
// How much darker (the sum of the channels) a pixel may turn by rounding.
constexpr int kDarkeningTolerance = 12;
// At least this much of the box hidden shows the cloud stood there.
constexpr double kCloudShown = 0.97;

bool Magenta(uint32_t c) {
    const int green = test_support::Green(c);
    return test_support::Red(c) - green > kMagentaMargin && test_support::Blue(c) - green > kMagentaMargin;
}

// The pixels that are magenta in the frame and not in the same frame drawn
// without effects.
int MagentaFromEffects(const CapturedFrame& frame, const CapturedFrame& clear) {
    return test_support::CountPlaces(frame, 0, 0, int(frame.width), int(frame.height), [&](uint32_t x, uint32_t y) {
        return Magenta(frame.At(x, y)) && !Magenta(clear.At(x, y));
    });
}

// The darkest colour an effect can give a pixel, as the sum of its channels:
// that of the darkest texel (not fully transparent) of the sample effect
// textures, less what 16-bit textures and targets round away.
int DarkestEffectColour() {
    constexpr int kRounding = 30;
    int darkest = 3 * 255;
    for (const effect_textures::EffectTexture& texture : effect_textures::EffectTextures()) {
        const std::vector<uint8_t>& p = texture.picture.pixels;
        for (size_t i = 0; i + 3 < p.size(); i += 4) {
            if (p[i] > 0) darkest = std::min(darkest, p[i + 1] + p[i + 2] + p[i + 3]);
        }
    }
    return darkest - kRounding;
}

// The pixels that effects made darker than any effect is: a blend lies
// between the scene and the effect's colour, so smoke over a light road is
// never black. `first` says the first of them.
int DarkenedPastTheEffects(const CapturedFrame& frame, const CapturedFrame& clear, int darkest, std::string* first) {
    return test_support::CountPlaces(frame, 0, 0, int(frame.width), int(frame.height), [&](uint32_t x, uint32_t y) {
        const int seen = test_support::Brightness(frame.At(x, y));
        if (seen >= darkest || seen + kDarkeningTolerance >= test_support::Brightness(clear.At(x, y))) return false;
        if (first->empty()) {
            char text[96];
            std::snprintf(text, sizeof text, "(%u, %u): %06X, without effects %06X", x, y, frame.At(x, y),
                          clear.At(x, y));
            *first = text;
        }
        return true;
    });
}

struct Runs {
    ProgramRunResult built, withoutEffects, withoutImpact;
};

// A folder whose definitions draw the systems the test picks at 0.
void DrawAtZero(LinkedGameFolder& folder, bool (*picked)(const std::string&)) {
    ASSERT_TRUE(folder.MakeRealFolder("miscelanea"));
    const std::optional<std::string> definitions = folder.ReadFile("miscelanea/gfx.kfg");
    ASSERT_TRUE(definitions);
    const std::optional<std::string> changed = WithSystemsDrawnAtZero(*definitions, picked);
    ASSERT_TRUE(changed) << "gfx.kfg has a class of a shape this test cannot read";
    ASSERT_TRUE(folder.WriteFile("miscelanea/gfx.kfg", *changed));
}

ProgramRunResult RunTheShot(const LinkedGameFolder& folder) {
    EXPECT_TRUE(folder.WriteFile("leveldata.txt", HandOver(1, 3000, 3)));
    EXPECT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const std::string frames = std::to_string(kFirstFrame) + "-" + std::to_string(kLastFrame);
    ProgramRunResult run = RunBattle(folder, "close_impact_quit.txt", frames, kFrameMs);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    return run;
}

bool EverySystem(const std::string&) { return true; }
// The systems of a shell's impact on the ground, whatever the shell.
bool GroundImpactSystem(const std::string& name) { return name.rfind("Impacto_tierra", 0) == 0; }

// The first captured frame where the two runs differ; 0 when none does.
uint32_t FirstDifference(const ProgramRunResult& a, const ProgramRunResult& b) {
    for (uint32_t n = kFirstFrame; n <= kLastFrame; ++n) {
        const CapturedFrame x = a.Frame(n), y = b.Frame(n);
        if (!x.Ok() || !y.Ok()) return 0;
        if (test_support::CountDiffering(x, y) > 0) return n;
    }
    return 0;
}

TEST(ImpactSmokeFrame, ACloseImpactsCloudIsNeverMagentaAndClearsTheCrosshairSoon) {
    LinkedGameFolder built, withoutEffects, withoutImpact;
    DrawAtZero(withoutEffects, EverySystem);
    DrawAtZero(withoutImpact, GroundImpactSystem);
    if (HasFatalFailure()) return;
    Runs runs{RunTheShot(built), RunTheShot(withoutEffects), RunTheShot(withoutImpact)};

    const uint32_t impact = FirstDifference(runs.built, runs.withoutImpact);
    ASSERT_GT(impact, kFirstFrame) << "the runs differ before the impact, or there was no impact on the ground";
    ASSERT_LE(impact + kOneAndAHalfSeconds, kLastFrame);

    const int darkest = DarkestEffectColour();
    for (uint32_t n = impact; n <= kLastFrame; ++n) {
        const CapturedFrame frame = runs.built.Frame(n), clear = runs.withoutEffects.Frame(n);
        ASSERT_TRUE(frame.Ok() && clear.Ok()) << "frame " << n;
        EXPECT_EQ(MagentaFromEffects(frame, clear), 0) << "frame " << n << ", " << n - impact << " after the impact";
        std::string first;
        EXPECT_EQ(DarkenedPastTheEffects(frame, clear, darkest, &first), 0)
            << "frame " << n << ", " << n - impact << " after the impact, first at " << first;
    }

    const CapturedFrame clear = runs.withoutEffects.Frame(impact + kOneAndAHalfSeconds);
    const std::optional<test_support::PixelSpot> crosshair = FindCrosshair(clear);
    ASSERT_TRUE(crosshair) << "no crosshair in the frame";
    // The cloud stood about the crosshair in the first second: the shot
    // landed where the gunner looks, so what follows measures what it hid.
    double least = 1.0;
    for (uint32_t n = impact; n <= impact + 2 * kOneAndAHalfSeconds / 3; ++n) {
        least = std::min(least, SeenShareAbout(runs.built.Frame(n), runs.withoutEffects.Frame(n), *crosshair));
    }
    EXPECT_LT(least, kCloudShown) << "the impact's cloud is not about the crosshair";
    const double share = SeenShareAbout(runs.built.Frame(impact + kOneAndAHalfSeconds), clear, *crosshair);
    std::printf("impact at frame %u; 1.5 s later %.3f of the box about the crosshair seen\n", impact, share);
    EXPECT_GE(share, kSeenShare);
}

}  // namespace
