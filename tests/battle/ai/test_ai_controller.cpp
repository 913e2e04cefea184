// The AI controller: the message queue and its timing, the state switch with
// its entry actions, the event handler and the skill factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ObjectsFileWriter.h"
#include "VehicleRecordWriter.h"
#include "ai_fixtures.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "engine/display/DisplayDevice.h"

namespace {

using ai_fixtures::AITest;

// ---------------------------------------------------------------- messages

class AIMessages : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // Set after the base set-up so that this value stands for the whole test. One AgeMessages
        // call then takes 0.016 s off a delay, and the delays used below are not multiples of
        // that, so rounding cannot shift the frame in which a message is handled.
        TheDisplay.frame_time = 16;  // no expiry falls on a frame boundary
    }
};

// PostDelayed scales the nominal delay by a random factor from 0.7 to 1.3, so 2.0 s becomes 1.4 to
// 2.6 s. A new message goes to the head of the list, which is why messages->delay is the value
// just drawn.
TEST_F(AIMessages, RandomisedDelaysSpanSeventyToHundredThirtyPercent) {
    Vehicle& v = MakeVehicle();
    float low = 10.0f, high = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        v.ai.PostDelayed(AIMessageRestauraTorreta, 2.0f);
        const float d = v.ai.messages->delay;
        ASSERT_GE(d, 1.4f - 1e-5f);
        ASSERT_LE(d, 2.6f + 1e-5f);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    // A thousand draws over a span of 1.2 s lie about 0.0012 s apart on average, so both ends
    // should be approached to within 0.01 s. A narrower random range would fail here although the
    // bounds in the loop hold.
    EXPECT_NEAR(low, 1.4f, 0.01f);
    EXPECT_NEAR(high, 2.6f, 0.01f);
    // PostDelayed does not look for a pending message of the same kind: each call adds one.
    // DropMessages removes all of that kind in one call, down to a null head.
    EXPECT_EQ(v.ai.MessageCount(), 1000u);
    v.ai.DropMessages(AIMessageRestauraTorreta);
    EXPECT_EQ(v.ai.messages, nullptr);
}

TEST_F(AIMessages, ZeroDelayDrawsOnceAndWaitsForTime) {
    Vehicle& v = MakeVehicle();
    v.turretRestored = 0;
    // A copy by value, so stepping it leaves the shared generator alone. One Next on the copy must
    // bring it to the state PostDelayed leaves behind: a zero delay still uses up one random
    // number, and skipping the draw would shift each later number in the sequence.
    RandomGenerator expected = *TheRandomGenerator;
    expected.Next();
    v.ai.PostDelayed(AIMessageRestauraTorreta, 0.0f);
    EXPECT_EQ(v.ai.messages->delay, 0.0f);
    EXPECT_EQ(TheRandomGenerator->lo, expected.lo);
    EXPECT_EQ(TheRandomGenerator->hi, expected.hi);
    TheDisplay.frame_time = 0;
    v.ai.AgeMessages();  // 0 - 0 is not negative
    EXPECT_EQ(v.ai.MessageCount(), 1u);
    // With a real frame time the same message goes from 0 to -0.016 and is handled, so a zero
    // delay means the next frame in which time passes, not handling inside the post itself.
    TheDisplay.frame_time = 16;
    v.ai.AgeMessages();
    EXPECT_EQ(v.ai.MessageCount(), 0u);
    EXPECT_EQ(v.turretRestored, 1);
}

TEST_F(AIMessages, PostedPointMessagesKeepTheirExactDelay) {
    Vehicle& v = MakeVehicle();
    // Post, unlike PostDelayed, must leave the generator untouched and store the delay as given.
    // The exact comparison with 1.25 works because that value has an exact binary form.
    const RandomGenerator before = *TheRandomGenerator;
    for (int32_t kind : {AIMessageDoyAyuda, AIMessageOigoDisparo, AIMessageVoyATrigger}) {
        v.ai.Post(Message(kind, 1.25f, 10, 20));
        EXPECT_EQ(v.ai.messages->kind, kind);
        EXPECT_EQ(v.ai.messages->delay, 1.25f);
    }
    EXPECT_EQ(TheRandomGenerator->lo, before.lo);
    EXPECT_EQ(TheRandomGenerator->hi, before.hi);
    EXPECT_TRUE(v.ai.HasMessage(AIMessageOigoDisparo));
    EXPECT_FALSE(v.ai.HasMessage(AIMessageTeVeo));
    // The list now runs VoyATrigger, OigoDisparo, DoyAyuda from the head, so this removes the
    // middle entry and must link its neighbours to each other. Losing the tail would show in the
    // count of 2.
    v.ai.DropMessages(AIMessageOigoDisparo);
    EXPECT_FALSE(v.ai.HasMessage(AIMessageOigoDisparo));
    EXPECT_TRUE(v.ai.HasMessage(AIMessageDoyAyuda));
    EXPECT_TRUE(v.ai.HasMessage(AIMessageVoyATrigger));
    EXPECT_EQ(v.ai.MessageCount(), 2u);
}

