// What the device hands to OpenGL, by the platform's render counts: a value
// the device already holds sends nothing, a texture unit is sent only what
// changed, a vertex buffer goes to GL once
// and again only after it changed, nothing is counted unless asked, and a
// program asked for them writes a line per presented frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ddraw_object.h"
#include "device_pixels_support.h"
#include "platform/render_counters.h"

namespace {

// Checks rendering cost as well as rendered output. The device tests share one rhythm: draw once
// so that pending state reaches GL, call TakeRenderCounters to discard what that cost, make one
// change or none, draw again and take the counters for that step alone. Pixel checks beside the
// counts show that the draw really produced its picture, so a low count cannot come from work left
// out. The last test follows the same counts through the environment variable and the text file
// instead.
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kGreen = 0xFF00FF00u;

class CountedDevice : public DevicePixels {
protected:
    void SetUp() override {
        // Counting is on before the base fixture builds the device, and the take at the end throws
        // away what that setup counted, so each test starts from zero.
        SetRenderCountingForTesting(true);
        DevicePixels::SetUp();
        TakeRenderCounters();
    }

    void TearDown() override {
        DevicePixels::TearDown();
        // The switch outlives the fixture, so it is put back for tests that expect counting to be
        // off, such as NothingIsCountedUnlessAsked.
        SetRenderCountingForTesting(false);
    }
};

// The whole target as a strip BL, BR, TL, TR of lit vertices (lighting off:
// the diffuse colour is drawn).
void WriteQuad(Lit* v, DWORD colour) {
    const float xs[2] = {-1, 1}, ys[2] = {-1, 1};
    // Bit 0 of i picks x and bit 1 picks y: i = 2 gives x = -1, y = 1, the top left. v must have
    // room for four vertices.
    for (int i = 0; i < 4; ++i) v[i] = {xs[i & 1], ys[i >> 1], 0.5f, 0, colour, 0, 0, 0};
}

TEST_F(CountedDevice, AValueTheDeviceHoldsSendsNothing) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    D3DMATERIAL7 material{};
    material.diffuse = {1, 1, 1, 1};
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = {1, 1, 1, 1};
    light.dvDirection = {0, 0, 1};
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    IDirectDrawSurface7* texture = Make(TextureDesc(4, 4, platform_internal::PixelLayout::A8R8G8B8));
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    // The stage takes the diffuse colour alone, so the texture can stay bound for its row of the
    // table without its texels, which are not filled here, affecting the pixel.
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Lit quad[4];
    WriteQuad(quad, kRed);
    D3DMATRIX world = kIdentityMatrix;
    struct Repeat {
        const char* what;
        std::function<HRESULT()> send;
    };
    // Each row sends again what the device holds at that point, either set above or a Direct3D
    // default such as the identity world matrix and wrap addressing. The last row sends nothing
    // and is the baseline: a plain second draw must cost no state change either.
    const Repeat repeats[] = {
        {"render state", [&] { return device_->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE); }},
        {"stage state", [&] { return device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1); }},
        {"address of both axes", [&] { return device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP); }},
        {"transform", [&] { return device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world); }},
        {"material", [&] { return device_->SetMaterial(&material); }},
        {"light", [&] { return device_->SetLight(0, &light); }},
        {"light switch", [&] { return device_->LightEnable(0, TRUE); }},
        {"texture", [&] { return device_->SetTexture(0, texture); }},
        {"nothing", [] { return D3D_OK; }},
    };
    for (const Repeat& repeat : repeats) {
        SCOPED_TRACE(repeat.what);
        // This draw flushes whatever is still pending, so the counts taken after the second draw
        // belong to the repeated call and that draw only.
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, 0), D3D_OK);
        TakeRenderCounters();
        ASSERT_EQ(repeat.send(), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, 0), D3D_OK);
        const RenderCounters counts = TakeRenderCounters();
        EXPECT_EQ(counts.draw_calls, 1u);
        EXPECT_EQ(counts.vertices, 4u);
        EXPECT_EQ(counts.state_changes, 0u);
        EXPECT_EQ(counts.texture_changes, 0u);
    }
    // A value that differs does reach GL.
    Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, 0), D3D_OK);
    EXPECT_GT(TakeRenderCounters().state_changes, 0u);
    ExpectPixel(32, 32, {255, 0, 0});
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

TEST_F(CountedDevice, AStageSendsOnlyWhatChanged) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    // A white texel modulated by the factor gives the factor itself, so the pixel shows directly
    // which factor GL has.
    const DWORD texel = 0xFFFFFFFFu;
    IDirectDrawSurface7* texture = Texture(1, 1, &texel);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ColorStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
    Set(D3DRENDERSTATE_TEXTUREFACTOR, kRed);
    Lit quad[4];
    WriteQuad(quad, 0xFFFFFFFFu);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, 0), D3D_OK);
    ExpectPixel(32, 32, {255, 0, 0});
    // The factor alone: the unit chosen, the colour, the first unit chosen again.
    TakeRenderCounters();
    Set(D3DRENDERSTATE_TEXTUREFACTOR, kGreen);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, 0), D3D_OK);
    const RenderCounters counts = TakeRenderCounters();
    // An upper bound, so a device that needs fewer unit selections also passes.
    EXPECT_LE(counts.state_changes, 3u);
    EXPECT_EQ(counts.texture_changes, 0u);
    ExpectPixel(32, 32, {0, 255, 0});
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

