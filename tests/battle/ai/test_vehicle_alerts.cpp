// The vehicle alerts: who hears a shot (distance and the side matrix, the
// player found out), the messages they get (exact delay, point, sender, no
// random draw), help calls, ambulance calls, the patient search and the AI
// reset before play.
#include <gtest/gtest.h>

#include <string>

#include "ai_fixtures.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleSettings.h"

namespace {

// Sets up vehicles of known types at chosen distances, raises one alert or call, and looks at the
// messages, flags and states it leaves behind. Most vehicles are put in the world with Add, and
// MakePlayerEntry then names one of them as the player through a global pointer. Messages are
// inspected while they are still queued in the receiver, so a second alert meets those left by the
// first unless the test frees them. The difficulty and the random generator are global too. The
// last test fills one vehicle with leftover values and checks what the reset makes of them.
constexpr uint32_t kAlliedTank = 0;     // "Sherman"
constexpr uint32_t kGermanTank = 2;     // "panzerVpanther"
constexpr uint32_t kAlliedAmbulance = 6;
constexpr uint32_t kGermanAmbulance = 28;
constexpr uint32_t kAircraft = 34;      // side 2

class VehicleAlerts : public ai_fixtures::AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        for (uint32_t type : {kAlliedTank, kGermanTank, kAlliedAmbulance, kGermanAmbulance, kAircraft}) {
            InstallTank(type);
            if (type != kAlliedTank) CopyPhysics(type);
        }
        // The setting is global and a test below changes it, so each test starts again from
        // normal.
        TheBattleSettings.difficulty = 1;
    }
    // The vehicle has to be in the world already, since its entry is looked up there. MakePlayer
    // serves the vehicles that are kept out of the entries.
    void MakePlayerEntry(Vehicle& v) { PlayerVehicleEntry = world_->FindEntryOfVehicle(&v); }

    // Gives the first queued message of the kind, or null; callers check that there is one before
    // they read its fields.
    static const AIMessage* First(const Vehicle& v, int32_t kind) {
        for (const AIMessage* m = v.ai.messages; m; m = m->next)
            if (m->kind == kind) return m;
        return nullptr;
    }
    // Joins both halves of the generator's state in one number; if it is equal before and after a
    // call, the call drew no random number.
    static uint32_t RandomState() {
        return static_cast<uint32_t>(TheRandomGenerator->lo) | (static_cast<uint32_t>(TheRandomGenerator->hi) << 16);
    }
};

TEST_F(VehicleAlerts, AShotIsHeardWithin12000OnTheGround) {
    Vehicle& shooter = Add(kAlliedTank, 0, 0);
    // One unit inside the reach, and the next vehicle one unit outside it on the other axis.
    Vehicle& near = Add(kGermanTank, 11999, 0);
    Vehicle& far = Add(kGermanTank, 0, 12001);
    // The height of the shot plays no part.
    world_->NoiseAlert(0.0f, 50000.0f, 0.0f, &shooter);
    EXPECT_EQ(Pending(near, AIMessageOigoDisparo), 1u);
    EXPECT_EQ(Pending(far, AIMessageOigoDisparo), 0u);
    EXPECT_EQ(Pending(shooter, AIMessageOigoDisparo), 0u);
}