TEST_F(AIMessages, HandledInTheFrameThatMakesTheDelayNegative) {
    Vehicle& v = MakeVehicle();
    v.turretRestored = 0;
    // Worked through: 0.05 - 3 * 0.016 leaves 0.002, still pending; the fourth frame gives -0.014
    // and the message is handled in that same call.
    v.ai.Post(Message(AIMessageRestauraTorreta, 0.05f));
    for (int frame = 1; frame <= 3; ++frame) {
        v.ai.AgeMessages();
        ASSERT_EQ(v.ai.MessageCount(), 1u) << frame;  // 0.048 s is not enough
    }
    v.ai.AgeMessages();
    EXPECT_EQ(v.ai.MessageCount(), 0u);
    EXPECT_EQ(v.turretRestored, 1);
}

TEST_F(AIMessages, OneMessageAFrameTheNewerFirst) {
    Vehicle& v = MakeVehicle();
    v.turretRestored = 0;
    // Seeded with a non-zero value because handling the turret message also puts sweepStep back to
    // 0.
    v.sweepStep = 4;
    v.ai.Post(Message(9, 0.03f));                        // older: a kind that is only logged
    v.ai.Post(Message(AIMessageRestauraTorreta, 0.03f));  // newer, at the head
    // Ageing walks from the head. After this frame both delays are 0.03 - 0.016 = 0.014. In the
    // next one the head reaches -0.002, is handled, and ends the walk, so the older message keeps
    // 0.014.
    v.ai.AgeMessages();
    EXPECT_EQ(v.ai.MessageCount(), 2u);
    v.ai.AgeMessages();  // both would be negative now
    ASSERT_EQ(v.ai.MessageCount(), 1u);
    EXPECT_EQ(v.turretRestored, 1);
    EXPECT_EQ(v.sweepStep, 0);
    EXPECT_EQ(v.ai.messages->kind, 9);
    EXPECT_NEAR(v.ai.messages->delay, 0.014f, 1e-6f);  // not aged in the frame of the newer
    // The older message now gets its turn: 0.014 - 0.016 is negative. A kind the handler does not
    // know is still taken off the queue, otherwise it would block it forever.
    v.ai.AgeMessages();
    EXPECT_EQ(v.ai.MessageCount(), 0u);
}

// ---------------------------------------------------------------- states

class AIStates : public AITest {};

