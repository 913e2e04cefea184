// The player's controls over a frame's input, on a player's vehicle of a
// fixture type: shells, aiming, fuel and the stall, the air strike, the
// turret motor, the wreck and the pause.
#include <cmath>
#include <numbers>

#include "battle/frame/frame_test_support.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/simulation/common/BattleSettings.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/dinput.h"

namespace {

using frame_test::CentredInput;
using frame_test::kShellChangeTime;
using frame_test::kTank;
using frame_test::kTurretOnly;
using frame_test::kWheeled;

constexpr float kPi = std::numbers::pi_v<float>;

// The base fixture supplies AddVehicle, Controls, which runs one frame, and sink_, which records
// the sounds, aircraft and cursor centring that a frame asks for. The records pile up from frame
// to frame until ClearFrame, so a test that looks at a later frame alone clears them first.
class PlayerControls : public frame_test::PlayerFrameTest {};

// One notch is 120 units, the Windows wheel step; positive is away from the user. The cursor
// starts at the centre, so these frames change shells without moving the aim.
FrameInput Wheel(int32_t notches) {
    FrameInput input = CentredInput();
    input.motion.wheel = notches * 120;
    return input;
}

TEST(ShellWrap, StepsThroughTheShellsTheVehicleHas) {
    struct Case {
        int32_t kind, hvap, expected;
    };
    // Kinds run from 0 to 2, or to 3 when there are HVAP rounds. Past the end wraps to 0 and -1
    // wraps to the last kind, so 3 is kept with five rounds and becomes 0 with none.
    const Case cases[] = {
        {1, 0, 1}, {2, 0, 2}, {3, 0, 0}, {4, 0, 0}, {-1, 0, 2},  // no HVAP rounds
        {3, 5, 3}, {4, 5, 0}, {-1, 5, 3}, {0, 5, 0},             // with HVAP rounds
    };
    for (const Case& c : cases) EXPECT_EQ(WrapShellKind(c.kind, c.hvap), c.expected) << c.kind << " " << c.hvap;
}

TEST_F(PlayerControls, TheWheelStepsOneShellAFrameWhateverItsNotches) {
    Vehicle* tank = AddVehicle(kTank);
    // Without HVAP rounds the cycle has three shells, starting from kind 0.
    tank->roundsHVAP = 0;
    // Towards the user: AP, HE, PH, AP; many notches still one step.
    for (int32_t expected : {1, 2, 0, 1}) {
        // Three notches give -360 units, yet the kind rises by one: 0 to 1, then 2, then round to
        // 0.
        Controls(Wheel(-3));
        EXPECT_EQ(tank->shellKind, expected);
    }
    tank->shellKind = 0;
    // Away from the user: AP, PH, HE, AP.
    for (int32_t expected : {2, 1, 0}) {
        Controls(Wheel(1));
        EXPECT_EQ(tank->shellKind, expected);
    }
    // With HVAP rounds, one step back from 0 now lands on 3 instead of 2.
    tank->roundsHVAP = 2;
    Controls(Wheel(1));
    EXPECT_EQ(tank->shellKind, 3);
}

TEST_F(PlayerControls, TheWheelReloadsTheGunAndClicksAtMostOnceASecond) {
    Vehicle* tank = AddVehicle(kTank);
    // The first click starts the one-second cooldown, which the following 100 ms frames run down.
    Controls(Wheel(-1), 100);
    EXPECT_EQ(tank->gunTimer, kShellChangeTime);
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>{57});
    EXPECT_FLOAT_EQ(TheMissionState.wheelSoundCooldown, 1.0f);
    // Cleared so that the full reload time seen below can only come from the second wheel step.
    tank->gunTimer = 0.0f;
    // 0.9 s later: the shell changes and the gun reloads, silently.
    for (int i = 0; i < 9; ++i) Controls(i == 8 ? Wheel(-1) : CentredInput(), 100);
    EXPECT_EQ(tank->gunTimer, kShellChangeTime);
    EXPECT_EQ(sink_.Samples().size(), 1u);
    Controls(CentredInput(), 100);
    // The eleventh frame after the first click. One frame more than the second needs leaves room
    // for rounding in the countdown. The click also shows that the silent change at 0.9 s didn't
    // start the cooldown again.
    Controls(Wheel(-1), 100);
    EXPECT_EQ(sink_.Samples(), (std::vector<int32_t>{57, 57}));
}

