// Model instances made while memory runs out: every allocation that an
// instance makes is failed in turn, and each failure must give a null
// instance with nothing left allocated.
//
// This program replaces the global allocation functions with counting ones
// over malloc and free, so it holds no other test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/images/Material.h"
#include "engine/images/TextureCache.h"
#include "model_fixtures.h"

namespace {

// -1: no allocation fails. n >= 0: the next n succeed, then every one fails.
std::atomic<long> allocations_left{-1};
std::atomic<long> live_allocations{0};

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    long left = allocations_left.load();
    if (left == 0) return nullptr;
    if (left > 0) allocations_left.store(left - 1);
    if (size == 0) size = 1;
    void* block = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&block, alignment, size) != 0) block = nullptr;
    } else {
        block = std::malloc(size);
    }
    if (block) live_allocations.fetch_add(1);
    return block;
}

void Release(void* block) {
    if (!block) return;
    live_allocations.fetch_sub(1);
    std::free(block);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    if (void* block = Allocate(size, alignment)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a));
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }

TEST(ModelInstanceOutOfMemory, EachFailedAllocationGivesNullAndLeavesNothing) {
    // A tree of nodes, two materials with texture names, one of them
    // animated: node instances, the node array, material copies, their
    // names and the animation's frame array are all allocated.
    Model3dbDescription description = MakeMultiNodeModel(60, 6);
    Model3dbMaterial textured = MakePlainMaterial("textured");
    textured.slots = {{1, 0.5f, "WALL.TGA"}, {9, 0.25f, "SHINE.TGA"}};
    description.materials.push_back(textured);
    std::unique_ptr<Model> model = ReadModelDescription(description);
    ASSERT_TRUE(model && model->root);
    ASSERT_GE(model->nodes.size(), 6u);
    ASSERT_EQ(model->materials.size(), 2u);
    model->materials[1]->pass0_animation = new AnimatedTexture("FRAMES.TGA", nullptr, 0);

    long failures = 0;
    ModelInstance* instance = nullptr;
    for (long succeeding = 0; !instance; ++succeeding) {
        ASSERT_LT(succeeding, 100000) << "an instance should need far fewer allocations";
        const long live_before = live_allocations.load();
        allocations_left.store(succeeding);
        instance = CreateModelInstance(model.get());
        allocations_left.store(-1);
        if (!instance) {
            ++failures;
            EXPECT_EQ(live_allocations.load(), live_before) << "after " << succeeding << " allocations";
        }
    }
    EXPECT_GT(failures, 20);
    // The one made with enough memory is whole.
    EXPECT_EQ(instance->GetModel(), model.get());
    EXPECT_EQ(instance->nodes.size(), model->nodes.size());
    ASSERT_EQ(instance->materials.size(), 2u);
    EXPECT_STREQ(instance->materials[1]->slot_name[9], "SHINE.TGA");
    ASSERT_NE(instance->materials[1]->pass0_animation, nullptr);
    EXPECT_NE(instance->materials[1]->pass0_animation->frames, model->materials[1]->pass0_animation->frames);
    delete instance;
    model.reset();
    FreeTextureCache();
}
