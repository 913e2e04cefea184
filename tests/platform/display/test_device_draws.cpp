// The device's draws headless: culling of untransformed triangles, the
// depth-only pass, the lighting rules, fog, fill modes, a 16-bit target,
// untransformed pixel centres, buffer draws from a start vertex and the
// specular colour that is never added.
#include <gtest/gtest.h>

#include <cmath>

#include "device_pixels_support.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFFu;
constexpr DWORD kBlack = 0xFF000000u;

// The camera-space point at depth z that a perspective of scale 1 puts on
// the screen point (x, y) of the 64x64 viewport.
Unlit AtScreen(float x, float y, float z) {
    return {(x - 32.0f) / 32.0f * z, (32.0f - y) / 32.0f * z, z, 0, 0, -1, 0, 0};
}

TEST_F(DevicePixels, CullingOfUntransformedTriangles) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(1, 1, 100));
    // Clockwise on screen, and the reverse.
    const Unlit clockwise[3] = {AtScreen(10, 10, 10), AtScreen(30, 10, 10), AtScreen(10, 30, 10)};
    const Unlit counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        bool clockwise_drawn, counter_drawn;
    };
    for (const Case& c : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
        SCOPED_TRACE(c.cull);
        Set(D3DRENDERSTATE_CULLMODE, c.cull);
        ClearAll(kBlack);
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, const_cast<Unlit*>(clockwise), 3, 0);
        ExpectPixel(14, 14, c.clockwise_drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
        ClearAll(kBlack);
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, const_cast<Unlit*>(counter), 3, 0);
        ExpectPixel(14, 14, c.counter_drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    }
}

TEST_F(DevicePixels, DepthOnlyPass) {
    // The first pass writes depth 0.2 over the left half and no colour.
    Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
    Set(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    Quad(0, 0, 32, 64, 0xFFFF0000u, 0.2f);
    Set(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    Set(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
    Quad(0, 0, 64, 64, 0xFF00FF00u, 0.5f);
    ExpectPixel(16, 32, {0, 255, 0});
    ExpectPixel(48, 32, {0, 0, 0});
}

class DeviceLighting : public DevicePixels {
protected:
    void SetUp() override {
        DevicePixels::SetUp();
        SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(1, 1, 100));
        D3DMATERIAL7 material{};
        material.diffuse = {0.5f, 0.5f, 0.5f, 1};
        material.ambient = {0.2f, 0.2f, 0.2f, 1};
        material.emissive = {0, 0, 0.1f, 1};
        ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
        Set(D3DRENDERSTATE_AMBIENT, 0xFF404040u);
        ColorStage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        AlphaStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    }

    void Light(float x, float y, float z) {
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = {1, 1, 1, 1};
        light.dcvAmbient = {0.25f, 0.25f, 0.25f, 1};
        light.dvDirection = {x, y, z};
        ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    }

    void LitQuad(DWORD diffuse) {
        const Lit v[4] = {{-1, -1, 10, 0, diffuse, 0, 0, 0}, {1, -1, 10, 0, diffuse, 0, 0, 0},
                          {-1, 1, 10, 0, diffuse, 0, 0, 0}, {1, 1, 10, 0, diffuse, 0, 0, 0}};
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, const_cast<Lit*>(v), 4, 0), D3D_OK);
    }

    // Emissive + ambient x (global + light ambient) + diffuse x N.L, for N.L = 1.
    static constexpr Rgb kFullyLit = {153, 153, 179};
};

TEST_F(DeviceLighting, DirectionLengthViewAndScaledNormals) {
    // A direction of length 3 lights as its unit vector.
    Light(0, 0, 3);
    UnlitQuad(-1, -1, 1, 1, 10, 0, 0, -1);
    ExpectPixel(32, 32, kFullyLit);
    // View rolled a quarter turn after SetLight: light and normal turn together.
    ClearAll(kBlack);
    Light(0.6f, 0, 0.8f);
    D3DMATRIX roll{};
    roll._12 = 1;
    roll._21 = -1;
    roll._33 = roll._44 = 1;
    SetTransforms(kIdentityMatrix, roll, Perspective(1, 1, 100));
    UnlitQuad(-1, -1, 1, 1, 10, -0.6f, 0, -0.8f);
    ExpectPixel(32, 32, kFullyLit);
    // World scaled by 2: the normal halves, and NORMALIZENORMALS restores it.
    ClearAll(kBlack);
    Light(0, 0, 1);
    D3DMATRIX twice{};
    twice._11 = twice._22 = twice._33 = 2;
    twice._44 = 1;
    SetTransforms(twice, kIdentityMatrix, Perspective(1, 1, 100));
    UnlitQuad(-1, -1, 1, 1, 5, 0, 0, -1);
    ExpectPixel(32, 32, {89, 89, 115});
    ClearAll(kBlack);
    Set(D3DRENDERSTATE_NORMALIZENORMALS, TRUE);
    UnlitQuad(-1, -1, 1, 1, 5, 0, 0, -1);
    ExpectPixel(32, 32, kFullyLit);
}