TEST_F(PlayerControls, AVehicleWithoutAGunChangesShellsWithoutAClick) {
    // The shell kind still steps from 0 to 1; only the sound depends on the gun.
    Vehicle* car = AddVehicle(kTurretOnly);
    Controls(Wheel(-1));
    EXPECT_EQ(car->shellKind, 1);
    EXPECT_TRUE(sink_.sounds.empty());
}

TEST_F(PlayerControls, ThePageAndNumberKeysAlwaysClick) {
    Vehicle* tank = AddVehicle(kTank);
    tank->roundsHVAP = 0;
    SelectShell(*tank, 3);  // "4" without HVAP rounds
    EXPECT_EQ(tank->shellKind, 0);
    // The kind is 0 after the wrap above, so this passes -1 and arrives at 2, the last shell
    // without HVAP.
    SelectShell(*tank, tank->shellKind - 1);  // PageDown
    EXPECT_EQ(tank->shellKind, 2);
    EXPECT_EQ(tank->gunTimer, kShellChangeTime);
    // Two clicks with no frame between them: SelectShell doesn't wait for the wheel's cooldown.
    EXPECT_EQ(sink_.Samples(), (std::vector<int32_t>{57, 57}));
}

// Positive dx is right and positive dy is down, while a positive yaw turns left and a positive
// pitch raises the gun; hence the opposite signs in the table.
struct AimCase {
    const char* name;
    int32_t dx, dy;  // the pointer's offset from the centre
    float maxRotation;
    uint32_t invert;
    float startYaw;
    float yaw, pitch;  // the aim after one frame
};

TEST_F(PlayerControls, ThePointerOffsetAimsWithinTheGunsLimits) {
    // Sensitivity 1: a pointer at the screen's edge is one radian.
    const AimCase cases[] = {
        {"right turns right", 64, 0, kPi, 0, 0.0f, -0.2f, 0.0f},
        {"left", -32, 0, kPi, 0, 0.0f, 0.1f, 0.0f},
        {"up raises", 0, -24, kPi, 0, 0.0f, 0.0f, 0.1f * 0.3f},
        {"inverted", 0, -24, kPi, 1, 0.0f, 0.0f, -0.1f * 0.3f},
        {"pitch clamped high", 0, -2400, kPi, 0, 0.0f, 0.0f, 0.3f},
        {"pitch clamped low", 0, 2400, kPi, 0, 0.0f, 0.0f, -0.1f},
        {"wraps past pi", -64, 0, kPi, 0, 3.1f, 3.3f - 2.0f * kPi, 0.0f},
        {"limited traverse", -320, 0, 1.0f, 0, 0.5f, 1.0f, 0.0f},
        {"huge offset", -2000000000, 0, 1.0f, 0, 0.0f, 1.0f, 0.0f},
    };
    // On the 640 by 480 screen, 64 pixels from the centre are 64 / 320 = 0.2 rad of yaw.
    // Vertically, 24 / 240 = 0.1 is scaled by 0.3, which gives 0.03.
    TheBattleSettings.mouseSensitivityX = TheBattleSettings.mouseSensitivityY = 1.0f;
    // The turret follows the aim at once, so the motor stops in every frame.
    TheBattleSettings.freeTurretRotation = 1;
    Vehicle* tank = AddVehicle(kTank);
    for (const AimCase& c : cases) {
        // A maximum rotation of pi lets the aim go all the way round: 3.1 + 0.2 = 3.3 wraps to
        // about -2.98. A smaller one clamps instead: 0.5 + 1.0 stops at 1.0. The type is shared by
        // its vehicles, so each case sets the value again.
        GetVehicleType(kTank).physics.Canyon_maxrotation = c.maxRotation;
        TheBattleSettings.invertMouse = c.invert;
        // The aim adds up over frames, so each case starts from its own yaw and a level gun.
        TheMissionState.aimYaw = c.startYaw;
        TheMissionState.aimPitch = 0.0f;
        FrameInput input = CentredInput();
        input.cursor.x += c.dx;
        input.cursor.y += c.dy;
        Controls(input);
        EXPECT_NEAR(TheMissionState.aimYaw, c.yaw, 1e-5f) << c.name;
        EXPECT_NEAR(TheMissionState.aimPitch, c.pitch, 1e-5f) << c.name;
    }
    // The cursor goes back to the centre every frame.
    EXPECT_EQ(sink_.cursorCentred, int(std::size(cases)));
    // A channel of -1 means that no motor sound is left running after the last frame.
    EXPECT_EQ(tank->turretSoundChannel, -1);
}

