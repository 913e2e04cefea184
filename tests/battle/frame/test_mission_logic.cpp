// The mission's course over objectives given by tables: failure and its
// wait, success and its countdown, the texts, and the objective groups.
#include <gtest/gtest.h>

#include "battle/frame/frame_test_support.h"
#include "battle/mission/frame/MissionLogic.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/play/TypedKeys.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/simulation/common/MissionState.h"
#include "platform/dinput.h"

namespace {

using frame_test::RecordingSink;
using frame_test::TableObjectives;

// Drives RunMissionLogic frame by frame over a mission state, a table of objectives and a player's
// view set by hand, and reads the result from the state and a recording sink. A test fills the
// objective tables first, then calls Start, which derives the group count from them, and then
// Frame as often as it needs. Frame empties the sink's record of the last frame before it runs, so
// the texts, music and queued records checked afterwards belong to the latest frame alone. The
// space key acts on the state between frames, and the next Frame shows its effect.
class MissionLogic : public ::testing::Test {
protected:
    // Tests with several cases call this again between them, to start each case from a fresh
    // state, fresh tables and a fresh player. It leaves sink_ as it is.
    void SetUp() override {
        ResetBattleState();
        state_ = MissionState{};
        objectives_ = TableObjectives{};
        player_ = PlayerView{true, false, 200.0f};
        state_.missionNumber = 1;
        // A limit of -1 means that the mission has no time limit; 0 means that the time has run
        // out.
        state_.timeLimit = -1;
        // In milliseconds, like the dt of Frame: at the default 50 a frame, 200 frames bring it to
        // exactly 0.
        state_.endCountdown = 10000;
    }
    void TearDown() override { ResetBattleState(); }

    // The groups are counted from the tables as they stand, so objectives_ has to be filled before
    // this call.
    void Start() { objectives_.StartGroups(state_); }
    void Frame(int32_t dt = 50) {
        sink_.ClearFrame();
        RunMissionLogic(state_, objectives_, player_, dt, sink_);
    }
    // Whether the key has an effect depends on endCountdown at the moment of the call, so its
    // place between the frames matters.
    void PressSpace() {
        FrameInput input;
        HandleTypedKey(state_, nullptr, input, ' ');
    }

    MissionState state_;
    TableObjectives objectives_;
    PlayerView player_{true, false, 200.0f};
    RecordingSink sink_;
};

TEST_F(MissionLogic, ALevelWithoutObjectivesIsWonInItsFirstFrameAndEndsTenSecondsLater) {
    state_.cameraMode = CameraVehicle6;
    state_.score = 1200;
    Start();
    // With no groups the current group, 0, has already reached the count, which is the condition
    // of success.
    ASSERT_EQ(state_.groupCount, 0);
    Frame();
    EXPECT_EQ(state_.outcome, OutcomeAccomplished);
    EXPECT_EQ(sink_.music, std::vector<uint32_t>{113});
    EXPECT_EQ(state_.paused, 1);
    EXPECT_EQ(state_.pauseLock, 1);
    EXPECT_EQ(state_.endReached, 1);
    EXPECT_EQ(state_.savedCameraMode, CameraVehicle6);
    EXPECT_TRUE(sink_.Drew("MISSION ACCOMPLISHED"));
    EXPECT_EQ(sink_.Find("MISSION ACCOMPLISHED")->x, 240.0f);
    EXPECT_EQ(sink_.Find("MISSION ACCOMPLISHED")->y, 211.0f);
    int frames = 1;
    // The bound of 1000 ends the loop if quit never comes. The jingle belongs to the first frame,
    // so the later ones must be silent.
    while (!state_.quit && frames < 1000) {
        Frame();
        ++frames;
        EXPECT_TRUE(sink_.music.empty());
    }
    // 10000 ms of 50 ms frames, and one more to go below 0.
    EXPECT_EQ(frames, 201);
    EXPECT_EQ(state_.accomplished, 1);
    EXPECT_EQ(state_.missionNumber, 2);
    EXPECT_EQ(state_.score, 1200u);
}

struct TimeCase {
    int32_t kind;
    int32_t timeLimit;
    bool fails;
};

TEST_F(MissionLogic, TheTimeRunningOutFailsAnAttackButNotADefence) {
    // Kinds 0 and 1 fail at a limit of 0. Kind 2, a Defend objective, does not, since its aim is
    // to hold out until then. A limit of 1 leaves time and -1 sets none, so neither fails.
    const TimeCase cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {0, 1, false}, {0, -1, false}, {1, -1, false}};
    for (const TimeCase& c : cases) {
        SetUp();
        objectives_ = TableObjectives{};
        objectives_.open = {{0, 2}};
        objectives_.kinds = {{0, c.kind}};
        Start();
        state_.timeLimit = c.timeLimit;
        Frame();
        EXPECT_EQ(state_.failed, c.fails ? 1 : 0) << c.kind << " " << c.timeLimit;
        EXPECT_EQ(state_.outcome, c.fails ? OutcomeFailed : OutcomeLeft) << c.kind << " " << c.timeLimit;
        EXPECT_EQ(sink_.queued, c.fails ? std::vector<uint32_t>{67} : std::vector<uint32_t>{});
    }
}