TEST_F(VehicleAlerts, TheMessageCarriesThePointAndShooterAtTheExactReactionDelay) {
    Vehicle& shooter = Add(kAlliedTank, 0, 0);
    Vehicle& hearer = Add(kGermanTank, 5000, 0);
    // Seconds by difficulty (easy, normal, hard) and skill 0 to 2.
    const float delays[3][3] = {{8.0f, 5.0f, 3.0f}, {5.0f, 3.0f, 1.5f}, {3.0f, 1.5f, 0.0f}};
    for (int32_t skill = 0; skill <= 2; ++skill) {
        for (uint32_t difficulty = 0; difficulty <= 2; ++difficulty) {
            TheBattleSettings.difficulty = difficulty;
            hearer.reactionSkill = skill;
            // A shot message still waiting would keep the next one from being posted, and the old
            // delay would be read again.
            hearer.ai.FreeMessages();
            const uint32_t before = RandomState();
            world_->NoiseAlert(120.0f, 7.0f, -340.0f, &shooter);
            EXPECT_EQ(RandomState(), before) << "no random draw";
            const AIMessage* m = First(hearer, AIMessageOigoDisparo);
            ASSERT_NE(m, nullptr);
            // The table is indexed by difficulty first: easy with skill 0 waits 8 seconds, hard
            // with skill 2 none. The comparison is exact, with no tolerance.
            EXPECT_EQ(m->delay, delays[difficulty][skill]) << "skill " << skill << " difficulty " << difficulty;
            EXPECT_EQ(m->x, 120.0f);
            // The alert was raised at height 7, but the message carries 0.
            EXPECT_EQ(m->y, 0.0f);
            EXPECT_EQ(m->z, -340.0f);
            EXPECT_EQ(m->sender, &shooter);
        }
    }
}

// Shooter x hearer side x hearer condition: posted or not, the player
// revealed or not.
TEST_F(VehicleAlerts, TheSideMatrix) {
    // The order counts: the values index the name tables, and the two player kinds must come last
    // for the >= test below.
    enum Shooter { AlliedAI, GermanAI, PlayerAllied, PlayerGerman };
    enum Condition { Free, Engaged, Skirmishing, AlreadyPending, IsPlayer };
    const char* shooterNames[] = {"Allied AI", "German AI", "player in an Allied tank", "player in a German tank"};
    const char* conditionNames[] = {"free", "engaged", "skirmishing", "pending", "the player"};
    const uint32_t hearerTypes[3] = {kAlliedTank, kGermanTank, kAircraft};
    for (int shooterKind = AlliedAI; shooterKind <= PlayerGerman; ++shooterKind) {
        // The side is also the index into hearerTypes, so that table must list sides 0, 1 and 2 in
        // order.
        for (int32_t side = 0; side <= 2; ++side) {
            for (int condition = Free; condition <= IsPlayer; ++condition) {
                // A player who hears his own shot is no case.
                const bool shooterIsPlayer = shooterKind >= PlayerAllied;
                // Of the 4 * 3 * 5 = 60 combinations this drops 2 * 3 = 6, which leaves 54 worlds.
                if (shooterIsPlayer && condition == IsPlayer) continue;
                NewWorld();
                // The pointer is global and would otherwise still name the player of the
                // combination before.
                PlayerVehicleEntry = nullptr;
                const uint32_t shooterType =
                    shooterKind == AlliedAI || shooterKind == PlayerAllied ? kAlliedTank : kGermanTank;
                Vehicle& shooter = Add(shooterType, 0, 0);
                Vehicle& hearer = Add(hearerTypes[side], 3000, 0);
                if (shooterIsPlayer) MakePlayerEntry(shooter);
                if (condition == IsPlayer) MakePlayerEntry(hearer);
                if (condition == Engaged) hearer.engaged = 1;
                if (condition == Skirmishing) hearer.skirmishing = 1;
                if (condition == AlreadyPending) hearer.ai.Post(Message(AIMessageOigoDisparo, 9.0f));
                // This is 1 in the pending case and 0 in the others, so the check below also shows
                // that no second message joins a waiting one.
                const uint32_t pendingBefore = Pending(hearer, AIMessageOigoDisparo);

                world_->NoiseAlert(0, 0, 0, &shooter);

                const int32_t shooterSide = shooterType == kAlliedTank ? 0 : 1;
                bool hears;
                bool revealed = false;
                if (shooterKind == PlayerGerman) {
                    // The Germans hear him although he sits in a German tank, and so does side 2;
                    // the Allies do not.
                    hears = side != 0;
                    // His own entry is a non-Allied vehicle within reach:
                    // found out before it is skipped as the player's.
                    revealed = true;
                } else {
                    // Any other shooter is heard by the two sides that are not his own, and the
                    // player in an Allied tank counts as an Allied shooter.
                    hears = side != shooterSide;
                }
                // Hearing is not enough: a vehicle that is engaged, skirmishing, already holding a
                // shot message or the player's own gets nothing new.
                const bool posts = hears && condition == Free;
                const std::string label = std::string(shooterNames[shooterKind]) + ", hearer side " +
                                          std::to_string(side) + ", " + conditionNames[condition];
                EXPECT_EQ(Pending(hearer, AIMessageOigoDisparo), pendingBefore + (posts ? 1u : 0u)) << label;
                EXPECT_EQ(shooter.revealed, revealed ? 1 : 0) << label;
            }
        }
    }
}