TEST_F(DeviceLighting, FormatsWithoutNormalsAndLightingOff) {
    Light(0, 0, 1);
    // No normal: N.L = 0, emissive + ambient with the vertex's alpha.
    LitQuad(0x8000FF00u);
    ExpectPixel(32, 32, {26, 26, 51});
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
    LitQuad(0x8000FF00u);
    ExpectPixel(32, 32, {128, 128, 128});
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    LitQuad(0x8000FF00u);
    ExpectPixel(32, 32, {0, 255, 0});
    // A fresh depth buffer: the same depth computed along two vertex kinds'
    // paths need not come out equal to the last bit.
    ClearAll(kBlack);
    UnlitQuad(-1, -1, 1, 1, 10, 0, 0, -1);
    ExpectPixel(32, 32, {255, 255, 255});
}

// GL follows the record whatever comes between two draws: another vertex
// kind, or a View change alone, which moves the lights in camera space.
TEST_F(DeviceLighting, StateFollowsTheRecordAcrossDraws) {
    Light(0.6f, 0, 0.8f);
    UnlitQuad(-1, -1, 1, 1, 10, -0.6f, 0, -0.8f);
    ExpectPixel(32, 32, kFullyLit);
    ClearAll(kBlack);
    Quad(0, 0, 64, 64, 0xFFFF0000u);  // pre-transformed: never lit
    ExpectPixel(32, 32, {255, 0, 0});
    ClearAll(kBlack);
    UnlitQuad(-1, -1, 1, 1, 10, -0.6f, 0, -0.8f);
    ExpectPixel(32, 32, kFullyLit);
    D3DMATRIX roll{};
    roll._12 = 1;
    roll._21 = -1;
    roll._33 = roll._44 = 1;
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &roll), D3D_OK);
    ClearAll(kBlack);
    UnlitQuad(-1, -1, 1, 1, 10, -0.6f, 0, -0.8f);
    ExpectPixel(32, 32, kFullyLit);
    // A Clear between draws leaves the depth writes as the record says.
    Set(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    ClearAll(kBlack);
    Quad(0, 0, 64, 64, 0xFF00FF00u, 0.1f);
    Quad(0, 0, 64, 64, 0xFF0000FFu, 0.9f);
    ExpectPixel(32, 32, {0, 0, 255});
}

class DeviceFog : public DevicePixels {
protected:
    void SetUp() override {
        DevicePixels::SetUp();
        Set(D3DRENDERSTATE_LIGHTING, FALSE);
        SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(1, 0.5f, 1000));
        Set(D3DRENDERSTATE_FOGENABLE, TRUE);
        Set(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FFu);
        Range(100, 300);
    }

    void Range(float start, float end) {
        Set(D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(start));
        Set(D3DRENDERSTATE_FOGEND, std::bit_cast<DWORD>(end));
    }

    // A white quad facing the camera at depth z over the screen's middle.
    void QuadAt(float z) {
        ClearAll(kBlack);
        UnlitQuad(-0.5f * z, -0.5f * z, 0.5f * z, 0.5f * z, z, 0, 0, -1);
    }
};

