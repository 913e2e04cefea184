// Shared by the effect tests: a clean start for every case (no definitions,
// an empty effect list and draw queue, a seeded generator, 20 ms frames and
// a camera at the origin looking along +z), definitions parsed from text,
// the billboards the emitters queued, and the 15-bit generator computed by
// hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/support/definitions_text.h"
#include "engine/display/DisplayDevice.h"
#include "engine/images/TextureCache.h"
#include "engine/models/DrawQueue.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/crt.h"

namespace effects_tests {

constexpr unsigned kSeed = 1234;
constexpr uint32_t kFrameMs = 20;

inline Matrix4 IdentityMatrix() {
    Matrix4 m;
    SetIdentityMatrix(m);
    return m;
}

inline void EmptyDrawQueue() {
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        delete TheDrawQueue.entries[i].item;
        TheDrawQueue.entries[i] = {0.0f, nullptr};
    }
    TheDrawQueue.count = 0;
}

// The billboards queued since the queue was last emptied, in queueing order.
inline std::vector<const QueuedBillboard*> QueuedBillboards() {
    std::vector<const QueuedBillboard*> billboards;
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        if (auto* billboard = dynamic_cast<const QueuedBillboard*>(TheDrawQueue.entries[i].item)) {
            billboards.push_back(billboard);
        }
    }
    return billboards;
}

// A camera at the origin looking along +z, with a 640 x 480 viewport and a
// wide frustum from 1 to 100000.
inline void ResetCamera() {
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(static_cast<float>(M_PI / 2), 1.0f, 100000.0f);
    SetWorldMatrix(IdentityMatrix());
    SetViewMatrix(IdentityMatrix());
}

// The platform's generator, step by step.
class HandRandom {
public:
    explicit HandRandom(unsigned seed) : state_(seed) {}
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    float Next01() { return static_cast<float>(Next()) / 32767.0f; }

private:
    uint32_t state_;
};

// A seed whose first draw is `value`.
inline unsigned SeedForFirstDraw(int value) {
    // 214013 is odd, so it has an inverse modulo 2^32 (Newton's iteration).
    uint32_t inverse = 214013u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    const uint32_t state = (static_cast<uint32_t>(value) << 16) | 0x8000u;
    return (state - 2531011u) * inverse;
}

// Parses the text into the global particle-system list (as the loader does
// after the file is read). The parser's result.
inline int LoadSystemsText(const std::string& source) {
    ConfigClass root;
    const int result = battle_support::ParseDefinitions(source, root);
    if (result >= 0) BuildParticleSystems(TheEffectDefinitions.particleSystems, root);
    return result;
}

inline int LoadDebrisText(const std::string& source) {
    ConfigClass root;
    const int result = battle_support::ParseDefinitions(source, root);
    if (result >= 0) {
        BuildDebrisDefs(TheEffectDefinitions.debrisDefs, root, TheEffectDefinitions.particleSystems);
    }
    return result;
}

inline const ParticleSystemDef* System(const std::string& name) {
    return FindParticleSystemDef(TheEffectDefinitions.particleSystems, name);
}

inline void ResetEffectsState() {
    RemoveAllActiveEffects();
    FreeEffectDefinitions();
    ResetTypeModels();
    FreeTextureCache();  // a texture that failed to load stays failed in the cache
    EmptyDrawQueue();
    crt::srand(kSeed);
    TheDisplay.frame_time = kFrameMs;
    ResetCamera();
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEffectsState(); }
    void TearDown() override { ResetEffectsState(); }

    // A started emitter of the system, owned by the test (not listed).
    std::unique_ptr<ParticleEmitter> StartEmitter(const std::string& system, Vector3 origin = {0.0f, 0.0f, 500.0f},
                                                  Vector3 direction = {0.0f, 1.0f, 0.0f}, int32_t* result = nullptr) {
        auto emitter = std::make_unique<ParticleEmitter>();
        const ParticleSystemDef* def = System(system);
        EXPECT_NE(def, nullptr) << system;
        emitter->InitFromDef(def, "");
        const int32_t started = emitter->Start(origin, direction);
        if (result) *result = started;
        return emitter;
    }
};

inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace effects_tests
