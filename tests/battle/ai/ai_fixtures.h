// The AI tests' battle: the moving-vehicle fixture with the AI's globals and
// the navigation grid cleared, and the frame time fixed.
#pragma once

#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/AISteering.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/vehicles/motion_fixtures.h"

namespace ai_fixtures {

class AITest : public motion_fixtures::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        TheNavGrid.Free();
        ResetAIGlobals();
        TheObstacleProbe = ObstacleProbe;
    }
    void TearDown() override {
        TheObstacleProbe = ObstacleProbe;
        TheNavGrid.typeImage = nullptr;
        TheNavGrid.Free();
        ResetAIGlobals();
        MotionTest::TearDown();
    }

    // A message as its senders build them.
    static AIMessage* Message(int32_t kind, float delay, float x = 0.0f, float z = 0.0f) {
        auto* m = new AIMessage;
        m->kind = kind;
        m->delay = delay;
        m->x = x;
        m->z = z;
        return m;
    }
    // The message handled at once, as the queue hands it over.
    static void Handle(Vehicle& v, int32_t kind, float x = 0.0f, float z = 0.0f) {
        AIMessage m;
        m.kind = kind;
        m.x = x;
        m.z = z;
        v.ai.HandleMessage(m);
    }
    static uint32_t Pending(const Vehicle& v, int32_t kind) {
        uint32_t n = 0;
        for (const AIMessage* m = v.ai.messages; m; m = m->next) n += m->kind == kind;
        return n;
    }
};

}  // namespace ai_fixtures