// The player in a German vehicle is found out by a non-Allied vehicle
// within reach that hears him, even one that posts nothing; here his own
// vehicle is kept out of the entries.
TEST_F(VehicleAlerts, ThePlayerInAGermanVehicleIsFoundOutByAHearer) {
    // Made without Add, so no entry of his own can reveal him, unlike in the matrix above.
    Vehicle& player = MakeVehicle(kGermanTank, 0, 0);
    MakePlayer(player);
    Vehicle& allied = Add(kAlliedTank, 100, 0);
    Vehicle& far = Add(kGermanTank, 0, 12001);
    world_->NoiseAlert(0, 0, 0, &player);
    // One vehicle is near but Allied, the other German but 12001 away, so neither finds him out.
    EXPECT_EQ(player.revealed, 0);
    EXPECT_EQ(allied.ai.messages, nullptr);
    EXPECT_EQ(far.ai.messages, nullptr);
    // Within reach, yet engaged: it gets no message, and still the player is revealed.
    Vehicle& engaged = Add(kGermanTank, 11999, 0);
    engaged.engaged = 1;
    world_->NoiseAlert(0, 0, 0, &player);
    EXPECT_EQ(player.revealed, 1);
    EXPECT_EQ(engaged.ai.messages, nullptr);
    // In an Allied vehicle he is never heard by the Allies, nor found out.
    Vehicle& alliedPlayer = MakeVehicle(kAlliedTank, 0, 0);
    MakePlayer(alliedPlayer);
    world_->NoiseAlert(0, 0, 0, &alliedPlayer);
    // The engaged German tank is within reach this time too, so it is the Allied vehicle that
    // keeps the flag at 0.
    EXPECT_EQ(alliedPlayer.revealed, 0);
    EXPECT_EQ(allied.ai.messages, nullptr);
    EXPECT_EQ(Pending(far, AIMessageOigoDisparo), 0u);
}

TEST_F(VehicleAlerts, WrecksAndAircraftCollectOneShotMessage) {
    Vehicle& shooter = Add(kAlliedTank, 0, 0);
    Vehicle& wreck = Add(kGermanTank, 1000, 0);
    // Being a wreck does not keep a vehicle from getting the message.
    wreck.state = kVehicleWreckState;
    Vehicle& aircraft = Add(kAircraft, 0, 1000);
    // Nothing handles the messages between the alerts, so the first one is still waiting and
    // blocks the second and third.
    for (int i = 0; i < 3; ++i) world_->NoiseAlert(0, 0, 0, &shooter);
    EXPECT_EQ(Pending(wreck, AIMessageOigoDisparo), 1u);
    EXPECT_EQ(Pending(aircraft, AIMessageOigoDisparo), 1u);
}

TEST_F(VehicleAlerts, AShotWithoutAShooterRaisesNoAlert) {
    Vehicle& hearer = Add(kGermanTank, 1000, 0);
    world_->NoiseAlert(0, 0, 0, nullptr);
    EXPECT_EQ(hearer.ai.messages, nullptr);
}

// ---------------------------------------------------------------- help calls