TEST_F(AIStates, EntryActions) {
    // What a switch into one state must leave behind. The vehicle is seeded with values no entry
    // action writes, so a field that was touched can be told from one that was not.
    struct Expect {
        int busy;          // -1: unchanged
        int restoreQueued;  // pending "RestauraTorreta" messages after the switch
        int turretRestored;
        float timer, auxTimer;
    };
    // One restore message is expected by default because one is queued before the switch. A state
    // that wants the turret restored finds it pending and adds no second one; a state that needs
    // the turret drops it, giving 0.
    const Expect unchanged{-1, 1, 0, -7.0f, -7.0f};
    for (int32_t s = 0; s < kAIStateCount; ++s) {
        SCOPED_TRACE(AIStateLabel(s));
        Vehicle& v = MakeVehicle();
        // Neither 0 nor 1, the two values entry actions write, so clearing, setting and leaving
        // alone are three different outcomes.
        v.busy = 2;
        v.turretRestored = 0;
        v.startTimer = 5.0f;
        v.ai.timer = v.ai.auxTimer = -7.0f;
        v.glanceStep = 3;
        v.glanceBase = 1.0f;
        v.loadingTime = 20.0f;
        v.transportLoad = 40;
        // Global state shared by the vehicles, set again in each round because the switch to
        // RecogeTropas zeroes it and the next round would otherwise start from 0.
        TheAIGlobals.passengerCounter = 9;
        v.ai.PostDelayed(AIMessageRestauraTorreta, 2.0f);  // one already pending
        v.ai.SetState(static_cast<AIState>(s));
        EXPECT_EQ(v.ai.state, s);
        Expect e = unchanged;
        switch (s) {
            case 0: case 1: case 2: case 3: case 4: case 6: case 10: case 12: case 15: case 16:
                e.busy = 0;
                break;
            // States 5, 8 and 9 drop the pending restore and differ only in busy: 5 sets it, 8
            // clears it, 9 leaves it at the seeded 2.
            case 5: e = {1, 0, 0, -7.0f, -7.0f}; break;
            case 8: e = {0, 0, 0, -7.0f, -7.0f}; break;
            case 9: e = {-1, 0, 0, -7.0f, -7.0f}; break;
            case 11: e = {1, 1, 0, 10.0f, 15.0f}; break;
            case 13: e.timer = 0.5f; break;
            case 14: e.timer = 0.0f; break;
            case 20: e.timer = 10.0f; break;
            default: break;
        }
        EXPECT_EQ(v.busy, e.busy < 0 ? 2 : e.busy);
        EXPECT_EQ(Pending(v, AIMessageRestauraTorreta), uint32_t(e.restoreQueued));
        EXPECT_EQ(v.turretRestored, e.turretRestored);
        EXPECT_FLOAT_EQ(v.ai.timer, e.timer);
        EXPECT_FLOAT_EQ(v.ai.auxTimer, e.auxTimer);
        // Entering a state clears startTimer whatever the state, with Artilleria as the one
        // exception that keeps the 5.0 seeded above.
        EXPECT_FLOAT_EQ(v.startTimer, s == AIStateArtilleria ? 5.0f : 0.0f);
        EXPECT_EQ(v.glanceStep, s == AIStateVistazo ? 0 : 3);
        EXPECT_EQ(v.glanceBase, s == AIStateVistazo ? 0.0f : 1.0f);
        EXPECT_EQ(TheAIGlobals.passengerCounter, s == AIStateRecogeTropas ? 0 : 9);
    }
}

TEST_F(AIStates, TheTurretRestoreIsPostedOnceAndOnlyWhenNeeded) {
    Vehicle& v = MakeVehicle();
    // With the turret already marked as restored, the switch has nothing to post. The entry action
    // tests this flag first and the queue second.
    v.turretRestored = 1;
    v.ai.SetState(AIStatePatrulla);
    EXPECT_EQ(Pending(v, AIMessageRestauraTorreta), 0u);
    v.turretRestored = 0;
    // Two switches in a row with the flag still 0. The second must see the message already
    // pending, or a vehicle that changes state often would pile up restores.
    v.ai.SetState(AIStateDecide);
    v.ai.SetState(AIStateParado);
    EXPECT_EQ(Pending(v, AIMessageRestauraTorreta), 1u);
    // The bounds are 70 and 130 percent of 2.0 s, so the entry action posts with the randomised
    // delay.
    EXPECT_GE(v.ai.messages->delay, 1.4f);
    EXPECT_LE(v.ai.messages->delay, 2.6f);
}

TEST_F(AIStates, AnAmbulanceThatGivesUpReleasesItsPatient) {
    // The patient is sent to Decide only when three things hold: the ambulance leaves Goto or
    // Repara, the new state is neither of these two, and the patient is still in EsperaAmbulancia.
    // The rows break one condition at a time; a patient that has moved on to Patrulla, for
    // example, is left alone.
    struct Case {
        AIState from, to, patientState, patientAfter;
    } cases[] = {
        {AIStateAmbulanciaGoto, AIStateAmbulanciaRepara, AIStateEsperaAmbulancia, AIStateEsperaAmbulancia},
        {AIStateAmbulanciaRepara, AIStateAmbulanciaGoto, AIStateEsperaAmbulancia, AIStateEsperaAmbulancia},
        {AIStateAmbulanciaGoto, AIStateDecide, AIStateEsperaAmbulancia, AIStateDecide},
        {AIStateAmbulanciaRepara, AIStateAtaque, AIStateEsperaAmbulancia, AIStateDecide},
        {AIStateAmbulanciaGoto, AIStateParado, AIStatePatrulla, AIStatePatrulla},
        {AIStateAmbulancia, AIStateParado, AIStateEsperaAmbulancia, AIStateEsperaAmbulancia},
    };
    for (const Case& k : cases) {
        Vehicle& ambulance = MakeVehicle();
        Vehicle& patient = MakeVehicle();
        ambulance.partner = &patient;
        // Written directly, not through SetState, so the starting state brings no entry or release
        // actions of its own.
        ambulance.ai.state = k.from;
        patient.ai.state = k.patientState;
        ambulance.ai.SetState(k.to);
        EXPECT_EQ(patient.ai.state, k.patientAfter) << AIStateLabel(k.from) << " -> " << AIStateLabel(k.to);
    }
    // Without a partner nothing is released.
    Vehicle& alone = MakeVehicle();
    // The release has to check for a null partner before it reads the partner's state; this switch
    // would crash without that check.
    alone.ai.state = AIStateAmbulanciaGoto;
    alone.ai.SetState(AIStateDecide);
    EXPECT_EQ(alone.ai.state, AIStateDecide);
}

