// What a fired trigger zone tells a vehicle: every order wakes it; action 0
// gives a waiting artillery piece its target, action 1 sends it to where the
// zone was set off, once; a wreck's zone and a zone set off by nobody order
// nothing more.
#include <gtest/gtest.h>

#include "aim_fixtures.h"
#include "battle/simulation/ai/AIState.h"

namespace {

constexpr uint32_t kType = motion_fixtures::kTankType;

// Sets up two vehicles: the intruder, who sets the zone off, and the listener, who gets the order.
// The listener starts dormant so that waking it can be seen.
class TriggerActions : public aim_fixtures::AimTest {
protected:
    void SetUp() override {
        AimTest::SetUp();
        InstallAimTank();
        // The entry is kept because HandleTriggerAction takes the entry, not the vehicle. Its x
        // and z differ in size and sign, so swapped coordinates would be noticed.
        intruderEntry_ = world_->AddVehicle(kType, kType, 0, 1200.0f, 0.0f, -3400.0f, 0.0f);
        ASSERT_NE(intruderEntry_, nullptr);
        listener_ = world_->AddVehicle(kType, kType, 0, 0.0f, 0.0f, 0.0f, 0.0f)->vehicle;
        listener_->dormant = 1;
    }

    Vehicle* Intruder() { return intruderEntry_->vehicle; }

    VehicleEntry* intruderEntry_ = nullptr;
    Vehicle* listener_ = nullptr;
};

TEST_F(TriggerActions, GoToTriggerIsPostedOnceWithTheIntrudersPlace) {
    listener_->HandleTriggerAction(1, intruderEntry_);
    EXPECT_EQ(listener_->dormant, 0);
    ASSERT_EQ(listener_->ai.MessageCount(), 1u);
    const AIMessage& message = *listener_->ai.messages;
    EXPECT_EQ(message.kind, AIMessageVoyATrigger);
    EXPECT_EQ(message.delay, 0.0f);
    EXPECT_EQ(message.x, 1200.0f);
    EXPECT_EQ(message.z, -3400.0f);
    EXPECT_EQ(message.y, 0.0f);
    EXPECT_EQ(message.sender, Intruder());
    // While it is pending, the zone's next firing posts nothing.
    Intruder()->x = 0.0f;
    // The intruder now stands at x 0, so a message still holding 1200 shows that the first one was
    // neither replaced nor updated.
    listener_->HandleTriggerAction(1, intruderEntry_);
    EXPECT_EQ(listener_->ai.MessageCount(), 1u);
    EXPECT_EQ(listener_->ai.messages->x, 1200.0f);
    // Other pending kinds do not hold it back.
    listener_->ai.FreeMessages();
    // A pending message of another kind: the order must look for its own kind and not merely for
    // an empty queue. Two messages then wait, this one and the new order.
    listener_->ai.PostDelayed(AIMessageVoyATrigger + 1, 1.0f);
    listener_->HandleTriggerAction(1, intruderEntry_);
    EXPECT_EQ(listener_->ai.MessageCount(), 2u);
    EXPECT_TRUE(listener_->ai.HasMessage(AIMessageVoyATrigger));
}

TEST_F(TriggerActions, AWaitingArtilleryPieceTakesTheIntruderAsItsTarget) {
    struct Case {
        const char* name;
        AIState state;
        float startTimer;
        bool takes;
    };
    // The target is taken only when both conditions hold; the second and third rows each break one
    // of them.
    const Case cases[] = {
        {"waiting artillery", AIStateArtilleria, 0.0f, true},
        {"artillery still starting", AIStateArtilleria, 2.0f, false},
        {"another state", AIStateParado, 0.0f, false},
    };
    // A target that is neither null nor the intruder, so that a target left alone can be told from
    // one that was cleared.
    Vehicle other(kType, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener_->ai.state = c.state;
        listener_->startTimer = c.startTimer;
        listener_->target = &other;
        listener_->dormant = 1;
        listener_->HandleTriggerAction(0, intruderEntry_);
        EXPECT_EQ(listener_->target, c.takes ? Intruder() : &other);
        EXPECT_EQ(listener_->dormant, 0);
        EXPECT_EQ(listener_->ai.MessageCount(), 0u);
    }
    // The last case leaves the target on the local vehicle, which is destroyed when this test body
    // ends, while the listener lives on into the teardown.
    listener_->target = nullptr;
}

// Here the listener is not even woken, unlike with a missing intruder or an unknown action. It
// stays dormant throughout, so the loop has no need to reset it.
TEST_F(TriggerActions, AWrecksZoneOrdersNothing) {
    Intruder()->state = kVehicleWreckState;
    listener_->ai.state = AIStateArtilleria;
    for (int32_t action : {0, 1, 7}) {
        listener_->HandleTriggerAction(action, intruderEntry_);
        EXPECT_EQ(listener_->dormant, 1);
        EXPECT_EQ(listener_->target, nullptr);
        EXPECT_EQ(listener_->ai.MessageCount(), 0u);
    }
}

TEST_F(TriggerActions, WithoutAnIntruderOrAKnownActionItOnlyWakes) {
    // Puts the listener in the state where action 0 can set a target, so that a null target
    // afterwards means something.
    listener_->ai.state = AIStateArtilleria;
    for (int32_t action : {0, 1}) {
        // The previous pass woke the listener, so it is put back to sleep before each call.
        listener_->dormant = 1;
        listener_->HandleTriggerAction(action, nullptr);
        EXPECT_EQ(listener_->dormant, 0);
        EXPECT_EQ(listener_->target, nullptr);
        EXPECT_EQ(listener_->ai.MessageCount(), 0u);
    }
    // Numbers on both sides of the known actions 0 and 1, including 2, the first one past them.
    for (int32_t action : {7, -1, 2}) {
        listener_->dormant = 1;
        listener_->HandleTriggerAction(action, intruderEntry_);
        EXPECT_EQ(listener_->dormant, 0);
        EXPECT_EQ(listener_->target, nullptr);
        EXPECT_EQ(listener_->ai.MessageCount(), 0u);
    }
}

}  // namespace