TEST_F(VehicleAlerts, HelpCallsReach20000FromTheCallersTarget) {
    Vehicle& enemy = Add(kAlliedTank, 0, 0);
    // 30000 from the target but 10000 from the vehicle at 20000: the reach is measured from the
    // target, not from the caller.
    Vehicle& caller = Add(kGermanTank, 30000, 0);
    caller.target = &enemy;
    Vehicle& within = Add(kGermanTank, 20000, 0);
    Vehicle& beyond = Add(kGermanTank, 0, -20001);
    // This vehicle and the five below stand close to the target, so distance cannot be what
    // excludes them; each fails one other condition.
    Vehicle& deaf = Add(kGermanTank, 100, 0);
    deaf.answersHelpCalls = 0;
    Vehicle& otherSide = Add(kAlliedTank, 100, 100);
    Vehicle& wreck = Add(kGermanTank, 200, 0);
    wreck.state = kVehicleWreckState;
    Vehicle& engaged = Add(kGermanTank, 300, 0);
    engaged.engaged = 1;
    Vehicle& skirmishing = Add(kGermanTank, 400, 0);
    skirmishing.skirmishing = 1;
    Vehicle& player = Add(kGermanTank, 500, 0);
    MakePlayerEntry(player);
    // Moved after all were placed, so the message has to carry the target's present position. The
    // vehicle at 20000 is now about 19990 away and the one at -20001 about 20021.
    Move(enemy, 10.0f, 20.0f);

    const uint32_t before = RandomState();
    caller.CallForHelp();
    EXPECT_EQ(RandomState(), before);
    ASSERT_EQ(Pending(within, AIMessageDoyAyuda), 1u);
    const AIMessage* m = First(within, AIMessageDoyAyuda);
    EXPECT_EQ(m->x, 10.0f);
    EXPECT_EQ(m->z, 20.0f);
    // The delay is that of the vehicle called, not of the caller.
    EXPECT_EQ(m->delay, within.ai.ReactionDelay());
    for (Vehicle* v : {&beyond, &deaf, &otherSide, &wreck, &engaged, &skirmishing, &player, &caller})
        EXPECT_EQ(Pending(*v, AIMessageDoyAyuda), 0u) << "at " << v->x << ", " << v->z;

    // Posted again at every call; the handler keeps it from planning twice.
    caller.CallForHelp();
    // Unlike a shot message, a waiting help message does not block another.
    EXPECT_EQ(Pending(within, AIMessageDoyAyuda), 2u);

    // Without a target, nobody is called.
    within.ai.FreeMessages();
    caller.target = nullptr;
    caller.CallForHelp();
    EXPECT_EQ(within.ai.messages, nullptr);
}

// ---------------------------------------------------------------- ambulances

TEST_F(VehicleAlerts, AnAmbulanceIsFreeInItsStateOrGoingHomeFromIt) {
    // The rows cover the reach, where 30000 still counts, and the states: an ambulance on its way
    // home is free if its initial state was the ambulance state, while a standing one is not free
    // even then.
    struct Case {
        AIState state;
        int32_t initialState;
        float distance;
        bool answers;
    } cases[] = {
        {AIStateAmbulancia, AIStateParado, 30000.0f, true},
        {AIStateAmbulancia, AIStateParado, 30001.0f, false},
        {AIStateVuelveAinicio, AIStateAmbulancia, 1000.0f, true},
        {AIStateVuelveAinicio, AIStateParado, 1000.0f, false},
        {AIStateParado, AIStateAmbulancia, 1000.0f, false},
    };
    for (const Case& c : cases) {
        NewWorld();
        Vehicle& player = Add(kAlliedTank, 50000, 50000);
        // An ambulance is called only while the player has an entry, so each new world needs one;
        // it stands far away from the patient.
        MakePlayerEntry(player);
        Vehicle& patient = Add(kGermanTank, 0, 0);
        Vehicle& ambulance = Add(kGermanAmbulance, c.distance, 0);
        ambulance.initialState = c.initialState;
        ambulance.ai.SetState(c.state);
        EXPECT_EQ(patient.CallAmbulance(), c.answers) << c.state << " " << c.initialState << " " << c.distance;
        if (c.answers) {
            // An answered call changes the ambulance at once, both its state and its partner; a
            // refused one leaves both as they were.
            EXPECT_EQ(ambulance.ai.state, AIStateAmbulanciaGoto);
            EXPECT_EQ(ambulance.partner, &patient);
        } else {
            EXPECT_EQ(ambulance.ai.state, c.state);
            EXPECT_EQ(ambulance.partner, nullptr);
        }
    }
}