// The event handler as a table: a vehicle at the origin, home there, in
// "Patrulla", with the settings of the row, handles one message.
struct HandlerCase {
    const char* name;
    int32_t kind;
    float x, z;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Whatever a
    // row needs comes in through the two references; the player is passed so that a row can make
    // it the target.
    void (*setup)(Vehicle& v, Vehicle& player);
    AIState state;          // after
    bool answered;          // goal and pathAnswersCall set to the point
    // Defaults let a row stop after the answered flag when the message should leave both fields at
    // 0.
    uint8_t engaged = 0, skirmishing = 0;
};

TEST_F(AIStates, HandlerTable) {
    InstallTank();
    // These entries belong to the shared type table and must be set before the rows run. Types 29
    // and 33 get a gun on purpose: their rows then stay in Patrulla because of the type itself,
    // not for want of a weapon.
    GetVehicleType(0).nodes.hasGun = 1;
    GetVehicleType(5).nodes.hasGun = 0;  // a machine-gun type without a cannon
    GetVehicleType(5).nodes.hasMachineGun = 1;
    GetVehicleType(5).physics.AtacaMetralleta = 1.0f;
    GetVehicleType(6).nodes.hasGun = 0;  // neither
    GetVehicleType(6).nodes.hasMachineGun = 0;
    GetVehicleType(29).nodes.hasGun = 1;
    GetVehicleType(33).nodes.hasGun = 1;
    auto none = [](Vehicle&, Vehicle&) {};
    // Limits are tested on both sides. A call for help is answered up to and including 20000
    // units; a vehicle with roamsFree 0 answers at 7999 but no longer at 8000, measured from its
    // home at the origin.
    const std::vector<HandlerCase> cases = {
        {"help at 20000", AIMessageDoyAyuda, 20000, 0, none, AIStateDestino, true},
        {"help at 20001", AIMessageDoyAyuda, 20001, 0, none, AIStatePatrulla, false},
        {"help inside the leash", AIMessageDoyAyuda, 7999, 0, [](Vehicle& v, Vehicle&) { v.roamsFree = 0; },
         AIStateDestino, true},
        {"help at the leash", AIMessageDoyAyuda, 8000, 0, [](Vehicle& v, Vehicle&) { v.roamsFree = 0; },
         AIStatePatrulla, false},
        {"help while engaged", AIMessageDoyAyuda, 100, 0, [](Vehicle& v, Vehicle&) { v.engaged = 1; },
         AIStatePatrulla, false, 1},
        {"help near the path's end", AIMessageDoyAyuda, 4499, 0,
         [](Vehicle& v, Vehicle&) {
             // The path ends at (1000, 0), so the call at 4499 is 3499 away from where the vehicle
             // is already heading and is ignored. In the next row 4501 is 3501 away, which is far
             // enough to replace the route.
             v.ai.state = AIStateDestino;
             v.path->Append(1000, 0);
         },
         AIStateDestino, false},
        {"help away from the path's end", AIMessageDoyAyuda, 4501, 0,
         [](Vehicle& v, Vehicle&) {
             v.ai.state = AIStateDestino;
             v.path->Append(1000, 0);
         },
         AIStateDestino, true},
        {"help while dormant", AIMessageDoyAyuda, 100, 0, [](Vehicle& v, Vehicle&) { v.dormant = 1; },
         AIStatePatrulla, false},
        {"seen, skirmish", AIMessageTeVeo, 0, 0, [](Vehicle& v, Vehicle&) { v.sightingMode = 1; }, AIStatePatrulla,
         false, 1, 1},
        {"seen, engage", AIMessageTeVeo, 0, 0, [](Vehicle& v, Vehicle&) { v.sightingMode = 2; }, AIStateAtaque,
         false, 1},
        {"seen, defend", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             // The same sighting mode as in the row before, but a vehicle that may not roam
             // defends its zone instead of attacking.
             v.sightingMode = 2;
             v.roamsFree = 0;
         },
         AIStateDefiendeZona, false, 1},
        {"seen the player", AIMessageTeVeo, 0, 0, [](Vehicle& v, Vehicle& p) { v.target = &p; }, AIStateAtaque,
         false, 1},
        {"seen another", AIMessageTeVeo, 0, 0, [](Vehicle& v, Vehicle&) { v.target = &v; }, AIStatePatrulla, false,
         1, 1},
        {"seen, other mode", AIMessageTeVeo, 0, 0, [](Vehicle& v, Vehicle&) { v.sightingMode = 7; },
         AIStatePatrulla, false, 1},
        {"seen, machine gun only", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             // Mode 2 picks the attack by weapon: a cannon gives Ataque, a machine gun alone
             // AtacaMetralleta, and a type with neither flees.
             v.type = 5;
             v.sightingMode = 2;
         },
         AIStateAtacaMetralleta, false, 1},
        {"seen, unarmed", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.type = 6;
             v.sightingMode = 2;
         },
         AIStateEscapa, false, 1},
        {"seen, unarmed, fleeing its route", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.type = 6;
             v.sightingMode = 2;
             // A vehicle already fleeing along its route keeps doing so; a switch to Escapa would
             // make it abandon that route.
             v.ai.state = AIStateEscapaPatrulla;
         },
         AIStateEscapaPatrulla, false, 1},
        {"seen, artillery 29", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.type = 29;
             v.sightingMode = 2;
         },
         AIStatePatrulla, false, 1},
        {"seen, artillery 33", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.type = 33;
             v.sightingMode = 2;
         },
         AIStatePatrulla, false, 1},
        {"seen, flees", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             // Fleeing takes precedence over the sighting mode: mode 1 alone would set
             // skirmishing, yet here it stays 0 and the state becomes Escapa.
             v.fleesOnSight = 1;
             v.sightingMode = 1;
         },
         AIStateEscapa, false, 1, 0},
        {"seen, flees along its route", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.fleesOnSight = 1;
             v.ai.state = AIStateEscapaPatrulla;
         },
         AIStateEscapaPatrulla, false, 1, 0},
        {"seen while answering", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.sightingMode = 1;
             v.ai.state = AIStateDestino;
             // Only this flag separates the row from the next one. A vehicle driving to answer a
             // call breaks off and attacks; one on its own way stays in Destino and skirmishes
             // while it drives.
             v.pathAnswersCall = 1;
         },
         AIStateAtaque, false, 1, 0},
        {"seen on its own way", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) {
             v.sightingMode = 1;
             v.ai.state = AIStateDestino;
         },
         AIStateDestino, false, 1, 1},
        {"seen while dormant", AIMessageTeVeo, 0, 0, [](Vehicle& v, Vehicle&) { v.dormant = 1; }, AIStatePatrulla,
         false, 0},
        {"shot heard", AIMessageOigoDisparo, 3000, 0, none, AIStateDestino, true},
        {"deaf", AIMessageOigoDisparo, 3000, 0, [](Vehicle& v, Vehicle&) { v.searchMode = 0; }, AIStatePatrulla,
         false},
        {"shot heard near the goal", AIMessageOigoDisparo, 3000, 0,
         [](Vehicle& v, Vehicle&) {
             v.ai.state = AIStateDestino;
             // The shot at (3000, 0) is about 3000 units from both the path's end (5, 5) and the
             // goal (0, -5), close enough for the vehicle to keep its present route.
             v.path->Append(5, 5);
             v.goalX = 0;
         },
         AIStateDestino, false},
        {"shot heard beyond the leash", AIMessageOigoDisparo, 9000, 0, [](Vehicle& v, Vehicle&) { v.roamsFree = 0; },
         AIStatePatrulla, false},
        {"shot heard while dormant", AIMessageOigoDisparo, 3000, 0, [](Vehicle& v, Vehicle&) { v.dormant = 1; },
         AIStateDestino, true},
        {"trigger beyond the leash, deaf", AIMessageVoyATrigger, 30000, 0,
         [](Vehicle& v, Vehicle&) {
             // Both restrictions at once, and 30000 is also past the range for help: a trigger
             // order obeys none of these limits.
             v.roamsFree = 0;
             v.searchMode = 0;
         },
         AIStateDestino, true},
        {"trigger while dormant", AIMessageVoyATrigger, 300, 0, [](Vehicle& v, Vehicle&) { v.dormant = 1; },
         AIStateDestino, true},
        {"trigger while skirmishing", AIMessageVoyATrigger, 300, 0, [](Vehicle& v, Vehicle&) { v.skirmishing = 1; },
         AIStatePatrulla, false, 0, 1},
        {"artillery ignores triggers", AIMessageVoyATrigger, 300, 0,
         [](Vehicle& v, Vehicle&) { v.ai.state = AIStateArtilleria; }, AIStateArtilleria, false},
        {"artillery ignores sightings", AIMessageTeVeo, 0, 0,
         [](Vehicle& v, Vehicle&) { v.ai.state = AIStateArtilleria; }, AIStateArtilleria, false, 0},
        {"unknown kind", 9, 300, 0, none, AIStatePatrulla, false},
    };
    Vehicle& player = MakeVehicle(0, 50000, 50000);
    MakePlayer(player);
    for (const HandlerCase& k : cases) {
        SCOPED_TRACE(k.name);
        Vehicle& v = MakeVehicle();
        v.ai.state = AIStatePatrulla;
        // No row uses -5 as a coordinate, so a goal written by the handler cannot be mistaken for
        // the old one.
        v.goalX = v.goalZ = -5.0f;
        k.setup(v, player);
        // Read after the row's setup because a setup may change goalX itself, as the row for a
        // shot near the goal does.
        const float goalBefore = v.goalX;
        Handle(v, k.kind, k.x, k.z);
        EXPECT_EQ(v.ai.state, k.state);
        EXPECT_EQ(v.engaged, k.engaged);
        EXPECT_EQ(v.skirmishing, k.skirmishing);
        if (k.answered) {
            EXPECT_EQ(v.pathAnswersCall, 1);
            EXPECT_EQ(v.goalX, k.x);
            EXPECT_EQ(v.goalZ, k.z);
            ASSERT_NE(v.path, nullptr);  // the grid is not built: an empty path
            EXPECT_EQ(v.path->Count(), 0u);
        } else {
            EXPECT_EQ(v.goalX, goalBefore);
        }
        // The place of a shot is remembered by any vehicle that searches, even when it does not go
        // there: the row beyond the leash stays in Patrulla and still has to note x = 9000.
        if (k.kind == AIMessageOigoDisparo && v.searchMode != 0) {
            EXPECT_EQ(v.lastKnownX, k.x);
        }
    }
}

