// The depth-sorted draw queue: blended work (translucent face groups, faded
// models, billboards) is collected while a frame is built and drawn at the
// end of the scene, farthest first, each item with the World and View
// matrices that were current when it was queued. Game thread only.
#pragma once

#include <cstdint>

#include "engine/text/FlatPrimitives.h"
#include "engine/geometry/MathTypes.h"
#include "platform/d3d.h"

class MeshNode;
struct FaceGroup;

// One piece of queued work; freed with delete once drawn.
class DrawItem {
public:
    virtual ~DrawItem() = default;
    virtual void Draw() = 0;
};

struct DrawQueueEntry {
    float depth;      // view-space z; larger is farther
    DrawItem* item;   // owned; null when it could not be allocated

    // Draws the item (a null item is skipped), frees it and clears the pointer.
    void DrawAndDelete();
};

// Slots are used from 1; slot 0 never holds an entry.
constexpr uint32_t kDrawQueueSlots = 8192;
constexpr uint32_t kDrawQueueMaxEntries = kDrawQueueSlots - 2;

struct DrawQueue {
    DrawQueueEntry entries[kDrawQueueSlots];
    uint32_t count;
};

extern DrawQueue TheDrawQueue;

// At engine start: every slot's depth 0 and item null.
void InitDrawQueue();

// 1 when another entry can be queued.
bool DrawQueueHasRoom();

// Appends an entry in queueing order. The queue owns the item from here; a
// request that finds the queue full is dropped and the item freed.
void EnqueueDrawItem(float depth, DrawItem* item);

// Orders the entries into a max-heap on depth, then draws and frees them
// deepest first until none is left; the matrices are the caller's business
// (FlushDrawQueue keeps them).
void DrawQueuedItems();

// Draws and frees every queued item, deepest first, with World and View
// saved around it; the queue is empty afterwards.
void FlushDrawQueue();

// A translucent or faded face group, drawn with the matrices of its queueing.
class QueuedFaceGroup : public DrawItem {
public:
    QueuedFaceGroup(MeshNode* node, FaceGroup* group, uint32_t flags, uint32_t alpha);
    void Draw() override;

    Matrix4 world;
    Matrix4 view;
    MeshNode* node;
    FaceGroup* group;
    uint32_t flags;  // the FrustumClass, plus 4 for the shadow pass
    uint32_t alpha;  // 0..255
};

// Unless the queue is full: a QueuedFaceGroup with the current World and View.
void EnqueueFaceGroup(float depth, MeshNode* node, FaceGroup* group, uint32_t flags, uint32_t alpha);

// A billboard with its texture and device material, drawn blended with the
// matrices of its queueing.
class QueuedBillboard : public DrawItem {
public:
    QueuedBillboard(const Billboard& billboard, IDirectDrawSurface7* texture, const D3DMATERIAL7& material);
    void Draw() override;

    Matrix4 world;
    Matrix4 view;
    Billboard billboard;
    IDirectDrawSurface7* texture;
    D3DMATERIAL7 material;
};

// Unless the queue is full: a QueuedBillboard with the current World and
// View, at the view depth of the billboard's position.
void EnqueueBillboard(const Billboard& billboard, IDirectDrawSurface7* texture, const D3DMATERIAL7& material);

// The texture factor of a colour: each channel times 255, truncated, its low
// 8 bits; a channel whose product is NaN or beyond 32 bits gives 0.
uint32_t ColorValueToArgb(const D3DCOLORVALUE& color);