TEST_F(PlayerControls, AVehicleWithATurretButNoGunTurnsItsAimOnly) {
    AddVehicle(kTurretOnly);
    TheBattleSettings.mouseSensitivityX = TheBattleSettings.mouseSensitivityY = 1.0f;
    FrameInput input = CentredInput();
    // The same 64 pixels as for the tank above give the same -0.2 rad; the vertical offset must
    // leave the pitch at exactly 0.
    input.cursor.x += 64;
    input.cursor.y -= 100;
    Controls(input);
    EXPECT_NEAR(TheMissionState.aimYaw, -0.2f, 1e-6f);
    EXPECT_EQ(TheMissionState.aimPitch, 0.0f);
}

TEST_F(PlayerControls, TheTurretMotorRunsUntilTheAimIsReached) {
    Vehicle* tank = AddVehicle(kTank);
    TheBattleSettings.mouseSensitivityX = 1.0f;
    FrameInput input = CentredInput();
    input.cursor.x -= 64;  // 0.2 rad: the turret has far to go
    Controls(input);
    // The motor starts at the vehicle and runs while the turret travels; the
    // aim is far from the turret.
    ASSERT_EQ(sink_.sounds.size(), 1u);
    EXPECT_EQ(sink_.sounds[0].sample, 19);
    EXPECT_TRUE(sink_.sounds[0].placed);
    EXPECT_EQ(sink_.sounds[0].at.x, tank->x);
    EXPECT_EQ(sink_.sounds[0].at.z, tank->z);
    EXPECT_TRUE(sink_.stopped.empty());
    // Kept because the field goes back to -1 when the motor stops, and the stopped channel must be
    // compared with this one.
    const int32_t motor = tank->turretSoundChannel;
    EXPECT_NE(motor, -1);
    EXPECT_EQ(TheMissionState.turretMoved, 1);
    // Once the turret reaches the aim the motor stops, and the turret's stop
    // sounds because the aim was far off; the flag is cleared.
    sink_.ClearFrame();
    // The turret now reaches the aim within one frame, which ends the travel begun above.
    TheBattleSettings.freeTurretRotation = 1;
    Controls(CentredInput());
    // Sample 59 is the turret's stop; sample 19 was the motor.
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>{59});
    EXPECT_EQ(sink_.stopped, std::vector<int32_t>{motor});
    EXPECT_TRUE(sink_.sounds[0].placed);
    EXPECT_EQ(tank->turretSoundChannel, -1);
    EXPECT_EQ(TheMissionState.turretMoved, 0);
    // With the aim where the turret is, the motor stays off.
    sink_.ClearFrame();
    // Setting the aim to the turret's own angles leaves nothing to travel, so this frame should
    // neither start nor stop a sound.
    TheMissionState.aimYaw = tank->turretAngle;
    TheMissionState.aimPitch = tank->gunElevation;
    TheMissionState.turretMoved = 0;
    Controls(CentredInput());
    EXPECT_TRUE(sink_.sounds.empty());
    EXPECT_TRUE(sink_.stopped.empty());
}