TEST_F(AIStates, AnAnswerDrivesTheSearchedRoute) {
    // A grid of cell size 1 at the origin: world points are cells.
    TheNavGrid.BuildFromCosts(60, 60, std::vector<float>(62 * 62, 1.0f), std::vector<uint8_t>(62 * 62, 4));
    Vehicle& v = MakeVehicle(0, 5.5f, 5.5f);
    // Gives the vehicle a route beforehand, so that the answer has one to replace rather than a
    // blank start.
    v.path->Append(1, 1);
    Handle(v, AIMessageVoyATrigger, 40.5f, 30.5f);  // the old path is freed (LeakSanitizer)
    EXPECT_EQ(v.ai.state, AIStateDestino);
    ASSERT_NE(v.path, nullptr);
    ASSERT_GE(v.path->Count(), 1u);
    // The goal (40.5, 30.5) lies in cell (40, 30), and the route is stored in whole cells, so its
    // last point is the cell and not the exact goal.
    EXPECT_EQ(v.path->LastX(), 40.0f);
    EXPECT_EQ(v.path->LastZ(), 30.0f);
    // A message from the vehicle's own cell finds no route: the path is
    // empty, not null.
    Vehicle& w = MakeVehicle(0, 5.5f, 5.5f);
    w.path->Append(1, 1);
    // Both (5.5, 5.5) and (5.2, 5.9) fall in cell (5, 5). The state still changes to Destino, so
    // code that follows the path has to cope with a count of 0.
    Handle(w, AIMessageVoyATrigger, 5.2f, 5.9f);
    EXPECT_EQ(w.ai.state, AIStateDestino);
    ASSERT_NE(w.path, nullptr);
    EXPECT_EQ(w.path->Count(), 0u);
}