TEST_F(MissionLogic, ALostDefenceFailsWhicheverGroupIsCurrentWithThatGroupsText) {
    objectives_.open = {{0, 1}, {1, 1}, {2, 1}};
    Start();
    // Set by hand to show that the text follows the current group: the failure records start at
    // 67, so group 2 has 69.
    state_.currentGroup = 2;
    objectives_.failed = 1;
    state_.cameraMode = CameraVehicle3;
    Frame();
    EXPECT_EQ(sink_.queued, std::vector<uint32_t>{67 + 2});
    EXPECT_EQ(state_.failureQueued, 1);
    EXPECT_EQ(state_.outcome, OutcomeFailed);
    // A failure plays 111, where success plays 113.
    EXPECT_EQ(sink_.music, std::vector<uint32_t>{111});
    EXPECT_EQ(state_.savedCameraMode, CameraVehicle3);
    EXPECT_EQ(state_.paused, 1);
    EXPECT_EQ(state_.pauseLock, 1);
    const frame_test::TextCall* failed = sink_.Find("MISSION FAILED");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->kind, "print");
    EXPECT_EQ(failed->x, 265.0f);
    EXPECT_EQ(failed->y, 211.0f);
    EXPECT_TRUE(sink_.Drew("Press Space to try again"));
    // Queued once; the jingle once.
    Frame();
    EXPECT_TRUE(sink_.queued.empty());
    EXPECT_TRUE(sink_.music.empty());
    // The pause text is not for a failure.
    EXPECT_FALSE(sink_.Drew("GAME PAUSED"));
}

TEST_F(MissionLogic, AFailureWaitsJustBelowEightSecondsForSpace) {
    objectives_.open = {{0, 1}};
    Start();
    objectives_.failed = 1;
    // Space one second after the failure does nothing.
    for (int frame = 0; frame < 20; ++frame) Frame();
    // The frame of the failure counts too: 20 frames of 50 ms take 10000 down to 9000.
    EXPECT_EQ(state_.endCountdown, 9000);
    PressSpace();
    Frame();
    EXPECT_EQ(sink_.restarts, 0);
    // The countdown stands at 8950 here. Twenty of these frames bring it to 7950, the first value
    // below 8000, and there it holds for the other 80.
    for (int frame = 0; frame < 100; ++frame) Frame();
    EXPECT_EQ(state_.endCountdown, 7950);
    // At 2.1 s and later it restarts the level, and the failure is still
    // drawn in that frame.
    PressSpace();
    // Space takes the countdown below 0, and the restart itself follows in the next frame.
    EXPECT_EQ(state_.endCountdown, -1);
    Frame();
    EXPECT_EQ(sink_.restarts, 1);
    EXPECT_TRUE(sink_.Drew("MISSION FAILED"));
    EXPECT_EQ(state_.outcome, OutcomeFailed);
}

TEST_F(MissionLogic, SpaceEndsASuccessfulMissionAtOnceOnceBelowEightSeconds) {
    Start();
    Frame();
    // At 9950 the key comes too early, since it works only below 8000.
    PressSpace();
    Frame();
    EXPECT_EQ(state_.quit, 0);
    // Two frames have left 9900, and 40 more take off 2000. Unlike after a failure, the countdown
    // does not stop at 7950.
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_EQ(state_.endCountdown, 7900);
    PressSpace();
    Frame();
    EXPECT_EQ(state_.quit, 1);
    EXPECT_EQ(state_.missionNumber, 2);
}