TEST_F(VehicleAlerts, TheFirstFreeAmbulanceOfTheSideInListOrderGoes) {
    Vehicle& player = Add(kAlliedTank, 50000, 50000);
    MakePlayerEntry(player);
    Vehicle& patient = Add(kGermanTank, 0, 0);
    // The Allied ambulance and the wreck come earlier in the list and stand nearer, so they would
    // be taken if side or state were ignored.
    Vehicle& allied = Add(kAlliedAmbulance, 100, 0);
    allied.ai.SetState(AIStateAmbulancia);
    Vehicle& wreck = Add(kGermanAmbulance, 200, 0);
    wreck.ai.SetState(AIStateAmbulancia);
    wreck.state = kVehicleWreckState;
    // At 5000 it still beats the one at 300 that was added after it: list order decides, not
    // distance.
    Vehicle& first = Add(kGermanAmbulance, 5000, 0);
    first.ai.SetState(AIStateAmbulancia);
    Vehicle& second = Add(kGermanAmbulance, 300, 0);
    second.ai.SetState(AIStateAmbulancia);
    EXPECT_TRUE(patient.CallAmbulance());
    EXPECT_EQ(first.ai.state, AIStateAmbulanciaGoto);
    EXPECT_EQ(second.ai.state, AIStateAmbulancia);
    EXPECT_EQ(allied.ai.state, AIStateAmbulancia);
    EXPECT_EQ(wreck.ai.state, AIStateAmbulancia);
    // Without the player's entry no ambulance is called.
    PlayerVehicleEntry = nullptr;
    // The second ambulance is still free, so the missing entry alone explains the refusal.
    EXPECT_FALSE(patient.CallAmbulance());
    EXPECT_EQ(second.ai.state, AIStateAmbulancia);
}

TEST_F(VehicleAlerts, ThePatientIsTheFirstMetWithTheLowestHealthNotAbove70) {
    Vehicle& player = Add(kGermanTank, 1000, 1000);
    // Lower than the health of every patient chosen below, as is the ambulance's own 5: neither
    // the player nor the ambulance itself is picked.
    player.health = 10;
    MakePlayerEntry(player);
    Vehicle& ambulance = Add(kGermanAmbulance, 0, 0);
    ambulance.health = 5;
    Vehicle& healthy = Add(kGermanTank, 100, 0);
    healthy.health = 71;
    EXPECT_EQ(ambulance.FindPatient(), nullptr) << "71 is never chosen";
    Vehicle& at70 = Add(kGermanTank, 200, 0);
    at70.health = 70;
    EXPECT_EQ(ambulance.FindPatient(), &at70);
    Vehicle& first40 = Add(kGermanTank, 300, 0);
    first40.health = 40;
    // A tie keeps the one met first; a later vehicle has to be strictly lower to replace it.
    Vehicle& second40 = Add(kGermanTank, 400, 0);
    second40.health = 40;
    EXPECT_EQ(ambulance.FindPatient(), &first40);
    // Busy, skirmishing, wrecked, of the other side or too far: not a patient.
    Vehicle& busy = Add(kGermanTank, 500, 0);
    busy.health = 10;
    busy.busy = 1;
    Vehicle& skirmishing = Add(kGermanTank, 600, 0);
    skirmishing.health = 10;
    skirmishing.skirmishing = 1;
    Vehicle& wreck = Add(kGermanTank, 700, 0);
    wreck.health = 0;
    wreck.state = kVehicleWreckState;
    Vehicle& allied = Add(kAlliedTank, 800, 0);
    allied.health = 10;
    Vehicle& far = Add(kGermanTank, 30001, 0);
    far.health = 10;
    EXPECT_EQ(ambulance.FindPatient(), &first40);
    // Exactly 30000 away still counts, and 39 is below 40.
    Vehicle& reach = Add(kGermanTank, 0, 30000);
    reach.health = 39;
    EXPECT_EQ(ambulance.FindPatient(), &reach);
    PlayerVehicleEntry = nullptr;
    EXPECT_EQ(ambulance.FindPatient(), nullptr) << "no player's entry: none";
}

