// The vehicle record of the level objects file: the fixed part, the long
// state block with its routes, controller record, messages and emitter
// references, the three AI groups, what the reader keeps and recomputes, and
// every way a record can break the file's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ObjectsFileWriter.h"
#include "VehicleRecordWriter.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/pipeline/MatrixMath.h"
#include "vehicle_fixtures.h"

namespace {

using vehicle_fixtures::BattleVehicleTest;
using VehicleFile = BattleVehicleTest;

constexpr float kTwoPi = 6.2831855f;

// The minimal record, written out by hand: type 0, placementId 0, heading 0,
// hull digits 0 0 1, identity orientation, everything else 0, flags 0.
const uint8_t kMinimalRecord[112] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The outcome of reading one record. A null vehicle means the record was refused, and the reason
// then holds the cursor's message. consumed is where the cursor stood at the end, which the tests
// compare with the record's length.
struct ReadResult {
    std::unique_ptr<Vehicle> vehicle;
    size_t consumed = 0;
    std::string reason;
};

// The cursor works on the caller's bytes, and all that is needed is taken from it before it goes.
// Reading also has an effect outside the result: links to other vehicles are queued in the global
// VehicleIdLinks and stay there until resolved or cleared.
ReadResult Read(const std::vector<uint8_t>& bytes) {
    ObjectsFileCursor cursor(bytes.data(), bytes.size());
    ReadResult result;
    result.vehicle.reset(ReadVehicleRecord(cursor));
    result.consumed = cursor.Position();
    result.reason = cursor.Reason();
    return result;
}

ReadResult Read(const VehicleRecordDescription& description) { return Read(WriteVehicleRecord(description).bytes); }

// Answers each queued id with the same vehicle and returns the ids in the order they were asked
// for. Resolving writes into the pointers of the vehicles that were read, so those must still be
// alive.
std::vector<PlacementId> ResolveLinks(Vehicle* into) {
    std::vector<PlacementId> ids;
    VehicleIdLinks.Resolve([&](PlacementId id) {
        ids.push_back(id);
        return into;
    });
    return ids;
}

TEST_F(VehicleFile, TheMinimalRecordIsThePlayersShermanWithTheAIDefaults) {
    ReadResult r = Read(std::vector<uint8_t>(std::begin(kMinimalRecord), std::end(kMinimalRecord)));
    ASSERT_NE(r.vehicle, nullptr) << r.reason;
    // The flags word at offset 108 ends the fixed part. With all flags 0 nothing follows it, so
    // the record is 112 bytes long.
    EXPECT_EQ(r.consumed, 112u);
    const Vehicle& v = *r.vehicle;
    EXPECT_EQ(v.type, 0u);
    EXPECT_EQ(v.placementId, 0);
    EXPECT_EQ(v.heading, 0.0f);
    EXPECT_EQ(v.hullNumber[0], 0u);
    EXPECT_EQ(v.hullNumber[1], 0u);
    EXPECT_EQ(v.hullNumber[2], 1u);
    // In a 4 by 4 matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(v.orientation.m[k], k % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(v.state, 0u);
    EXPECT_EQ(v.initialState, AIStateParado);
    // With flags 0 the file says nothing about the AI, so these settings are the defaults that a
    // record without the AI groups leaves in place.
    EXPECT_EQ(v.searchMode, 2);
    EXPECT_EQ(v.sightingMode, 3);
    EXPECT_EQ(v.roamsFree, 1);
    EXPECT_EQ(v.sightClass, 2);
    EXPECT_EQ(v.leashRadius, 8000);
    // The controller points back at the vehicle that contains it, so it must be set to the address
    // of the object the reader returns.
    EXPECT_EQ(v.ai.owner, r.vehicle.get());
    EXPECT_EQ(v.ai.messages, nullptr);
    EXPECT_EQ(v.health, 100.0f);
    EXPECT_TRUE(VehicleIdLinks.IsEmpty());
}

TEST_F(VehicleFile, TheWriterWritesTheMinimalRecordByteForByte) {
    const ObjectsFileBytes image = WriteVehicleRecord({});
    EXPECT_EQ(image.bytes, std::vector<uint8_t>(std::begin(kMinimalRecord), std::end(kMinimalRecord)));
    // Later tests damage a record through these field names, so the offsets the writer reports
    // have to be right. The position starts at 96, and its 12 bytes end where the flags begin.
    EXPECT_EQ(image.Offset("flags"), 108u);
    EXPECT_EQ(image.Offset("x"), 96u);
}

TEST_F(VehicleFile, ARecordRightAfterAnotherReadsFromItsOwnStart) {
    std::vector<uint8_t> bytes(std::begin(kMinimalRecord), std::end(kMinimalRecord));
    VehicleRecordDescription second;
    second.type = 2;
    second.placementId = 77;
    second.hullNumber = {3, 4, 5};
    second.x = 1000;
    second.z = -500;
    second.aiSkills = AISkillsDescription{};
    // The skills group makes the second record 112 + 24 = 136 bytes long, so the two records
    // differ in length and the whole buffer is 248 bytes.
    second.aiSkills->aimSkill = 3;
    const ObjectsFileBytes image = WriteVehicleRecord(second);
    bytes.insert(bytes.end(), image.bytes.begin(), image.bytes.end());
    ObjectsFileCursor cursor(bytes.data(), bytes.size());
    std::unique_ptr<Vehicle> first(ReadVehicleRecord(cursor));
    // Both reads share one cursor. The second succeeds only if the first stopped at exactly byte
    // 112.
    std::unique_ptr<Vehicle> next(ReadVehicleRecord(cursor));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(next, nullptr) << cursor.Reason();
    EXPECT_EQ(next->type, 2u);
    EXPECT_EQ(next->placementId, 77);
    EXPECT_EQ(next->hullNumber[2], 5u);
    EXPECT_EQ(next->x, 1000.0f);
    EXPECT_EQ(next->aimSkill, 3);
    EXPECT_EQ(cursor.Remaining(), 0u);
}

// --- The writer's blocks, read back ---------------------------------------

LongStateDescription SmallLongBlock() {
    LongStateDescription block;
    block.patrolRoute = {{100, 200}, {300, 400}};
    // A message is its delay, kind, x and z, 16 bytes in all; a waypoint is x and z, 8 bytes.
    block.messages = {{1.5f, 2, 10, 20}};
    // Three references, more than the one dust node a side of the type used below, to show that
    // the count in the file does not size the slots.
    block.leftDust = {7, 8, 9};
    return block;
}

TEST_F(VehicleFile, EveryBlockConsumesItsOwnLength) {
    InstallGeneratedType(3);  // a half-track: one dust point a side, one exhaust
    const struct {
        const char* what;
        bool longState, search, skills, sight;
        // The fixed part is 112 bytes and each flag adds its own block. The long block takes 288
        // bytes before its lists are counted. All four together give 112 + 288 + 16 + 16 + 12 + 37
        // + 24 + 4 = 509.
        size_t length;
    } cases[] = {
        {"flags 0", false, false, false, false, 112},
        {"the long block with two waypoints, a message and three references", true, false, false, false,
         112 + 288 + 2 * 8 + 16 + 3 * 4},
        {"the search group", false, true, false, false, 112 + 37},
        {"the skills group", false, false, true, false, 112 + 24},
        {"the sight group", false, false, false, true, 112 + 4},
        {"all four", true, true, true, true, 112 + 288 + 2 * 8 + 16 + 3 * 4 + 37 + 24 + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleRecordDescription d;
        d.type = 3;
        if (c.longState) d.longState = SmallLongBlock();
        if (c.search) d.aiSearch = AISearchDescription{};
        if (c.skills) d.aiSkills = AISkillsDescription{};
        if (c.sight) d.sightClass = 4;
        const ObjectsFileBytes image = WriteVehicleRecord(d);
        EXPECT_EQ(image.bytes.size(), c.length);
        ReadResult r = Read(image.bytes);
        ASSERT_NE(r.vehicle, nullptr) << r.reason;
        // Equality matters in both directions: reading too little or too much would shift the
        // start of the next record.
        EXPECT_EQ(r.consumed, c.length);
        // One slot per dust node, whatever the file's reference count.
        EXPECT_EQ(r.vehicle->leftDustEmitters.size(), 1u);
        EXPECT_EQ(r.vehicle->exhaustEmitters.size(), 1u);
        // Without the sight group the vehicle keeps its default of 2, so the 4 is expected only
        // when the group was written.
        if (c.sight) {
            EXPECT_EQ(r.vehicle->sightClass, 4);
        }
    }
}

TEST_F(VehicleFile, TheAIGroupsFillTheirSettings) {
    VehicleRecordDescription d;
    // The values follow the order of the expectations below. Many differ from the defaults, such
    // as search mode 0 where 2 is the default, so a group that is skipped would show.
    d.aiSearch = AISearchDescription{0, 1, 2, 30, 10, 12.5f, 3.0f, 4, 5, 3};
    d.aiSkills = AISkillsDescription{1, 6, 1, 3, 0, 2};
    d.sightClass = 1;
    ReadResult r = Read(d);
    ASSERT_NE(r.vehicle, nullptr) << r.reason;
    const Vehicle& v = *r.vehicle;
    EXPECT_EQ(v.searchMode, 0);
    EXPECT_EQ(v.chaseMode, 1);
    EXPECT_EQ(v.sightingMode, 2);
    EXPECT_EQ(v.transportTotal, 30);
    EXPECT_EQ(v.transportLoad, 10);
    EXPECT_EQ(v.loadingTime, 12.5f);
    EXPECT_EQ(v.spareAIFloat, 3.0f);
    EXPECT_EQ(v.waypointPause, 4);
    EXPECT_EQ(v.homePause, 5);
    EXPECT_EQ(v.patrolMode, 3);
    EXPECT_EQ(v.usesPathfinding, 1);
    EXPECT_EQ(v.startDelay, 6);
    EXPECT_EQ(v.dormant, 1);
    EXPECT_EQ(v.reactionSkill, 3);
    EXPECT_EQ(v.fireRateSkill, 0);
    EXPECT_EQ(v.aimSkill, 2);
    EXPECT_EQ(v.sightClass, 1);
}

// A long block whose every kept field differs from its default.
LongStateDescription FullLongBlock() {
    LongStateDescription b;
    b.mgElevation = 0.1f;
    b.mgRotation = 0.2f;
    b.state = 2;
    b.reserved = 99;
    b.speed = 0.5f;
    b.lateralSpeed = 0.25f;
    b.hullTurn = 0.03f;
    b.spareHeight = 44;
    b.aircraftTurn = 0.4f;
    b.gunRecoil = 5;
    b.mgRecoil = 1;
    b.coaxialRecoil = 2;
    b.zooms = {1, 2, 3, 4, 5};
    b.cameraMode = 5;
    // Bits 0 and 2 are set; the other two commands must read back as 0.
    b.commands = 0x5;  // forward and left
    // Of these ten values only the fifth, 7.5, is expected back, as the rock timer.
    b.drive = {0.1f, 0.2f, 0.3f, 0.4f, 7.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    b.figures = {11, 12, 13, 14, 15};
    // 0x72 sets bits 1, 4, 5 and 6. roamsFree is not among them, so its default of 1 must be
    // overwritten with 0.
    b.aiFlags = 0x72;  // callsForHelp, sweepsTurret, fleesOnSight, wantsRepair
    b.initialState = AIStatePatrulla;
    b.spareInts = {1, 2, 3, 4};
    b.leashRadius = 1234;
    b.spareFactors = {0.5f, 0.75f};
    b.linkedVehicle = 42;
    // -1 stands for no vehicle and queues no link, so 42 is the only id this block asks for.
    b.partner = -1;
    b.patrolRoute = {{10, 20}, {30, 40}, {50, 60}};
    b.currentWaypoint = 1;
    b.path = {{-1, -2}};
    b.sweepStep = 3;
    b.sweepTimer = 2;
    b.glanceStep = 2;
    b.glanceBase = 0.5f;
    // The home values differ from the record's own position and heading, so the test can tell
    // which of the two the reader used.
    b.homeX = 9;
    b.homeZ = 8;
    b.homeHeading = 7;
    b.gunTimer = 1.5f;
    b.spareTimer = 3;
    b.mgTimer = 4;
    b.aiBytes = {1, 0, 1, 1, 1};
    b.avoidMode = 2;
    b.initialStateCopy = 5;
    b.lastKnownX = 111;
    b.lastKnownZ = 222;
    b.aimError = {0.01f, 0.02f};
    b.engaged = 1;
    b.aimMemory = {333, 444};
    b.controllerWord = 0xDEADBEEF;
    b.controllerState = AIStateAtaque;
    b.messages = {{1.0f, 7, 5, 6}, {2.0f, 4, 7, 8}, {3.0f, 0, 9, 10}};
    // Two references on the left, none on the right and one exhaust: the three lists are counted
    // separately, and an empty one still has its count in the file.
    b.leftDust = {0xFFFFFFFF, 0xFFFFFFFF};
    b.rightDust = {};
    b.exhausts = {5};
    return b;
}

TEST_F(VehicleFile, TheLongBlockKeepsItsRuntimeStateAndTheStatsAreRecomputed) {
    InstallGeneratedType(0);
    // The type and its physics have to be in place before the read, because the reader computes
    // the vehicle's stats from them.
    PhysicsSet& p = GetVehicleType(0).physics;
    p.Masa = 1000;
    p.Rozamiento = 0.002f;
    p.MaxVel = 40;
    p.Potencia = 10;
    VehicleRecordDescription d;
    d.x = 500;
    d.z = 600;
    d.heading = 1.25f;
    d.longState = FullLongBlock();
    ReadResult r = Read(d);
    ASSERT_NE(r.vehicle, nullptr) << r.reason;
    const Vehicle& v = *r.vehicle;
    // Kept.
    EXPECT_EQ(v.mgElevation, 0.1f);
    EXPECT_EQ(v.mgRotation, 0.2f);
    EXPECT_EQ(v.state, 2u);
    EXPECT_EQ(v.reserved, 99u);
    EXPECT_EQ(v.speed, 0.5f);
    EXPECT_EQ(v.hullTurn, 0.03f);
    EXPECT_EQ(v.spareHeight, 44.0f);
    EXPECT_EQ(v.aircraftTurn, 0.4f);
    EXPECT_EQ(v.gunRecoil, 5.0f);
    EXPECT_EQ(v.rockTimer, 7.5f);
    EXPECT_EQ(v.cameraMode, 5u);
    EXPECT_EQ(v.forward, 1);
    EXPECT_EQ(v.back, 0);
    EXPECT_EQ(v.left, 1);
    EXPECT_EQ(v.right, 0);
    EXPECT_EQ(v.answersHelpCalls, 0);
    EXPECT_EQ(v.callsForHelp, 1);
    EXPECT_EQ(v.roamsFree, 0);
    EXPECT_EQ(v.sweepsTurret, 1);
    EXPECT_EQ(v.fleesOnSight, 1);
    EXPECT_EQ(v.wantsRepair, 1);
    EXPECT_EQ(v.passesPlayer, 0);
    EXPECT_EQ(v.initialState, AIStatePatrulla);
    EXPECT_EQ(v.spareAIInts[3], 4);
    EXPECT_EQ(v.leashRadius, 1234);
    EXPECT_EQ(v.spareAIFactors[1], 0.75f);
    EXPECT_EQ(v.mustCloseIn, 1);
    EXPECT_EQ(v.lastKnownX, 111.0f);
    EXPECT_EQ(v.lastKnownZ, 222.0f);
    EXPECT_EQ(v.lastAimError[1], 0.02f);
    // Stored as the integer 1 and kept as a float.
    EXPECT_EQ(v.engagedLastFrame, 1.0f);
    EXPECT_EQ(v.aimMemory[0], 333.0f);
    EXPECT_EQ(v.aimMemory[1], 444.0f);
    EXPECT_EQ(v.ai.state, AIStateAtaque);
    ASSERT_EQ(v.patrolRoute->Count(), 3u);
    // Advance counts from 1 on a fresh route: Advance(2) lands on the second waypoint, (30, 40),
    // and Advance(1) below on the only one of the path.
    EXPECT_EQ(v.patrolRoute->Advance(2)->x, 30.0f);
    ASSERT_EQ(v.path->Count(), 1u);
    EXPECT_EQ(v.path->Advance(1)->z, -2.0f);
    // Cleared, or taken again from the type.
    EXPECT_EQ(v.pitch, 0.0f);
    EXPECT_EQ(v.rollVelocity, 0.0f);
    EXPECT_EQ(v.lateralSpeed, 0.0f);
    EXPECT_EQ(v.drivePower, 0.0f);
    EXPECT_EQ(v.turnValue, 0.0f);
    EXPECT_EQ(v.frontWheelSpin, 0.0f);
    EXPECT_EQ(v.spareTimer, 0.0f);
    EXPECT_EQ(v.mgTimer, 0.0f);
    for (float zoom : v.cameraZoom) EXPECT_EQ(zoom, 0.0f);
    // Mass times friction: 1000 * 0.002 = 2.
    EXPECT_FLOAT_EQ(v.frictionForce, 2.0f);
    EXPECT_FLOAT_EQ(v.topSpeed, 40 * kSpeedUnitsPerMs);
    EXPECT_EQ(v.health, 100.0f);
    EXPECT_EQ(v.roundsHVAP, 9);
    EXPECT_EQ(v.currentWaypoint, nullptr);
    EXPECT_EQ(v.busy, 0);
    // The other flags around it reset to 0, but this one resets to 1.
    EXPECT_EQ(v.turretRestored, 1);
    EXPECT_EQ(v.engaged, 0);
    EXPECT_EQ(v.skirmishing, 0);
    EXPECT_EQ(v.avoidMode, 0);
    EXPECT_EQ(v.sweepStep, 0);
    EXPECT_EQ(v.glanceStep, 0);
    EXPECT_EQ(v.glanceBase, 0.0f);
    EXPECT_EQ(v.gunTimer, 0.0f);
    EXPECT_EQ(v.aiShotTimer, 1.0f);
    // The file's home of 9, 8 and heading 7 is dropped. Home becomes the place where the record
    // puts the vehicle: 500, 600 and heading 1.25.
    EXPECT_EQ(v.homeX, 500.0f);
    EXPECT_EQ(v.homeZ, 600.0f);
    EXPECT_EQ(v.homeHeading, 1.25f);
    // Messages in file order, their kinds kept.
    ASSERT_EQ(v.ai.MessageCount(), 3u);
    EXPECT_EQ(v.ai.messages->kind, 7);
    EXPECT_EQ(v.ai.messages->x, 5.0f);
    // A message in the file has only x and z, so its height is 0.
    EXPECT_EQ(v.ai.messages->y, 0.0f);
    EXPECT_EQ(v.ai.messages->z, 6.0f);
    EXPECT_EQ(v.ai.messages->next->kind, 4);
    EXPECT_EQ(v.ai.messages->next->next->delay, 3.0f);
    EXPECT_EQ(v.ai.messages->next->next->next, nullptr);
    // Only the link of an id other than -1 is registered.
    Vehicle* other = reinterpret_cast<Vehicle*>(0x1000);
    EXPECT_EQ(ResolveLinks(other), std::vector<PlacementId>{42});
    EXPECT_EQ(v.linkedVehicle, other);
    EXPECT_EQ(v.partner, nullptr);
}

TEST_F(VehicleFile, APartnerLinkFillsThePartnerOnceResolved) {
    VehicleRecordDescription d;
    d.longState = LongStateDescription{};
    // The default linkedVehicle queues nothing, so 9 is the only id asked for.
    d.longState->partner = 9;
    ReadResult r = Read(d);
    ASSERT_NE(r.vehicle, nullptr);
    // Until the links are resolved the pointer is null, since the partner's record may come later
    // in the file.
    EXPECT_EQ(r.vehicle->partner, nullptr);
    Vehicle* other = reinterpret_cast<Vehicle*>(0x2000);
    EXPECT_EQ(ResolveLinks(other), std::vector<PlacementId>{9});
    EXPECT_EQ(r.vehicle->partner, other);
    EXPECT_EQ(r.vehicle->linkedVehicle, nullptr);
}

TEST_F(VehicleFile, AWreckReadFromTheFileHasNoEmitterSlots) {
    InstallGeneratedType(0);
    VehicleRecordDescription d;
    d.longState = SmallLongBlock();
    d.longState->state = kVehicleWreckState;
    ReadResult r = Read(d);
    ASSERT_NE(r.vehicle, nullptr) << r.reason;
    EXPECT_TRUE(r.vehicle->leftDustEmitters.empty());
    EXPECT_TRUE(r.vehicle->exhaustEmitters.empty());
    // The references are read past even though a wreck gets no slots for them, so the next record
    // still starts in the right place.
    EXPECT_EQ(r.consumed, WriteVehicleRecord(d).bytes.size());
}

TEST_F(VehicleFile, BothTurretsAreTurnedAndTheLowDetailGunIsRaised) {
    InstallGeneratedType(0);
    VehicleRecordDescription d;
    d.turretAngle = 0.6f;
    d.gunElevation = 0.2f;
    ReadResult r = Read(d);
    ASSERT_NE(r.vehicle, nullptr);
    const VehicleNodeBinding& nodes = GetVehicleType(0).nodes;
    const VehicleNodeBinding& low = TheVehicleCatalogue.lowDetailNodes[0];
    // The expected pose is the model's own node matrix, turned first by yaw and then by pitch. The
    // model keeps the rest pose while each instance has its own copy of the nodes, so comparing
    // the two shows what the reader turned.
    auto expectPose = [](ModelInstance* instance, int32_t node, float yaw, float pitch) {
        Matrix4 expected = instance->model->nodes[node]->local_matrix;
        if (yaw != 0.0f) RotateMatrixY(expected, yaw);
        if (pitch != 0.0f) RotateMatrixX(expected, pitch);
        for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(instance->nodes[node]->local_matrix.m[k], expected.m[k]) << k;
    };
    // The turret's angle goes in with its sign reversed, 0.6 as -0.6 about Y, while the gun's 0.2
    // below keeps its sign about X.
    expectPose(r.vehicle->detailedModel, nodes.turret, -0.6f, 0);
    expectPose(r.vehicle->lowDetailModel, low.turret, -0.6f, 0);
    expectPose(r.vehicle->lowDetailModel, low.gunBase, 0, 0.2f);
    // The detailed gun is the frame update's to pose.
    expectPose(r.vehicle->detailedModel, nodes.gunBase, 0, 0);
}

TEST_F(VehicleFile, EveryTypeStandsOnTheGroundAndHeadingsWrap) {
    UseFlatTerrain(12);
    // An aircraft 3000 up is the hardest case: if any class kept the stored height it would be
    // this one, yet it is set on the ground too.
    GetVehicleType(34).physics.Vehiculo = VehicleClassAircraft;
    VehicleRecordDescription d;
    d.type = 34;
    d.x = 900;
    d.y = 3000;
    d.z = 900;
    d.heading = 7.0f;
    ReadResult r = Read(d);
    ASSERT_NE(r.vehicle, nullptr);
    EXPECT_EQ(r.vehicle->y, BattleTerrainHeight(900, 900));
    // 7 - 6.2831855 is about 0.7168, the same direction within one turn.
    EXPECT_NEAR(r.vehicle->heading, 7.0f - kTwoPi, 1e-6);
}

// --- Validation -----------------------------------------------------------

// A complete record with every block and both links.
VehicleRecordDescription CompleteRecord() {
    // Uses type 3, so a test has to install that type first. The two links are 42 from the full
    // block and the partner 12 set here, and the whole record is 557 bytes long.
    VehicleRecordDescription d;
    d.type = 3;
    d.placementId = 11;
    d.longState = FullLongBlock();
    d.longState->partner = 12;
    d.aiSearch = AISearchDescription{};
    d.aiSkills = AISkillsDescription{};
    d.sightClass = 2;
    return d;
}

// The bits are copied as they are, so NaN and infinity reach the record unchanged.
void PutF32(ObjectsFileBytes& image, const std::string& field, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    image.OverwriteU32(image.Offset(field), bits);
}

TEST_F(VehicleFile, RecordsThatBreakTheRulesBuildNoVehicleAndLeaveNoLink) {
    InstallGeneratedType(3);
    const struct {
        const char* what;
        void (*change)(ObjectsFileBytes&);
        // Looked for as a part of the cursor's message. The path count 0x20000000 times 8 bytes a
        // waypoint is exactly 2^32, which wraps to 0 in 32 bits, so a length check done in that
        // width would let the route through.
        const char* reason;
    } cases[] = {
        {"type 45", [](ObjectsFileBytes& i) { i.OverwriteU32(i.Offset("type"), 45); }, "vehicle type 45 out of range"},
        {"a huge patrol route",
         [](ObjectsFileBytes& i) { i.OverwriteU32(i.Offset("long.patrolRoute.count"), 0xFFFFFFFF); },
         "route of 4294967295 waypoints past the end of the file"},
        {"a huge path", [](ObjectsFileBytes& i) { i.OverwriteU32(i.Offset("long.path.count"), 0x20000000); },
         "route of 536870912 waypoints past the end of the file"},
        {"messages beyond the file",
         [](ObjectsFileBytes& i) { i.OverwriteU32(i.Offset("long.controller.count"), 1000); }, "message list"},
        {"exhaust references beyond the file",
         [](ObjectsFileBytes& i) { i.OverwriteU32(i.Offset("long.exhausts.count"), 100); }, "exhaust list"},
        {"initial state -1",
         [](ObjectsFileBytes& i) { i.OverwriteU32(i.Offset("long.initialState"), 0xFFFFFFFF); },
         "initial state -1 out of range"},
        {"a NaN x", [](ObjectsFileBytes& i) { PutF32(i, "x", std::numeric_limits<float>::quiet_NaN()); }, "x at"},
        {"an infinite heading",
         [](ObjectsFileBytes& i) { PutF32(i, "heading", std::numeric_limits<float>::infinity()); }, "heading"},
        {"a NaN waypoint", [](ObjectsFileBytes& i) { PutF32(i, "long.patrolRoute[1].z", std::nanf("")); },
         "waypoint z"},
        {"an infinite message delay",
         [](ObjectsFileBytes& i) { PutF32(i, "long.message[2].delay", -std::numeric_limits<float>::infinity()); },
         "message delay"},
        {"a NaN loading time", [](ObjectsFileBytes& i) { PutF32(i, "ai1.loadingTime", std::nanf("")); },
         "loadingTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so the one change is the only thing wrong with the
        // record.
        ObjectsFileBytes image = WriteVehicleRecord(CompleteRecord());
        c.change(image);
        ReadResult r = Read(image.bytes);
        EXPECT_EQ(r.vehicle, nullptr);
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        // A queued link leads to a pointer inside the vehicle. If a refused record left one
        // behind, resolving it would write into freed memory.
        EXPECT_TRUE(VehicleIdLinks.IsEmpty());
        // Keeps a link left by one failing case from failing the ones after it.
        ClearIdLinks();
    }
    // The untouched record reads, with both links.
    ReadResult whole = Read(CompleteRecord());
    ASSERT_NE(whole.vehicle, nullptr) << whole.reason;
    // Only the number of links matters here, so they are resolved to null.
    EXPECT_EQ(ResolveLinks(nullptr).size(), 2u);
}

// The controller's stored state runs no entry action and the reset before
// play replaces it: a value outside the table costs the record nothing but
// itself and reads as standing.
TEST_F(VehicleFile, AControllerStateOutsideTheTableReadsAsStanding) {
    InstallGeneratedType(3);
    // Read as signed numbers, 0xFFFFFFFF is -1 and 0x80000000 is the lowest value there is, so a
    // check of the upper bound alone would accept both.
    for (uint32_t stored : {24u, 0xFFFFFFFFu, 0x80000000u, 1000u}) {
        SCOPED_TRACE(stored);
        ObjectsFileBytes image = WriteVehicleRecord(CompleteRecord());
        image.OverwriteU32(image.Offset("long.controller.state"), stored);
        ReadResult r = Read(image.bytes);
        ASSERT_NE(r.vehicle, nullptr) << r.reason;
        // The damaged state still takes up its four bytes, so the reader stays in step with the
        // fields after it.
        EXPECT_EQ(r.consumed, image.bytes.size());
        const Vehicle& v = *r.vehicle;
        EXPECT_EQ(v.ai.state, AIStateParado);
        // What follows the state is read as usual.
        EXPECT_EQ(v.ai.MessageCount(), 3u);
        EXPECT_EQ(v.sightClass, 2);
        EXPECT_EQ(v.initialState, AIStatePatrulla);
        EXPECT_EQ(ResolveLinks(nullptr).size(), 2u);
    }
}

TEST_F(VehicleFile, ARecordCutAtAnyFieldFails) {
    InstallGeneratedType(3);
    const ObjectsFileBytes image = WriteVehicleRecord(CompleteRecord());
    // Guards the loop below, which would prove nothing if the writer had recorded no fields.
    ASSERT_GT(image.fields.size(), 100u);
    for (const ObjectsFileField& field : image.fields) {
        // Two cuts for each field: one where it begins, so that it is missing altogether, and one
        // a byte short of its end. For the flags word at 108 these are 108 and 111 bytes. For a
        // field of one byte both are the same cut.
        for (size_t cut : {field.offset, field.offset + field.size - 1}) {
            std::vector<uint8_t> bytes(image.bytes.begin(), image.bytes.begin() + static_cast<long>(cut));
            ReadResult r = Read(bytes);
            // Stops at the first failure, since one broken check would otherwise be reported for
            // hundreds of cuts.
            ASSERT_EQ(r.vehicle, nullptr) << "cut at " << cut << " in " << field.name;
            ASSERT_TRUE(VehicleIdLinks.IsEmpty()) << field.name;
        }
    }
}

TEST_F(VehicleFile, TheObjectsFileWriterFramesEachRecordWithItsEntryWords) {
    ObjectsFileDescription file;
    file.vehicles.resize(2);
    file.vehicles[0].storedWord = 5;
    file.vehicles[1].vehicle.type = 7;
    const ObjectsFileBytes image = WriteObjectsFile(file);
    // Three words come before the entries, and each entry is two words followed by a minimal
    // record: 12 + 2 * (8 + 112) = 252.
    EXPECT_EQ(image.bytes.size(), 3 * 4 + 2 * (8 + 112u));
    EXPECT_EQ(image.Offset("vehicles.count"), 8u);
    EXPECT_EQ(image.Offset("vehicle[1].entryType"), 12 + 120 + 4u);
    ObjectsFileCursor cursor(image.bytes.data(), image.bytes.size());
    // The second entry starts at 12 + 120 = 132 and its record 8 bytes later, at 140. The record
    // reader does not know the entry words, so whoever calls it must have moved past them.
    cursor.Skip(image.Offset("vehicle[1].type"));
    std::unique_ptr<Vehicle> v(ReadVehicleRecord(cursor));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, 7u);
}

}  // namespace