TEST_F(PlayerControls, ASmallAimChangeStopsTheMotorWithoutTheTurretStop) {
    Vehicle* tank = AddVehicle(kTank);
    TheBattleSettings.mouseSensitivityX = 1.0f;
    FrameInput input = CentredInput();
    // 16 / 320 of a radian. Together with the 0.2 rad of the test above, this brackets the
    // distance from which the stop is heard.
    input.cursor.x -= 16;  // 0.05 rad
    Controls(input);
    TheBattleSettings.freeTurretRotation = 1;
    Controls(CentredInput());
    // The sounds weren't cleared between the frames, so the list covers both: the motor's start
    // and no sample 59.
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>{19});
    EXPECT_EQ(sink_.stopped.size(), 1u);
    EXPECT_EQ(tank->turretSoundChannel, -1);
    EXPECT_EQ(TheMissionState.turretMoved, 0);
}

TEST_F(PlayerControls, FuelBurnsWhileDrivingAndTurningButAWheeledVehicleTurnsFree) {
    struct Case {
        uint32_t type;
        uint32_t key;
        float burnt;
    };
    // 100 ms of driving burns 0.1, one unit a second. A turn key costs the tank as much as
    // driving, but costs the wheeled vehicle nothing. Q drives nothing and burns nothing.
    const Case cases[] = {{kTank, DIK_W, 0.1f},       {kTank, DIK_LEFT, 0.1f},  {kTank, DIK_DOWN, 0.1f},
                          {kWheeled, DIK_A, 0.0f},    {kWheeled, DIK_D, 0.0f},  {kWheeled, DIK_UP, 0.1f},
                          {kWheeled, DIK_S, 0.1f},    {kTank, DIK_Q, 0.0f}};
    for (const Case& c : cases) {
        // A new vehicle for each case, so no commands or fuel use carry over.
        Vehicle* vehicle = AddVehicle(c.type);
        vehicle->fuel = 100.0f;
        Controls(CentredInput({c.key}), 100);
        EXPECT_FLOAT_EQ(vehicle->fuel, 100.0f - c.burnt) << c.type << " " << c.key;
    }
}

TEST_F(PlayerControls, TheDriveKeysSetTheCommandsEachFrame) {
    Vehicle* tank = AddVehicle(kTank);
    Controls(CentredInput({DIK_UP, DIK_A}));
    EXPECT_EQ(tank->forward, 1);
    EXPECT_EQ(tank->left, 1);
    EXPECT_EQ(tank->back, 0);
    EXPECT_EQ(tank->right, 0);
    // The keys of the frame before are no longer down, so forward and left must drop to 0 rather
    // than stay set. Arrows and letters are mixed to cover both sets.
    Controls(CentredInput({DIK_S, DIK_RIGHT}));
    EXPECT_EQ(tank->forward, 0);
    EXPECT_EQ(tank->left, 0);
    EXPECT_EQ(tank->back, 1);
    EXPECT_EQ(tank->right, 1);
}

// Frames out of 10,000 in which a held drive key still drives, at a fuel
// level kept fixed, for the fixture's seed.
int MovingFrames(Vehicle* vehicle, float fuel) {
    int moving = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        // Refilled before each frame, because driving burns fuel and the stall depends on its
        // level.
        vehicle->fuel = fuel;
        RunPlayerControls(TheMissionState, *vehicle, CentredInput({DIK_UP}), 20, 640, 480);
        // Read after the controls have run: a stall shows as forward being 0 although the key is
        // down.
        if (vehicle->forward) ++moving;
    }
    return moving;
}

TEST_F(PlayerControls, ANearlyEmptyTankStallsAThirdOfTheFramesAndAnEmptyOneMore) {
    Vehicle* tank = AddVehicle(kTank);
    // Both runs draw on one random sequence, so their order matters. Swapping them, or adding a
    // draw before or between them, would change the exact counts below.
    const int low = MovingFrames(tank, 5.0f);
    const int empty = MovingFrames(tank, 0.0f);
    EXPECT_EQ(low, 6511);
    EXPECT_EQ(empty, 4429);
    // The shares hold loosely even if the sequence changes: about 65 % of the frames drive at a
    // fuel of 5 and about 45 % at 0.
    EXPECT_NEAR(low / 10000.0, 0.65, 0.02);
    EXPECT_NEAR(empty / 10000.0, 0.45, 0.02);
    // A negative tank reads as empty.
    tank->fuel = -3.0f;
    Controls(CentredInput());
    EXPECT_EQ(tank->fuel, 0.0f);
}