TEST_F(AIStates, TheTurretRestoreWaitsForAWakeVehicle) {
    Vehicle& v = MakeVehicle();
    v.turretRestored = 0;
    v.sweepStep = 2;
    v.dormant = 1;
    // The handler is called directly, without the queue. A dormant vehicle ignores the message and
    // nothing is kept for later, so a second one is needed after waking.
    Handle(v, AIMessageRestauraTorreta);
    EXPECT_EQ(v.turretRestored, 0);
    v.dormant = 0;
    Handle(v, AIMessageRestauraTorreta);
    EXPECT_EQ(v.turretRestored, 1);
    EXPECT_EQ(v.sweepStep, 0);
    EXPECT_EQ(AIMessageLabel(4), "Oigo Disparo");
    // Numbers without a name are printed as digits, which keeps the labels usable for unknown
    // kinds and for a state of -1.
    EXPECT_EQ(AIMessageLabel(9), "9");
    EXPECT_EQ(AIStateLabel(23), "EscapaPatrulla");
    EXPECT_EQ(AIStateLabel(-1), "-1");
}

// ---------------------------------------------------------------- skills

TEST_F(AITest, AISkillsTable) {
    const float reaction[5] = {8.0f, 5.0f, 3.0f, 1.5f, 0.0f};
    const float fireRate[5] = {2.0f, 1.5f, 1.0f, 0.5f, 0.0f};
    const float aimError[5] = {1.2f, 0.9f, 0.6f, 0.4f, 0.2f};
    Vehicle& v = MakeVehicle();
    for (uint32_t difficulty = 0; difficulty <= 2; ++difficulty) {
        TheBattleSettings.difficulty = difficulty;
        for (int32_t skill = -1; skill <= 4; ++skill) {
            v.reactionSkill = v.fireRateSkill = v.aimSkill = skill;
            // The table index is skill + 1, moved one down on difficulty 0 and one up on
            // difficulty 2. Skill 1 thus reads entry 1, 2 or 3, a reaction delay of 5.0, 3.0 or
            // 1.5.
            const int32_t index = skill + 1 + (difficulty == 0 ? -1 : 0) + (difficulty == 2 ? 1 : 0);
            // Outside the five entries the three factors share the fall-back 3.0. It is reached at
            // both ends: skill -1 on difficulty 0 gives index -1, skill 4 on difficulty 1 gives 5.
            const bool inTable = index >= 0 && index <= 4;
            SCOPED_TRACE(::testing::Message() << "difficulty " << difficulty << " skill " << skill);
            EXPECT_FLOAT_EQ(v.ai.ReactionDelay(), inTable ? reaction[index] : 3.0f);
            EXPECT_FLOAT_EQ(v.ai.FireRateFactor(), inTable ? fireRate[index] : 3.0f);
            EXPECT_FLOAT_EQ(v.ai.AimErrorFactor(), inTable ? aimError[index] : 3.0f);
        }
    }
    // The fall-back makes the best gunner of the hardest game slower to react
    // than a lesser one.
    TheBattleSettings.difficulty = 2;
    // Skill 3 gives 3 + 1 + 1 = 5, past the table, hence 3.0; skill 2 gives 4, the last entry,
    // hence 0.0.
    v.reactionSkill = 3;
    EXPECT_FLOAT_EQ(v.ai.ReactionDelay(), 3.0f);
    v.reactionSkill = 2;
    EXPECT_FLOAT_EQ(v.ai.ReactionDelay(), 0.0f);
}

