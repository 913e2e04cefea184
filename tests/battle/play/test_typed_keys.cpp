// The typed keys: views, the machine-gun view, pause, Space at a mission's
// end, the shell keys and the developer keys, with and without a player's
// vehicle.
#include "battle/frame/frame_test_support.h"
#include "battle/mission/play/TypedKeys.h"
#include "battle/simulation/common/BattleSettings.h"
#include "platform/dinput.h"

namespace {

using frame_test::CentredInput;
using frame_test::kTank;
using frame_test::kTurretOnly;

// Each test starts from the fixture's mission state in view 1, unpaused, and has no player's
// vehicle until it calls AddVehicle.
class TypedKeys : public frame_test::PlayerFrameTest {
protected:
    // Plays one frame: the characters in typed are handled in list order, while held names the
    // DirectInput keys that are down during that frame. The mission state carries over between
    // calls, so several calls in a test act like successive frames.
    void Type(std::initializer_list<uint8_t> keys, std::initializer_list<uint32_t> held = {}) {
        FrameInput input = CentredInput(held);
        input.typed.assign(keys.begin(), keys.end());
        HandleTypedKeys(TheMissionState, Player(), input);
    }
};

TEST(VehicleViews, CycleOneTwoThreeSixFiveAndLeaveTheEditorAndMachineGunViews) {
    // The first five pairs form one closed ring, 1, 2, 3, 6, 5 and back to 1. Values outside the
    // ring must come back unchanged, so stepping can't throw the camera out of a view that isn't
    // part of it.
    const int32_t cases[][2] = {{1, 2}, {2, 3}, {3, 6}, {6, 5}, {5, 1}, {0, 0}, {4, 4}, {9, 9}};
    for (const auto& c : cases) EXPECT_EQ(NextVehicleView(c[0]), c[1]) << c[0];
}

TEST_F(TypedKeys, InsertAndCStepTheViewAndTheFunctionKeysChooseIt) {
    AddVehicle(kTank);
    MissionState& s = TheMissionState;
    // Three steps from view 1: 1 to 2, 2 to 3, 3 to 6. Both cases of the letter count.
    Type({KeyInsert, 'c', 'C'});
    EXPECT_EQ(s.cameraMode, CameraVehicle6);
    // The function keys follow the order of the ring and not the view numbers: F4 gives view 6 and
    // F5 gives view 5.
    const int32_t views[5] = {1, 2, 3, 6, 5};
    for (uint8_t key = KeyF1; key <= KeyF5; ++key) {
        Type({key});
        EXPECT_EQ(s.cameraMode, views[key - KeyF1]);
    }
    // Neither while paused.
    s.paused = 1;
    // The loop left view 5. Insert would step it to 1 and F2 would choose 2, so an unchanged 5
    // shows that both were ignored.
    Type({KeyInsert, KeyF2});
    EXPECT_EQ(s.cameraMode, CameraVehicle5);
}

TEST_F(TypedKeys, TheMachineGunViewIsEnteredAndLeftWithSpaceOrDelete) {
    Vehicle* tank = AddVehicle(kTank);
    tank->turretAngle = 0.4f;
    MissionState& s = TheMissionState;
    // A view other than the starting one, so that the return mode checked below must come from the
    // view that was left.
    s.cameraMode = CameraVehicle3;
    Type({' '});
    EXPECT_EQ(s.cameraMode, CameraMachineGun);
    EXPECT_EQ(s.machineGunReturnMode, CameraVehicle3);
    // Entering the view turns the aim to where the turret already points.
    EXPECT_FLOAT_EQ(s.aimYaw, 0.4f);
    // F1 to F5 are ignored inside it, Insert too.
    Type({KeyF1, KeyInsert});
    EXPECT_EQ(s.cameraMode, CameraMachineGun);
    // Either key leaves the view, whichever one entered it. Leaving also clears the return mode to
    // 0.
    Type({KeyDelete});
    EXPECT_EQ(s.cameraMode, CameraVehicle3);
    EXPECT_EQ(s.machineGunReturnMode, 0);
    // Not while paused.
    s.paused = 1;
    Type({KeyDelete});
    EXPECT_EQ(s.cameraMode, CameraVehicle3);
}

TEST_F(TypedKeys, AVehicleWithoutAMachineGunHasNoMachineGunView) {
    AddVehicle(kTurretOnly);
    Type({' ', KeyDelete});
    EXPECT_EQ(TheMissionState.cameraMode, CameraVehicle1);
    EXPECT_EQ(TheMissionState.machineGunReturnMode, 0);
}

TEST_F(TypedKeys, PPausesWithTheViewsKeptAndResumesWithThem) {
    AddVehicle(kTank);
    MissionState& s = TheMissionState;
    s.cameraMode = CameraMachineGun;
    s.machineGunReturnMode = CameraVehicle2;
    s.aimYaw = 0.4f;
    s.aimPitch = 0.1f;
    // Pausing copies the view, the return mode and the aim into the saved fields, which the resume
    // below reads back.
    Type({'p'});
    EXPECT_EQ(s.paused, 1);
    EXPECT_EQ(s.savedCameraMode, CameraMachineGun);
    EXPECT_EQ(s.savedReturnMode, CameraVehicle2);
    // The paused frame orbits in view 1 by turning the aim; resuming brings
    // the views and the aim back.
    s.cameraMode = CameraVehicle1;
    s.machineGunReturnMode = 0;
    s.aimYaw = -2.5f;
    s.aimPitch = 0.0f;
    Type({'P'});
    EXPECT_EQ(s.paused, 0);
    EXPECT_EQ(s.cameraMode, CameraMachineGun);
    EXPECT_EQ(s.machineGunReturnMode, CameraVehicle2);
    // Compared exactly, since the aim is stored and given back, not computed anew.
    EXPECT_EQ(s.aimYaw, 0.4f);
    EXPECT_EQ(s.aimPitch, 0.1f);
}

// After a mission's end the pause is locked: a single "P" or "p" neither
// resumes nor gives back the views kept (two in a row would toggle twice
// and end paused whatever the lock).
TEST_F(TypedKeys, NeitherPResumesALockedPause) {
    AddVehicle(kTank);
    MissionState& s = TheMissionState;
    s.paused = s.pauseLock = 1;
    // The saved view and yaw differ from the current ones (view 1, yaw 0), so a resume that
    // slipped through would show in the checks.
    s.savedCameraMode = CameraVehicle3;
    s.savedAimYaw = 0.7f;
    for (uint8_t key : {uint8_t('p'), uint8_t('P')}) {
        Type({key});
        EXPECT_EQ(s.paused, 1) << key;
        EXPECT_EQ(s.cameraMode, CameraVehicle1) << key;
        EXPECT_EQ(s.aimYaw, 0.0f) << key;
    }
}

TEST_F(TypedKeys, SpaceEndsTheWaitOnlyOnceTheCountdownIsBelowEightSeconds) {
    AddVehicle(kTank);
    MissionState& s = TheMissionState;
    s.paused = s.pauseLock = 1;
    struct Case {
        int32_t countdown, after;
    };
    // The limit is strict: 8000 ms is left alone and 7999 becomes -1, the value of a wait that is
    // over. A countdown already at -1 stays there.
    const Case cases[] = {{10000, 10000}, {8000, 8000}, {7999, -1}, {120, -1}, {-1, -1}};
    for (const Case& c : cases) {
        s.endCountdown = c.countdown;
        Type({' '});
        EXPECT_EQ(s.endCountdown, c.after) << c.countdown;
        // Paused: the view stays.
        EXPECT_EQ(s.cameraMode, CameraVehicle1);
    }
}

TEST_F(TypedKeys, TheShellKeysWorkWhilePaused) {
    Vehicle* tank = AddVehicle(kTank);
    // With no HVAP rounds, shell kind 3 can't be loaded, and the keys below have to pass over it.
    tank->roundsHVAP = 0;
    TheMissionState.paused = 1;
    // The digit keys count from 1 and the shell kinds from 0, so "3" gives kind 2.
    Type({'3'});
    EXPECT_EQ(tank->shellKind, 2);
    // Up from kind 2 comes the empty kind 3, which is skipped, and the choice wraps to 0.
    Type({KeyPageUp});
    EXPECT_EQ(tank->shellKind, 0);
    // Down from 0 wraps past the empty kind 3 to 2, then goes to 1.
    Type({KeyPageDown, KeyPageDown});
    EXPECT_EQ(tank->shellKind, 1);
    // Asking for the empty kind falls back to kind 0 and doesn't keep the current kind 1.
    Type({'4'});
    EXPECT_EQ(tank->shellKind, 0);
    tank->roundsHVAP = 1;
    Type({'4'});
    EXPECT_EQ(tank->shellKind, 3);
    // One sample for each of the six shell keys typed above, the "4" that fell back to kind 0
    // included.
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>(6, 57));
}