// ---------------------------------------------------------------- the reset

TEST_F(VehicleAlerts, TheResetBeforePlay) {
    Vehicle& player = Add(kAlliedTank, 5000, 5000);
    MakePlayerEntry(player);
    Vehicle& patrol = Add(kGermanTank, 100, 200, 1.25f);
    Vehicle& leader = Add(kGermanTank, 900, 900);
    ASSERT_NE(patrol.patrolRoute, nullptr);
    patrol.patrolRoute->Append(300, 400);
    patrol.patrolRoute->Append(500, 600);
    patrol.initialState = AIStatePatrulla;
    patrol.linkedVehicle = &leader;
    // From here on the fields get values that differ from those expected after the reset, so a
    // field it forgot would show. That is why the shot timer and turretRestored start at 0: both
    // must end at 1.
    patrol.gunTimer = 2.0f;
    patrol.aiShotTimer = 0.0f;
    patrol.engaged = patrol.skirmishing = patrol.busy = patrol.revealed = 1;
    patrol.blindTimer = 4.0f;
    patrol.turretRestored = 0;
    patrol.target = &player;
    patrol.avoidMode = 2;
    patrol.sweepStep = 3;
    patrol.sweepTimer = 1.0f;
    patrol.glanceStep = 2;
    Vehicle& late = Add(kGermanTank, 3000, 0);
    late.initialState = AIStatePatrulla;
    // The delay holds the vehicle in the standing state although its initial state is the patrol.
    late.startDelay = 5;
    // Its route exists but has no waypoints, so the reset must arrive at null and not at the head.
    Vehicle& empty = Add(kGermanTank, 4000, 0);
    ASSERT_NE(empty.patrolRoute, nullptr);
    empty.currentWaypoint = patrol.patrolRoute->next;  // stale: the reset drops it

    Vehicle& routeless = Add(kGermanTank, 4500, 0);
    delete routeless.patrolRoute;
    // Cleared after the delete, so that the reset meets a vehicle without a route and not a freed
    // pointer.
    routeless.patrolRoute = nullptr;
    routeless.currentWaypoint = patrol.patrolRoute->next;

    world_->ResetVehicleAI();

    EXPECT_EQ(patrol.homeX, 100.0f);
    EXPECT_EQ(patrol.homeZ, 200.0f);
    EXPECT_EQ(patrol.homeHeading, 1.25f);
    EXPECT_EQ(patrol.gunTimer, 0.0f);
    EXPECT_EQ(patrol.aiShotTimer, 1.0f);
    // A sum of 0 stands for four cleared flags, as long as none of them is negative.
    EXPECT_EQ(patrol.engaged + patrol.skirmishing + patrol.busy + patrol.revealed, 0);
    EXPECT_EQ(patrol.blindTimer, 0.0f);
    EXPECT_EQ(patrol.turretRestored, 1);
    EXPECT_EQ(patrol.target, nullptr);
    EXPECT_EQ(patrol.avoidMode + patrol.sweepStep + patrol.glanceStep, 0);
    EXPECT_EQ(patrol.sweepTimer, 0.0f);
    EXPECT_EQ(patrol.currentWaypoint, patrol.patrolRoute->next);
    EXPECT_EQ(patrol.ai.state, AIStatePatrulla);
    // Comes from linkedVehicle, set above.
    EXPECT_EQ(patrol.partner, &leader);
    EXPECT_EQ(late.ai.state, AIStateParado);
    EXPECT_EQ(late.startTimer, 5.0f) << "set after the switch, which zeroes it";
    EXPECT_EQ(empty.currentWaypoint, nullptr);
    EXPECT_EQ(routeless.currentWaypoint, nullptr);
    EXPECT_EQ(empty.ai.state, AIStateParado);
}

}  // namespace