TEST_F(DeviceFog, TableFogByCameraDepth) {
    Set(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    struct Case {
        float depth;
        Rgb expected;
    };
    for (const Case& c : {Case{100, {255, 255, 255}}, Case{200, {128, 128, 255}}, Case{300, {0, 0, 255}}}) {
        SCOPED_TRACE(c.depth);
        QuadAt(c.depth);
        ExpectPixel(32, 32, c.expected);
    }
    // Pre-transformed vertices fog by w = 1 / rhw.
    ClearAll(kBlack);
    Tl v[4] = {{0, 64, 0.5f, 1 / 200.0f, kWhite, 0, 0, 0}, {64, 64, 0.5f, 1 / 200.0f, kWhite, 0, 0, 0},
               {0, 0, 0.5f, 1 / 200.0f, kWhite, 0, 0, 0},  {64, 0, 0.5f, 1 / 200.0f, kWhite, 0, 0, 0}};
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    ExpectPixel(32, 32, {128, 128, 255});
    // Start = end is a step at end.
    Range(200, 200);
    QuadAt(150);
    ExpectPixel(32, 32, {255, 255, 255});
    QuadAt(250);
    ExpectPixel(32, 32, {0, 0, 255});
    // Fog off, or no mode: none.
    Range(100, 300);
    Set(D3DRENDERSTATE_FOGENABLE, FALSE);
    QuadAt(300);
    ExpectPixel(32, 32, {255, 255, 255});
    Set(D3DRENDERSTATE_FOGENABLE, TRUE);
    Set(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
    QuadAt(300);
    ExpectPixel(32, 32, {255, 255, 255});
}

TEST_F(DeviceFog, VertexFogAndExponentialModes) {
    Set(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
    QuadAt(200);
    ExpectPixel(32, 32, {128, 128, 255}, 3);
    // Table fog wins over vertex fog.
    Set(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP);
    Set(D3DRENDERSTATE_FOGDENSITY, std::bit_cast<DWORD>(1.0f));
    QuadAt(1);
    ExpectPixel(32, 32, {94, 94, 255});
    // e^-(1 * 1)^2 = e^-1 too; with density 0.5, e^-0.25 = 0.78.
    Set(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP2);
    QuadAt(1);
    ExpectPixel(32, 32, {94, 94, 255});
    Set(D3DRENDERSTATE_FOGDENSITY, std::bit_cast<DWORD>(0.5f));
    QuadAt(1);
    ExpectPixel(32, 32, {199, 199, 255});
}

TEST_F(DevicePixels, FillModes) {
    const Tl v[3] = {{8, 8, 0.5f, 1, kWhite, 0, 0, 0}, {56, 8, 0.5f, 1, kWhite, 0, 0, 0},
                     {8, 56, 0.5f, 1, kWhite, 0, 0, 0}};
    Set(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<Tl*>(v), 3, 0);
    ExpectPixel(20, 20, {0, 0, 0});
    ExpectPixel(30, 8, {255, 255, 255});
    ExpectPixel(8, 30, {255, 255, 255});
    ClearAll(kBlack);
    Set(D3DRENDERSTATE_FILLMODE, D3DFILL_POINT);
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<Tl*>(v), 3, 0);
    ExpectPixel(8, 8, {255, 255, 255});
    ExpectPixel(56, 8, {255, 255, 255});
    ExpectPixel(8, 56, {255, 255, 255});
    ExpectPixel(30, 8, {0, 0, 0});
    ExpectPixel(20, 20, {0, 0, 0});
    // Culling still applies: the triangle is clockwise on screen.
    ClearAll(kBlack);
    Set(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<Tl*>(v), 3, 0);
    ExpectPixel(8, 8, {0, 0, 0});
}

class SixteenBitTarget : public DevicePixels {
protected:
    DWORD ModeBits() const override { return 16; }
};

TEST_F(SixteenBitTarget, ColourRoundsToTheNearestR5G6B5Value) {
    Set(D3DRENDERSTATE_DITHERENABLE, FALSE);
    Quad(0, 0, 64, 64, 0xFF808080u);
    const Rgb p = Pixel(32, 32);
    EXPECT_GE(p.r, 131);
    EXPECT_LE(p.r, 132);
    EXPECT_GE(p.g, 129);
    EXPECT_LE(p.g, 130);
    EXPECT_GE(p.b, 131);
    EXPECT_LE(p.b, 132);
    // Every pixel alike, without a dither pattern.
    EXPECT_EQ(Argb(10, 11), Argb(32, 32));
    EXPECT_EQ(Argb(11, 10), Argb(32, 32));
}

// A puff of smoke is many faint layers. Each blend lands between the
// colours it mixes, whatever the target's bits: grey over white stays grey,
// as dark as the layers together make it, in all three channels alike.
TEST_F(SixteenBitTarget, ManyFaintBlendsOfGreyStayGrey) {
    ClearAll(0xFFFFFFFFu);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    AlphaStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    constexpr int kLayers = 40;
    constexpr DWORD kAlpha = 6;
    for (int i = 0; i < kLayers; ++i) Quad(0, 0, 64, 64, kAlpha << 24 | 0x404040u);
    const double kept = std::pow(1.0 - kAlpha / 255.0, kLayers);
    const int expected = static_cast<int>(std::lround(255.0 - (255.0 - 64.0) * (1.0 - kept)));
    // Each layer's rounding to 8 bits may lighten it a little.
    ExpectPixel(32, 32, {expected, expected, expected}, 16);
    const Rgb p = Pixel(32, 32);
    EXPECT_LE(std::abs(p.r - p.g), 8) << "red " << p.r << ", green " << p.g;
    EXPECT_LE(std::abs(p.b - p.g), 8) << "blue " << p.b << ", green " << p.g;
}

TEST_F(DevicePixels, UntransformedPixelCentres) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    SetTransforms(kIdentityMatrix, kIdentityMatrix, kIdentityMatrix);
    // Screen x = 32 + 32 X: the left edge at 10.25.
    const float left = 10.25f / 32.0f - 1.0f;
    UnlitQuad(left, -0.5f, 0.5f, 0.5f, 0.5f, 0, 0, -1);
    ExpectPixel(11, 32, {255, 255, 255});
    ExpectPixel(10, 32, {0, 0, 0});
    // Screen y = 32 - 32 Y: a top edge through the centres of row 16 covers it.
    ClearAll(kBlack);
    UnlitQuad(-0.5f, -0.25f, 0.5f, 0.5f, 0.5f, 0, 0, -1);
    ExpectPixel(32, 16, {255, 255, 255});
    ExpectPixel(32, 15, {0, 0, 0});
    ExpectPixel(32, 39, {255, 255, 255});
    ExpectPixel(32, 40, {0, 0, 0});
}

TEST_F(DevicePixels, BufferDrawsFromAStartVertex) {
    D3DVERTEXBUFFERDESC desc{sizeof(desc), 0, D3DFVF_TLVERTEX, 8};
    IDirect3DVertexBuffer7* buffer = nullptr;
    ASSERT_EQ(direct3d_->CreateVertexBuffer(&desc, &buffer, 0), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    auto* v = static_cast<Tl*>(data);
    // Quad A on the left in red, quad B on the right in green; BL, BR, TL, TR.
    const float xs[2][2] = {{0, 32}, {32, 64}};
    const DWORD colours[2] = {0xFFFF0000u, 0xFF00FF00u};
    for (int q = 0; q < 2; ++q) {
        const float x1 = xs[q][0], x2 = xs[q][1];
        v[q * 4 + 0] = {x1, 64, 0.5f, 1, colours[q], 0, 0, 0};
        v[q * 4 + 1] = {x2, 64, 0.5f, 1, colours[q], 0, 0, 0};
        v[q * 4 + 2] = {x1, 0, 0.5f, 1, colours[q], 0, 0, 0};
        v[q * 4 + 3] = {x2, 0, 0.5f, 1, colours[q], 0, 0, 0};
    }
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    WORD strip[4] = {0, 1, 2, 3};
    ASSERT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 4, 4, strip, 4, 0), D3D_OK);
    ExpectPixel(16, 32, {0, 0, 0});
    ExpectPixel(48, 32, {0, 255, 0});
    // An indexed list from the buffer, and a fan through DrawPrimitive.
    ClearAll(kBlack);
    WORD list[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, buffer, 0, 4, list, 6, 0), D3D_OK);
    ExpectPixel(16, 32, {255, 0, 0});
    ExpectPixel(48, 32, {0, 0, 0});
    ClearAll(kBlack);
    const Tl fan[5] = {{32, 32, 0.5f, 1, kWhite, 0, 0, 0}, {16, 48, 0.5f, 1, kWhite, 0, 0, 0},
                       {48, 48, 0.5f, 1, kWhite, 0, 0, 0}, {48, 16, 0.5f, 1, kWhite, 0, 0, 0},
                       {16, 16, 0.5f, 1, kWhite, 0, 0, 0}};
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, const_cast<Tl*>(fan), 5, 0), D3D_OK);
    ExpectPixel(36, 44, {255, 255, 255});
    ExpectPixel(44, 32, {255, 255, 255});
    ExpectPixel(32, 20, {255, 255, 255});
    ExpectPixel(20, 32, {0, 0, 0});  // outside the fan's three triangles
    ExpectPixel(8, 8, {0, 0, 0});
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DevicePixels, SpecularIsNeverAdded) {
    Tl v[4] = {{0, 64, 0.5f, 1, kBlack, kWhite, 0, 0}, {64, 64, 0.5f, 1, kBlack, kWhite, 0, 0},
               {0, 0, 0.5f, 1, kBlack, kWhite, 0, 0},  {64, 0, 0.5f, 1, kBlack, kWhite, 0, 0}};
    ClearAll(0xFF0000FFu);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    ExpectPixel(32, 32, {0, 0, 0});
    EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE), DDERR_INVALIDPARAMS);
}

}  // namespace