TEST_F(PlayerControls, AStallCutsAWheeledVehiclesDriveButNotItsSteering) {
    Vehicle* car = AddVehicle(kWheeled);
    int steering = 0, driving = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        car->fuel = 0.0f;
        Controls(CentredInput({DIK_UP, DIK_LEFT}));
        // left and forward are 0 or 1, so the sums count the frames in which each command got
        // through.
        steering += car->left;
        driving += car->forward;
    }
    EXPECT_EQ(steering, 1000);
    // Wide bounds round the 450 or so frames expected from the empty tank's share above, so this
    // test doesn't depend on the exact random sequence.
    EXPECT_LT(driving, 600);
    EXPECT_GT(driving, 300);
}

TEST(StrikeHeading, FollowsTheViewsFirstRow) {
    struct Case {
        float a, b, heading;
    };
    // Headings run from 0 up to a full turn. With b at -1 the result is a quarter turn; with b at
    // +1 it is the mirrored angle, 2 pi - pi / 2, about 4.71.
    const Case cases[] = {
        {1.0f, 0.0f, kPi},                 // right axis east: the aircraft fly west
        {-1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 2.0f * kPi - kPi / 2},  // b / L above 0 takes the other side
        {0.0f, -1.0f, kPi / 2},
        {0.0f, 0.0f, kPi / 2},             // no ground part: the length stands at 0.0001
        {1.0000001f, 0.0f, kPi},           // past 1 by rounding: no NaN
    };
    for (const Case& c : cases) {
        Matrix4 view;
        // Starting from the identity, only the two elements that the cases vary, m[0] and m[2],
        // differ from case to case.
        SetIdentityMatrix(view);
        view.m[0] = c.a;
        view.m[2] = c.b;
        const float heading = StrikeHeading(view);
        EXPECT_FALSE(std::isnan(heading));
        EXPECT_NEAR(heading, c.heading, 1e-5f) << c.a << " " << c.b;
    }
}

TEST(AirStrikePoints, StandAcrossTheHeading) {
    Vector2 points[3];
    const float heading = 0.5f;
    AirStrikePoints(100.0f, -200.0f, heading, points);
    // For a heading of 0.5, p is about 877.6 and q about 479.4. The outer points are therefore
    // near (-777.6, 279.4) and (977.6, -679.4), each 1000 from the middle one, on a line at right
    // angles to the heading. A point's y holds the world's z.
    const float p = std::cos(heading) * 1000.0f, q = std::sin(heading) * 1000.0f;
    EXPECT_NEAR(points[0].x, 100.0f, 1e-3f);
    EXPECT_NEAR(points[0].y, -200.0f, 1e-3f);
    EXPECT_NEAR(points[1].x, 100.0f - p, 1e-3f);
    EXPECT_NEAR(points[1].y, -200.0f + q, 1e-3f);
    EXPECT_NEAR(points[2].x, 100.0f + p, 1e-3f);
    EXPECT_NEAR(points[2].y, -200.0f - q, 1e-3f);
}

