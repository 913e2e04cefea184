// Mission 3, "The crossroads": its infantry in-process (the soldiers walk
// their paths, the German half-track takes its section aboard and sets it
// down, grenades are thrown at the player's tank) while the drive of the
// winning script wins it; then the real program won by that script.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "CampaignRun.h"
#include "support/TextReadability.h"
#include "SampleBattle.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

using namespace campaign_run;
using CrossroadsInProcess = InProcessCampaign;

constexpr uint32_t kCrossroads = 3;
// The placed soldiers, and the half-track's section.
constexpr uint32_t kPlacedSoldiers = 5;
constexpr uint32_t kSection = 6;
constexpr int32_t kReadyingGrenade = 2;
constexpr int32_t kThrown = 3;
// The escort, a half-track 1200 behind the player's start; the first
// objective group (the village's edge) and its failure text.
constexpr int32_t kEscort = 2;
constexpr uint32_t kVillageFailure = kObjectiveFailureFirst + 0;

// In-process, as the script drives: Up held from the first frame.
TEST_F(CrossroadsInProcess, ItsInfantryWalksRidesAndThrowsGrenadesWhileTheDriveWinsIt) {
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(kCrossroads, &error)) << error;
    ASSERT_EQ(TheLevelSoldiers.count, kPlacedSoldiers);
    std::vector<Vector3> placedAt;
    for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) placedAt.push_back(s->position);

    sample_battle::DriveKeys keys;
    keys.forward = true;
    int setDownFrame = -1, wonFrame = -1;
    bool grenade = false;
    uint32_t mostWalked = 0;
    for (int frame = 1; frame <= 400 && wonFrame < 0; ++frame) {
        sample_battle::RunSimulationFrame(50, keys);
        if (setDownFrame < 0 && TheLevelSoldiers.count == kPlacedSoldiers + kSection) setDownFrame = frame;
        uint32_t walked = 0;
        size_t i = 0;
        for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) {
            grenade = grenade || s->state == kReadyingGrenade || s->state == kThrown;
            // The placed soldiers stay at the list's tail, in their order.
            if (TheLevelSoldiers.count - i <= kPlacedSoldiers) {
                const Vector3& from = placedAt[kPlacedSoldiers - (TheLevelSoldiers.count - i)];
                if (std::hypot(s->position.x - from.x, s->position.z - from.z) > 200.0f) ++walked;
            }
            ++i;
        }
        mostWalked = std::max(mostWalked, walked);
        if (TheMissionState.outcome == OutcomeAccomplished) wonFrame = frame;
    }
    // Three of them walk their paths (the sentries stand); the section is
    // set down before the tank is through; someone threw a grenade.
    EXPECT_EQ(mostWalked, 3u);
    EXPECT_GT(setDownFrame, 0);
    EXPECT_LT(setDownFrame, wonFrame);
    EXPECT_TRUE(grenade);
    // Won by driving alone, well inside 30 s.
    EXPECT_GT(wonFrame, 0);
    EXPECT_LT(wonFrame, 20 * 20);
    EXPECT_EQ(TheMissionState.score, 4000u);
}

// The program won by the script: the mission's 4000 points on top of the
// score handed over, the next mission handed over, the exit code of a won
// mission. Frame 240 is in the village (the counter at 2 of 3), frame 320
// in the success countdown that the typed blank ends at frame 340.
TEST(CrossroadsEndToEnd, TheCrossroadsAreWonByDrivingThroughTheVillage) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(3, 1000, 3)));
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const ProgramRunResult run = RunBattle(folder, "win_mission3.txt", "240,320");
    ASSERT_TRUE(run.started && run.ended);
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), HandOver(4, 5000, 3));
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame village = run.Frame(240), won = run.Frame(320);
    ASSERT_TRUE(village.Ok() && won.Ok());
    EXPECT_EQ(village.width, 640u);
    EXPECT_GT(Brightness(village), 40.0);
    // The HUD's objective counter, and "MISSION ACCOMPLISHED" only once won.
    EXPECT_GT(TextIn(village, kObjectiveCounter), 15);
    EXPECT_LT(TextIn(village, kAccomplished), 5);
    EXPECT_GT(TextIn(won, kAccomplished), 40);
}

// In-process, as the script lose_mission3_escort_quit.txt plays it: the
// tank stands at its start, its turret turned onto the escort behind it and
// the gun lowered a little, and fires whenever loaded from 8.5 s. The
// half-track burns before the village's edge is reached; the mission fails
// in its first group, and the text it queues is that group's failure,
// which names the half-track.
TEST_F(CrossroadsInProcess, ShootingTheEscortBeforeTheVillageFailsNamingTheHalfTrack) {
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(kCrossroads, &error)) << error;
    ASSERT_NE(TheObjectWorld->FindVehicleEntry(kEscort), nullptr);
    sample_battle::DriveKeys keys;
    keys.aim = true;
    keys.aimYaw = 3.06f;
    keys.aimPitch = -0.05f;
    int failedFrame = -1;
    for (int frame = 1; frame <= 20 * 20 && failedFrame < 0; ++frame) {
        keys.fire = frame * 50 >= 8500;
        sample_battle::RunSimulationFrame(50, keys);
        if (TheMissionState.outcome == OutcomeFailed) failedFrame = frame;
    }
    ASSERT_GT(failedFrame, 0) << "never failed";
    const VehicleEntry* escort = TheObjectWorld->FindVehicleEntry(kEscort);
    EXPECT_TRUE(escort == nullptr || escort->vehicle->state == kVehicleWreckState);
    EXPECT_EQ(sample_battle::Player()->state == kVehicleWreckState, false);
    EXPECT_EQ(TheMissionState.currentGroup, 0);
    ASSERT_EQ(sample_battle::QueuedTextRecords(), std::vector<uint32_t>{kVillageFailure});
    const char* text = TheMissionTexts->records[kVillageFailure].text;
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("half-track"), std::string::npos) << text;
}