TEST_F(TypedKeys, TheDeveloperKeysNeedTheLeftShift) {
    Vehicle* tank = AddVehicle(kTank);
    ThePlayerSupplies.health = 8000.0f;
    tank->health = 10.0f;
    tank->fuel = 3.0f;
    MissionState& s = TheMissionState;
    s.groupCount = 4;
    Type({'x', 'y', 'z'});
    EXPECT_EQ(tank->health, 10.0f);
    EXPECT_EQ(s.developerFlags, 0u);
    EXPECT_EQ(s.currentGroup, 0);
    // The refill takes health from the player's supplies, hence the 8000 set above; the rounds,
    // fuel and air strikes get fixed amounts.
    Type({'X'}, {DIK_LSHIFT});
    EXPECT_EQ(tank->roundsAP, 99);
    EXPECT_EQ(tank->roundsHE, 99);
    EXPECT_EQ(tank->roundsPH, 99);
    EXPECT_EQ(tank->roundsHVAP, 99);
    EXPECT_EQ(tank->fuel, 200.0f);
    EXPECT_EQ(tank->health, 8000.0f);
    EXPECT_EQ(tank->airStrikes, 5);
    // Each press flips the lowest flag bit, in either case of the letter: 0 to 1 here, back to 0
    // with the next.
    Type({'y'}, {DIK_LSHIFT});
    EXPECT_EQ(s.developerFlags, 1u);
    Type({'Y'}, {DIK_LSHIFT});
    EXPECT_EQ(s.developerFlags, 0u);
    // Jumps straight to the last group, the value of groupCount.
    Type({'z'}, {DIK_LSHIFT});
    EXPECT_EQ(s.currentGroup, 4);
}