TEST_F(PlayerControls, AnAirStrikeSendsThreeAircraftAndWaitsTenSeconds) {
    Vehicle* tank = AddVehicle(kTank);
    tank->airStrikes = 2;
    TheMissionState.aircraftCounter = 6;
    Matrix4 view;
    SetIdentityMatrix(view);
    RotateMatrixY(view, 0.7f);
    // The heading is taken from the current view, so it must be set before the frame runs. The
    // turn of 0.7 keeps the heading off the plain cases.
    SetViewMatrix(view);
    Controls(CentredInput({DIK_B}));
    EXPECT_EQ(tank->airStrikes, 1);
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>{49});
    ASSERT_EQ(sink_.aircraft.size(), 3u);
    Vector2 points[3];
    const float heading = StrikeHeading(view);
    AirStrikePoints(tank->x, tank->z, heading, points);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sink_.aircraft[i].x, points[i].x, 1e-3f);
        EXPECT_NEAR(sink_.aircraft[i].z, points[i].y, 1e-3f);
        EXPECT_EQ(sink_.aircraft[i].heading, heading);
        // The three aircraft of one strike share the number the counter had before it; the counter
        // then moves on by three, from 6 to 9.
        EXPECT_EQ(sink_.aircraft[i].number, 6);
    }
    EXPECT_EQ(TheMissionState.aircraftCounter, 9);
    EXPECT_EQ(TheMissionState.raidTimer, 10.0f);
    // Held on: refused until the timer has run out, then Return calls the
    // second; with none left nothing more comes.
    sink_.ClearFrame();
    // 99 frames of 100 ms are 9.9 s, just short of the ten.
    for (int frame = 0; frame < 99; ++frame) Controls(CentredInput({DIK_RETURN}), 100);
    EXPECT_TRUE(sink_.aircraft.empty());
    // Up to three frames, because the exact frame in which the timer reaches 0 depends on float
    // rounding. The loop ends with the first strike, so only one is counted.
    for (int frame = 0; frame < 3 && sink_.aircraft.empty(); ++frame) Controls(CentredInput({DIK_RETURN}), 100);
    EXPECT_EQ(sink_.aircraft.size(), 3u);
    EXPECT_EQ(tank->airStrikes, 0);
    // With the timer at 0, the refusal below can only come from having no strikes left.
    TheMissionState.raidTimer = 0.0f;
    sink_.ClearFrame();
    Controls(CentredInput({DIK_B}));
    EXPECT_TRUE(sink_.aircraft.empty());
}

TEST_F(PlayerControls, TheBattlesSinkAddsTheAircraftToTheWorldAtTheirHeight) {
    TheObjectWorld = new ObjectWorld(nullptr);
    // This is the battle's own sink instead of the recording one, so the call adds a real entry to
    // the world. The arguments carry no height; the 3000 checked below is the sink's own.
    VehicleEntry* entry = BattleFrameSink().AddAircraft(300.0f, 400.0f, 1.5f, 12);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->vehicle, nullptr);
    EXPECT_EQ(entry->vehicle->type, kAircraftType);
    EXPECT_EQ(entry->vehicle->x, 300.0f);
    EXPECT_EQ(entry->vehicle->y, 3000.0f);
    EXPECT_EQ(entry->vehicle->z, 400.0f);
    EXPECT_FLOAT_EQ(entry->vehicle->heading, 1.5f);
}

TEST_F(PlayerControls, AWreckNeitherAimsNorFiresNorDrivesButTheCursorIsCentred) {
    Vehicle* tank = AddVehicle(kTank);
    tank->state = kVehicleWreckState;
    // Strikes are in stock and B is down, so a working tank would have called one; the count must
    // stay at 3.
    tank->airStrikes = 3;
    TheBattleSettings.mouseSensitivityX = 1.0f;
    FrameInput input = CentredInput({DIK_UP, DIK_B, DIK_CAPITAL});
    // On a working tank 100 pixels would turn the aim by about 0.31 rad.
    input.cursor.x += 100;
    Controls(input);
    EXPECT_EQ(TheMissionState.aimYaw, 0.0f);
    EXPECT_EQ(tank->forward, 0);
    EXPECT_EQ(tank->airStrikes, 3);
    EXPECT_TRUE(sink_.sounds.empty());
    // Caps Lock still sets this flag on a wreck, so not every control is skipped.
    EXPECT_EQ(tank->alignToTurret, 1);
    EXPECT_EQ(sink_.cursorCentred, 1);
}

