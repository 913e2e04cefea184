// Vertex buffers and draws on the recording fake: the formats and caps that
// CreateVertexBuffer asks for, the lock flags, processing flags, and the
// device's code from SetViewTransform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/pipeline/VertexBuffers.h"
#include "pipeline_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The recorded calls name buffers in order of creation: vertexbuffer, then vertexbuffer2.
class VertexBuffers : public FakeDeviceTest {};

TEST_F(VertexBuffers, FlagsChooseTheFormatAndCaps) {
    // One bit picks the format: 2, 4, 8, 64 or 128. Bit 1 adds the write-only cap 0x10000 and bit
    // 0x100 the system-memory cap 0x800, so 128 + 1 + 0x100 gives format 0x12 with caps 0x10800.
    const struct {
        uint32_t flags;
        const char* expected;
    } cases[] = {
        {8 + 1, "Direct3D.CreateVertexBuffer 0x112 100 caps 0x10000"},
        {2, "Direct3D.CreateVertexBuffer 0x1e2 100 caps 0x0"},
        {4 + 0x100, "Direct3D.CreateVertexBuffer 0x1c4 100 caps 0x800"},
        {64, "Direct3D.CreateVertexBuffer 0x2 100 caps 0x0"},
        {128 + 1 + 0x100, "Direct3D.CreateVertexBuffer 0x12 100 caps 0x10800"},
    };
    for (const auto& c : cases) {
        Mark();
        IDirect3DVertexBuffer7* buffer = CreateVertexBuffer(100, c.flags);
        EXPECT_NE(buffer, nullptr);
        EXPECT_THAT(Calls(), ElementsAre(c.expected));
        ReleaseVertexBuffer(&buffer);
        EXPECT_EQ(buffer, nullptr);
    }
    Mark();
    // The first three values name no format and the last three name two; both kinds are refused.
    for (uint32_t flags : {0u, 1u, 0x100u, 2u + 4u, 8u + 64u, 64u + 128u}) {
        EXPECT_EQ(CreateVertexBuffer(100, flags), nullptr) << flags;
    }
    EXPECT_EQ(CreateVertexBuffer(0, 8), nullptr);
    EXPECT_EQ(CreateVertexBuffer((1u << 24) + 1, 8), nullptr);
    // A null result could also come from the device; the empty call list shows that the bad flags
    // and counts never got that far.
    EXPECT_THAT(Calls(), IsEmpty());
    // A refusal by the device gives 0.
    fake.failing_calls = {"Direct3D.CreateVertexBuffer"};
    EXPECT_EQ(CreateVertexBuffer(1u << 24, 8), nullptr);
}

TEST_F(VertexBuffers, LocksWaitAndAddTheirFlags) {
    IDirect3DVertexBuffer7* buffer = CreateVertexBuffer(10, VertexBufferTL);
    ASSERT_NE(buffer, nullptr);
    Mark();
    uint32_t size = 0;
    // The recorded 0x2021 is 0x2000 for discard, 0x20 for write-only and 0x1 for wait, which is
    // added unasked. The size is 10 vertices of 32 bytes.
    void* data = LockVertexBuffer(buffer, VertexLockWriteOnly | VertexLockDiscard, &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 320u);
    EXPECT_EQ(UnlockVertexBuffer(buffer), 1);
    // The size pointer may be null. This lock stays open until the release below.
    EXPECT_NE(LockVertexBuffer(buffer, VertexLockNoOverwrite, nullptr), nullptr);
    EXPECT_THAT(Calls(), ElementsAre("vertexbuffer.Lock 0x2021", "vertexbuffer.Unlock", "vertexbuffer.Lock 0x1001"));
    // Release unlocks first.
    Mark();
    ReleaseVertexBuffer(&buffer);
    EXPECT_THAT(Calls(), ElementsAre("vertexbuffer.Unlock", "vertexbuffer.Release"));
    ReleaseVertexBuffer(&buffer);  // null: nothing
    ReleaseVertexBuffer(nullptr);
    EXPECT_EQ(UnlockVertexBuffer(nullptr), 0);
    EXPECT_EQ(LockVertexBuffer(nullptr, 0, nullptr), nullptr);

    buffer = CreateVertexBuffer(10, VertexBufferTL);
    fake.failing_calls = {"vertexbuffer2.Lock", "vertexbuffer2.Optimize"};
    // A marker value: a failed lock must leave the caller's size as it was.
    size = 7;
    EXPECT_EQ(LockVertexBuffer(buffer, 0, &size), nullptr);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(OptimizeVertexBuffer(buffer), 0);
    fake.failing_calls.clear();
    EXPECT_EQ(OptimizeVertexBuffer(buffer), 1);
    ReleaseVertexBuffer(&buffer);
}