// The words of a record's text, its markup left out.
int WordsOf(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            i = text.find('}', i);
            if (i == std::string::npos) break;
            continue;
        }
        plain += text[i];
    }
    std::istringstream in(plain);
    std::string word;
    int count = 0;
    while (in >> word) ++count;
    return count;
}

// The script's run at frame 300 with the font's letters as a white and as
// a black ink mask (support/TextReadability.h): where the two frames differ
// lie the letters' own pixels, whatever the ground behind them.
constexpr uint32_t kFailedFrame = 300;
constexpr const char* kGameFont = "miscelanea/fuente con sombra.TGA";
constexpr uint32_t kFontCellHeight = 22;

bool MaskedRun(test_support::LetterVariant variant, CapturedFrame* frame, std::string* error) {
    LinkedGameFolder folder({"leveldata.txt", "conf.ini"});
    if (!folder.Ok() || !folder.MakeRealFolder("miscelanea") ||
        !test_support::WriteLetterVariant(folder, kGameFont, variant, kFontCellHeight) ||
        !folder.WriteFile("leveldata.txt", HandOver(3, 1000, 3)) ||
        !folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n")) {
        *error = "can't make the folder";
        return false;
    }
    ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.frame_ms = 50;
    options.input_script = kScripts + "/lose_mission3_escort_quit.txt";
    options.timeout_ms = 400000;
    std::map<uint32_t, CapturedFrame> frames;
    if (!test_support::CaptureReadingFrames(folder, options, {kFailedFrame}, 640, 480, &frames, error)) return false;
    *frame = std::move(frames[kFailedFrame]);
    return true;
}

// The words of a line of letters read from the two masks: runs of columns
// that hold a letter pixel, apart where at least kWordGap columns hold none
// (the letters of a word stand closer).
constexpr int kWordGap = 4;
int WordsOnLine(const CapturedFrame& white, const CapturedFrame& black, const TextBox& line, std::string* profile) {
    int words = 0, empty = kWordGap;
    for (uint32_t x = line.x0; x < line.x1; ++x) {
        bool ink = false;
        for (uint32_t y = line.y0; y < line.y1 && !ink; ++y)
            ink = test_support::Brightness(white.At(x, y)) - test_support::Brightness(black.At(x, y)) >=
                  test_support::kLeastInkDifference;
        *profile += ink ? '#' : '.';
        if (ink && empty >= kWordGap) ++words;
        empty = ink ? 0 : empty + 1;
    }
    return words;
}

// The program played by the same script: at frame 200 the turret looks
// back at the escort and nothing has failed; at frame 300 the half-track
// has burnt, "MISSION FAILED" shows, and above it a line of as many words
// as the first group's failure text, which names the half-track (the other
// groups' failures have more); the menu's quit leaves the mission failed
// with the score it started with.
TEST(CrossroadsEndToEnd, ShootingTheEscortBeforeTheVillageFailsTheMission) {
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", HandOver(3, 1000, 3)));
    ASSERT_TRUE(folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
    const ProgramRunResult run = RunBattle(folder, "lose_mission3_escort_quit.txt", "200,300");
    ASSERT_TRUE(run.started && run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), HandOver(3, 1000, 1));
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame before = run.Frame(200), failed = run.Frame(kFailedFrame);
    ASSERT_TRUE(before.Ok() && failed.Ok());
    EXPECT_LT(TextIn(before, kFailed), 5);
    EXPECT_GT(TextIn(failed, kFailed), 40);
    // The queued message's first line, in the sample missions' message box.
    constexpr TextBox kMessageLine{128, 168, 512, 196};
    EXPECT_LT(TextIn(before, kMessageLine), 5);
    EXPECT_GT(TextIn(failed, kMessageLine), 40);

    const MissionTextSet texts((folder.Game() + "/data/nivel03-mission.txt").c_str(), nullptr, nullptr);
    const char* text = texts.records[kVillageFailure].text;
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("half-track"), std::string::npos) << text;
    for (uint32_t later : {kVillageFailure + 1, kVillageFailure + 2}) {
        ASSERT_NE(texts.records[later].text, nullptr);
        ASSERT_GT(WordsOf(texts.records[later].text), WordsOf(text));
    }
    CapturedFrame white, black;
    std::string error;
    ASSERT_TRUE(MaskedRun(test_support::LetterVariant::WhiteInk, &white, &error)) << error;
    ASSERT_TRUE(MaskedRun(test_support::LetterVariant::BlackInk, &black, &error)) << error;
    std::string profile;
    EXPECT_EQ(WordsOnLine(white, black, kMessageLine, &profile), WordsOf(text)) << profile << "\n" << text;
}

}  // namespace
