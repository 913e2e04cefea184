/*
 * Holds blended drawing work as heap-allocated items with a sort depth, then runs and frees them
 * from the deepest to the nearest. The enqueue helpers build an item that captures the current
 * World and View and append it; FlushDrawQueue turns the array into a heap and takes its top until
 * nothing is left. Everything works on one global queue, whose count is also the index of its last
 * used slot. Queued items only borrow their mesh nodes, face groups and textures, so those must
 * stay alive until the flush.
 */
#include "engine/models/DrawQueue.h"

#include <new>
#include <utility>

#include "engine/pipeline/MatrixMath.h"
#include "engine/models/Model.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"

DrawQueue TheDrawQueue;

namespace {

// The larger child takes the parent's place only when strictly deeper, so
// equal depths never move past each other.
void SiftDown(uint32_t index) {
    // The children of slot n are slots 2n and 2n + 1, and both subtrees below index must already
    // be heaps. With depths 3, 9, 7 in slots 1 to 3, the 9 moves up to slot 1 and the walk ends at
    // slot 2, whose children 4 and 5 lie past the count.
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
    if (item) item->Draw();
    delete item;
    // The slot is swapped behind the live entries next, and must not keep the address of a freed
    // item.
    item = nullptr;
}

void InitDrawQueue() {
    // Pointers are overwritten without a delete, so this must not run while items are queued.
    for (DrawQueueEntry& entry : TheDrawQueue.entries) entry = {0.0f, nullptr};
    TheDrawQueue.count = 0;
}

bool DrawQueueHasRoom() { return TheDrawQueue.count < kDrawQueueMaxEntries; }

void EnqueueDrawItem(float depth, DrawItem* item) {
    if (!DrawQueueHasRoom()) {
        delete item;
        return;
    }
    // The increment comes first, so the first entry lands in slot 1 and count stays the index of
    // the last one.
    TheDrawQueue.entries[++TheDrawQueue.count] = {depth, item};
}

void DrawQueuedItems() {
    // Slots above count / 2 have no children, so heap building starts at the last parent and works
    // up to the root. An empty queue gives 0 and skips the loop.
    for (uint32_t i = TheDrawQueue.count / 2; i >= 1; --i) SiftDown(i);
    while (TheDrawQueue.count > 0) {
        DrawQueueEntry* entries = TheDrawQueue.entries;
        entries[1].DrawAndDelete();
        // The spent top trades places with the last entry and drops out with the count; the entry
        // now in slot 1 is then sifted down to restore the heap.
        std::swap(entries[1], entries[TheDrawQueue.count]);
        --TheDrawQueue.count;
        SiftDown(1);
    }
}

void FlushDrawQueue() {
    // Each item sets its own World and View when drawn, so without this the caller would be left
    // with those of the last item.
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

void EnqueueFaceGroup(float depth, MeshNode* node, FaceGroup* group, uint32_t flags, uint32_t alpha) {
    if (!DrawQueueHasRoom()) return;
    // A failed allocation still queues an entry, with a null item that is skipped at drawing.
    EnqueueDrawItem(depth, new (std::nothrow) QueuedFaceGroup(node, group, flags, alpha));
}

QueuedBillboard::QueuedBillboard(const Billboard& billboard, IDirectDrawSurface7* texture,
                                 const D3DMATERIAL7& material)
    : billboard(billboard), texture(texture), material(material) {
    GetWorldMatrix(world);
    GetViewMatrix(view);
}

void QueuedBillboard::Draw() {
    SetWorldMatrix(world);
    SetViewMatrix(view);
    SetTexture(texture, 0);
    SetTexCoordSource(0, 0);
    SetTextureTransformFlags(0, 0);
    // A camera-facing quad is pre-lit: its vertices carry a colour and no
    // normal, so the device's lighting would leave it only the material's
    // ambient and emissive light, which a particle's material does not
    // have, and draw it black. It is drawn unlit, tinted by the material's
    // colour through the texture factor; the other modes are lit quads whose
    // diffuse light already carries that colour.
    const bool prelit = (billboard.flags & kBillboardModeMask) == BillboardCameraFacing;
    // Remembered so that lighting is turned back on at the end only if it was on before.
    const bool lighting_was_on = (GetRenderSwitches() >> RenderSwitchLighting) & 1;
    if (prelit) SetRenderSwitch(RenderSwitchLighting, 0);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, prelit ? TextureArgTextureFactor : TextureArgDiffuse);
    SetTextureFactor(ColorValueToArgb(material.diffuse));
    SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    // A blended quad leaves the depth buffer alone, so it cannot hide blended work drawn after it.
    SetRenderSwitch(RenderSwitchDepthWrite, 0);
    SetRenderSwitch(RenderSwitchAlphaTest, 0);
    const bool additive = !(billboard.flags & kBillboardAlphaBlend);
    bool fog_was_on = false;
    if (!additive) {
        SetSrcBlend(BlendSrcAlpha);
        SetDestBlend((billboard.flags & kBillboardAdditiveAlpha) ? BlendOne : BlendInvSrcAlpha);
    } else {
        // Under an additive blend fog would add its colour to the screen.
        fog_was_on = (GetRenderSwitches() >> RenderSwitchFog) & 1;
        SetRenderSwitch(RenderSwitchFog, 0);
        SetSrcBlend(BlendOne);
        SetDestBlend(BlendOne);
    }
    SetRenderSwitch(RenderSwitchClipping, 1);
    SetMaterial(material);
    DrawBillboard(billboard, 0xFFFFFFFFu);
    // Only fog and lighting are put back; the blend, depth write, alpha test and clipping settings
    // stay as set here.
    if (additive && fog_was_on) SetRenderSwitch(RenderSwitchFog, 1);
    if (prelit && lighting_was_on) SetRenderSwitch(RenderSwitchLighting, 1);
}

void EnqueueBillboard(const Billboard& billboard, IDirectDrawSurface7* texture, const D3DMATERIAL7& material) {
    if (!DrawQueueHasRoom()) return;
    Matrix4 world, view;
    GetWorldMatrix(world);
    GetViewMatrix(view);
    Vector3 in_world, in_view;
    // The position goes through World and then View, and its z alone orders the whole quad,
    // whatever its size.
    TransformPointByMatrix(in_world, world, billboard.position.x, billboard.position.y, billboard.position.z);
    TransformPointByMatrix(in_view, view, in_world.x, in_world.y, in_world.z);
    EnqueueDrawItem(in_view.z, new (std::nothrow) QueuedBillboard(billboard, texture, material));
}

namespace {

uint32_t ChannelByte(float value) {
    const float product = value * 255.0f;
    // Converting a float outside the int range is undefined, so the range is tested first; the
    // test is negated so that NaN, which fails both comparisons, is caught too.
    if (!(product >= -2147483648.0f && product < 2147483648.0f)) return 0;
    // Values wrap instead of being clamped: 0.5 gives 127, but 1.5 gives 382, whose low byte is
    // 126.
    return static_cast<uint32_t>(static_cast<int32_t>(product)) & 0xFFu;
}

}  // namespace

uint32_t ColorValueToArgb(const D3DCOLORVALUE& color) {
    return ChannelByte(color.a) << 24 | ChannelByte(color.r) << 16 | ChannelByte(color.g) << 8 | ChannelByte(color.b);
}
