// The active effect list and the owner slots between effects and the fields
// that point to them.
#include <functional>

#include "battle/simulation/effects/SpawnEffects.h"
#include "effects_test_support.h"

namespace effects_tests {
namespace {

// An effect that counts its updates and answers what it is told.
class ScriptedEffect : public Effect {
public:
    explicit ScriptedEffect(int32_t result = 1, Effect** ownerSlot = nullptr, ShotRecord* shot = nullptr)
        : Effect(EffectKindEmitter, ownerSlot, shot), result(result) {}
    ~ScriptedEffect() override {
        if (deleted) ++*deleted;
    }
    int32_t Update() override {
        ++updates;
        if (onUpdate) onUpdate();
        return result;
    }
    int32_t result;
    int updates = 0;
    int* deleted = nullptr;
    std::function<void()> onUpdate;
};

using ActiveEffectList = EffectsTest;

TEST_F(ActiveEffectList, AnEntryMovedIntoAFreedSlotIsUpdatedInTheSameWalk) {
    auto* ending = new ScriptedEffect(0);
    auto* middle = new ScriptedEffect(1);
    auto* last = new ScriptedEffect(1);
    for (Effect* effect : {static_cast<Effect*>(ending), static_cast<Effect*>(middle), static_cast<Effect*>(last)}) {
        AddActiveEffect(effect);
    }
    UpdateActiveEffects(0);
    ASSERT_EQ(TheActiveEffects.count, 2u);
    EXPECT_EQ(TheActiveEffects.slots[0], last);
    EXPECT_EQ(TheActiveEffects.slots[1], middle);
    EXPECT_EQ(middle->updates, 1);
    EXPECT_EQ(last->updates, 1);
}

TEST_F(ActiveEffectList, AnEndedEffectWithoutAutoDeleteIsMarkedAndKept) {
    auto* kept = new ScriptedEffect(0);
    kept->autoDelete = 0;
    AddActiveEffect(kept);
    UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 1u);
    EXPECT_EQ(kept->finished, 1);
    kept->result = 3;
    UpdateActiveEffects(0);
    EXPECT_EQ(kept->updates, 2);
}

TEST_F(ActiveEffectList, AnEffectAddedDuringTheWalkIsUpdatedThatFrame) {
    auto* parent = new ScriptedEffect(1);
    ScriptedEffect* child = nullptr;
    parent->onUpdate = [&] {
        if (!child) AddActiveEffect(child = new ScriptedEffect(1));
    };
    AddActiveEffect(parent);
    UpdateActiveEffects(0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(TheActiveEffects.count, 2u);
}

TEST_F(ActiveEffectList, PausedShotsStandWhileEverythingElseRuns) {
    auto* flying = new ScriptedEffect(1, nullptr, new ShotRecord);
    auto* landedShot = new ShotRecord;
    landedShot->state = 1;
    auto* landed = new ScriptedEffect(1, nullptr, landedShot);
    auto* smoke = new ScriptedEffect(1);
    AddActiveEffect(flying);
    AddActiveEffect(landed);
    AddActiveEffect(smoke);
    UpdateActiveEffects(1);
    EXPECT_EQ(flying->updates, 0);
    EXPECT_EQ(landed->updates, 1);
    EXPECT_EQ(smoke->updates, 1);
    UpdateActiveEffects(0);
    EXPECT_EQ(flying->updates, 1);
    // A shot that is no longer in flight is not the list's to free.
    landed->shot = nullptr;
    delete landedShot;
}

TEST_F(ActiveEffectList, AShotInFlightIsFreedWithItsCarrierOnce) {
    int deleted = 0;
    auto* carrier = new ScriptedEffect(0, nullptr, new ShotRecord);
    carrier->deleted = &deleted;
    AddActiveEffect(carrier);
    UpdateActiveEffects(0);  // the sanitizers see a leak or a second free
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

TEST_F(ActiveEffectList, TheListGrowsPastItsFirstSlots) {
    int deleted = 0;
    const uint32_t total = kActiveEffectSlots + 1000;
    std::vector<ScriptedEffect*> effects;
    for (uint32_t i = 0; i < total; ++i) {
        effects.push_back(new ScriptedEffect(1));
        effects.back()->deleted = &deleted;
        AddActiveEffect(effects.back());
    }
    EXPECT_EQ(TheActiveEffects.count, total);
    UpdateActiveEffects(0);
    for (ScriptedEffect* effect : effects) ASSERT_EQ(effect->updates, 1);
    RemoveAllActiveEffects();
    EXPECT_EQ(TheActiveEffects.count, 0u);
    EXPECT_EQ(deleted, static_cast<int>(total));
}

TEST_F(ActiveEffectList, RemovalsAndClearing) {
    int deleted = 0;
    for (int i = 0; i < 3; ++i) {
        auto* effect = new ScriptedEffect(1);
        effect->deleted = &deleted;
        AddActiveEffect(effect);
    }
    AddActiveEffect(nullptr);  // ignored
    EXPECT_EQ(TheActiveEffects.count, 3u);
    Effect* last = TheActiveEffects.slots[2];
    RemoveActiveEffect(0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(TheActiveEffects.slots[0], last);
    RemoveActiveEffect(7);  // no such entry
    EXPECT_EQ(TheActiveEffects.count, 2u);
    RemoveAllActiveEffects();
    EXPECT_EQ(deleted, 3);

    // Clearing forgets the entries without deleting them (a level's setup).
    ScriptedEffect kept(1);
    AddActiveEffect(&kept);
    ClearActiveEffects();
    EXPECT_EQ(TheActiveEffects.count, 0u);
    UpdateActiveEffects(0);
    EXPECT_EQ(kept.updates, 0);
}

using EffectOwnership = EffectsTest;

TEST_F(EffectOwnership, ADeletedEffectNullsItsOwnerSlot) {
    Effect* slot = nullptr;
    ParticleEmitter* emitter = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, &slot, nullptr, -1);
    slot = emitter;
    RemoveAllActiveEffects();
    EXPECT_EQ(slot, nullptr);
}

TEST_F(EffectOwnership, ADisownedSlotIsNotWritten) {
    // The owner's field is freed first: the effect must not write into it.
    auto* field = new Effect*(nullptr);
    ParticleEmitter* emitter = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, field, nullptr, -1);
    *field = emitter;
    emitter->Disown();
    delete field;
    RemoveAllActiveEffects();  // the sanitizers see a write into the freed field
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

TEST_F(EffectOwnership, ASlotThatHoldsAnotherEffectKeepsIt) {
    // An owner that let its emitter fade and put a new one in the field.
    Effect* field = nullptr;
    ParticleEmitter* old = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, &field, nullptr, -1);
    ParticleEmitter* replacement = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, &field, nullptr, -1);
    field = replacement;
    FadeOutEmitter(old);
    RemoveActiveEffect(0);  // the old one
    EXPECT_EQ(field, replacement);
    RemoveAllActiveEffects();
    EXPECT_EQ(field, nullptr);
}

TEST_F(EffectOwnership, ASecondaryDeletedAfterItsParentWritesNothing) {
    ASSERT_EQ(LoadSystemsText("clase T{Density=100;clase estela{Density=10;}}"), 0);
    ParticleEmitter* parent = SpawnEffect("T", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    ASSERT_GT(TheActiveEffects.count, 1u);
    auto* secondary = static_cast<ParticleEmitter*>(parent->secondaries[0]);
    // Started before it is listed, so its first secondaries come first.
    const uint32_t last = TheActiveEffects.count - 1;
    ASSERT_EQ(TheActiveEffects.slots[last], parent);
    RemoveActiveEffect(last);  // the parent first: it stops and disowns its secondaries
    EXPECT_EQ(secondary->stopped, 1);
    EXPECT_EQ(secondary->ownerSlot, nullptr);
    RemoveAllActiveEffects();  // the sanitizers see a write into the freed parent
}

TEST_F(EffectOwnership, TheScratchSlotCanBeShared) {
    EXPECT_EQ(GetEffectSlot(0), GetEffectSlot(5));
    EXPECT_EQ(GetEffectSlot(-1), GetEffectSlot(0));
    ParticleEmitter* a = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, GetEffectSlot(0), nullptr, -1);
    ParticleEmitter* b = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, GetEffectSlot(1), nullptr, -1);
    *GetEffectSlot(0) = b;
    RemoveActiveEffect(0);  // a: the word holds b, which stays
    EXPECT_EQ(*GetEffectSlot(0), b);
    (void)a;
    RemoveAllActiveEffects();
    EXPECT_EQ(*GetEffectSlot(0), nullptr);
}

}  // namespace
}  // namespace effects_tests