TEST_F(TypedKeys, WithoutAPlayersVehicleNothingOfThePlayersIsReadButTheMissionKeysWork) {
    MissionState& s = TheMissionState;
    s.groupCount = 2;
    s.endCountdown = 5000;
    // The left shift is held, so it is the lack of a vehicle that stops X and Y here, not a
    // missing modifier.
    Type({'1', KeyPageUp, KeyDelete, 'X', 'Y'}, {DIK_LSHIFT});
    EXPECT_EQ(s.cameraMode, CameraVehicle1);
    EXPECT_EQ(s.developerFlags, 0u);
    EXPECT_TRUE(sink_.sounds.empty());
    // The countdown of 5000 is below the 8000 limit, so Space may end the wait, and it does so
    // without a pause.
    Type({' ', 'Z', 'p'}, {DIK_LSHIFT});
    EXPECT_EQ(s.endCountdown, -1);
    EXPECT_EQ(s.currentGroup, 2);
    EXPECT_EQ(s.paused, 1);
}

TEST_F(TypedKeys, KeysAreHandledOldestFirst) {
    AddVehicle(kTank);
    // Pause first: the view key after it is ignored; resume, then it works.
    Type({'p', KeyInsert, 'p', KeyInsert});
    EXPECT_EQ(TheMissionState.paused, 0);
    // Only the second Insert counted: view 1 to 2. Had both worked, the view would be 3.
    EXPECT_EQ(TheMissionState.cameraMode, CameraVehicle2);
}

}  // namespace