// ---------------------------------------------------------------- the file form

TEST_F(AITest, AIControllerFileKeepsOrderAndRunsNoEntryAction) {
    // Each bit switches one optional block of the record on, so the 16 rounds cover every
    // combination. A reader that misjudges a missing block would take the bytes of the next one
    // for it.
    for (uint32_t flags = 0; flags <= 0xF; ++flags) {
        SCOPED_TRACE(flags);
        VehicleRecordDescription d;
        if (flags & 1) {
            LongStateDescription block;
            block.controllerState = AIStateAtaque;
            block.aiBytes = {0, 1, 0, 0, 0};
            block.messages = {{1.5f, AIMessageTeVeo, 10, 20}, {2.5f, 9, 30, 40}};
            d.longState = block;
        }
        if (flags & 2) {
            AISearchDescription search;
            search.searchMode = 1;
            search.sightingMode = 2;
            // Four different bytes, so a value read at a wrong offset or in the wrong byte order
            // cannot match by chance.
            search.transportTotal = 0x01020304;
            search.loadingTime = 7.5f;
            search.patrolMode = 3;
            d.aiSearch = search;
        }
        if (flags & 4) {
            AISkillsDescription skills;
            skills.dormant = 1;
            skills.aimSkill = 3;
            d.aiSkills = skills;
        }
        if (flags & 8) d.sightClass = 0;
        const std::vector<uint8_t> bytes = WriteVehicleRecord(d).bytes;
        ObjectsFileCursor cursor(bytes.data(), bytes.size());
        std::unique_ptr<Vehicle> v(ReadVehicleRecord(cursor));
        ASSERT_TRUE(v) << cursor.Reason();
        // The reader must consume the record exactly; one byte too few or too many would put
        // whatever follows in the file out of step.
        EXPECT_EQ(cursor.Position(), bytes.size());
        // The controller's back pointer has to name the vehicle that is handed out, not a
        // temporary it was read into.
        EXPECT_EQ(v->ai.owner, v.get());
        if (flags & 1) {
            EXPECT_EQ(v->ai.state, AIStateAtaque);
            EXPECT_EQ(v->turretRestored, 1);  // the entry action of "Ataque" did not run
            ASSERT_EQ(v->ai.MessageCount(), 2u);
            // The first message in the file becomes the head. Adding them as Post does, each at
            // the head, would reverse the list and with it the order in which messages due
            // together are handled.
            EXPECT_EQ(v->ai.messages->kind, AIMessageTeVeo);
            EXPECT_EQ(v->ai.messages->x, 10.0f);
            EXPECT_EQ(v->ai.messages->y, 0.0f);
            EXPECT_EQ(v->ai.messages->z, 20.0f);
            EXPECT_EQ(v->ai.messages->sender, nullptr);
            EXPECT_EQ(v->ai.messages->next->kind, 9);  // kept until handled
        } else {
            EXPECT_EQ(v->ai.MessageCount(), 0u);
        }
        // Without its block a field keeps the vehicle's default, here 2. The values written differ
        // from the defaults, so reading and skipping are told apart.
        EXPECT_EQ(v->searchMode, flags & 2 ? 1 : 2);
        EXPECT_EQ(v->sightingMode, flags & 2 ? 2 : 3);
        EXPECT_EQ(v->transportTotal, flags & 2 ? 0x01020304 : 50);  // unaligned after the byte
        EXPECT_EQ(v->loadingTime, flags & 2 ? 7.5f : 20.0f);
        EXPECT_EQ(v->patrolMode, flags & 2 ? 3 : 0);
        EXPECT_EQ(v->dormant, flags & 4 ? 1 : 0);
        EXPECT_EQ(v->aimSkill, flags & 4 ? 3 : 1);
        EXPECT_EQ(v->sightClass, flags & 8 ? 0 : 2);
    }
}

TEST_F(AITest, AIControllerFileRefusesCountsBeyondTheFile) {
    VehicleRecordDescription d;
    LongStateDescription block;
    block.messages = {{1.0f, 1, 2, 3}, {4.0f, 5, 6, 7}};
    d.longState = block;
    const std::vector<uint8_t> whole = WriteVehicleRecord(d).bytes;
    // Cut inside the second message: the record fails, nothing is read past
    // the end.
    for (size_t cut : {size_t(8), size_t(15)}) {
        // The messages lie before the emitter references (three counts of 0).
        const size_t end = whole.size() - 12 - cut;
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(end));
        // The message count in the bytes still says two while the cursor knows the shortened size,
        // so the bounds check has to stop the read, and the failure must reach the caller as a
        // null vehicle.
        ObjectsFileCursor cursor(bytes.data(), bytes.size());
        std::unique_ptr<Vehicle> v(ReadVehicleRecord(cursor));
        EXPECT_EQ(v, nullptr);
        EXPECT_TRUE(cursor.Failed());
    }
}

}  // namespace
