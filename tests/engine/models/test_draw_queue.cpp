// The draw queue's order: deepest first, the heap's order for equal depths,
// the entry limit and null items.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/models/DrawQueue.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// Queues items that write their label and depth into global lists when drawn, then compares those
// lists with the expected order. A count of living items shows whether the queue frees what it is
// given, both after drawing and when it is full. The last tests check that a flush restores the
// World and View matrices and that a billboard is queued with the right depth and matrices.
std::vector<std::string> drawn;
std::vector<float> drawn_depths;
// Signed, so an item freed twice would show as a negative count.
int live_items = 0;

class RecordingItem : public DrawItem {
public:
    RecordingItem(std::string label, float depth) : label_(std::move(label)), depth_(depth) { ++live_items; }
    ~RecordingItem() override { --live_items; }
    void Draw() override {
        drawn.push_back(label_);
        drawn_depths.push_back(depth_);
    }

private:
    std::string label_;
    float depth_;
};

class DrawQueueOrder : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue and the lists are global, so each test begins by emptying them.
        InitDrawQueue();
        drawn.clear();
        drawn_depths.clear();
        live_items = 0;
    }
    // The queue takes over the new item; no test deletes one itself.
    void Queue(const std::string& label, float depth) { EnqueueDrawItem(depth, new RecordingItem(label, depth)); }
};

TEST_F(DrawQueueOrder, DrawsDeepestFirst) {
    Queue("5", 5.0f);
    Queue("50", 50.0f);
    Queue("20", 20.0f);
    DrawQueuedItems();
    EXPECT_EQ(drawn, (std::vector<std::string>{"50", "20", "5"}));
    EXPECT_EQ(TheDrawQueue.count, 0u);
    EXPECT_EQ(live_items, 0);
}

TEST_F(DrawQueueOrder, EqualDepthsComeOutInTheHeapsOrder) {
    Queue("A", 7.0f);
    Queue("B", 7.0f);
    Queue("C", 7.0f);
    DrawQueuedItems();
    // This is what a binary heap gives: after A leaves, the last entry, C, moves to the root and
    // stays there, because B is not deeper.
    EXPECT_EQ(drawn, (std::vector<std::string>{"A", "C", "B"}));
}

TEST_F(DrawQueueOrder, RandomDepthsDrawInNonIncreasingOrder) {
    // A fixed seed, so each run queues the same depths.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(-100.0f, 5000.0f);
    // Every tenth item has depth 42, which mixes 30 equal depths in with the random ones.
    for (int i = 0; i < 300; ++i) Queue("x", i % 10 == 0 ? 42.0f : depth(random));
    DrawQueuedItems();
    ASSERT_EQ(drawn_depths.size(), 300u);
    for (size_t i = 1; i < drawn_depths.size(); ++i) EXPECT_GE(drawn_depths[i - 1], drawn_depths[i]);
    EXPECT_EQ(live_items, 0);
}

TEST_F(DrawQueueOrder, HoldsAtMost8190EntriesAndDropsTheRest) {
    for (uint32_t i = 0; i < kDrawQueueMaxEntries; ++i) Queue("x", float(i));
    EXPECT_EQ(TheDrawQueue.count, 8190u);
    EXPECT_FALSE(DrawQueueHasRoom());
    // Deeper than all the others, so it would be drawn first if it were wrongly kept.
    Queue("dropped", 1e9f);
    EXPECT_EQ(TheDrawQueue.count, 8190u);
    EXPECT_EQ(live_items, 8190);  // the dropped item was freed at once
    DrawQueuedItems();
    EXPECT_EQ(drawn.size(), 8190u);
    EXPECT_EQ(live_items, 0);
}

TEST_F(DrawQueueOrder, SkipsNullItems) {
    Queue("near", 1.0f);
    // Its depth lies between the other two, so the queue has to pass over it in the middle of
    // drawing.
    EnqueueDrawItem(10.0f, nullptr);
    Queue("far", 20.0f);
    DrawQueuedItems();
    EXPECT_EQ(drawn, (std::vector<std::string>{"far", "near"}));
    EXPECT_EQ(TheDrawQueue.count, 0u);
}

TEST_F(DrawQueueOrder, AnEmptyQueueDrawsNothing) {
    DrawQueuedItems();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(TheDrawQueue.count, 0u);
}

// An item that leaves World and View somewhere else.
class MatrixMover : public DrawItem {
public:
    void Draw() override {
        Matrix4 m;
        SetIdentityMatrix(m);
        m.m[12] = 1234.0f;
        SetWorldMatrix(m);
        // The matrix still holds the 1234 from above, so View and World end up different from each
        // other and from what the test set.
        m.m[13] = -99.0f;
        SetViewMatrix(m);
        drawn.push_back("mover");
    }
};

TEST_F(DrawQueueOrder, AFlushLeavesWorldAndViewAsTheyWere) {
    CreateMatrixStack();
    Matrix4 world, view;
    SetIdentityMatrix(world);
    world.m[12] = 5.0f;
    SetIdentityMatrix(view);
    view.m[14] = 30.0f;
    SetWorldMatrix(world);
    SetViewMatrix(view);
    EnqueueDrawItem(1.0f, new MatrixMover);
    // With two movers, the second is drawn after the first has already changed both matrices.
    EnqueueDrawItem(2.0f, new MatrixMover);
    FlushDrawQueue();
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(TheDrawQueue.count, 0u);
    Matrix4 after_world, after_view;
    GetWorldMatrix(after_world);
    GetViewMatrix(after_view);
    // Compared byte by byte: the matrices must come back exactly, not just nearly.
    EXPECT_EQ(0, std::memcmp(&after_world, &world, sizeof(Matrix4)));
    EXPECT_EQ(0, std::memcmp(&after_view, &view, sizeof(Matrix4)));
    // An empty flush changes nothing either.
    FlushDrawQueue();
    GetWorldMatrix(after_world);
    EXPECT_EQ(0, std::memcmp(&after_world, &world, sizeof(Matrix4)));
    FreeMatrixStack();
}

TEST_F(DrawQueueOrder, ABillboardQueuesAtItsViewDepth) {
    CreateMatrixStack();
    Matrix4 world, view;
    SetIdentityMatrix(world);
    world.m[14] = 5.0f;
    SetIdentityMatrix(view);
    view.m[14] = 20.0f;
    SetWorldMatrix(world);
    SetViewMatrix(view);
    Billboard billboard{};
    billboard.flags = kBillboardAlphaBlend;
    billboard.position = {1.0f, 2.0f, 3.0f};
    EnqueueBillboard(billboard, nullptr, D3DMATERIAL7{});
    ASSERT_EQ(TheDrawQueue.count, 1u);
    // The world moves z from 3 to 8 and the view moves it to 28. The first entry of the heap is at
    // index 1, not 0.
    EXPECT_EQ(TheDrawQueue.entries[1].depth, 28.0f);
    auto* item = dynamic_cast<QueuedBillboard*>(TheDrawQueue.entries[1].item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->billboard.position.y, 2.0f);
    // The item carries the matrices that were set when it was queued, so later changes to World or
    // View do not alter what it holds.
    EXPECT_EQ(0, std::memcmp(&item->world, &world, sizeof(Matrix4)));
    EXPECT_EQ(0, std::memcmp(&item->view, &view, sizeof(Matrix4)));
    FlushDrawQueue();  // without a device it draws nothing
    EXPECT_EQ(TheDrawQueue.count, 0u);
    FreeMatrixStack();
}

}  // namespace
