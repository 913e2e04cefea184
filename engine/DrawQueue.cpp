/*
 * Keeps draw items in a binary max-heap on depth, numbered from 1, and draws them deepest first.
 * Enqueueing only appends; DrawQueuedItems builds the heap when drawing starts. A queued face
 * group captures the world and view matrices when it is made and sets them again to draw, so
 * FlushDrawQueue saves and restores both around the run. The queue owns an item once
 * EnqueueDrawItem has it, and deletes it even when full.
 */
#include "engine/DrawQueue.h"

#include <new>
#include <utility>

#include "engine/Model.h"
#include "engine/TransformPipeline.h"

DrawQueue TheDrawQueue;

namespace {

// The larger child takes the parent's place only when strictly deeper, so
// equal depths never move past each other.
void SiftDown(uint32_t index) {
    DrawQueueEntry* entries = TheDrawQueue.entries;
    const uint32_t count = TheDrawQueue.count;
    for (;;) {
        uint32_t largest = index;
        uint32_t left = 2 * index, right = 2 * index + 1;
        if (left <= count && entries[left].depth > entries[largest].depth) largest = left;
        if (right <= count && entries[right].depth > entries[largest].depth) largest = right;
        if (largest == index) return;
        std::swap(entries[index], entries[largest]);
        index = largest;
    }
}

}  // namespace

void DrawQueueEntry::DrawAndDelete() {
    // The item is null when the nothrow allocation in EnqueueFaceGroup failed; such an entry draws
    // nothing.
    if (item) item->Draw();
    delete item;
    item = nullptr;
}

void InitDrawQueue() {
    for (DrawQueueEntry& entry : TheDrawQueue.entries) entry = {0.0f, nullptr};
    TheDrawQueue.count = 0;
}

bool DrawQueueHasRoom() { return TheDrawQueue.count < kDrawQueueMaxEntries; }

void EnqueueDrawItem(float depth, DrawItem* item) {
    if (!DrawQueueHasRoom()) {
        delete item;
        return;
    }
    TheDrawQueue.entries[++TheDrawQueue.count] = {depth, item};
}

void DrawQueuedItems() {
    // Entries past count / 2 have no children, so with 5 entries sifting starts at 2, then 1.
    for (uint32_t i = TheDrawQueue.count / 2; i >= 1; --i) SiftDown(i);
    while (TheDrawQueue.count > 0) {
        DrawQueueEntry* entries = TheDrawQueue.entries;
        entries[1].DrawAndDelete();
        std::swap(entries[1], entries[TheDrawQueue.count]);
        --TheDrawQueue.count;
        SiftDown(1);
    }
}

void FlushDrawQueue() {
    PushMatrix(MatrixSlotWorld);
    PushMatrix(MatrixSlotView);
    DrawQueuedItems();
    PopMatrix(MatrixSlotView);
    PopMatrix(MatrixSlotWorld);
}

QueuedFaceGroup::QueuedFaceGroup(MeshNode* node, FaceGroup* group, uint32_t flags, uint32_t alpha)
    : node(node), group(group), flags(flags), alpha(alpha) {
    GetWorldMatrix(world);
    GetViewMatrix(view);
}

void QueuedFaceGroup::Draw() {
    SetWorldMatrix(world);
    SetViewMatrix(view);
    node->DrawFaceGroup(group, flags, alpha);
}

// The node and group are kept as plain pointers, so both must live until the queue is drawn.
void EnqueueFaceGroup(float depth, MeshNode* node, FaceGroup* group, uint32_t flags, uint32_t alpha) {
    if (!DrawQueueHasRoom()) return;
    EnqueueDrawItem(depth, new (std::nothrow) QueuedFaceGroup(node, group, flags, alpha));
}