TEST_F(VertexBuffers, ProcessingFlags) {
    IDirect3DVertexBuffer7* source = CreateVertexBuffer(8, VertexBufferUnlit);
    IDirect3DVertexBuffer7* dest = CreateVertexBuffer(8, VertexBufferTL);
    Mark();
    // The recorded 0x40d is 0x400 for light, 0x8 for extents, 0x4 for clip and 0x1 for transform.
    // The transform bit is added to what the caller asks for, as 0x5 for clip alone shows.
    EXPECT_EQ(ProcessVertexBuffer(dest, 2, 4, source, 1, VertexProcessLight | VertexProcessClip | VertexProcessExtents, 1),
              1);
    EXPECT_EQ(ProcessVertexBuffer(dest, 0, 8, source, 0, VertexProcessClip, 0), 1);
    EXPECT_THAT(Calls(), ElementsAre("vertexbuffer2.ProcessVertices 0x40d 2 4 vertexbuffer 1 0x1",
                                     "vertexbuffer2.ProcessVertices 0x5 0 8 vertexbuffer 0 0x0"));
    fake.failing_calls = {"vertexbuffer2.ProcessVertices"};
    EXPECT_EQ(ProcessVertexBuffer(dest, 0, 8, source, 0, 0, 0), 0);
    EXPECT_EQ(ProcessVertexBuffer(nullptr, 0, 8, source, 0, 0, 0), 0);
    ReleaseVertexBuffer(&source);
    ReleaseVertexBuffer(&dest);
}

TEST_F(VertexBuffers, TransformsAndFailedDraws) {
    Matrix4 m = Identity();
    m.m[13] = 3.0f;
    EXPECT_EQ(SetViewTransform(m), D3D_OK);
    // The failing call is still recorded, hence two view entries in the list below.
    // SetViewTransform passes on the device's own code, where the other setters return 1 or 0.
    fake.failing_calls = {"Device.SetTransform 2"};
    EXPECT_EQ(SetViewTransform(m), DDERR_GENERIC);
    fake.failing_calls.clear();
    // Stage 7 is the last one accepted and is recorded as transform 16 + 7 = 23. Stage 8 is
    // refused without a call.
    EXPECT_EQ(SetTextureTransform(7, m), 1);
    EXPECT_EQ(SetTextureTransform(8, m), 0);
    EXPECT_EQ(fake.Device()->transforms[D3DTRANSFORMSTATE_TEXTURE0 + 7]._42, 3.0f);
    EXPECT_EQ(SetWorldTransform(m), 1);
    EXPECT_EQ(SetProjectionTransform(m), 1);
    EXPECT_THAT(CallsStartingWith("Device.SetTransform"),
                ElementsAre("Device.SetTransform 2", "Device.SetTransform 2", "Device.SetTransform 23",
                            "Device.SetTransform 1", "Device.SetTransform 3"));

    fake.failing_calls = {"Device.Draw"};
    UnlitVertex vertices[3] = {};
    EXPECT_EQ(DrawTriangleStrip(vertices, 3, VertexKindUnlit), 0);
    EXPECT_EQ(DrawTriangleFan(vertices, 3, 3), 0);  // no such kind
    const uint16_t indices[3] = {0, 1, 2};
    EXPECT_EQ(DrawTLTriangles(nullptr, 3, indices, 3), 0);
    EXPECT_EQ(DrawVertexBufferFan(nullptr, 0, 3, indices, 3), 0);

    // AddRefInterface must add exactly one reference: the count goes to refs + 1, and the first
    // Release brings it back to refs. The second Release gives back the AddRef made here.
    ULONG refs = TheDisplay.direct3d->AddRef();
    AddRefInterface(TheDisplay.direct3d);
    EXPECT_EQ(TheDisplay.direct3d->Release(), refs);
    TheDisplay.direct3d->Release();
    AddRefInterface(nullptr);

    ShutdownDisplayDevice();
    // With the device gone this returns 0, which as a device code equals D3D_OK. In the checks
    // after it, 0 or null means that nothing was done.
    EXPECT_EQ(SetViewTransform(m), 0);
    EXPECT_EQ(SetWorldTransform(m), 0);
    EXPECT_EQ(DrawTriangleStrip(vertices, 3, VertexKindUnlit), 0);
    EXPECT_EQ(CreateVertexBuffer(3, VertexBufferUnlit), nullptr);
}

}  // namespace