TEST_F(MissionLogic, WithTheMenuOpenAfterAFailureTheTextsHideButTheCountdownRuns) {
    objectives_.open = {{0, 1}};
    Start();
    objectives_.failed = 1;
    state_.menuOpen = 1;
    Frame(100);
    Frame(100);
    EXPECT_FALSE(sink_.Drew("MISSION FAILED"));
    // Drew also finds a part of a text, so this stands for the whole line about trying again.
    EXPECT_FALSE(sink_.Drew("Press Space"));
    EXPECT_EQ(state_.endCountdown, 9800);
    // The other texts stay.
    EXPECT_TRUE(sink_.Drew("Objective 0/1"));
}

TEST_F(MissionLogic, ANegativeScoreShowsAsZeroAndStaysZero) {
    Start();
    // Read as a signed 32-bit number this is -256. The 0 is written back to the state and not just
    // drawn, so the unsigned score does not stay at 4294967040.
    state_.score = 0xFFFFFF00u;
    Frame();
    EXPECT_EQ(state_.score, 0u);
    const frame_test::TextCall* score = sink_.Find("SCORE:");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->text, "{\\setcolor ffffffff}SCORE:        0");
    EXPECT_EQ(score->kind, "box");
    EXPECT_EQ(score->x, 0.826f);
    EXPECT_TRUE(sink_.Drew("{\\setcolor ffffffff}MISSION: 1"));
}

TEST_F(MissionLogic, TheFuelWarningsStartBelowFifty) {
    struct Case {
        float fuel;
        const char* text;
    };
    // The cases stand on both sides of each edge: 50 is still enough, 49.9 and 0.01 are low, and 0
    // or less is out, so a negative amount counts as empty.
    const Case cases[] = {{50.0f, nullptr}, {49.9f, "Low Fuel!"}, {0.01f, "Low Fuel!"}, {0.0f, "Out of Fuel!"},
                          {-4.0f, "Out of Fuel!"}};
    for (const Case& c : cases) {
        player_.fuel = c.fuel;
        Frame();
        // Both warnings end in this word, so one search tells whether either was drawn.
        EXPECT_EQ(sink_.Drew("Fuel!"), c.text != nullptr) << c.fuel;
        if (c.text) {
            const frame_test::TextCall* warning = sink_.Find(c.text);
            ASSERT_NE(warning, nullptr) << c.fuel;
            EXPECT_EQ(warning->kind, "text");
            EXPECT_EQ(warning->x, 0.053f);
            EXPECT_EQ(warning->y, 0.238f);
        }
    }
    // Without a player's vehicle there is no fuel to warn of.
    player_ = PlayerView{};
    Frame();
    EXPECT_FALSE(sink_.Drew("Fuel!"));
}

TEST_F(MissionLogic, TheStatusTextsOfAGameInPlay) {
    objectives_.open = {{0, 1}, {1, 2}, {2, 1}};
    Start();
    state_.currentGroup = 1;
    state_.groupsCompleted = 1;
    state_.cameraMode = CameraMachineGun;
    Frame();
    // The text counts completed groups, one of three here, and not the objectives, of which four
    // are open.
    const frame_test::TextCall* objective = sink_.Find("Objective 1/3");
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->kind, "print");
    EXPECT_EQ(objective->x, 157.0f);
    EXPECT_EQ(objective->y, 17.0f);
    EXPECT_TRUE(sink_.Drew("4"));  // record 3 + 1
    // Drew would accept a 4 inside another text, so the loop asks for a call of kind record whose
    // whole text is 4.
    bool record = false;
    for (const frame_test::TextCall& call : sink_.texts) record |= call.kind == "record" && call.text == "4";
    EXPECT_TRUE(record);
    const frame_test::TextCall* gun = sink_.Find("MACHINE GUN");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->x, 0.866f);
    EXPECT_FALSE(sink_.Drew("GAME PAUSED"));
    // Paused by the player: the pause text, unless the menu is open.
    state_.paused = 1;
    Frame();
    const frame_test::TextCall* paused = sink_.Find("GAME PAUSED");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->x, 260.0f);
    state_.menuOpen = 1;
    Frame();
    EXPECT_FALSE(sink_.Drew("GAME PAUSED"));
}