TEST_F(CountedDevice, ABufferGoesToGlOnceAndAgainAfterItChanged) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    D3DVERTEXBUFFERDESC desc{sizeof(desc), 0, D3DFVF_LVERTEX, 8};
    IDirect3DVertexBuffer7* buffer = nullptr;
    ASSERT_EQ(direct3d_->CreateVertexBuffer(&desc, &buffer, 0), D3D_OK);
    auto fill = [&](DWORD colour) {
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
        // The first four vertices are left alone, so a draw that ignored its start vertex would
        // not find this quad.
        WriteQuad(static_cast<Lit*>(data) + 4, colour);  // from the buffer's fifth vertex
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    WORD strip[4] = {0, 1, 2, 3};
    Lit blue[4];
    WriteQuad(blue, 0xFF0000FFu);
    // Each draw: the colour drawn and the vertices that went to GL with it,
    // some after a draw from memory in between.
    struct Step {
        DWORD refill;  // 0: the buffer as it is
        bool memory_draw_before;
        Rgb drawn;
        uint64_t vertices;
    };
    // Only the steps that refill expect vertices, and they expect 8, the whole buffer, though the
    // draw uses 4 of them. Zero can mean "no refill" because neither fill colour is zero.
    const Step steps[] = {{kRed, false, {255, 0, 0}, 8},  {0, false, {255, 0, 0}, 0}, {0, true, {255, 0, 0}, 0},
                          {kGreen, false, {0, 255, 0}, 8}, {0, true, {0, 255, 0}, 0}, {0, false, {0, 255, 0}, 0}};
    for (const Step& step : steps) {
        if (step.refill) fill(step.refill);
        if (step.memory_draw_before) {
            // Drawn before the clear and the take below, so neither its blue pixels nor its four
            // vertices show in the results; it only puts another vertex source between two buffer
            // draws.
            ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, blue, 4, 0), D3D_OK);
        }
        ClearAll(0xFF000000u);
        TakeRenderCounters();
        // Indices count from the start vertex: 0 to 3 with start 4 reach vertices 4 to 7.
        ASSERT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 4, 4, strip, 4, 0), D3D_OK);
        const RenderCounters counts = TakeRenderCounters();
        EXPECT_EQ(counts.vertices, step.vertices);
        EXPECT_EQ(counts.indices, 4u);
        ExpectPixel(32, 32, step.drawn);
    }
    // Zero references left shows that the device keeps none of its own after drawing from the
    // buffer.
    EXPECT_EQ(buffer->Release(), 0u);
}

// Uses the plain fixture, which does not switch counting on. The red pixel proves that something
// was drawn while the counts stayed at zero.
TEST_F(DevicePixels, NothingIsCountedUnlessAsked) {
    TakeRenderCounters();
    Quad(0, 0, 64, 64, kRed);
    ExpectPixel(32, 32, {255, 0, 0});
    const RenderCounters counts = TakeRenderCounters();
    EXPECT_EQ(counts.draw_calls, 0u);
    EXPECT_EQ(counts.state_changes, 0u);
    EXPECT_EQ(counts.copied_bytes, 0u);
}

class RenderCountsFile : public GlDisplayTest {
protected:
    void TearDown() override {
        GlDisplayTest::TearDown();
        unsetenv("KORVALE_RENDER_COUNTS");
        std::remove(path_.c_str());
    }

    std::string path_ = ::testing::TempDir() + "render_counts_test.txt";
};

TEST_F(RenderCountsFile, HoldsALinePerPresentedFrame) {
    // A file left by an earlier run would add to the line count.
    std::remove(path_.c_str());
    // Set before Recreate, so that the display built there starts with the variable in place.
    setenv("KORVALE_RENDER_COUNTS", path_.c_str(), 1);
    Recreate();
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(640, 480, 32, &back);
    // The flip count runs on across tests, so frame numbers are expected relative to it: after 7
    // earlier flips the lines read frame=8 and frame=9.
    const uint64_t first = platform_internal::FramesFlipped() + 1;
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    back->Release();
    primary->Release();
    std::ifstream file(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    // Nothing drawn: each frame's presentation copies the frame once.
    const std::string copied = " copied_bytes=" + std::to_string(640 * 480 * 4);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // rfind with position 0 tests for a prefix. The closing space makes the last zero a whole
        // value.
        EXPECT_EQ(line.rfind("frame=" + std::to_string(first + i) + " draw_calls=0 vertices=0 indices=0 ", 0), 0u)
            << line;
        // The min keeps the start position from wrapping below zero when a line is shorter than
        // the expected ending; such a line then fails the comparison and is printed.
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), copied.size())), copied) << line;
    }
}

}  // namespace