TEST_F(PlayerControls, WhilePausedOnlyTheShakeRuns) {
    Vehicle* tank = AddVehicle(kTank);
    TheMissionState.paused = 1;
    // At 0.1 per ms, the 10 ms frame moves the shake from 0 to 1 on its way to 10.
    TheMissionState.shakeATarget = 10.0f;
    // Set beforehand to show that a paused frame leaves the drive commands as they were instead of
    // rewriting them from the keys.
    tank->forward = 1;
    // The input combines a wheel step, a drive key and a pointer offset, each of which would leave
    // a mark on an unpaused frame.
    FrameInput input = Wheel(-1);
    input.SetKey(DIK_S, true);
    input.cursor.x += 50;
    Controls(input, 10);
    EXPECT_FLOAT_EQ(TheMissionState.shakeAPosition, 1.0f);
    EXPECT_EQ(tank->shellKind, 0);
    EXPECT_EQ(tank->forward, 1);
    EXPECT_EQ(tank->cameraZoom[4], 0.0f);
    EXPECT_EQ(TheMissionState.aimYaw, 0.0f);
    EXPECT_EQ(sink_.cursorCentred, 0);
}

TEST_F(PlayerControls, SOrbitsTheFixedCameraWhileItBacksUpAndXTheOtherWay) {
    Vehicle* tank = AddVehicle(kTank);
    Controls(CentredInput({DIK_S}), 50);
    // The orbit turns by 0.001 per ms: 50 ms of S give 0.05, and 20 ms of X take 0.02 back.
    EXPECT_FLOAT_EQ(tank->cameraZoom[4], 0.05f);
    EXPECT_EQ(tank->back, 1);
    Controls(CentredInput({DIK_X}), 20);
    EXPECT_FLOAT_EQ(tank->cameraZoom[4], 0.03f);
}

TEST_F(PlayerControls, TheHullFollowsTheTurretWhileTheRightButtonOrCapsLockIsHeld) {
    Vehicle* tank = AddVehicle(kTank);
    FrameInput input = CentredInput();
    input.motion.buttons = kRightButtonBit;
    Controls(input);
    EXPECT_EQ(tank->alignToTurret, 1);
    // The flag is set anew each frame, so letting the button go clears it.
    Controls(CentredInput());
    EXPECT_EQ(tank->alignToTurret, 0);
    Controls(CentredInput({DIK_CAPITAL}));
    EXPECT_EQ(tank->alignToTurret, 1);
}

TEST_F(PlayerControls, TheRaidTimerRunsDownToZero) {
    AddVehicle(kTank);
    TheMissionState.raidTimer = 0.25f;
    Controls(CentredInput(), 100);
    EXPECT_FLOAT_EQ(TheMissionState.raidTimer, 0.15f);
    Controls(CentredInput(), 100);
    Controls(CentredInput(), 100);
    // 0.25 falls to 0.15, then 0.05, and the third step would pass 0. The exact comparison shows
    // that the timer is held at 0 instead of going negative.
    EXPECT_EQ(TheMissionState.raidTimer, 0.0f);
}

TEST(WrapAngle, KeepsAnglesWithinAHalfTurn) {
    EXPECT_FLOAT_EQ(WrapAngle(0.5f), 0.5f);
    EXPECT_NEAR(WrapAngle(kPi + 0.5f), -kPi + 0.5f, 1e-6f);
    EXPECT_NEAR(WrapAngle(-kPi - 0.5f), kPi - 0.5f, 1e-6f);
    // Four whole turns come off: 7 pi - 8 pi = -pi. The tolerance is wider because the float error
    // grows with the angle.
    EXPECT_NEAR(WrapAngle(7.0f * kPi + 0.25f), -kPi + 0.25f, 1e-4f);
    // Neighbouring floats near 3e9 are 256 apart, far more than a turn, so only the range can be
    // checked and no particular angle.
    const float huge = WrapAngle(3.0e9f);
    EXPECT_GE(huge, -kPi);
    EXPECT_LE(huge, kPi);
    // NaN and infinity have no angle to wrap to, so both give 0 and can't spread into the aim.
    EXPECT_EQ(WrapAngle(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(WrapAngle(std::numeric_limits<float>::infinity()), 0.0f);
}

}  // namespace