TEST_F(MissionLogic, ADefendOnlyGroupCompletesAtOnceWithoutALimitAndAtZeroWithOne) {
    // Defend objectives never count as open: the level start counts the
    // group anyway.
    objectives_.kinds = {{0, 2}};
    Start();
    ASSERT_EQ(state_.groupCount, 1);
    Frame();
    EXPECT_EQ(state_.groupDoneMask, 1u);
    // A completed group queues record 35 plus its index, and sample 69 plays with it.
    EXPECT_EQ(sink_.queued, std::vector<uint32_t>{35});
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>{69});

    SetUp();
    // SetUp has emptied the tables, so the Defend kind is entered again before Start counts the
    // groups.
    objectives_.kinds = {{0, 2}};
    Start();
    // Above 0 the limit holds the group open through all ten frames. At 0 the group completes, and
    // the same zero that would fail an attack leaves failed at 0.
    state_.timeLimit = 5;
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_EQ(state_.groupDoneMask, 0u);
    state_.timeLimit = 0;
    Frame();
    EXPECT_EQ(state_.groupDoneMask, 1u);
    EXPECT_EQ(state_.failed, 0);
}

// Each step is acted on only in the frame after it: one frame sets the group's bit, the next moves
// the current group past it, and the third finds the current group equal to the count, 1, and
// declares success.
TEST_F(MissionLogic, SuccessComesTwoFramesAfterTheLastObjective) {
    objectives_.open = {{0, 1}};
    Start();
    Frame();
    EXPECT_EQ(state_.groupDoneMask, 0u);
    objectives_.open[0] = 0;
    Frame();  // the group completes
    EXPECT_EQ(state_.groupDoneMask, 1u);
    EXPECT_EQ(state_.groupsCompleted, 1);
    EXPECT_EQ(state_.currentGroup, 0);
    Frame();  // the current group moves on
    EXPECT_EQ(state_.currentGroup, 1);
    EXPECT_EQ(state_.outcome, OutcomeLeft);
    Frame();  // accomplished
    EXPECT_EQ(state_.outcome, OutcomeAccomplished);
    EXPECT_TRUE(sink_.Drew("Objective 1/1"));
}

TEST_F(MissionLogic, ALaterGroupCanCompleteBeforeAnEarlierOne) {
    objectives_.open = {{0, 1}, {1, 1}, {2, 1}};
    Start();
    objectives_.open[1] = 0;
    Frame();
    // Group 1 has bit 1, which is the value 2, and its record is 35 + 1 = 36. Group 0 is still
    // open, so the current group stays.
    EXPECT_EQ(state_.groupDoneMask, 2u);
    EXPECT_EQ(sink_.queued, std::vector<uint32_t>{36});
    EXPECT_EQ(state_.currentGroup, 0);
    objectives_.open[0] = 0;
    Frame();
    EXPECT_EQ(state_.groupDoneMask, 3u);
    // Both complete groups at the head are passed in one frame.
    Frame();
    // It stops at group 2, the first whose bit is not set in the mask of 3.
    EXPECT_EQ(state_.currentGroup, 2);
    EXPECT_EQ(state_.groupsCompleted, 2);
}

TEST_F(MissionLogic, TheThirtySecondGroupReadsNoKindPastTheTable) {
    for (int32_t group = 0; group < 32; ++group) objectives_.open[group] = 1;
    objectives_.open[32] = 1;  // past the table: never counted
    Start();
    ASSERT_EQ(state_.groupCount, 32);
    state_.currentGroup = 31;
    // Bits 0 to 30 are set, so only group 31 remains, and completing it sets the top bit of the
    // mask.
    state_.groupDoneMask = 0x7FFFFFFFu;
    objectives_.open[31] = 0;
    Frame();
    EXPECT_EQ(state_.groupDoneMask, 0xFFFFFFFFu);
    // This is 66, right before the failure records, which begin at 67.
    EXPECT_EQ(sink_.queued, std::vector<uint32_t>{35 + 31});
    // A planted value: with the current group past the last one the kind has to become 0, so a
    // leftover 7 would show.
    state_.currentGroupKind = 7;
    Frame();
    EXPECT_EQ(state_.currentGroup, 32);
    EXPECT_EQ(state_.currentGroupKind, 0);
    // A failure now queues no record past the groups' texts.
    objectives_.failed = 1;
    // With the current group at 32 the sum would be 67 + 32 = 99, a text of no group.
    Frame();
    EXPECT_TRUE(sink_.queued.empty());
}

TEST_F(MissionLogic, AWreckDuringTheSuccessCountdownFails) {
    Start();
    Frame();
    ASSERT_EQ(state_.outcome, OutcomeAccomplished);
    for (int frame = 0; frame < 10; ++frame) Frame();
    // The frame of success and ten more take 11 times 50 off 10000.
    EXPECT_EQ(state_.endCountdown, 9450);
    player_.wreck = true;
    Frame();
    EXPECT_EQ(state_.outcome, OutcomeFailed);
    EXPECT_TRUE(sink_.Drew("MISSION FAILED"));
    EXPECT_FALSE(sink_.Drew("MISSION ACCOMPLISHED"));
    // The jingle has played already; the countdown now waits below 8000.
    EXPECT_TRUE(sink_.music.empty());
    // A success left running would stand at 4400 after these frames; the failure holds the
    // countdown at 7950 and so never quits by itself.
    for (int frame = 0; frame < 100; ++frame) Frame();
    EXPECT_EQ(state_.endCountdown, 7950);
    EXPECT_EQ(state_.quit, 0);
}

// A Defend objective lost in the frame in which the last group's success
// would begin, or during the success's countdown: the failure is the only
// ending, and the run never reaches the next mission.
TEST_F(MissionLogic, AFailureInTheFrameOfSuccessOrDuringItsCountdownIsTheOnlyEnding) {
    struct Case {
        const char* what;
        int successFrames;  // frames of the success's countdown before the loss
    } cases[] = {{"in the same frame", 0}, {"during the countdown", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // SetUp does not touch the sink, so a new one keeps the first case's restart out of the
        // count checked at the end.
        sink_ = RecordingSink{};
        objectives_.open = {{0, 1}, {1, 1}};
        Start();
        // The case begins as if group 0 were done: its bit is set, one group is counted and group
        // 1 is current.
        state_.currentGroup = 1;
        state_.groupDoneMask = 1;
        state_.groupsCompleted = 1;
        objectives_.open[1] = 0;
        Frame();  // the last group completes
        ASSERT_EQ(state_.groupDoneMask, 3u);
        Frame();  // the current group reaches the count
        ASSERT_EQ(state_.currentGroup, 2);
        ASSERT_EQ(state_.outcome, OutcomeLeft);
        // With no frames here, the loss falls into the very frame that would declare success. With
        // ten, the first of them declares it and the loss comes later.
        for (int frame = 0; frame < c.successFrames; ++frame) Frame();
        ASSERT_EQ(state_.outcome, c.successFrames ? OutcomeAccomplished : OutcomeLeft);
        objectives_.failed = 1;
        Frame();
        EXPECT_TRUE(sink_.Drew("MISSION FAILED"));
        EXPECT_FALSE(sink_.Drew("MISSION ACCOMPLISHED"));
        EXPECT_EQ(state_.outcome, OutcomeFailed);
        // A success already declared has used up the one jingle, so the failure's 111 plays only
        // in the first case.
        EXPECT_EQ(sink_.music, c.successFrames ? std::vector<uint32_t>{} : std::vector<uint32_t>{111});
        bool accomplishedShown = false;
        // These are 15 seconds, longer than the whole countdown, so a success still running
        // underneath would have time to end the mission.
        for (int frame = 0; frame < 300; ++frame) {
            Frame();
            accomplishedShown |= sink_.Drew("MISSION ACCOMPLISHED");
        }
        EXPECT_FALSE(accomplishedShown);
        // Waiting for Space, with the mission it started with.
        EXPECT_EQ(state_.endCountdown, 7950);
        EXPECT_EQ(state_.quit, 0);
        EXPECT_EQ(state_.accomplished, 0);
        EXPECT_EQ(state_.missionNumber, 1);
        EXPECT_EQ(state_.outcome, OutcomeFailed);
        PressSpace();
        Frame();
        EXPECT_EQ(sink_.restarts, 1);
        EXPECT_EQ(state_.missionNumber, 1);
    }
}

// The time run out fails the mission; the developer's win key then moves the
// current group to the count, which ends the time's own condition, but the
// failure stays the only ending: its texts alone, outcome 1 and the same
// mission number, until Space starts the level again.
TEST_F(MissionLogic, AFailureByTimeOutlastsTheDevelopersWinKey) {
    objectives_.open = {{0, 1}, {1, 1}};
    Start();
    state_.timeLimit = 0;
    // The failure's jingle belongs to this frame, which is why the frames after the win key have
    // to be silent.
    Frame();
    ASSERT_TRUE(sink_.Drew("MISSION FAILED"));
    ASSERT_EQ(state_.outcome, OutcomeFailed);
    FrameInput shift;
    // The shift is given both as a key held in the input and through the capital letter typed.
    shift.SetKey(DIK_LSHIFT, true);
    HandleTypedKey(state_, nullptr, shift, 'Z');
    ASSERT_EQ(state_.currentGroup, state_.groupCount);
    for (int frame = 0; frame < 300; ++frame) {
        Frame();
        ASSERT_FALSE(sink_.Drew("MISSION ACCOMPLISHED")) << frame;
        ASSERT_TRUE(sink_.Drew("MISSION FAILED")) << frame;
        ASSERT_TRUE(sink_.music.empty()) << frame;
    }
    EXPECT_EQ(state_.outcome, OutcomeFailed);
    EXPECT_EQ(state_.missionNumber, 1);
    EXPECT_EQ(state_.accomplished, 0);
    EXPECT_EQ(state_.quit, 0);
    EXPECT_EQ(state_.endCountdown, 7950);
    PressSpace();
    Frame();
    EXPECT_EQ(sink_.restarts, 1);
    EXPECT_EQ(state_.missionNumber, 1);
}

// Once the mission has failed, by a lost defence or by the time, no group
// completes, even when nothing is left open.
TEST_F(MissionLogic, NoGroupCompletesOnceTheMissionHasFailed) {
    struct Case {
        const char* what;
        uint32_t lost;
        int32_t timeLimit;
    } cases[] = {{"a lost defence", 1, -1}, {"the time run out", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        objectives_.open = {{0, 1}, {1, 1}};
        Start();
        state_.timeLimit = c.timeLimit;
        // In the second case this is 0: no objective is lost, and the limit of 0 alone fails the
        // mission.
        objectives_.failed = c.lost;
        Frame();
        ASSERT_EQ(state_.failed, 1);
        objectives_.open = {{0, 0}, {1, 0}};
        // Gathered over the five frames, because Frame clears the sink each time. The failure's
        // own text was queued one frame earlier and is not among them.
        std::vector<uint32_t> queued;
        std::vector<int32_t> samples;
        for (int frame = 0; frame < 5; ++frame) {
            Frame();
            queued.insert(queued.end(), sink_.queued.begin(), sink_.queued.end());
            for (int32_t sample : sink_.Samples()) samples.push_back(sample);
        }
        EXPECT_EQ(state_.groupDoneMask, 0u);
        EXPECT_EQ(state_.groupsCompleted, 0);
        EXPECT_EQ(state_.currentGroup, 0);
        EXPECT_TRUE(queued.empty());
        EXPECT_TRUE(samples.empty());
    }
}

TEST_F(MissionLogic, WithoutAPlayersVehicleOnlyTheObjectivesDecide) {
    // An empty view stands for a player without a vehicle. It does not count as a wreck, so the
    // open objective leaves the mission undecided.
    player_ = PlayerView{};
    objectives_.open = {{0, 1}};
    Start();
    Frame();
    EXPECT_EQ(state_.outcome, OutcomeLeft);
    objectives_.failed = 1;
    Frame();
    EXPECT_EQ(state_.outcome, OutcomeFailed);

    SetUp();
    player_ = PlayerView{};
    objectives_ = TableObjectives{};
    Start();
    Frame();
    EXPECT_EQ(state_.outcome, OutcomeAccomplished);
}

TEST_F(MissionLogic, TheNextMissionIsCountedOnceWhenTheMenuKeepsTheRunGoing) {
    // ApplyMenuChoice takes no state, so this test runs on the global TheMissionState instead of
    // state_.
    TheMissionState.missionNumber = 1;
    // One frame of 50 ms takes 20 below 0, so the mission is won and ended in the same frame.
    TheMissionState.endCountdown = 20;
    TheMissionState.timeLimit = -1;
    objectives_.StartGroups(TheMissionState);
    RunMissionLogic(TheMissionState, objectives_, player_, 50, sink_);
    ASSERT_EQ(TheMissionState.quit, 1);
    // The menu's "continue" in that same frame clears the quit flag.
    TheMissionState.menuOpen = 1;
    ApplyMenuChoice(MenuContinue);
    RunMissionLogic(TheMissionState, objectives_, player_, 50, sink_);
    // The second frame ends the run again, but the number went from 1 to 2 in the first and stays
    // there.
    EXPECT_EQ(TheMissionState.quit, 1);
    EXPECT_EQ(TheMissionState.missionNumber, 2);
}

}  // namespace
